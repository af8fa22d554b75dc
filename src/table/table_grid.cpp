// Rows and columns derived from cell rectangles, and every lookup on them:
// arithmetic on the model, without views or widgets.
#include "model/archive.h"
#include "model/view_context.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"

#include <algorithm>
#include <map>

using mirel::GridIndex;
using mirel::GridSpan;
using mirel::Rect;

namespace {

// Throws a BadRecord archive error, so a load that finds bad cells stops there.
[[noreturn]] void Damaged(const char* what)
{
    throw mirel::ArchiveError(mirel::ArchiveError::Kind::BadRecord, what);
}

} // namespace

// ---------------------------------------------------------------- rebuild

void CTableFrame::GroupCells(const std::vector<CTableCell*>& ordered, bool columns)
{
    // Cells (already in order) on one edge make one row or column.
    std::vector<std::unique_ptr<CTableRC>>& out = columns ? columns_ : rows_;
    // Callers pass cells sorted by the key. A new list starts each time the key changes, so cells
    // with tops 0, 0 and 50 give two rows.
    out.clear();
    CTableRC* current = nullptr;
    int currentKey = 0;
    for (CTableCell* cell : ordered) {
        const int k = columns ? cell->GetLeft() : cell->GetTop();
        if (!current || k != currentKey) {
            out.push_back(std::make_unique<CTableRC>());
            current = out.back().get();
            currentKey = k;
        }
        current->cells_.push_back(cell);
        (columns ? cell->column_ : cell->row_) = current;
    }
    // Each list's rectangle is the union of its cells; a merged cell can make it reach past the
    // next list's edge.
    for (size_t i = 0; i < out.size(); ++i) {
        CTableRC& rc = *out[i];
        rc.index_ = static_cast<int32_t>(i);
        rc.SetParent(this);
        Rect u = rc.cells_.front()->GetRect();
        for (const CTableCell* c : rc.cells_) {
            const Rect r = c->GetRect();
            u = { std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
                std::max(u.bottom, r.bottom) };
        }
        rc.SetRectDirect(u.left, u.top, u.right, u.bottom);
    }
}

// Each row's cells end up ordered by left and each column's by top, which CellWithLeft,
// CellFromPoint and Step rely on. The lookups stay valid only until cells move or change in
// number.
void CTableFrame::RebuildGrid()
{
    mirel::TouchTableStructure();
    // Columns: by left, within a column by top; rows: by top, then left. The
    // sorts are stable, so cells on one point keep their order.
    std::vector<CTableCell*> order;
    order.reserve(cells_.size());
    for (const auto& cell : cells_) {
        cell->SetParent(this);
        order.push_back(cell.get());
    }
    std::stable_sort(order.begin(), order.end(), [](const CTableCell* a, const CTableCell* b) {
        return a->GetLeft() != b->GetLeft() ? a->GetLeft() < b->GetLeft() : a->GetTop() < b->GetTop();
    });
    GroupCells(order, true);
    std::stable_sort(order.begin(), order.end(), [](const CTableCell* a, const CTableCell* b) {
        return a->GetTop() != b->GetTop() ? a->GetTop() < b->GetTop() : a->GetLeft() < b->GetLeft();
    });
    GroupCells(order, false);

    // The table is as large as its cells, those reaching the limit aside.
    int width = -1, height = -1;
    for (const CTableCell* c : order) {
        if (c->GetRight() >= kSizeLimit || c->GetBottom() >= kSizeLimit)
            continue;
        width = std::max(width, c->GetRight());
        height = std::max(height, c->GetBottom());
    }
    if (width >= 0)
        SetRectDirect(rect_.left, rect_.top, rect_.left + width, rect_.top + height);
    // Cells laid out while their rectangles were changing take their rows now.
    FitNotedCells();
}

