/*
 * Edits, stores, hit-tests and draws a shape made of a list of points, which can be an open
 * polyline, a polygon or a smoothed curve. The points are the shape's data; rect_ is rebuilt from
 * them after each point edit, while Offset and SetRect move or scale both together. Curves are
 * produced from the points by Catmull-Rom smoothing, and that curve is used for drawing and hit
 * tests. CurveSwing and the arrow margin widen the area that repaints and hit tests must cover.
 * Records add wrap settings from schema 2001 and end styles from schema 2002.
 */
#include "graphics/poly_line.h"

#include "graphics/line_shapes.h"
#include "graphics/shape_canvas.h"
#include "graphics/shape_geometry.h"
#include "model/archive.h"
#include "model/view_context.h"

#include <algorithm>
#include <climits>
#include <cstdint>

MIREL_IMPLEMENT_CLASS(CPolyLine, &CFilledObj::kClass, 2002)

using mirel::ArchiveError;
using mirel::Point;
using mirel::Rect;

namespace {
// Moves that would pass the 32-bit range stop at its limit instead of wrapping.
int32_t Saturate(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

// ---------------------------------------------------------------- record

void CPolyLine::Serialize(mirel::Archive& ar)
{
    const uint32_t schema = mirel::RecordSchema(ar, kClass);
    SerializeBase(ar);
    SerializeFill(ar);
    // Point count and capacity are 16-bit fields. The capacity written is never below the count,
    // so a reader always has room for the points it reads.
    int16_t count = static_cast<int16_t>(points_.size());
    int16_t capacity = std::max(capacity_, count);
    mirel::Field(ar, count);
    mirel::Field(ar, capacity);
    mirel::Field(ar, kind_);
    if (ar.IsLoading()) {
        if (count < 0)
            throw ArchiveError(ArchiveError::Kind::BadRecord, "negative point count");
        // At eight bytes per point, a count larger than the remaining data is rejected before the
        // vector is resized.
        if (size_t(count) * 8 > ar.Remaining())
            throw ArchiveError(ArchiveError::Kind::EndOfData, "point count beyond the data");
        // Room for every point read, whatever the stored capacity says.
        capacity_ = std::max(capacity, count);
        points_.resize(size_t(count));
    }
    for (Point& p : points_) {
        mirel::Field(ar, p.x);
        mirel::Field(ar, p.y);
    }
    SerializeOutline(ar);
    if (schema > 2000)
        SerializeWrap(ar);
    // End styles exist only from schema 2002; older records leave the styles as they were, 0 for a
    // new object.
    if (schema > 2001) {
        mirel::Field(ar, startArrow_);
        mirel::Field(ar, endArrow_);
    }
}

void CPolyLine::CopyFrom(const CBasicObj& other)
{
    OutlinedShape::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CPolyLine>(&other)) {
        kind_ = o->kind_;
        // Kind, capacity, points and end styles are copied only from another polyline; other
        // sources copy just the common outline state.
        capacity_ = o->capacity_;
        points_ = o->points_;
        startArrow_ = o->startArrow_;
        endArrow_ = o->endArrow_;
    }
}

// ---------------------------------------------------------------- points

void CPolyLine::RecalcRect()
{
    // With no points the rectangle collapses to all zeros.
    if (points_.empty()) {
        rect_ = {};
        return;
    }
    // The first point seeds the bounds, so min and max never compare against an unrelated starting
    // value.
    Rect r { points_[0].x, points_[0].y, points_[0].x, points_[0].y };
    for (const Point& p : points_) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    rect_ = r;
}

bool CPolyLine::AddPoint(Point p)
{
    // Once kMaxPoints is reached the point is refused, and the return value tells the caller.
    if (PointCount() >= kMaxPoints)
        return false;
    points_.push_back(p);
    capacity_ = std::max<int16_t>(capacity_, static_cast<int16_t>(points_.size()));
    RecalcRect();
    return true;
}

bool CPolyLine::RemoveLastPoint()
{
    if (points_.empty())
        return false;
    // Capacity is kept when a point is removed; only the count and the rectangle shrink.
    points_.pop_back();
    RecalcRect();
    return true;
}

void CPolyLine::SetPoint(int i, Point p)
{
    // An index outside the list is ignored without any change.
    if (i < 0 || i >= PointCount())
        return;
    points_[size_t(i)] = p;
    RecalcRect();
}

void CPolyLine::SetPoints(std::vector<Point> points)
{
    // Extra points beyond kMaxPoints are dropped rather than refused.
    if (points.size() > size_t(kMaxPoints))
        points.resize(size_t(kMaxPoints));
    points_ = std::move(points);
    capacity_ = std::max<int16_t>(capacity_, static_cast<int16_t>(points_.size()));
    RecalcRect();
}

void CPolyLine::SetStartArrow(ViewContext* view, int style)
{
    Invalidate(view);
    startArrow_ = style;
    Invalidate(view);
    MarkModified();
}

void CPolyLine::SetEndArrow(ViewContext* view, int style)
{
    Invalidate(view);
    endArrow_ = style;
    Invalidate(view);
    MarkModified();
}

// ---------------------------------------------------------------- geometry

bool CPolyLine::GetHandle(int n, Point& p) const
{
    if (n < 1 || n > PointCount())
        return false;
    // Handle numbers start at 1, so handle n moves point n - 1.
    p = points_[size_t(n - 1)];
    return true;
}

bool CPolyLine::MoveHandleTo(int handle, Point p, ViewContext* view)
{
    // A locked object, a protected document or a handle outside the points refuses the move and
    // returns false.
    if (lock_ != 0 || DocumentProtected(0) || handle < 1 || handle > PointCount())
        return false;
    // Invalidating before and after repaints both the old and the new outline.
    Invalidate(view);
    SetPoint(handle - 1, p);
    Invalidate(view);
    MarkModified();
    return true;
}

mirel::HandleCursor CPolyLine::GetHandleCursor(int handle) const
{
    return handle >= 1 && handle <= PointCount() ? mirel::HandleCursor::Cross : mirel::HandleCursor::Move;
}

void CPolyLine::Offset(int dx, int dy)
{
    for (Point& p : points_)
        p = { Saturate(int64_t(p.x) + dx), Saturate(int64_t(p.y) + dy) };
    // The stored rectangle is moved by the same amount instead of being rebuilt, and is saturated
    // the same way.
    rect_ = { Saturate(int64_t(rect_.left) + dx), Saturate(int64_t(rect_.top) + dy),
        Saturate(int64_t(rect_.right) + dx), Saturate(int64_t(rect_.bottom) + dy) };
}

void CPolyLine::SetRect(int l, int t, int r, int b)
{
    const Rect from = rect_.Normalized();
    const Rect to = Rect { l, t, r, b }.Normalized();
    // Each coordinate is mapped linearly from the old range to the new one in 64 bits. For
    // example, x = 50 going from 0..100 to 0..200 gives 0 + 50 * 200 / 100 = 100. A zero-width old
    // range shifts the points instead of dividing by zero.
    auto map = [](int64_t v, int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
        if (a1 == a0)
            return Saturate(v - a0 + b0);
        return Saturate(b0 + (v - a0) * (b1 - b0) / (a1 - a0));
    };
    for (Point& p : points_)
        p = { map(p.x, from.left, from.right, to.left, to.right), map(p.y, from.top, from.bottom, to.top, to.bottom) };
    // The new rectangle is stored as given after normalising, not rebuilt from the mapped points.
    rect_ = to;
}

Rect CPolyLine::GetBoundRect() const
{
    // With any end style set, the bounds grow by 8 units so the heads fall inside.
    return HasArrows() ? mirel::InflatedWithin(rect_.Normalized(), 8) : rect_.Normalized();
}

std::vector<QPoint> CPolyLine::OutlinePoints(std::vector<QPoint> points) const
{
    // For curves, the points become control points of a Catmull-Rom curve, closed only for the
    // ClosedCurve kind; other kinds return the points unchanged.
    if (IsCurve())
        return mirel::CatmullRom(points, kind_ == ClosedCurve);
    return points;
}

std::vector<QPoint> CPolyLine::UnitPoints() const
{
    std::vector<QPoint> pts;
    pts.reserve(points_.size());
    for (const Point& p : points_)
        pts.emplace_back(p.x, p.y);
    return OutlinePoints(std::move(pts));
}

int CPolyLine::CurveSwing() const
{
    if (!IsCurve())
        return 0;
    // A point of a span weighs its outer neighbours by at most 0.074 each
    // below zero: the curve stays within 15 % of the extent beyond the
    // points' rectangle.
    const Rect r = rect_.Normalized();
    // For example, points spanning 1000 units in their larger direction give a swing of 1000 * 15
    // / 100 + 1 = 151 units.
    const int64_t extent = std::max(int64_t(r.right) - r.left, int64_t(r.bottom) - r.top);
    return static_cast<int>(std::min<int64_t>(extent * 15 / 100 + 1, INT32_MAX / 4));
}

int CPolyLine::PaintMargin(const ViewContext* view) const
{
    // Summed in 64 bits and capped at a quarter of the int range, like the arrow margin.
    int64_t margin = int64_t(OutlinedShape::PaintMargin(view)) + CurveSwing();
    if (HasArrows())
        margin += mirel::ArrowHeadsMargin(startArrow_, endArrow_, outline_.width, view);
    return static_cast<int>(std::min<int64_t>(margin, INT32_MAX / 4));
}

bool CPolyLine::IntersectsRect(const Rect& r, const ViewContext* view) const
{
    if (points_.empty())
        return false;
    const Rect n = r.Normalized();
    const int tol = mirel::HitTolerance(view);
    // Quick rejection: a rectangle that misses the bounds, grown by the hit tolerance plus the
    // curve swing, cannot meet the outline.
    if (!CBasicObj::IntersectsRect(n.Inflated(tol + CurveSwing()), view))
        return false;
    const std::vector<QPoint> pts = UnitPoints();
    // A rectangle at most one unit across counts as a click. It hits when near the outline, which
    // is closed only for Polygon, or when inside a closed kind.
    if (int64_t(n.right) - n.left <= 1 && int64_t(n.bottom) - n.top <= 1) {
        const QPoint p(n.left, n.top);
        if (mirel::NearPath(p, pts, kind_ == Polygon, tol))
            return true;
        return kind_ != OpenPolyline && mirel::PointInPolygon(p, pts);
    }
    return mirel::PolygonMeetsBox(pts, { n.left, n.top, n.right, n.bottom });
}

// ---------------------------------------------------------------- drawing

void CPolyLine::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    if (!points_.empty()) {
        mirel::ShapeCanvas c(*this, view, dc);
        std::vector<QPoint> px;
        px.reserve(points_.size());
        for (const Point& p : points_)
            px.push_back(c.Px(p));
        // Pixel points are smoothed after conversion, so a curve is computed in screen space.
        const std::vector<QPoint> line = OutlinePoints(px);
        c.Fill(*this, [&] { dc.polygon(line); });
        c.Stroke(c.OutlinePen(outline_), [&] {
            if (kind_ == Polygon)
                dc.polyline(mirel::ShapeCanvas::Closed(line));
            else
                dc.polyline(line);
        });
        // Polygons get no heads. Other kinds aim each head from the neighbouring stored point, not
        // from the smoothed curve.
        if (kind_ != Polygon && px.size() >= 2)
            c.DrawArrowHeads(px[0], px[1], startArrow_, px.back(), px[px.size() - 2], endArrow_, outline_);
    }
    CBasicObj::Draw(view, dc);
}
