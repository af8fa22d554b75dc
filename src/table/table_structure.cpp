/*
 * Changes a table's structure by editing its cell rectangles directly and then letting RebuildGrid
 * derive rows and columns from them again. Each operation first checks its size rules over all
 * cells. Only then does it record the old rectangles (KeepRectangles), and the content of cells
 * whose width changes (KeepCell), in the TableEdit, before it moves anything. Cells whose width
 * changed are laid out again, and RebuildGrid runs once at the end. Operations that renumber rows
 * or columns open a StructureChange, give it an old-to-new index map (or say the lines stay) and
 * call Finish after the rebuild. Grid queries read the grid as last rebuilt, so positions needed
 * later are taken before it changes.
 */
#include "table/table_structure.h"

#include "table/table_classes.h"
#include "table/structure_change.h"
#include "table/table_edit.h"
#include "text/sentence.h"
#include "text/text_layout.h"
#include "text/text_row.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace mirel {

namespace {

// A copy of the table's cell pointers, so loops over it are not disturbed by cells added or taken
// while they run.
std::vector<CTableCell*> AllCells(const CTableFrame& t)
{
    std::vector<CTableCell*> cells;
    cells.reserve(static_cast<size_t>(t.CellCount()));
    for (int i = 0; i < t.CellCount(); ++i)
        cells.push_back(t.GetCell(i));
    return cells;
}

// An index at or past the row count gives the table's height, the bottom line; e.g. 3 rows in a
// 300-high table: RowTop(t, 3) = 300, so the last row's height is 300 minus its top.
int RowTop(const CTableFrame& t, int index)
{
    return index >= t.RowCount() ? t.GetRect().Height() : t.GetRowAt(index)->GetTop();
}

int ColumnLeft(const CTableFrame& t, int index)
{
    return index >= t.ColumnCount() ? t.GetRect().Width() : t.GetColumnAt(index)->GetLeft();
}

// A cell's width changed: its text is broken into rows again.
void Relayout(CTableCell& cell, ViewContext* view)
{
    cell.SetNeedsLayout(true);
    LayoutText(cell, view, true);
}

// A new empty cell in `r`, with the font size of the cell it was cut from,
// centred.
CTableCell* AddPart(CTableFrame& t, TableEdit& edit, ViewContext* view, const CTableCell& from, const Rect& r)
{
    auto cell = std::make_unique<CTableCell>();
    cell->SetRect(r);
    CTableCell* added = t.AddCell(std::move(cell));
    const int size = from.GetFontSize();
    if (size != added->GetFontSize())
        added->SetFontSize(nullptr, size);
    added->SetAlignment(nullptr, 1);
    added->SetNeedsLayout(true);
    LayoutText(*added, view, true);
    edit.Added(added);
    return added;
}

// The widest laid-out row of a cell's text.
int WidestTextRow(const CTableCell& cell)
{
    int widest = 0;
    for (int i = 0; i < cell.RowCount(); ++i) {
        int w = 0;
        for (const auto& s : cell.GetRow(i)->Sentences())
            w += s->GetRect().Width();
        widest = std::max(widest, w);
    }
    return widest;
}

// E.g. widest row 80 with text margins 5 and 5 gives 90; an empty cell still needs 12.
int TextNeed(const CTableCell& cell)
{
    const Rect m = cell.GetTextMargins();
    return std::max(WidestTextRow(cell) + m.left + m.right, 12);
}

// Old index i to new: the `count` lines after `index` are new.
std::vector<int> InsertedMap(int oldCount, int index, int count)
{
    std::vector<int> map(static_cast<std::size_t>(oldCount));
    for (int i = 0; i < oldCount; ++i)
        map[static_cast<std::size_t>(i)] = i <= index ? i : i + count;
    return map;
}

// Old index i to new: line `gone` is deleted.
std::vector<int> DeletedMap(int oldCount, int gone)
{
    std::vector<int> map(static_cast<std::size_t>(oldCount));
    for (int i = 0; i < oldCount; ++i)
        map[static_cast<std::size_t>(i)] = i < gone ? i : i == gone ? -1 : i - 1;
    return map;
}

// Selects `cell` (when there is one) as the table's current cell.
void MakeCurrent(CTableFrame& t, CTableCell* cell)
{
    if (cell)
        t.SelectCell(cell);
    else
        t.ClearSelection();
}

} // namespace

