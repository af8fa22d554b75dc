// The page grid: zoom modes, columns, centring, visible pages, scroll bars.
#include "platform/muldiv.h"
#include "view/page/page_grid.h"

#include <gtest/gtest.h>

namespace mirel {
namespace {

// Page size in tenths of a millimetre, 210 x 297 mm. Every conversion below divides by 25400,
// which is 254 tenths per inch times the 100 of a percentage.
constexpr Size kA4 { 2100, 2970 };

TEST(ZoomTest, EachModeGivesItsPercentage)
{
    // A4 at 96 dpi and 100 %: 794 x 1123 pixels.
    const int w100 = MulDiv(100 * 2100, 96, 25400);
    // 100 * 2970 * 96 / 25400 = 1122.5, and the assertion shows MulDiv rounding it up to 1123. The
    // width gives 793.7, hence 794.
    const int h100 = MulDiv(100 * 2970, 96, 25400);
    ASSERT_EQ(w100, 794);
    ASSERT_EQ(h100, 1123);
    // percent is the step for kZoomStep, the asked-for percentage for kZoomPercent, and 0 or a
    // percentage for the fitting modes. current is the zoom before the call.
    struct Case {
        int mode, percent, current, clientW, clientH;
        ZoomSetting expected;
    };
    // Traced at 96 dpi: the fitting modes first take 9 pixels off the client, so page width gives
    // 800 * 100 / 794 = 101 and page height 600 * 100 / 1123 = 53. Whole page takes the smaller of
    // the two: 53 for 1000 x 609, and 50 for 409 x 2000. Two pages divide by two page widths and a
    // 3-pixel gap. Results are held between 10 and 400, so 100 - 95, 5 and the 11 * 100 / 794 = 1
    // of a 20-pixel client all give 10. For many pages, 1185 / 3970 rounds to 30, less one is 29.
    const Case cases[] = {
        { kZoomStep, 25, 100, 800, 600, { kZoomPercent, 125 } },
        { kZoomStep, -95, 100, 800, 600, { kZoomPercent, 10 } },
        { kZoomPercent, 150, 100, 800, 600, { kZoomPercent, 150 } },
        { kZoomPercent, 5, 100, 800, 600, { kZoomPercent, 10 } },
        { kZoomPercent, 500, 100, 800, 600, { kZoomPercent, 400 } },
        { kZoomPageWidth, 0, 100, 809, 600, { kZoomPageWidth, MulDiv(800, 100, 794) } },
        { kZoomPageHeight, 0, 100, 800, 609, { kZoomPageHeight, MulDiv(600, 100, 1123) } },
        { kZoomWholePage, 0, 100, 1000, 609, { kZoomWholePage, 53 } },
        { kZoomWholePage, 0, 100, 409, 2000, { kZoomWholePage, 50 } },
        { kZoomTwoPages, 0, 100, 1600, 2000, { kZoomTwoPages, MulDiv(1591, 100, 2 * 794 + 3) } },
        { kZoomTwoPages, 0, 100, 3000, 609, { kZoomTwoPages, 53 } },
        { kZoomManyPages, 0, 100, 1200, 600, { kZoomManyPages, MulDiv(1185, 100, 5 * 794) - 1 } },
        { kZoomManyPages, 30, 100, 1200, 600, { kZoomManyPages, 30 } },
        { kZoomPageWidth, 0, 100, 20, 600, { kZoomPageWidth, 10 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " percent " << c.percent);
        // w100 and h100 are the page's pixel size at 100 %, the base that each fitting mode scales
        // from.
        EXPECT_EQ(ResolveZoom(c.mode, c.percent, c.current, c.clientW, c.clientH, w100, h100), c.expected);
    }
}

// Indices 0 to 7 are fixed percentages from 400 down to 10, with 100 at index 3. Indices 8 to 10
// are fitting modes. Any other index gives a result that tests false.
TEST(ZoomTest, ZoomBoxItems)
{
    EXPECT_EQ(ZoomListItem(0), (ZoomSetting { kZoomPercent, 400 }));
    EXPECT_EQ(ZoomListItem(3), (ZoomSetting { kZoomPercent, 100 }));
    EXPECT_EQ(ZoomListItem(7), (ZoomSetting { kZoomPercent, 10 }));
    EXPECT_EQ(ZoomListItem(8)->mode, kZoomPageWidth);
    EXPECT_EQ(ZoomListItem(9)->mode, kZoomWholePage);
    EXPECT_EQ(ZoomListItem(10)->mode, kZoomTwoPages);
    EXPECT_FALSE(ZoomListItem(11));
    EXPECT_FALSE(ZoomListItem(-1));
}

// Only the vertical dpi is set, yet the next test converts widths such as 2100 with it too: the
// grid uses dpiY on both axes.
PageGrid MakeGrid(int mode, int zoom, int clientW, int clientH, int dpi = 96)
{
    PageGrid g;
    g.dpiY = dpi;
    g.zoomMode = mode;
    g.zoom = zoom;
    g.clientW = clientW;
    g.clientH = clientH;
    return g;
}

// 150 % of 2100 units at 96 dpi is 315000 * 96 / 25400 = 1190.6, so 1191 pixels. 400 % of one unit
// is 1.5 pixels, which rounds to 2.
TEST(PageGridTest, PixelsFollowMulDivOfZoomTimesUnits)
{
    struct Case {
        int zoom, dpi, units, pixels;
    };
    const Case cases[] = {
        { 100, 96, 2100, 794 },
        { 100, 96, 2970, 1123 },
        { 150, 96, 2100, 1191 },
        { 200, 96, 254, 192 },
        { 100, 192, 254, 192 },
        { 10, 96, 2970, 112 },
        { 400, 96, 1, 2 },
        { 75, 120, 1000, 354 },
    };
    for (const Case& c : cases) {
        PageGrid g = MakeGrid(kZoomPercent, c.zoom, 800, 600, c.dpi);
        EXPECT_EQ(g.ToPixels(c.units), MulDiv(c.zoom * c.units, c.dpi, 25400));
        EXPECT_EQ(g.ToPixels(c.units), c.pixels) << c.zoom << "% " << c.dpi << " dpi " << c.units;
        // ToUnits is checked only against its own formula, with zoom times dpi as the divisor, not
        // as an exact inverse of ToPixels.
        EXPECT_EQ(g.ToUnits(c.pixels), MulDiv(c.pixels, 25400, c.dpi * c.zoom));
    }
}

// Each page takes its width plus a 3-pixel gap, with one more gap at the far edge. At 50 % the
// width is 397, so one column is 403 wide and (900 - 3) / 400 gives two columns. A percentage zoom
// with room for two columns turns into many pages and goes to the left edge. Many pages with room
// for only one turn back into a percentage and are centred. Page width keeps one column at any
// width.
TEST(PageGridTest, ColumnsPositionsAndModeSwitches)
{
    struct Case {
        const char* what;
        int mode, zoom, clientW, clientH, pages;
        int columns, modeAfter, gridOriginX, gridOriginY;
    };
    // A4 at 50 %: 397 x 562 pixels; at 100 %: 794 x 1123.
    const Case cases[] = {
        { "one page fits: centred both ways", kZoomPercent, 50, 500, 700, 1, 1, kZoomPercent, (500 - 403) / 2,
            (700 - 567) / 2 },
        { "mode 1 with room for two becomes mode 6, left-aligned", kZoomPercent, 50, 900, 700, 3, 2, kZoomManyPages, 0,
            0 },
        { "mode 6 with room for one becomes mode 1, centred", kZoomManyPages, 50, 500, 700, 1, 1, kZoomPercent,
            (500 - 403) / 2, (700 - 567) / 2 },
        { "two pages side by side", kZoomTwoPages, 50, 900, 700, 3, 2, kZoomTwoPages, (900 - 803) / 2, 0 },
        { "page width keeps one column", kZoomPageWidth, 50, 2000, 700, 4, 1, kZoomPageWidth, (2000 - 403) / 2, 0 },
        { "too wide for the client: left edge", kZoomPercent, 100, 600, 400, 1, 1, kZoomPercent, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageGrid g = MakeGrid(c.mode, c.zoom, c.clientW, c.clientH);
        g.Layout(kA4, c.pages, 0);
        EXPECT_EQ(g.columns, c.columns);
        EXPECT_EQ(g.zoomMode, c.modeAfter);
        // gridW and gridH count a 3-pixel gap before each page and one more after the last.
        EXPECT_EQ(g.gridW, c.columns * (g.pageW + 3) + 3);
        // Rows round up: 3 pages in 2 columns make 2 rows.
        EXPECT_EQ(g.rows, (c.pages + c.columns - 1) / c.columns);
        EXPECT_EQ(g.gridH, g.rows * (g.pageH + 3) + 3);
        EXPECT_EQ(g.gridOriginX, c.gridOriginX);
        EXPECT_EQ(g.gridOriginY, c.gridOriginY);
    }
}

// 1300 - 3 = 1297 pixels hold three 400-pixel columns. The 2000-pixel client holds all three rows,
// so every page is visible.
TEST(PageGridTest, PagePositionsRowByRow)
{
    PageGrid g = MakeGrid(kZoomManyPages, 50, 1300, 2000);
    g.Layout(kA4, 7, 0);
    g.PlaceVisible(7);
    ASSERT_EQ(g.columns, 3); // (1300 - 3) / 400
    ASSERT_EQ(g.first, 0);
    ASSERT_EQ(g.last, 6);
    for (int i = 0; i < 7; ++i) {
        const Rect r = g.PageRect(i);
        EXPECT_EQ(r.left, 3 + (i % 3) * (g.pageW + 3)) << i;
        EXPECT_EQ(r.top, 3 + (i / 3) * (g.pageH + 3)) << i;
        EXPECT_EQ(r.Width(), g.pageW);
        EXPECT_EQ(r.Height(), g.pageH);
        // PageAt maps a point one pixel inside each page's corner back to that page's index.
        EXPECT_EQ(g.PageAt({ r.left + 1, r.top + 1 }), i);
    }
    // The gaps between pages hit nothing.
    EXPECT_EQ(g.PageAt({ 1, 1 }), -1);
    // One pixel right of the first page lies in the gap before the second column.
    EXPECT_EQ(g.PageAt({ 3 + g.pageW + 1, 10 }), -1);
}

// At 100 % one row is 1123 + 3 = 1126 pixels. 900 - 3 leaves room for only one 797-pixel column,
// so each row holds one page.
TEST(PageGridTest, VisiblePagesFollowTheVerticalOrigin)
{
    PageGrid g = MakeGrid(kZoomPercent, 100, 900, 600);
    g.Layout(kA4, 10, 0);
    g.PlaceVisible(10);
    EXPECT_EQ(g.first, 0);
    EXPECT_EQ(g.last, 0); // (600 / 1126 + 1) x 1 - 1
    EXPECT_EQ(g.viewOriginY, 0);

    g.gridOriginY = -(1126 * 3 + 100); // the fourth page's top is 100 pixels above the client
    g.PlaceVisible(10);
    // Row 3 now starts 100 pixels above the client, so it becomes the first visible row and
    // viewOriginY is -100. PageRect counts from that row's top, so page 3 starts at the 3-pixel
    // gap and page 2 one row higher.
    EXPECT_EQ(g.first, 3);
    EXPECT_EQ(g.viewOriginY, g.gridOriginY + 3 * 1126);
    EXPECT_EQ(g.PageRect(3).top, 3);
    EXPECT_EQ(g.PageRect(2).top, 3 - 1126); // above the first visible row
}

TEST(PageGridTest, CurrentRowIsBroughtIntoViewWhenOutside)
{
    PageGrid g = MakeGrid(kZoomPercent, 100, 900, 600);
    // The third argument of Layout is the current page. With page 5 out of view, the origin moves
    // so that its row begins at the client top: -5 * 1126.
    g.Layout(kA4, 10, 5);
    EXPECT_EQ(g.gridOriginY, -5 * 1126);
    // A current page that is partly visible keeps the origin.
    g.gridOriginY = -5 * 1126 + 300;
    g.Layout(kA4, 10, 5);
    EXPECT_EQ(g.gridOriginY, -5 * 1126 + 300);
    // The origin never goes past the end: clamped to clientH - gridH - 9.
    g.Layout(kA4, 10, 9);
    // gridH is 10 * 1126 + 3 = 11263, so 600 - 11263 - 9 = -10672. The row-nine top, -10134, is
    // the larger value and is the one expected.
    EXPECT_EQ(g.gridOriginY, std::max(-9 * 1126, 600 - g.gridH - 9));
}

TEST(PageGridTest, ScrollBarsAndSteps)
{
    PageGrid g = MakeGrid(kZoomPercent, 100, 900, 600);
    g.Layout(kA4, 3, 0);
    g.PlaceVisible(3);
    // ComputeScrollScale runs after PlaceVisible. For a 3381-pixel grid the scale stays 1, so
    // scroll positions are plain pixels.
    g.ComputeScrollScale();
    ASSERT_EQ(g.vScrollScale, 1);
    const ScrollBarState v = g.Vertical();
    EXPECT_TRUE(v.shown);
    // gridH is 3 * 1126 + 3 = 3381, so the range is 600 + 2790 = 3390.
    EXPECT_EQ(v.range, 600 + (g.gridH - 600 + 9));
    EXPECT_EQ(v.position, 0);
    EXPECT_FALSE(g.Horizontal().shown);

    // ScrollVertical returns the change in gridOriginY. A line is a tenth of the 600-pixel client,
    // and a page is the client less 6 pixels.
    EXPECT_EQ(g.ScrollVertical(ScrollAction::LineForward), -60);
    EXPECT_EQ(g.gridOriginY, -60);
    EXPECT_EQ(g.ScrollVertical(ScrollAction::PageForward), -594);
    EXPECT_EQ(g.gridOriginY, -654);
    EXPECT_EQ(g.Vertical().position, 654);
    g.ScrollVertical(ScrollAction::ToEnd);
    EXPECT_EQ(g.gridOriginY, 600 - g.gridH - 6); // the grid ends 6 pixels above the bottom
    // A page step at the end returns no movement and leaves the origin where it is.
    g.ScrollVertical(ScrollAction::PageForward);
    EXPECT_EQ(g.gridOriginY, 600 - g.gridH - 6);
    // Thumb takes a scroll bar position, which is the negated origin while the scale is 1.
    g.ScrollVertical(ScrollAction::Thumb, 100);
    EXPECT_EQ(g.Vertical().position, 100);
    g.ScrollVertical(ScrollAction::ToStart);
    EXPECT_EQ(g.gridOriginY, 0);
    // Already at the start, a line back moves nothing and returns 0.
    EXPECT_EQ(g.ScrollVertical(ScrollAction::LineBack), 0);

    // Horizontal: at 200 % the page is wider than the client.
    PageGrid h = MakeGrid(kZoomPercent, 200, 900, 600);
    // At 200 % the page is 1587 pixels wide and the grid 1593. A horizontal line step is a tenth
    // of the 900-pixel width, 90.
    h.Layout(kA4, 1, 0);
    ASSERT_TRUE(h.Horizontal().shown);
    EXPECT_EQ(h.ScrollHorizontal(ScrollAction::LineForward), -90);
    EXPECT_EQ(h.Horizontal().position, 90);
    h.ScrollHorizontal(ScrollAction::ToEnd);
    EXPECT_EQ(h.gridOriginX, 900 - h.gridW);
}

TEST(PageGridTest, TallGridScalesScrollPositionsAndReachesTheLastPage)
{
    // 200 pages at 100 %: about 225000 pixels, far beyond 32767.
    PageGrid g = MakeGrid(kZoomPercent, 100, 900, 600);
    // 200 rows of 1126 pixels plus 3 give a gridH of 225203.
    g.Layout(kA4, 200, 0);
    g.PlaceVisible(200);
    g.ComputeScrollScale();
    // (225203 - 600 + 8) / 32167 is 6 in integer division, so the scale is 7 and the bar's
    // positions stay within the 16-bit limit of 32767.
    EXPECT_EQ(g.vScrollScale, (g.gridH - 600 + 8) / (32767 - 600) + 1);
    EXPECT_GT(g.vScrollScale, 1);
    const ScrollBarState v = g.Vertical();
    EXPECT_LE(v.MaxPosition(), 32767);
    // A line step moves by a whole multiple of the scale.
    const int moved = -g.ScrollVertical(ScrollAction::LineForward);
    EXPECT_EQ(moved % g.vScrollScale, 0);
    EXPECT_GE(moved, g.vScrollScale);
    // The thumb at the end shows the last page.
    g.ScrollVertical(ScrollAction::Thumb, g.Vertical().MaxPosition());
    g.PlaceVisible(200);
    EXPECT_EQ(g.last, 199);
    EXPECT_LE(g.PageRect(199).top + g.viewOriginY, 600);
    EXPECT_GE(g.PageRect(199).bottom + g.viewOriginY, 0);
}

TEST(PageGridTest, DamagedPageSizesStayWithinBounds)
{
    PageGrid g = MakeGrid(kZoomPercent, 400, 900, 600);
    // 400 * INT32_MAX does not fit in an int. The page width is held at kMaxPagePixels, and the
    // grid height stays positive for 1000 pages.
    g.Layout({ INT32_MAX, INT32_MAX }, 1000, 999);
    EXPECT_EQ(g.pageW, kMaxPagePixels);
    EXPECT_GT(g.gridH, 0);
    // first and last stay within the page range 0 to 999.
    g.PlaceVisible(1000);
    EXPECT_GE(g.first, 0);
    EXPECT_LE(g.last, 999);
    // A zero or negative size is raised to one pixel each way.
    g.Layout({ 0, -5 }, 3, 0);
    EXPECT_EQ(g.pageW, 1);
    EXPECT_EQ(g.pageH, 1);
}

// ScrollIntoView takes a client rectangle as left, top, right, bottom and returns how far the
// origin moved on each axis.
TEST(PageGridTest, ScrollIntoViewMovesOnlyAsFarAsNeeded)
{
    PageGrid g = MakeGrid(kZoomPercent, 100, 900, 600);
    g.Layout(kA4, 3, 0);
    g.PlaceVisible(3);
    // A rectangle below the client area: its bottom comes to the client bottom.
    const Point d = g.ScrollIntoView({ 10, 700, 50, 750 });
    // The bottom at 750 has to come to 600, so dy = -150.
    EXPECT_EQ(d.y, -150);
    EXPECT_EQ(g.gridOriginY, -150);
    // One above: its top comes to the client top.
    EXPECT_EQ(g.ScrollIntoView({ 10, -40, 50, 10 }).y, 40);
    // One inside: nothing moves.
    EXPECT_EQ(g.ScrollIntoView({ 10, 100, 50, 200 }).y, 0);
    // The grid is narrower than the client: it stays centred.
    EXPECT_EQ(g.gridOriginX, (900 - g.gridW) / 2);
    // A rectangle sticking out on the left moves nothing sideways while the 797-pixel grid is
    // centred in the 900-pixel client.
    EXPECT_EQ(g.ScrollIntoView({ -100, 100, 50, 200 }).x, 0);
    EXPECT_EQ(g.gridOriginX, (900 - g.gridW) / 2);
    // A page taller than the client counts as shown while part of it is.
    EXPECT_EQ(g.ScrollIntoView({ 3, -500, 797, 623 }).y, 0);
    // This 1123-pixel rectangle lies wholly below the client, so its top, 700, comes to the client
    // top rather than its bottom to the client bottom.
    EXPECT_EQ(g.ScrollIntoView({ 3, 700, 797, 1823 }).y, -700);
}

} // namespace
} // namespace mirel
