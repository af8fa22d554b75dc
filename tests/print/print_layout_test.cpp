// The arithmetic of printing: papers, scaling, large pages, tiles and page
// ranges, as tables of cases.
#include "print/print_layout.h"
#include "render/mirror_print.h"

#include <gtest/gtest.h>

using namespace mirel::print;

TEST(PaperTable, SizesAreFoundByExactSizeFirstMatchFirst)
{
    struct Case {
        int w, h, index;
    };
    const Case cases[] = {
        { 210, 297, 1 }, { 297, 420, 0 }, { 176, 110, 8 }, // the small envelope, not the large one
        { 297, 210, kCustomPaper }, { 90, 55, 12 }, { 55, 90, 13 }, { 211, 297, kCustomPaper },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaperIndexOf(c.w, c.h), c.index) << c.w << "x" << c.h;
    EXPECT_STREQ(PaperTable()[8].label, "普通信封(小)176x110 毫米");
}

TEST(PaperTable, ThePrinterGetsPortraitSizesAndTheCodeOfTheTable)
{
    struct Case {
        int pageWidth, pageHeight, orientation;
        PrinterPaper expected;
    };
    const Case cases[] = {
        { 2970, 2100, 2, { 9, 2100, 2970, 2 } }, // landscape A4
        { 2100, 2970, 1, { 9, 2100, 2970, 1 } },
        { 2970, 4200, 1, { 8, 2970, 4200, 1 } },
        { 1760, 1100, 1, { 256, 1760, 1100, 1 } },
        { 2105, 2970, 1, { 256, 2105, 2970, 1 } }, // not in the table: the exact size
    };
    for (const Case& c : cases) {
        const PrinterPaper p = PrinterPaperOf(c.pageWidth, c.pageHeight, c.orientation);
        EXPECT_EQ(p.code, c.expected.code) << c.pageWidth;
        EXPECT_EQ(p.width, c.expected.width) << c.pageWidth;
        EXPECT_EQ(p.length, c.expected.length) << c.pageWidth;
        EXPECT_EQ(p.orientation, c.expected.orientation) << c.pageWidth;
    }
}

TEST(PrintScale, ScalingToAPaperTakesTheSmallerRatio)
{
    struct Case {
        int paper, w, h, scale;
    };
    const Case cases[] = {
        { 0, 2100, 2970, 141 }, // A4 to A3
        { 2, 2100, 2970, 70 }, // A4 to A5
        { 1, 2100, 2970, 100 },
        { 1, 2970, 2100, 71 }, // a landscape page on portrait A4: the width decides
        { 8, 2100, 2970, 100 }, // not a paper the list offers
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleToPaper(c.paper, c.w, c.h), c.scale) << c.paper << " " << c.w;
}

TEST(LargePage, ScaleAndSheetCounts)
{
    // A4 on sheets with 190 x 277 mm printable at 100 dpi (748 x 1090 px).
    constexpr int dpi = 100, sheetW = 748, sheetH = 1090;
    struct Case {
        LargePageRequest request;
        int scale, across, down;
    };
    const Case cases[] = {
        // Two sheets across on the printer basis: the page is as wide as two
        // printable widths; the height follows.
        { { kAcross, 1, 2, 1, 100 }, 181, 2, 2 },
        // Three sheets down on the printer basis.
        { { kDown, 1, 1, 3, 100 }, 280, 4, 3 },
        // On the screen basis the count is the scale.
        { { kAcross, 0, 2, 1, 100 }, 200, 3, 3 },
        // At a given scale: as many sheets as the page needs.
        { { kAtScale, 1, 1, 1, 300 }, 300, 4, 4 },
        { { kAtScale, 1, 1, 1, 100 }, 100, 2, 2 }, // 827 px wide: just over one sheet
        { { kAtScale, 1, 1, 1, 90 }, 90, 1, 1 },
    };
    for (const Case& c : cases) {
        const LargePagePlan plan = PlanLargePage(c.request, 2100, 2970, sheetW, sheetH, dpi);
        EXPECT_EQ(plan.scale, c.scale) << c.request.mode << " " << c.request.paperBasis;
        EXPECT_EQ(plan.tilesAcross, c.across) << c.request.mode << " " << c.request.paperBasis;
        EXPECT_EQ(plan.tilesDown, c.down) << c.request.mode << " " << c.request.paperBasis;
    }
}

