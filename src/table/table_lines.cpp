/*
 * Turns mouse drags over a table into line edits, and into the preview of those edits shown while
 * the button is held. DrawnLineShape and ErasedLineShape compute the previews. DrawTableLine and
 * EraseTableLine apply the release: the first splits cells or adds a diagonal line object through
 * AddCellLine, the second changes cells' right or bottom line style. Diagonals inside one cell go
 * through SnappedDiagonal, which snaps the start to one of EightPoints and the end to
 * NearestSlashPoint, both relative to the cell's top-left corner. Nothing is kept between calls.
 */
#include "table/table_lines.h"

#include "model/class_registry.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_structure.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace mirel {

namespace {

// Squared distance, which is enough to rank candidates without a square root; the products are
// taken in long long.
long long Distance2(Point a, Point b)
{
    const long long dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Returns the candidate closest to p. On a tie the earlier candidate wins, because only a strictly
// smaller distance replaces the best. An empty list returns p itself.
Point Nearest(const std::vector<Point>& points, Point p)
{
    Point best = p;
    long long bestD = std::numeric_limits<long long>::max();
    for (Point q : points)
        if (const long long d = Distance2(q, p); d < bestD) {
            bestD = d;
            best = q;
        }
    return best;
}

// The four corners and four edge midpoints of a cell (cell coordinates).
std::vector<Point> EightPoints(int w, int h)
{
    // For w=100, h=60 this gives (0,0), (50,0), (100,0), (100,30), (100,60), (50,60), (0,60),
    // (0,30); integer division rounds odd sizes down.
    return { { 0, 0 }, { w / 2, 0 }, { w, 0 }, { w, h / 2 }, { w, h }, { w / 2, h }, { 0, h }, { 0, h / 2 } };
}

} // namespace

// Creates an object of the registered CLine class and adds it only if it is a CBasicObj. Returns
// false when the class is not registered, has no factory, or yields another type.
bool AddCellLine(CTableCell& cell, TableEdit& edit, Point from, Point to)
{
    const ClassInfo* line = ClassRegistry::Instance().Find("CLine");
    if (!line || !line->create)
        return false;
    std::unique_ptr<CMirelObject> made(line->create());
    auto* obj = dynamic_cast<CBasicObj*>(made.get());
    if (!obj)
        return false;
    // Ownership passes from the CMirelObject pointer to a CBasicObj pointer to the same object, so
    // exactly one owner deletes it on either path.
    made.release();
    std::unique_ptr<CBasicObj> owned(obj);
    edit.KeepCell(&cell);
    owned->SetRect(from.x, from.y, to.x, to.y);
    owned->SetParent(&cell);
    cell.AppendChild(std::move(owned));
    return true;
}

Point NearestSlashPoint(const Rect& cell, Point from, Point p)
{
    const int w = cell.Width(), h = cell.Height();
    std::vector<Point> points;
    // The start is classified by the edges it lies on: on a side and on the top or bottom edge
    // means a corner; on the top or bottom edge only means that edge's midpoint; anything else
    // falls to the last branch.
    const bool cornerX = from.x == 0 || from.x == w;
    const bool cornerY = from.y == 0 || from.y == h;
    if (cornerX && cornerY) {
        // From the opposite corner toward the midpoints of its two edges.
        const Point q { from.x == 0 ? w : 0, from.y == 0 ? h : 0 };
        // For w=60, h=30 and from=(0,0): q=(60,30) and sx=sy=-1, giving (60,30), (50,30), (40,30),
        // (30,30), (60,25), (60,20), (60,15).
        const int sx = q.x == 0 ? 1 : -1, sy = q.y == 0 ? 1 : -1;
        points.push_back(q);
        for (int d : { w / 6, w / 3, w / 2 })
            points.push_back({ q.x + sx * d, q.y });
        for (int d : { h / 6, h / 3, h / 2 })
            points.push_back({ q.x, q.y + sy * d });
    } else if (cornerY) {
        // From the middle of the top or bottom edge: the sixths of the
        // opposite edge and of the far halves of the side edges.
        const int y = from.y == 0 ? h : 0;
        const int sy = y == 0 ? 1 : -1;
        // With w=60 these are x = 0, 10, 20, 30, 40, 50, 60 along the edge opposite the start.
        for (int x : { 0, w / 6, w / 3, w / 2, w - w / 3, w - w / 6, w })
            points.push_back({ x, y });
        // With h=30 and the start on the top edge, y=30 and sy=-1, so the side points lie at y 25,
        // 20 and 15 on both x=0 and x=60.
        for (int d : { h / 6, h / 3, h / 2 })
            for (int x : { 0, w })
                points.push_back({ x, y + sy * d });
    } else {
        // Any start not on the top or bottom edge is handled as a side midpoint: the case above
        // with x and y swapped.
        const int x = from.x == 0 ? w : 0;
        const int sx = x == 0 ? 1 : -1;
        for (int y : { 0, h / 6, h / 3, h / 2, h - h / 3, h - h / 6, h })
            points.push_back({ x, y });
        for (int d : { w / 6, w / 3, w / 2 })
            for (int y : { 0, h })
                points.push_back({ x + sx * d, y });
    }
    return Nearest(points, p);
}

namespace {

// A diagonal from s to p inside `cell`: s snapped to the nearest of the
// cell's eight points, p to the nearest slash point from there.
TableLineShape SnappedDiagonal(const CTableCell& cell, Point s, Point p)
{
    const Rect r = cell.GetRect();
    // Both points are moved into cell coordinates before snapping and moved back afterwards,
    // because the snapping helpers measure from the cell's top-left corner at (0,0).
    const Point from = Nearest(EightPoints(r.Width(), r.Height()), { s.x - r.left, s.y - r.top });
    const Point to = NearestSlashPoint(r, from, { p.x - r.left, p.y - r.top });
    return { { from.x + r.left, from.y + r.top }, { to.x + r.left, to.y + r.top } };
}

} // namespace

TableLineShape DrawnLineShape(const CTableFrame& t, Point s, Point p)
{
    const CTableCell* first = t.CellFromPoint(nullptr, s.x, s.y);
    const CTableCell* last = t.CellFromPoint(nullptr, p.x, p.y);
    const int dx = p.x - s.x, dy = p.y - s.y;
    // A diagonal preview needs both ends in the same cell and more than 6 units of movement on
    // both axes. A press outside every cell gives a null first, which never takes this path.
    if (first && first == last && std::abs(dx) > 6 && std::abs(dy) > 6)
        return SnappedDiagonal(*first, s, p);
    if (std::max(std::abs(dx), std::abs(dy)) <= kLineDragThreshold)
        return { s, p };
    // When |dx| equals |dy| the line counts as horizontal.
    const bool vertical = std::abs(dx) < std::abs(dy);
    const std::vector<CTableCell*> cut = vertical
        ? t.CellsCrossingVertical(s.x, std::min(s.y, p.y), std::max(s.y, p.y))
        : t.CellsCrossingHorizontal(s.y, std::min(s.x, p.x), std::max(s.x, p.x));
    // If the line crosses no cell, it is straightened from the press along the longer axis.
    if (cut.empty())
        return { s, vertical ? Point { s.x, p.y } : Point { p.x, s.y } };
    // From the near edge of the first cut cell to the far edge of the last.
    Rect span = cut.front()->GetRect();
    // The union of the cut cells' rectangles. For example, cells spanning y 20..50 and 50..90 give
    // a vertical line from 20 to 90 at the press's x.
    for (const CTableCell* c : cut)
        span = { std::min(span.left, c->GetLeft()), std::min(span.top, c->GetTop()),
            std::max(span.right, c->GetRight()), std::max(span.bottom, c->GetBottom()) };
    if (vertical)
        return { { s.x, span.top }, { s.x, span.bottom } };
    return { { span.left, s.y }, { span.right, s.y } };
}

TableLineShape ErasedLineShape(const CTableFrame& t, Point s, Point p)
{
    const int w = t.GetRect().Width(), h = t.GetRect().Height();
    const int dx = p.x - s.x, dy = p.y - s.y;
    if (std::max(std::abs(dx), std::abs(dy)) < 6)
        return { s, p };
    if (std::abs(dx) < std::abs(dy)) {
        // EraserPoint keeps presses at 1 or w-1 on the outer edges, and this test catches them:
        // such a press previews the whole outer edge from 0 to h. Anywhere else the line runs from
        // the press to the pointer's y.
        if (s.x <= 1 || s.x >= w - 1)
            return { { s.x, 0 }, { s.x, h } };
        return { s, { s.x, p.y } };
    }
    if (s.y <= 1 || s.y >= h - 1)
        return { { 0, s.y }, { w, s.y } };
    return { s, { p.x, s.y } };
}

bool DrawTableLine(CTableFrame& t, TableEdit& edit, ViewContext* view, Point s, Point p)
{
    if (s == p)
        return false;
    CTableCell* first = t.CellFromPoint(nullptr, s.x, s.y);
    CTableCell* last = t.CellFromPoint(nullptr, p.x, p.y);
    if (first && first == last) {
        const Rect r = first->GetRect();
        // At least 7 units on both axes, which matches the preview's "more than 6".
        if (std::abs(s.x - p.x) >= 7 && std::abs(s.y - p.y) >= 7) {
            const TableLineShape snapped = SnappedDiagonal(*first, s, p);
            s = snapped.from;
            p = snapped.to;
        }
        const int dx = p.x - s.x, dy = p.y - s.y;
        // Snapping can move the end to a point that leaves one axis short. Only a line still more
        // than 6 units on both axes becomes a line object, given in cell coordinates.
        if (std::abs(dx) > 6 && std::abs(dy) > 6)
            return AddCellLine(*first, edit, { s.x - r.left, s.y - r.top }, { p.x - r.left, p.y - r.top });
        if (std::abs(dx) > 6) {
            const int step = dx > 0 ? 1 : -1;
            // The ends are pulled one unit toward each other: for example, s.x 10 to p.x 80 splits
            // from 11 to 79 along s.y.
            return SplitCellsAlongHorizontal(t, edit, view, s.y, s.x + step, p.x - step);
        }
        // With no vertical movement and at most 6 units across, the cell is still split vertically
        // over the 3 units around s.y.
        if (s.y == p.y)
            return SplitCellsAlongVertical(t, edit, view, s.x, s.y - 1, s.y + 1);
        const int step = dy > 0 ? 1 : -1;
        return SplitCellsAlongVertical(t, edit, view, s.x, s.y + step, p.y - step);
    }
    const int dx = p.x - s.x, dy = p.y - s.y;
    // Across cells, or outside any cell, drags up to kLineDragThreshold are ignored. The longer
    // axis then chooses the split, with the ends used as given.
    if (std::max(std::abs(dx), std::abs(dy)) <= kLineDragThreshold)
        return false;
    if (std::abs(dx) < std::abs(dy))
        return SplitCellsAlongVertical(t, edit, view, s.x, s.y, p.y);
    return SplitCellsAlongHorizontal(t, edit, view, s.y, s.x, p.x);
}

Point EraserPoint(const CTableFrame& t, Point p)
{
    const int w = t.GetRect().Width(), h = t.GetRect().Height();
    Point snapped = p;
    if (const CTableCell* cell = t.CellFromPoint(nullptr, p.x, p.y)) {
        const Rect r = cell->GetRect();
        // The press snaps to the nearest corner of the cell under it; outside every cell it stays
        // where it is.
        snapped = Nearest({ { r.left, r.top }, { r.right, r.top }, { r.left, r.bottom }, { r.right, r.bottom } }, p);
    }
    // std::clamp needs its low bound not above its high bound, so max(..., 1) keeps the range
    // valid: for example, w=1 clamps x to 1.
    return { std::clamp(snapped.x, 1, std::max(w - 1, 1)), std::clamp(snapped.y, 1, std::max(h - 1, 1)) };
}

bool EraseTableLine(CTableFrame& t, TableEdit& edit, Point s, Point p)
{
    const int dx = p.x - s.x, dy = p.y - s.y;
    if (dx == 0 && dy == 0)
        return false;
    // A tie counts as horizontal, as in the previews.
    const bool vertical = std::abs(dx) < std::abs(dy);
    bool changed = false;
    for (int i = 0; i < t.CellCount(); ++i) {
        CTableCell* c = t.GetCell(i);
        const Rect r = c->GetRect();
        CellAttributes& a = c->MutableAttributes();
        if (vertical) {
            // For a stroke at x 100 from y 10 to 50, this affects cells whose right edge is
            // 98..102, whose top is at least 9 and whose bottom is at most 51.
            const int lo = std::min(s.y, p.y) - 1, hi = std::max(s.y, p.y) + 1;
            // Cells already at style 5 are skipped, so undo records only changed cells and changed
            // stays false when nothing new is hidden.
            if (std::abs(r.right - s.x) <= 2 && r.top >= lo && r.bottom <= hi && a.rightLineStyle != 5) {
                edit.KeepLook(c);
                a.rightLineStyle = 5;
                changed = true;
            }
        } else {
            const int lo = std::min(s.x, p.x) - 1, hi = std::max(s.x, p.x) + 1;
            if (std::abs(r.bottom - s.y) <= 2 && r.left >= lo && r.right <= hi && a.bottomLineStyle != 5) {
                edit.KeepLook(c);
                a.bottomLineStyle = 5;
                changed = true;
            }
        }
    }
    return changed;
}

} // namespace mirel
