/*
 * Plays EMF+ records taken from metafile comments onto a Surface. Play splits one comment's data
 * into records and hands each to record, which takes the header's dpi and dual flag, keeps brush,
 * pen, path and font objects in 64-slot tables, tracks the world and page transforms, and draws.
 * Each drawing maps its coordinates through deviceTransform: world transform, then page unit and
 * scale, then toDest. Opaque fills use the surface's own figures; translucent fills, pen outlines
 * and path fills go through DrawThroughLayer, which charges one pixel budget for the whole
 * playing. Nothing is drawn before a header, nor at all in a dual metafile.
 */
#include "model/emf_plus.h"

#include "model/little_endian.h"
#include "surface/surface.h"

#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace mirel {

namespace {

// Little-endian reads that give 0 outside the data; floats are held to the
// range of drawings.
struct Data : LittleEndianBytes {
    // Values read as floats are held to ±1e7 before any mapping or multiplication uses them.
    double f32(size_t off) const
    {
        // Coordinates beyond this are damage, not drawings.
        return std::clamp<double>(LittleEndianBytes::f32(off), -1e7, 1e7);
    }
};

constexpr uint16_t kHeader = 0x4001;
constexpr uint16_t kObject = 0x4008;
constexpr uint16_t kClear = 0x4009;
constexpr uint16_t kFillRects = 0x400A;
constexpr uint16_t kDrawRects = 0x400B;
constexpr uint16_t kDrawLines = 0x400D;
constexpr uint16_t kDrawEllipse = 0x400F;
constexpr uint16_t kFillPath = 0x4014;
constexpr uint16_t kDrawPath = 0x4015;
constexpr uint16_t kDrawString = 0x401C;
constexpr uint16_t kFillPolygon = 0x400C;
constexpr uint16_t kFillEllipse = 0x400E;
constexpr uint16_t kResetWorldTransform = 0x402B;
constexpr uint16_t kSetWorldTransform = 0x402A;
constexpr uint16_t kSetPageTransform = 0x4030;

constexpr uint16_t kColourGiven = 0x8000; // the brush field is an ARGB colour
constexpr uint16_t kCompressed = 0x4000; // 16-bit integer coordinates
constexpr uint16_t kRelative = 0x0800; // points relative to the previous one
constexpr uint16_t kClosed = 0x2000; // lines: the last point joins the first

// These caps bound the loops and reservations, and keep count times size products far from
// overflow.
constexpr size_t kMaxPoints = 1'000'000;
constexpr size_t kMaxPathPoints = 100'000; // in one path object

// ARGB to a COLORREF; none for a colour that is not fully opaque.
std::optional<ColorRef> Opaque(uint32_t argb)
{
    // Example: 0xFF336699 gives 0x996633, with red moved to the low byte; 0x80336699 gives none.
    if ((argb >> 24) != 0xFF)
        return std::nullopt;
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// `count` points at `off`: 16-bit integers or floats.
std::vector<QPointF> Points(const Data& r, size_t off, size_t count, bool compressed)
{
    const size_t each = compressed ? 4 : 8;
    std::vector<QPointF> pts;
    // With the count capped first, count * each cannot overflow before has() checks it; a short
    // record yields an empty vector, which callers take as refusal.
    if (count > kMaxPoints || !r.has(off, count * each))
        return pts;
    pts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = off + i * each;
        // Compressed points are signed 16-bit pairs of four bytes; otherwise they are two floats
        // of eight bytes.
        pts.emplace_back(compressed ? QPointF(r.i16(at), r.i16(at + 2)) : QPointF(r.f32(at), r.f32(at + 4)));
    }
    return pts;
}

QRectF RectAt(const Data& r, size_t off, bool compressed)
{
    // A rectangle is stored as left, top, width and height, the order QRectF takes.
    if (compressed)
        return QRectF(r.i16(off), r.i16(off + 2), r.i16(off + 4), r.i16(off + 6));
    return QRectF(r.f32(off), r.f32(off + 4), r.f32(off + 8), r.f32(off + 12));
}

} // namespace