TEST(Tiles, CountsOffsetsAndTheNineTenthsRule)
{
    struct Case {
        int areaW, areaH, pageW, pageH, gapX, gapY;
        TileLayout expected; // columns, rows, offsetX, offsetY
    };
    const Case cases[] = {
        // Business cards 90 x 55 mm on 200 x 287 mm at 10 px/mm.
        { 2000, 2870, 900, 550, 0, 0, { 2, 5, 100, 60 } },
        // 0.9 of a further card counts as one: 1710 / 900 = 1.9.
        { 1710, 550, 900, 550, 0, 0, { 2, 1, -45, 0 } },
        // Gaps between copies; the last gap is not part of the block.
        { 2000, 2870, 900, 550, 50, 50, { 2, 4, 25, 210 } },
        // A page larger than the sheet: one copy at the corner.
        { 500, 500, 900, 550, 0, 0, { 1, 1, 0, 0 } },
    };
    for (const Case& c : cases) {
        const TileLayout t = PlanTiles(c.areaW, c.areaH, c.pageW, c.pageH, c.gapX, c.gapY);
        EXPECT_EQ(t.columns, c.expected.columns) << c.areaW << " " << c.gapX;
        EXPECT_EQ(t.rows, c.expected.rows) << c.areaW << " " << c.gapX;
        EXPECT_EQ(t.offsetX, c.expected.offsetX) << c.areaW << " " << c.gapX;
        EXPECT_EQ(t.offsetY, c.expected.offsetY) << c.areaW << " " << c.gapX;
    }
}

TEST(Tiles, CutMarksOverlapOnlyWhereNoGapSeparatesTheCopies)
{
    const TileLayout touching = PlanTiles(2000, 2870, 900, 550, 0, 0); // 2 x 5
    struct Case {
        int column, row;
        bool topLeft, bottomLeft, topRight, bottomRight;
    };
    const Case cases[] = {
        { 0, 0, true, false, false, true },
        { 1, 0, true, false, true, true }, // last column, first row
        { 0, 4, true, true, false, true }, // last row, first column
        { 1, 4, true, false, false, true },
        { 1, 2, true, false, false, true },
    };
    for (const Case& c : cases) {
        const CutMarks m = CutMarksOf(touching, c.column, c.row);
        EXPECT_EQ(m.topLeft, c.topLeft) << c.column << "," << c.row;
        EXPECT_EQ(m.bottomLeft, c.bottomLeft) << c.column << "," << c.row;
        EXPECT_EQ(m.topRight, c.topRight) << c.column << "," << c.row;
        EXPECT_EQ(m.bottomRight, c.bottomRight) << c.column << "," << c.row;
    }
    // With gaps every copy has all four corners.
    const TileLayout apart = PlanTiles(2000, 2870, 900, 550, 50, 50);
    const CutMarks m = CutMarksOf(apart, 1, 2);
    EXPECT_TRUE(m.topLeft && m.bottomLeft && m.topRight && m.bottomRight);
}

TEST(PageRanges, RangesAreReadAndHeldToTheDocument)
{
    struct Case {
        const char* range;
        int pageCount;
        std::vector<int> pages;
        bool ok;
    };
    const Case cases[] = {
        { "", 3, { 0, 1, 2 }, true },
        { "2-5", 6, { 1, 2, 3, 4 }, true },
        { "1,3", 3, { 0, 2 }, true },
        { "2-", 4, { 1, 2, 3 }, true },
        { "-2", 4, { 0, 1 }, true },
        { "3-9", 4, { 2, 3 }, true }, // beyond the end: cut at the last page
        { "7-9", 4, {}, false }, // wholly beyond the end
        { "5-2", 9, {}, false },
        { "0", 3, {}, false },
        { "a-b", 3, {}, false },
        { "-", 3, {}, false },
        { "1,,2", 3, {}, false },
        { "2147483647", 3, {}, false },
    };
    for (const Case& c : cases) {
        const PageSelection s = SelectPages(c.range, c.pageCount);
        EXPECT_EQ(s.ok(), c.ok) << c.range;
        if (c.ok)
            EXPECT_EQ(s.pages, c.pages) << c.range;
        else
            EXPECT_NE(s.error.find(c.range), std::string::npos) << s.error;
    }
}

TEST(PageRanges, CopiesCollatedOrTogether)
{
    EXPECT_EQ(SheetOrder({ 0, 1, 2 }, 2, true), (std::vector<int> { 0, 1, 2, 0, 1, 2 }));
    EXPECT_EQ(SheetOrder({ 0, 1, 2 }, 2, false), (std::vector<int> { 0, 0, 1, 1, 2, 2 }));
    EXPECT_EQ(SheetOrder({ 4 }, 0, true), (std::vector<int> { 4 }));
}

TEST(MirrorPrint, TheSnapshotFactorIsHeldToOneToTwoTimes)
{
    struct Case {
        int zoom, factor, expected;
    };
    const Case cases[] = {
        { 100, 15, 150 }, { 100, 5, 100 }, { 100, 10, 100 }, { 100, 20, 200 }, { 100, 35, 200 }, { 200, 15, 300 },
        { 100, -3, 100 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(mirel::MirrorSnapshotZoom(c.zoom, c.factor), c.expected) << c.factor;
}
