/*
 * Stores, copies, hit-tests and draws the figures that fill the object's rectangle. Serialize
 * writes the base and fill, then the shape type and the two corner values, then the outline, wrap
 * and name by schema, and reading follows the same order. IntersectsRect and Draw both switch on
 * the shape type, the first in model units and the second in pixels from the ShapeCanvas, so a new
 * type needs a case in each. Unknown types draw and hit as plain rectangles.
 */
#include "graphics/draw_rect.h"

#include "graphics/shape_canvas.h"
#include "graphics/shape_geometry.h"
#include "graphics/solid_figures.h"
#include "model/archive.h"
#include "model/view_context.h"

#include <algorithm>
#include <cstdint>
#include <vector>

MIREL_IMPLEMENT_CLASS(CDrawRect, &CFilledObj::kClass, 2002)

using mirel::Box;
using mirel::Point;
using mirel::Rect;

void CDrawRect::Serialize(mirel::Archive& ar)
{
    const uint32_t schema = mirel::RecordSchema(ar, kClass);
    SerializeBase(ar);
    SerializeFill(ar);
    mirel::Field(ar, shapeType_);
    mirel::Field(ar, cornerX_);
    mirel::Field(ar, cornerY_);
    SerializeOutlineWrapName(ar, schema);
}

void CDrawRect::CopyFrom(const CBasicObj& other)
{
    NamedFilledShape::CopyFrom(other);
    // Own fields are taken only from another CDrawRect; from other classes only the base part is
    // copied.
    if (const auto* o = mirel::DynamicCast<CDrawRect>(&other)) {
        shapeType_ = o->shapeType_;
        cornerX_ = o->cornerX_;
        cornerY_ = o->cornerY_;
    }
}

namespace {
// Copies the model rectangle into a Box without conversion, so the hit tests stay in model units
// like the click point.
Box UnitBox(const Rect& r)
{
    return { r.left, r.top, r.right, r.bottom };
}
} // namespace

bool CDrawRect::IntersectsRect(const Rect& r, const ViewContext* view) const
{
    const Rect n = r.Normalized();
    // A selection rectangle larger than one unit is tested against the bound rectangle only; the
    // shape is not consulted.
    if (int64_t(n.right) - n.left > 1 || int64_t(n.bottom) - n.top > 1)
        return CBasicObj::IntersectsRect(n, view);
    const int tol = mirel::HitTolerance(view);
    // Quick rejection: a click farther than the tolerance plus one from the bound rectangle cannot
    // touch any figure.
    if (!CBasicObj::IntersectsRect(n.Inflated(tol + 1), view))
        return false;
    const Rect b = GetRect();
    const QPoint p(n.left, n.top);
    switch (shapeType_) {
    case Diagonal:
        return mirel::DistanceToSegment(p, { b.left, b.top }, { b.right, b.bottom }) <= tol;
    case Ellipse:
        return mirel::PointInEllipse(p, UnitBox(b), tol);
    case Star5:
    case Star4: {
        const std::vector<QPoint> star = mirel::StarPoints(UnitBox(b), shapeType_ == Star5 ? 5 : 4);
        return mirel::PointInPolygon(p, star) || mirel::NearPath(p, star, true, tol);
    }
    case Cross: {
        // The cross is built from the stored corner insets in model units, while Draw converts
        // them to pixels.
        const std::vector<QPoint> cross = mirel::CrossPoints(UnitBox(b), cornerX_, cornerY_);
        return mirel::PointInPolygon(p, cross) || mirel::NearPath(p, cross, true, tol);
    }
    default:
        // Plain and rounded rectangles and the solid bodies hit anywhere within the rectangle
        // widened by the tolerance.
        return CBasicObj::IntersectsRect(n.Inflated(tol), view);
    }
}

void CDrawRect::Draw(ViewContext& view, Surface& dc) const
{
    if (mirel::ShapeCanvas::LeavesOut(*this, view, dc))
        return;
    {
        mirel::ShapeCanvas c(*this, view, dc);
        const Box box = c.PxBox(GetRect()).normalized();
        const mirel::Pen pen = c.OutlinePen(outline_);
        // Fills first and then strokes the same figure, so the outline lies over the fill.
        auto fillAndOutline = [&](auto&& figure) {
            c.Fill(*this, figure);
            c.Stroke(pen, figure);
        };
        switch (shapeType_) {
        case RoundRect:
            fillAndOutline([&] { dc.roundRect(box, c.Len(cornerX_), c.Len(cornerY_)); });
            break;
        case Ellipse:
            fillAndOutline([&] { dc.ellipse(box); });
            break;
        case Diagonal:
            c.Stroke(pen, [&] {
                dc.moveTo({ box.left, box.top });
                dc.lineTo({ box.right, box.bottom });
            });
            break;
        case Cross: {
            const std::vector<QPoint> pts = mirel::CrossPoints(box, c.Len(cornerX_), c.Len(cornerY_));
            fillAndOutline([&] { dc.polygon(pts); });
            break;
        }
        case Star5:
        case Star4: {
            const std::vector<QPoint> pts = mirel::StarPoints(box, shapeType_ == Star5 ? 5 : 4);
            fillAndOutline([&] { dc.polygon(pts); });
            break;
        }
        case Cylinder:
        case Cube:
        case Cone:
        case Pyramid: {
            // Solid bodies always show their edges: a solid pen 2 units wide
            // (4 and 8 for the two- and three-pixel styles).
            const int units = outline_.style == mirel::LineStyle::TwoPixelSolid ? 4
                : outline_.style == mirel::LineStyle::ThreePixelSolid           ? 8
                                                                                : 2;
            const mirel::Pen bodyPen { mirel::LineStyle::Solid, std::max(1, c.Len(units)),
                c.LineColor(outline_.color) };
            // The solid fill goes first and the hatch over it; with neither, the body is drawn
            // unfilled.
            std::vector<mirel::Brush> brushes;
            if (noFill_ == 0)
                brushes.push_back(mirel::Brush::solid(fillColor_));
            if (hatchStyle_ != kNoHatch)
                brushes.push_back(mirel::Brush::hatched(hatchStyle_, hatchColor_));
            const mirel::SolidBody body = shapeType_ == Cylinder ? mirel::SolidBody::Cylinder
                : shapeType_ == Cube                             ? mirel::SolidBody::Cube
                : shapeType_ == Cone                             ? mirel::SolidBody::Cone
                                                                 : mirel::SolidBody::Pyramid;
            mirel::DrawSolidBody(dc, body, box, bodyPen, brushes);
            break;
        }
        default: // the plain rectangle, and types this version does not know
            // The plain rectangle is only stroked here, never filled; composite styles draw their
            // own multi-line frame.
            if (mirel::isCompositeLineStyle(outline_.style))
                mirel::drawCompositeFrame(dc, box, outline_.style, c.LineColor(outline_.color), &c.Scale());
            else
                c.Stroke(pen, [&] { dc.rectangle(box); });
            break;
        }
    }
    CBasicObj::Draw(view, dc);
}
