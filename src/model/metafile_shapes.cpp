// Lines, curves, figures and fills of a metafile playing, in the
// surface's own figures.
#include "model/metafile_play_state.h"

#include <QBitmap>
#include <algorithm>
#include <cmath>

namespace mirel::metafile_play {

// ---------------------------------------------------------------- areas

// A polygon cut to a box (Sutherland-Hodgman, one side of the box at a
// time). Areas are made from polygons by scanning every row they span, so
// a polygon reaching far outside the picture would cost time and memory
// for rows nobody sees; inside the box the cut polygon covers exactly what
// the whole one covers.
std::vector<QPoint> CutToBox(const std::vector<QPoint>& ring, const Box& box)
{
    std::vector<QPointF> cur(ring.begin(), ring.end());
    std::vector<QPointF> next;
    const auto cut = [&](auto inside, auto cross) {
        next.clear();
        // Each pass keeps the vertices on the inside of one box side and adds the crossing point
        // for every edge that crosses it. An empty ring stays empty, because the loop never runs
        // and the modulo is never taken.
        for (size_t i = 0; i < cur.size(); ++i) {
            const QPointF a = cur[i];
            const QPointF b = cur[(i + 1) % cur.size()];
            const bool ina = inside(a), inb = inside(b);
            if (ina)
                next.push_back(a);
            if (ina != inb)
                next.push_back(cross(a, b));
        }
        cur.swap(next);
    };
    const double l = box.left, t = box.top, r = box.right, b = box.bottom;
    const auto atX = [](QPointF a, QPointF c, double x) {
        // atX and atY are only called for edges with one end inside and one outside, so the two x
        // (or y) values differ and the division is never by zero.
        return QPointF(x, a.y() + (c.y() - a.y()) * (x - a.x()) / (c.x() - a.x()));
    };
    const auto atY = [](QPointF a, QPointF c, double y) {
        return QPointF(a.x() + (c.x() - a.x()) * (y - a.y()) / (c.y() - a.y()), y);
    };
    // Example: the ring (-10,0), (10,0), (10,10) cut at l = 0 becomes (0,0), (10,0), (10,10),
    // (0,5). The last point is where the edge back to (-10,0) meets x = 0.
    cut([&](QPointF p) { return p.x() >= l; }, [&](QPointF a, QPointF c) { return atX(a, c, l); });
    cut([&](QPointF p) { return p.x() <= r; }, [&](QPointF a, QPointF c) { return atX(a, c, r); });
    cut([&](QPointF p) { return p.y() >= t; }, [&](QPointF a, QPointF c) { return atY(a, c, t); });
    cut([&](QPointF p) { return p.y() <= b; }, [&](QPointF a, QPointF c) { return atY(a, c, b); });
    std::vector<QPoint> out;
    out.reserve(cur.size());
    for (const QPointF& p : cur)
        out.push_back(p.toPoint());
    return out;
}

// The picture's box with a unit around it, so that edges on the box stay.
Box Margined(const Box& b)
{
    return Box { b.left - 1, b.top - 1, b.right + 1, b.bottom + 1 };
}

// ---------------------------------------------------------------- drawing

void Player::applyPen()
{
    Pen pen;
    // Only the low four bits carry the line style; the higher bits are ignored here.
    const int style = st_.pen.penStyle & 0x0F;
    switch (style) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        pen.style = style;
        break;
    case 7: // user style
        pen.style = LineStyle::Dash;
        break;
    case 8: // alternate
        pen.style = LineStyle::Dot;
        break;
    default:
        pen.style = LineStyle::Solid;
        break;
    }
    double w = st_.pen.penWidth;
    if (!st_.pen.cosmetic && w > 0)
        w *= std::sqrt(std::abs(xf_.determinant()));
    // Widths round to 1..10000, so a zero or tiny width still draws one pixel.
    pen.width = std::clamp(static_cast<int>(std::lround(w)), 1, 10000);
    pen.color = st_.pen.color;
    dc_.setPen(pen);
}

void Player::applyBrush()
{
    dc_.setBrush(st_.brush.brush);
    dc_.setBkColor(st_.bkColor);
    dc_.setBkMode(st_.bkMode);
}

