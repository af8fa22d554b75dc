// What pictures draw: the parts of the bitmap each display mode puts where
// (centred and cut, centred with margins, tiles cut at the edges, stretched),
// borders and what printing leaves out, resizing with the aspect lock, and
// the watermark's font (height and character set) and pixels.
#include "graphics/image.h"
#include "graphics/watermark.h"
#include "model/bmp_image.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "support/test_view.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"
#include "surface/recording_surface.h"

#include <gtest/gtest.h>

using namespace mirel;
using mirel::test::TestView;

namespace mirel {
// How gtest shows a box in a failure.
static void PrintTo(const Box& b, std::ostream* os)
{
    *os << b.left << ',' << b.top << ',' << b.right << ',' << b.bottom;
}
} // namespace mirel

namespace {

// One unit is one pixel, and a bitmap pixel one unit of natural size.
class PlainView : public TestView {
public:
    PlainView()
        : TestView(100, 254)
    {
    }
    bool IsPrinting() const override { return printing; }
    bool printing = false;
};

// Collects where pictures go and which part of them.
class ImageCalls : public RecordingSurface {
public:
    struct Call {
        Box dest, source;
    };
    void drawImage(const Box& dest, const QImage& image, const std::optional<Box>& source) override
    {
        calls.push_back({ dest, source.value_or(Box { 0, 0, image.width(), image.height() }) });
        RecordingSurface::drawImage(dest, image, source);
    }
    FontSpec setFont(const FontSpec& f) override
    {
        fonts.push_back(f);
        return RecordingSurface::setFont(f);
    }
    std::vector<Call> calls;
    std::vector<FontSpec> fonts;
};

CDibmap Bitmap(int w, int h, QRgb fill = qRgb(200, 30, 30))
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    CDibmap dib;
    dib.SetData(EncodeBmp(img));
    return dib;
}

} // namespace