// Normalizes each cell before the checks. Throws through Damaged rather than repairing anything.
void CTableFrame::ValidateCells()
{
    // Every cell inside the table, with a size; no two cells on one spot.
    // Found by a sweep down the table: the cells open at a y never overlap,
    // so a new cell need only be tested against its two neighbours.
    std::vector<const CTableCell*> byTop;
    byTop.reserve(cells_.size());
    for (const auto& cell : cells_) {
        cell->Normalize();
        const Rect r = cell->GetRect();
        if (r.left < 0 || r.top < 0 || r.right > kCoordinateLimit || r.bottom > kCoordinateLimit)
            Damaged("a cell outside its table");
        if (r.right == r.left || r.bottom == r.top)
            Damaged("a cell of no size");
        byTop.push_back(cell.get());
    }
    std::sort(
        byTop.begin(), byTop.end(), [](const CTableCell* a, const CTableCell* b) { return a->GetTop() < b->GetTop(); });
    std::multimap<int, const CTableCell*> closing; // bottom -> cell
    std::map<int, int> open; // left -> right of the cells open at y
    for (const CTableCell* cell : byTop) {
        const Rect r = cell->GetRect();
        // A cell whose bottom equals the new top is closed first, so cells that only touch at an
        // edge are not overlaps.
        while (!closing.empty() && closing.begin()->first <= r.top) {
            open.erase(closing.begin()->second->GetLeft());
            closing.erase(closing.begin());
        }
        // next is the first open cell starting at or right of r.left. If it starts before r.right
        // the two overlap. The one before must end at or before r.left: with {0 to 50} open, a
        // cell from 40 to 80 fails here.
        auto next = open.lower_bound(r.left);
        if (next != open.end() && next->first < r.right)
            Damaged("overlapping cells");
        if (next != open.begin() && std::prev(next)->second > r.left)
            Damaged("overlapping cells");
        // A left that is already open fails one of the two tests above, so each key in open is
        // unique.
        open.emplace(r.left, r.right);
        closing.emplace(r.bottom, cell);
    }
}

// ---------------------------------------------------------------- lookups

CTableRC* CTableFrame::GetRowAt(int i) const
{
    return i >= 0 && i < RowCount() ? rows_[static_cast<size_t>(i)].get() : nullptr;
}

CTableRC* CTableFrame::GetColumnAt(int i) const
{
    return i >= 0 && i < ColumnCount() ? columns_[static_cast<size_t>(i)].get() : nullptr;
}

namespace {
// The cell of a row whose left edge is x (rows are ordered by left).
CTableCell* CellWithLeft(const CTableRC& row, int x)
{
    // Exact match only: returns null when no cell of the row starts at x.
    const auto& cells = row.Cells();
    auto it
        = std::lower_bound(cells.begin(), cells.end(), x, [](const CTableCell* c, int v) { return c->GetLeft() < v; });
    return it != cells.end() && (*it)->GetLeft() == x ? *it : nullptr;
}

// The index of the first element of `list` whose edge is greater than v,
// minus one: the band holding v.
template <class Edge> int BandIndex(const std::vector<std::unique_ptr<CTableRC>>& list, int v, Edge edge)
{
    // Returns -1 when v lies before the first list's edge; callers clamp that or test for it.
    auto it = std::upper_bound(
        list.begin(), list.end(), v, [&](int value, const std::unique_ptr<CTableRC>& rc) { return value < edge(*rc); });
    return static_cast<int>(it - list.begin()) - 1;
}
} // namespace

// Returns null for a spot covered by a merged cell from an earlier row or column. Such a cell is
// not in this row, or starts left of the column.
CTableCell* CTableFrame::CellAt(int rowIndex, int columnIndex) const
{
    const CTableRC* row = GetRowAt(rowIndex);
    const CTableRC* column = GetColumnAt(columnIndex);
    if (!row || !column)
        return nullptr;
    CTableCell* cell = CellWithLeft(*row, column->GetLeft());
    return cell && cell->Column() == column ? cell : nullptr;
}

