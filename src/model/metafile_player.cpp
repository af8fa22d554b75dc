#include "model/metafile_player.h"

#include "model/bmp_image.h"
#include "model/emf_plus.h"
#include "model/little_endian.h"
#include "platform/gbk.h"
#include "surface/surface.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mirel {

namespace {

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
        return QPointF(x, a.y() + (c.y() - a.y()) * (x - a.x()) / (c.x() - a.x()));
    };
    const auto atY = [](QPointF a, QPointF c, double y) {
        return QPointF(a.x() + (c.x() - a.x()) * (y - a.y()) / (c.y() - a.y()), y);
    };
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

// ---------------------------------------------------------------- bytes

using Bytes = LittleEndianBytes;

constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr uint32_t kCommentIdentifier = 0x43494447; // "GDIC"
constexpr uint32_t kCommentWindowsMetafile = 0x80000001;
constexpr double kMaxCoordinate = 1.0e7; // device coordinates are clamped to this

// A device-independent bitmap (information header and colours, then the
// pixels) through the BMP reader, which checks every field against the bytes.
QImage DecodeDib(std::string_view bmi, std::string_view bits)
{
    if (bmi.size() < 12 || bmi.size() + bits.size() > (size_t(1) << 30))
        return {};
    std::string file = "BM";
    const uint32_t total = static_cast<uint32_t>(14 + bmi.size() + bits.size());
    for (uint32_t v : { total, 0u, static_cast<uint32_t>(14 + bmi.size()) })
        for (int i = 0; i < 4; ++i)
            file += static_cast<char>((v >> (8 * i)) & 0xFF);
    file.append(bmi);
    file.append(bits);
    return DecodeBmp(file);
}

// ---------------------------------------------------------------- state

// A logical palette: its colours, shared by the object and the states that
// selected it (changes to its entries show in both, as on the device).
using Palette = std::shared_ptr<std::vector<ColorRef>>;
// Entries beyond this are not kept (a palette holds at most 65 535).
constexpr size_t kMaxPaletteEntries = 4096;

// The default palette: the twenty static colours of the system palette.
Palette DefaultPalette()
{
    static const std::vector<ColorRef> colours
        = { 0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
              0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF };
    return std::make_shared<std::vector<ColorRef>>(colours);
}

// Palette entries (red, green, blue, flags) from `count` four-byte entries.
std::vector<ColorRef> PaletteEntries(std::string_view entries, size_t count)
{
    std::vector<ColorRef> out;
    count = std::min({ count, entries.size() / 4, kMaxPaletteEntries });
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* e = reinterpret_cast<const unsigned char*>(entries.data() + 4 * i);
        out.push_back(ColorRef(e[0]) | ColorRef(e[1]) << 8 | ColorRef(e[2]) << 16);
    }
    return out;
}

// A device-independent bitmap whose colour table holds 16-bit indices into
// the selected palette (DIB_PAL_COLORS), rewritten with the colours
// themselves; empty when it cannot be (no table, an index table that does
// not fit).
std::string PaletteColoursDib(std::string_view bmi, const std::vector<ColorRef>& palette)
{
    if (bmi.size() < 40 || palette.empty())
        return {};
    auto u32 = [&](size_t off) {
        const auto* p = reinterpret_cast<const unsigned char*>(bmi.data() + off);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    const uint32_t headerSize = u32(0);
    const unsigned bits = static_cast<unsigned char>(bmi[14]) | static_cast<unsigned char>(bmi[15]) << 8;
    if (headerSize < 40 || headerSize > bmi.size() || bits == 0 || bits > 8)
        return {};
    size_t count = u32(32);
    if (count == 0 || count > (size_t(1) << bits))
        count = size_t(1) << bits;
    if (bmi.size() - headerSize < 2 * count)
        return {};
    std::string out(bmi.substr(0, headerSize));
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bmi.data() + headerSize + 2 * i);
        const size_t index = size_t(p[0]) | size_t(p[1]) << 8;
        const ColorRef c = palette[index < palette.size() ? index : 0];
        out += static_cast<char>((c >> 16) & 0xFF); // blue
        out += static_cast<char>((c >> 8) & 0xFF); // green
        out += static_cast<char>(c & 0xFF); // red
        out += '\0';
    }
    // What follows the table (the pixels of a packed bitmap) stays.
    out.append(bmi.substr(headerSize + 2 * count));
    return out;
}

struct GdiObject {
    enum class Kind { Empty, Pen, Brush, Font, Palette, Other };
    Kind kind = Kind::Empty;
    // Pen: GDI style code, width in logical units (0: one pixel), cosmetic.
    int penStyle = 0;
    double penWidth = 0;
    bool cosmetic = true;
    ColorRef color = 0;
    Brush brush;
    // Font: height and width in logical units.
    FontSpec font;
    Palette palette;
};

GdiObject stockObject(uint32_t index)
{
    GdiObject o;
    switch (index) {
    case 0: // white brush
    case 1: // light grey
    case 2: // grey
    case 3: // dark grey
    case 4: { // black
        static constexpr ColorRef greys[] = { 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000 };
        o.kind = GdiObject::Kind::Brush;
        o.brush = Brush::solid(greys[index]);
        break;
    }
    case 5: // null brush
    case 18: // DC brush
        o.kind = GdiObject::Kind::Brush;
        o.brush = index == 5 ? Brush::hollow() : Brush::solid(0xFFFFFF);
        break;
    case 6: // white pen
    case 7: // black pen
    case 8: // null pen
    case 19: // DC pen
        o.kind = GdiObject::Kind::Pen;
        o.penStyle = index == 8 ? 5 : 0;
        o.color = index == 6 ? 0xFFFFFF : 0;
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        o.kind = GdiObject::Kind::Font;
        o.font.height = 0;
        o.font.faceName
            = (index == 10 || index == 11 || index == 16) ? QStringLiteral(u"新宋体") : QStringLiteral(u"宋体");
        break;
    default:
        o.kind = GdiObject::Kind::Other;
        break;
    }
    return o;
}

struct DcState {
    int mapMode = 1;
    QPointF winOrg { 0, 0 };
    QSizeF winExt { 1, 1 };
    QPointF vpOrg { 0, 0 };
    QSizeF vpExt { 1, 1 };
    bool winExtSet = false;
    QTransform world;
    GdiObject pen = stockObject(7);
    GdiObject brush = stockObject(0);
    GdiObject font = stockObject(13);
    ColorRef textColor = 0;
    ColorRef bkColor = 0xFFFFFF;
    Palette palette = DefaultPalette();
    BkMode bkMode = BkMode::Opaque;
    unsigned textAlign = 0;
    PolyFillMode fillMode = PolyFillMode::Alternate;
    QPointF position;
    int surfaceLevel = 0;
};

std::vector<QPointF> points32(Bytes r, size_t off, uint32_t n);
std::vector<QPointF> points16(Bytes r, size_t off, uint32_t n);

// ---------------------------------------------------------------- player

class Player {
public:
    Player(Surface& dc, const Box& dest, MetafilePlayStats& stats)
        : dc_(dc)
        , dest_(dest.normalized())
        , stats_(stats)
    {
    }

    void playEmf(Bytes b);
    void playWmf(Bytes b);

private:
    // -- mapping
    void updateTransform();
    // The picture's device pixels (its reference device) onto the box.
    QTransform deviceToDest() const;
    QPoint map(QPointF p) const;
    Box mapBox(double l, double t, double r, double b) const;
    bool axisAligned() const { return std::abs(xf_.m12()) < 1e-9 && std::abs(xf_.m21()) < 1e-9; }
    double scaleX() const { return std::hypot(xf_.m11(), xf_.m12()); }
    double scaleY() const { return std::hypot(xf_.m21(), xf_.m22()); }

    // -- colours: a COLORREF, or an index into the selected palette
    ColorRef colorOf(uint32_t v) const;
    // The bitmap information of a picture record with its colour table
    // given as palette indices (usage 1) turned into colours.
    std::string_view dibColours(std::string_view bmi, uint32_t usage, std::string& converted) const;
    void createPalette(size_t slot, Bytes logPalette);
    Palette paletteObject(uint32_t index) const;
    void maskBlt(Bytes r);
    void alphaBlend(Bytes r);
    void plgBlt(Bytes r);
    void polyDraw(Bytes r, bool wide);
    void angleArc(QPointF centre, double radius, double start, double sweep);
    void floodFill(QPointF at, ColorRef colour, bool sameColour);
    // Draws what `paint` paints (in surface units) through a transparent
    // layer over `area`, cut to the picture's box: for pictures that are
    // turned or sheared and for colours seen through.
    void drawLayer(QRectF area, const std::function<void(QPainter&)>& paint);

    // -- objects
    bool storeObject(size_t index, GdiObject o);
    void selectObject(uint32_t index);
    void selectPalette(uint32_t index);
    void deleteObject(uint32_t index);
    size_t freeWmfSlot();

