/*
 * Regular polygons laid out on a circumscribed circle around a centre, with a side count and a
 * rotation in degrees. Vertices, hit testing, drawing and the turning feedback all take their
 * points from RegularPolygonPoints. Every use of the stored rotation passes through FiniteRotation
 * first. Handle 10 is the turning handle; other handles and their feedback go to CentredShape.
 */
#include "graphics/regular_polygon.h"

#include "graphics/shape_canvas.h"
#include "graphics/shape_geometry.h"
#include "model/archive.h"
#include "model/view_context.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

MIREL_IMPLEMENT_CLASS(COutCirPoly, &CFilledObj::kClass, 2002)

using mirel::Point;
using mirel::Rect;

namespace {
constexpr double kPi = 3.14159265358979323846;

double FiniteRotation(float r)
{
    // A NaN or infinite rotation read from a file counts as 0 degrees, so the geometry never
    // receives a non-finite angle.
    return std::isfinite(r) ? double(r) : 0.0;
}
} // namespace

void COutCirPoly::Serialize(mirel::Archive& ar)
{
    // The field order is the record layout: base, fill, sides, rotation, centre, then the outline
    // part that takes the schema.
    const uint32_t schema = mirel::RecordSchema(ar, kClass);
    SerializeBase(ar);
    SerializeFill(ar);
    mirel::Field(ar, sides_);
    mirel::Field(ar, rotation_);
    SerializeCentre(ar);
    SerializeOutlineWrapName(ar, schema);
}

void COutCirPoly::CopyFrom(const CBasicObj& other)
{
    CentredShape::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<COutCirPoly>(&other)) {
        sides_ = o->sides_;
        rotation_ = o->rotation_;
    }
}

std::vector<QPoint> COutCirPoly::Vertices() const
{
    return mirel::RegularPolygonPoints(centerX_, centerY_, radius_, FiniteRotation(rotation_), sides_);
}

int COutCirPoly::GetAngle() const
{
    const double tenths = FiniteRotation(rotation_) * 10;
    // Example: 12.34 degrees gives 123.4 tenths and returns 123. Clamping to half the int range
    // keeps lround within int.
    return static_cast<int>(std::lround(std::clamp(tenths, double(INT_MIN / 2), double(INT_MAX / 2))));
}

void COutCirPoly::SetAngle(int tenths)
{
    // Example: 455 tenths sets 45.5 degrees.
    rotation_ = static_cast<float>(tenths / 10.0);
}

bool COutCirPoly::GetHandle(int n, Point& p) const
{
    if (n != 10)
        return CentredShape::GetHandle(n, p);
    const double a = FiniteRotation(rotation_) * kPi / 180;
    const double d = double(radius_) + 50;
    auto clamp = [](double v) { return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX))); };
    // y is subtracted because the angle runs counter-clockwise while y grows downwards. Example:
    // rotation 90, centre (0, 0) and radius 100 put the handle at (0, -150). Both coordinates are
    // clamped to the 32-bit range.
    p = { clamp(std::round(centerX_ + d * std::cos(a))), clamp(std::round(centerY_ - d * std::sin(a))) };
    return true;
}

bool COutCirPoly::IntersectsRect(const Rect& r, const ViewContext* view) const
{
    const Rect n = r.Normalized();
    const int tol = mirel::HitTolerance(view);
    // A quick test against the bounding rectangle, inflated by the hit tolerance, comes before the
    // polygon test.
    if (!CBasicObj::IntersectsRect(n.Inflated(tol), view))
        return false;
    const std::vector<QPoint> pts = Vertices();
    if (pts.empty())
        return true; // drawn as nothing, but still there to be picked
    // A rectangle at most one unit wide and tall is treated as a click at its top-left corner.
    if (int64_t(n.right) - n.left <= 1 && int64_t(n.bottom) - n.top <= 1) {
        const QPoint p(n.left, n.top);
        return mirel::PointInPolygon(p, pts) || mirel::NearPath(p, pts, true, tol);
    }
    return mirel::PolygonMeetsBox(pts, { n.left, n.top, n.right, n.bottom });
}

void COutCirPoly::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    // Outside 3 to 1024 sides no polygon is drawn, but the base drawing still runs.
    if (sides_ >= kMinSides && sides_ <= kMaxSides) {
        mirel::ShapeCanvas c(*this, view, dc);
        const QPoint centre = c.Px(GetCenter());
        const std::vector<QPoint> pts
            = mirel::RegularPolygonPoints(centre.x(), centre.y(), c.Len(radius_), FiniteRotation(rotation_), sides_);
        c.Fill(*this, [&] { dc.polygon(pts); });
        c.Stroke(c.OutlinePen(outline_), [&] {
            for (size_t k = 0; k < pts.size(); ++k) {
                dc.moveTo(pts[k]);
                // The modulo closes the outline by joining the last vertex back to the first.
                dc.lineTo(pts[(k + 1) % pts.size()]);
            }
        });
    }
    CBasicObj::Draw(view, dc);
}

std::vector<QPoint> COutCirPoly::FeedbackOutline(
    const ViewContext& view, Point centre, int radius, double rotation) const
{
    const Point c = ToViewPixels(view, centre);
    return mirel::RegularPolygonPoints(c.x, c.y, view.ToPixels(radius), rotation, sides_);
}

std::vector<QPoint> COutCirPoly::FeedbackOutline(const ViewContext& view, Point centre, int radius) const
{
    return FeedbackOutline(view, centre, radius, FiniteRotation(rotation_));
}

void COutCirPoly::DrawResizeFeedback(const ViewContext& view, Surface& dc, int handle, Point p) const
{
    if (handle != 10) {
        CentredShape::DrawResizeFeedback(view, dc, handle, p);
        return;
    }
    // Turning: the first vertex follows the mouse.
    const double deg = std::atan2(double(centerY_) - p.y, double(p.x) - centerX_) * 180 / kPi;
    DrawInvertedOutline(dc, FeedbackOutline(view, GetCenter(), radius_, deg));
}
