/*
 * Converts the text geometry of text/flow_geometry.h from a page's document units into the view's
 * grid pixels. It works in both directions: the caret and selection rectangles go from page to
 * grid, and a grid point goes to a flow offset. Each function computes the geometry fresh from the
 * flow passed in and holds no state.
 */
#include "view/text/text_geometry.h"

#include "view/page/work_form_view.h"

#include <algorithm>

namespace mirel {

namespace {

// A rectangle on a page as grid pixels; an object on no page (a header or
// footer) is shown on the current page.
Rect ToGrid(const CTableView& view, const PageRect& r)
{
    // Both corners go through PageToGrid with the same page, so the rectangle keeps its corners'
    // order.
    const Point a = view.PageToGrid({ r.rect.left, r.rect.top }, r.page);
    const Point b = view.PageToGrid({ r.rect.right, r.rect.bottom }, r.page);
    return { a.x, a.y, b.x, b.y };
}

} // namespace

bool CaretGridRect(const CTableView& view, const TextFlow& flow, int offset, bool atRowStart, Rect& out)
{
    const std::optional<PageRect> caret = CaretRect(flow, offset, atRowStart);
    if (!caret)
        return false;
    out = ToGrid(view, *caret);
    // Only the width is forced to one pixel; the height stays that of the caret's row.
    out.right = out.left + 1;
    return true;
}

int HitFlow(const CTableView& view, const TextFlow& flow, Point gridPoint, bool nearest, bool* atRowStart)
{
    const CTablePage* page = view.PageAt(gridPoint.x, gridPoint.y);
    // With `nearest`, a point between pages falls back to the current page. Without it, such a
    // point hits nothing.
    if (!page && nearest)
        page = view.GetCurrentPage();
    // The flag is cleared first, so callers see false even when -1 is returned.
    if (atRowStart)
        *atRowStart = false;
    if (!page)
        return -1;
    const Rect pr = view.PageGridRect(page);
    // The point is made relative to the page's top left and then turned into document units, which
    // are the units HitTest works in.
    const Point doc = view.PixelsToDoc(Point { gridPoint.x - pr.left, gridPoint.y - pr.top });
    return HitTest(flow, page, doc, nearest, atRowStart);
}

std::vector<Rect> SelectionGridRects(const CTableView& view, const TextFlow& flow, int from, int to)
{
    const auto& visible = view.VisiblePages();
    const auto shown = [&](const CTablePage* page) {
        // A rectangle on no page (a header or footer) is always kept. Others are kept only when
        // their page is visible.
        return !page || std::find(visible.begin(), visible.end(), page) != visible.end();
    };
    std::vector<Rect> out;
    for (const PageRect& r : SelectionRects(flow, from, to, shown))
        out.push_back(ToGrid(view, r));
    return out;
}

} // namespace mirel
