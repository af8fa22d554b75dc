#pragma once
// Line style codes turned into what is drawn: the pen of a code for a line
// whose width is stored in document units (outlines of shapes, borders of
// frames, pictures and tables), and the widths of the composite frames of
// codes 102-106.

#include "surface/box.h"
#include "surface/colorref.h"
#include "surface/pen.h"
#include "surface/styled_lines.h"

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

// The widths of the lines of composite frames (codes 102-106): a thin line
// is 2 units (at least 1 pixel), a thick one 4 units (at least 2 pixels).
// Without a scale 1 and 2 pixels.
struct CompositeWidths {
    int thin = 1;
    int thick = 2;
};
CompositeWidths compositeLineWidths(const UnitScale* scale);

// Paints the composite frame of `style` (102-106) just inside `box`, on the
// sides asked for, with the widths `scale` gives (DrawCompositeFrame in
// surface/styled_lines.h draws the bands). Other codes draw nothing.
void drawCompositeFrame(
    Surface& dc, const Box& box, int style, ColorRef color, const UnitScale* scale, unsigned sides = FrameSide::All);

} // namespace mirel
