#pragma once
// The geometry of shapes as plain functions: outlines of stars, crosses and
// solid bodies, curves through points, regular polygons, arrow heads, arcs,
// and the tests hit testing is made of. Points are integers: pixels when
// drawing, document units when hit testing.
#include "surface/box.h"

#include <QPoint>
#include <array>
#include <span>
#include <vector>

namespace mirel {

struct UnitScale;

// --- outlines of CDrawRect figures (pixels) ---

// Five- or four-pointed star in `box`: 2n points alternating outer and
// inner vertices from the top one. The box is widened by one pixel on every
// side; outer vertex k lies at k x 360/n - 90 degrees on the ellipse, the
// first half computed and mirrored about the centre for the rest; inner
// vertex k is 47 % of the way from the centre to the midpoint of outer
// vertices k and k + 1.
std::vector<QPoint> StarPoints(const Box& box, int n);
// The 13-point outline of a cross in `box` with arm insets a (x) and b (y).
std::vector<QPoint> CrossPoints(const Box& box, int a, int b);

// Depth of a solid body: 40 % of the smaller side.
int BodyDepth(const Box& box);
struct CubeFaces {
    std::array<QPoint, 4> front, side, top;
};
CubeFaces CubeOutline(const Box& box);
struct PyramidFaces {
    std::array<QPoint, 3> front, side;
};
PyramidFaces PyramidOutline(const Box& box);

// --- curves and polygons ---

// A Catmull-Rom spline through `points`: nine points inside each span
// (t = 0.1 ... 0.9, truncated), each span ending exactly on its point. Open
// curves repeat their end points as outer neighbours and start at the first
// point; closed ones wrap around and end back on the first point.
std::vector<QPoint> CatmullRom(std::span<const QPoint> points, bool closed);

// Vertex k of a regular polygon lies at rotation + k x 360 / sides degrees,
// counter-clockwise from the positive x axis with y downward, truncated.
// Empty for fewer than 3 or more than 1024 sides; a rotation that is not a
// finite number counts as 0.
std::vector<QPoint> RegularPolygonPoints(double cx, double cy, double radius, double rotationDegrees, int sides);

// --- circles and arcs ---

// Start angle 0 with an end angle within 2 degrees of 360, or below 3: the
// whole circle rather than an arc.
bool IsFullCircle(int startAngle, int endAngle);
// The point at `degrees` (counter-clockwise, y downward) on the circle.
QPoint PointOnCircle(QPoint centre, int radius, int degrees);

// --- arrow heads ---

struct ArrowHead {
    enum class Kind { None, Triangle, Square, Circle };
    Kind kind = Kind::None;
    QPoint tip; // the end the head sits on
    std::array<QPoint, 3> triangle; // tip first
    Box mark; // square or circle, centred on the tip
};
// The head of style `style` at the end `end` of a line that comes from
// `other` (pixels; lineWidth in units converted through `scale`): 1-3
// triangles (spread x length = 8s x 20s, 8s x 10s, 6s x 20s units, s the root
// of the width), 6 a square and 9 a circle of side 8 x width units. When the
// two points coincide the end moves 10 pixels to the right, so the head
// still shows, pointing right.
ArrowHead ArrowHeadAt(QPoint end, QPoint other, int style, int lineWidth, const UnitScale& scale);
// How far a head of this style reaches from its end, in units.
int ArrowHeadReach(int style, int lineWidth);

// --- hit tests (any integer space; computed in 64 bits) ---

// Distance from p to the segment ab (to the nearer end when the foot of
// the perpendicular falls outside it).
double DistanceToSegment(QPoint p, QPoint a, QPoint b);
// Whether p lies inside the polygon, alternate (even-odd) filling.
bool PointInPolygon(QPoint p, std::span<const QPoint> polygon);
// Whether the closed polygon's area or outline meets the box (edges included).
bool PolygonMeetsBox(std::span<const QPoint> polygon, const Box& box);
// Whether p lies within `tolerance` of the path through the points.
bool NearPath(QPoint p, std::span<const QPoint> points, bool closed, double tolerance);
// Whether p lies inside the ellipse inscribed in `box`, widened by `tolerance`.
bool PointInEllipse(QPoint p, const Box& box, double tolerance = 0);

} // namespace mirel
