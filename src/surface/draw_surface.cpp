/*
 * Carries out the Surface's drawing requests on a QPainter it either opens itself on a bitmap or
 * paint device, or borrows from a caller. Each render hook first calls prepare, which copies the
 * clip, background and stretch state into the painter only when the surface's state serial has
 * moved on. It then picks a composition mode for the raster operation, draws, and returns the
 * painter to SourceOver. Raster operations fall back to plain copying off the raster engine, and
 * on printers dashes and hatches are scaled to keep their screen size.
 */
#include "surface/draw_surface.h"

#include "surface/glyph_fonts.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace mirel {
namespace {

DeviceInfo infoFor(const QPaintDevice& device, const DeviceOptions& o)
{
    DeviceInfo info;
    info.dpiX = o.dpiX.value_or(device.logicalDpiX());
    info.dpiY = o.dpiY.value_or(device.logicalDpiY());
    info.size = o.size.value_or(QSize(device.width(), device.height()));
    info.isPrinter = o.isPrinter;
    info.physicalOffset = o.physicalOffset;
    return info;
}

DeviceInfo imageInfo(const QImage& image, int dpiX, int dpiY)
{
    DeviceInfo info;
    info.dpiX = dpiX;
    info.dpiY = dpiY;
    info.size = image.size();
    return info;
}

} // namespace

DeviceOptions DeviceOptions::forPdfWriter(const QPdfWriter& writer)
{
    DeviceOptions o;
    o.dpiX = o.dpiY = writer.resolution();
    o.isPrinter = true;
    // The paint rectangle in device pixels starts at the page margins, so its top-left is the
    // printable area's offset.
    o.physicalOffset = writer.pageLayout().paintRectPixels(writer.resolution()).topLeft();
    return o;
}

QPen toQPen(const Pen& pen)
{
    const ResolvedPen r = resolvePen(pen);
    if (!r.visible)
        return QPen(Qt::NoPen);
    QPen q(toQColor(pen.color), r.width, r.qtStyle, Qt::FlatCap, Qt::MiterJoin);
    return q;
}

QBrush toQBrush(const Brush& brush)
{
    switch (brush.kind) {
    case Brush::Kind::Solid:
        return QBrush(toQColor(brush.color));
    case Brush::Kind::Hatched:
        // A hatch index outside 0..5 becomes Qt::NoBrush here, so such a fill draws nothing.
        return QBrush(toQColor(brush.color), qtHatchStyle(brush.hatch));
    case Brush::Kind::Pattern:
        return QBrush(brush.pattern);
    case Brush::Kind::Hollow:
        break;
    }
    return QBrush(Qt::NoBrush);
}

DrawSurface::DrawSurface(const DeviceInfo& info, const FontMetricsProvider* metrics)
    : Surface(info, metrics)
{
}

DrawSurface::DrawSurface(QImage& image, int dpiX, int dpiY, const FontMetricsProvider* metrics)
    : Surface(imageInfo(image, dpiX, dpiY), metrics)
{
    image_ = &image;
    ownedPainter_ = std::make_unique<QPainter>(&image);
    attach(ownedPainter_.get());
}

DrawSurface::DrawSurface(QPaintDevice& device, const DeviceOptions& options)
    : Surface(infoFor(device, options), options.metrics)
{
    // Only a QImage device can be read back by grabDevice; printers and PDF writers leave image_
    // null.
    if (device.devType() == QInternal::Image)
        image_ = static_cast<QImage*>(&device);
    ownedPainter_ = std::make_unique<QPainter>(&device);
    attach(ownedPainter_.get());
}

DrawSurface::DrawSurface(QPainter& painter, const DeviceOptions& options)
    : Surface(painter.device() ? infoFor(*painter.device(), options) : DeviceInfo {}, options.metrics)
{
    borrowed_ = true;
    if (painter.device() && painter.device()->devType() == QInternal::Image)
        image_ = static_cast<QImage*>(painter.device());
    // Saved so the destructor can hand the painter back unchanged; the painter's clip becomes the
    // base clip and its world transform the base that prepare resets to.
    painter.save();
    if (painter.hasClipping())
        setBaseClip(painter.clipRegion());
    base_ = painter.worldTransform();
    attach(&painter);
}