// The last row ends at the table's height because RowTop(t, RowCount()) returns it.
int RowHeight(const CTableFrame& t, int i)
{
    if (i < 0 || i >= t.RowCount())
        return 0;
    return RowTop(t, i + 1) - RowTop(t, i);
}

int ColumnWidth(const CTableFrame& t, int i)
{
    if (i < 0 || i >= t.ColumnCount())
        return 0;
    return ColumnLeft(t, i + 1) - ColumnLeft(t, i);
}

// index may equal the row count, which moves the table's bottom line.
int ResizeRow(CTableFrame& t, TableEdit& edit, ViewContext*, int index, int delta)
{
    if (delta == 0 || t.RowCount() == 0 || index < 0 || index > t.RowCount())
        return 0;
    // Both checks run over every cell before anything changes, so a refusal leaves the table and
    // the edit untouched.
    const int y = RowTop(t, index);
    const std::vector<CTableCell*> cells = AllCells(t);
    for (const CTableCell* c : cells) {
        if (c->GetTop() < y && y <= c->GetBottom() && c->GetRect().Height() + delta < kMinCellHeight)
            return 0;
        if (c->GetBottom() + delta >= CTableFrame::kSizeLimit && c->GetBottom() < CTableFrame::kSizeLimit)
            return 0;
    }
    edit.KeepRectangles();
    // A cell that contains the line or ends on it grows, and a cell starting at or below it moves.
    // E.g. line y = 100, delta 20: a cell 40..100 becomes 40..120, a cell 100..150 becomes
    // 120..170, and a cell 0..40 stays.
    for (CTableCell* c : cells) {
        Rect r = c->GetRect();
        if (r.top < y && y <= r.bottom)
            r.bottom += delta;
        else if (r.top >= y) {
            r.top += delta;
            r.bottom += delta;
        } else
            continue;
        c->SetRect(r);
    }
    t.RebuildGrid();
    return delta;
}

int ResizeColumn(CTableFrame& t, TableEdit& edit, ViewContext* view, int index, int delta)
{
    if (delta == 0 || t.ColumnCount() == 0 || index < 0 || index > t.ColumnCount())
        return 0;
    // Same as ResizeRow on the x axis, except that widened cells also have their content recorded
    // and are laid out again once every rectangle has been moved.
    const int x = ColumnLeft(t, index);
    const std::vector<CTableCell*> cells = AllCells(t);
    for (const CTableCell* c : cells) {
        if (c->GetLeft() < x && x <= c->GetRight() && c->GetRect().Width() + delta < kMinCellWidth)
            return 0;
        if (c->GetRight() + delta >= CTableFrame::kSizeLimit && c->GetRight() < CTableFrame::kSizeLimit)
            return 0;
    }
    edit.KeepRectangles();
    std::vector<CTableCell*> widened;
    for (CTableCell* c : cells) {
        Rect r = c->GetRect();
        if (r.left < x && x <= r.right) {
            edit.KeepCell(c); // its rows are laid out again
            r.right += delta;
            widened.push_back(c);
        } else if (r.left >= x) {
            r.left += delta;
            r.right += delta;
        } else
            continue;
        c->SetRect(r);
    }
    for (CTableCell* c : widened)
        Relayout(*c, view);
    t.RebuildGrid();
    return delta;
}

// Each row is set through its bottom line (index i + 1), and its height is read again after the
// previous row's resize rebuilt the grid. A refused row adds 0 while the others still apply. E.g.
// heights 30 and 50 with h = 40 give +10 and -10, sum 0.
int SetRowHeights(CTableFrame& t, TableEdit& edit, ViewContext* view, int first, int last, int h)
{
    if (first > last)
        std::swap(first, last);
    int sum = 0;
    for (int i = std::max(first, 0); i <= last && i < t.RowCount(); ++i)
        sum += ResizeRow(t, edit, view, i + 1, h - RowHeight(t, i));
    return sum;
}

int SetColumnWidths(CTableFrame& t, TableEdit& edit, ViewContext* view, int first, int last, int w)
{
    if (first > last)
        std::swap(first, last);
    int sum = 0;
    for (int i = std::max(first, 0); i <= last && i < t.ColumnCount(); ++i)
        sum += ResizeColumn(t, edit, view, i + 1, w - ColumnWidth(t, i));
    return sum;
}

