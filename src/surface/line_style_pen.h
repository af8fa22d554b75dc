#pragma once
// Line style codes turned into what is drawn: the pen of a code for a line
// whose width is stored in document units (outlines of shapes, borders of
// frames, pictures and tables), and the composite frames of codes 102-106,
// drawn as two or three parallel lines.

#include "surface/box.h"
#include "surface/colorref.h"
#include "surface/pen.h"

namespace mirel {

class Surface;

// Document units (0.1 mm) to device pixels at a zoom: zoom x units x dpi /
// 25400 computed in 64 bits, rounded half away from zero, clamped to int.
struct UnitScale {
    int zoomPercent = 100;
    int dpi = 96;
    int toPixels(int units) const;
};

// The pen of a line of style `style` whose width field says `widthUnits`,
// through `scale` (null when drawing without a view, where the width field
// counts in pixels):
//   0 and codes without a rule of their own: the width, at least 1 pixel;
//   1-4: dashed and dotted, always 1 pixel whatever the width says;
//   5: no line;
//   6: the width, kept inside closed figures;
//   100, 101: 4 and 8 units (2 and 3 pixels without a scale);
//   102-106: one solid line of the width; drawCompositeFrame draws the
//            real lines where a figure is a frame.
Pen lineStylePen(int style, int widthUnits, ColorRef color, const UnitScale* scale);

// Sides of a frame, combined with |.
namespace FrameSide {
constexpr unsigned Left = 1;
constexpr unsigned Top = 2;
constexpr unsigned Right = 4;
constexpr unsigned Bottom = 8;
constexpr unsigned All = 15;
}  // namespace FrameSide

// The parallel lines of a composite code from the outside in: a thin line is
// 2 units (at least 1 pixel), a thick one 4 units (at least 2 pixels), and
// the gap between two lines is as wide as a thin line.
//   102 thin, thin; 103 thick, thick; 104 thick outside, thin inside;
//   105 thin outside, thick inside; 106 thin, thick, thin.
struct CompositeLines {
    int count = 0;
    int width[3] = {};   // pixels
    int inset[3] = {};   // pixels from the frame's outer edge
};
CompositeLines compositeLines(int style, const UnitScale* scale);

// Paints the composite frame of `style` (102-106) just inside `box`, on the
// sides asked for, as filled bands of `color`. Other codes draw nothing.
void drawCompositeFrame(Surface& dc, const Box& box, int style, ColorRef color, const UnitScale* scale,
                        unsigned sides = FrameSide::All);

}  // namespace mirel