    // -- drawing
    void applyPen();
    void applyBrush();
    void applyFill() { dc_.setPolyFillMode(st_.fillMode); }
    void polyline(const std::vector<QPointF>& pts);
    void polygon(const std::vector<QPointF>& pts);
    void polyBezier(const std::vector<QPointF>& pts, bool fromCurrent);
    void polyPolygon(const std::vector<QPointF>& pts, const std::vector<uint32_t>& counts, bool closed);
    void rectangle(double l, double t, double r, double b, double rw = 0, double rh = 0);
    void ellipse(double l, double t, double r, double b);
    void arcFigure(int kind, double l, double t, double r, double b, QPointF start, QPointF end);
    void text(
        QPointF ref, const QString& s, const std::vector<double>& dx, unsigned options, std::optional<QRectF> rect);
    void image(std::string_view bmi, std::string_view bits, QRectF dest, QRect src);
    void drawPicture(QImage img, QRectF dest);
    void patFill(QRectF r, uint32_t rop);
    void saveDc();
    void restoreDc(int relative);
    void resetClip();
    void clipRect(QRectF r, bool exclude);

    Surface& dc_;
    Box dest_;
    MetafilePlayStats& stats_;
    bool wmf_ = false;
    bool nested_ = false;
    QRectF frame_; // EMF: the picture frame in reference-device pixels
    double pxPerMmX_ = 96 / 25.4;
    double pxPerMmY_ = 96 / 25.4;
    std::optional<QRectF> placeable_; // WMF: bounding box of the placeable header
    QTransform xf_;
    DcState st_;
    std::vector<DcState> saved_;
    std::vector<GdiObject> objects_;
    Region baseClip_;
    std::optional<EmfPlusPlayer> emfPlus_;
    std::size_t layerBudget_ = kLayerPixelBudget;
    int floodFills_ = 0; // each reads back and scans the picture's box

    friend bool mirel::PlayMetafile(Surface&, std::string_view, const Box&, MetafilePlayStats*);
};

// ---------------------------------------------------------------- mapping

void Player::updateTransform()
{
    double sx = 1, sy = 1;
    if (!wmf_) {
        static constexpr double mmPerUnit[] = { 0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440 };
        if (st_.mapMode >= 2 && st_.mapMode <= 6) {
            sx = pxPerMmX_ * mmPerUnit[st_.mapMode];
            sy = -pxPerMmY_ * mmPerUnit[st_.mapMode];
        } else if (st_.mapMode == 7 || st_.mapMode == 8) {
            sx = st_.winExt.width() != 0 ? st_.vpExt.width() / st_.winExt.width() : 1;
            sy = st_.winExt.height() != 0 ? st_.vpExt.height() / st_.winExt.height() : 1;
            if (st_.mapMode == 7) {
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
        }
        const QTransform page(sx, 0, 0, sy, st_.vpOrg.x() - st_.winOrg.x() * sx, st_.vpOrg.y() - st_.winOrg.y() * sy);
        xf_ = st_.world * page * deviceToDest();
        return;
    }
    // A Windows metafile's window is the picture: it is stretched over the
    // destination (the placeable header's box until the window is set).
    QRectF win(st_.winOrg, st_.winExt);
    if (!st_.winExtSet && placeable_)
        win = *placeable_;
    else if (!st_.winExtSet)
        win = QRectF(st_.winOrg, QSizeF(dest_.width(), dest_.height()));
    const double fx = win.width() != 0 ? dest_.width() / win.width() : 1;
    const double fy = win.height() != 0 ? dest_.height() / win.height() : 1;
    xf_ = QTransform(fx, 0, 0, fy, dest_.left - win.left() * fx, dest_.top - win.top() * fy);
}

QTransform Player::deviceToDest() const
{
    const double fx = frame_.width() != 0 ? dest_.width() / frame_.width() : 1;
    const double fy = frame_.height() != 0 ? dest_.height() / frame_.height() : 1;
    return QTransform(fx, 0, 0, fy, dest_.left - frame_.left() * fx, dest_.top - frame_.top() * fy);
}

QPoint Player::map(QPointF p) const
{
    const QPointF q = xf_.map(p);
    auto clamp = [](double v) {
        if (!std::isfinite(v))
            return 0;
        return static_cast<int>(std::lround(std::clamp(v, -kMaxCoordinate, kMaxCoordinate)));
    };
    return QPoint(clamp(q.x()), clamp(q.y()));
}

Box Player::mapBox(double l, double t, double r, double b) const
{
    const QPoint a = map(QPointF(l, t));
    const QPoint c = map(QPointF(r, b));
    return Box { a.x(), a.y(), c.x(), c.y() }.normalized();
}

// ---------------------------------------------------------------- colours

ColorRef Player::colorOf(uint32_t v) const
{
    if ((v >> 24) == 1) { // PALETTEINDEX: an entry of the selected palette
        const std::vector<ColorRef>& pal = *st_.palette;
        const size_t index = v & 0xFFFF;
        return pal.empty() ? 0 : pal[index < pal.size() ? index : 0];
    }
    return v & 0xFFFFFF; // RGB, and PALETTERGB (high byte 2)
}

std::string_view Player::dibColours(std::string_view bmi, uint32_t usage, std::string& converted) const
{
    if (usage == 0)
        return bmi;
    if (usage != 1)
        return {};
    converted = PaletteColoursDib(bmi, *st_.palette);
    return converted;
}

void Player::createPalette(size_t slot, Bytes logPalette)
{
    // LOGPALETTE: version, entry count, then the entries.
    GdiObject o;
    o.kind = GdiObject::Kind::Palette;
    o.palette = std::make_shared<std::vector<ColorRef>>(
        PaletteEntries(logPalette.sub(4, logPalette.d.size() >= 4 ? logPalette.d.size() - 4 : 0), logPalette.u16(2)));
    if (!storeObject(slot, std::move(o)))
        ++stats_.skipped;
}

Palette Player::paletteObject(uint32_t index) const
{
    if (index < objects_.size() && objects_[index].kind == GdiObject::Kind::Palette)
        return objects_[index].palette;
    return nullptr;
}

void SetPaletteEntries(const Palette& palette, uint32_t start, std::string_view entries, size_t count)
{
    if (!palette)
        return;
    std::vector<ColorRef>& pal = *palette;
    const std::vector<ColorRef> given = PaletteEntries(entries, count);
    for (size_t i = 0; i < given.size() && start < pal.size() && i < pal.size() - start; ++i)
        pal[start + i] = given[i];
}

void ResizePalette(const Palette& palette, size_t count)
{
    if (palette)
        palette->resize(std::min(count, kMaxPaletteEntries), 0);
}

// ---------------------------------------------------------------- objects

bool Player::storeObject(size_t index, GdiObject o)
{
    if (index >= kMaxMetafileObjects)
        return false;
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(o);
    return true;
}

size_t Player::freeWmfSlot()
{
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].kind == GdiObject::Kind::Empty)
            return i;
    return objects_.size();
}

void Player::selectObject(uint32_t index)
{
    GdiObject o;
    if (!wmf_ && (index & 0x80000000u))
        o = stockObject(index & 0x7FFFFFFFu);
    else if (index < objects_.size())
        o = objects_[index];
    else
        return;
    switch (o.kind) {
    case GdiObject::Kind::Pen:
        st_.pen = std::move(o);
        break;
    case GdiObject::Kind::Brush:
        st_.brush = std::move(o);
        break;
    case GdiObject::Kind::Font:
        st_.font = std::move(o);
        break;
    default:
        break;
    }
}

void Player::selectPalette(uint32_t index)
{
    if (!wmf_ && index == 0x8000000Fu) // the stock default palette
        st_.palette = DefaultPalette();
    else if (index < objects_.size() && objects_[index].kind == GdiObject::Kind::Palette && objects_[index].palette)
        st_.palette = objects_[index].palette;
}

void Player::deleteObject(uint32_t index)
{
    if (index < objects_.size())
        objects_[index] = GdiObject();
}

// ---------------------------------------------------------------- drawing

void Player::applyPen()
{
    Pen pen;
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

void Player::polyline(const std::vector<QPointF>& pts)
{
    if (pts.size() < 2)
        return;
    std::vector<QPoint> d;
    d.reserve(pts.size());
    for (const QPointF& p : pts)
        d.push_back(map(p));
    applyPen();
    dc_.polyline(d);
}

void Player::polygon(const std::vector<QPointF>& pts)
{
    if (pts.size() < 2)
        return;
    std::vector<QPoint> d;
    d.reserve(pts.size());
    for (const QPointF& p : pts)
        d.push_back(map(p));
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
    if (all.size() < 4)
        return;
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
    applyPen();
    if (fromCurrent && dc_.pathOpen()) {
        for (size_t k = 1; k < d.size(); ++k)
            dc_.lineTo(d[k]);
        return;
    }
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
            for (uint32_t k = 0; k < n && at < pts.size(); ++k, ++at)
                ring.push_back(map(pts[at]));
            if (ring.size() >= 2)
                rings.push_back(std::move(ring));
        }
        if (rings.empty())
            return;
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
        applyPen();
        for (auto ring : rings) {
            ring.push_back(ring.front());
            dc_.polyline(ring);
        }
        return;
    }
    for (uint32_t n : counts) {
        std::vector<QPointF> line;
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
        if (rw > 0 || rh > 0)
            dc_.roundRect(
                box, static_cast<int>(std::lround(rw * scaleX())), static_cast<int>(std::lround(rh * scaleY())));
        else
            dc_.rectangle(box);
        return;
    }
    polygon({ QPointF(l, t), QPointF(r, t), QPointF(r, b), QPointF(l, b) });
}

