// Figures and regions: turned into device-space paths here, rendered (or
// added to the open path) by the surface.

#include "surface/surface.h"

#include <QPolygonF>
#include <cmath>

namespace mirel {
namespace {

// Selects the shape arcPath builds: an open arc, a pie closed through the centre, or a chord
// closed straight across between the arc ends.
enum ArcKind { kArc = 0, kPie = 1, kChord = 2 };

// Parametric angle (degrees, counter-clockwise, y up) at which the ray from
// the centre of `r` in direction (dx, dy) meets its ellipse.
double rayAngle(const QRectF& r, double dx, double dy)
{
    const double rx = r.width() / 2;
    const double ry = r.height() / 2;
    // Dividing each component by its radius maps the ellipse onto a unit circle, so atan2 yields
    // the parametric angle that arcTo expects; dy is negated because device y grows downward.
    // Example: in a 200×100 rectangle the ray (50, -50) gives atan2(1, 0.5), about 63.4°. A
    // degenerate rectangle or a zero-length ray gives 0.
    if (rx <= 0 || ry <= 0 || (dx == 0 && dy == 0))
        return 0;
    return std::atan2(-dy / ry, dx / rx) * 180.0 / M_PI;
}

} // namespace

// Each logical point is mapped to device space before the points are joined, and the fill rule
// follows the current polygon fill mode, so Alternate fills odd-even.
QPainterPath Surface::polyPath(std::span<const QPoint> points, bool close) const
{
    QPainterPath path;
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(points.size()));
    for (const QPoint& p : points)
        poly << toDevice(p);
    path.addPolygon(poly);
    if (close)
        path.closeSubpath();
    path.setFillRule(state_.fillMode == PolyFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    return path;
}

QRectF Surface::outlineRect(const Box& box) const
{
    // The outline runs along the outermost pixels of the box; an
    // inside-frame pen is pulled in so that all of its width stays inside.
    const Box n = box.normalized();
    // Right and bottom are exclusive, so the last pixel column and row are right - 1 and bottom -
    // 1. Example: an inside-frame pen of width 5 on a box from 0 to 10 gives l = t = 2 and r = b =
    // 9 - 2 = 7, so the line centred at 2 covers pixels 0 to 4 and the one centred at 7 covers 5
    // to 9.
    int l = n.left, t = n.top, r = n.right - 1, b = n.bottom - 1;
    const ResolvedPen pen = resolvePen(state_.pen);
    if (pen.insideFrame && pen.width > 1) {
        l += pen.width / 2;
        t += pen.width / 2;
        r -= (pen.width - 1) / 2;
        b -= (pen.width - 1) / 2;
        // A pen wider than the box makes the edges cross; they are made to meet in the middle so
        // the rectangle never turns inside out.
        if (r < l)
            l = r = (l + r) / 2;
        if (b < t)
            t = b = (t + b) / 2;
    }
    return QRectF(toDevice(QPoint(l, t)), toDevice(QPoint(r, b)));
}

void Surface::figure(const QPainterPath& area, const QPainterPath& outline, bool fill)
{
    // While a path bracket is open nothing is drawn: only the outline is appended to the open
    // path, as a subpath of its own.
    if (pathOpen()) {
        addToPath(outline, false);
        return;
    }
    // Fill is skipped for a hollow brush or an empty area, stroke for an invisible pen or an empty
    // outline, and nothing is rendered when both are skipped.
    const bool doFill = fill && !state_.brush.isHollow() && !area.isEmpty();
    const bool doStroke = resolvePen(state_.pen).visible && !outline.isEmpty();
    if (doFill || doStroke)
        renderPath(area, outline, doFill, doStroke);
}

void Surface::addToPath(const QPainterPath& p, bool connect)
{
    // With connect the new path is joined to the last subpath by a line; otherwise, or while the
    // path is still empty, it starts its own subpath.
    if (connect && path_.elementCount() > 0)
        path_.connectPath(p);
    else
        path_.addPath(p);
}

QPoint Surface::moveTo(QPoint p)
{
    const QPoint old = state_.position;
    state_.position = p;
    // Returns the previous position; inside an open path the move also starts a new subpath.
    if (pathOpen())
        path_.moveTo(toDevice(p));
    return old;
}

void Surface::lineTo(QPoint p)
{
    if (pathOpen()) {
        // A first lineTo into an empty path starts from the current position, since no moveTo has
        // been recorded there yet.
        if (path_.elementCount() == 0)
            path_.moveTo(toDevice(state_.position));
        path_.lineTo(toDevice(p));
    } else {
        QPainterPath outline;
        outline.moveTo(toDevice(state_.position));
        outline.lineTo(toDevice(p));
        figure({}, outline, false);
    }
    // The position advances in both branches, so the next lineTo continues from here.
    state_.position = p;
}

void Surface::polyline(std::span<const QPoint> points)
{
    // Fewer than two points make no line; polygons keep the same minimum, so a two-point polygon
    // is a closed there-and-back segment.
    if (points.size() < 2)
        return;
    figure({}, polyPath(points, false), false);
}

void Surface::polygon(std::span<const QPoint> points)
{
    if (points.size() < 2)
        return;
    const QPainterPath path = polyPath(points, true);
    figure(path, path, true);
}

void Surface::rectangle(const Box& box)
{
    const Box n = box.normalized();
    if (n.isEmpty())
        return;
    QPainterPath area;
    // The filled area reaches the box's exclusive right and bottom edges, while the outline from
    // outlineRect runs one pixel inside them.
    area.addRect(QRectF(toDevice(QPoint(n.left, n.top)), toDevice(QPoint(n.right, n.bottom))));
    QPainterPath outline;
    outline.addRect(outlineRect(n));
    figure(area, outline, true);
}

void Surface::roundRect(const Box& box, int ellipseWidth, int ellipseHeight)
{
    const Box n = box.normalized();
    if (n.isEmpty())
        return;
    // Corner ellipse sizes are full diameters of either sign; Qt takes radii, hence the absolute
    // value halved.
    const double rx = std::abs(ellipseWidth) / 2.0;
    const double ry = std::abs(ellipseHeight) / 2.0;
    QPainterPath area;
    area.addRoundedRect(QRectF(toDevice(QPoint(n.left, n.top)), toDevice(QPoint(n.right, n.bottom))), rx, ry);
    QPainterPath outline;
    outline.addRoundedRect(outlineRect(n), rx, ry);
    figure(area, outline, true);
}

void Surface::ellipse(const Box& box)
{
    const Box n = box.normalized();
    if (n.isEmpty())
        return;
    QPainterPath area;
    area.addEllipse(QRectF(toDevice(QPoint(n.left, n.top)), toDevice(QPoint(n.right, n.bottom))));
    QPainterPath outline;
    outline.addEllipse(outlineRect(n));
    figure(area, outline, true);
}

QPainterPath Surface::arcPath(const Box& box, QPoint start, QPoint end, int kind)
{
    // The start and end points only give directions from the centre of the outline rectangle; each
    // becomes an angle on the ellipse. The span is wrapped into (0, 360], so the arc always runs
    // counter-clockwise from start to end and equal angles give a full ellipse. Example: start at
    // 90° and end at 0° gives -90, raised to 270.
    if (box.normalized().isEmpty())
        return {};
    const QRectF r = outlineRect(box);
    const QPointF c = r.center();
    const QPointF s = toDevice(start) - c;
    const QPointF e = toDevice(end) - c;
    const double a0 = rayAngle(r, s.x(), s.y());
    double span = rayAngle(r, e.x(), e.y()) - a0;
    while (span <= 0)
        span += 360;
    while (span > 360)
        span -= 360;
    QPainterPath path;
    // A pie starts at the centre, so closing adds both radii; an arc or chord starts on the
    // ellipse, and closing a chord joins the two ends directly.
    if (kind == kPie) {
        path.moveTo(c);
        path.arcTo(r, a0, span);
        path.closeSubpath();
    } else {
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, span);
        if (kind == kChord)
            path.closeSubpath();
    }
    return path;
}