void Player::charge(const QRect& bounds, bool filled)
{
    // The box is widened by one so that a zero-width line still covers a column. It is then cut to
    // the picture, because drawing outside the box costs nothing visible.
    const QRect cut = bounds.normalized().adjusted(0, 0, 1, 1).intersected(
        QRect(dest_.left, dest_.top, dest_.width(), dest_.height()));
    uint64_t pixels = 0;
    if (!cut.isEmpty()) {
        const uint64_t w = uint64_t(cut.width()), h = uint64_t(cut.height());
        // A filled figure costs its area and an outline only about its perimeter. For example,
        // 100×50 costs 5000 filled or 300 outlined, on top of kMetafileFigureCost.
        pixels = filled ? w * h : std::min(w * h, 2 * (w + h));
    }
    stats_.work += kMetafileFigureCost + pixels;
}

void Player::charge(const std::vector<QPoint>& pts, bool filled)
{
    if (pts.empty())
        return;
    int l = pts.front().x(), r = l, t = pts.front().y(), b = t;
    for (const QPoint& p : pts) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    charge(QRect(QPoint(l, t), QPoint(r, b)), filled);
}

bool Player::withinBudget()
{
    // overBudget is never cleared, so once any bound is passed, every later check also fails.
    if (stats_.records >= kMaxMetafileRecords || stats_.work > kMetafileWorkBudget)
        stats_.overBudget = true;
    if (stats_.overBudget)
        stats_.stopped = true;
    return !stats_.overBudget;
}

std::vector<QPoint> Player::mapped(const std::vector<QPointF>& pts) const
{
    std::vector<QPoint> d;
    d.reserve(pts.size());
    for (const QPointF& p : pts)
        d.push_back(map(p));
    return d;
}

void Player::polyline(const std::vector<QPointF>& pts)
{
    // A single point or an empty list draws nothing and is not charged.
    if (pts.size() < 2)
        return;
    const std::vector<QPoint> d = mapped(pts);
    charge(d, false);
    applyPen();
    dc_.polyline(d);
}

void Player::polygon(const std::vector<QPointF>& pts)
{
    if (pts.size() < 2)
        return;
    const std::vector<QPoint> d = mapped(pts);
    // Only a fill the brush actually paints is charged for its area.
    charge(d, !st_.brush.brush.isHollow());
    applyPen();
    applyBrush();
    applyFill();
    dc_.polygon(d);
}

void Player::polyBezier(const std::vector<QPointF>& pts, bool fromCurrent)
{
    // Flattened here: the surface draws lines; inside a path the flattened
    // figure is what a later fill or stroke needs.
    std::vector<QPointF> all;
    if (fromCurrent)
        all.push_back(st_.position);
    all.insert(all.end(), pts.begin(), pts.end());
    // A Bézier needs a start point and three more points. Points after the last full group of
    // three are ignored.
    if (all.size() < 4)
        return;
    // Control points are mapped before flattening, so the curve is flattened at device resolution.
    QPainterPath path(xf_.map(all[0]));
    size_t i = 1;
    for (; i + 2 < all.size(); i += 3)
        path.cubicTo(xf_.map(all[i]), xf_.map(all[i + 1]), xf_.map(all[i + 2]));
    std::vector<QPoint> d;
    for (const QPolygonF& poly : path.toSubpathPolygons())
        for (const QPointF& p : poly)
            d.push_back(QPoint(static_cast<int>(std::lround(std::clamp(p.x(), -kMaxCoordinate, kMaxCoordinate))),
                static_cast<int>(std::lround(std::clamp(p.y(), -kMaxCoordinate, kMaxCoordinate)))));
    if (fromCurrent)
        st_.position = all[i - 1];
    if (d.empty()) // every point was refused (not finite)
        return;
    charge(d, false);
    applyPen();
    if (fromCurrent && dc_.pathOpen()) {
        // In an open path the first flattened point is the current position already, so the figure
        // continues from it with line segments.
        for (size_t k = 1; k < d.size(); ++k)
            dc_.lineTo(d[k]);
        return;
    }
    // Outside a path with fromCurrent, the surface's current position is moved first and then left
    // at the curve's end, as the records that draw from the current point require.
    if (fromCurrent)
        dc_.moveTo(d.front());
    dc_.polyline(d);
    if (fromCurrent)
        dc_.moveTo(d.back());
}