DrawSurface::~DrawSurface()
{
    // A borrowed painter is restored but never ended; end only touches a painter this surface
    // opened.
    if (borrowed_ && painter_)
        painter_->restore();
    end();
}

void DrawSurface::attach(QPainter* painter)
{
    painter_ = painter;
    if (painter_->isActive())
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
}

void DrawSurface::end()
{
    if (ownedPainter_ && ownedPainter_->isActive())
        ownedPainter_->end();
}

std::unique_ptr<DrawSurface> DrawSurface::makeBitmap(
    QSize size, int dpiX, int dpiY, ColorRef fill, const FontMetricsProvider* metrics)
{
    // An empty size is raised to 1x1 so the painter always has pixels to open on.
    auto image = std::make_unique<QImage>(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image->fill(toQColor(fill));
    std::unique_ptr<DrawSurface> s(new DrawSurface(imageInfo(*image, dpiX, dpiY), metrics));
    s->image_ = image.get();
    // The surface owns both; ownedImage_ is declared before ownedPainter_, so the painter is
    // destroyed before the image it draws into.
    s->ownedImage_ = std::move(image);
    s->ownedPainter_ = std::make_unique<QPainter>(s->ownedImage_.get());
    s->attach(s->ownedPainter_.get());
    return s;
}

std::unique_ptr<DrawSurface> DrawSurface::makeCompatibleBitmap(QSize size) const
{
    return makeBitmap(size, deviceInfo().dpiX, deviceInfo().dpiY, 0xFFFFFF, &metricsProvider());
}

bool DrawSurface::supportsRasterOps() const
{
    // Only the raster engine really combines with the pixels below; the PDF
    // engine claims the feature but cannot.
    return painter_ && painter_->isActive() && painter_->paintEngine()
        && painter_->paintEngine()->type() == QPaintEngine::Raster;
}

double DrawSurface::patternScale() const
{
    const DeviceInfo& d = deviceInfo();
    // Example: a 600 dpi printer gives 600 / 96 = 6.25; a printer at 96 dpi or less, a screen or a
    // bitmap gives 1.
    return d.isPrinter && d.dpiY > 96 ? d.dpiY / 96.0 : 1.0;
}

QPen DrawSurface::devicePen(const Pen& pen) const
{
    QPen q = toQPen(pen);
    const double scale = patternScale();
    // Only Qt's built-in dashed styles are rescaled; solid, no pen and custom dashes keep their
    // pattern.
    if (scale != 1.0 && q.style() > Qt::SolidLine && q.style() < Qt::CustomDashLine) {
        // Qt's patterns in units of the pen width, as Qt defines them.
        QList<qreal> dashes;
        switch (q.style()) {
        case Qt::DashLine:
            dashes = { 4, 2 };
            break;
        case Qt::DotLine:
            dashes = { 1, 2 };
            break;
        case Qt::DashDotLine:
            dashes = { 4, 2, 1, 2 };
            break;
        default:
            dashes = { 4, 2, 1, 2, 1, 2 };
            break;
        }
        for (qreal& d : dashes)
            d *= scale / std::max<qreal>(1.0, q.widthF());
        q.setDashPattern(dashes);
    }
    return q;
}

void DrawSurface::fillArea(const QPainterPath& area, const QBrush& brush, const Brush& source)
{
    const double scale = patternScale();
    // Screens, non-hatch brushes and brushes that draw nothing fill directly, with no pen adding
    // an outline.
    if (scale == 1.0 || source.kind != Brush::Kind::Hatched || brush.style() == Qt::NoBrush) {
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(brush);
        painter_->drawPath(area);
        return;
    }
    painter_->save();
    // In opaque mode the gaps between hatch lines take the background colour, painted before the
    // lines.
    if (bkMode() == BkMode::Opaque)
        painter_->fillPath(area, toQColor(bkColor()));
    // Lines are drawn across the whole bounding box and clipped to the area, intersecting any clip
    // already set.
    painter_->setClipPath(area, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter_->setPen(QPen(brush.color(), scale, Qt::SolidLine, Qt::FlatCap));
    const QRectF r = area.boundingRect();
    // Eight 96 dpi pixels between lines, which is 50 device pixels at 600 dpi.
    const double pitch = 8 * scale;
    // Lines on the same grid as the screen's patterns: multiples of the
    // pitch from the device origin.
    const double x0 = std::floor(r.left() / pitch) * pitch, y0 = std::floor(r.top() / pitch) * pitch;
    // x0 and y0 are the box's top-left snapped down to the pitch (left 120 with pitch 50 gives
    // 100); h is rounded up to whole pitches so diagonals reach past the bottom.
    const double w = r.right() - x0, h = std::ceil((r.bottom() - y0) / pitch) * pitch;
    const int hatch = source.hatch;
    // Each line sits half its width below the grid line, so the stroke covers the band starting
    // there.
    if (hatch == Hatch::Horizontal || hatch == Hatch::Cross)
        for (double y = y0; y <= r.bottom(); y += pitch)
            painter_->drawLine(QPointF(r.left(), y + scale / 2), QPointF(r.right(), y + scale / 2));
    if (hatch == Hatch::Vertical || hatch == Hatch::Cross)
        for (double x = x0; x <= r.right(); x += pitch)
            painter_->drawLine(QPointF(x + scale / 2, r.top()), QPointF(x + scale / 2, r.bottom()));
    // Starting at d = -h draws the 45-degree lines that enter the box through its left edge too.
    if (hatch == Hatch::ForwardDiagonal || hatch == Hatch::DiagonalCross)
        for (double d = -h; d <= w; d += pitch) // "\": down to the right
            painter_->drawLine(QPointF(x0 + d, y0), QPointF(x0 + d + h + pitch, y0 + h + pitch));
    // Backward diagonals run down and to the left from the top edge, so d goes as far as w + h +
    // pitch to reach lines whose lower part still crosses the box.
    if (hatch == Hatch::BackwardDiagonal || hatch == Hatch::DiagonalCross)
        for (double d = 0; d <= w + h + pitch; d += pitch) // "/": up to the right
            painter_->drawLine(QPointF(x0 + d, y0), QPointF(x0 + d - h - pitch, y0 + h + pitch));
    painter_->restore();
}

bool DrawSurface::prepare()
{
    if (!painter_ || !painter_->isActive())
        return false;
    // Painter state is reapplied only when the surface's state serial differs from the one last
    // applied.
    if (appliedSerial_ != stateSerial()) {
        painter_->setWorldTransform(base_);
        const std::optional<QRegion> clip = effectiveDeviceClip();
        // No effective clip switches clipping off rather than setting an empty region.
        if (clip)
            painter_->setClipRegion(*clip);
        else
            painter_->setClipping(false);
        painter_->setBackgroundMode(bkMode() == BkMode::Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
        painter_->setBackground(QBrush(toQColor(bkColor())));
        painter_->setBrushOrigin(0, 0);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, stretchMode() == StretchMode::Smooth);
        appliedSerial_ = stateSerial();
    }
    return true;
}

void DrawSurface::setComposition(QPainter::CompositionMode mode)
{
    // Qt lists its raster operations after all composition modes, so this catches each of them;
    // where unsupported they draw as plain copies.
    if (mode >= QPainter::RasterOp_SourceOrDestination && !supportsRasterOps())
        mode = QPainter::CompositionMode_SourceOver;
    painter_->setCompositionMode(mode);
}

void DrawSurface::renderPath(const QPainterPath& area, const QPainterPath& outline, bool fill, bool stroke)
{
    if (!prepare())
        return;
    switch (rasterOp()) {
    case RasterOp::CopyPen:
        setComposition(QPainter::CompositionMode_SourceOver);
        break;
    case RasterOp::XorPen:
        setComposition(QPainter::RasterOp_SourceXorDestination);
        break;
    case RasterOp::NotXorPen:
        setComposition(QPainter::RasterOp_NotSourceXorDestination);
        break;
    case RasterOp::Invert:
        // Inversion has no copying equivalent, so without raster support nothing is drawn.
        if (!supportsRasterOps())
            return;
        setComposition(QPainter::RasterOp_NotDestination);
        break;
    }
    // Setting a pen here replaces the colour renderText last set, so the next text run must set
    // its pen again.
    textPen_.reset();
    if (fill)
        fillArea(area, toQBrush(brush()), brush());
    if (stroke) {
        const QPen pen = devicePen(this->pen());
        // Wide odd pens are centred on the pixel the coordinate names; even
        // ones straddle its top-left corner. One-pixel pens go through Qt's
        // line rasteriser, which already lands on the named pixel.
        const int width = static_cast<int>(pen.widthF());
        // Example: width 3 shifts by half a pixel; widths 1 and 2 are drawn unshifted.
        const double shift = (width > 1 && width % 2) ? 0.5 : 0.0;
        painter_->setPen(pen);
        painter_->setBrush(Qt::NoBrush);
        painter_->drawPath(outline.translated(shift, shift));
    }
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void DrawSurface::renderFill(const QPainterPath& area, const Brush& brush, BltOp op)
{
    if (!prepare())
        return;
    QBrush b = toQBrush(brush);
    switch (op) {
    case BltOp::Copy:
        setComposition(QPainter::CompositionMode_SourceOver);
        break;
    case BltOp::Xor:
        setComposition(QPainter::RasterOp_SourceXorDestination);
        break;
    case BltOp::And:
        setComposition(QPainter::RasterOp_SourceAndDestination);
        break;
    case BltOp::Or:
        setComposition(QPainter::RasterOp_SourceOrDestination);
        break;
    case BltOp::InvertDest:
        if (!supportsRasterOps())
            return;
        setComposition(QPainter::RasterOp_NotDestination);
        b = QBrush(Qt::black);
        break;
    case BltOp::Blackness:
        setComposition(QPainter::CompositionMode_SourceOver);
        b = QBrush(Qt::black);
        break;
    case BltOp::Whiteness:
        setComposition(QPainter::CompositionMode_SourceOver);
        b = QBrush(Qt::white);
        break;
    }
    textPen_.reset();
    // Only a plain copy passes the real brush, so only it can take the printer hatch path; other
    // operations fill with the brush chosen above.
    fillArea(area, b, op == BltOp::Copy ? brush : Brush::solid(0));
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void DrawSurface::renderImage(const QRectF& dest, const QImage& image, const QRect& source, BltOp op)
{
    if (!prepare())
        return;
    switch (op) {
    case BltOp::Xor:
        setComposition(QPainter::RasterOp_SourceXorDestination);
        break;
    case BltOp::And:
        setComposition(QPainter::RasterOp_SourceAndDestination);
        break;
    case BltOp::Or:
        setComposition(QPainter::RasterOp_SourceOrDestination);
        break;
    // Copy, InvertDest, Blackness and Whiteness all draw the image as a plain copy.
    default:
        setComposition(QPainter::CompositionMode_SourceOver);
        break;
    }
    painter_->drawImage(dest, image, source);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void DrawSurface::renderText(const TextRun& run)
{
    if (!prepare())
        return;
    // Painter state changes only where this run needs it: the common run
    // (unrotated, unstretched, unclipped) draws in device coordinates with
    // the transform and clip already in place.
    const bool framed = run.angle != 0 || run.scaleX != 1.0;
    const bool clipped = run.clipRect.has_value();
    if (clipped) {
        painter_->save();
        painter_->setClipRect(*run.clipRect, Qt::IntersectClip);
    }
    if (run.opaqueRect)
        painter_->fillRect(*run.opaqueRect, toQColor(run.opaqueColor));
    // Qt's own text background is switched off during the run; the background is painted
    // explicitly below and the mode is put back at the end.
    if (bkMode() == BkMode::Opaque)
        painter_->setBackgroundMode(Qt::TransparentMode);
    const QTransform frame = run.frame();
    QPointF shift;
    // frame * base_ applies the run's frame first, then base_; unframed runs keep the transform
    // and add the run origin to every position instead.
    if (framed)
        painter_->setWorldTransform(frame * base_);
    else
        shift = run.origin;
    if (run.background && run.width > 0)
        painter_->fillRect(
            QRectF(shift.x() + run.left, shift.y() + run.baseline - run.ascent, run.width, run.ascent + run.descent),
            toQColor(*run.background));
    // The pen is set only when its colour differs from the last text run's, so runs of one colour
    // skip it.
    if (!textPen_ || *textPen_ != run.color) {
        painter_->setPen(toQColor(run.color));
        textPen_ = run.color;
    }

    // Consecutive characters drawn by the same font make one glyph run.
    GlyphFace& face = currentGlyphFace();
    const bool hinted = !deviceInfo().isPrinter;
    const double sx = framed ? run.scaleX : 1.0;
    const std::size_t n = run.chars.size();
    glyphs_.resize(n);
    positions_.resize(n);
    fonts_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const GlyphFace::Choice g = face.glyphFor(run.chars[i]);
        glyphs_[i] = g.glyph;
        fonts_[i] = g.font;
        // Offsets are divided by the stretch because the painter scale below multiplies x by it
        // again.
        positions_[i] = QPointF(shift.x() + run.offsets[i] / sx, shift.y() + run.baseline);
    }
    for (std::size_t begin = 0; begin < n;) {
        std::size_t end = begin + 1;
        // Each group is the longest stretch of glyphs sharing one font index, drawn as one
        // QGlyphRun.
        while (end < n && fonts_[end] == fonts_[begin])
            ++end;
        const QRawFont& raw = face.fontAt(fonts_[begin], run.pixelSize, hinted);
        QGlyphRun glyphRun;
        glyphRun.setRawFont(raw);
        glyphRun.setRawData(glyphs_.data() + begin, positions_.data() + begin, static_cast<int>(end - begin));
        // Bitmaps get the slant of a face without an italic from the font
        // engine; PDF and printers are given it here, as Qt's own text
        // output does.
        const bool slant = !hinted && run.fontSpec->italic && raw.style() == QFont::StyleNormal;
        if ((framed && sx != 1.0) || slant) {
            painter_->save();
            if (framed && sx != 1.0)
                painter_->scale(sx, 1.0);
            if (slant) {
                const double y = shift.y() + run.baseline;
                painter_->translate(0, y);
                // The shear is about the baseline: a point 10 pixels above it moves 3 pixels
                // right, while the baseline stays put.
                painter_->shear(-0.3, 0);
                painter_->translate(0, -y);
            }
            painter_->drawGlyphRun(QPointF(0, 0), glyphRun);
            painter_->restore();
        } else {
            painter_->drawGlyphRun(QPointF(0, 0), glyphRun);
        }
        begin = end;
    }

    if ((run.underline || run.strikeOut) && run.width > 0) {
        const GlyphFace::LineMetrics& lines = face.lineMetrics(run.pixelSize, hinted);
        const QColor color = toQColor(run.color);
        // The underline lies its offset below the baseline and the strike-out its offset above,
        // both as thick as the face's line thickness.
        if (run.underline)
            painter_->fillRect(
                QRectF(shift.x() + run.left, shift.y() + run.baseline + lines.underline, run.width, lines.thickness),
                color);
        if (run.strikeOut)
            painter_->fillRect(
                QRectF(shift.x() + run.left, shift.y() + run.baseline - lines.strikeOut, run.width, lines.thickness),
                color);
    }
    // Transform and background mode go back to what prepare set, so the applied state serial stays
    // true.
    if (framed)
        painter_->setWorldTransform(base_);
    if (bkMode() == BkMode::Opaque)
        painter_->setBackgroundMode(Qt::OpaqueMode);
    if (clipped) {
        // Restoring also brings back the pen from before the save, so the cached text colour no
        // longer holds.
        painter_->restore();
        textPen_.reset();
    }
}

QImage DrawSurface::grabDevice(const QRect& deviceRect) const
{
    if (!image_)
        return {};
    // Only bitmap targets can be read back; the device rectangle is mapped through base_ before
    // copying from the image.
    return image_->copy(base_.mapRect(deviceRect));
}

} // namespace mirel
