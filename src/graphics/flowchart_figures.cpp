/*
 * Draws the flowchart figures known by shape type, in two families. Rectangle symbols are built
 * from the object's box alone by DrawRectSymbol. Point figures are lists of index ranges into the
 * object's stored points, each drawn by DrawPointFigure as a filled polygon, a polyline or a
 * smoothed curve. IsFlowchartFigure reports whether a type belongs to either family, and
 * DrawFlowchartFigure dispatches to the matching one, returning false without drawing for any
 * other type.
 */
#include "graphics/flowchart_figures.h"

#include "graphics/shape_canvas.h"
#include "graphics/shape_geometry.h"
#include "graphics/solid_figures.h"
#include "model/filled_obj.h"
#include "surface/surface.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace mirel {

namespace {

// Points first .. last of the object, or none when it holds fewer.
std::span<const QPoint> Run(std::span<const QPoint> points, size_t first, size_t last)
{
    // A range reaching past the stored points yields nothing rather than a shortened run: with 10
    // points, the part 4 … 13 is dropped whole.
    if (last >= points.size() || first > last)
        return {};
    return points.subspan(first, last - first + 1);
}

// The parts of a figure made of the stored points.
struct PointFigure {
    struct Part {
        size_t first, last;
        enum Kind { Segments, FilledPolygon, Curve } kind;
    };
    std::vector<Part> parts;
};

// Each part names an inclusive index range and how to draw it; the order of the parts is the order
// they are drawn within their pass. Unknown types give no parts, which IsFlowchartFigure relies
// on.
PointFigure FigureOf(int shapeType)
{
    using P = PointFigure::Part;
    switch (shapeType) {
    case 112:
    case 113:
        return { { { 0, 4, P::FilledPolygon }, { 5, 6, P::Segments }, { 7, 8, P::Segments } } };
    case 114:
        return { { { 0, 3, P::Segments }, { 4, 13, P::Curve } } };
    case 115:
        return { { { 0, 3, P::Segments }, { 4, 8, P::Segments }, { 9, 13, P::Segments }, { 14, 23, P::Curve } } };
    case 122:
        return { { { 0, 1, P::Segments }, { 2, 3, P::Segments }, { 4, 20, P::Curve }, { 21, 37, P::Curve } } };
    case 125:
    case 126:
        return { { { 0, 3, P::FilledPolygon }, { 4, 7, P::FilledPolygon } } };
    case 204:
        return { { { 0, 4, P::FilledPolygon }, { 5, 9, P::FilledPolygon }, { 10, 17, P::FilledPolygon } } };
    case 211:
        return { { { 0, 3, P::Segments }, { 10, 16, P::Segments }, { 4, 9, P::Curve }, { 17, 25, P::Curve } } };
    default:
        return {};
    }
}

void DrawPointFigure(const ShapeCanvas& c, const CFilledObj& obj, const PointFigure& figure,
    std::span<const QPoint> points, const Pen& pen)
{
    Surface& dc = c.Dc();
    // The filled polygons first, so that every line lies over the fills.
    for (const PointFigure::Part& part : figure.parts)
        if (part.kind == PointFigure::Part::FilledPolygon)
            if (const std::span<const QPoint> run = Run(points, part.first, part.last); run.size() >= 3)
                c.Fill(obj, [&] { dc.polygon(run); });
    // All lines go in one stroke. Filled polygons are outlined here too, as polylines of their
    // points, and runs of fewer than two points are skipped.
    c.Stroke(pen, [&] {
        for (const PointFigure::Part& part : figure.parts) {
            const std::span<const QPoint> run = Run(points, part.first, part.last);
            if (run.size() < 2)
                continue;
            if (part.kind == PointFigure::Part::Curve) {
                // Curve parts are smoothed through their points by CatmullRom before drawing.
                const std::vector<QPoint> curve = CatmullRom(run, false);
                dc.polyline(curve);
            } else {
                dc.polyline(run);
            }
        }
    });
}

// Points along the half of the ellipse in `box` that faces left (from its
// top down to its bottom) or right (from its bottom up to its top).
std::vector<QPoint> HalfEllipse(const Box& box, bool leftHalf)
{
    // 24 steps of 7.5 degrees give 25 points; e.g. box (0,0,100,50), left half: (50,0) at the
    // start, (0,25) at step 12, (50,50) at the end.
    constexpr int kSteps = 24;
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double rx = box.width() / 2.0, ry = box.height() / 2.0;
    std::vector<QPoint> pts;
    pts.reserve(kSteps + 1);
    for (int i = 0; i <= kSteps; ++i) {
        // From the top (angle -90 degrees) round through the left or right.
        const double a = -std::numbers::pi / 2 + std::numbers::pi * i / kSteps;
        const double x = leftHalf ? cx - rx * std::cos(a) : cx + rx * std::cos(a);
        const double y = leftHalf ? cy + ry * std::sin(a) : cy - ry * std::sin(a);
        pts.emplace_back(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    return pts;
}

void DrawRectSymbol(const ShapeCanvas& c, const CFilledObj& obj, int shapeType, const Box& box, const Pen& pen)
{
    Surface& dc = c.Dc();
    const int l = box.left, t = box.top, r = box.right, b = box.bottom;
    // m, the shorter side, sizes the ends so they stay round on wide or tall boxes.
    const int m = std::min(box.width(), box.height());
    const int mid = t + box.height() / 2;
    switch (shapeType) {
    case 134:   // display: slanted left end, round right end
    case 135: { // delay: straight left end, round right end
        // E.g. box 0 … 200 by 0 … 80: m is 80, the round end spans x 160 … 200, endX is 180 (the
        // end's centre) and the slant of 134 is 20.
        const Box end { r - m / 2, t, r, b };
        const int slant = shapeType == 134 ? m / 4 : 0;
        const int endX = r - m / 4;
        std::vector<QPoint> body;
        if (shapeType == 134)
            body = { { l, mid }, { l + slant, t }, { endX, t }, { endX, b }, { l + slant, b } };
        else
            body = { { l, t }, { endX, t }, { endX, b }, { l, b } };
        // The body and the whole end ellipse are filled; the stroke then traces only the outer
        // edges and the right half of the end, so no seam shows at endX.
        c.Fill(obj, [&] {
            dc.polygon(body);
            dc.ellipse(end);
        });
        c.Stroke(pen, [&] {
            if (shapeType == 134) {
                const QPoint upper[] = { { endX, t }, { l + slant, t }, { l, mid }, { l + slant, b }, { endX, b } };
                dc.polyline(upper);
            } else {
                const QPoint edges[] = { { endX, t }, { l, t }, { l, b }, { endX, b } };
                dc.polyline(edges);
            }
            dc.polyline(HalfEllipse(end, false));
        });
        return;
    }
    case 130:   // a lying cylinder
    case 212: { // the same with a hollow right end
        // The ends are ellipses 2/5 of m wide; with m 80, d is 32, and the straight band runs
        // between their centres, x0 = l + 16 and x1 = r - 16.
        const int d = m * 2 / 5;
        const Box left { l, t, l + d, b };
        const Box right { r - d, t, r, b };
        const int x0 = l + d / 2, x1 = r - d / 2;
        c.Fill(obj, [&] {
            dc.ellipse(left);
            if (shapeType == 130) {
                dc.ellipse(right);
                dc.rectangle({ x0, t, x1, b });
            } else {
                // The band up to the left half of the right end.
                std::vector<QPoint> band { { x0, t } };
                const std::vector<QPoint> hollow = HalfEllipse(right, true);
                band.insert(band.end(), hollow.begin(), hollow.end());
                band.emplace_back(x0, b);
                dc.polygon(band);
            }
        });
        // Of the left end only its left half is stroked; the right end is stroked whole for 130
        // and only its left half for 212.
        c.Stroke(pen, [&] {
            if (shapeType == 130) {
                dc.ellipse(right);
            } else {
                dc.polyline(HalfEllipse(right, true));
            }
            dc.moveTo({ x0, t });
            dc.lineTo({ x1, t });
            dc.moveTo({ x0, b });
            dc.lineTo({ x1, b });
            dc.polyline(HalfEllipse(left, true));
        });
        return;
    }
    case 132: { // the standing cylinder of the figures in a rectangle (depth 40 % of m)
        std::vector<Brush> brushes;
        // The solid fill goes first and the hatch over it; with neither, the body is drawn
        // unfilled.
        if (obj.GetNoFill() == 0)
            brushes.push_back(Brush::solid(obj.GetFillColor()));
        if (obj.GetHatchStyle() != CFilledObj::kNoHatch)
            brushes.push_back(Brush::hatched(obj.GetHatchStyle(), obj.GetHatchColor()));
        DrawSolidBody(dc, SolidBody::Cylinder, box, pen, brushes);
        return;
    }
    default:
        return;
    }
}

bool IsRectSymbol(int shapeType)
{
    return shapeType == 130 || shapeType == 132 || shapeType == 134 || shapeType == 135 || shapeType == 212;
}

} // namespace

bool IsFlowchartFigure(int shapeType)
{
    return IsRectSymbol(shapeType) || !FigureOf(shapeType).parts.empty();
}

bool DrawFlowchartFigure(const ShapeCanvas& c, const CFilledObj& obj, int shapeType, const Box& box,
    std::span<const QPoint> points, const Pen& pen)
{
    if (IsRectSymbol(shapeType)) {
        // Rectangle symbols use only the normalized box, never the stored points.
        DrawRectSymbol(c, obj, shapeType, box.normalized(), pen);
        return true;
    }
    const PointFigure figure = FigureOf(shapeType);
    if (figure.parts.empty())
        return false;
    // Point figures use only the points; the box is not read.
    DrawPointFigure(c, obj, figure, points, pen);
    return true;
}

} // namespace mirel
