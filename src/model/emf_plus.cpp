#include "model/emf_plus.h"

#include "surface/surface.h"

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

// Little-endian reads that give 0 outside the data.
struct Data {
    std::string_view d;
    bool has(size_t off, size_t n) const { return off <= d.size() && n <= d.size() - off; }
    uint32_t u32(size_t off) const
    {
        if (!has(off, 4))
            return 0;
        const auto* p = reinterpret_cast<const unsigned char*>(d.data() + off);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    uint16_t u16(size_t off) const
    {
        if (!has(off, 2))
            return 0;
        const auto* p = reinterpret_cast<const unsigned char*>(d.data() + off);
        return uint16_t(p[0] | p[1] << 8);
    }
    int16_t i16(size_t off) const { return static_cast<int16_t>(u16(off)); }
    double f32(size_t off) const
    {
        const uint32_t v = u32(off);
        float f;
        std::memcpy(&f, &v, 4);
        // Coordinates beyond this are damage, not drawings.
        return std::isfinite(f) ? std::clamp<double>(f, -1e7, 1e7) : 0.0;
    }
};

constexpr uint16_t kHeader = 0x4001;
constexpr uint16_t kObject = 0x4008;
constexpr uint16_t kClear = 0x4009;
constexpr uint16_t kFillRects = 0x400A;
constexpr uint16_t kFillPolygon = 0x400C;
constexpr uint16_t kFillEllipse = 0x400E;
constexpr uint16_t kResetWorldTransform = 0x402B;
constexpr uint16_t kSetWorldTransform = 0x402A;
constexpr uint16_t kSetPageTransform = 0x4030;

constexpr uint16_t kColourGiven = 0x8000; // the brush field is an ARGB colour
constexpr uint16_t kCompressed = 0x4000; // 16-bit integer coordinates
constexpr uint16_t kRelative = 0x0800; // points relative to the previous one

constexpr size_t kMaxPoints = 1'000'000;

// ARGB to a COLORREF; none for a transparent colour.
std::optional<ColorRef> Opaque(uint32_t argb)
{
    if ((argb >> 24) == 0)
        return std::nullopt;
    return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// `count` points at `off`: 16-bit integers or floats.
std::vector<QPointF> Points(const Data& r, size_t off, size_t count, bool compressed)
{
    const size_t each = compressed ? 4 : 8;
    std::vector<QPointF> pts;
    if (count > kMaxPoints || !r.has(off, count * each))
        return pts;
    pts.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = off + i * each;
        pts.emplace_back(compressed ? QPointF(r.i16(at), r.i16(at + 2)) : QPointF(r.f32(at), r.f32(at + 4)));
    }
    return pts;
}

QRectF RectAt(const Data& r, size_t off, bool compressed)
{
    if (compressed)
        return QRectF(r.i16(off), r.i16(off + 2), r.i16(off + 4), r.i16(off + 6));
    return QRectF(r.f32(off), r.f32(off + 4), r.f32(off + 8), r.f32(off + 12));
}

} // namespace

EmfPlusPlayer::EmfPlusPlayer(Surface& dc, const QTransform& toDest)
    : dc_(dc)
    , toDest_(toDest)
{
}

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
    return off == records.size();
}

QTransform EmfPlusPlayer::deviceTransform() const
{
    // Page units to device pixels at the header's resolution.
    double ux = 1, uy = 1;
    switch (pageUnit_) {
    case 3: // point
        ux = dpiX_ / 72, uy = dpiY_ / 72;
        break;
    case 4: // inch
        ux = dpiX_, uy = dpiY_;
        break;
    case 5: // document (1/300 inch)
        ux = dpiX_ / 300, uy = dpiY_ / 300;
        break;
    case 6: // millimetre
        ux = dpiX_ / 25.4, uy = dpiY_ / 25.4;
        break;
    default: // pixel, display
        break;
    }
    return world_ * QTransform::fromScale(ux * pageScale_, uy * pageScale_) * toDest_;
}

void EmfPlusPlayer::fill(uint32_t brush, bool colourGiven, const std::function<void()>& draw)
{
    const uint32_t argb = colourGiven ? brush : (brush < brushes_.size() ? brushes_[brush] : 0);
    const std::optional<ColorRef> colour = Opaque(argb);
    if (!colour)
        return;
    const Pen pen = dc_.setPen(Pen::null());
    const Brush saved = dc_.setBrush(Brush::solid(*colour));
    draw();
    dc_.setBrush(saved);
    dc_.setPen(pen);
}

void EmfPlusPlayer::record(uint16_t type, uint16_t flags, std::string_view data)
{
    const Data r { data };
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
    const QTransform xf = deviceTransform();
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
        const uint32_t id = flags & 0xFF;
        const uint32_t kind = (flags >> 8) & 0x7F;
        // A brush: version, type (0 solid), colour.
        if (kind == 1 && id < brushes_.size())
            brushes_[id] = r.has(0, 12) && r.u32(4) == 0 ? r.u32(8) : 0;
        break;
    }
    case kClear:
        if (const std::optional<ColorRef> c = Opaque(r.u32(0)))
            dc_.fillRect(dc_.clipBox(), Brush::solid(*c));
        break;
    case kFillRects: {
        const size_t n = r.u32(4);
        const size_t each = compressed ? 8 : 16;
        if (n > kMaxPoints || !r.has(8, n * each))
            break;
        fill(r.u32(0), flags & kColourGiven, [&] {
            for (size_t i = 0; i < n; ++i) {
                const std::vector<QPoint> pts = corners(RectAt(r, 8 + i * each, compressed));
                dc_.polygon(pts);
            }
        });
        break;
    }
    case kFillPolygon: {
        if (flags & kRelative)
            break;
        const std::vector<QPointF> pts = Points(r, 8, r.u32(4), compressed);
        if (pts.size() < 3)
            break;
        std::vector<QPoint> device;
        device.reserve(pts.size());
        for (const QPointF& p : pts)
            device.push_back(map(p));
        fill(r.u32(0), flags & kColourGiven, [&] { dc_.polygon(device); });
        break;
    }
    case kFillEllipse: {
        if (!r.has(4, compressed ? 8 : 16))
            break;
        const QRectF rc = RectAt(r, 4, compressed);
        fill(r.u32(0), flags & kColourGiven, [&] {
            const QPoint a = map(rc.topLeft()), c = map(rc.bottomRight());
            dc_.ellipse(Box { a.x(), a.y(), c.x(), c.y() }.normalized());
        });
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
        pageUnit_ = flags & 0xFF;
        pageScale_ = r.has(0, 4) && r.f32(0) > 0 ? std::min(r.f32(0), 1e4) : 1;
        break;
    default:
        break;
    }
}

} // namespace mirel