// The fast path trusts each cell's stored row and column, but only while they still sit at their
// indexes. The slow path scans every list. A part not found keeps its default.
GridIndex CTableFrame::IndexOfCell(const CTableCell* cell, bool fast) const
{
    GridIndex at;
    if (!cell)
        return at;
    if (fast) {
        if (cell->Row() && GetRowAt(cell->Row()->Index()) == cell->Row())
            at.row = cell->Row()->Index();
        if (cell->Column() && GetColumnAt(cell->Column()->Index()) == cell->Column())
            at.column = cell->Column()->Index();
        return at;
    }
    for (int i = 0; i < RowCount() && at.row < 0; ++i)
        if (rows_[static_cast<size_t>(i)]->ContainsCell(cell))
            at.row = i;
    for (int i = 0; i < ColumnCount() && at.column < 0; ++i)
        if (columns_[static_cast<size_t>(i)]->ContainsCell(cell))
            at.column = i;
    return at;
}

int CTableFrame::ColumnIndexAtX(int x) const
{
    // Edges are inclusive: x equal to the width still maps to the last column.
    if (x < 0 || x > GetRect().Width() || columns_.empty())
        return -1;
    return std::max(0, BandIndex(columns_, x, [](const CTableRC& rc) { return rc.GetLeft(); }));
}

int CTableFrame::RowIndexAtY(int y) const
{
    if (y < 0 || y > GetRect().Height() || rows_.empty())
        return -1;
    return std::max(0, BandIndex(rows_, y, [](const CTableRC& rc) { return rc.GetTop(); }));
}

CTableCell* CTableFrame::CellFromPoint(const ViewContext*, int x, int y) const
{
    // Cells do not overlap, so the one holding the point is found from the
    // row of y upwards: a merged cell may reach down from an earlier row.
    const int last = BandIndex(rows_, y, [](const CTableRC& rc) { return rc.GetTop(); });
    // The search starts from the row holding y and moves up; y above the first row gives -1 and no
    // search.
    for (int r = std::min(last, RowCount() - 1); r >= 0; --r) {
        const auto& cells = rows_[static_cast<size_t>(r)]->Cells();
        // Takes the last cell of the row starting at or left of x. The half-open test below then
        // rejects a point in a gap or on the far edge.
        auto it = std::upper_bound(
            cells.begin(), cells.end(), x, [](int v, const CTableCell* c) { return v < c->GetLeft(); });
        if (it == cells.begin())
            continue;
        CTableCell* cell = *std::prev(it);
        const Rect c = cell->GetRect();
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
            return cell;
    }
    return nullptr;
}

namespace {
// The first cell of each list from `from` to `to` whose span along the
// line (begin < v <= end) holds v.
template <class Span>
std::vector<CTableCell*> FirstCrossing(
    const std::vector<std::unique_ptr<CTableRC>>& lists, int from, int to, int v, Span span)
{
    // At most one cell per list. A value on a shared edge belongs to the cell before it: x 50
    // between cells 0 to 50 and 50 to 100 picks the first, since 0 < 50 <= 50.
    std::vector<CTableCell*> out;
    if (from < 0 || to < 0)
        return out;
    for (int i = from; i <= to; ++i)
        for (CTableCell* c : lists[static_cast<size_t>(i)]->Cells()) {
            const auto [begin, end] = span(*c);
            if (begin < v && v <= end) {
                out.push_back(c);
                break;
            }
        }
    return out;
}
} // namespace

std::vector<CTableCell*> CTableFrame::CellsCrossingVertical(int x, int y1, int y2) const
{
    // The span is clamped to the table before mapping to rows, so a line drawn past the table
    // still finds its rows.
    const int from = RowIndexAtY(std::max(0, std::min(y1, y2)));
    const int to = RowIndexAtY(std::min(GetRect().Height() - 1, std::max(y1, y2)));
    return FirstCrossing(rows_, from, to, x, [](const CTableCell& c) { return std::pair(c.GetLeft(), c.GetRight()); });
}

