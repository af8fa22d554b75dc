// Moving a piece of a row or column line: only the cells on the two sides
// of the segment change, the rest of the line stays where it is.
#include "table/structure_change.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_structure.h"
#include "text/text_layout.h"

#include <cstdlib>
#include <vector>

namespace mirel {

namespace {

// One axis of a rectangle: the edges across the line (lo, hi, the line's
// own coordinate) and along it (from, to).
struct Axis {
    bool vertical; // a column line (x); else a row line (y)
    int Lo(const Rect& r) const { return vertical ? r.left : r.top; }
    int Hi(const Rect& r) const { return vertical ? r.right : r.bottom; }
    int From(const Rect& r) const { return vertical ? r.top : r.left; }
    int To(const Rect& r) const { return vertical ? r.bottom : r.right; }
    void SetLo(Rect& r, int v) const { (vertical ? r.left : r.top) = v; }
    void SetHi(Rect& r, int v) const { (vertical ? r.right : r.bottom) = v; }
    int Minimum() const { return vertical ? kMinCellWidth : kMinCellHeight; }
};

bool MoveSegment(CTableFrame& t, TableEdit& edit, ViewContext* view, Axis a, int at, int from, int to, int d)
{
    if (d == 0 || from > to)
        return false;
    const int count = a.vertical ? t.ColumnCount() : t.RowCount();
    bool onLine = false;
    for (int i = 0; i < count && !onLine; ++i)
        onLine = (a.vertical ? t.GetColumnAt(i)->GetLeft() : t.GetRowAt(i)->GetTop()) == at;
    if (!onLine || at == 0)
        return false;
    // The cells before the segment (crossing the line there) must all end
    // on it, and those after it must cover the same stretch of the line.
    std::vector<CTableCell*> before, after;
    long long beforeLength = 0, afterLength = 0;
    for (int i = 0; i < t.CellCount(); ++i) {
        CTableCell* c = t.GetCell(i);
        const Rect r = c->GetRect();
        if (a.To(r) <= from || a.From(r) > to)
            continue;
        if (a.Lo(r) < at && at <= a.Hi(r)) {
            if (a.Hi(r) != at)
                return false;
            before.push_back(c);
            beforeLength += a.To(r) - a.From(r);
        } else if (a.Lo(r) == at) {
            after.push_back(c);
            afterLength += a.To(r) - a.From(r);
        }
    }
    if (before.empty() || beforeLength != afterLength)
        return false;
    // With one cell on each side the line snaps to a line of the table
    // within 6 units of where it is dropped.
    if (before.size() == 1 && after.size() == 1) {
        for (int i = 0; i < count; ++i) {
            const int h = a.vertical ? t.GetColumnAt(i)->GetLeft() : t.GetRowAt(i)->GetTop();
            const int off = std::abs(h - d - at);
            if (off > 0 && off <= 6) {
                d = h - at;
                break;
            }
        }
        if (d == 0)
            return false;
    }
    for (const CTableCell* c : d < 0 ? before : after) {
        const Rect r = c->GetRect();
        if (a.Hi(r) - a.Lo(r) - std::abs(d) < a.Minimum())
            return false;
    }
    StructureChange change(t, edit, view);
    edit.KeepRectangles();
    for (std::vector<CTableCell*>* side : { &before, &after })
        for (CTableCell* c : *side) {
            Rect r = c->GetRect();
            if (side == &before)
                a.SetHi(r, at + d);
            else
                a.SetLo(r, at + d);
            if (a.vertical)
                edit.KeepCell(c); // a new width: its rows are laid out again
            c->SetRect(r);
            if (a.vertical) {
                c->SetNeedsLayout(true);
                LayoutText(*c, view, true);
            }
        }
    t.RebuildGrid();
    change.Finish();
    return true;
}

} // namespace

bool MoveColumnLineSegment(CTableFrame& t, TableEdit& edit, ViewContext* view, int x, int y1, int y2, int d)
{
    return MoveSegment(t, edit, view, Axis { true }, x, y1, y2, d);
}

bool MoveRowLineSegment(CTableFrame& t, TableEdit& edit, ViewContext* view, int y, int x1, int x2, int d)
{
    return MoveSegment(t, edit, view, Axis { false }, y, x1, x2, d);
}

} // namespace mirel
