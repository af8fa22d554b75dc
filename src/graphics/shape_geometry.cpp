/*
 * Computes integer outline points and hit tests for the shape drawing code: star, cross, cube and
 * pyramid figures, Catmull-Rom curves, regular polygons, circle helpers and arrow heads. Computed
 * doubles return to int through Trunc, and 64-bit sums through Clamp, so damaged geometry clamps
 * instead of overflowing. Each function works only on its arguments and keeps no state.
 */
#include "graphics/shape_geometry.h"

#include "platform/muldiv.h"
#include "surface/line_style_pen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace mirel {

namespace {
constexpr double kPi = 3.14159265358979323846;

// A computed coordinate as an int: truncated toward zero, clamped, and 0
// for a value that is not a number. A value a rounding error away from a
// whole number is that number (a curve through points on a line stays on
// it instead of dropping a pixel).
int Trunc(double v)
{
    if (!(v == v))
        return 0;
    // Snapping within 1e-6 turns 9.9999999 into 10, where the cast alone would give 9. Otherwise
    // the cast truncates toward zero: 2.7 gives 2 and -2.7 gives -2.
    const double whole = std::round(v);
    if (std::abs(v - whole) < 1e-6)
        v = whole;
    return static_cast<int>(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

int Clamp(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}
} // namespace

// ---------------------------------------------------------------- figures

std::vector<QPoint> StarPoints(const Box& box, int n)
{
    const Box b = box.normalized();
    // The box is widened by one pixel on every side, and rx and ry are halves taken by integer
    // division.
    const int64_t l = int64_t(b.left) - 1, t = int64_t(b.top) - 1, r = int64_t(b.right) + 1, bo = int64_t(b.bottom) + 1;
    const int64_t cx = (l + r) / 2, cy = (t + bo) / 2;
    const double rx = double((r - l) / 2), ry = double((bo - t) / 2);
    std::vector<QPoint> outer(n);
    // Only the points from the top (k = 0, at -90 degrees) to k = n / 2 are computed. The rest
    // mirror them across cx, so the star is exactly symmetric left to right: for n = 5, k = 3
    // mirrors k = 2 and k = 4 mirrors k = 1.
    for (int k = 0; k <= n / 2; ++k) {
        const double a = (k * 360.0 / n - 90.0) * kPi / 180.0;
        outer[k] = QPoint(Trunc(double(cx) + rx * std::cos(a)), Trunc(double(cy) + ry * std::sin(a)));
    }
    for (int k = n / 2 + 1; k < n; ++k)
        outer[k] = QPoint(Clamp(2 * cx - outer[n - k].x()), outer[n - k].y());
    std::vector<QPoint> out;
    out.reserve(2 * n);
    // The output alternates outer and inner points, 2n in all. Each inner point sits 47 per cent
    // of the way from the centre to the midpoint of two neighbouring outer points.
    for (int k = 0; k < n; ++k) {
        const QPoint& a = outer[k];
        const QPoint& c = outer[(k + 1) % n];
        const int64_t mx = (int64_t(a.x()) + c.x()) / 2, my = (int64_t(a.y()) + c.y()) / 2;
        out.push_back(a);
        out.emplace_back(Clamp(cx + MulDiv(47, Clamp(mx - cx), 100)), Clamp(cy + MulDiv(47, Clamp(my - cy), 100)));
    }
    return out;
}

std::vector<QPoint> CrossPoints(const Box& box, int a, int b)
{
    const Box n = box.normalized();
    const int64_t w = int64_t(n.right) - n.left, h = int64_t(n.bottom) - n.top;
    // Thirteen points run clockwise on screen around a plus sign, and the last point repeats the
    // first. With w = 100, h = 80, a = 30 and b = 20, the figure starts at (30, 0), (70, 0), (70,
    // 20), (100, 20) from the box's corner.
    const int64_t rel[13][2] = { { a, 0 }, { w - a, 0 }, { w - a, b }, { w, b }, { w, h - b }, { w - a, h - b },
        { w - a, h }, { a, h }, { a, h - b }, { 0, h - b }, { 0, b }, { a, b }, { a, 0 } };
    std::vector<QPoint> out;
    out.reserve(13);
    for (const auto& p : rel)
        out.emplace_back(Clamp(n.left + p[0]), Clamp(n.top + p[1]));
    return out;
}

// The depth is 40 per cent of the shorter side, so a 200 x 100 box gives 40.
int BodyDepth(const Box& box)
{
    const Box n = box.normalized();
    return static_cast<int>(int64_t(std::min(n.width(), n.height())) * 40 / 100);
}

CubeFaces CubeOutline(const Box& box)
{
    const Box n = box.normalized();
    const int l = n.left, t = n.top, r = n.right, b = n.bottom, d = BodyDepth(n);
    CubeFaces f;
    f.front = { QPoint(l, t + d), QPoint(r - d, t + d), QPoint(r - d, b), QPoint(l, b) };
    f.side = { QPoint(r - d, t + d), QPoint(r - d, b), QPoint(r, b - d), QPoint(r, t) };
    f.top = { QPoint(l, t + d), QPoint(r - d, t + d), QPoint(r, t), QPoint(l + d, t) };
    return f;
}

PyramidFaces PyramidOutline(const Box& box)
{
    const Box n = box.normalized();
    const int l = n.left, t = n.top, r = n.right, b = n.bottom, d = BodyDepth(n);
    const QPoint apex(l + n.width() / 2, t);
    PyramidFaces f;
    f.front = { QPoint(l, b), apex, QPoint(r - d, b) };
    f.side = { QPoint(r - d, b), apex, QPoint(r, b - d) };
    return f;
}

// ---------------------------------------------------------------- curves

std::vector<QPoint> CatmullRom(std::span<const QPoint> pts, bool closed)
{
    const int n = static_cast<int>(pts.size());
    std::vector<QPoint> out;
    if (n == 0)
        return out;
    // A closed curve wraps its indices around. An open curve uses each end point as its own
    // outside neighbour, so the curve still starts and ends on those points.
    auto at = [&](int i) -> const QPoint& {
        if (closed)
            return pts[((i % n) + n) % n];
        return pts[std::clamp(i, 0, n - 1)];
    };
    const int spans = closed ? n : n - 1;
    out.reserve(size_t(spans) * 10 + 1);
    out.push_back(pts[0]);
    // Each span adds nine points, at t = 0.1 through 0.9, then its end point exactly, giving spans
    // * 10 + 1 points in all. Three open points give 21, and a single open point gives only
    // itself.
    for (int k = 0; k < spans; ++k) {
        const QPoint &p0 = at(k - 1), &p1 = at(k), &p2 = at(k + 1), &p3 = at(k + 2);
        for (int i = 1; i <= 9; ++i) {
            const double t = i / 10.0, t2 = t * t, t3 = t2 * t;
            const double a = -t3 + 2 * t2 - t, b = 3 * t3 - 5 * t2 + 2, c = -3 * t3 + 4 * t2 + t, d = t3 - t2;
            out.emplace_back(Trunc(0.5 * (a * p0.x() + b * p1.x() + c * p2.x() + d * p3.x())),
                Trunc(0.5 * (a * p0.y() + b * p1.y() + c * p2.y() + d * p3.y())));
        }
        out.push_back(p2);
    }
    return out;
}

std::vector<QPoint> RegularPolygonPoints(double cx, double cy, double radius, double rotation, int sides)
{
    std::vector<QPoint> out;
    if (sides < 3 || sides > 1024)
        return out;
    if (!std::isfinite(rotation))
        rotation = 0;
    out.reserve(sides);
    for (int k = 0; k < sides; ++k) {
        // Degrees become radians with a rounded factor, and y is subtracted so that angles turn
        // counter-clockwise on screen. For four sides of radius 10 at (0, 0), the second point's y
        // is about -9.9999999999, which Trunc snaps to -10.
        const double a = rotation * 0.0174533 + k * 6.28318 / sides;
        out.emplace_back(Trunc(cx + radius * std::cos(a)), Trunc(cy - radius * std::sin(a)));
    }
    return out;
}

// ---------------------------------------------------------------- circles

bool IsFullCircle(int startAngle, int endAngle)
{
    // A circle from 0 to 360, or from 0 to 1, counts as full; one from 5 to 360 does not, because
    // the start must be 0.
    return startAngle == 0 && ((endAngle >= 358 && endAngle <= 362) || endAngle < 3);
}

QPoint PointOnCircle(QPoint c, int radius, int degrees)
{
    const double a = degrees * kPi / 180.0;
    return QPoint(Trunc(std::round(c.x() + radius * std::cos(a))), Trunc(std::round(c.y() - radius * std::sin(a))));
}

// ---------------------------------------------------------------- arrows

namespace {
struct TriangleSize {
    double spread = 0, length = 0; // units
};
TriangleSize TriangleOf(int style, int lineWidth)
{
    // Sizes grow with the square root of the line width, and a width of 0 or below counts as 1.
    // Width 4 gives style 1 a spread of 16 and a length of 40 units.
    const double s = std::sqrt(double(std::max(1, lineWidth)));
    switch (style) {
    case 1:
        return { 8 * s, 20 * s };
    case 2:
        return { 8 * s, 10 * s };
    case 3:
        return { 6 * s, 20 * s };
    default:
        return {};
    }
}
constexpr int kMaxMarkPixels = 1 << 20;
} // namespace

ArrowHead ArrowHeadAt(QPoint end, QPoint other, int style, int lineWidth, const UnitScale& scale)
{
    ArrowHead h;
    h.tip = end;
    // When both points coincide, the tip moves 10 pixels to the right of the other point. The
    // direction below then has length 10 and never divides by zero.
    if (end == other)
        h.tip = QPoint(other.x() + 10, other.y());
    if (style >= 1 && style <= 3) {
        const TriangleSize size = TriangleOf(style, lineWidth);
        const double spread = scale.toPixels(Trunc(size.spread));
        const double length = scale.toPixels(Trunc(size.length));
        // The direction towards the other point, as the cosine and sine of
        // its angle: exact for vertical and horizontal segments.
        const double dx = double(other.x()) - h.tip.x(), dy = double(other.y()) - h.tip.y();
        const double len = std::hypot(dx, dy);
        const double ux = dx / len, uy = dy / len;
        // The base centre lies `length` along the shaft from the tip. The two base corners sit
        // `spread` to either side of it, on the perpendicular.
        const double bx = h.tip.x() + length * ux, by = h.tip.y() + length * uy;
        const double nx = -uy * spread, ny = ux * spread;
        h.kind = ArrowHead::Kind::Triangle;
        h.triangle = { h.tip, QPoint(Trunc(bx + nx), Trunc(by + ny)), QPoint(Trunc(bx - nx), Trunc(by - ny)) };
    } else if (style == 6 || style == 9) {
        // Each side of a mark is 8 units per unit of line width, with at least 1 and at most 1 <<
        // 20 pixels, centred on the tip. Any other style leaves the head as it was default-built.
        const int64_t units = std::clamp<int64_t>(int64_t(8) * std::max(1, lineWidth), 0, INT_MAX);
        const int side = std::clamp(scale.toPixels(static_cast<int>(units)), 1, kMaxMarkPixels);
        const int l = h.tip.x() - side / 2, t = h.tip.y() - side / 2;
        h.kind = style == 6 ? ArrowHead::Kind::Square : ArrowHead::Kind::Circle;
        h.mark = { l, t, l + side, t + side };
    }
    return h;
}

int ArrowHeadReach(int style, int lineWidth)
{
    if (style >= 1 && style <= 3) {
        const TriangleSize s = TriangleOf(style, lineWidth);
        // The reach, in units, is the triangle's slanted side rounded up, plus one. Style 1 at
        // width 1 gives ceil(21.54) + 1 = 23.
        return Trunc(std::ceil(std::hypot(s.spread, s.length))) + 1;
    }
    if (style == 6 || style == 9)
        return Clamp(int64_t(6) * std::max(1, lineWidth) + 1);
    return 0;
}

// ---------------------------------------------------------------- hit tests

double DistanceToSegment(QPoint p, QPoint a, QPoint b)
{
    const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
    const double px = double(p.x()) - a.x(), py = double(p.y()) - a.y();
    const double len2 = dx * dx + dy * dy;
    // When the foot of the perpendicular falls within the segment, the distance is the cross
    // product divided by the length. For p (0, 5) and the segment from (0, 0) to (10, 0), that is
    // 50 / 10 = 5. Otherwise, or for a segment of zero length, it is the distance to the nearer
    // end.
    if (len2 > 0) {
        const double t = (px * dx + py * dy) / len2;
        if (t >= 0 && t <= 1)
            return std::abs(px * dy - py * dx) / std::sqrt(len2);
    }
    const double qx = double(p.x()) - b.x(), qy = double(p.y()) - b.y();
    return std::sqrt(std::min(px * px + py * py, qx * qx + qy * qy));
}

bool PointInPolygon(QPoint p, std::span<const QPoint> poly)
{
    bool inside = false;
    const size_t n = poly.size();
    // Applies the even-odd rule with a ray to the right of p: each edge that straddles p's row and
    // crosses right of p flips the result. An empty polygon gives false, and a point lying on an
    // edge may come out either way.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = poly[i].x(), yi = poly[i].y(), xj = poly[j].x(), yj = poly[j].y();
        if ((yi > p.y()) != (yj > p.y()) && p.x() < (xj - xi) * (p.y() - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

namespace {
// Products of two 33-bit differences need more than 64 bits.
__int128 Cross(QPoint o, QPoint a, QPoint b)
{
    return __int128(int64_t(a.x()) - o.x()) * (int64_t(b.y()) - o.y())
        - __int128(int64_t(a.y()) - o.y()) * (int64_t(b.x()) - o.x());
}
bool OnSegment(QPoint a, QPoint b, QPoint p)
{
    return std::min(a.x(), b.x()) <= p.x() && p.x() <= std::max(a.x(), b.x()) && std::min(a.y(), b.y()) <= p.y()
        && p.y() <= std::max(a.y(), b.y());
}
bool SegmentsMeet(QPoint a, QPoint b, QPoint c, QPoint d)
{
    const __int128 d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    // A proper crossing needs strictly opposite signs on both sides. Failing that, an end point
    // that lies on the other segment's line and within its bounds still counts, so touching
    // segments meet.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) || (d3 == 0 && OnSegment(a, b, c))
        || (d4 == 0 && OnSegment(a, b, d));
}
bool InBox(QPoint p, const Box& b)
{
    return p.x() >= b.left && p.x() <= b.right && p.y() >= b.top && p.y() <= b.bottom;
}
} // namespace

bool PolygonMeetsBox(std::span<const QPoint> poly, const Box& box)
{
    const Box b = box.normalized();
    if (poly.empty())
        return false;
    // Tries the cheapest test first, a vertex inside the box. Next it checks a box corner inside
    // the polygon, which covers a box wholly inside. Last it checks each polygon edge against each
    // box edge.
    for (const QPoint& p : poly)
        if (InBox(p, b))
            return true;
    const QPoint corners[4] = { { b.left, b.top }, { b.right, b.top }, { b.right, b.bottom }, { b.left, b.bottom } };
    if (PointInPolygon(corners[0], poly))
        return true;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const QPoint& a = poly[i];
        const QPoint& c = poly[(i + 1) % n];
        for (int e = 0; e < 4; ++e)
            if (SegmentsMeet(a, c, corners[e], corners[(e + 1) % 4]))
                return true;
    }
    return false;
}

bool NearPath(QPoint p, std::span<const QPoint> pts, bool closed, double tolerance)
{
    const size_t n = pts.size();
    // A single point is tested as a segment of zero length. The closing edge counts only for a
    // closed path of more than two points, and an empty path is never near.
    if (n == 1)
        return DistanceToSegment(p, pts[0], pts[0]) <= tolerance;
    for (size_t i = 0; i + 1 < n; ++i)
        if (DistanceToSegment(p, pts[i], pts[i + 1]) <= tolerance)
            return true;
    return closed && n > 2 && DistanceToSegment(p, pts[n - 1], pts[0]) <= tolerance;
}

bool PointInEllipse(QPoint p, const Box& box, double tolerance)
{
    const Box b = box.normalized();
    const double w = double(b.right) - b.left, h = double(b.bottom) - b.top;
    // The tolerance widens both radii, and a box whose widened radii are not positive hits
    // nothing. A point exactly on the widened ellipse counts as inside.
    const double rx = w / 2 + tolerance, ry = h / 2 + tolerance;
    if (rx <= 0 || ry <= 0)
        return false;
    const double dx = (p.x() - (b.left + w / 2)) / rx;
    const double dy = (p.y() - (b.top + h / 2)) / ry;
    return dx * dx + dy * dy <= 1.0;
}

} // namespace mirel