std::vector<CTableCell*> CTableFrame::CellsCrossingHorizontal(int y, int x1, int x2) const
{
    const int from = ColumnIndexAtX(std::max(0, std::min(x1, x2)));
    const int to = ColumnIndexAtX(std::min(GetRect().Width() - 1, std::max(x1, x2)));
    return FirstCrossing(
        columns_, from, to, y, [](const CTableCell& c) { return std::pair(c.GetTop(), c.GetBottom()); });
}

// Counts the lists whose edge falls in the cell's half-open range. A cell from 0 to 100 with rows
// at 0, 50 and 100 spans 2 rows.
GridSpan CTableFrame::SpanOfCell(const CTableCell* cell) const
{
    if (!cell || cell->Table() != this)
        return {};
    auto count = [](const std::vector<std::unique_ptr<CTableRC>>& list, int from, int to, auto edge) {
        auto lo = std::lower_bound(
            list.begin(), list.end(), from, [&](const std::unique_ptr<CTableRC>& rc, int v) { return edge(*rc) < v; });
        auto hi = std::lower_bound(
            list.begin(), list.end(), to, [&](const std::unique_ptr<CTableRC>& rc, int v) { return edge(*rc) < v; });
        return static_cast<int>(hi - lo);
    };
    const Rect r = cell->GetRect();
    return { count(rows_, r.top, r.bottom, [](const CTableRC& rc) { return rc.GetTop(); }),
        count(columns_, r.left, r.right, [](const CTableRC& rc) { return rc.GetLeft(); }) };
}

// ---------------------------------------------------------------- neighbours

namespace {
// The cell after (step 1) or before (step -1) `cell` in the order of the
// lists: within its list, then on into the next or previous list.
CTableCell* Step(
    const std::vector<std::unique_ptr<CTableRC>>& lists, const CTableRC* list, const CTableCell* cell, int step)
{
    // A list no longer at its stored index, as after a rebuild, gives null rather than a step
    // through stale lists.
    if (!list || list->Index() < 0 || list->Index() >= static_cast<int>(lists.size())
        || lists[static_cast<size_t>(list->Index())].get() != list)
        return nullptr;
    const auto& cells = list->Cells();
    const auto it = std::find(cells.begin(), cells.end(), cell);
    if (it == cells.end())
        return nullptr;
    const long at = (it - cells.begin()) + step;
    if (at >= 0 && at < static_cast<long>(cells.size()))
        return cells[static_cast<size_t>(at)];
    // Empty lists are skipped. Past the last list it gives null, so stepping does not wrap around.
    for (int i = list->Index() + step; i >= 0 && i < static_cast<int>(lists.size()); i += step) {
        const auto& next = lists[static_cast<size_t>(i)]->Cells();
        if (!next.empty())
            return step > 0 ? next.front() : next.back();
    }
    return nullptr;
}
} // namespace

// Next in reading order: to the right in the same row, then the first cell of the next row.
CTableCell* CTableFrame::NextCell(const CTableCell* cell) const
{
    return cell ? Step(rows_, cell->Row(), cell, 1) : nullptr;
}

CTableCell* CTableFrame::PreviousCell(const CTableCell* cell) const
{
    return cell ? Step(rows_, cell->Row(), cell, -1) : nullptr;
}

// Down the same column, then on to the top cell of the next column.
CTableCell* CTableFrame::CellBelow(const CTableCell* cell) const
{
    return cell ? Step(columns_, cell->Column(), cell, 1) : nullptr;
}

CTableCell* CTableFrame::CellAbove(const CTableCell* cell) const
{
    return cell ? Step(columns_, cell->Column(), cell, -1) : nullptr;
}

// ---------------------------------------------------------------- lines under a point

