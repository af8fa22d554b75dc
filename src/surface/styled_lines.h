#pragma once
// Lines, borders and frames by the line style codes documents store (see
// surface/pen.h), drawn with exact pixels. Tables, shapes, text frames and
// seals draw their lines through here.
//
// A solid line straddles its coordinate as a pen of its width does (the
// pixels x - w/2 .. x - w/2 + w - 1) and reaches half its width past each
// end, so horizontal and vertical lines that meet close the corner without
// doubling or leaving a notch. Dashed and dotted styles are one pixel wide.
#include "surface/box.h"
#include "surface/colorref.h"

#include <QPoint>

namespace mirel {

class Surface;

// Sides of a frame, combined with |.
namespace FrameSide {
constexpr unsigned Left = 1;
constexpr unsigned Top = 2;
constexpr unsigned Right = 4;
constexpr unsigned Bottom = 8;
constexpr unsigned All = 15;
} // namespace FrameSide

// One line from `from` to `to` (device pixels of the surface's logical
// space); `width` in pixels. Style 5 draws nothing.
void DrawStyledLine(Surface& dc, QPoint from, QPoint to, int style, int width, ColorRef color);

// A composite frame (codes 102-106) inside `box` on the selected sides:
// 102 two thin lines, 103 two thick, 104 thick outside and thin inside, 105
// thin outside and thick inside, 106 thin, thick and thin. The lines are
// `thin` and `thick` pixels wide with a thin line's width between them.
// Other codes draw one solid line of `thin` along each selected edge.
void DrawCompositeFrame(
    Surface& dc, const Box& box, int style, int thin, int thick, ColorRef color, unsigned sides = FrameSide::All);
// How far a composite frame reaches in from its box, in pixels.
int CompositeFrameThickness(int style, int thin, int thick);

} // namespace mirel
