/*
 * Stores, copies, hit-tests and draws a circle or a part of one. Serialize reads or writes the
 * base, fill, centre and outline records, then adds the wrap, the three arc fields and the name
 * according to the schema found in the record, so older records keep the defaults for what they
 * lack. Draw chooses between a whole ellipse and an angle-bounded figure through IsFull.
 */
#include "graphics/circle.h"

#include "graphics/shape_canvas.h"
#include "graphics/shape_geometry.h"
#include "model/archive.h"
#include "model/view_context.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

MIREL_IMPLEMENT_CLASS(CCircle, &CFilledObj::kClass, 2003)

using mirel::Box;
using mirel::Point;
using mirel::Rect;

void CCircle::Serialize(mirel::Archive& ar)
{
    const uint32_t schema = mirel::RecordSchema(ar, kClass);
    SerializeBase(ar);
    SerializeFill(ar);
    SerializeCentre(ar);
    SerializeOutline(ar);
    if (schema > 2000)
        SerializeWrap(ar);
    if (schema > 2001) {
        mirel::Field(ar, startAngle_);
        mirel::Field(ar, endAngle_);
        mirel::Field(ar, arcKind_);
    }
    if (schema > 2002)
        mirel::Field(ar, name_);
}

void CCircle::CopyFrom(const CBasicObj& other)
{
    CentredShape::CopyFrom(other);
    if (const auto* o = mirel::DynamicCast<CCircle>(&other)) {
        startAngle_ = o->startAngle_;
        endAngle_ = o->endAngle_;
        arcKind_ = o->arcKind_;
    }
}

void CCircle::SetArc(int startAngle, int endAngle, int arcKind)
{
    // Each value is narrowed to int16_t, so it keeps its meaning only within -32768 … 32767.
    startAngle_ = static_cast<int16_t>(startAngle);
    endAngle_ = static_cast<int16_t>(endAngle);
    arcKind_ = static_cast<int16_t>(arcKind);
}

bool CCircle::IsFull() const
{
    return mirel::IsFullCircle(startAngle_, endAngle_);
}

bool CCircle::IntersectsRect(const Rect& r, const ViewContext* view) const
{
    const Rect n = r.Normalized();
    // The point of the rectangle nearest the centre.
    const double x = std::clamp<double>(centerX_, n.left, n.right);
    const double y = std::clamp<double>(centerY_, n.top, n.bottom);
    // The 64-bit differences keep a rectangle spanning nearly the whole int range from
    // overflowing; a rectangle at most one unit wide and high counts as a click.
    const bool click = int64_t(n.right) - n.left <= 1 && int64_t(n.bottom) - n.top <= 1;
    const double reach = double(radius_) + (click ? mirel::HitTolerance(view) : 0);
    // E.g. centre (100,100), radius 50 and a click at (160,100): the nearest point is (160,100),
    // 60 away, so it hits only when the tolerance is at least 10.
    return std::hypot(x - centerX_, y - centerY_) <= reach;
}

std::string CCircle::GetInfoText() const
{
    // The centre and radius are passed, each scaled by 0.1, into the formatted message.
    return mirel::FormatMessage(41580, centerX_ * 0.1, centerY_ * 0.1, radius_ * 0.1);
}

void CCircle::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    {
        mirel::ShapeCanvas c(*this, view, dc);
        const Box box = c.PxBox(GetRect()).normalized();
        const mirel::Pen pen = c.OutlinePen(outline_);
        if (IsFull()) {
            c.Fill(*this, [&] { dc.ellipse(box); });
            c.Stroke(pen, [&] { dc.ellipse(box); });
        } else {
            const QPoint centre = c.Px(GetCenter());
            const int radius = box.width() / 2;
            const QPoint from = mirel::PointOnCircle(centre, radius, startAngle_);
            const QPoint to = mirel::PointOnCircle(centre, radius, endAngle_);
            // An open Arc is filled as the sector between the two points; only the stroke differs
            // by kind.
            c.Fill(*this, [&] {
                if (arcKind_ == Chord)
                    dc.chord(box, from, to);
                else
                    dc.pie(box, from, to);
            });
            c.Stroke(pen, [&] {
                if (arcKind_ == Sector)
                    dc.pie(box, from, to);
                else if (arcKind_ == Chord)
                    dc.chord(box, from, to);
                else
                    dc.arc(box, from, to);
            });
        }
    }
    // The canvas's block closes first, so the base drawing runs after the canvas is gone.
    CBasicObj::Draw(view, dc);
}

std::vector<QPoint> CCircle::FeedbackOutline(const ViewContext& view, Point centre, int radius) const
{
    const Point c = ToViewPixels(view, centre);
    const int r = view.ToPixels(radius);
    // One vertex per two pixels of radius, kept within 16 … 360: a radius of 10 px gives 16, 100
    // px gives 50, 1000 px gives 360.
    const int steps = std::clamp(r / 2, 16, 360);
    return mirel::RegularPolygonPoints(c.x, c.y, r, 0, steps);
}