void Player::polyPolygon(const std::vector<QPointF>& pts, const std::vector<uint32_t>& counts, bool closed)
{
    size_t at = 0;
    if (closed) {
        // One area with every polygon, so that holes come out under the
        // alternate fill mode.
        QPainterPath area;
        area.setFillRule(st_.fillMode == PolyFillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
        std::vector<std::vector<QPoint>> rings;
        for (uint32_t n : counts) {
            std::vector<QPoint> ring;
            // A count that asks for more points than remain takes only those that are left, and a
            // ring of fewer than two points is dropped.
            for (uint32_t k = 0; k < n && at < pts.size(); ++k, ++at)
                ring.push_back(map(pts[at]));
            if (ring.size() >= 2)
                rings.push_back(std::move(ring));
        }
        if (rings.empty())
            return;
        for (const auto& ring : rings)
            charge(ring, !st_.brush.brush.isHollow());
        applyBrush();
        applyFill();
        if (!st_.brush.brush.isHollow()) {
            Region region;
            bool first = true;
            for (const auto& ring : rings) {
                Region r = Region::polygon(CutToBox(ring, Margined(dest_)), st_.fillMode);
                if (first)
                    region = r;
                else
                    region.combine(
                        r, st_.fillMode == PolyFillMode::Winding ? Region::Combine::Or : Region::Combine::Xor);
                first = false;
            }
            dc_.fillRegion(region, st_.brush.brush);
        }
        // The pen is set only after the fill so that the outlines are drawn on top of it.
        applyPen();
        for (auto ring : rings) {
            // Each ring is closed by hand because it is drawn as a polyline.
            ring.push_back(ring.front());
            dc_.polyline(ring);
        }
        return;
    }
    for (uint32_t n : counts) {
        std::vector<QPointF> line;
        // Unclosed groups draw each point run as its own polyline.
        for (uint32_t k = 0; k < n && at < pts.size(); ++k, ++at)
            line.push_back(pts[at]);
        polyline(line);
    }
}

void Player::rectangle(double l, double t, double r, double b, double rw, double rh)
{
    applyPen();
    applyBrush();
    if (axisAligned()) {
        Box box = mapBox(l, t, r, b);
        charge(QRect(box.left, box.top, box.width(), box.height()), !st_.brush.brush.isHollow());
        if (rw > 0 || rh > 0)
            dc_.roundRect(
                box, static_cast<int>(std::lround(rw * scaleX())), static_cast<int>(std::lround(rh * scaleY())));
        else
            dc_.rectangle(box);
        return;
    }
    // Under rotation or shear the corners become a polygon, and any corner rounding plays no part.
    polygon({ QPointF(l, t), QPointF(r, t), QPointF(r, b), QPointF(l, b) });
}

void Player::ellipse(double l, double t, double r, double b)
{
    applyPen();
    applyBrush();
    if (axisAligned()) {
        const Box box = mapBox(l, t, r, b);
        charge(QRect(box.left, box.top, box.width(), box.height()), !st_.brush.brush.isHollow());
        dc_.ellipse(box);
        return;
    }
    QPainterPath p;
    // Under rotation or shear the ellipse is flattened in logical units and drawn as a polygon,
    // which then maps each point.
    p.addEllipse(QRectF(QPointF(l, t), QPointF(r, b)));
    const QList<QPolygonF> polys = p.toSubpathPolygons();
    if (!polys.isEmpty())
        polygon(std::vector<QPointF>(polys.front().begin(), polys.front().end()));
}

void Player::arcFigure(int kind, double l, double t, double r, double b, QPointF start, QPointF end)
{
    applyPen();
    applyBrush();
    const Box box = mapBox(l, t, r, b);
    // Kind 0 is an arc, 1 a chord and anything else a pie. Only chords and pies are charged as
    // filled.
    charge(QRect(box.left, box.top, box.width(), box.height()), kind != 0 && !st_.brush.brush.isHollow());
    QPoint s = map(start), e = map(end);
    // The surface runs counter-clockwise on the screen; a mapping that
    // flips one axis turns the metafile's direction round.
    if (xf_.determinant() < 0)
        std::swap(s, e);
    if (kind == 0)
        dc_.arc(box, s, e);
    else if (kind == 1)
        dc_.chord(box, s, e);
    else
        dc_.pie(box, s, e);
}

void Player::polyDraw(Bytes r, bool wide)
{
    const size_t size = r.d.size();
    const size_t each = wide ? 8 : 4;
    const uint32_t n = r.u32(24);
    // Each point needs its coordinates plus one type byte, so n cannot exceed (size - 28) / (each
    // + 1). For example, 48 bytes with 32-bit points allow 2 points.
    if (size < 28 || n > (size - 28) / (each + 1)) {
        ++stats_.skipped;
        return;
    }
    const std::vector<QPointF> pts = wide ? points32(r, 28, n) : points16(r, 28, n);
    const size_t typesAt = 28 + each * n;
    // Point kinds: 6 move, 2 line, 4 Bézier (in threes); bit 0 closes the
    // figure. A list that breaks these rules draws nothing.
    constexpr uint8_t kMove = 6, kLine = 2, kBezier = 4;
    // The whole type list is checked before anything is drawn, so a malformed list skips the
    // record instead of leaving part of a figure.
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t t = r.u8(typesAt + i) & ~1u;
        if (t == kBezier) {
            if (i + 2 >= n || (r.u8(typesAt + i + 1) & ~1u) != kBezier || (r.u8(typesAt + i + 2) & ~1u) != kBezier) {
                ++stats_.skipped;
                return;
            }
            i += 2;
        } else if (t != kMove && t != kLine) {
            ++stats_.skipped;
            return;
        }
    }
    {
        std::vector<QPoint> onDevice;
        onDevice.reserve(pts.size());
        for (const QPointF& p : pts)
            onDevice.push_back(map(p));
        // The points are mapped and charged before drawing, since the budget is counted on device
        // pixels.
        charge(onDevice, false);
    }
    applyPen();
    const bool inPath = dc_.pathOpen();
    QPointF at = st_.position, figure = st_.position;
    dc_.moveTo(map(at));
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t kind = r.u8(typesAt + i);
        QPointF to = pts[i];
        if ((kind & ~1u) == kMove) {
            dc_.moveTo(map(to));
            figure = to;
        } else if ((kind & ~1u) == kLine) {
            dc_.lineTo(map(to));
        } else {
            // A curve starts from the current point, `at`, and uses the next three points; it is
            // flattened in logical units and each flattened point is mapped.
            QPainterPath curve(at);
            curve.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
            i += 2;
            to = pts[i];
            const QPolygonF flat = curve.toSubpathPolygons().value(0);
            for (qsizetype k = 1; k < flat.size(); ++k)
                dc_.lineTo(map(flat[k]));
        }
        at = to;
        // After a Bézier, `i` points to its last point, so its close bit is the one tested. Close
        // bits on move points are ignored.
        if ((r.u8(typesAt + i) & 1) && (kind & ~1u) != kMove) {
            if (inPath) {
                dc_.closeFigure();
            } else {
                // Outside a path, a figure is closed by drawing a line back to its last move
                // point; inside a path, the surface closes the figure.
                dc_.lineTo(map(figure));
            }
            at = figure;
            dc_.moveTo(map(at));
        }
    }
    st_.position = at;
}

