// Charts follow the cells they read: typing and formulas reach exactly the
// charts reading the changed cells; a chart whose table is gone draws its
// frame only.
#include "chart_support.h"
#include "graphics/rectangle.h"
#include "platform/prompt.h"
#include "support/test_view.h"
#include "surface/gui_app.h"
#include "surface/draw_surface.h"
#include "table/formula/cell_readers.h"
#include "table/formula/recalc.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace mirel;
using namespace mirel::test;

namespace {

void Type(CTableCell& cell, std::string_view utf8)
{
    cell.ReplaceText(nullptr, ChartGbk(utf8));
    CellChanged(cell, nullptr);
}

// The chart drawn alone on white at 100 %, 96 dpi.
QImage Render(const CTableChart& chart)
{
    test::ensureGuiApp(); // text needs fonts
    TestView view;
    QImage image(view.ToPixels(2100), view.ToPixels(1500), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        DrawSurface dc(image, 96, 96);
        chart.Draw(view, dc);
    }
    return image;
}

int CountColour(const QImage& image, uint32_t colorref)
{
    const QRgb want = qRgb(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return n;
}

} // namespace

TEST(ChartFollow, ChangingACellUpdatesTheMarksThatReadItAndOnlyTheirChart)
{
    CMirelData doc;
    CTableFrame* table = AddBudget(doc);
    // A total column by formula: the chart of the totals follows the items.
    CTableFrame* other = AddBudget(doc, 200, 1800);
    other->SetName("other");
    CTableChart* items = PlaceChart(doc, *table, 0, 0, 3, 3, { false, kChartColumn });
    // The line chart reads the first two items of the other table only.
    CTableChart* elsewhere = PlaceChart(doc, *other, 0, 0, 2, 3, { false, kChartLine });
    ASSERT_TRUE(items && elsewhere);
    SetCellFormula(*other->CellAt(3, 3), ChartGbk("=[预算@D2]*2"), nullptr);
    CTableChart* totals = PlaceChart(doc, *other, 1, 1, 3, 3, { true, kChartChoicePie });
    ASSERT_TRUE(totals && totals->Pie());
    ASSERT_EQ(totals->Pie()->SliceCount(), 9);
    EXPECT_EQ(totals->Pie()->Slice(8)->GetValue(), 24);

    // A sentinel no layout leaves: the chart of the other table is not laid out.
    elsewhere->Axis()->SetValueLabels("untouched|");
    Type(*table->CellAt(1, 3), "100"); // 办公费, 三季度: 12 -> 100
    EXPECT_EQ(SeriesValues(*items->Axis(), 2), (std::vector<double> { 100, 20, 8 }));
    EXPECT_EQ(items->Axis()->ValueLabels(), "0|20|40|60|80|100|");
    // Through the formula of the other table into the pie.
    EXPECT_EQ(other->CellAt(3, 3)->PlainText(), "200");
    EXPECT_EQ(totals->Pie()->Slice(8)->GetValue(), 200);
    EXPECT_EQ(elsewhere->Axis()->ValueLabels(), "untouched|");
    EXPECT_EQ(ReadersOf(*table->CellAt(1, 3)).size(), 1u);
    EXPECT_EQ(ReadersOf(*other->CellAt(3, 3)).size(), 1u); // the slice
    EXPECT_EQ(ReadersOf(*other->CellAt(2, 3)).size(), 2u); // a line mark and a slice

    // A value that is not a number counts 0.
    Type(*table->CellAt(1, 3), "无");
    EXPECT_EQ(SeriesValues(*items->Axis(), 2)[0], 0);
}

TEST(ChartFollow, RefreshDataReadsTheSourceAndAMarkWithoutOneKeepsItsValue)
{
    CMirelData doc;
    CTableFrame* table = AddBudget(doc);
    CTableChart* chart = PlaceChart(doc, *table, 0, 0, 3, 3, { false, kChartColumn });
    ASSERT_TRUE(chart);
    CDataRectangle* mark = chart->Axis()->Series(0)[0];
    struct Case {
        const char* source;
        int changed;
        double value;
    };
    const Case cases[] = {
        { "预算@C2", 1, 7 }, // letter case and blanks do not matter
        { " 预算@c3 ", 1, 55 },
        { "[预算@B2]+[预算@C2]*2", 1, 17 },
        { "SUM([预算@B2]:[预算@D2])", 1, 22 },
        { "工作表1@预算@D4", 1, 8 },
        { "没有@B2", 0, 8 }, // no such table: the value stays
        { "", 0, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        mark->SetSource(ChartGbk(c.source));
        EXPECT_EQ(mark->RefreshData(nullptr), c.changed);
        EXPECT_EQ(mark->GetValue(), c.value);
    }
    // Off the page the source is not read.
    mark->SetSource(ChartGbk("预算@B2"));
    std::unique_ptr<CBasicObj> taken = doc.GetWorkForm(0)->GetPage(0)->TakeObject(chart);
    EXPECT_EQ(mark->RefreshData(nullptr), 0);
}

TEST(ChartFollow, AChartWhoseTableIsGoneDrawsItsFrameOnly)
{
    CMirelData doc;
    CTableFrame* table = AddBudget(doc);
    CTableChart* bars = PlaceChart(doc, *table, 0, 0, 3, 3, { false, kChartColumn });
    CTableChart* pie = PlaceChart(doc, *table, 1, 0, 1, 3, { false, kChartChoicePie });
    ASSERT_TRUE(bars && pie);
    EXPECT_GT(CountColour(Render(*bars), 0xC0C0C0), 1000); // the plot's background
    EXPECT_GT(CountColour(Render(*pie), SeriesColor(1)), 500); // a slice
    std::unique_ptr<CBasicObj> gone = doc.GetWorkForm(0)->GetPage(0)->TakeObject(table);
    // What stays of those colours is the text of the legend.
    EXPECT_LT(CountColour(Render(*bars), 0xC0C0C0), 50);
    EXPECT_LT(CountColour(Render(*pie), SeriesColor(1)), 150);
    // Typing into the table off the page reaches no chart, and nothing breaks.
    Type(*static_cast<CTableFrame*>(gone.get())->CellAt(1, 1), "9");
    gone.reset();
    EXPECT_LT(CountColour(Render(*bars), 0xC0C0C0), 50);
    Type(*AddBudget(doc)->CellAt(1, 1), "9"); // a new table of the same name
    EXPECT_EQ(SeriesValues(*bars->Axis(), 0)[0], 9);
}