void Surface::arc(const Box& box, QPoint start, QPoint end)
{
    figure({}, arcPath(box, start, end, kArc), false);
}

void Surface::pie(const Box& box, QPoint start, QPoint end)
{
    const QPainterPath path = arcPath(box, start, end, kPie);
    figure(path, path, true);
}

void Surface::chord(const Box& box, QPoint start, QPoint end)
{
    const QPainterPath path = arcPath(box, start, end, kChord);
    figure(path, path, true);
}

void Surface::fillRect(const Box& box, const Brush& brush)
{
    // Uses the given brush instead of the current one, draws no outline and always copies.
    const Box n = box.normalized();
    if (n.isEmpty() || brush.isHollow())
        return;
    QPainterPath area;
    area.addRect(QRectF(toDevice(QPoint(n.left, n.top)), toDevice(QPoint(n.right, n.bottom))));
    renderFill(area, brush, BltOp::Copy);
}

void Surface::patBlt(const Box& box, BltOp op)
{
    const Box n = box.normalized();
    if (n.isEmpty())
        return;
    // With a hollow brush only the operations that use the brush are skipped; InvertDest,
    // Blackness and Whiteness still run.
    if (state_.brush.isHollow() && (op == BltOp::Copy || op == BltOp::Xor || op == BltOp::And || op == BltOp::Or))
        return;
    QPainterPath area;
    area.addRect(QRectF(toDevice(QPoint(n.left, n.top)), toDevice(QPoint(n.right, n.bottom))));
    renderFill(area, state_.brush, op);
}

// --- Regions ---

void Surface::fillRegion(const Region& region, const Brush& brush)
{
    if (region.isEmpty() || brush.isHollow())
        return;
    QPainterPath area;
    // Region coordinates reach device space by a shift by the surface origin alone.
    area.addRegion(region.qregion().translated(state_.origin));
    renderFill(area, brush, BltOp::Copy);
}

void Surface::frameRegion(const Region& region, const Brush& brush, int width, int height)
{
    if (region.isEmpty() || brush.isHollow() || width <= 0 || height <= 0)
        return;
    // The frame is what is left after taking away the part of the region
    // that stays inside it when shifted by the frame size in each direction.
    const QRegion& r = region.qregion();
    // A pixel stays in inner only if the pixels width to its left and right and height above and
    // below are in the region too. Example: for a 10×10 square with width 2 and height 1, inner
    // spans x 2 to 7 and y 1 to 8, so the frame is two columns on each side and one row at top and
    // bottom.
    const QRegion inner = r.intersected(r.translated(width, 0))
                              .intersected(r.translated(-width, 0))
                              .intersected(r.translated(0, height))
                              .intersected(r.translated(0, -height));
    QPainterPath area;
    area.addRegion(r.subtracted(inner).translated(state_.origin));
    renderFill(area, brush, BltOp::Copy);
}

void Surface::paintRegion(const Region& region)
{
    if (region.isEmpty() || state_.brush.isHollow())
        return;
    QPainterPath area;
    area.addRegion(region.qregion().translated(state_.origin));
    renderFill(area, state_.brush, BltOp::Copy);
}

void Surface::invertRegion(const Region& region)
{
    if (region.isEmpty())
        return;
    QPainterPath area;
    area.addRegion(region.qregion().translated(state_.origin));
    // Inversion ignores brushes; the solid brush only fills the argument.
    renderFill(area, Brush::solid(0), BltOp::InvertDest);
}

} // namespace mirel
