#pragma once
// The drawing surface over a QPainter: a bitmap (QImage), a printer or PDF
// writer (any QPaintDevice), or a painter a widget already opened in its
// paintEvent.
//
// Figures are drawn without anti-aliasing so that pixels land where the
// coordinates say; text is anti-aliased. Raster operations (XOR pens,
// inverting) are exact on bitmaps and on widgets painted by the raster
// engine; other devices (PDF, printers) cannot combine with what is already
// drawn and draw XOR/NOT-XOR pens as plain copies and skip inversions.

#include "surface/surface.h"

#include <QPainter>
#include <memory>

class QPdfWriter;

namespace mirel {

struct DeviceOptions {
    std::optional<int> dpiX; // default: the device's logical resolution
    std::optional<int> dpiY;
    std::optional<QSize> size; // default: the device's size in pixels
    bool isPrinter = false;
    QPoint physicalOffset; // of the printable area on the sheet
    const FontMetricsProvider* metrics = nullptr; // default: QtFontMetrics::shared()

    // A PDF page behaves as a printer whose printable area starts at the
    // page margins.
    static DeviceOptions forPdfWriter(const QPdfWriter& writer);
};

class DrawSurface : public Surface {
public:
    // Draws into `image`, which must outlive the surface.
    explicit DrawSurface(QImage& image, int dpiX = 96, int dpiY = 96, const FontMetricsProvider* metrics = nullptr);
    // Opens a painter on `device` (a QPdfWriter, a printer ...).
    explicit DrawSurface(QPaintDevice& device, const DeviceOptions& options = {});
    // Draws through a painter that is already active; its state is saved
    // and given back when the surface goes away.
    explicit DrawSurface(QPainter& painter, const DeviceOptions& options = {});
    ~DrawSurface() override;

    // A white (or `fill`) 32-bit bitmap of its own.
    static std::unique_ptr<DrawSurface> makeBitmap(QSize size, int dpiX = 96, int dpiY = 96, ColorRef fill = 0xFFFFFF,
        const FontMetricsProvider* metrics = nullptr);
    // A bitmap with this surface's resolution and metrics.
    std::unique_ptr<DrawSurface> makeCompatibleBitmap(QSize size) const;

    // The bitmap drawn into, or null when the target is not a bitmap.
    const QImage* image() const { return image_; }
    QPainter& painter() { return *painter_; }
    bool supportsRasterOps() const;
    // Ends the painter this surface opened (further drawing is ignored).
    void end();

protected:
    void renderPath(const QPainterPath& area, const QPainterPath& outline, bool fill, bool stroke) override;
    void renderFill(const QPainterPath& area, const Brush& brush, BltOp op) override;
    void renderText(const TextRun& run) override;
    void renderImage(const QRectF& dest, const QImage& image, const QRect& source, BltOp op) override;
    QImage grabDevice(const QRect& deviceRect) const override;
    // Brings the painter up to the surface's state (clip, modes); false
    // when there is nothing to draw on.
    bool prepare();

private:
    DrawSurface(const DeviceInfo& info, const FontMetricsProvider* metrics);
    void attach(QPainter* painter);
    void setComposition(QPainter::CompositionMode mode);
    // Hatches and dash patterns on a printer keep the size they have on a
    // 96 dpi screen, so that they do not shrink to a grey haze: the factor
    // (1 on screens and bitmaps).
    double patternScale() const;
    QPen devicePen(const Pen& pen) const;
    // Fills `area` with the brush; on a printer a hatch is drawn as lines
    // of its own at the screen's spacing (PDF and print engines would lay
    // the pattern out in printer pixels).
    void fillArea(const QPainterPath& area, const QBrush& brush, const Brush& source);

    std::unique_ptr<QImage> ownedImage_;
    std::unique_ptr<QPainter> ownedPainter_;
    QPainter* painter_ = nullptr;
    QImage* image_ = nullptr;
    QTransform base_;
    bool borrowed_ = false;
    quint64 appliedSerial_ = 0;
    std::optional<ColorRef> textPen_; // the pen's colour when text set it
    std::vector<quint32> glyphs_; // buffers of the run being drawn
    std::vector<QPointF> positions_;
    std::vector<int> fonts_;
};

// Qt's pen and brush for a surface pen/brush (the pen without its pixel
// alignment offset).
QPen toQPen(const Pen& pen);
QBrush toQBrush(const Brush& brush);

} // namespace mirel
