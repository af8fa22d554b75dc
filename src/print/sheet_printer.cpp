/*
 * Draws one sheet of a print run, the same way for printer, PDF and preview, in one of three
 * layouts. A large-page run spreads the run's current page over a grid of sheets. A tiled run
 * repeats one page across each sheet. Otherwise each sheet carries one page at the paper's corner.
 * The constructor fixes the zoom and makes the large-page or tile plan once. Order lists what each
 * sheet shows, expanded by copies and collation. DrawSheet draws entry k through DrawPage, which
 * places the page by moving the surface's origin.
 */
#include "print/sheet_printer.h"

#include "model/basic_obj.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/settings.h"
#include "render/mirror_print.h"
#include "render/page_paper.h"
#include "render/page_renderer.h"
#include "surface/surface.h"
#include "text/text_obj.h"

#include <algorithm>

namespace mirel::print {

namespace {

// The mirrored copies of tiled printing are pictures at twice the zoom.
constexpr int kTiledMirrorFactor = 20;
// Cut marks: each arm 1.5 mm.
constexpr int kCutMarkUnits = 15;

// The page with only the selected floating objects: no header, footer or
// page number, the text columns still.
void DrawSelectedOnly(const CTablePage& page, PrintView& view, Surface& dc)
{
    // The layers match a full page: selected objects below the text, then every text column, then
    // selected objects above the text.
    DrawPaper(page, view, dc);
    for (const auto& obj : page.Objects())
        if (!obj->IsAboveText() && view.IsSelected(obj.get()))
            obj->Draw(view, dc);
    for (const auto& col : page.TextColumns())
        col->Draw(view, dc);
    for (const auto& obj : page.Objects())
        if (obj->IsAboveText() && view.IsSelected(obj.get()))
            obj->Draw(view, dc);
}

} // namespace

SheetPrinter::SheetPrinter(
    const CWorkForm& wf, const PrintOptions& options, const SheetGeometry& sheet, bool preview, CMirelData* doc)
    : wf_(wf)
    , options_(options)
    , sheet_(sheet)
    , view_(sheet.dpi, options, preview, doc)
{
    // A large-page plan replaces the options' scale with its own.
    if (options_.largePage) {
        large_ = PlanLargePage(options_.large, wf.pageWidth, wf.pageHeight, sheet.printable.width(),
            sheet.printable.height(), sheet.dpi);
        options_.scale = large_.scale;
    }
    // The zoom is held to 1 to 10000 percent whatever scale arrives.
    view_.SetZoom(std::clamp(options_.scale, 1, 10000));
    // Tiles are planned only without a large page, so a large-page run ignores the tiled flag.
    if (options_.tiled && !options_.largePage) {
        const UnitScale scale { view_.ZoomPercent(), sheet.dpi };
        const UnitScale mm { 100, sheet.dpi };
        // Millimetre gaps are multiplied by ten, into the same unit kCutMarkUnits counts in.
        tiles_ = PlanTiles(sheet.printable.width(), sheet.printable.height(), scale.toPixels(wf.pageWidth),
            scale.toPixels(wf.pageHeight), mm.toPixels(options_.tileGapX * 10), mm.toPixels(options_.tileGapY * 10));
    }
}

std::vector<int> SheetPrinter::Order(const PrintRun& run) const
{
    if (options_.largePage) {
        std::vector<int> sheets;
        for (int i = 0; i < large_.Sheets(); ++i)
            sheets.push_back(i);
        // Sheet indices 0 to Sheets()-1 go through the same copy and collation ordering that page
        // indices do.
        return SheetOrder(sheets, run.copies, run.collate);
    }
    return SheetOrder(run.pages, run.copies, run.collate);
}

int SheetPrinter::SheetCount(const PrintRun& run) const
{
    return static_cast<int>(Order(run).size());
}

bool SheetPrinter::DrawPage(Surface& dc, int pageIndex, Point origin)
{
    const CTablePage* page = wf_.GetPage(pageIndex);
    // A missing page draws nothing and counts as drawn.
    if (!page)
        return true;
    view_.SetPage(page);
    // The page stands at the view's origin; the surface's origin is moved,
    // so that what objects ask of the clip is in the page's own pixels.
    view_.SetOrigin({});
    // Restoring the saved state brings back the viewport origin, so each page or tile starts again
    // from the sheet's own origin.
    const int level = dc.saveState();
    dc.offsetViewportOrigin(origin.x, origin.y);
    bool ok = true;
    // Mirroring wins over selected-only: a mirrored run draws the whole page even when
    // selectedOnly is set.
    if (options_.selectedOnly && !options_.mirror)
        DrawSelectedOnly(*page, view_, dc);
    else if (options_.mirror)
        ok = DrawMirroredPage(
            *page, view_, dc, options_.tiled ? kTiledMirrorFactor : Profile::Application().MirrorFactor());
    else
        DrawPageContent(*page, view_, dc);
    dc.restoreState(level);
    return ok;
}

void SheetPrinter::DrawCutMarks(Surface& dc, Point o, int pw, int ph, const CutMarks& marks)
{
    // The arm length uses the sheet's resolution at 100% zoom, so marks keep the same size at any
    // print scale.
    const int m = UnitScale { 100, sheet_.dpi }.toPixels(kCutMarkUnits);
    const Pen old = dc.setPen(Pen { LineStyle::Solid, 1, 0 });
    auto ell = [&](QPoint a, QPoint corner, QPoint b) {
        dc.moveTo(a);
        dc.lineTo(corner);
        dc.lineTo(b);
    };
    const int l = o.x, t = o.y, r = o.x + pw, b = o.y + ph;
    if (marks.topLeft)
        ell({ l, t + m }, { l, t }, { l + m, t });
    if (marks.bottomLeft)
        ell({ l, b - m }, { l, b }, { l + m, b });
    if (marks.topRight)
        ell({ r - m, t }, { r, t }, { r, t + m });
    if (marks.bottomRight)
        ell({ r - m, b }, { r, b }, { r, b - m });
    dc.setPen(old);
}

void SheetPrinter::DrawTiledSheet(Surface& dc, int pageIndex, bool* ok)
{
    const UnitScale scale { view_.ZoomPercent(), sheet_.dpi };
    const int pw = scale.toPixels(wf_.pageWidth), ph = scale.toPixels(wf_.pageHeight);
    for (int r = 0; r < tiles_.rows; ++r) {
        for (int c = 0; c < tiles_.columns; ++c) {
            const Point o { sheet_.printable.left() + tiles_.offsetX + tiles_.stepX * c,
                sheet_.printable.top() + tiles_.offsetY + tiles_.stepY * r };
            *ok = DrawPage(dc, pageIndex, o) && *ok;
            // After the copy, so that its paper does not cover them.
            if (options_.tileMarks)
                DrawCutMarks(dc, o, pw, ph, CutMarksOf(tiles_, c, r));
        }
    }
}

bool SheetPrinter::DrawSheet(Surface& dc, const PrintRun& run, int k)
{
    const std::vector<int> order = Order(run);
    // An index outside the order draws nothing and reports success.
    if (k < 0 || k >= static_cast<int>(order.size()))
        return true;
    bool ok = true;
    if (options_.largePage) {
        // Each sheet shows its part of the current page.
        const int sheet = order[static_cast<size_t>(k)];
        // The sheet number maps to the grid row by row. With 3 across, sheet 4 is row 1, column 1.
        // The page origin then moves one printable width left and one height up, so that part of
        // the page falls in the printable area.
        const int row = sheet / large_.tilesAcross, column = sheet % large_.tilesAcross;
        const Point o { sheet_.printable.left() - column * sheet_.printable.width(),
            sheet_.printable.top() - row * sheet_.printable.height() };
        const int level = dc.saveState();
        // The +1 turns QRect's inclusive right() and bottom() into the far edges of the clip.
        dc.intersectClipRect({ sheet_.printable.left(), sheet_.printable.top(), sheet_.printable.right() + 1,
            sheet_.printable.bottom() + 1 });
        ok = DrawPage(dc, run.currentPage, o);
        dc.restoreState(level);
        return ok;
    }
    const int pageIndex = order[static_cast<size_t>(k)];
    if (options_.tiled)
        DrawTiledSheet(dc, pageIndex, &ok);
    else
        ok = DrawPage(dc, pageIndex, {}); // page point (0, 0) at the paper's corner
    return ok;
}

} // namespace mirel::print
