#pragma once
// How wide a line of a style code is drawn, in pixels, through a view (or,
// with no view, on a bare device): the rule tables, cell lines, shapes and
// borders share. Drawing itself is in surface/styled_lines.h.
#include "surface/line_style_pen.h"

namespace mirel {

class ViewContext;

// Styles 1-4 one pixel; 100 four units (two pixels without a view); 101
// eight units (three pixels); others `widthUnits` converted, never below
// one pixel (without a view the units are taken as pixels).
int LineWidthPixels(const ViewContext* view, int style, int widthUnits);

// The composite frames (102-106): thin lines of 2 units, at least one
// pixel, and thick ones of 4 units, at least two.
CompositeWidths CompositeLineWidths(const ViewContext* view);

} // namespace mirel
