/*
 * Turns a shape's container units into view pixels for drawing. The constructor adds up the
 * corners of all its ancestors, takes the page origin and decides whether lines go black. It also
 * saves the pen, brush and background mode, and the destructor restores them, so the fill, stroke
 * and arrow helpers can change them freely.
 */
#include "graphics/shape_canvas.h"

#include "graphics/shape_geometry.h"
#include "model/view_context.h"

#include <algorithm>

namespace mirel {

namespace {
// ToPixels takes an int, so a 64-bit sum of offset and coordinate is clamped first.
int ClampUnits(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

ShapeCanvas::ShapeCanvas(const CBasicObj& obj, ViewContext& view, Surface& dc)
    : view_(view)
    , dc_(dc)
    , scale_(view.Scale())
    , savedPen_(dc.pen())
    , savedBrush_(dc.brush())
    , savedMode_(dc.bkMode())
{
    // Parts store positions relative to their parent, so the walk adds each ancestor's corner. For
    // example, a ring at (0, 0) inside a seal at (100, 200) lands at (100, 200).
    for (const CBasicObj* p = obj.GetParent(); p; p = p->GetParent()) {
        offsetX_ += p->GetRect().left;
        offsetY_ += p->GetRect().top;
    }
    const Point origin = view.PageOrigin(obj.GetTopPage());
    originX_ = origin.x;
    originY_ = origin.y;
    const bool printing = dc.isPrinting() || view.IsPrinting() || view.IsPreviewing();
    inBlack_ = printing && view.PrintsTextInBlack();
}

ShapeCanvas::~ShapeCanvas()
{
    dc_.setPen(savedPen_);
    dc_.setBrush(savedBrush_);
    dc_.setBkMode(savedMode_);
}

bool ShapeCanvas::LeavesOut(const CBasicObj& obj, const ViewContext& view, const Surface& dc)
{
    return obj.GetNoPrint() != 0 && (dc.isPrinting() || view.IsPrinting() || view.IsPreviewing());
}

// The steps run in this order: the offset is added in units, the sum is clamped and converted to
// pixels, then the pixel origin is added and the result is held within plus or minus kMaxPixel,
// 16777216.
QPoint ShapeCanvas::Px(int64_t x, int64_t y) const
{
    const int64_t px = originX_ + view_.ToPixels(ClampUnits(offsetX_ + x));
    const int64_t py = originY_ + view_.ToPixels(ClampUnits(offsetY_ + y));
    // Pixel coordinates are kept where the rasteriser still counts exactly;
    // only absurd (damaged) geometry comes near the bound.
    return QPoint(static_cast<int>(std::clamp<int64_t>(px, -kMaxPixel, kMaxPixel)),
        static_cast<int>(std::clamp<int64_t>(py, -kMaxPixel, kMaxPixel)));
}

int ShapeCanvas::Len(int units) const
{
    return std::clamp(view_.ToPixels(units), -ShapeCanvas::kMaxPixel, ShapeCanvas::kMaxPixel);
}

Box ShapeCanvas::PxBox(const Rect& r) const
{
    const QPoint a = Px(r.left, r.top);
    const QPoint b = Px(r.right, r.bottom);
    return { a.x(), a.y(), b.x(), b.y() };
}

Pen ShapeCanvas::OutlinePen(const ShapeOutline& o) const
{
    return lineStylePen(o.style, o.width, LineColor(o.color), &scale_);
}

void ShapeCanvas::DrawArrowHeads(QPoint start, QPoint startNext, int startStyle, QPoint end, QPoint endPrev,
    int endStyle, const ShapeOutline& outline) const
{
    const ColorRef color = LineColor(outline.color);
    // Square marks are filled without touching the pen. Triangles and circles set both pen and
    // brush, which the destructor puts back.
    for (const ArrowHead& h : { ArrowHeadAt(start, startNext, startStyle, outline.width, scale_),
             ArrowHeadAt(end, endPrev, endStyle, outline.width, scale_) }) {
        switch (h.kind) {
        case ArrowHead::Kind::None:
            break;
        case ArrowHead::Kind::Triangle:
            dc_.setPen(Pen { LineStyle::Solid, 1, color });
            dc_.setBrush(Brush::solid(color));
            dc_.polygon(h.triangle);
            break;
        case ArrowHead::Kind::Square:
            dc_.fillRect(h.mark, Brush::solid(color));
            break;
        case ArrowHead::Kind::Circle:
            dc_.setPen(Pen { LineStyle::Solid, 1, color });
            dc_.setBrush(Brush::solid(color));
            dc_.ellipse(h.mark);
            break;
        }
    }
}

// An empty span stays empty, while (a, b, c) becomes (a, b, c, a).
std::vector<QPoint> ShapeCanvas::Closed(std::span<const QPoint> points)
{
    std::vector<QPoint> out(points.begin(), points.end());
    if (!out.empty())
        out.push_back(out.front());
    return out;
}

} // namespace mirel