void Player::ellipse(double l, double t, double r, double b)
{
    applyPen();
    applyBrush();
    if (axisAligned()) {
        dc_.ellipse(mapBox(l, t, r, b));
        return;
    }
    QPainterPath p;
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

// Producers that shape text write a ligature ("fi", "fl") as its first
// character carrying the whole advance and the others carrying none: drawn
// as written, the later characters pile up on the next one ("Metaf le").
// The advance of such a cluster is shared out by the characters' own
// widths; marks that combine with the character before keep no advance.
std::vector<double> SpreadClusters(std::vector<double> dx, QStringView s, const std::vector<int>& natural)
{
    if (natural.size() != dx.size() || static_cast<size_t>(s.size()) != dx.size())
        return dx;
    auto joins = [&](size_t i) {
        const QChar c = s[static_cast<qsizetype>(i)];
        return dx[i] == 0 && natural[i] > 0 && !c.isMark() && !c.isLowSurrogate()
            && c.category() != QChar::Other_Format;
    };
    for (size_t start = 0; start < dx.size();) {
        size_t end = start + 1;
        while (end < dx.size() && joins(end))
            ++end;
        if (end - start > 1 && dx[start] > 0) {
            double total = 0;
            for (size_t i = start; i < end; ++i)
                total += natural[i];
            const double whole = dx[start];
            for (size_t i = start; i < end; ++i)
                dx[i] = total > 0 ? whole * natural[i] / total : 0;
        }
        start = end;
    }
    return dx;
}

void Player::text(
    QPointF ref, const QString& s, const std::vector<double>& dx, unsigned options, std::optional<QRectF> rect)
{
    FontSpec f = st_.font.font;
    f.height = static_cast<int>(std::lround(std::clamp(f.height * scaleY(), -10000.0, 10000.0)));
    f.width = static_cast<int>(std::lround(std::clamp(f.width * scaleX(), 0.0, 10000.0)));
    if (st_.font.font.height != 0 && f.height == 0)
        f.height = st_.font.font.height < 0 ? -1 : 1;
    // A rotating world transform turns the baseline with it.
    if (!axisAligned()) {
        const double a = std::atan2(-xf_.m12(), xf_.m11()) * 1800 / M_PI;
        f.escapement += static_cast<int>(std::lround(a));
        f.orientation = f.escapement;
    }
    dc_.setFont(f);
    dc_.setTextColor(st_.textColor);
    dc_.setBkColor(st_.bkColor);
    dc_.setBkMode(st_.bkMode);
    const bool updateCp = st_.textAlign & 1;
    dc_.setTextAlign(st_.textAlign & (TextAlign::HorizontalMask | TextAlign::VerticalMask));
    if (updateCp)
        ref = st_.position;
    std::vector<int> adv;
    double sum = 0;
    if (!dx.empty()) {
        adv.reserve(dx.size());
        int prev = 0;
        const double sx = scaleX();
        for (double v : SpreadClusters(dx, s, dc_.charWidths(s))) {
            sum += v;
            const int at = static_cast<int>(std::lround(std::clamp(sum * sx, -kMaxCoordinate, kMaxCoordinate)));
            adv.push_back(at - prev);
            prev = at;
        }
    }
    Box box;
    unsigned opts = options & (TextOutOption::Opaque | TextOutOption::Clipped);
    if (rect && rect->width() != 0 && rect->height() != 0)
        box = mapBox(rect->left(), rect->top(), rect->right(), rect->bottom());
    else
        opts = 0;
    dc_.extTextOut(map(ref), opts, box, s, adv);
    if (updateCp)
        st_.position = ref + QPointF(dx.empty() ? dc_.textExtent(s).width() / std::max(scaleX(), 1e-9) : sum, 0);
}

// A source rectangle of bitmap pixels from record fields: each value held
// within what any bitmap can reach, so that no corner overflows.
QRect SourceRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    auto held = [](int32_t v) { return std::clamp<int32_t>(v, -(1 << 24), 1 << 24); };
    return QRect(held(x), held(y), held(w), held(h));
}

// The part of a decoded bitmap a source rectangle names.
QImage SourceOf(QImage img, std::string_view bmi, QRect src)
{
    if (img.isNull() || bmi.size() < 12)
        return {};
    // Source rectangles count their rows from the bottom of bottom-up images.
    const int32_t h = Bytes { bmi }.i32(8);
    QRect s = src.normalized();
    if (h > 0 && !s.isEmpty())
        s.moveTop(img.height() - s.top() - s.height());
    if (s.isEmpty())
        s = img.rect();
    s = s.intersected(img.rect());
    if (s.isEmpty())
        return {};
    return s != img.rect() ? img.copy(s) : img;
}

QImage SourcePart(std::string_view bmi, std::string_view bits, QRect src)
{
    if (bmi.size() < 12)
        return {};
    return SourceOf(DecodeDib(bmi, bits), bmi, src);
}

// A 32-bit bitmap whose fourth bytes are alpha, premultiplied (what alpha
// blending reads): the decoded colours with that alpha. Other bitmaps come
// back as they decode, opaque.
QImage WithAlpha(std::string_view bmi, std::string_view bits)
{
    QImage img = DecodeDib(bmi, bits);
    const Bytes h { bmi };
    if (img.isNull() || !h.has(0, 40) || h.u16(14) != 32 || (h.u32(16) != 0 && h.u32(16) != 3))
        return img;
    const int w = img.width(), rows = img.height();
    const size_t stride = size_t(w) * 4;
    if (bits.size() / stride < size_t(rows))
        return img;
    const bool bottomUp = h.i32(8) > 0;
    QImage out(w, rows, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rows; ++y) {
        const auto* src
            = reinterpret_cast<const unsigned char*>(bits.data()) + stride * size_t(bottomUp ? rows - 1 - y : y);
        const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = src[4 * x + 3];
            const QRgb c = in[x];
            row[x] = qRgba(std::min(qRed(c), a), std::min(qGreen(c), a), std::min(qBlue(c), a), a);
        }
    }
    return out;
}

// Every pixel's alpha scaled by `alpha` of 255.
QImage Faded(const QImage& img, int alpha)
{
    if (alpha >= 255)
        return img;
    QImage out = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = row[x];
            row[x] = qRgba(
                qRed(c) * alpha / 255, qGreen(c) * alpha / 255, qBlue(c) * alpha / 255, qAlpha(c) * alpha / 255);
        }
    }
    return out;
}

// The raster operations a masked transfer applies per pixel.
enum class MaskOp { Source, Keep, Black, White };
MaskOp MaskOpOf(uint32_t rop3Index, MaskOp otherwise)
{
    switch (rop3Index) {
    case 0xCC:
        return MaskOp::Source;
    case 0xAA:
        return MaskOp::Keep;
    case 0x00:
        return MaskOp::Black;
    case 0xFF:
        return MaskOp::White;
    default:
        return otherwise;
    }
}

// The source with the mask applied: where the mask bit is 1 the foreground
// operation, elsewhere the background one; kept pixels are transparent.
QImage Masked(const QImage& source, const QImage& mask, MaskOp fore, MaskOp back)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    const bool indexed = mask.colorCount() > 0;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            bool on = false;
            if (x < mask.width() && y < mask.height())
                on = indexed ? mask.pixelIndex(x, y) != 0 : qGray(mask.pixel(x, y)) > 127;
            switch (on ? fore : back) {
            case MaskOp::Source:
                row[x] |= 0xFF000000u;
                break;
            case MaskOp::Keep:
                row[x] = 0;
                break;
            case MaskOp::Black:
                row[x] = 0xFF000000u;
                break;
            case MaskOp::White:
                row[x] = 0xFFFFFFFFu;
                break;
            }
        }
    }
    return out;
}

