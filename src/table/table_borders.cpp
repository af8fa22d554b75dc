/*
 * Finds the cell lines that border a selection and applies the quick border choices to them.
 * EdgesOfSelection sorts cells' right and bottom lines into edge and inner groups around the
 * selection's bounding rectangle. LinesAroundSelectedCells gathers every line touching a selected
 * cell, each once. SetCellLine is the one writer of a line style and records the cell's look in
 * the TableEdit before changing it. QuickBorderLines maps a choice either to line settings over
 * those groups or to ToggleDiagonals, which adds or removes line objects held inside the current
 * cell.
 */
#include "table/table_borders.h"

#include "model/class_registry.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_lines.h"

#include <algorithm>
#include <memory>

namespace mirel {

namespace {

// Line styles written by the choices: kNoLine where a line is taken away, kThin and kThick for the
// thin and thick choices.
constexpr int kNoLine = 5;
constexpr int kThin = 0;
constexpr int kThick = 100;

// The union of the selected cells' rectangles; it stays an all-zero Rect when nothing is selected,
// so callers check for a selection first.
Rect SelectionBounds(const CTableFrame& t)
{
    Rect r {};
    bool first = true;
    for (const CTableCell* c : t.SelectedCells()) {
        const Rect cr = c->GetRect();
        r = first ? cr
                  : Rect { std::min(r.left, cr.left), std::min(r.top, cr.top), std::max(r.right, cr.right),
                        std::max(r.bottom, cr.bottom) };
        first = false;
    }
    return r;
}

// Strict comparisons: spans that only share an end, such as 0–10 and 10–20, do not overlap, so a
// cell touching the selection only at a corner joins no edge.
bool Overlap(int a1, int a2, int b1, int b2)
{
    return a1 < b2 && b1 < a2;
}

// A linear search keeps each line once even when two selected cells share a neighbour.
void AddOnce(std::vector<CellLine>& lines, CellLine line)
{
    if (std::find(lines.begin(), lines.end(), line) == lines.end())
        lines.push_back(line);
}

// Thin solid black, or no line when it already is thin solid.
void Toggle(TableEdit& edit, const std::vector<CellLine>& lines)
{
    // Any style other than kThin, thick included, becomes kThin, and the colour is always reset to
    // 0.
    for (const CellLine& l : lines)
        SetCellLine(edit, l, LineStyleOf(l) == kThin ? kNoLine : kThin, 0);
}

void SetAll(TableEdit& edit, const std::vector<CellLine>& lines, int style)
{
    for (const CellLine& l : lines)
        SetCellLine(edit, l, style, 0);
}

const ClassInfo* LineClass()
{
    return ClassRegistry::Instance().Find("CLine");
}

// The line object from `a` to `b` the cell holds, or null.
CBasicObj* FindCellLine(const CTableCell& cell, Point a, Point b)
{
    // When the registry has no "CLine" class, ToggleDiagonals stops before this search runs.
    const ClassInfo* line = LineClass();
    for (int i = 0; i < cell.ChildCount(); ++i) {
        CBasicObj* child = cell.GetChild(i);
        // The match is on the exact rectangle built from the two points, so direction counts: a
        // line from (0,h) to (w,0) does not match one from (w,0) to (0,h).
        if (child && &child->GetClass() == line && child->GetRect() == Rect { a.x, a.y, b.x, b.y })
            return child;
    }
    return nullptr;
}

// Toggles the lines of one diagonal choice in the current cell: when the
// cell holds them all they go, otherwise the missing ones are added.
bool ToggleDiagonals(CTableFrame& t, TableEdit& edit, const std::vector<std::pair<Point, Point>>& lines)
{
    CTableCell* cell = t.CurrentCell();
    if (!cell || !LineClass())
        return false;
    // The lines go only when every one of them is present. Otherwise the missing ones are added,
    // so a choice with one of its two lines present is completed, not removed.
    bool all = true;
    for (const auto& [a, b] : lines)
        all = all && FindCellLine(*cell, a, b) != nullptr;
    // The cell is recorded before any child is removed or added, so undo brings back its inner
    // objects.
    edit.KeepCell(cell);
    for (const auto& [a, b] : lines) {
        CBasicObj* found = FindCellLine(*cell, a, b);
        if (all)
            cell->RemoveChild(nullptr, found, true);
        else if (!found)
            AddCellLine(*cell, edit, a, b);
    }
    return true;
}

} // namespace

SelectionEdges EdgesOfSelection(const CTableFrame& t)
{
    SelectionEdges e;
    if (t.SelectedCells().empty())
        return e;
    const Rect s = SelectionBounds(t);
    for (int i = 0; i < t.CellCount(); ++i) {
        CTableCell* c = t.GetCell(i);
        const Rect r = c->GetRect();
        const bool inside = r.left >= s.left && r.right <= s.right && r.top >= s.top && r.bottom <= s.bottom;
        // The left edge comes from cells outside the selection whose right line lies on its left
        // side. With no such cell, on the table's border, the group stays empty. The top edge
        // works the same way.
        if (r.right == s.left && Overlap(r.top, r.bottom, s.top, s.bottom))
            e.left.push_back({ c, true });
        if (r.bottom == s.top && Overlap(r.left, r.right, s.left, s.right))
            e.top.push_back({ c, false });
        // Right, bottom and inner lines come from every cell inside the bounding rectangle,
        // selected or not. A line not on the rectangle's right or bottom side counts as inner.
        if (!inside)
            continue;
        if (r.right == s.right)
            e.right.push_back({ c, true });
        else
            e.inner.push_back({ c, true });
        if (r.bottom == s.bottom)
            e.bottom.push_back({ c, false });
        else
            e.inner.push_back({ c, false });
    }
    return e;
}

std::vector<CellLine> LinesAroundSelectedCells(const CTableFrame& t)
{
    std::vector<CellLine> lines;
    for (CTableCell* c : t.SelectedCells()) {
        const Rect r = c->GetRect();
        AddOnce(lines, { c, true });
        AddOnce(lines, { c, false });
        // Only neighbours ending exactly at this cell's left (or top) side are kept, so their
        // right (or bottom) line is the one this cell shares.
        for (CTableCell* n : t.CellsCrossingVertical(r.left, r.top, r.bottom - 1))
            if (n->GetRect().right == r.left)
                AddOnce(lines, { n, true });
        for (CTableCell* n : t.CellsCrossingHorizontal(r.top, r.left, r.right - 1))
            if (n->GetRect().bottom == r.top)
                AddOnce(lines, { n, false });
    }
    return lines;
}

int LineStyleOf(const CellLine& line)
{
    const CellAttributes& a = line.cell->Attributes();
    return line.right ? a.rightLineStyle : a.bottomLineStyle;
}

void SetCellLine(TableEdit& edit, const CellLine& line, int style, uint32_t color)
{
    CellAttributes& a = line.cell->MutableAttributes();
    // An unchanged line returns before KeepLook, so it adds no undo record.
    if ((line.right ? a.rightLineStyle : a.bottomLineStyle) == style
        && (line.right ? a.rightLineColor : a.bottomLineColor) == color)
        return; // nothing to change, nothing to record
    edit.KeepLook(line.cell);
    (line.right ? a.rightLineStyle : a.bottomLineStyle) = style;
    (line.right ? a.rightLineColor : a.bottomLineColor) = color;
}

// Choices: 0 no lines around the selected cells; 1-4 toggle the left,
// right, top, bottom edge; 5 a thick bottom edge (or none when it is
// thick); 6 thin lines around every selected cell; 7 and 8 thin and thick
// outer edges; 9-14 toggle diagonal lines of the current cell.
bool QuickBorderLines(CTableFrame& t, TableEdit& edit, int choice)
{
    // Choices outside 0 to kQuickBorderChoices-1 change nothing.
    if (t.SelectedCells().empty() || choice < 0 || choice >= kQuickBorderChoices)
        return false;
    const SelectionEdges e = EdgesOfSelection(t);
    // Sets only the four outer groups; inner lines stay as they are.
    auto outer = [&](int style) {
        for (const auto* group : { &e.left, &e.right, &e.top, &e.bottom })
            SetAll(edit, *group, style);
    };
    // Diagonal end points are in the current cell's own coordinates. With no current cell, w and h
    // are 0 and ToggleDiagonals returns false anyway.
    const Rect c = t.CurrentCell() ? t.CurrentCell()->GetRect() : Rect {};
    const int w = c.Width(), h = c.Height();
    switch (choice) {
    case 0:
        SetAll(edit, LinesAroundSelectedCells(t), kNoLine);
        return true;
    case 1:
        Toggle(edit, e.left);
        return true;
    case 2:
        Toggle(edit, e.right);
        return true;
    case 3:
        Toggle(edit, e.top);
        return true;
    case 4:
        Toggle(edit, e.bottom);
        return true;
    case 5:
        // Each bottom line is handled on its own: thick becomes none, while none or thin becomes
        // thick.
        for (const CellLine& l : e.bottom)
            SetCellLine(edit, l, LineStyleOf(l) == kThick ? kNoLine : kThick, 0);
        return true;
    case 6:
        SetAll(edit, LinesAroundSelectedCells(t), kThin);
        return true;
    case 7:
        outer(kThin);
        return true;
    case 8:
        outer(kThick);
        return true;
    case 9:
        return ToggleDiagonals(t, edit, { { { 0, 0 }, { w, h } } });
    case 10:
        return ToggleDiagonals(t, edit, { { { 0, h }, { w, 0 } } });
    case 11:
        // For an 80×40 cell this gives lines from the top-left corner to (40,40) and to (80,20),
        // the middles of the bottom and right sides.
        return ToggleDiagonals(t, edit, { { { 0, 0 }, { w / 2, h } }, { { 0, 0 }, { w, h / 2 } } });
    case 12:
        return ToggleDiagonals(t, edit, { { { w / 2, 0 }, { w, h } }, { { 0, h / 2 }, { w, h } } });
    case 13:
        return ToggleDiagonals(t, edit, { { { w / 2, h }, { w, 0 } }, { { 0, h / 2 }, { w, 0 } } });
    case 14:
        return ToggleDiagonals(t, edit, { { { 0, h }, { w / 2, 0 } }, { { 0, h }, { w, h / 2 } } });
    default:
        return false;
    }
}

} // namespace mirel