void Player::angleArc(QPointF centre, double radius, double start, double sweep)
{
    // A line from the current position to the arc's start, then the arc,
    // counter-clockwise for a positive sweep; at most ten turns.
    radius = std::min(radius, kMaxCoordinate);
    // The sweep is held to ten turns. Drawing uses one step per 5 degrees, so a 90-degree sweep
    // takes 18 steps and draws 19 points, and the most is 720 steps.
    sweep = std::clamp(sweep, -3600.0, 3600.0);
    const int steps = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / 5)), 1, 720);
    {
        const QPoint c = map(centre);
        // On the device the radius is held to the clamped coordinates too:
        // a tiny picture's large scale would carry it beyond int.
        const int rad = static_cast<int>(std::lround(std::min(radius * std::max(scaleX(), scaleY()), kMaxCoordinate)));
        // The charged box is the full circle around the centre, taken at the larger of the two
        // scales.
        charge(QRect(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad), false);
    }
    applyPen();
    // Inside a path the line joins from the path's current point; outside, it starts from the
    // player's current position.
    if (!dc_.pathOpen())
        dc_.moveTo(map(st_.position));
    QPointF p;
    for (int k = 0; k <= steps; ++k) {
        const double angle = (start + sweep * k / steps) * M_PI / 180;
        // The sine is negated so that a positive sweep turns counter-clockwise when logical y
        // grows downward.
        p = centre + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
        dc_.lineTo(map(p));
    }
    st_.position = p;
}

