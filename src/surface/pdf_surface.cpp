/*
 * Turns the Surface renderers into PDF operators appended to the content of the PdfDocument's
 * current page: figures and fills as paths, pictures as image objects placed through a matrix. The
 * clip, the fill and stroke colours, the line width and the dash are tracked so that unchanged
 * values are not written again, and this tracking is reset whenever a graphics state is restored.
 * Before writing, each renderer flushes held text and then applies the clip, so text and figures
 * reach the page in drawing order.
 */
#include "surface/pdf_surface.h"

#include "surface/draw_surface.h"
#include "surface/pdf_syntax.h"

namespace mirel {

using namespace pdf;

namespace {
DeviceInfo pdfDevice(int dpi, QSize size)
{
    DeviceInfo info;
    info.dpiX = info.dpiY = dpi;
    info.size = size;
    info.isPrinter = true;
    return info;
}
} // namespace

// At 300 dpi scale_ is 0.24 points per device pixel.
PdfSurface::PdfSurface(PdfDocument& document, int dpi, QSize size)
    : Surface(pdfDevice(dpi, size))
    , doc_(document)
    , scale_(72.0 / dpi)
{
    // The text of a row still held is written before its page ends.
    doc_.beforePageEnd_ = [this] { flushText(); };
}

PdfSurface::~PdfSurface()
{
    flushText();
    doc_.beforePageEnd_ = nullptr;
}

void PdfSurface::beginPage(double width, double height)
{
    flushText();
    doc_.beginPage(width, height);
    std::string& o = out();
    // Device pixels, y down, from the page's top-left corner.
    num(o, scale_);
    o += "0 0 ";
    num(o, -scale_);
    o += "0 ";
    num(o, height);
    // The cm maps device pixel (x, y) to (x·scale_, height − y·scale_) points; the q after it
    // saves that state, for applyClip to return to and endPage to close.
    o += "cm\nq\n";
    resetTracking();
    clipValid_ = false;
    clip_.reset();
}

void PdfSurface::resetTracking()
{
    // Called after every Q: the restored state's colours, width and dash are unknown, so -1 and
    // "-", which no real value matches, force the next setter to write.
    charSpacing_ = 0;
    fill_.reset();
    stroke_.reset();
    lineWidth_ = -1;
    dash_ = "-";
}

std::optional<QRegion> PdfSurface::wantedClip() const
{
    std::optional<QRegion> clip = effectiveDeviceClip();
    // A clip covering the whole device is dropped, so it costs no clipping path.
    if (clip && *clip == QRegion(deviceRect()))
        clip.reset();
    return clip;
}

void PdfSurface::applyClip()
{
    if (clipValid_ && clipSerial_ == stateSerial())
        return;
    clipSerial_ = stateSerial();
    std::optional<QRegion> clip = wantedClip();
    if (clipValid_ && clip == clip_)
        return;
    flushText();
    std::string& o = out();
    // PDF clips can only shrink, so Q returns to the page's saved state, which has no clip, and q
    // saves it again before the new clip is set.
    o += "Q q\n";
    resetTracking();
    if (clip) {
        for (const QRect& r : *clip) {
            num(o, r.x());
            num(o, r.y());
            num(o, r.width());
            num(o, r.height());
            o += "re\n";
        }
        // QRegion's rectangles do not overlap, so with W their union becomes the clip.
        o += "W n\n";
    }
    clip_ = clip;
    clipValid_ = true;
}

void PdfSurface::setFill(ColorRef color)
{
    if (fill_ && *fill_ == color)
        return;
    rgb(out(), color);
    out() += "rg\n";
    fill_ = color;
}

void PdfSurface::setStroke(ColorRef color)
{
    if (stroke_ && *stroke_ == color)
        return;
    rgb(out(), color);
    out() += "RG\n";
    stroke_ = color;
}

void PdfSurface::setLineWidth(double width)
{
    if (lineWidth_ == width)
        return;
    num(out(), width);
    out() += "w\n";
    lineWidth_ = width;
}

void PdfSurface::setDash(const std::string& dash)
{
    if (dash_ == dash)
        return;
    out() += dash + " d\n";
    dash_ = dash;
}

void PdfSurface::writePath(const QPainterPath& path, double shift)
{
    std::string& o = out();
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // A Qt curve is one CurveTo element followed by two data elements, and its three points
        // make one c operator.
        if (e.isCurveTo() && i + 2 < path.elementCount()) {
            for (int k = 0; k < 3; ++k) {
                num(o, path.elementAt(i + k).x + shift);
                num(o, path.elementAt(i + k).y + shift);
            }
            o += "c\n";
            i += 2;
            continue;
        }
        num(o, e.x + shift);
        num(o, e.y + shift);
        o += e.isMoveTo() ? "m\n" : "l\n";
    }
}