mirel::TableLineHit CTableFrame::LineAt(const ViewContext& view, int x, int y, bool shift) const
{
    mirel::TableLineHit hit;
    if (DocumentProtected(2))
        return hit;
    // The tolerance is 3 view units turned into model units, at least 1.
    const int t = std::max(1, view.ToUnits(3));
    CTableCell* cell = CellFromPoint(&view, x, y);
    // With shift held, the current cell wins whenever the point is near it, even when the point
    // falls in a neighbour.
    if (shift && current_ && current_->GetRect().Inflated(t).Contains({ x, y }))
        cell = current_;
    if (!cell)
        return hit;
    const Rect r = cell->GetRect();
    const int w = GetRect().Width();
    const int h = GetRect().Height();
    auto near = [t](int a, int b) { return a - b <= t && b - a <= t; };
    // Edges on the table's outer border are never hit. The tests run left, right, top, bottom, so
    // the first match sets kind: 3, 4, 1 and 2 in that order.
    if (r.left != 0 && near(x, r.left))
        hit.kind = 3;
    else if (r.right != w && near(x, r.right))
        hit.kind = 4;
    else if (r.top != 0 && near(y, r.top))
        hit.kind = 1;
    else if (r.bottom != h && near(y, r.bottom))
        hit.kind = 2;
    if (hit.kind)
        hit.cell = cell;
    return hit;
}

// ---------------------------------------------------------------- selection

bool CTableFrame::IsCellSelected(const CTableCell* cell) const
{
    return std::find(selected_.begin(), selected_.end(), cell) != selected_.end();
}

void CTableFrame::SelectCell(CTableCell* cell)
{
    selected_.clear();
    // A cell of another table, or null, leaves nothing selected.
    current_ = cell && cell->Table() == this ? cell : nullptr;
    if (current_)
        selected_.push_back(current_);
}

void CTableFrame::ToggleCell(CTableCell* cell)
{
    if (!cell || cell->Table() != this)
        return;
    auto it = std::find(selected_.begin(), selected_.end(), cell);
    if (it == selected_.end()) {
        selected_.push_back(cell);
        current_ = cell;
    } else if (selected_.size() > 1) {
        selected_.erase(it);
        current_ = selected_.front();
    }
}

void CTableFrame::SelectCellsInRect(const Rect& r)
{
    const Rect n = r.Normalized();
    selected_.clear();
    for (const auto& row : rows_)
        for (CTableCell* c : row->Cells()) {
            const Rect cr = c->GetRect();
            // The rectangle's right and bottom edges count as inside: a cell starting exactly at
            // n.right is selected.
            if (cr.left <= n.right && n.left < cr.right && cr.top <= n.bottom && n.top < cr.bottom)
                selected_.push_back(c);
        }
    // The current cell stays current if still selected; otherwise the first selected cell takes
    // over.
    if (std::find(selected_.begin(), selected_.end(), current_) == selected_.end())
        current_ = selected_.empty() ? nullptr : selected_.front();
}

void CTableFrame::SelectRows(int first, int last)
{
    const CTableRC* a = GetRowAt(std::min(first, last));
    const CTableRC* b = GetRowAt(std::max(first, last));
    if (!a || !b) {
        ClearSelection();
        return;
    }
    // The range ends one unit above the next row's top, so cells of that row are left out. Merged
    // cells reaching into the chosen rows are still taken.
    const int next = b->Index() + 1 < RowCount() ? GetRowAt(b->Index() + 1)->GetTop() : GetRect().Height();
    SelectCellsInRect({ 0, a->GetTop(), GetRect().Width(), next - 1 });
}

void CTableFrame::SelectColumns(int first, int last)
{
    const CTableRC* a = GetColumnAt(std::min(first, last));
    const CTableRC* b = GetColumnAt(std::max(first, last));
    if (!a || !b) {
        ClearSelection();
        return;
    }
    const int next = b->Index() + 1 < ColumnCount() ? GetColumnAt(b->Index() + 1)->GetLeft() : GetRect().Width();
    SelectCellsInRect({ a->GetLeft(), 0, next - 1, GetRect().Height() });
}

// Clears current as well, so nothing points at a cell no longer selected.
void CTableFrame::ClearSelection()
{
    selected_.clear();
    current_ = nullptr;
}
