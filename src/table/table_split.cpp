/*
 * Splits a table in two at a row or column line, and joins two tables into one, by moving cell
 * objects between CTableFrame instances. SplitTable copies the frame's look to a new table and
 * cuts cells that cross the line into two parts. It moves every cell beyond the line into the new
 * table, in that table's coordinates, and returns the new table to the caller. MergeTables first
 * makes both tables the same size across the join, then moves all of b's cells into a. Both
 * functions end by rebuilding each table's grid and selecting a cell.
 */
#include "table/table_split.h"

#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_structure.h"
#include "text/text_layout.h"

#include <memory>
#include <vector>

namespace mirel {

namespace {

// Only frame-level appearance is copied: border, style index, fill and lock. Cells are not
// touched.
void CopyLook(const CTableFrame& from, CTableFrame& to)
{
    to.borderVisible = from.borderVisible;
    to.borderStyle = from.borderStyle;
    to.borderColor = from.borderColor;
    to.borderWidth = from.borderWidth;
    to.styleIndex = from.styleIndex;
    to.SetNoFill(nullptr, from.GetNoFill());
    to.SetFillColor(nullptr, from.GetFillColor());
    to.SetLock(from.GetLock());
}

} // namespace

std::unique_ptr<CTableFrame> SplitTable(CTableFrame& t, ViewContext* view, int index, bool horizontal)
{
    const int count = horizontal ? t.RowCount() : t.ColumnCount();
    // Index 0 and indices at or past the count have no inner line to cut, so they return null.
    if (index <= 0 || index >= count)
        return nullptr;
    const int cut = horizontal ? t.GetRowAt(index)->GetTop() : t.GetColumnAt(index)->GetLeft();
    const Rect r = t.GetRect();
    auto made = std::make_unique<CTableFrame>();
    CTableFrame& lower = *made;
    CopyLook(t, lower);
    // The new table starts kSplitGap past the cut. With top 100, bottom 300 and cut 80, it spans
    // 180+gap to 300+gap, which is 120 high.
    if (horizontal)
        lower.SetRectDirect(r.left, r.top + cut + kSplitGap, r.right, r.bottom + kSplitGap);
    else
        lower.SetRectDirect(r.left + cut + kSplitGap, r.top, r.right + kSplitGap, r.bottom);
    std::vector<CTableCell*> moving;
    std::vector<CTableCell*> spanning;
    for (int i = 0; i < t.CellCount(); ++i) {
        CTableCell* c = t.GetCell(i);
        const int from = horizontal ? c->GetTop() : c->GetLeft();
        const int to = horizontal ? c->GetBottom() : c->GetRight();
        // Cells starting at or past the cut move; cells starting before it and ending past it are
        // split; the rest stay.
        if (from >= cut)
            moving.push_back(c);
        else if (to > cut)
            spanning.push_back(c);
    }
    for (CTableCell* c : spanning) {
        const Rect cr = c->GetRect();
        auto part = std::make_unique<CTableCell>();
        if (horizontal) {
            // For a cell from y 40 to 120 and cut 80, the original keeps 40..80 and a new empty
            // cell takes 0..40 in the new table.
            part->SetRect(cr.left, 0, cr.right, cr.bottom - cut);
            c->SetRect(cr.left, cr.top, cr.right, cut);
        } else {
            part->SetRect(0, cr.top, cr.right - cut, cr.bottom);
            c->SetRect(cr.left, cr.top, cut, cr.bottom);
            c->SetNeedsLayout(true);
            LayoutText(*c, view, true);
        }
        CTableCell* added = lower.AddCell(std::move(part));
        added->SetAlignment(nullptr, 1);
        LayoutText(*added, view, true);
    }
    for (CTableCell* c : moving) {
        std::unique_ptr<CTableCell> taken = t.TakeCell(c);
        const Rect cr = taken->GetRect();
        // Shifted by -cut so that the cut line becomes the new table's top or left edge.
        taken->SetRect(horizontal ? cr.Offset(0, -cut) : cr.Offset(-cut, 0));
        lower.AddCell(std::move(taken));
    }
    t.RebuildGrid();
    lower.RebuildGrid();
    if (t.CellCount() > 0)
        t.SelectCell(t.GetCell(0));
    return made;
}

void MergeTables(CTableFrame& a, CTableFrame& b, ViewContext* view, bool stacked)
{
    // The smaller side takes the other's size through its last column (row).
    CTableFrame& narrow
        = (stacked ? a.GetRect().Width() < b.GetRect().Width() : a.GetRect().Height() < b.GetRect().Height()) ? a : b;
    const CTableFrame& wide = &narrow == &a ? b : a;
    const int want = stacked ? wide.GetRect().Width() : wide.GetRect().Height();
    const int have = stacked ? narrow.GetRect().Width() : narrow.GetRect().Height();
    // If the sizes across the join differ, the smaller table's last column (or row) grows by the
    // difference. A throwaway TableEdit is used for the resize.
    if (want != have) {
        TableEdit scratch(&narrow);
        const int last = (stacked ? narrow.ColumnCount() : narrow.RowCount()) - 1;
        if (stacked)
            ResizeColumn(narrow, scratch, view, last + 1, want - have);
        else
            ResizeRow(narrow, scratch, view, last + 1, want - have);
    }
    // b's cells are offset by a's full height (or width) so b's cells land after a's. They are
    // taken from the end of b's list until b is empty.
    const int shift = stacked ? a.GetRect().Height() : a.GetRect().Width();
    while (b.CellCount() > 0) {
        std::unique_ptr<CTableCell> taken = b.TakeCell(b.GetCell(b.CellCount() - 1));
        const Rect cr = taken->GetRect();
        taken->SetRect(stacked ? cr.Offset(0, shift) : cr.Offset(shift, 0));
        a.AddCell(std::move(taken));
    }
    a.RebuildGrid();
    b.RebuildGrid();
    if (a.CellCount() > 0)
        a.SelectCell(a.CellAt(0, 0));
}

} // namespace mirel