bool InsertRowAfter(CTableFrame& t, TableEdit& edit, ViewContext* view, int index, int count)
{
    if (t.RowCount() == 0 || count < 1)
        return false;
    // Top and height are taken before ResizeRow rebuilds the grid. E.g. row top 60, height 30,
    // count 2: the line at 90 moves down 60, each row cell is cut back to 60..90, and the new
    // parts become 90..120 and 120..150, the last one ending at the cell's grown bottom.
    index = std::clamp(index, 0, t.RowCount() - 1);
    const int top = RowTop(t, index);
    const int h = RowHeight(t, index);
    // The index map is given before the resize, while the row count is still the old one.
    StructureChange change(t, edit, view);
    change.MapRows(InsertedMap(t.RowCount(), index, count));
    change.SameColumns();
    // One gap for all the new rows, then each cell of row `index` is cut
    // at its former height and the gap under it divided into rows.
    if (ResizeRow(t, edit, view, index + 1, h * count) == 0)
        return false;
    // A copy, taken after the resize, so the cells AddPart adds are not part of the loop.
    const std::vector<CTableCell*> row = t.GetRowAt(index)->Cells();
    for (CTableCell* c : row) {
        const Rect r = c->GetRect();
        c->SetRect(r.left, r.top, r.right, top + h);
        for (int k = 1; k <= count; ++k) {
            const int bottom = k == count ? r.bottom : top + (k + 1) * h;
            AddPart(t, edit, view, *c, { r.left, top + k * h, r.right, bottom });
        }
    }
    t.RebuildGrid();
    change.Finish();
    return true;
}

// Same as InsertRowAfter on columns; the cut-back cells have their content recorded and are laid
// out again at their narrower width.
bool InsertColumnAfter(CTableFrame& t, TableEdit& edit, ViewContext* view, int index, int count)
{
    if (t.ColumnCount() == 0 || count < 1)
        return false;
    index = std::clamp(index, 0, t.ColumnCount() - 1);
    const int left = ColumnLeft(t, index);
    const int w = ColumnWidth(t, index);
    StructureChange change(t, edit, view);
    change.SameRows();
    change.MapColumns(InsertedMap(t.ColumnCount(), index, count));
    if (ResizeColumn(t, edit, view, index + 1, w * count) == 0)
        return false;
    const std::vector<CTableCell*> column = t.GetColumnAt(index)->Cells();
    for (CTableCell* c : column) {
        const Rect r = c->GetRect();
        edit.KeepCell(c);
        c->SetRect(r.left, r.top, left + w, r.bottom);
        Relayout(*c, view);
        for (int k = 1; k <= count; ++k) {
            const int right = k == count ? r.right : left + (k + 1) * w;
            AddPart(t, edit, view, *c, { left + k * w, r.top, right, r.bottom });
        }
    }
    t.RebuildGrid();
    change.Finish();
    return true;
}

// The deleted row's top and height are read before any rectangle moves.
bool DeleteRow(CTableFrame& t, TableEdit& edit, ViewContext* view, int r, int c)
{
    if (t.RowCount() <= 1 || r < 0 || r >= t.RowCount())
        return false;
    // Columns are followed through their cells: a column whose cells all
    // stood in the deleted row goes with it.
    StructureChange change(t, edit, view);
    change.MapRows(DeletedMap(t.RowCount(), r));
    const int top = RowTop(t, r);
    const int h = RowHeight(t, r);
    edit.KeepRectangles();
    std::vector<CTableCell*> gone;
    for (CTableCell* cell : AllCells(t)) {
        // A cell starting on the row goes when it is no taller than the row, and otherwise keeps
        // its top and loses the row's height. A cell spanning across the row shrinks by that
        // height, cells below move up by it, and cells above stay.
        Rect rc = cell->GetRect();
        if (rc.top == top) {
            if (rc.Height() <= h) {
                gone.push_back(cell);
                continue;
            }
            rc.bottom -= h; // taller than the row: keeps the rest
        } else if (rc.top < top && rc.bottom > top)
            rc.bottom -= h; // spans across the row
        else if (rc.top >= top + h) {
            rc.top -= h;
            rc.bottom -= h;
        } else
            continue;
        cell->SetRect(rc);
    }
    // Cells are taken only after the loop, and each one is handed to the edit so the undo step
    // owns it.
    for (CTableCell* cell : gone)
        edit.Removed(t.TakeCell(cell));
    t.RebuildGrid();
    change.Finish();
    // After the rebuild, (r, c) is the row that was below the deleted one; when the last row was
    // deleted it does not exist, so the row above is used.
    CTableCell* current = t.CellAt(r, c);
    if (!current)
        current = t.CellAt(r - 1, c);
    MakeCurrent(t, current);
    return true;
}