void Player::floodFill(QPointF at, ColorRef colour, bool sameColour)
{
    // The area reached from the point: pixels of `colour` (sameColour), or
    // every pixel up to a border of `colour`; read back from what is drawn
    // so far within the picture's box, which bounds the work.
    constexpr int kMaxFloodFills = 64;
    // A hollow brush has nothing to fill, and at most 64 fills are done in one playing, since each
    // reads pixels back.
    if (st_.brush.brush.isHollow() || ++floodFills_ > kMaxFloodFills)
        return;
    const Box clip = dc_.clipBox();
    const Box area { std::max(dest_.left, clip.left), std::max(dest_.top, clip.top), std::min(dest_.right, clip.right),
        std::min(dest_.bottom, clip.bottom) };
    // The fill works only within both the picture and the clip, and an area over 4096×4096 pixels
    // is refused.
    if (area.isEmpty() || int64_t(area.width()) * area.height() > int64_t(4096) * 4096)
        return;
    charge(QRect(area.left, area.top, area.width(), area.height()), true);
    const QImage seen = dc_.readImage(area).convertToFormat(QImage::Format_RGB32);
    if (seen.isNull() || seen.width() != area.width() || seen.height() != area.height())
        return;
    const QPoint start = map(at) - QPoint(area.left, area.top);
    if (!seen.rect().contains(start))
        return;
    // A ColorRef has red in its low byte, so its bytes are reordered into the image's RGB order.
    const QRgb target = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    // With sameColour, a pixel of the target colour is inside. Otherwise any pixel not of the
    // border colour is inside.
    auto inside = [&](int x, int y) { return ((seen.pixel(x, y) & 0xFFFFFF) == (target & 0xFFFFFF)) == sameColour; };
    if (!inside(start.x(), start.y()))
        return;
    QImage reached(seen.size(), QImage::Format_Mono);
    // Index 1 black: the bits a bitmap region takes in.
    reached.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    reached.fill(0);
    std::vector<QPoint> todo { start };
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        // One row's run from p, then the rows above and below it.
        int l = p.x(), rgt = p.x();
        if (reached.pixelIndex(l, p.y()) || !inside(l, p.y()))
            continue;
        // Each popped point grows into the whole run of fillable, unreached pixels in its row.
        while (l > 0 && !reached.pixelIndex(l - 1, p.y()) && inside(l - 1, p.y()))
            --l;
        while (rgt + 1 < seen.width() && !reached.pixelIndex(rgt + 1, p.y()) && inside(rgt + 1, p.y()))
            ++rgt;
        for (int x = l; x <= rgt; ++x) {
            reached.setPixel(x, p.y(), 1);
            for (int dy : { -1, 1 }) {
                const int y = p.y() + dy;
                // In the rows above and below, only the first pixel of each fillable run is
                // pushed, so the stack gets one seed per run rather than one per pixel.
                if (y >= 0 && y < seen.height() && !reached.pixelIndex(x, y) && inside(x, y)
                    && (x == l || reached.pixelIndex(x - 1, y) || !inside(x - 1, y)))
                    todo.emplace_back(x, y);
            }
        }
    }
    // The bitmap region is built in the area's own coordinates, then moved back to the surface's
    // coordinates.
    const QRegion region = QRegion(QBitmap::fromImage(reached)).translated(area.left, area.top);
    dc_.fillRegion(Region(region), st_.brush.brush);
}

void Player::patFill(QRectF r, uint32_t rop)
{
    // The rectangle is mapped as a box even under rotation.
    const Box box = mapBox(r.left(), r.top(), r.right(), r.bottom());
    charge(QRect(box.left, box.top, box.width(), box.height()), true);
    // The charge is made before the raster operation is checked, so an unsupported operation still
    // costs work.
    switch (rop) {
    case 0x00000042: // blackness
        dc_.fillRect(box, Brush::solid(0));
        break;
    case 0x00FF0062: // whiteness
        dc_.fillRect(box, Brush::solid(0xFFFFFF));
        break;
    case 0x00F00021: // pattern copy
        if (!st_.brush.brush.isHollow())
            dc_.fillRect(box, st_.brush.brush);
        break;
    // Every other raster operation draws nothing.
    default:
        break;
    }
}

} // namespace mirel::metafile_play
