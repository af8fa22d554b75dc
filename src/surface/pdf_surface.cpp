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

PdfSurface::PdfSurface(PdfDocument& document, int dpi, QSize size)
    : Surface(pdfDevice(dpi, size))
    , doc_(document)
    , scale_(72.0 / dpi)
{
}

PdfSurface::~PdfSurface() = default;

void PdfSurface::beginPage(double width, double height)
{
    doc_.beginPage(width, height);
    std::string& o = out();
    // Device pixels, y down, from the page's top-left corner.
    num(o, scale_);
    o += "0 0 ";
    num(o, -scale_);
    o += "0 ";
    num(o, height);
    o += "cm\nq\n";
    resetTracking();
    clipValid_ = false;
    clip_.reset();
}

void PdfSurface::resetTracking()
{
    charSpacing_ = 0;
    fill_.reset();
    stroke_.reset();
    lineWidth_ = -1;
    dash_ = "-";
}

void PdfSurface::applyClip()
{
    if (clipValid_ && clipSerial_ == stateSerial())
        return;
    clipSerial_ = stateSerial();
    std::optional<QRegion> clip = effectiveDeviceClip();
    if (clip && *clip == QRegion(deviceRect()))
        clip.reset();
    if (clipValid_ && clip == clip_)
        return;
    std::string& o = out();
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
    applyClip();
    const std::string name = doc_.imageName(image, source);
    std::string& o = out();
    o += "q ";
    num(o, dest.width());
    o += "0 0 ";
    num(o, -dest.height());
    num(o, dest.x());
    num(o, dest.y() + dest.height());
    o += "cm /" + name + " Do Q\n";
}

void PdfSurface::renderText(const TextRun& run)
{
    applyClip();
    std::string& o = out();
    const bool clipped = run.clipRect.has_value();
    std::optional<ColorRef> savedFill = fill_, savedStroke = stroke_;
    const double savedWidth = lineWidth_;
    const std::string savedDash = dash_;
    const double savedSpacing = charSpacing_;
    if (clipped) {
        o += "q ";
        num(o, run.clipRect->x());
        num(o, run.clipRect->y());
        num(o, run.clipRect->width());
        num(o, run.clipRect->height());
        o += "re W n\n";
    }
    if (run.opaqueRect) {
        setFill(run.opaqueColor);
        num(o, run.opaqueRect->x());
        num(o, run.opaqueRect->y());
        num(o, run.opaqueRect->width());
        num(o, run.opaqueRect->height());
        o += "re f\n";
    }
    const QTransform frame = run.frame();
    auto fillBox = [&](const QRectF& box, ColorRef color) {
        setFill(color);
        const QPolygonF corners = frame.map(QPolygonF(box));
        QPainterPath p;
        p.addPolygon(corners);
        writePath(p);
        o += "f\n";
    };
    if (run.background && run.width > 0)
        fillBox(QRectF(run.left, run.baseline - run.ascent, run.width, run.ascent + run.descent), *run.background);

    GlyphFace& face = currentGlyphFace();
    const double size = run.pixelSize;
    const std::size_t n = run.chars.size();
    setFill(run.color);
    for (std::size_t begin = 0; begin < n;) {
        const GlyphFace::Choice first = face.glyphFor(run.chars[begin]);
        PdfDocument::Font& font = doc_.fontFor(face, first.font);
        // Glyph space (thousandths of the em, y up) to the page.
        const QTransform text(size * run.scaleX, 0, 0, -size, run.offsets[begin], run.baseline);
        const QTransform m = text * frame;
        if (font.emboldened) {
            setStroke(run.color);
            setLineWidth(size / 32.0);
            setDash("[]0");
        }
        o += "BT /" + font.name + " 1 Tf ";
        num(o, m.m11());
        num(o, m.m12());
        num(o, m.m21());
        num(o, m.m22());
        num(o, m.dx());
        num(o, m.dy());
        o += font.emboldened ? "Tm 2 Tr " : "Tm ";
        // Positions in thousandths of the em along the baseline. The pen
        // moves by each glyph's advance and the run's character spacing;
        // where layout put a glyph further than rounding to pixels moves it,
        // TJ moves it there.
        const double unit = size * run.scaleX;
        std::size_t end = begin + 1;
        while (end < n && face.glyphFor(run.chars[end]).font == first.font)
            ++end;
        codes_.clear();
        long natural = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const quint16 code
                = font.codeFor(run.chars[i], i == begin ? first.glyph : face.glyphFor(run.chars[i]).glyph);
            codes_.push_back(code);
            if (i + 1 < end)
                natural += font.advances[code];
        }
        // Justified rows spread their free width evenly: character spacing.
        double spacing = 0;
        if (end - begin > 1) {
            const double span = (run.offsets[end - 1] - run.offsets[begin]) / unit * 1000.0;
            spacing = std::round((span - static_cast<double>(natural)) / static_cast<double>(end - begin - 1) * 1000.0)
                / 1000.0;
        }
        if (spacing != charSpacing_) {
            num(o, spacing / 1000.0, 6);
            o += "Tc ";
            charSpacing_ = spacing;
        }
        o += "[(";
        // Three quarters of a device pixel (at 1200 dpi, 0.016 mm), in
        // thousandths of the em: below what rounding to pixels moves.
        const double tolerance = 750.0 / unit;
        double pen = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const quint16 code = codes_[i - begin];
            const double target = (run.offsets[i] - run.offsets[begin]) / unit * 1000.0;
            if (i > begin && std::abs(pen - target) >= tolerance) {
                const long adjust = std::lround(pen - target);
                o += ")";
                num(o, static_cast<double>(adjust));
                o += '(';
                pen -= static_cast<double>(adjust);
            }
            pen += font.advances[code] + spacing;
            code2(o, code);
        }
        o += font.emboldened ? ")] TJ 0 Tr ET\n" : ")] TJ ET\n";
        begin = end;
    }

    if ((run.underline || run.strikeOut) && run.width > 0) {
        const GlyphFace::LineMetrics& lines = face.lineMetrics(run.pixelSize, false);
        if (run.underline)
            fillBox(QRectF(run.left, run.baseline + lines.underline, run.width, lines.thickness), run.color);
        if (run.strikeOut)
            fillBox(QRectF(run.left, run.baseline - lines.strikeOut, run.width, lines.thickness), run.color);
    }
    if (clipped) {
        o += "Q\n";
        fill_ = savedFill;
        stroke_ = savedStroke;
        lineWidth_ = savedWidth;
        dash_ = savedDash;
        charSpacing_ = savedSpacing;
    }
}

} // namespace mirel
