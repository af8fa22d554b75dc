/*
 * A Surface that writes each overridden call as one text line and then passes the call on to
 * Surface, so state and drawing behave as in the base. Each override records before delegating,
 * which keeps the log in call order whatever the base call then does. text() joins the lines, and
 * the rec helpers format the values. Without a metrics provider, every instance measures text with
 * one shared FixedFontMetrics.
 */
#include "surface/recording_surface.h"

#include "surface/fixed_font_metrics.h"

namespace mirel {
namespace {

const FontMetricsProvider* fixedMetrics()
{
    // A function-local static, built once on first use and shared by every surface made without a
    // provider.
    static const FixedFontMetrics metrics;
    return &metrics;
}

std::string advancesText(std::span<const int> advances)
{
    // An empty span adds nothing, so the line ends after the quoted text; otherwise {5, 7} gives "
    // [5 7]", leading space included.
    if (advances.empty())
        return {};
    std::string out = " [";
    for (std::size_t i = 0; i < advances.size(); ++i) {
        if (i)
            out += ' ';
        out += rec::num(advances[i]);
    }
    return out + ']';
}

const char* combineName(Region::Combine op)
{
    switch (op) {
    case Region::Combine::And:
        return "and";
    case Region::Combine::Or:
        return "or";
    case Region::Combine::Xor:
        return "xor";
    case Region::Combine::Diff:
        return "diff";
    case Region::Combine::Copy:
        return "copy";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

} // namespace

using namespace rec;

RecordingSurface::RecordingSurface(const DeviceInfo& device, const FontMetricsProvider* metrics)
    : Surface(device, metrics ? metrics : fixedMetrics())
{
}

DeviceInfo RecordingSurface::defaultDevice()
{
    DeviceInfo d;
    // Only the size is set; every other field keeps DeviceInfo's own defaults.
    d.size = QSize(800, 600);
    return d;
}

std::string RecordingSurface::text() const
{
    std::string out;
    // Every recorded line, the last included, ends in a newline; an empty log gives an empty
    // string.
    for (const std::string& line : calls_)
        out += line + '\n';
    return out;
}

void RecordingSurface::setPrinting(bool printing)
{
    // Recorded as 1 or 0, before the base applies it.
    record(std::string("setPrinting ") + (printing ? "1" : "0"));
    Surface::setPrinting(printing);
}

QPoint RecordingSurface::setViewportOrigin(QPoint origin)
{
    record("setViewportOrigin " + pt(origin));
    return Surface::setViewportOrigin(origin);
}

QPoint RecordingSurface::offsetViewportOrigin(int dx, int dy)
{
    record("offsetViewportOrigin " + num(dx) + ' ' + num(dy));
    return Surface::offsetViewportOrigin(dx, dy);
}

int RecordingSurface::saveState()
{
    record("saveState");
    return Surface::saveState();
}

bool RecordingSurface::restoreState(int level)
{
    // The level is recorded as requested, whatever the base restore then returns.
    record("restoreState " + num(level));
    return Surface::restoreState(level);
}

void RecordingSurface::selectClipRegion(const std::optional<Region>& region, Region::Combine op)
{
    // A missing region is written as none, followed by the combine operation's name.
    record(std::string("selectClipRegion ") + (region ? rec::region(*region) : "none") + ' ' + combineName(op));
    Surface::selectClipRegion(region, op);
}

void RecordingSurface::intersectClipRect(const Box& b)
{
    record("intersectClipRect " + box(b));
    Surface::intersectClipRect(b);
}

void RecordingSurface::excludeClipRect(const Box& b)
{
    record("excludeClipRect " + box(b));
    Surface::excludeClipRect(b);
}

Pen RecordingSurface::setPen(const Pen& p)
{
    record("pen " + rec::pen(p));
    return Surface::setPen(p);
}

Brush RecordingSurface::setBrush(const Brush& b)
{
    record("brush " + rec::brush(b));
    return Surface::setBrush(b);
}

ColorRef RecordingSurface::setTextColor(ColorRef c)
{
    record("textColor " + color(c));
    return Surface::setTextColor(c);
}

ColorRef RecordingSurface::setBkColor(ColorRef c)
{
    record("bkColor " + color(c));
    return Surface::setBkColor(c);
}

BkMode RecordingSurface::setBkMode(BkMode mode)
{
    // Any mode other than Opaque is written as transparent.
    record(std::string("bkMode ") + (mode == BkMode::Opaque ? "opaque" : "transparent"));
    return Surface::setBkMode(mode);
}

RasterOp RecordingSurface::setRasterOp(RasterOp op)
{
    // Indexed by the RasterOp's integer value, so the names follow the enum's order.
    const char* names[] = { "copy", "xor", "notxor", "invert" };
    record(std::string("rasterOp ") + names[static_cast<int>(op)]);
    return Surface::setRasterOp(op);
}

PolyFillMode RecordingSurface::setPolyFillMode(PolyFillMode mode)
{
    // Any mode other than Winding is written as alternate.
    record(std::string("polyFillMode ") + (mode == PolyFillMode::Winding ? "winding" : "alternate"));
    return Surface::setPolyFillMode(mode);
}

StretchMode RecordingSurface::setStretchMode(StretchMode mode)
{
    // Any mode other than Smooth is written as nearest.
    record(std::string("stretchMode ") + (mode == StretchMode::Smooth ? "smooth" : "nearest"));
    return Surface::setStretchMode(mode);
}

FontSpec RecordingSurface::setFont(const FontSpec& f)
{
    // Every font field in a fixed order, flags as numbers, with the face name last and quoted so
    // spaces in it stay part of one field.
    record("font " + num(f.height) + ' ' + num(f.width) + ' ' + num(f.escapement) + ' ' + num(f.orientation) + ' '
        + num(f.weight) + ' ' + num(f.italic) + ' ' + num(f.underline) + ' ' + num(f.strikeOut) + ' ' + num(f.charSet)
        + ' ' + quoted(f.faceName));
    return Surface::setFont(f);
}

unsigned RecordingSurface::setTextAlign(unsigned align)
{
    record("textAlign " + num(align));
    return Surface::setTextAlign(align);
}

QPoint RecordingSurface::moveTo(QPoint p)
{
    record("moveTo " + pt(p));
    return Surface::moveTo(p);
}

void RecordingSurface::lineTo(QPoint p)
{
    record("lineTo " + pt(p));
    Surface::lineTo(p);
}

void RecordingSurface::polyline(std::span<const QPoint> pts)
{
    record("polyline " + points(pts));
    Surface::polyline(pts);
}

void RecordingSurface::polygon(std::span<const QPoint> pts)
{
    record("polygon " + points(pts));
    Surface::polygon(pts);
}

void RecordingSurface::rectangle(const Box& b)
{
    record("rectangle " + box(b));
    Surface::rectangle(b);
}

void RecordingSurface::roundRect(const Box& b, int ew, int eh)
{
    record("roundRect " + box(b) + ' ' + num(ew) + ' ' + num(eh));
    Surface::roundRect(b, ew, eh);
}

void RecordingSurface::ellipse(const Box& b)
{
    record("ellipse " + box(b));
    Surface::ellipse(b);
}

void RecordingSurface::arc(const Box& b, QPoint start, QPoint end)
{
    record("arc " + box(b) + ' ' + pt(start) + ' ' + pt(end));
    Surface::arc(b, start, end);
}

void RecordingSurface::pie(const Box& b, QPoint start, QPoint end)
{
    record("pie " + box(b) + ' ' + pt(start) + ' ' + pt(end));
    Surface::pie(b, start, end);
}

void RecordingSurface::chord(const Box& b, QPoint start, QPoint end)
{
    record("chord " + box(b) + ' ' + pt(start) + ' ' + pt(end));
    Surface::chord(b, start, end);
}

void RecordingSurface::fillRect(const Box& b, const Brush& br)
{
    record("fillRect " + box(b) + ' ' + rec::brush(br));
    Surface::fillRect(b, br);
}

void RecordingSurface::patBlt(const Box& b, BltOp op)
{
    record("patBlt " + box(b) + ' ' + bltOp(op));
    Surface::patBlt(b, op);
}

void RecordingSurface::fillRegion(const Region& r, const Brush& br)
{
    record("fillRegion " + region(r) + ' ' + rec::brush(br));
    Surface::fillRegion(r, br);
}

void RecordingSurface::frameRegion(const Region& r, const Brush& br, int w, int h)
{
    record("frameRegion " + region(r) + ' ' + rec::brush(br) + ' ' + num(w) + ' ' + num(h));
    Surface::frameRegion(r, br, w, h);
}

void RecordingSurface::paintRegion(const Region& r)
{
    record("paintRegion " + region(r));
    Surface::paintRegion(r);
}

void RecordingSurface::invertRegion(const Region& r)
{
    record("invertRegion " + region(r));
    Surface::invertRegion(r);
}

void RecordingSurface::beginPath()
{
    record("beginPath");
    Surface::beginPath();
}

void RecordingSurface::endPath()
{
    record("endPath");
    Surface::endPath();
}

void RecordingSurface::abortPath()
{
    record("abortPath");
    Surface::abortPath();
}

void RecordingSurface::closeFigure()
{
    record("closeFigure");
    Surface::closeFigure();
}

void RecordingSurface::strokePath()
{
    record("strokePath");
    Surface::strokePath();
}

void RecordingSurface::fillPath()
{
    record("fillPath");
    Surface::fillPath();
}

void RecordingSurface::strokeAndFillPath()
{
    record("strokeAndFillPath");
    Surface::strokeAndFillPath();
}

Region RecordingSurface::pathToRegion()
{
    // Only the call is recorded, not the region the base returns.
    record("pathToRegion");
    return Surface::pathToRegion();
}

void RecordingSurface::textOut(QPoint p, QStringView t, std::span<const int> advances)
{
    record("textOut " + pt(p) + ' ' + quoted(t) + advancesText(advances));
    Surface::textOut(p, t, advances);
}

void RecordingSurface::extTextOut(
    QPoint p, unsigned options, const Box& rect, QStringView t, std::span<const int> advances)
{
    // Options are written as a plain number, followed by the box, the quoted text and any
    // advances.
    record("extTextOut " + pt(p) + ' ' + num(options) + ' ' + box(rect) + ' ' + quoted(t) + advancesText(advances));
    Surface::extTextOut(p, options, rect, t, advances);
}

void RecordingSurface::drawImage(const Box& dest, const QImage& image, const std::optional<Box>& source)
{
    // Records the image's size, not its pixels, and adds the source box only when one is given.
    record("drawImage " + box(dest) + ' ' + num(image.width()) + 'x' + num(image.height())
        + (source ? ' ' + box(*source) : std::string()));
    Surface::drawImage(dest, image, source);
}

bool RecordingSurface::bitBlt(const Box& dest, const Surface& source, QPoint sourceTopLeft, BltOp op)
{
    // The source surface is not written, only the destination, the source origin and the
    // operation; the base's result is returned unchanged.
    record("bitBlt " + box(dest) + ' ' + pt(sourceTopLeft) + ' ' + bltOp(op));
    return Surface::bitBlt(dest, source, sourceTopLeft, op);
}

} // namespace mirel
