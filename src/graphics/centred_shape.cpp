/*
 * Implements shapes held as a 32-bit centre and radius, with the rectangle always derived from
 * them rather than stored independently. Arithmetic on these fields is widened to 64 bits and
 * saturated back to the 32-bit range, so edges near the limits clamp instead of wrapping. Every
 * setter (SetCircle, SetRect, Offset) ends in SyncRect, so the inherited rect_ stays equal to
 * GetRect. HandleGeometry is shared by MoveHandleTo and DrawResizeFeedback, so the dragged outline
 * matches the shape that the drop produces.
 */
#include "graphics/centred_shape.h"

#include "model/archive.h"
#include "model/view_context.h"
#include "surface/surface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

using mirel::Point;
using mirel::Rect;

namespace {
// Clamps rather than wraps: a centre at INT32_MAX with radius 10 gives a right edge of INT32_MAX,
// not a negative number.
int32_t Saturate(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
// Negating in 64 bits keeps INT32_MIN representable; it then saturates to INT32_MAX.
int32_t Magnitude(int64_t v)
{
    return Saturate(v < 0 ? -v : v);
}
} // namespace

void CentredShape::SetCircle(Point centre, int radius)
{
    centerX_ = centre.x;
    centerY_ = centre.y;
    // A radius of -5 is stored as 5, so the derived rectangle is never reversed.
    radius_ = Magnitude(radius);
    SyncRect();
}

Rect CentredShape::GetRect() const
{
    const int64_t r = radius_;
    return { Saturate(centerX_ - r), Saturate(centerY_ - r), Saturate(centerX_ + r), Saturate(centerY_ + r) };
}

void CentredShape::SetRect(int l, int t, int r, int b)
{
    // Only the width sets the radius and the height is ignored: (0,0,10,4) gives centre (5,2) and
    // radius 5, and a reversed (10,0,0,4) gives the same.
    const Rect n = Rect { l, t, r, b }.Normalized();
    SetCircle({ Saturate((int64_t(n.left) + n.right) / 2), Saturate((int64_t(n.top) + n.bottom) / 2) },
        Saturate((int64_t(n.right) - n.left) / 2));
}

void CentredShape::Offset(int dx, int dy)
{
    centerX_ = Saturate(int64_t(centerX_) + dx);
    centerY_ = Saturate(int64_t(centerY_) + dy);
    SyncRect();
}

void CentredShape::CopyFrom(const CBasicObj& other)
{
    NamedFilledShape::CopyFrom(other);
    // The centre fields are copied only from another CentredShape; from any other object only the
    // base part is copied.
    if (const auto* o = dynamic_cast<const CentredShape*>(&other)) {
        centerX_ = o->centerX_;
        centerY_ = o->centerY_;
        radius_ = o->radius_;
    }
}

void CentredShape::SerializeCentre(mirel::Archive& ar)
{
    mirel::Field(ar, centerX_);
    mirel::Field(ar, centerY_);
    mirel::Field(ar, radius_);
    radius_ = Magnitude(radius_); // a damaged record's negative radius is its size
}

bool CentredShape::GetHandle(int n, Point& p) const
{
    const int64_t r = radius_;
    switch (n) {
    case 2:
        p = { Saturate(centerX_ - r), centerY_ };
        return true;
    case 4:
        p = { centerX_, Saturate(centerY_ + r) };
        return true;
    case 6:
        p = { Saturate(centerX_ + r), centerY_ };
        return true;
    case 8:
        p = { centerX_, Saturate(centerY_ - r) };
        return true;
    case 11:
        p = GetCenter();
        return true;
    default:
        return false;
    }
}

void CentredShape::HandleGeometry(int handle, Point p, Point& centre, int& radius) const
{
    centre = GetCenter();
    radius = radius_;
    // Handle 11 moves the centre and keeps the radius. Every other handle sets the radius to the
    // rounded distance from the centre to p, at least 1: centre (0,0) and p (3,4) give radius 5.
    if (handle == 11) {
        centre = p;
    } else {
        const double d = std::hypot(double(p.x) - centerX_, double(p.y) - centerY_);
        radius = static_cast<int>(std::clamp(std::lround(d), 1L, long(INT32_MAX)));
    }
}

bool CentredShape::MoveHandleTo(int handle, Point p, ViewContext* view)
{
    Point h;
    // Handle 10 has no position in GetHandle but is still accepted here; any other number
    // GetHandle does not know is refused.
    if (handle != 10 && !GetHandle(handle, h))
        return false;
    // Locked or protected shapes, and the turning handle, go to the base class, which applies its
    // own refusals and rotation.
    if (lock_ != 0 || DocumentProtected(0) || handle == 10)
        return CBasicObj::MoveHandleTo(handle, p, view); // refusals, and the turning handle
    Point centre;
    int radius;
    HandleGeometry(handle, p, centre, radius);
    // The old area is invalidated before the change and the new one after it, so both the vacated
    // and the newly covered regions repaint.
    Invalidate(view);
    SetCircle(centre, radius);
    Invalidate(view);
    MarkModified();
    return true;
}

mirel::HandleCursor CentredShape::GetHandleCursor(int handle) const
{
    switch (handle) {
    case 2:
    case 6:
        return mirel::HandleCursor::SizeWE;
    case 4:
    case 8:
        return mirel::HandleCursor::SizeNS;
    case 10:
        return mirel::HandleCursor::Rotate;
    // Handle 11 and any unknown number fall through to Move.
    default:
        return mirel::HandleCursor::Move;
    }
}

int CentredShape::HitTest(const ViewContext& view, Point viewPoint, bool handlesOnly) const
{
    if (handlesOnly)
        return CBasicObj::HitTest(view, viewPoint, true);
    // The centre is converted to view pixels and the radius by view.ToPixels; points exactly on
    // the circle count as hits (1).
    const Point c = ToViewPixels(view, GetCenter());
    const double r = view.ToPixels(radius_);
    return std::hypot(double(viewPoint.x) - c.x, double(viewPoint.y) - c.y) <= r ? 1 : 0;
}

void CentredShape::DrawInvertedOutline(Surface& dc, const std::vector<QPoint>& pts)
{
    if (pts.empty())
        return;
    // Each setter returns the previous state, which is restored afterwards in reverse order so the
    // caller's surface is left unchanged.
    const mirel::RasterOp rop = dc.setRasterOp(mirel::RasterOp::Invert);
    const mirel::Pen pen = dc.setPen(mirel::Pen { mirel::LineStyle::Solid, 1, 0 });
    const mirel::Brush brush = dc.setBrush(mirel::Brush::hollow());
    dc.polygon(pts);
    dc.setBrush(brush);
    dc.setPen(pen);
    dc.setRasterOp(rop);
}

void CentredShape::DrawMoveFeedback(const ViewContext& view, Surface& dc, int dx, int dy) const
{
    // Move feedback keeps the radius and shifts only the centre, saturating like Offset.
    const Point c { Saturate(int64_t(centerX_) + dx), Saturate(int64_t(centerY_) + dy) };
    DrawInvertedOutline(dc, FeedbackOutline(view, c, radius_));
}

void CentredShape::DrawResizeFeedback(const ViewContext& view, Surface& dc, int handle, Point p) const
{
    Point centre;
    int radius;
    HandleGeometry(handle, p, centre, radius);
    DrawInvertedOutline(dc, FeedbackOutline(view, centre, radius));
}
