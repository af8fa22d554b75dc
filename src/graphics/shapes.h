#pragma once
// The shapes a user draws on a page, one header per family: lines and
// arrow lines, polylines and curves, figures in a rectangle, rectangles and
// data marks, circles and arcs, regular polygons.
#include "graphics/circle.h"
#include "graphics/draw_rect.h"
#include "graphics/line_shapes.h"
#include "graphics/poly_line.h"
#include "graphics/rectangle.h"
#include "graphics/regular_polygon.h"
