#pragma once
// Where the text a tool edits stands on screen: the caret's rectangle, the
// selection's rectangles and the flow offset under a point, in the view's
// grid pixels (text/flow_geometry.h gives them in document units).
#include "model/geometry.h"
#include "text/flow_geometry.h"
#include "text/text_flow.h"

#include <vector>

class CTableView;

namespace mirel {

// The caret as a zero-width rectangle (one pixel wide) in grid pixels.
bool CaretGridRect(const CTableView& view, const TextFlow& flow, int offset, bool atRowStart, Rect& out);
// The flow offset under a grid point: in the object of the flow that
// contains it, or, with `nearest`, in the nearest one on the page under it
// (or on the current page). -1 when there is none. `atRowStart`: the point
// lies at the start of a row that a soft break began.
int HitFlow(const CTableView& view, const TextFlow& flow, Point gridPoint, bool nearest, bool* atRowStart = nullptr);
// One rectangle a row for the range [from, to), on the visible pages.
std::vector<Rect> SelectionGridRects(const CTableView& view, const TextFlow& flow, int from, int to);

} // namespace mirel