void DrawThroughLayer(
    Surface& dc, const Box& within, QRectF area, std::size_t& budget, const std::function<void(QPainter&)>& paint)
{
    // The layer covers only the part of the area inside `within`, rounded out to whole pixels.
    const QRect box
        = area.intersected(QRectF(within.left, within.top, within.width(), within.height())).toAlignedRect();
    if (box.isEmpty())
        return;
    constexpr int kMaxLayerSide = 2048;
    // Example: a 4096 by 1024 box gives scale 0.5 and a 2048 by 512 layer; a box no longer than
    // 2048 on either side keeps scale 1.
    const double scale = std::min(1.0, double(kMaxLayerSide) / std::max(box.width(), box.height()));
    const int w = std::max(1, static_cast<int>(std::ceil(box.width() * scale)));
    const int h = std::max(1, static_cast<int>(std::ceil(box.height() * scale)));
    // The budget is charged before painting; a layer that no longer fits is dropped whole, never
    // partly drawn.
    if (size_t(w) * size_t(h) > budget)
        return;
    budget -= size_t(w) * size_t(h);
    QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaling then translating puts the box's top left at the layer's origin and shrinks
        // everything by `scale`.
        p.scale(scale, scale);
        p.translate(-box.left(), -box.top());
        paint(p);
    }
    // Stretching the layer over the box undoes the scale, so a coarser layer still covers the
    // whole area.
    dc.drawImage(Box { box.left(), box.top(), box.left() + box.width(), box.top() + box.height() }, layer);
}

EmfPlusPlayer::EmfPlusPlayer(Surface& dc, const QTransform& toDest)
    : dc_(dc)
    , toDest_(toDest)
{
}

// Each record is a 12-byte head (type, flags, total size, data size) followed by its data. A
// record must be a multiple of 4 bytes, lie inside the comment and hold its data. At the first
// that does not, the walk stops with false, and earlier records stay drawn and counted.
bool EmfPlusPlayer::Play(std::string_view records, size_t& count)
{
    const Data b { records };
    size_t off = 0;
    while (off + 12 <= records.size()) {
        const uint16_t type = b.u16(off);
        const uint16_t flags = b.u16(off + 2);
        const uint32_t size = b.u32(off + 4);
        const uint32_t dataSize = b.u32(off + 8);
        if (size < 12 || size % 4 != 0 || !b.has(off, size) || dataSize > size - 12)
            return false;
        ++count;
        record(type, flags, records.substr(off + 12, dataSize));
        off += size;
    }
    // Leftover bytes too few for a record head also make the walk false.
    return off == records.size();
}

namespace {

// A unit in device pixels at `dpi` pixels an inch.
double UnitPixels(uint32_t unit, double dpi)
{
    // Example at 96 dpi: a point is 96/72 ≈ 1.33 pixels and a millimetre 96/25.4 ≈ 3.78; other
    // units count as one pixel.
    switch (unit) {
    case 3: // point
        return dpi / 72;
    case 4: // inch
        return dpi;
    case 5: // document (1/300 inch)
        return dpi / 300;
    case 6: // millimetre
        return dpi / 25.4;
    default: // pixel, display
        return 1;
    }
}

} // namespace

QTransform EmfPlusPlayer::deviceTransform() const
{
    // Qt applies the left factor first: world transform, then page scaling into device pixels,
    // then toDest onto the surface.
    const auto unit = static_cast<uint32_t>(pageUnit_);
    return world_ * QTransform::fromScale(UnitPixels(unit, dpiX_) * pageScale_, UnitPixels(unit, dpiY_) * pageScale_)
        * toDest_;
}

void EmfPlusPlayer::fill(uint32_t brush, bool colourGiven, const std::function<void()>& draw, const QPainterPath& area)
{
    // A brush id outside the table counts as colour 0, the same as a brush that is not solid.
    const uint32_t argb = colourGiven ? brush : (brush < brushes_.size() ? brushes_[brush] : 0);
    const std::optional<ColorRef> colour = Opaque(argb);
    // Colours seen through are painted with their alpha onto a layer over the mapped area; an
    // alpha of 0 draws nothing.
    if (!colour) {
        if ((argb >> 24) != 0)
            DrawThroughLayer(dc_, dc_.clipBox(), area.boundingRect(), layerBudget_,
                [&](QPainter& p) { p.fillPath(area, QColor::fromRgba(argb)); });
        return;
    }
    // The pen is emptied so only the interior is filled. The pen and brush the setters return are
    // put back afterwards, so later records find the surface as before.
    const Pen pen = dc_.setPen(Pen::null());
    const Brush saved = dc_.setBrush(Brush::solid(*colour));
    draw();
    dc_.setBrush(saved);
    dc_.setPen(pen);
}

