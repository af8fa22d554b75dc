/*
 * Draws, stores and hit-tests straight lines, with or without end marks. CLine keeps its start and
 * end as the two corners of an unnormalised rectangle, and its drawing, handles and hit test all
 * read those corners. CArrowLine adds two end styles and draws them through the same routine, with
 * no heads for a plain line. ArrowHeadsMargin works out how far the heads reach past the line's
 * rectangle so that repaints cover them. Each record is read and written in one fixed field order
 * per schema, and loading must follow it exactly.
 */
#include "graphics/line_shapes.h"

#include "graphics/shape_canvas.h"
#include "graphics/shape_geometry.h"
#include "model/archive.h"
#include "model/view_context.h"
#include "platform/messages.h"

#include <algorithm>
#include <cstdint>

MIREL_IMPLEMENT_CLASS(CLine, &CBasicObj::kClass, 2001)
MIREL_IMPLEMENT_CLASS(CArrowLine, &CLine::kClass, 2001)

using mirel::Point;
using mirel::Rect;

namespace mirel {
int ArrowHeadsMargin(int startArrow, int endArrow, int lineWidth, const ViewContext* view)
{
    // A reach of zero for both ends means neither end has a drawable head, so the line needs no
    // extra margin.
    const int heads = std::max(ArrowHeadReach(startArrow, lineWidth), ArrowHeadReach(endArrow, lineWidth));
    if (heads == 0)
        return 0;
    // Twelve pixels are converted to units at the view's zoom; 32 units stand in when no view is
    // given.
    const int moved = view ? view->ToUnits(12) : 32;
    // Summed in 64 bits and capped at a quarter of the int range, so callers can add this to other
    // margins without overflowing.
    return static_cast<int>(std::min<int64_t>(int64_t(heads) + moved, INT32_MAX / 4));
}
} // namespace mirel

// ---------------------------------------------------------------- CLine

void CLine::Serialize(mirel::Archive& ar)
{
    // Schema 2000 records end after the outline; only later schemas carry wrap settings.
    const uint32_t schema = mirel::RecordSchema(ar, kClass);
    SerializeBase(ar);
    SerializeOutline(ar);
    if (schema > 2000)
        SerializeWrap(ar);
}

void CLine::CopyFrom(const CBasicObj& other)
{
    OutlinedShape::CopyFrom(other);
}

// Handles 1 and 5 are the start and end; any other number reports no handle.
bool CLine::GetHandle(int n, Point& p) const
{
    if (n == 1)
        p = Start();
    else if (n == 5)
        p = End();
    else
        return false;
    return true;
}

bool CLine::MoveHandleTo(int handle, Point p, ViewContext* view)
{
    // Only the two end handles may move the line; other handle numbers are refused before the base
    // class sees them.
    if (handle != 1 && handle != 5)
        return false;
    return CBasicObj::MoveHandleTo(handle, p, view);
}

mirel::HandleCursor CLine::GetHandleCursor(int handle) const
{
    return handle == 1 || handle == 5 ? mirel::HandleCursor::Cross : mirel::HandleCursor::Move;
}

bool CLine::IntersectsRect(const Rect& r, const ViewContext* view) const
{
    // The test rectangle is normalised, but the line's own corners are not, so a and b keep the
    // line's direction.
    const Rect n = r.Normalized();
    const QPoint a(rect_.left, rect_.top), b(rect_.right, rect_.bottom);
    // A rectangle at most one unit across in both directions counts as a click: its top-left
    // corner must lie within the hit tolerance of the segment. Sizes are taken in 64 bits so
    // extreme coordinates cannot overflow.
    if (int64_t(n.right) - n.left <= 1 && int64_t(n.bottom) - n.top <= 1)
        return mirel::DistanceToSegment(QPoint(n.left, n.top), a, b) <= mirel::HitTolerance(view);
    auto inside
        = [&](const QPoint& p) { return p.x() >= n.left && p.x() <= n.right && p.y() >= n.top && p.y() <= n.bottom; };
    // For a larger rectangle, only the end points count: the bounds are inclusive, and a rectangle
    // that crosses the middle of the line without holding an end does not meet it.
    return inside(a) || inside(b);
}

std::string CLine::GetInfoText() const
{
    const Rect r = GetBoundRect();
    // Left, top, width and height are each scaled by 0.1. Width and height are taken in 64 bits
    // first, so a rectangle spanning the whole int range does not overflow.
    return mirel::FormatMessage(
        41579, r.left * 0.1, r.top * 0.1, (int64_t(r.right) - r.left) * 0.1, (int64_t(r.bottom) - r.top) * 0.1);
}

void CLine::DrawWithHeads(ViewContext& view, Surface& dc, int startArrow, int endArrow) const
{
    mirel::ShapeCanvas c(*this, view, dc);
    const QPoint a = c.Px(Start());
    const QPoint b = c.Px(End());
    c.Stroke(c.OutlinePen(outline_), [&] {
        dc.moveTo(a);
        dc.lineTo(b);
    });
    // Each head points outwards along the line: the start head is aimed from b towards a, and the
    // end head from a towards b. Style 0 at both ends draws nothing.
    c.DrawArrowHeads(a, b, startArrow, b, a, endArrow, outline_);
}

void CLine::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    DrawWithHeads(view, dc, 0, 0);
    CBasicObj::Draw(view, dc);
}

// ---------------------------------------------------------------- CArrowLine

void CArrowLine::Serialize(mirel::Archive& ar)
{
    const uint32_t schema = mirel::RecordSchema(ar, kClass);
    SerializeBase(ar);
    SerializeOutline(ar);
    // The end styles come before the wrap settings here, unlike in CLine, so an arrow line's
    // record cannot be read as a plain line's.
    mirel::Field(ar, startArrow_);
    mirel::Field(ar, endArrow_);
    if (schema > 2000)
        SerializeWrap(ar);
}

void CArrowLine::CopyFrom(const CBasicObj& other)
{
    CLine::CopyFrom(other);
    // End styles are copied only from another arrow line; copying from a plain line leaves this
    // object's own heads unchanged.
    if (const auto* o = mirel::DynamicCast<CArrowLine>(&other)) {
        startArrow_ = o->startArrow_;
        endArrow_ = o->endArrow_;
    }
}

void CArrowLine::SetStartArrow(ViewContext* view, int style)
{
    // The first invalidation repaints the area reached by the old head and the second the area
    // reached by the new one, because the paint margin depends on the style.
    Invalidate(view);
    startArrow_ = style;
    Invalidate(view);
    MarkModified();
}

void CArrowLine::SetEndArrow(ViewContext* view, int style)
{
    Invalidate(view);
    endArrow_ = style;
    Invalidate(view);
    MarkModified();
}

int CArrowLine::PaintMargin(const ViewContext* view) const
{
    // The heads' reach is added on top of the outline's own margin.
    return CLine::PaintMargin(view) + mirel::ArrowHeadsMargin(startArrow_, endArrow_, outline_.width, view);
}

void CArrowLine::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    DrawWithHeads(view, dc, startArrow_, endArrow_);
    CBasicObj::Draw(view, dc);
}