void Player::maskBlt(Bytes r)
{
    if (r.d.size() < 128) {
        ++stats_.skipped;
        return;
    }
    const QRectF d(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
    const uint32_t rop = r.u32(40);
    const MaskOp fore = MaskOpOf((rop >> 16) & 0xFF, MaskOp::Source);
    const MaskOp back = MaskOpOf((rop >> 24) & 0xFF, MaskOp::Keep);
    std::string converted;
    const std::string_view bmi = dibColours(r.sub(r.u32(84), r.u32(88)), r.u32(80), converted);
    const QRect src = SourceRect(r.i32(44), r.i32(48), r.i32(32), r.i32(36));
    QImage img = SourcePart(bmi, r.sub(r.u32(92), r.u32(96)), src);
    if (img.isNull())
        return;
    // The mask is a one-bit picture of the same size at (xMask, yMask).
    const std::string_view maskBmi = r.sub(r.u32(112), r.u32(116));
    const QImage mask = maskBmi.empty() ? QImage()
                                        : SourcePart(maskBmi, r.sub(r.u32(120), r.u32(124)),
                                            SourceRect(r.i32(100), r.i32(104), img.width(), img.height()));
    if (mask.isNull() && fore != MaskOp::Source)
        return; // no mask: the foreground operation everywhere, drawn only for a copy
    drawPicture(mask.isNull() ? img : Masked(img, mask, fore, back), d);
}

void Player::alphaBlend(Bytes r)
{
    if (r.d.size() < 108) {
        ++stats_.skipped;
        return;
    }
    const QRectF d(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
    // Blend function: operation, flags, constant alpha, alpha format.
    const uint32_t blend = r.u32(40);
    const int constant = static_cast<int>((blend >> 16) & 0xFF);
    const bool perPixel = (blend >> 24) & 1;
    std::string converted;
    const std::string_view bmi = dibColours(r.sub(r.u32(84), r.u32(88)), r.u32(80), converted);
    const std::string_view bits = r.sub(r.u32(92), r.u32(96));
    if (bmi.size() < 12 || constant == 0)
        return;
    const QRect src = SourceRect(r.i32(44), r.i32(48), r.i32(100), r.i32(104));
    const QImage img = SourceOf(perPixel ? WithAlpha(bmi, bits) : DecodeDib(bmi, bits), bmi, src);
    if (!img.isNull())
        drawPicture(Faded(img, constant), d);
}

void Player::plgBlt(Bytes r)
{
    if (r.d.size() < 140) {
        ++stats_.skipped;
        return;
    }
    // Where the source's top left, top right and bottom left corners go.
    const QPointF a = xf_.map(QPointF(r.i32(24), r.i32(28)));
    const QPointF b = xf_.map(QPointF(r.i32(32), r.i32(36)));
    const QPointF c = xf_.map(QPointF(r.i32(40), r.i32(44)));
    std::string converted;
    const std::string_view bmi = dibColours(r.sub(r.u32(96), r.u32(100)), r.u32(92), converted);
    QImage img = SourcePart(bmi, r.sub(r.u32(104), r.u32(108)), SourceRect(r.i32(48), r.i32(52), r.i32(56), r.i32(60)));
    if (img.isNull())
        return;
    const std::string_view maskBmi = r.sub(r.u32(124), r.u32(128));
    if (!maskBmi.empty()) {
        const QImage mask = SourcePart(
            maskBmi, r.sub(r.u32(132), r.u32(136)), SourceRect(r.i32(112), r.i32(116), img.width(), img.height()));
        if (!mask.isNull())
            img = Masked(img, mask, MaskOp::Source, MaskOp::Keep);
    }
    const QTransform onto((b.x() - a.x()) / img.width(), (b.y() - a.y()) / img.width(), (c.x() - a.x()) / img.height(),
        (c.y() - a.y()) / img.height(), a.x(), a.y());
    const QPolygonF corners = onto.map(QPolygonF(QRectF(img.rect())));
    drawLayer(corners.boundingRect(), [&](QPainter& p) {
        p.setTransform(onto, true);
        p.drawImage(QPointF(0, 0), img);
    });
}

void Player::drawLayer(QRectF area, const std::function<void(QPainter&)>& paint)
{
    DrawThroughLayer(dc_, dest_, area, layerBudget_, paint);
}

void Player::polyDraw(Bytes r, bool wide)
{
    const size_t size = r.d.size();
    const size_t each = wide ? 8 : 4;
    const uint32_t n = r.u32(24);
    if (size < 28 || n > (size - 28) / (each + 1)) {
        ++stats_.skipped;
        return;
    }
    const std::vector<QPointF> pts = wide ? points32(r, 28, n) : points16(r, 28, n);
    const size_t typesAt = 28 + each * n;
    // Point kinds: 6 move, 2 line, 4 Bézier (in threes); bit 0 closes the
    // figure. A list that breaks these rules draws nothing.
    constexpr uint8_t kMove = 6, kLine = 2, kBezier = 4;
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
            QPainterPath curve(at);
            curve.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
            i += 2;
            to = pts[i];
            const QPolygonF flat = curve.toSubpathPolygons().value(0);
            for (qsizetype k = 1; k < flat.size(); ++k)
                dc_.lineTo(map(flat[k]));
        }
        at = to;
        if ((r.u8(typesAt + i) & 1) && (kind & ~1u) != kMove) {
            if (inPath) {
                dc_.closeFigure();
            } else {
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
    sweep = std::clamp(sweep, -3600.0, 3600.0);
    const int steps = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / 5)), 1, 720);
    applyPen();
    if (!dc_.pathOpen())
        dc_.moveTo(map(st_.position));
    QPointF p;
    for (int k = 0; k <= steps; ++k) {
        const double angle = (start + sweep * k / steps) * M_PI / 180;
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
    if (st_.brush.brush.isHollow() || ++floodFills_ > kMaxFloodFills)
        return;
    const Box clip = dc_.clipBox();
    const Box area { std::max(dest_.left, clip.left), std::max(dest_.top, clip.top), std::min(dest_.right, clip.right),
        std::min(dest_.bottom, clip.bottom) };
    if (area.isEmpty() || int64_t(area.width()) * area.height() > int64_t(4096) * 4096)
        return;
    const QImage seen = dc_.readImage(area).convertToFormat(QImage::Format_RGB32);
    if (seen.isNull() || seen.width() != area.width() || seen.height() != area.height())
        return;
    const QPoint start = map(at) - QPoint(area.left, area.top);
    if (!seen.rect().contains(start))
        return;
    const QRgb target = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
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
        while (l > 0 && !reached.pixelIndex(l - 1, p.y()) && inside(l - 1, p.y()))
            --l;
        while (rgt + 1 < seen.width() && !reached.pixelIndex(rgt + 1, p.y()) && inside(rgt + 1, p.y()))
            ++rgt;
        for (int x = l; x <= rgt; ++x) {
            reached.setPixel(x, p.y(), 1);
            for (int dy : { -1, 1 }) {
                const int y = p.y() + dy;
                if (y >= 0 && y < seen.height() && !reached.pixelIndex(x, y) && inside(x, y)
                    && (x == l || reached.pixelIndex(x - 1, y) || !inside(x - 1, y)))
                    todo.emplace_back(x, y);
            }
        }
    }
    const QRegion region = QRegion(QBitmap::fromImage(reached)).translated(area.left, area.top);
    dc_.fillRegion(Region(region), st_.brush.brush);
}

void Player::image(std::string_view bmi, std::string_view bits, QRectF dest, QRect src)
{
    QImage img = SourcePart(bmi, bits, src);
    if (!img.isNull())
        drawPicture(std::move(img), dest);
}

void Player::drawPicture(QImage img, QRectF dest)
{
    QPointF a = xf_.map(dest.topLeft()), c = xf_.map(dest.bottomRight());
    if (a.x() > c.x())
        img = img.mirrored(true, false);
    if (a.y() > c.y())
        img = img.mirrored(false, true);
    const Box box = mapBox(dest.left(), dest.top(), dest.right(), dest.bottom());
    if (box.isEmpty())
        return;
    dc_.drawImage(box, img);
}

void Player::patFill(QRectF r, uint32_t rop)
{
    const Box box = mapBox(r.left(), r.top(), r.right(), r.bottom());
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
    default:
        break;
    }
}

void Player::saveDc()
{
    if (saved_.size() >= static_cast<size_t>(kMaxMetafileSaveDepth))
        return;
    st_.surfaceLevel = dc_.saveState();
    saved_.push_back(st_);
}

void Player::restoreDc(int relative)
{
    // Negative: that many saves back; positive: the absolute level.
    size_t keep;
    if (relative < 0) {
        const size_t back = static_cast<size_t>(-static_cast<int64_t>(relative));
        if (back > saved_.size())
            return;
        keep = saved_.size() - back;
    } else {
        if (relative == 0 || static_cast<size_t>(relative) > saved_.size())
            return;
        keep = static_cast<size_t>(relative) - 1;
    }
    DcState s = saved_[keep];
    saved_.resize(keep);
    dc_.restoreState(s.surfaceLevel);
    st_ = std::move(s);
    updateTransform();
}

void Player::resetClip()
{
    dc_.selectClipRegion(baseClip_, Region::Combine::Copy);
}

void Player::clipRect(QRectF r, bool exclude)
{
    if (axisAligned()) {
        const Box box = mapBox(r.left(), r.top(), r.right(), r.bottom());
        if (exclude)
            dc_.excludeClipRect(box);
        else
            dc_.intersectClipRect(box);
        return;
    }
    std::vector<QPoint> pts = { map(r.topLeft()), map(r.topRight()), map(r.bottomRight()), map(r.bottomLeft()) };
    dc_.selectClipRegion(
        Region::polygon(CutToBox(pts, Margined(dest_))), exclude ? Region::Combine::Diff : Region::Combine::And);
}

// ---------------------------------------------------------------- EMF

std::vector<QPointF> points32(Bytes r, size_t off, uint32_t n)
{
    std::vector<QPointF> v;
    v.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        v.emplace_back(r.i32(off + 8 * size_t(i)), r.i32(off + 8 * size_t(i) + 4));
    return v;
}

std::vector<QPointF> points16(Bytes r, size_t off, uint32_t n)
{
    std::vector<QPointF> v;
    v.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        v.emplace_back(r.i16(off + 4 * size_t(i)), r.i16(off + 4 * size_t(i) + 2));
    return v;
}

QRectF rectL(Bytes r, size_t off)
{
    return QRectF(QPointF(r.i32(off), r.i32(off + 4)), QPointF(r.i32(off + 8), r.i32(off + 12)));
}

FontSpec logFontW(Bytes r, size_t off)
{
    FontSpec f;
    f.height = r.i32(off);
    f.width = std::abs(r.i32(off + 4));
    f.escapement = r.i32(off + 8) % 3600;
    f.orientation = r.i32(off + 12) % 3600;
    f.weight = std::clamp(r.i32(off + 16), 0, 1000);
    f.italic = r.u8(off + 20);
    f.underline = r.u8(off + 21);
    f.strikeOut = r.u8(off + 22);
    f.charSet = r.u8(off + 23);
    std::u16string face;
    for (size_t i = 0; i < 32; ++i) {
        const char16_t c = r.u16(off + 28 + 2 * i);
        if (c == 0)
            break;
        face += c;
    }
    if (!face.empty())
        f.faceName = QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size()));
    return f;
}