void EmfPlusPlayer::stroke(uint32_t pen, const QPainterPath& figure)
{
    // Unknown pen ids, fully transparent pens and empty figures draw nothing.
    if (pen >= pens_.size() || (pens_[pen].argb >> 24) == 0 || figure.isEmpty())
        return;
    const QTransform xf = deviceTransform();
    const QPainterPath onSurface = xf.map(figure);
    // The square root of the determinant is the transform's mean scale, turning a width in world
    // units into surface units. Example: a 2-unit pen under a uniform scale of 3 has determinant 9
    // and becomes 6; results are kept to 1–1000.
    const double width = std::clamp(pens_[pen].width * std::sqrt(std::abs(xf.determinant())), 1.0, 1000.0);
    QPen qpen(QColor::fromRgba(pens_[pen].argb), width);
    qpen.setJoinStyle(Qt::MiterJoin);
    // Widening by the pen width keeps the outer half of the stroke inside the layer.
    const QRectF area = onSurface.boundingRect().adjusted(-width, -width, width, width);
    DrawThroughLayer(dc_, dc_.clipBox(), area, layerBudget_, [&](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.strokePath(onSurface, qpen);
    });
}

void EmfPlusPlayer::storePen(uint32_t id, std::string_view data)
{
    // Version, type, then the pen data: flags, unit, width, the optional
    // fields the flags name (in their order), then the pen's brush.
    const Data r { data };
    // Ids past the table are ignored. A known id is reset first, so a record too short to read
    // leaves a pen that draws nothing.
    if (id >= pens_.size())
        return;
    pens_[id] = PenObject {};
    if (!r.has(0, 20))
        return;
    // Version at 0 and type at 4 come before the pen data: flags at 8, unit at 12, width at 16,
    // optional fields from 20.
    const uint32_t flags = r.u32(8);
    size_t off = 20;
    static constexpr struct {
        uint32_t flag;
        size_t size;
    } fixed[]
        = { { 0x01, 24 }, { 0x02, 4 }, { 0x04, 4 }, { 0x08, 4 }, { 0x10, 4 }, { 0x20, 4 }, { 0x40, 4 }, { 0x80, 4 } };
    // Fixed-size optional fields are skipped in flag order; flag 0x01 takes 24 bytes, the others 4
    // each.
    for (const auto& f : fixed)
        if (flags & f.flag)
            off += f.size;
    // A counted field is a 32-bit count, then that many items. The count is capped at the data
    // size so the offset stays bounded, and has() below rejects an offset that runs past the data.
    auto counted = [&](uint32_t flag, size_t each) {
        if ((flags & flag) && r.has(off, 4))
            off += 4 + std::min<size_t>(r.u32(off), data.size()) * each;
    };
    counted(0x100, 4); // dash lengths
    if (flags & 0x200)
        off += 4; // alignment
    counted(0x400, 4); // compound line
    counted(0x800, 1); // custom start cap
    counted(0x1000, 1); // custom end cap
    // The brush follows the optional fields as version, type and colour; fewer than 12 bytes leave
    // the pen reset.
    if (!r.has(off, 12))
        return;
    // A solid brush gives the colour; other brushes draw black.
    pens_[id].argb = r.u32(off + 4) == 0 ? r.u32(off + 8) : 0xFF000000u;
    // A width that is not positive becomes 1; widths are capped at 1e5 world units.
    pens_[id].width = r.f32(16) > 0 ? std::min(r.f32(16), 1e5) : 1.0;
}