// Same as DeleteRow on columns; cells that lose width have their content recorded and are laid out
// again before the removed cells are taken.
bool DeleteColumn(CTableFrame& t, TableEdit& edit, ViewContext* view, int r, int c)
{
    if (t.ColumnCount() <= 1 || c < 0 || c >= t.ColumnCount())
        return false;
    StructureChange change(t, edit, view);
    change.MapColumns(DeletedMap(t.ColumnCount(), c));
    const int left = ColumnLeft(t, c);
    const int w = ColumnWidth(t, c);
    edit.KeepRectangles();
    std::vector<CTableCell*> gone;
    std::vector<CTableCell*> narrowed;
    for (CTableCell* cell : AllCells(t)) {
        Rect rc = cell->GetRect();
        if (rc.left == left) {
            if (rc.Width() <= w) {
                gone.push_back(cell);
                continue;
            }
            edit.KeepCell(cell);
            rc.right -= w;
            narrowed.push_back(cell);
        } else if (rc.left < left && rc.right > left) {
            edit.KeepCell(cell);
            rc.right -= w;
            narrowed.push_back(cell);
        } else if (rc.left >= left + w) {
            rc.left -= w;
            rc.right -= w;
        } else
            continue;
        cell->SetRect(rc);
    }
    for (CTableCell* cell : narrowed)
        Relayout(*cell, view);
    for (CTableCell* cell : gone)
        edit.Removed(t.TakeCell(cell));
    t.RebuildGrid();
    change.Finish();
    CTableCell* current = t.CellAt(r, c);
    if (!current)
        current = t.CellAt(r, c - 1);
    MakeCurrent(t, current);
    return true;
}

namespace {

// The union of the selected cells snapped to the grid, and the cells
// inside it in row order; empty when a cell straddles its edges.
struct MergePlan {
    // The union of the selected rectangles widened outward to the nearest grid lines.
    Rect area;
    // The cells lying wholly inside area, sorted by top and then left, so the first one is the
    // top-left cell.
    std::vector<CTableCell*> inside;
};

std::optional<MergePlan> PlanMerge(const CTableFrame& t)
{
    const std::vector<CTableCell*>& selected = t.SelectedCells();
    if (!t.CurrentCell() || selected.size() < 2 || t.RowCount() == 0 || t.ColumnCount() == 0)
        return std::nullopt;
    Rect u = selected.front()->GetRect();
    for (const CTableCell* c : selected) {
        const Rect r = c->GetRect();
        u = { std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right),
            std::max(u.bottom, r.bottom) };
    }
    Rect area = u;
    // A negative index from the lookup is treated as 0.
    const int column = std::max(t.ColumnIndexAtX(u.left), 0);
    const int row = std::max(t.RowIndexAtY(u.top), 0);
    area.left = ColumnLeft(t, column);
    area.top = RowTop(t, row);
    // Column widths are added until they reach the union's right edge, so area.right is the first
    // column line at or beyond it. E.g. lines at 0, 50, 100, 150 with a union 10..120: the sums
    // are 50, 100, 150, so the area is 0..150.
    int sum = 0;
    for (int i = column; i < t.ColumnCount() && sum < u.right - area.left; ++i)
        sum += ColumnWidth(t, i);
    area.right = area.left + sum;
    sum = 0;
    for (int i = row; i < t.RowCount() && sum < u.bottom - area.top; ++i)
        sum += RowHeight(t, i);
    area.bottom = area.top + sum;

