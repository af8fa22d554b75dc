#pragma once
// Writing PDF directly from the drawing surface.
//
// PdfDocument holds the file being made: pages, their content streams and
// the resources they share (fonts, images, patterns). PdfSurface is a
// drawing surface whose renderers write PDF operators into the current
// page: figures and fills as paths, pictures as image objects, and text as
// one text object per row with the glyphs at the positions layout gave.
// The runs of a row (on one baseline, drawn one after another with nothing
// else between) are held and written together in reading order, each
// glyph's advance reaching exactly to the next glyph, so that a reader
// that extracts the text finds no gap where the document has no space.
//
// Fonts are embedded as subsets made from the glyph outlines (CFF), one
// code per character drawn, so the ToUnicode map gives back exactly the
// characters drawn, whatever glyphs a font shares between characters
// (many Chinese fonts draw 文 and the radical ⽂ with one glyph).
//
// Like printers, PDF cannot combine with what is already on the page: XOR
// pens draw as plain copies and inversions are skipped.

#include "surface/surface.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace mirel {

class GlyphFace;

class PdfDocument {
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    void setTitle(const QString& title) { title_ = title; }
    void setCreator(const QString& creator) { creator_ = creator; }

    // Starts a page of `width` x `height` points (ending the one before).
    void beginPage(double width, double height);
    // The complete file; the document takes no more pages after this.
    QByteArray finish();
    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    friend class PdfSurface;
    struct Font;
    struct Page {
        int object = 0;
        double width = 0;
        double height = 0;
        std::string content;
    };

    int newObject();
    void beginObject(int object);
    void writeStream(int object, const std::string& dictionary, const std::string& data, bool compress);
    void endPage();
    void writeFont(Font& font);

    std::string& content() { return pages_.back().content; }
    // Resource names for the current page's content.
    Font& fontFor(GlyphFace& face, int font);
    std::string imageName(const QImage& picture, const QRect& part);
    // `scale`: points per device pixel, so the cells are 8 device pixels.
    std::string hatchPatternName(int hatch, double scale);

    std::string out_;
    std::vector<std::size_t> offsets_; // by object number
    std::vector<Page> pages_;
    int pagesObject_ = 0;
    int resourcesObject_ = 0;
    QString title_;
    QString creator_;
    std::map<QString, std::unique_ptr<Font>> fonts_; // by family, weight and style
    std::map<std::pair<const GlyphFace*, int>, Font*> fontsByFace_;
    std::vector<Font*> fontOrder_;
    using ImageKey = std::array<qint64, 5>; // cache key and the part drawn
    std::map<ImageKey, std::pair<std::string, int>> images_;
    std::map<int, std::pair<std::string, int>> patterns_; // by hatch
    bool finished_ = false;
    std::function<void()> beforePageEnd_; // the surface's held text
};

class PdfSurface : public Surface {
public:
    // Draws at `dpi` into `document`; `size` is the drawable size in device
    // pixels (the largest page). Each page is started with beginPage.
    PdfSurface(PdfDocument& document, int dpi, QSize size);
    ~PdfSurface() override;

    // Starts a page of `width` x `height` points.
    void beginPage(double width, double height);

protected:
    void renderPath(const QPainterPath& area, const QPainterPath& outline, bool fill, bool stroke) override;
    void renderFill(const QPainterPath& area, const Brush& brush, BltOp op) override;
    void renderText(const TextRun& run) override;
    void renderImage(const QRectF& dest, const QImage& image, const QRect& source, BltOp op) override;

private:
    // A run of text held until its row is complete.
    struct HeldRun {
        GlyphFace* face = nullptr;
        QTransform frame; // the run's frame on the page
        std::vector<char32_t> chars;
        std::vector<double> offsets; // x of each character in the frame
        double baseline = 0; // y in the frame
        double pixelSize = 1;
        double scaleX = 1;
        ColorRef color = 0;
    };
    std::string& out() { return doc_.content(); }
    std::optional<QRegion> wantedClip() const;
    void applyClip();
    // Copies what writing a run needs (the run's spans are the caller's).
    static void Keep(HeldRun& h, const TextRun& run, GlyphFace& face, const QTransform& frame);
    // Writes the held runs as one text object, left to right.
    void flushText();
    // Writes one run's glyphs; `next`: where the glyph after its last one
    // stands on the page, when another follows on the row.
    void writeRun(const HeldRun& run, std::optional<double> next);
    void setFill(ColorRef color);
    void setStroke(ColorRef color);
    void setLineWidth(double width);
    void setDash(const std::string& dash);
    void writePath(const QPainterPath& path, double shift = 0);
    void writeFill(const QPainterPath& area, const Brush& brush);
    void resetTracking();

    PdfDocument& doc_;
    double scale_; // points per device pixel
    quint64 clipSerial_ = 0;
    bool clipValid_ = false;
    std::optional<QRegion> clip_;
    std::optional<ColorRef> fill_;
    std::optional<ColorRef> stroke_;
    double lineWidth_ = -1;
    std::string dash_ = "-";
    double charSpacing_ = 0; // Tc, thousandths of the em
    std::vector<quint16> codes_; // of the run being written
    std::vector<HeldRun> held_; // the row's runs so far
    std::size_t heldCount_ = 0; // in use of held_ (their buffers are kept)
    std::vector<std::size_t> order_; // of the held runs, left to right
};

} // namespace mirel
