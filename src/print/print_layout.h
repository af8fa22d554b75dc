#pragma once
// The arithmetic of printing, without widgets or devices: the paper table,
// the printer's paper for a work form, scaling to a paper, the sheets of a
// large page, the copies of a tiled sheet and page ranges.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace mirel::print {

struct PaperSize {
    const char* label; // as the page-setup list shows it (UTF-8)
    int widthMm, heightMm; // portrait
    int printerCode; // the printer's paper code; 256 = user-defined
};
inline constexpr int kPaperCount = 15;
inline constexpr int kCustomPaper = 14;
inline constexpr int kUserDefinedPaperCode = 256;
const std::array<PaperSize, kPaperCount>& PaperTable();

// The table entry of a paper of exactly this size in whole millimetres
// (first match), else kCustomPaper.
int PaperIndexOf(int widthMm, int heightMm);

// What the printer is told for a page of `pageWidth` x `pageHeight`
// (0.1 mm, as laid out) in `orientation` (1 portrait, 2 landscape): the
// sizes as portrait paper, in 0.1 mm.
struct PrinterPaper {
    int code = kUserDefinedPaperCode;
    int width = 0, length = 0;
    int orientation = 1;
};
PrinterPaper PrinterPaperOf(int pageWidth, int pageHeight, int orientation);

// The print scale (percent) that fits a page into table paper `index`
// (0 ... 7): the smaller of the two ratios.
int ScaleToPaper(int index, int pageWidth, int pageHeight);

// Large-page printing: one page spread over several sheets.
enum LargePageMode : int { kAcross = 0, kDown = 1, kAtScale = 2 };
struct LargePageRequest {
    int mode = kAtScale;
    int paperBasis = 1; // 1: counts of printer sheets, 0: of the page as on screen
    int across = 1, down = 1; // the counts asked for (1 ... 10)
    int scale = 100; // percent, the scale set before the run
};
struct LargePagePlan {
    int scale = 100;
    int tilesAcross = 1, tilesDown = 1;
    int Sheets() const { return tilesAcross * tilesDown; }
};
// The scale and sheet counts for a page of pageWidth x pageHeight (0.1 mm)
// on sheets of sheetWidth x sheetHeight printer pixels at `dpi`.
LargePagePlan PlanLargePage(
    const LargePageRequest& request, int pageWidth, int pageHeight, int sheetWidth, int sheetHeight, int dpi);
// The scale set before a large-page run (by the large-page dialog).
int LargePageStartScale(const LargePageRequest& request);

// Tiled printing: one page repeated over the printable area.
struct TileLayout {
    int columns = 1, rows = 1;
    int offsetX = 0, offsetY = 0; // of the block, in pixels
    int stepX = 0, stepY = 0; // page plus gap
    int gapX = 0, gapY = 0;
};
// All sizes in printer pixels: the printable area, the page at the print
// scale, the gaps.
TileLayout PlanTiles(int areaWidth, int areaHeight, int pageWidth, int pageHeight, int gapX, int gapY);
// Which corners of copy (column, row) get a cut mark.
struct CutMarks {
    bool topLeft = true, bottomLeft = false, topRight = false, bottomRight = true;
};
CutMarks CutMarksOf(const TileLayout& layout, int column, int row);

// The pages (0-based) a range text names among `pageCount` pages: "" is
// every page; otherwise numbers and spans such as "2-5", "1,3,6-", "-4",
// separated by commas. Pages beyond the end are left out; a range naming
// none at all, or text that is not a range, gives an error (UTF-8).
struct PageSelection {
    std::vector<int> pages;
    std::string error;
    bool ok() const { return error.empty(); }
};
PageSelection SelectPages(std::string_view range, int pageCount);

// The order sheets go out for `copies` copies of `pages`: collated, every
// copy of the document after the other; else each page's copies together.
std::vector<int> SheetOrder(const std::vector<int>& pages, int copies, bool collate);

} // namespace mirel::print