    MergePlan plan { area, {} };
    for (int i = 0; i < t.CellCount(); ++i) {
        CTableCell* c = t.GetCell(i);
        const Rect r = c->GetRect();
        // A cell overlapping the area's rows with the area's left or right edge strictly inside it
        // would be cut, so the merge is refused; the row test that follows is the same check for
        // the top and bottom edges.
        const bool acrossRows = r.top < area.bottom && r.bottom > area.top;
        const bool acrossColumns = r.left < area.right && r.right > area.left;
        if (acrossRows
            && ((r.left < area.left && area.left < r.right) || (r.left < area.right && area.right < r.right)))
            return std::nullopt;
        if (acrossColumns
            && ((r.top < area.top && area.top < r.bottom) || (r.top < area.bottom && area.bottom < r.bottom)))
            return std::nullopt;
        if (r.left >= area.left && r.right <= area.right && r.top >= area.top && r.bottom <= area.bottom)
            plan.inside.push_back(c);
    }
    if (plan.inside.size() < 2)
        return std::nullopt;
    std::stable_sort(plan.inside.begin(), plan.inside.end(), [](const CTableCell* a, const CTableCell* b) {
        return a->GetTop() != b->GetTop() ? a->GetTop() < b->GetTop() : a->GetLeft() < b->GetLeft();
    });
    return plan;
}

} // namespace

bool CanMergeCells(const CTableFrame& t)
{
    return PlanMerge(t).has_value();
}

bool MergeCells(CTableFrame& t, TableEdit& edit, ViewContext* view)
{
    const std::optional<MergePlan> plan = PlanMerge(t);
    if (!plan)
        return false;
    // The top-left cell survives and takes the whole area. The others are reported as swallowed
    // while still in the table and then taken into the edit.
    CTableCell* keep = plan->inside.front();
    StructureChange change(t, edit, view);
    edit.KeepRectangles();
    edit.KeepCell(keep);
    for (size_t i = 1; i < plan->inside.size(); ++i) {
        change.Swallowed(plan->inside[i], keep);
        edit.Removed(t.TakeCell(plan->inside[i]));
    }
    keep->SetRect(plan->area);
    Relayout(*keep, view);
    t.RebuildGrid();
    change.Finish();
    MakeCurrent(t, keep);
    return true;
}

// E.g. a cell 50 high allows 4 rows.
int SplitRowLimit(const CTableCell& cell)
{
    return cell.GetRect().Height() / kMinCellHeight;
}

// E.g. 200 wide with a text need of 90 allows 2 columns; the divisor is never under 13.
int SplitColumnLimit(const CTableCell& cell)
{
    return cell.GetRect().Width() / std::max(TextNeed(cell), kMinCellWidth);
}

bool SplitCell(CTableFrame& t, TableEdit& edit, ViewContext* view, int rows, int columns)
{
    CTableCell* cell = t.CurrentCell();
    if (!cell || rows < 1 || columns < 1 || (rows == 1 && columns == 1))
        return false;
    const Rect r = cell->GetRect();
    // Integer steps, with the last part ending at the cell's edge. E.g. 100 wide in 3 columns:
    // step 33 gives edges 0, 33, 66, 100 (widths 33, 33, 34). Checking the step is enough, because
    // the last part is never narrower than it.
    const int stepY = r.Height() / rows;
    const int stepX = r.Width() / columns;
    // Every part must keep the minimum size (the last ones take the rest).
    if (stepY < kMinCellHeight || stepX < kMinCellWidth)
        return false;
    StructureChange change(t, edit, view);
    edit.KeepRectangles();
    edit.KeepCell(cell);
    auto edge = [](int start, int step, int k, int count, int end) { return k == count ? end : start + k * step; };
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const Rect part { edge(r.left, stepX, j, columns, r.right), edge(r.top, stepY, i, rows, r.bottom),
                edge(r.left, stepX, j + 1, columns, r.right), edge(r.top, stepY, i + 1, rows, r.bottom) };
            // The first part reuses the original cell, so it keeps the content; the others are new
            // empty cells.
            if (i == 0 && j == 0)
                cell->SetRect(part);
            else
                AddPart(t, edit, view, *cell, part);
        }
    Relayout(*cell, view);
    t.RebuildGrid();
    change.Finish();
    MakeCurrent(t, cell);
    return true;
}

