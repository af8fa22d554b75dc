#pragma once
// Drawing one shape: container units to pixels at the page's place in the
// view, whether the output is printed (and in black), and the two steps
// every shape draws with, fill and outline.
#include "graphics/shape_outline.h"
#include "model/basic_obj.h"
#include "model/view_context.h"
#include "surface/line_style_pen.h"
#include "surface/surface.h"

#include <QPoint>
#include <cstdint>
#include <span>
#include <vector>

namespace mirel {

class ShapeCanvas {
public:
    // Saves the pen, brush and background mode; the destructor gives them back.
    ShapeCanvas(const CBasicObj& obj, ViewContext& view, Surface& dc);
    ~ShapeCanvas();
    ShapeCanvas(const ShapeCanvas&) = delete;
    ShapeCanvas& operator=(const ShapeCanvas&) = delete;

    // True when the object is left out: marked not to print while the
    // output is printed or previewed.
    static bool LeavesOut(const CBasicObj& obj, const ViewContext& view, const Surface& dc);

    // A point in the object's container units, in view pixels.
    QPoint Px(int64_t x, int64_t y) const;
    QPoint Px(Point p) const { return Px(p.x, p.y); }
    // A rectangle in container units, in view pixels (not normalised).
    Box PxBox(const Rect& r) const;
    // A length in pixels, within what the rasteriser counts exactly.
    int Len(int units) const;
    static constexpr int kMaxPixel = 1 << 24;
    const UnitScale& Scale() const { return scale_; }
    ViewContext& View() const { return view_; }
    Surface& Dc() const { return dc_; }

    // Printing or previewing with black-and-white printing on: outlines
    // and arrow heads are black.
    bool InBlack() const { return inBlack_; }
    ColorRef LineColor(ColorRef c) const { return inBlack_ ? 0 : c; }
    // The pen of the outline rule; a null pen for style 5.
    Pen OutlinePen(const ShapeOutline& o) const;

    // Paints the area `figure` draws with the object's fill: the solid
    // colour unless noFill, then the hatch unless it is 99; no outline,
    // transparent background. A fill picture is the shape's own business.
    template <class Figure> void Fill(const CFilledObj& obj, Figure&& figure) const
    {
        const bool solid = obj.GetNoFill() == 0;
        const bool hatch = obj.GetHatchStyle() != CFilledObj::kNoHatch;
        if (!solid && !hatch)
            return;
        dc_.setPen(Pen::null());
        dc_.setBkMode(BkMode::Transparent);
        if (solid) {
            dc_.setBrush(Brush::solid(obj.GetFillColor()));
            figure();
        }
        if (hatch) {
            dc_.setBrush(Brush::hatched(obj.GetHatchStyle(), obj.GetHatchColor()));
            figure();
        }
    }
    // Draws what `figure` draws with `pen` and no brush; nothing for a null pen.
    template <class Figure> void Stroke(const Pen& pen, Figure&& figure) const
    {
        if (pen.style == LineStyle::Null)
            return;
        dc_.setPen(pen);
        dc_.setBrush(Brush::hollow());
        figure();
    }

    // The heads of a line or path: at `start` (whose neighbour on the line
    // is `startNext`) and at `end` (neighbour `endPrev`), in the line colour.
    void DrawArrowHeads(QPoint start, QPoint startNext, int startStyle, QPoint end, QPoint endPrev, int endStyle,
        const ShapeOutline& outline) const;

    // Points a polyline or polygon draws: the closed figure repeats its first point.
    static std::vector<QPoint> Closed(std::span<const QPoint> points);

private:
    ViewContext& view_;
    Surface& dc_;
    UnitScale scale_;
    int64_t originX_ = 0; // the container's top-left in view pixels ...
    int64_t originY_ = 0;
    int64_t offsetX_ = 0; // ... and in page units
    int64_t offsetY_ = 0;
    bool inBlack_ = false;
    Pen savedPen_;
    Brush savedBrush_;
    BkMode savedMode_;
};

} // namespace mirel
