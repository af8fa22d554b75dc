#pragma once
// The print loop's drawing: which page goes on which sheet, and one sheet
// drawn through the one page paint path (render/page_renderer.h) at the
// printer's resolution. The same code draws printed sheets, PDF sheets and
// the preview's sheets.
#include "print/print_layout.h"
#include "print/print_view.h"

#include <QRect>
#include <vector>

class CWorkForm;

namespace mirel {
class Surface;
}

namespace mirel::print {

// The sheet in device pixels: the whole paper, and the printable area on it
// (the painter's origin is the paper's corner).
struct SheetGeometry {
    int dpi = 1200;
    QRect paper;
    QRect printable;
};

// What one print run puts on its sheets.
struct PrintRun {
    std::vector<int> pages; // 0-based, in order
    int copies = 1;
    bool collate = true;
    int currentPage = 0; // the page a large-page run spreads out
};

class SheetPrinter {
public:
    SheetPrinter(const CWorkForm& wf, const PrintOptions& options, const SheetGeometry& sheet, bool preview,
        CMirelData* doc = nullptr);

    // The sheets of the run: page indices (for a large page, every sheet
    // shows the current page).
    int SheetCount(const PrintRun& run) const;
    // Draws sheet `k` (0-based) of the run. False when a page could not be
    // drawn (a mirror picture that could not be made); the sheet is then
    // left empty where that page stands.
    bool DrawSheet(Surface& dc, const PrintRun& run, int k);

    const LargePagePlan& LargePage() const { return large_; }
    const TileLayout& Tiles() const { return tiles_; }
    PrintView& View() { return view_; }

private:
    bool DrawPage(Surface& dc, int pageIndex, Point origin);
    void DrawTiledSheet(Surface& dc, int pageIndex, bool* ok);
    void DrawCutMarks(Surface& dc, Point origin, int pw, int ph, const CutMarks& marks);
    std::vector<int> Order(const PrintRun& run) const;

    const CWorkForm& wf_;
    PrintOptions options_;
    SheetGeometry sheet_;
    PrintView view_;
    LargePagePlan large_;
    TileLayout tiles_;
};

} // namespace mirel::print