TEST(PictureDrawing, DisplayModesPlaceTheRightPartOfTheBitmap)
{
    struct Case {
        const char* name;
        int mode;
        Rect rect;
        std::vector<ImageCalls::Call> expected;
    };
    const Case cases[] = {
        // 100 x 100 picture in a 60 x 40 object: the middle, cut.
        { "centred, cut", 0, { 0, 0, 60, 40 }, { { { 0, 0, 60, 40 }, { 20, 30, 80, 70 } } } },
        // ... in a 200 x 300 object: whole, with margins.
        { "centred, margins", 0, { 10, 10, 210, 310 }, { { { 60, 110, 160, 210 }, { 0, 0, 100, 100 } } } },
        // 10 x 10 mm over 25 x 15 mm: 3 columns and 2 rows, column by
        // column, the last ones 5 mm wide or high, each from the top-left.
        { "tiled", 1, { 0, 0, 250, 150 },
            { { { 0, 0, 100, 100 }, { 0, 0, 100, 100 } }, { { 0, 100, 100, 150 }, { 0, 0, 100, 50 } },
                { { 100, 0, 200, 100 }, { 0, 0, 100, 100 } }, { { 100, 100, 200, 150 }, { 0, 0, 100, 50 } },
                { { 200, 0, 250, 100 }, { 0, 0, 50, 100 } }, { { 200, 100, 250, 150 }, { 0, 0, 50, 50 } } } },
        // Stretched: the whole picture, decoded at the 50 rows drawn.
        { "stretched", 2, { 5, 5, 305, 55 }, { { { 5, 5, 305, 55 }, { 0, 0, 100, 50 } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImage image;
        image.SetPicture(nullptr, Bitmap(100, 100));
        image.SetRect(c.rect);
        image.SetDisplayMode(c.mode);
        PlainView view;
        ImageCalls dc;
        image.Draw(view, dc);
        ASSERT_EQ(dc.calls.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(dc.calls[i].dest, c.expected[i].dest) << i;
            EXPECT_EQ(dc.calls[i].source, c.expected[i].source) << i;
        }
    }
    // No bitmap, nothing drawn, in every mode.
    for (int mode : { 0, 1, 2 }) {
        CImage empty;
        empty.SetDisplayMode(mode);
        PlainView view;
        ImageCalls dc;
        empty.Draw(view, dc);
        EXPECT_TRUE(dc.calls.empty());
    }
}

TEST(PictureDrawing, FramedPictureBorderAndNoPrint)
{
    test::ensureGuiApp();
    CFrameImage img;
    img.SetPicture(nullptr, Bitmap(10, 10, qRgb(0, 0, 255)));
    img.SetRect(Rect { 10, 10, 50, 40 });
    PlainView view;
    QImage out(60, 50, QImage::Format_RGB32);
    out.fill(Qt::white);
    {
        DrawSurface dc(out, 254, 254);
        img.Draw(view, dc);
    }
    EXPECT_EQ(out.pixel(30, 25), qRgb(0, 0, 255)); // stretched picture
    EXPECT_EQ(out.pixel(5, 5), qRgb(255, 255, 255));

    img.SetLineStyle(nullptr, 0, 0);
    img.SetLineColor(nullptr, 0x0000FF, 0); // red, as COLORREF
    img.SetLineWidth(nullptr, 2, 0);
    out.fill(Qt::white);
    {
        DrawSurface dc(out, 254, 254);
        img.Draw(view, dc);
    }
    EXPECT_EQ(out.pixel(10, 25), qRgb(255, 0, 0)); // the left edge of the border
    EXPECT_EQ(out.pixel(30, 10), qRgb(255, 0, 0));

    // Left out of printed output when marked not to print, still on screen.
    img.SetNoPrint(1);
    view.printing = true;
    ImageCalls printed;
    printed.setPrinting(true);
    img.Draw(view, printed);
    EXPECT_TRUE(printed.calls.empty());
    view.printing = false;
    ImageCalls screen;
    img.Draw(view, screen);
    EXPECT_EQ(screen.calls.size(), 1u);
}

TEST(PictureDrawing, AspectLockFollowsThePictureProportions)
{
    struct Case {
        const char* name;
        int keep;
        int handle;
        Point to;
        Rect expected;
    };
    // A 200 x 100 picture in (0, 0, 200, 100).
    const Case cases[] = {
        { "free corner", 0, 5, { 300, 300 }, { 0, 0, 300, 300 } },
        { "right edge: height follows", 1, 6, { 400, 0 }, { 0, 0, 400, 200 } },
        { "bottom edge: width follows", 1, 4, { 0, 50 }, { 0, 0, 100, 50 } },
        { "corner, width smaller", 1, 5, { 100, 300 }, { 0, 0, 100, 50 } },
        { "corner, height smaller", 1, 5, { 1000, 150 }, { 0, 0, 300, 150 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameImage img;
        img.SetPicture(nullptr, Bitmap(200, 100));
        img.SetRect(Rect { 0, 0, 200, 100 });
        img.SetKeepAspect(c.keep);
        ASSERT_TRUE(img.MoveHandleTo(c.handle, c.to, nullptr));
        EXPECT_EQ(img.GetRect(), c.expected);
    }
    CFrameImage locked;
    locked.SetPicture(nullptr, Bitmap(200, 100));
    locked.SetKeepAspect(1);
    locked.SetLock(1);
    EXPECT_FALSE(locked.MoveHandleTo(5, { 10, 10 }, nullptr));
}

TEST(Watermark, FontHeightAndCharacterSet)
{
    struct Case {
        const char* face; // UTF-8
        int size;
        int horizontal;
        int height; // pixels, one a unit
        int escapement;
        int charSet;
    };
    const Case cases[] = {
        { "宋体", 5000, 0, 500, 450, CharSet::GB2312 },
        { "Arial", 6000, 0, 600, 450, CharSet::Ansi },
        { "黑体", 4000, 1, 400, 0, CharSet::GB2312 },
        { "Arial", 4, 1, 0, 0, CharSet::Ansi }, // (4 + 5) / 10 = 0 units
        { "Arial", 15, 1, 2, 0, CharSet::Ansi },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.size));
        CWorkForm wf;
        wf.pageWidth = 2100;
        wf.pageHeight = 2970;
        wf.watermarkText = QStringToGbk(QStringLiteral("样本"));
        wf.watermarkFont = QStringToGbk(QString::fromUtf8(c.face));
        wf.watermarkSize = c.size;
        wf.watermarkHorizontal = c.horizontal;
        PlainView view;
        ImageCalls dc;
        DrawWatermark(wf, view, dc);
        ASSERT_FALSE(dc.fonts.empty());
        EXPECT_EQ(dc.fonts[0].height, c.height);
        EXPECT_EQ(dc.fonts[0].escapement, c.escapement);
        EXPECT_EQ(dc.fonts[0].orientation, c.escapement);
        EXPECT_EQ(dc.fonts[0].charSet, c.charSet);
    }
    CWorkForm none;
    none.watermarkText.clear();
    PlainView view;
    ImageCalls dc;
    DrawWatermark(none, view, dc);
    EXPECT_TRUE(dc.fonts.empty());
}
