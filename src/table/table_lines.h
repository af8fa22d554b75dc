#pragma once
// Drawing and erasing table lines with the mouse (the line tools of a
// table). Points are table coordinates; `start` is the press, `end` the
// release. Drawing cuts the cells the line crosses, or, drawn corner to
// corner inside one cell, adds a diagonal line object to that cell.
// Erasing only hides lines (style 5): cells are never merged.
#include "model/geometry.h"

class CTableFrame;
class CBasicObj;
class CTableCell;

namespace mirel {
class TableEdit;
class ViewContext;

// Distance beyond which a drag across cells draws (units from the press).
inline constexpr int kLineDragThreshold = 5;

// The line drawn from start to end, as the release shapes it: a diagonal
// snapped to the cell's corners and slash points, or a vertical or
// horizontal cut. Returns whether the table changed.
bool DrawTableLine(CTableFrame& t, TableEdit& edit, ViewContext* view, Point start, Point end);
// Hides the cell lines along the segment from start to end (made vertical
// or horizontal). Returns whether a line was hidden.
bool EraseTableLine(CTableFrame& t, TableEdit& edit, Point start, Point end);
// The line the tools show while the button is held, from the press to the
// pointer, shaped as the release will shape it (table coordinates): a
// diagonal inside one cell snapped to its corners and slash points; beyond
// the threshold a vertical or horizontal line over the cells it cuts;
// otherwise the segment as drawn. The eraser's line runs from corner to
// corner, over the whole table along its outer edges.
struct TableLineShape {
    Point from;
    Point to;
};
TableLineShape DrawnLineShape(const CTableFrame& t, Point start, Point end);
TableLineShape ErasedLineShape(const CTableFrame& t, Point start, Point end);
// Adds a line object from `from` to `to` (cell coordinates) to the cell,
// keeping the cell for undo first.
bool AddCellLine(CTableCell& cell, TableEdit& edit, Point from, Point to);
// The press of the eraser: the nearest corner of the cell under the
// point, kept one unit inside the table.
Point EraserPoint(const CTableFrame& t, Point p);
// The nearest of the cell's slash points for a diagonal starting at
// `from` (a corner or an edge midpoint of the cell `cell`, both in cell
// coordinates).
Point NearestSlashPoint(const Rect& cell, Point from, Point p);

} // namespace mirel
