#pragma once
// The four simple solid bodies (cylinder, cube, cone, pyramid) drawn in a
// pixel box: the faces of cube and pyramid as outlined polygons; cylinder
// and cone as a filled area with their visible edges drawn over it.
#include "surface/box.h"
#include "surface/brush.h"
#include "surface/pen.h"

#include <span>

namespace mirel {

class Surface;

enum class SolidBody { Cylinder, Cube, Cone, Pyramid };

// Draws `body` once with each brush (the solid fill, then the hatch); with
// no brush at all, the edges alone. The pen outlines every pass.
void DrawSolidBody(Surface& dc, SolidBody body, const Box& box, const Pen& pen, std::span<const Brush> brushes);

} // namespace mirel
