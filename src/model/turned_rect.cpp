/*
 * Turns points about a rectangle's centre in double precision and truncates them back to whole
 * units, clamped to the int range. Corners, bounds, handles, the hit test and the dotted outline
 * are all built on TurnPoint and Centre, so they agree on one centre and one sense of turn.
 */
#include "model/turned_rect.h"

#include "model/basic_obj.h"
#include "surface/surface.h"

#include <QPoint>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace mirel {

namespace {

int Truncated(double v)
{
    // Clamping before the cast keeps out-of-range values representable; the cast then truncates
    // towards zero, so -2.7 becomes -2.
    return static_cast<int>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

Point Centre(const Rect& r)
{
    // The difference is taken in 64 bits so extreme coordinates cannot overflow; a width of 5 from
    // 0 gives a centre of 2.
    return { static_cast<int>(r.left + (int64_t(r.right) - r.left) / 2),
        static_cast<int>(r.top + (int64_t(r.bottom) - r.top) / 2) };
}

} // namespace

Point TurnPoint(Point p, Point c, int tenths)
{
    // 900 tenths give pi/2, and dy is taken upwards, so (10, 0) about (0, 0) by 900 gives (0,
    // -10), above the centre: a counter-clockwise turn on a page whose y grows downwards.
    const double r = tenths * std::numbers::pi / 1800.0;
    const double dx = double(p.x) - c.x;
    const double dy = double(c.y) - p.y;
    const double x = c.x + std::cos(r) * dx - std::sin(r) * dy;
    const double y = c.y - (std::cos(r) * dy + std::sin(r) * dx);
    return { Truncated(x), Truncated(y) };
}

std::array<Point, 4> TurnedCorners(const Rect& r, int tenths)
{
    const Point c = Centre(r);
    return { TurnPoint({ r.left, r.top }, c, tenths), TurnPoint({ r.right, r.top }, c, tenths),
        TurnPoint({ r.right, r.bottom }, c, tenths), TurnPoint({ r.left, r.bottom }, c, tenths) };
}

Rect TurnedBounds(const Rect& r, int tenths)
{
    const std::array<Point, 4> p = TurnedCorners(r, tenths);
    Rect b { p[0].x, p[0].y, p[0].x, p[0].y };
    for (const Point& q : p) {
        b.left = std::min(b.left, q.x);
        b.top = std::min(b.top, q.y);
        b.right = std::max(b.right, q.x);
        b.bottom = std::max(b.bottom, q.y);
    }
    return b;
}

Point RotationHandlePoint(const Rect& r, int tenths)
{
    const Point c = Centre(r);
    // The integer division drops the tenths, so 455 is taken as 45 degrees; at 0 the handle lies
    // half the width to the right of the centre.
    const double theta = (tenths / 10) * std::numbers::pi / 180.0;
    const double half = (double(r.right) - r.left) / 2;
    return { Truncated(c.x + std::cos(theta) * half), Truncated(c.y - std::sin(theta) * half) };
}

bool InsideTurned(const Rect& r, int tenths, Point p)
{
    // Turned back by the angle, the point must lie in the upright rectangle
    // (the angle taken within one turn first, so that any stored value can
    // be negated).
    const Point back = TurnPoint(p, Centre(r), -(tenths % 3600));
    const Rect n = r.Normalized();
    return back.x >= n.left && back.x <= n.right && back.y >= n.top && back.y <= n.bottom;
}

bool TurnedHandle(const Rect& r, int tenths, int n, Point& p)
{
    switch (n) {
    case 1:
    case 3:
    case 5:
    case 7:
        // n / 2 maps 1, 3, 5 and 7 to corners 0 to 3.
        p = TurnedCorners(r, tenths)[static_cast<size_t>(n / 2)];
        return true;
    case 10:
        p = RotationHandlePoint(r, tenths);
        return true;
    default:
        return false;
    }
}

std::optional<bool> TurnedClick(const Rect& r, int tenths, const Rect& probe)
{
    const Rect n = probe.Normalized();
    // Only a probe at most 2 units wide and high counts as a click, and its top-left point is the
    // one tested.
    if (n.Width() > 2 || n.Height() > 2)
        return std::nullopt;
    return InsideTurned(r, tenths, { n.left, n.top });
}

Rect PageRectOfRect(const CBasicObj& obj)
{
    Rect r = obj.GetRect();
    for (const CBasicObj* p = obj.GetParent(); p; p = p->GetParent())
        r = r.Offset(p->GetRect().left, p->GetRect().top);
    return r;
}

void DrawTurnedOutline(
    const CBasicObj& obj, const ViewContext& view, Surface& dc, const Rect& r, int tenths, int dx, int dy)
{
    const std::array<Point, 4> corners = TurnedCorners(r, tenths);
    QPoint pixels[5];
    for (size_t i = 0; i < 4; ++i) {
        const Point moved { Truncated(double(corners[i].x) + dx), Truncated(double(corners[i].y) + dy) };
        const Point px = obj.ToViewPixels(view, moved);
        pixels[i] = QPoint(px.x, px.y);
    }
    // The fifth point repeats the first so the polyline closes.
    pixels[4] = pixels[0];
    // With inverted drawing, drawing the same outline a second time restores the pixels below it.
    const RasterOp rop = dc.setRasterOp(RasterOp::Invert);
    const Pen pen = dc.setPen(Pen { LineStyle::Dot, 1, 0 });
    dc.polyline(pixels);
    dc.setPen(pen);
    dc.setRasterOp(rop);
}

} // namespace mirel