void PdfSurface::writeFill(const QPainterPath& area, const Brush& brush)
{
    const char* op = area.fillRule() == Qt::WindingFill ? "f\n" : "f*\n";
    switch (brush.kind) {
    case Brush::Kind::Hollow:
        return;
    case Brush::Kind::Solid:
        setFill(brush.color);
        writePath(area);
        out() += op;
        return;
    case Brush::Kind::Pattern: {
        // A picture pattern fills with the picture's mean colour.
        const QImage one = brush.pattern.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        setFill(one.isNull() ? 0 : fromQColor(one.pixelColor(0, 0)));
        writePath(area);
        out() += op;
        return;
    }
    case Brush::Kind::Hatched: {
        if (brush.hatch < 0 || brush.hatch > 5)
            return;
        if (bkMode() == BkMode::Opaque) {
            setFill(bkColor());
            writePath(area);
            out() += op;
        }
        // Hatch cells keep the size they have on a 96 dpi screen: cells of
        // 8 printer pixels would print as a grey haze (or vanish in viewers).
        const std::string name = doc_.hatchPatternName(brush.hatch, std::max(scale_, 0.75));
        std::string& o = out();
        o += "/CSp cs ";
        rgb(o, brush.color);
        o += "/" + name + " scn\n";
        // scn changed the fill colour space, so the tracked fill is forgotten and the next setFill
        // writes rg again.
        fill_.reset();
        writePath(area);
        o += op;
        o += "/DeviceRGB cs\n";
        return;
    }
    }
}

void PdfSurface::renderPath(const QPainterPath& area, const QPainterPath& outline, bool fill, bool stroke)
{
    if (rasterOp() == RasterOp::Invert)
        return;
    flushText();
    applyClip();
    if (fill)
        writeFill(area, brush());
    if (!stroke)
        return;
    const QPen pen = toQPen(this->pen());
    if (pen.style() == Qt::NoPen)
        return;
    const double width = std::max(1.0, pen.widthF());
    const int w = static_cast<int>(width);
    // Width 3 shifts by half a pixel; widths 1 and 2 are not shifted.
    const double shift = (w > 1 && w % 2) ? 0.5 : 0.0;
    // Dash patterns keep their screen size too (the lines stay one printer
    // pixel wide, as the styles say).
    std::vector<int> pattern;
    switch (pen.style()) {
    case Qt::DashLine:
        pattern = { 4, 2 };
        break;
    case Qt::DotLine:
        pattern = { 1, 2 };
        break;
    case Qt::DashDotLine:
        pattern = { 4, 2, 1, 2 };
        break;
    case Qt::DashDotDotLine:
        pattern = { 4, 2, 1, 2, 1, 2 };
        break;
    default:
        break;
    }
    std::string dash = "[]0";
    if (!pattern.empty()) {
        // At 300 dpi unit is 0.75 / 0.24 = 3.125, so a dash of 4 becomes 12.5 device pixels.
        const double unit = std::max(1.0, 0.75 / scale_);
        dash = "[";
        for (size_t i = 0; i < pattern.size(); ++i) {
            if (i)
                dash += ' ';
            num(dash, pattern[i] * unit, 2);
            while (!dash.empty() && dash.back() == ' ')
                dash.pop_back();
        }
        dash += "]0";
    }
    setLineWidth(width);
    // With an opaque background, the whole outline is first stroked solid in the background
    // colour, which then shows in the gaps between the dashes.
    if (dash != "[]0" && bkMode() == BkMode::Opaque) {
        setDash("[]0");
        setStroke(bkColor());
        writePath(outline, shift);
        out() += "S\n";
    }
    setDash(dash);
    setStroke(this->pen().color);
    writePath(outline, shift);
    out() += "S\n";
}

void PdfSurface::renderFill(const QPainterPath& area, const Brush& brush, BltOp op)
{
    flushText();
    applyClip();
    switch (op) {
    case BltOp::InvertDest:
        return;
    case BltOp::Blackness:
        writeFill(area, Brush::solid(0));
        return;
    case BltOp::Whiteness:
        writeFill(area, Brush::solid(0xFFFFFF));
        return;
    default:
        writeFill(area, brush);
        return;
    }
}

void PdfSurface::renderImage(const QRectF& dest, const QImage& image, const QRect& source, BltOp op)
{
    if (image.isNull() || source.isEmpty() || op == BltOp::InvertDest)
        return;
    flushText();
    applyClip();
    const std::string name = doc_.imageName(image, source);
    std::string& o = out();
    o += "q ";
    num(o, dest.width());
    o += "0 0 ";
    num(o, -dest.height());
    num(o, dest.x());
    // The matrix maps the unit square an image fills onto dest, flipped: y runs up in image space
    // but down on this page, hence the negative height and the origin at dest's bottom.
    num(o, dest.y() + dest.height());
    o += "cm /" + name + " Do Q\n";
}

} // namespace mirel