Brush logBrush(uint32_t style, ColorRef color, uint32_t hatch)
{
    switch (style) {
    case 1: // null
        return Brush::hollow();
    case 2: // hatched
        return Brush::hatched(hatch <= 5 ? static_cast<int>(hatch) : Hatch::Cross, color);
    default:
        return Brush::solid(color);
    }
}

void Player::playEmf(Bytes b)
{
    // The header gives the frame (0.01 mm) and the reference device; the
    // frame in reference pixels is what gets stretched over the box.
    const uint32_t headerSize = b.u32(4);
    if (headerSize < 88 || headerSize > b.d.size())
        return;
    const QRectF bounds(QPointF(b.i32(8), b.i32(12)), QPointF(b.i32(16) + 1.0, b.i32(20) + 1.0));
    const QRectF frameMm(QPointF(b.i32(24), b.i32(28)), QPointF(b.i32(32), b.i32(36)));
    const double devW = b.i32(72), devH = b.i32(76), mmW = b.i32(80), mmH = b.i32(84);
    if (devW > 0 && devH > 0 && mmW > 0 && mmH > 0) {
        pxPerMmX_ = devW / mmW;
        pxPerMmY_ = devH / mmH;
    }
    frame_ = QRectF(QPointF(frameMm.left() * pxPerMmX_ / 100, frameMm.top() * pxPerMmY_ / 100),
        QPointF(frameMm.right() * pxPerMmX_ / 100, frameMm.bottom() * pxPerMmY_ / 100));
    if (frame_.width() <= 0 || frame_.height() <= 0)
        frame_ = bounds;
    if (frame_.width() <= 0 || frame_.height() <= 0)
        return;
    updateTransform();

    size_t off = 0;
    while (off < b.d.size()) {
        if (++stats_.records > kMaxMetafileRecords || !b.has(off, 8)) {
            stats_.stopped = true;
            return;
        }
        const uint32_t type = b.u32(off);
        const uint32_t size = b.u32(off + 4);
        if (size < 8 || size % 4 != 0 || !b.has(off, size)) {
            stats_.stopped = true;
            return;
        }
        const Bytes r { b.d.substr(off, size) };
        off += size;
        auto need = [&](size_t n) {
            if (size >= n)
                return true;
            ++stats_.skipped;
            return false;
        };
        switch (type) {
        case 1: // header
            break;
        case 70: { // comment: EMF+ records, or a Windows metafile carried whole
            if (size >= 16 && r.u32(12) == kEmfPlusCommentIdentifier && !nested_) {
                const uint32_t n = r.u32(8); // the identifier and the records
                if (n < 4 || n > size - 12) {
                    ++stats_.skipped;
                    break;
                }
                if (!emfPlus_)
                    emfPlus_.emplace(dc_, deviceToDest());
                if (!emfPlus_->Play(r.sub(16, n - 4), stats_.emfPlusRecords))
                    ++stats_.skipped;
                break;
            }
            if (size >= 40 && r.u32(12) == kCommentIdentifier && r.u32(16) == kCommentWindowsMetafile && !nested_) {
                const uint32_t n = r.u32(32);
                if (n <= size - 36 && n <= r.u32(8)) {
                    Player inner(dc_, dest_, stats_);
                    inner.nested_ = true;
                    inner.baseClip_ = baseClip_;
                    const int level = dc_.saveState();
                    inner.st_.surfaceLevel = level;
                    inner.playWmf(Bytes { r.sub(36, n) });
                    if (dc_.hasPath())
                        dc_.abortPath();
                    dc_.restoreState(level);
                }
            }
            break;
        }
        case 14: // end of file
            return;
        case 2: // poly Bézier
        case 3: // polygon
        case 4: // polyline
        case 5: // poly Bézier to
        case 6: // polyline to
        case 85:
        case 86:
        case 87:
        case 88:
        case 89: {
            if (!need(28))
                break;
            const bool wide = type < 85;
            const uint32_t n = r.u32(24);
            if (n > (size - 28) / (wide ? 8 : 4)) {
                ++stats_.skipped;
                break;
            }
            const std::vector<QPointF> pts = wide ? points32(r, 28, n) : points16(r, 28, n);
            const uint32_t kind = wide ? type : type - 83;
            if (kind == 2 || kind == 5) {
                polyBezier(pts, kind == 5);
            } else if (kind == 3) {
                polygon(pts);
            } else if (kind == 4) {
                polyline(pts);
            } else if (!pts.empty()) {
                applyPen();
                if (!dc_.pathOpen())
                    dc_.moveTo(map(st_.position));
                for (const QPointF& p : pts)
                    dc_.lineTo(map(p));
                st_.position = pts.back();
            }
            break;
        }
        case 7: // poly-polyline
        case 8: // poly-polygon
        case 90:
        case 91: {
            if (!need(32))
                break;
            const bool wide = type < 90;
            const uint32_t polys = r.u32(24);
            const uint32_t total = r.u32(28);
            const size_t room = size - 32;
            if (polys > room / 4 || total > (room - 4 * size_t(polys)) / (wide ? 8 : 4)) {
                ++stats_.skipped;
                break;
            }
            std::vector<uint32_t> counts(polys);
            uint64_t sum = 0;
            for (uint32_t i = 0; i < polys; ++i)
                sum += counts[i] = r.u32(32 + 4 * size_t(i));
            if (sum > total) {
                ++stats_.skipped;
                break;
            }
            const size_t at = 32 + 4 * size_t(polys);
            const auto pts = wide ? points32(r, at, total) : points16(r, at, total);
            polyPolygon(pts, counts, type == 8 || type == 91);
            break;
        }
        case 9: // window extent
            st_.winExt = QSizeF(r.i32(8), r.i32(12));
            st_.winExtSet = true;
            updateTransform();
            break;
        case 10:
            st_.winOrg = QPointF(r.i32(8), r.i32(12));
            updateTransform();
            break;
        case 11:
            st_.vpExt = QSizeF(r.i32(8), r.i32(12));
            updateTransform();
            break;
        case 12:
            st_.vpOrg = QPointF(r.i32(8), r.i32(12));
            updateTransform();
            break;
        case 31: // scale viewport extent
        case 32: { // scale window extent
            const int32_t xd = r.i32(12), yd = r.i32(20);
            if (xd == 0 || yd == 0)
                break;
            QSizeF& e = type == 31 ? st_.vpExt : st_.winExt;
            e = QSizeF(e.width() * r.i32(8) / xd, e.height() * r.i32(16) / yd);
            updateTransform();
            break;
        }
        case 17:
            st_.mapMode = static_cast<int>(r.u32(8));
            updateTransform();
            break;
        case 18:
            st_.bkMode = r.u32(8) == 1 ? BkMode::Transparent : BkMode::Opaque;
            break;
        case 19:
            st_.fillMode = r.u32(8) == 2 ? PolyFillMode::Winding : PolyFillMode::Alternate;
            break;
        case 22:
            st_.textAlign = r.u32(8);
            break;
        case 24:
            st_.textColor = colorOf(r.u32(8));
            break;
        case 25:
            st_.bkColor = colorOf(r.u32(8));
            break;
        case 27: // move to
            st_.position = QPointF(r.i32(8), r.i32(12));
            if (dc_.pathOpen())
                dc_.moveTo(map(st_.position));
            break;
        case 54: { // line to
            const QPointF p(r.i32(8), r.i32(12));
            applyPen();
            if (!dc_.pathOpen())
                dc_.moveTo(map(st_.position));
            dc_.lineTo(map(p));
            st_.position = p;
            break;
        }
        case 29:
        case 30:
            if (need(24))
                clipRect(rectL(r, 8), type == 29);
            break;
        case 33:
            saveDc();
            break;
        case 34:
            restoreDc(r.i32(8));
            break;
        case 35: // set world transform
        case 36: { // modify world transform
            if (!need(32))
                break;
            const QTransform x(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
            const uint32_t mode = type == 35 ? 4 : r.u32(32);
            if (mode == 1)
                st_.world = QTransform();
            else if (mode == 2)
                st_.world = x * st_.world;
            else if (mode == 3)
                st_.world = st_.world * x;
            else if (mode == 4)
                st_.world = x;
            updateTransform();
            break;
        }
        case 37:
            selectObject(r.u32(8));
            break;
        case 38: { // create pen
            if (!need(28))
                break;
            GdiObject o;
            o.kind = GdiObject::Kind::Pen;
            o.penStyle = static_cast<int>(r.u32(12));
            o.penWidth = r.i32(16);
            o.cosmetic = o.penWidth <= 1;
            o.color = colorOf(r.u32(24));
            if (!storeObject(r.u32(8), std::move(o)))
                ++stats_.skipped;
            break;
        }
        case 95: { // extended pen
            if (!need(52))
                break;
            GdiObject o;
            o.kind = GdiObject::Kind::Pen;
            const uint32_t style = r.u32(28);
            o.penStyle = static_cast<int>(style);
            o.cosmetic = (style & 0x000F0000) == 0;
            o.penWidth = r.u32(32);
            o.color = colorOf(r.u32(40));
            if (r.u32(36) == 1) // a pen with a null brush draws nothing
                o.penStyle = 5;
            if (!storeObject(r.u32(8), std::move(o)))
                ++stats_.skipped;
            break;
        }
        case 39: { // brush
            if (!need(24))
                break;
            GdiObject o;
            o.kind = GdiObject::Kind::Brush;
            o.brush = logBrush(r.u32(12), colorOf(r.u32(16)), r.u32(20));
            if (!storeObject(r.u32(8), std::move(o)))
                ++stats_.skipped;
            break;
        }
        case 93: // mono pattern brush
        case 94: { // DIB pattern brush
            if (!need(32))
                break;
            GdiObject o;
            o.kind = GdiObject::Kind::Brush;
            o.brush = Brush::solid(0x808080);
            const std::string_view bmi = r.sub(r.u32(16), r.u32(20));
            const std::string_view bits = r.sub(r.u32(24), r.u32(28));
            if (!bmi.empty() && !bits.empty() && r.u32(12) == 0) {
                const QImage img = DecodeDib(bmi, bits);
                if (!img.isNull() && img.width() <= 256 && img.height() <= 256)
                    o.brush = Brush::fromPattern(img);
            }
            if (!storeObject(r.u32(8), std::move(o)))
                ++stats_.skipped;
            break;
        }
        case 82: { // font
            if (!need(12 + 92))
                break;
            GdiObject o;
            o.kind = GdiObject::Kind::Font;
            o.font = logFontW(r, 12);
            if (!storeObject(r.u32(8), std::move(o)))
                ++stats_.skipped;
            break;
        }
        case 49: // create palette (slot, LOGPALETTE)
            if (need(16))
                createPalette(r.u32(8), Bytes { r.sub(12, size - 12) });
            break;
        case 48: // select palette
            if (need(12))
                selectPalette(r.u32(8));
            break;
        case 50: // set palette entries (slot, first, count, entries)
            if (need(20))
                SetPaletteEntries(paletteObject(r.u32(8)), r.u32(12), r.sub(20, size - 20), r.u32(16));
            break;
        case 51: // resize palette (slot, count)
            if (need(16))
                ResizePalette(paletteObject(r.u32(8)), r.u32(12));
            break;
        case 98: // mask block transfer
            maskBlt(r);
            break;
        case 114: // alpha blend
            alphaBlend(r);
            break;
        case 79: // transfer onto a parallelogram
            plgBlt(r);
            break;
        case 56: // poly draw
        case 92:
            polyDraw(r, type == 56);
            break;
        case 41: // angle arc (centre, radius, start and sweep in degrees)
            if (need(28))
                angleArc(QPointF(r.i32(8), r.i32(12)), r.u32(16), r.f32(20), r.f32(24));
            break;
        case 53: // flood fill (point, colour, mode)
            if (need(24))
                floodFill(QPointF(r.i32(8), r.i32(12)), colorOf(r.u32(16)), r.u32(20) == 1);
            break;
        case 52: // realize palette: colours are taken from it as they are used
            break;
        case 40:
            deleteObject(r.u32(8));
            break;
        case 42:
            if (need(24))
                ellipse(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
            break;
        case 43:
            if (need(24))
                rectangle(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
            break;
        case 44:
            if (need(32))
                rectangle(r.i32(8), r.i32(12), r.i32(16), r.i32(20), r.i32(24), r.i32(28));
            break;
        case 45:
        case 46:
        case 47:
            if (need(40))
                arcFigure(type - 45, r.i32(8), r.i32(12), r.i32(16), r.i32(20), QPointF(r.i32(24), r.i32(28)),
                    QPointF(r.i32(32), r.i32(36)));
            break;
        case 59:
            dc_.beginPath();
            break;
        case 60:
            dc_.endPath();
            break;
        case 61:
            dc_.closeFigure();
            break;
        case 68:
            dc_.abortPath();
            break;
        case 62:
        case 63:
        case 64:
            applyPen();
            applyBrush();
            applyFill();
            if (type == 62)
                dc_.fillPath();
            else if (type == 63)
                dc_.strokeAndFillPath();
            else
                dc_.strokePath();
            break;
        case 67: { // select clip path
            const uint32_t mode = r.u32(8);
            if (dc_.hasPath() && !dc_.pathOpen() && mode >= 1 && mode <= 5) {
                static constexpr Region::Combine ops[] = { Region::Combine::And, Region::Combine::Or,
                    Region::Combine::Xor, Region::Combine::Diff, Region::Combine::Copy };
                Region area = dc_.pathToRegion();
                if (mode == 5)
                    area = area.combined(baseClip_, Region::Combine::And);
                dc_.selectClipRegion(area, ops[mode - 1]);
            }
            break;
        }
        case 75: { // select clip region
            if (!need(16))
                break;
            const uint32_t cb = r.u32(8);
            const uint32_t mode = r.u32(12);
            if (cb == 0) {
                if (mode == 5)
                    resetClip();
                break;
            }
            if (cb > size - 16 || cb < 32 || mode < 1 || mode > 5)
                break;
            const uint32_t n = r.u32(16 + 8);
            if (n > (cb - 32) / 16)
                break;
            // Region rectangles are in reference-device pixels.
            const double fx = dest_.width() / frame_.width(), fy = dest_.height() / frame_.height();
            QRegion q;
            for (uint32_t i = 0; i < n && i < 10000; ++i) {
                const QRectF rr = rectL(r, 16 + 32 + 16 * size_t(i));
                const QRectF d(
                    QPointF(dest_.left + (rr.left() - frame_.left()) * fx, dest_.top + (rr.top() - frame_.top()) * fy),
                    QPointF(
                        dest_.left + (rr.right() - frame_.left()) * fx, dest_.top + (rr.bottom() - frame_.top()) * fy));
                q += d.normalized().toAlignedRect().intersected(QRect(-100000, -100000, 200000, 200000));
            }
            static constexpr Region::Combine ops[] = { Region::Combine::And, Region::Combine::Or, Region::Combine::Xor,
                Region::Combine::Diff, Region::Combine::Copy };
            Region area(q);
            if (mode == 5)
                area = area.combined(baseClip_, Region::Combine::And);
            dc_.selectClipRegion(area, ops[mode - 1]);
            break;
        }
        case 76: // bit block transfer
        case 77: { // stretch block transfer
            if (!need(type == 76 ? 100 : 108))
                break;
            const QRectF d(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
            const uint32_t rop = r.u32(40);
            const uint32_t cbBmi = r.u32(88);
            if (cbBmi == 0) {
                patFill(d, rop);
                break;
            }
            std::string converted;
            const std::string_view bmi = dibColours(r.sub(r.u32(84), cbBmi), r.u32(80), converted);
            const int cxSrc = type == 77 ? r.i32(100) : r.i32(32);
            const int cySrc = type == 77 ? r.i32(104) : r.i32(36);
            image(bmi, r.sub(r.u32(92), r.u32(96)), d, SourceRect(r.i32(44), r.i32(48), cxSrc, cySrc));
            break;
        }
        case 80: // set DIB bits to device
        case 81: { // stretch DIB bits
            if (!need(type == 81 ? 80 : 76))
                break;
            std::string converted;
            const std::string_view bmi = dibColours(r.sub(r.u32(48), r.u32(52)), r.u32(64), converted);
            const QRect src = SourceRect(r.i32(32), r.i32(36), r.i32(40), r.i32(44));
            const QRectF d = type == 81 ? QRectF(r.i32(24), r.i32(28), r.i32(72), r.i32(76))
                                        : QRectF(r.i32(24), r.i32(28), src.width(), src.height());
            if (type == 81 && r.u32(52) == 0) {
                patFill(d, r.u32(68));
                break;
            }
            image(bmi, r.sub(r.u32(56), r.u32(60)), d, src);
            break;
        }
        case 84: { // text, UTF-16
            if (!need(76))
                break;
            const uint32_t n = r.u32(44);
            const uint32_t offString = r.u32(48);
            if (n > size / 2 || !r.has(offString, size_t(n) * 2)) {
                ++stats_.skipped;
                break;
            }
            std::u16string s(n, u'\0');
            for (uint32_t i = 0; i < n; ++i)
                s[i] = r.u16(offString + 2 * size_t(i));
            const uint32_t options = r.u32(52);
            const uint32_t offDx = r.u32(72);
            const size_t step = (options & 0x2000) ? 8 : 4; // ETO_PDY: x and y
            std::vector<double> dx;
            if (offDx != 0 && r.has(offDx, size_t(n) * step)) {
                dx.reserve(n);
                for (uint32_t i = 0; i < n; ++i)
                    dx.push_back(r.i32(offDx + step * i));
            }
            const QRectF rc = rectL(r, 56);
            text(QPointF(r.i32(36), r.i32(40)), QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())), dx,
                options, rc);
            break;
        }
        default:
            ++stats_.skipped;
            break;
        }
    }
}

// ---------------------------------------------------------------- WMF

QString ansiText(std::string_view bytes, int charSet)
{
    // Chinese character sets (GB2312, and the default set of a Chinese
    // system) are GBK; the Western ones Latin-1.
    if (charSet == 0 || charSet == 1 || charSet == 134 || charSet == 136)
        return QString::fromUtf8(GbkToUtf8(bytes).text);
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void Player::playWmf(Bytes b)
{
    wmf_ = true;
    size_t start = 0;
    if (b.u32(0) == kPlaceableKey) {
        if (!b.has(0, kPlaceableSize))
            return;
        placeable_ = QRectF(QPointF(b.i16(6), b.i16(8)), QPointF(b.i16(10), b.i16(12))).normalized();
        start = kPlaceableSize;
    }
    const uint16_t headerWords = b.u16(start + 2);
    if (!b.has(start, 18) || headerWords < 9)
        return;
    updateTransform();
    size_t off = start + size_t(headerWords) * 2;
    while (off < b.d.size()) {
        if (++stats_.records > kMaxMetafileRecords || !b.has(off, 6)) {
            stats_.stopped = true;
            return;
        }
        const uint64_t size = uint64_t(b.u32(off)) * 2;
        const uint16_t fn = b.u16(off + 4);
        if (fn == 0)
            return;
        if (size < 6 || !b.has(off, size)) {
            stats_.stopped = true;
            return;
        }
        const Bytes r { b.d.substr(off, size) };
        off += size;
        const size_t words = (size - 6) / 2; // parameter words
        auto p = [&](size_t i) { return r.i16(6 + 2 * i); };
        auto need = [&](size_t n) {
            if (words >= n)
                return true;
            ++stats_.skipped;
            return false;
        };
        auto store = [&](GdiObject o) {
            if (!storeObject(freeWmfSlot(), std::move(o)))
                ++stats_.skipped;
        };
        switch (fn) {
        case 0x0201: // background colour
            st_.bkColor = colorOf(r.u32(6));
            break;
        case 0x0209:
            st_.textColor = colorOf(r.u32(6));
            break;
        case 0x0102:
            st_.bkMode = r.u16(6) == 1 ? BkMode::Transparent : BkMode::Opaque;
            break;
        case 0x0106:
            st_.fillMode = r.u16(6) == 2 ? PolyFillMode::Winding : PolyFillMode::Alternate;
            break;
        case 0x012E:
            st_.textAlign = r.u16(6);
            break;
        case 0x0103:
            st_.mapMode = r.u16(6);
            break;
        case 0x020B: // window origin (y, x)
            if (need(2)) {
                st_.winOrg = QPointF(p(1), p(0));
                updateTransform();
            }
            break;
        case 0x020C: // window extent (y, x)
            if (need(2)) {
                st_.winExt = QSizeF(p(1), p(0));
                st_.winExtSet = true;
                updateTransform();
            }
            break;
        case 0x0214: // move to (y, x)
            if (need(2))
                st_.position = QPointF(p(1), p(0));
            break;
        case 0x0213: { // line to
            if (!need(2))
                break;
            const QPointF to(p(1), p(0));
            polyline({ st_.position, to });
            st_.position = to;
            break;
        }
        case 0x0415: // exclude clip (bottom, right, top, left)
        case 0x0416:
            if (need(4))
                clipRect(QRectF(QPointF(p(3), p(2)), QPointF(p(1), p(0))), fn == 0x0415);
            break;
        case 0x0418: // ellipse
            if (need(4))
                ellipse(p(3), p(2), p(1), p(0));
            break;
        case 0x041B: // rectangle
            if (need(4))
                rectangle(p(3), p(2), p(1), p(0));
            break;
        case 0x061C: // round rectangle (height, width, bottom, right, top, left)
            if (need(6))
                rectangle(p(5), p(4), p(3), p(2), p(1), p(0));
            break;
        case 0x0817: // arc (yEnd, xEnd, yStart, xStart, bottom, right, top, left)
        case 0x0830: // chord
        case 0x081A: // pie
            if (need(8))
                arcFigure(fn == 0x0817 ? 0
                        : fn == 0x0830 ? 1
                                       : 2,
                    p(7), p(6), p(5), p(4), QPointF(p(3), p(2)), QPointF(p(1), p(0)));
            break;
        case 0x001E:
            saveDc();
            break;
        case 0x0127:
            if (need(1))
                restoreDc(p(0));
            break;
        case 0x0324: // polygon
        case 0x0325: { // polyline
            if (!need(1))
                break;
            const int n = p(0);
            if (n < 0 || size_t(n) * 2 > words - 1) {
                ++stats_.skipped;
                break;
            }
            const auto pts = points16(r, 8, static_cast<uint32_t>(n));
            if (fn == 0x0324)
                polygon(pts);
            else
                polyline(pts);
            break;
        }
        case 0x0538: { // poly-polygon
            if (!need(1))
                break;
            const int polys = p(0);
            if (polys < 0 || size_t(polys) > words - 1) {
                ++stats_.skipped;
                break;
            }
            std::vector<uint32_t> counts;
            size_t total = 0;
            for (int i = 0; i < polys; ++i) {
                counts.push_back(r.u16(8 + 2 * size_t(i)));
                total += counts.back();
            }
            if (total * 2 > words - 1 - size_t(polys)) {
                ++stats_.skipped;
                break;
            }
            polyPolygon(points16(r, 8 + 2 * size_t(polys), static_cast<uint32_t>(total)), counts, true);
            break;
        }
        case 0x0521: { // text out (count, string, y, x)
            if (!need(1))
                break;
            const int n = p(0);
            const size_t padded = (size_t(std::max(n, 0)) + 1) / 2;
            if (n < 0 || words < 1 + padded + 2) {
                ++stats_.skipped;
                break;
            }
            const QString s = ansiText(r.sub(8, size_t(n)), st_.font.font.charSet);
            text(QPointF(p(2 + padded), p(1 + padded)), s, {}, 0, std::nullopt);
            break;
        }
        case 0x0A32: { // extended text out (y, x, count, options, [rect], string, [dx])
            if (!need(4))
                break;
            const int n = p(2);
            const unsigned options = r.u16(12);
            size_t at = 14;
            std::optional<QRectF> rect;
            if (options & 6) {
                if (!need(8))
                    break;
                rect = QRectF(QPointF(p(4), p(5)), QPointF(p(6), p(7)));
                at += 8;
            }
            if (n < 0 || !r.has(at, size_t(n))) {
                ++stats_.skipped;
                break;
            }
            const std::string_view bytes = r.sub(at, size_t(n));
            const QString s = ansiText(bytes, st_.font.font.charSet);
            std::vector<double> dx;
            const size_t dxAt = at + ((size_t(n) + 1) & ~size_t(1));
            // Advances are per byte; a double-byte character takes the sum
            // of its two.
            if (r.has(dxAt, size_t(n) * 2) && n > 0) {
                std::vector<double> perByte;
                for (int i = 0; i < n; ++i)
                    perByte.push_back(r.i16(dxAt + 2 * size_t(i)));
                size_t i = 0;
                for (qsizetype c = 0; c < s.size() && i < perByte.size(); ++c) {
                    double v = perByte[i++];
                    const bool wide = s[c].unicode() >= 0x80 && i < perByte.size()
                        && static_cast<unsigned char>(bytes[i - 1]) >= 0x81;
                    if (wide)
                        v += perByte[i++];
                    dx.push_back(v);
                }
                if (dx.size() != static_cast<size_t>(s.size()))
                    dx.clear();
            }
            text(QPointF(p(1), p(0)), s, dx, options, rect);
            break;
        }
        case 0x012D:
            if (need(1))
                selectObject(r.u16(6));
            break;
        case 0x01F0:
            if (need(1))
                deleteObject(r.u16(6));
            break;
        case 0x02FA: { // pen (style, width x, width y, colour)
            if (!need(5))
                break;
            GdiObject o;
            o.kind = GdiObject::Kind::Pen;
            o.penStyle = r.u16(6);
            o.penWidth = p(1);
            o.cosmetic = o.penWidth <= 1;
            o.color = colorOf(r.u32(12));
            store(std::move(o));
            break;
        }
        case 0x02FC: { // brush (style, colour, hatch)
            if (!need(4))
                break;
            GdiObject o;
            o.kind = GdiObject::Kind::Brush;
            o.brush = logBrush(r.u16(6), colorOf(r.u32(8)), r.u16(12));
            store(std::move(o));
            break;
        }
        case 0x02FB: { // font
            if (!need(9))
                break;
            GdiObject o;
            o.kind = GdiObject::Kind::Font;
            FontSpec& f = o.font;
            f.height = p(0);
            f.width = std::abs(p(1));
            f.escapement = p(2) % 3600;
            f.orientation = p(3) % 3600;
            f.weight = std::clamp<int>(p(4), 0, 1000);
            f.italic = r.u8(16);
            f.underline = r.u8(17);
            f.strikeOut = r.u8(18);
            f.charSet = r.u8(19);
            std::string face;
            for (size_t i = 24; i < size && i < 24 + 32 && r.u8(i) != 0; ++i)
                face += static_cast<char>(r.u8(i));
            if (!face.empty())
                f.faceName = ansiText(face, f.charSet);
            store(std::move(o));
            break;
        }
        case 0x00F7: // create palette (LOGPALETTE)
            createPalette(freeWmfSlot(), Bytes { r.sub(6, size - 6) });
            break;
        case 0x0035: // realize palette
            break;
        case 0x0234: // select palette
            if (need(1))
                selectPalette(r.u16(6));
            break;
        case 0x0037: // set entries of the selected palette (first, count, entries)
            if (need(2))
                SetPaletteEntries(st_.palette, r.u16(6), r.sub(10, size - 10), r.u16(8));
            break;
        case 0x0139: // resize the selected palette
            if (need(1))
                ResizePalette(st_.palette, r.u16(6));
            break;
        case 0x01F9: // pattern brush
        case 0x06FF: { // region
            GdiObject o;
            o.kind = fn == 0x01F9 ? GdiObject::Kind::Brush : GdiObject::Kind::Other;
            o.brush = Brush::solid(0x808080);
            store(std::move(o));
            break;
        }
        case 0x0142: { // DIB pattern brush (style, usage, DIB)
            GdiObject o;
            o.kind = GdiObject::Kind::Brush;
            o.brush = Brush::solid(0x808080);
            store(std::move(o));
            break;
        }
        case 0x0F43: { // stretch DIB (rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB)
            if (!need(11))
                break;
            const QRectF d(p(10), p(9), p(8), p(7));
            const QRect src(p(6), p(5), p(4), p(3));
            std::string converted;
            const std::string_view dib = dibColours(r.sub(28, size - 28), r.u16(10), converted);
            const uint32_t hs = Bytes { dib }.u32(0);
            if (hs < 12 || hs > dib.size())
                break;
            image(dib, {}, d, src);
            break;
        }
        case 0x0B41: // DIB stretch blit (rop, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest, DIB)
        case 0x0940: { // DIB bit blit (rop, ySrc, xSrc, height, width, yDest, xDest, DIB)
            const bool stretch = fn == 0x0B41;
            const size_t params = stretch ? 10 : 8;
            const uint32_t rop = r.u32(6);
            if (words <= params + 1) { // no bitmap: a pattern operation
                if (stretch && need(9))
                    patFill(QRectF(p(9), p(8), p(7), p(6)), rop);
                else if (!stretch && need(8))
                    patFill(QRectF(p(7), p(6), p(5), p(4)), rop);
                break;
            }
            if (!need(params))
                break;
            const QRectF d = stretch ? QRectF(p(9), p(8), p(7), p(6)) : QRectF(p(7), p(6), p(5), p(4));
            const QRect src = stretch ? QRect(p(5), p(4), p(3), p(2)) : QRect(p(3), p(2), p(5), p(4));
            image(r.sub(6 + 2 * params, size - 6 - 2 * params), {}, d, src);
            break;
        }
        default:
            ++stats_.skipped;
            break;
        }
    }
}

} // namespace

MetafileKind DetectMetafile(std::string_view bytes)
{
    const Bytes b { bytes };
    if (b.has(0, 88) && b.u32(0) == 1 && b.u32(40) == kEmfSignature)
        return MetafileKind::Enhanced;
    size_t start = 0;
    if (b.u32(0) == kPlaceableKey)
        start = kPlaceableSize;
    if (b.has(start, 18)) {
        const uint16_t type = b.u16(start);
        const uint16_t words = b.u16(start + 2);
        if ((type == 1 || type == 2) && words == 9)
            return MetafileKind::Windows;
    }
    return MetafileKind::None;
}

bool MetafileFrameSize(std::string_view emf, int& width, int& height)
{
    if (DetectMetafile(emf) != MetafileKind::Enhanced)
        return false;
    const Bytes b { emf };
    const int64_t w = int64_t(b.i32(32)) - b.i32(24);
    const int64_t h = int64_t(b.i32(36)) - b.i32(28);
    if (w <= 0 || h <= 0 || w > 10'000'000 || h > 10'000'000)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

std::string WrapWindowsMetafile(std::string_view wmf, std::string_view placeable)
{
    const Bytes w { wmf };
    if (!w.has(0, 18) || (w.u16(0) != 1 && w.u16(0) != 2) || w.u16(2) != 9)
        return {};
    // The frame: the placeable box in its units per inch, or the window the
    // records set, counted at 96 units per inch.
    QRectF box;
    double perInch = 96;
    const Bytes pl { placeable };
    if (pl.has(0, kPlaceableSize) && pl.u32(0) == kPlaceableKey) {
        box = QRectF(QPointF(pl.i16(6), pl.i16(8)), QPointF(pl.i16(10), pl.i16(12))).normalized();
        if (pl.u16(14) != 0)
            perInch = pl.u16(14);
    }
    // The window the records set, if they set one.
    QPointF org;
    QSizeF ext;
    {
        size_t off = 18, n = 0;
        while (w.has(off, 6) && ++n < kMaxMetafileRecords) {
            const uint64_t size = uint64_t(w.u32(off)) * 2;
            const uint16_t fn = w.u16(off + 4);
            if (size < 6 || fn == 0 || !w.has(off, size))
                break;
            if (fn == 0x020B && size >= 10 && ext.isEmpty())
                org = QPointF(w.i16(off + 8), w.i16(off + 6));
            if (fn == 0x020C && size >= 10 && ext.isEmpty())
                ext = QSizeF(std::abs(w.i16(off + 8)), std::abs(w.i16(off + 6)));
            off += size;
        }
    }
    std::string withWindow;
    if (box.isEmpty()) {
        box = ext.isEmpty() ? QRectF(0, 0, 96, 96) : QRectF(org, ext);
    } else if (ext.isEmpty()) {
        // Records that set no window are drawn in the placeable box: say so
        // in front of them, so that every player sees the same picture.
        {
            std::string head(wmf.substr(0, 18));
            const uint32_t words = w.u32(6) + 10;
            for (int i = 0; i < 4; ++i)
                head[6 + i] = static_cast<char>((words >> (8 * i)) & 0xFF);
            auto rec = [](uint16_t fn, int16_t a, int16_t b) {
                std::string r = { 5, 0, 0, 0 };
                for (uint16_t v : { fn, static_cast<uint16_t>(a), static_cast<uint16_t>(b) }) {
                    r += static_cast<char>(v & 0xFF);
                    r += static_cast<char>(v >> 8);
                }
                return r;
            };
            // A placeable box can be wider than a 16-bit extent holds.
            auto s16 = [](double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); };
            withWindow = head + rec(0x020B, s16(box.top()), s16(box.left()))
                + rec(0x020C, s16(box.height()), s16(box.width())) + std::string(wmf.substr(18));
            wmf = withWindow;
        }
    }
    const double mmW = box.width() * 25.4 / perInch, mmH = box.height() * 25.4 / perInch;
    constexpr int32_t devW = 794, devH = 1123, devMmW = 210, devMmH = 297; // A4 at 96 dpi
    const double pxW = mmW * devW / devMmW, pxH = mmH * devH / devMmH;

    std::string out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const uint32_t pad = (4 - wmf.size() % 4) % 4;
    const uint32_t commentSize = static_cast<uint32_t>(36 + wmf.size() + pad);
    const uint32_t total = 108 + commentSize + 20;
    // Header record (108 bytes: with the pixel-format and micrometre fields).
    put32(1);
    put32(108);
    for (int32_t v : { 0, 0, static_cast<int32_t>(std::ceil(pxW)) - 1, static_cast<int32_t>(std::ceil(pxH)) - 1 })
        put32(static_cast<uint32_t>(v));
    for (int32_t v :
        { 0, 0, static_cast<int32_t>(std::lround(mmW * 100)), static_cast<int32_t>(std::lround(mmH * 100)) })
        put32(static_cast<uint32_t>(v));
    put32(kEmfSignature);
    put32(0x10000); // version
    put32(total);
    put32(3); // records
    put32(1); // handles (u16) and reserved (u16)
    put32(0); // description
    put32(0);
    put32(0); // palette entries
    for (int32_t v : { devW, devH, devMmW, devMmH })
        put32(static_cast<uint32_t>(v));
    put32(0); // pixel format
    put32(0);
    put32(0); // not OpenGL
    put32(devMmW * 1000);
    put32(devMmH * 1000);
    // The Windows metafile in its comment.
    put32(70);
    put32(commentSize);
    put32(static_cast<uint32_t>(commentSize - 12));
    put32(kCommentIdentifier);
    put32(kCommentWindowsMetafile);
    put32(0x300); // version of the Windows metafile
    put32(0); // checksum
    put32(0); // flags
    put32(static_cast<uint32_t>(wmf.size()));
    out.append(wmf);
    out.append(pad, '\0');
    // End of file: no palette.
    put32(14);
    put32(20);
    put32(0);
    put32(16);
    put32(20);
    return out;
}

bool PlayMetafile(Surface& dc, std::string_view bytes, const Box& dest, MetafilePlayStats* stats)
{
    const MetafileKind kind = DetectMetafile(bytes);
    if (kind == MetafileKind::None)
        return false;
    MetafilePlayStats local;
    Player player(dc, dest, stats ? *stats : local);
    if (player.dest_.isEmpty())
        return true;
    const int level = dc.saveState();
    // The picture never paints outside its box.
    const Region box = Region::rect(player.dest_);
    const std::optional<Region> outer = dc.clipRegion();
    player.baseClip_ = outer ? outer->combined(box, Region::Combine::And) : box;
    dc.selectClipRegion(player.baseClip_, Region::Combine::Copy);
    player.st_.surfaceLevel = level;
    if (kind == MetafileKind::Enhanced)
        player.playEmf(Bytes { bytes });
    else
        player.playWmf(Bytes { bytes });
    if (dc.pathOpen() || dc.hasPath())
        dc.abortPath();
    dc.restoreState(level);
    return true;
}

} // namespace mirel