bool SplitCellsAlongVertical(CTableFrame& t, TableEdit& edit, ViewContext* view, int x, int y1, int y2)
{
    if (y1 > y2)
        std::swap(y1, y2);
    // The line must lie strictly inside the table, and a zero-length stretch is refused.
    if (x <= 0 || x >= t.GetRect().Width() || y1 == y2)
        return false;
    std::vector<CTableCell*> cut;
    // A cell is cut when x lies strictly inside it, its rows touch the stretch (top <= y2, bottom
    // > y1) and both parts are at least 13 wide; cells too narrow to cut are skipped and the
    // others still cut.
    for (CTableCell* c : AllCells(t))
        if (c->GetLeft() < x && x < c->GetRight() && c->GetTop() <= y2 && c->GetBottom() > y1
            && c->GetRight() - x >= kMinCellWidth && x - c->GetLeft() >= kMinCellWidth)
            cut.push_back(c);
    if (cut.empty())
        return false;
    StructureChange change(t, edit, view);
    edit.KeepRectangles();
    // The left part keeps the cell and its content, and the right part is a new empty cell.
    for (CTableCell* c : cut) {
        const Rect r = c->GetRect();
        edit.KeepCell(c);
        c->SetRect(r.left, r.top, x, r.bottom);
        Relayout(*c, view);
        AddPart(t, edit, view, *c, { x, r.top, r.right, r.bottom });
    }
    t.RebuildGrid();
    change.Finish();
    return true;
}

bool SplitCellsAlongHorizontal(CTableFrame& t, TableEdit& edit, ViewContext* view, int y, int x1, int x2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    // Same selection as the vertical cut with the axes swapped; the upper part keeps the cell and
    // the lower part is new.
    if (y <= 0 || y >= t.GetRect().Height() || x1 == x2)
        return false;
    std::vector<CTableCell*> cut;
    for (CTableCell* c : AllCells(t))
        if (c->GetTop() < y && y < c->GetBottom() && c->GetLeft() <= x2 && c->GetRight() > x1
            && c->GetBottom() - y >= kMinCellHeight && y - c->GetTop() >= kMinCellHeight)
            cut.push_back(c);
    if (cut.empty())
        return false;
    StructureChange change(t, edit, view);
    edit.KeepRectangles();
    for (CTableCell* c : cut) {
        const Rect r = c->GetRect();
        c->SetRect(r.left, r.top, r.right, y);
        AddPart(t, edit, view, *c, { r.left, y, r.right, r.bottom });
    }
    t.RebuildGrid();
    change.Finish();
    return true;
}

bool EqualizeRowHeights(CTableFrame& t, TableEdit& edit, ViewContext* view)
{
    const int height = t.GetRect().Height();
    // Each column must be tiled by cells of one width, from 0 down to the table's height with no
    // gap; any other column refuses the whole operation.
    for (int i = 0; i < t.ColumnCount(); ++i) {
        const std::vector<CTableCell*>& cells = t.GetColumnAt(i)->Cells();
        int expectTop = 0;
        for (const CTableCell* c : cells) {
            if (c->GetRect().Width() != cells.front()->GetRect().Width() || c->GetTop() != expectTop)
                return false;
            expectTop = c->GetBottom();
        }
        if (expectTop != height)
            return false;
    }
    // Each column's cells share the height; the parts must stay 12 high.
    for (int i = 0; i < t.ColumnCount(); ++i)
        if (height / t.GetColumnAt(i)->CellCount() < kMinCellHeight)
            return false;
    StructureChange change(t, edit, view);
    edit.KeepRectangles();
    // E.g. height 100 with 3 cells: step 33 gives tops 0, 33, 66 and a last bottom of 100. Widths
    // stay as they were, so no cell needs a new layout.
    for (int i = 0; i < t.ColumnCount(); ++i) {
        const std::vector<CTableCell*> cells = t.GetColumnAt(i)->Cells();
        const int n = static_cast<int>(cells.size());
        const int step = height / n;
        for (int k = 0; k < n; ++k) {
            const Rect r = cells[static_cast<size_t>(k)]->GetRect();
            cells[static_cast<size_t>(k)]->SetRect(r.left, k * step, r.right, k + 1 == n ? height : (k + 1) * step);
        }
    }
    t.RebuildGrid();
    change.Finish();
    return true;
}

