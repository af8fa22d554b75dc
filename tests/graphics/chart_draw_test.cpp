// What charts draw: every type through the drawing surface, in its series
// colours, with its labels.
#include "chart_support.h"
#include "graphics/rectangle.h"
#include "support/test_view.h"
#include "surface/gui_app.h"
#include "surface/draw_surface.h"
#include "surface/recording_surface.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace mirel;
using namespace mirel::test;

namespace {

// The colour is taken with red in the lowest byte, so SeriesColor(0), 0xFF8000, is red 0, green
// 0x80, blue 0xFF; a pixel counts when every channel is within 7, which allows for small shading
// differences.
int CountNear(const QImage& image, uint32_t colorref)
{
    const int r = colorref & 0xFF, g = (colorref >> 8) & 0xFF, b = (colorref >> 16) & 0xFF;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            n += std::abs(qRed(p) - r) < 8 && std::abs(qGreen(p) - g) < 8 && std::abs(qBlue(p) - b) < 8;
        }
    return n;
}

// Each call draws on a fresh white image at 96 dpi, so counts from different renders do not mix.
QImage Render(const CBasicObj& obj)
{
    test::ensureGuiApp(); // text needs fonts
    TestView view;
    QImage image(view.ToPixels(2100), view.ToPixels(1300), QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawSurface dc(image, 96, 96);
    obj.Draw(view, dc);
    return image;
}

// Returns the drawing calls as text, in which drawn strings appear in double quotes.
std::string Record(const CBasicObj& obj)
{
    test::ensureGuiApp();
    TestView view;
    RecordingSurface dc;
    obj.Draw(view, dc);
    return dc.text();
}

} // namespace

TEST(ChartDraw, EveryTypeDrawsItsSeriesInTheirColours)
{
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        CMirelData doc;
        CTableFrame* table = AddBudget(doc);
        CTableChart* chart = PlaceChart(doc, *table, 0, 0, 3, 3, { false, type });
        ASSERT_TRUE(chart);
        const QImage image = Render(*chart);
        for (int s = 0; s < 3; ++s)
            EXPECT_GT(CountNear(image, SeriesColor(s)), type >= 5 ? 20 : 150) << "series " << s;
        const std::string calls = Record(*chart);
        // Scale labels, category labels and the values above the marks.
        for (const char* text : { "\"60\"", "\"0\"", "\"55\"", "\"办公费\"", "\"培训费\"" })
            EXPECT_NE(calls.find(text), std::string::npos) << text;
    }
}

TEST(ChartDraw, APieShowsItsSlicesAndTheirLabels)
{
    CMirelData doc;
    CTableFrame* table = AddBudget(doc);
    CTableChart* chart = PlaceChart(doc, *table, 1, 0, 1, 3, { false, kChartChoicePie });
    ASSERT_TRUE(chart && chart->Pie());
    CPieChart& pie = *chart->Pie();
    // A full turn is 3600 and sweeps are truncated: 3 of 22 is 490.9, 7 gives 1145.45 and 12 gives
    // 1963.6, so the three add up to 3598.
    EXPECT_EQ(pie.Sweeps(), (std::vector<int> { 490, 1145, 1963 })); // 3, 7, 12 of 22
    struct Case {
        int mode;
        const char* label; // of the third slice
    };
    // 12 of 22 is 54.5 %, shown as 55%; mode 3 puts the value before the share in brackets.
    const Case cases[] = { { 0, "" }, { 1, "12" }, { 2, "55%" }, { 3, "12(55%)" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        pie.SetLabelMode(c.mode);
        EXPECT_EQ(pie.SliceLabel(2), c.label);
        const std::string calls = Record(*chart);
        // Only non-empty labels are searched for among the drawn strings.
        if (*c.label)
            EXPECT_NE(calls.find(std::string("\"") + c.label + "\""), std::string::npos);
    }
    const QImage image = Render(*chart);
    const int areas[] = { CountNear(image, SeriesColor(0)), CountNear(image, SeriesColor(1)),
        CountNear(image, SeriesColor(2)) };
    EXPECT_LT(areas[0], areas[1]);
    EXPECT_LT(areas[1], areas[2]);
    // Angles outside 0 … 3599 come into that range.
    pie.SetStartAngle(-900);
    // −900 plus 3600 gives 2700; 7300 less two turns gives 100.
    EXPECT_EQ(pie.GetStartAngle(), 2700);
    pie.SetStartAngle(7300);
    EXPECT_EQ(pie.GetStartAngle(), 100);
}