void EmfPlusPlayer::storePath(uint32_t id, std::string_view data)
{
    // Version, point count, flags, the points, then a type byte a point
    // (or run-length pairs of count and type).
    const Data r { data };
    if (id >= paths_.size())
        return;
    paths_[id] = QPainterPath();
    // A path with no points, more than kMaxPathPoints or relative points stays empty.
    const size_t n = r.u32(4);
    const uint32_t flags = r.u32(8);
    if (n == 0 || n > kMaxPathPoints || (flags & kRelative))
        return;
    const bool compressed = flags & kCompressed;
    const std::vector<QPointF> pts = Points(r, 12, n, compressed);
    // Points returns fewer than n when the data is short, and the path is then left empty.
    if (pts.size() != n)
        return;
    size_t at = 12 + n * (compressed ? 4 : 8);
    std::vector<uint8_t> types;
    types.reserve(n);
    // With flag 0x1000 the types come as pairs of a run length (low six bits, 0 read as 1) and a
    // type. Example: the pair 3, 0x01 gives three points of type 1. Runs are trimmed so no more
    // than n types result.
    if (flags & 0x1000) {
        while (types.size() < n && r.has(at, 2)) {
            const size_t run = std::max<size_t>(1, data[at] & 0x3F);
            types.insert(types.end(), std::min(run, n - types.size()), static_cast<uint8_t>(data[at + 1]));
            at += 2;
        }
    } else if (r.has(at, n)) {
        types.assign(
            data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    if (types.size() != n)
        return;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (size_t i = 0; i < n; ++i) {
        const int kind = types[i] & 0x07;
        // The low three bits give the point's kind. Kind 0 starts a figure, 3 takes this and the
        // next two points as a cubic Bézier, and any other kind draws a line. A path's first point
        // always starts a figure, and a kind 3 without two points after it becomes a line.
        if (kind == 0 || path.elementCount() == 0) {
            path.moveTo(pts[i]);
        } else if (kind == 3 && i + 2 < n) {
            path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
            i += 2;
        } else {
            path.lineTo(pts[i]);
        }
        // Bit 0x80 closes the figure; after a Bézier, i has moved on, so the flag of its end point
        // counts.
        if (types[i] & 0x80)
            path.closeSubpath();
    }
    paths_[id] = path;
}

void EmfPlusPlayer::drawString(uint32_t font, uint32_t brush, bool colourGiven, std::string_view data)
{
    // Colour or brush, format, length, layout box, the UTF-16 text.
    const Data r { data };
    const uint32_t n = r.u32(8);
    // The text is n UTF-16 units from offset 28. A font without a usable size, empty text, or text
    // longer than the data draws nothing.
    if (font >= fonts_.size() || fonts_[font].emSize <= 0 || n == 0 || n > data.size() / 2 || !r.has(28, 2 * size_t(n)))
        return;
    const uint32_t argb = colourGiven ? brush : (brush < brushes_.size() ? brushes_[brush] : 0);
    if ((argb >> 24) == 0)
        return;
    std::u16string text(n, u'\0');
    for (uint32_t i = 0; i < n; ++i)
        text[i] = r.u16(28 + 2 * size_t(i));
    const FontObject& f = fonts_[font];
    const QTransform xf = deviceTransform();
    // perPixel is the length toDest gives one vertical device pixel, turning a size in device
    // pixels into surface units.
    const double perPixel = std::hypot(toDest_.m21(), toDest_.m22());
    // Unit 0 scales the em by the length the full transform gives a vertical unit step. Other
    // units convert to device pixels at the header's vertical dpi, then pass through toDest only.
    // Example: 12 points at 96 dpi under a toDest of scale 1 give an em of 16.
    const double em
        = f.unit == 0 ? f.emSize * std::hypot(xf.m21(), xf.m22()) : f.emSize * UnitPixels(f.unit, dpiY_) * perPixel;
    FontSpec face;
    // The em is kept to 1–10000 and rounded before it is negated into the height.
    face.height = -static_cast<int>(std::lround(std::clamp(em, 1.0, 10000.0)));
    face.weight = (f.style & 1) ? 700 : 400;
    face.italic = f.style & 2;
    face.underline = f.style & 4;
    face.strikeOut = f.style & 8;
    if (!f.family.isEmpty())
        face.faceName = f.family;
    // Only the layout box's top-left corner (floats at 12 and 16) places the text; the box's width
    // and height are not read.
    const QPointF at = xf.map(QPointF(r.f32(12), r.f32(16)));
    // Font, text colour, background mode and alignment are each saved, then restored in reverse
    // order after drawing.
    const FontSpec savedFont = dc_.setFont(face);
    // Text takes only the colour's RGB, in COLORREF order; the alpha decides only whether it is
    // drawn.
    const ColorRef savedColour = dc_.setTextColor(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
    const BkMode savedMode = dc_.setBkMode(BkMode::Transparent);
    const unsigned savedAlign = dc_.setTextAlign(TextAlign::Left | TextAlign::Top);
    dc_.extTextOut(QPoint(static_cast<int>(std::lround(std::clamp(at.x(), -1e7, 1e7))),
                       static_cast<int>(std::lround(std::clamp(at.y(), -1e7, 1e7)))),
        0, Box {}, QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())), {});
    dc_.setTextAlign(savedAlign);
    dc_.setBkMode(savedMode);
    dc_.setTextColor(savedColour);
    dc_.setFont(savedFont);
}

void EmfPlusPlayer::record(uint16_t type, uint16_t flags, std::string_view data)
{
    const Data r { data };
    // The header sets dual mode and the dpi that page units and font sizes use. The dpi is held to
    // 24–4800 so sizes never collapse to zero or balloon.
    if (type == kHeader) {
        seenHeader_ = true;
        dual_ = (flags & 1) != 0;
        if (r.has(0, 16)) {
            dpiX_ = std::clamp<double>(r.u32(8), 24, 4800);
            dpiY_ = std::clamp<double>(r.u32(12), 24, 4800);
        }
        return;
    }
    // A dual metafile is drawn from its EMF records.
    if (!seenHeader_ || dual_)
        return;
    const bool compressed = flags & kCompressed;
    // The transform is taken once per record, so each record draws with the state left by the
    // records before it.
    const QTransform xf = deviceTransform();
    // Mapped points are clamped before rounding, so the int coordinates cannot overflow.
    auto map = [&](QPointF p) {
        const QPointF q = xf.map(p);
        return QPoint(static_cast<int>(std::lround(std::clamp(q.x(), -1e7, 1e7))),
            static_cast<int>(std::lround(std::clamp(q.y(), -1e7, 1e7))));
    };
    // An axis-aligned rectangle as a polygon, so that rotations show.
    auto corners = [&](const QRectF& rc) {
        return std::vector<QPoint> { map(rc.topLeft()), map(rc.topRight()), map(rc.bottomRight()),
            map(rc.bottomLeft()) };
    };
    switch (type) {
    case kObject: {
        // Object records carry the slot in the flags' low byte and the kind in bits 8–14. Only a
        // solid brush (type 0) keeps its colour; any other stores 0, which fills nothing.
        const uint32_t id = flags & 0xFF;
        const uint32_t kind = (flags >> 8) & 0x7F;
        // A brush: version, type (0 solid), colour.
        if (kind == 1 && id < brushes_.size())
            brushes_[id] = r.has(0, 12) && r.u32(4) == 0 ? r.u32(8) : 0;
        else if (kind == 2)
            storePen(id, data);
        else if (kind == 3)
            storePath(id, data);
        else if (kind == 6 && id < fonts_.size()) {
            // Version, em size, unit, style, reserved, length, family.
            FontObject f;
            f.emSize = r.f32(4) > 0 ? std::min(r.f32(4), 1e5) : 0;
            f.unit = r.u32(8);
            f.style = r.u32(12);
            // Family names are capped at 32 UTF-16 units and cut where the data ends.
            const size_t length = std::min<size_t>(r.u32(20), 32);
            for (size_t i = 0; i < length && r.has(24 + 2 * i, 2); ++i)
                f.family += QChar(r.u16(24 + 2 * i));
            fonts_[id] = f;
        }
        break;
    }
    case kClear:
        // The first 32 bits are the ARGB colour; only an opaque one fills the clip box.
        if (const std::optional<ColorRef> c = Opaque(r.u32(0)))
            dc_.fillRect(dc_.clipBox(), Brush::solid(*c));
        break;
    case kFillRects: {
        // Brush or colour at 0, count at 4, rectangles from 8: 8 bytes each when compressed, 16
        // otherwise.
        const size_t n = r.u32(4);
        const size_t each = compressed ? 8 : 16;
        if (n > kMaxPoints || !r.has(8, n * each))
            break;
        QPainterPath area;
        // The layer area takes at most kMaxPathPoints rectangles, while the opaque path draws all
        // n as turned polygons.
        for (size_t i = 0; i < n && i < kMaxPathPoints; ++i)
            area.addRect(RectAt(r, 8 + i * each, compressed));
        fill(
            r.u32(0), flags & kColourGiven,
            [&] {
                for (size_t i = 0; i < n; ++i) {
                    const std::vector<QPoint> pts = corners(RectAt(r, 8 + i * each, compressed));
                    dc_.polygon(pts);
                }
            },
            xf.map(area));
        break;
    }
    case kDrawRects: {
        // Pen id in the flags' low byte, count at 0, rectangles from 4; all outlines are stroked
        // as one figure, so a single layer covers them.
        const size_t n = r.u32(0);
        const size_t each = compressed ? 8 : 16;
        if (n > kMaxPathPoints || !r.has(4, n * each))
            break;
        QPainterPath figure;
        for (size_t i = 0; i < n; ++i)
            figure.addRect(RectAt(r, 4 + i * each, compressed));
        stroke(flags & 0xFF, figure);
        break;
    }
    case kDrawLines: {
        if (flags & kRelative)
            break;
        // Asking for one point beyond the limit makes an overlong list come back too long and be
        // refused below, instead of being cut short.
        const std::vector<QPointF> pts = Points(r, 4, std::min<size_t>(r.u32(0), kMaxPathPoints + 1), compressed);
        if (pts.size() < 2 || pts.size() > kMaxPathPoints)
            break;
        QPainterPath figure(pts.front());
        for (size_t i = 1; i < pts.size(); ++i)
            figure.lineTo(pts[i]);
        if (flags & kClosed)
            figure.closeSubpath();
        stroke(flags & 0xFF, figure);
        break;
    }
    case kDrawEllipse: {
        // The ellipse's bounding rectangle sits at 0 and the pen id in the flags.
        if (!r.has(0, compressed ? 8 : 16))
            break;
        QPainterPath figure;
        figure.addEllipse(RectAt(r, 0, compressed));
        stroke(flags & 0xFF, figure);
        break;
    }
    case kFillPath: {
        // Path id in the flags' low byte, brush or colour at 0; unknown or empty paths draw
        // nothing.
        if ((flags & 0xFF) >= paths_.size() || paths_[flags & 0xFF].isEmpty())
            break;
        const QPainterPath onSurface = xf.map(paths_[flags & 0xFF]);
        // Opaque fills come out the same through the layer.
        const uint32_t argb = (flags & kColourGiven) ? r.u32(0) : (r.u32(0) < brushes_.size() ? brushes_[r.u32(0)] : 0);
        if ((argb >> 24) != 0)
            DrawThroughLayer(dc_, dc_.clipBox(), onSurface.boundingRect(), layerBudget_,
                [&](QPainter& p) { p.fillPath(onSurface, QColor::fromRgba(argb)); });
        break;
    }
    case kDrawString:
        // Font id in the flags' low byte, brush or colour in the first 32 bits.
        drawString(flags & 0xFF, r.u32(0), flags & kColourGiven, data);
        break;
    case kDrawPath:
        // Path id in the flags, pen id in the data; stroke itself refuses unknown pens and empty
        // paths.
        if ((flags & 0xFF) < paths_.size())
            stroke(r.u32(0), paths_[flags & 0xFF]);
        break;
    case kFillPolygon: {
        if (flags & kRelative)
            break;
        // Brush or colour at 0, count at 4, points from 8; fewer than 3 points fill nothing.
        const std::vector<QPointF> pts = Points(r, 8, r.u32(4), compressed);
        if (pts.size() < 3)
            break;
        std::vector<QPoint> device;
        device.reserve(pts.size());
        for (const QPointF& p : pts)
            device.push_back(map(p));
        QPainterPath area;
        area.addPolygon(QPolygonF(QList<QPointF>(pts.begin(), pts.end())));
        fill(
            r.u32(0), flags & kColourGiven, [&] { dc_.polygon(device); }, xf.map(area));
        break;
    }
    case kFillEllipse: {
        if (!r.has(4, compressed ? 8 : 16))
            break;
        // The rectangle follows the 4-byte brush field; the opaque path draws into the box of its
        // two mapped corners, normalised so a flipping transform still gives a valid box.
        const QRectF rc = RectAt(r, 4, compressed);
        QPainterPath area;
        area.addEllipse(rc);
        fill(
            r.u32(0), flags & kColourGiven,
            [&] {
                const QPoint a = map(rc.topLeft()), c = map(rc.bottomRight());
                dc_.ellipse(Box { a.x(), a.y(), c.x(), c.y() }.normalized());
            },
            xf.map(area));
        break;
    }
    case kSetWorldTransform:
        if (r.has(0, 24))
            world_ = QTransform(r.f32(0), r.f32(4), r.f32(8), r.f32(12), r.f32(16), r.f32(20));
        break;
    case kResetWorldTransform:
        world_ = QTransform();
        break;
    case kSetPageTransform:
        // The page unit is the flags' low byte; a missing or non-positive scale becomes 1, and
        // scales are capped at 1e4.
        pageUnit_ = flags & 0xFF;
        pageScale_ = r.has(0, 4) && r.f32(0) > 0 ? std::min(r.f32(0), 1e4) : 1;
        break;
    default:
        break;
    }
}

} // namespace mirel