bool EqualizeColumnWidths(CTableFrame& t, TableEdit& edit, ViewContext* view)
{
    const int width = t.GetRect().Width();
    // Each row must be tiled by cells of one height, from 0 across to the table's width with no
    // gap.
    for (int i = 0; i < t.RowCount(); ++i) {
        const std::vector<CTableCell*>& cells = t.GetRowAt(i)->Cells();
        int expectLeft = 0;
        for (const CTableCell* c : cells) {
            if (c->GetRect().Height() != cells.front()->GetRect().Height() || c->GetLeft() != expectLeft)
                return false;
            expectLeft = c->GetRight();
        }
        if (expectLeft != width)
            return false;
    }
    for (int i = 0; i < t.RowCount(); ++i)
        if (width / t.GetRowAt(i)->CellCount() < kMinCellWidth)
            return false;
    StructureChange change(t, edit, view);
    edit.KeepRectangles();
    std::vector<CTableCell*> changed;
    for (int i = 0; i < t.RowCount(); ++i) {
        const std::vector<CTableCell*> cells = t.GetRowAt(i)->Cells();
        const int n = static_cast<int>(cells.size());
        const int step = width / n;
        for (int k = 0; k < n; ++k) {
            CTableCell* c = cells[static_cast<size_t>(k)];
            const Rect r = c->GetRect();
            // Only cells whose rectangle actually changes are recorded and laid out again.
            const Rect to { k * step, r.top, k + 1 == n ? width : (k + 1) * step, r.bottom };
            if (to == r)
                continue;
            edit.KeepCell(c);
            c->SetRect(to);
            changed.push_back(c);
        }
    }
    for (CTableCell* c : changed)
        Relayout(*c, view);
    t.RebuildGrid();
    change.Finish();
    return true;
}

int LastColumnMinimumWidth(const CTableFrame& t)
{
    const int width = t.GetRect().Width();
    int need = 12;
    // Only cells ending on the table's right edge belong to the last column here; the result is
    // the largest text need among them, at least 12.
    for (int i = 0; i < t.CellCount(); ++i)
        if (const CTableCell* c = t.GetCell(i); c->GetRight() == width)
            need = std::max(need, TextNeed(*c));
    return need;
}

void NormalizeTableSize(CTableFrame& t, TableEdit& edit, ViewContext* view, const Rect& oldRect)
{
    const Rect now = t.GetRect();
    const int oldWidth = oldRect.Width();
    const int oldHeight = oldRect.Height();
    int dw = now.Width() - oldWidth;
    int dh = now.Height() - oldHeight;
    std::vector<CTableCell*> right, bottom;
    // Only cells ending on the old right or bottom edge are changed, and only at that edge.
    int narrowest = oldWidth, lowest = oldHeight, need = 12;
    for (CTableCell* c : AllCells(t)) {
        if (c->GetRight() == oldWidth) {
            right.push_back(c);
            narrowest = std::min(narrowest, c->GetRect().Width());
            need = std::max(need, TextNeed(*c));
        }
        if (c->GetBottom() == oldHeight) {
            bottom.push_back(c);
            lowest = std::min(lowest, c->GetRect().Height());
        }
    }
    // A shrink is cancelled when the text need already exceeds the narrowest right cell, and is
    // otherwise capped; e.g. narrowest 100, need 70, dw -50 gives -30. Growth is not limited.
    if (dw < 0)
        dw = need - narrowest > 0 ? 0 : std::max(dw, need - narrowest);
    // E.g. lowest bottom cell 40 and dh -35 give -28, keeping that cell 12 high.
    if (dh < 0)
        dh = std::max(dh, kMinCellHeight - lowest);
    edit.KeepRectangles();
    for (CTableCell* c : right)
        if (dw != 0) {
            edit.KeepCell(c);
            c->MoveRight(dw);
            Relayout(*c, view);
        }
    for (CTableCell* c : bottom)
        if (dh != 0)
            c->MoveBottom(dh);
    t.RebuildGrid(); // the table keeps its new top-left corner
}

// The first selected cell decides: if it is locked in any way, all are unlocked (0), otherwise all
// get lock 1. Rectangles stay, so no rebuild is needed.
bool ToggleCellLock(CTableFrame& t, TableEdit& edit)
{
    const std::vector<CTableCell*>& selected = t.SelectedCells();
    if (selected.empty())
        return false;
    const int lock = selected.front()->GetLock() != 0 ? 0 : 1;
    for (CTableCell* c : selected) {
        edit.KeepLook(c);
        c->SetLock(lock);
    }
    return true;
}

} // namespace mirel
