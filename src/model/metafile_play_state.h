#pragma once
// The state of one metafile playing, shared by the files that play its
// record families: the device context the records change (mapping, objects,
// palette, saved states), and the player that turns records into drawing on
// a surface. Only the metafile player's own files include this.

#include "model/emf_plus.h"
#include "model/little_endian.h"
#include "model/metafile_player.h"
#include "surface/surface.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirel::metafile_play {

using Bytes = LittleEndianBytes;

constexpr uint32_t kEmfSignature = 0x464D4520; // " EMF"
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableSize = 22;
constexpr uint32_t kCommentIdentifier = 0x43494447; // "GDIC"
constexpr uint32_t kCommentWindowsMetafile = 0x80000001;
constexpr double kMaxCoordinate = 1.0e7; // device coordinates are clamped to this

// ---------------------------------------------------------------- helpers

// A polygon cut to a box, and the box with a unit around it (shapes).
std::vector<QPoint> CutToBox(const std::vector<QPoint>& ring, const Box& box);
Box Margined(const Box& b);
// A device-independent bitmap (information header and colours, then the
// pixels) through the BMP reader, which checks every field against the
// bytes, decoded at `wanted` pixels (empty: its own size, within the
// reader's ceiling). A bitmap the reader refuses (one that claims more
// pixels than its bytes hold among them) is skipped; one that would take
// the pixels decoded in this playing past kMetafileDecodeBudget stops the
// playing over its budget.
QImage DecodeDib(std::string_view bmi, std::string_view bits, MetafilePlayStats& stats, QSize wanted = {});
// A source rectangle of bitmap pixels from record fields, each value held
// within what any bitmap can reach.
QRect SourceRect(int32_t x, int32_t y, int32_t w, int32_t h);

// A logical palette: its colours, shared by the object and the states that
// selected it (changes to its entries show in both, as on the device).
using Palette = std::shared_ptr<std::vector<ColorRef>>;
// Entries beyond this are not kept (a palette holds at most 65 535).
constexpr size_t kMaxPaletteEntries = 4096;

Palette DefaultPalette();
std::vector<ColorRef> PaletteEntries(std::string_view entries, size_t count);
std::string PaletteColoursDib(std::string_view bmi, const std::vector<ColorRef>& palette);
void SetPaletteEntries(const Palette& palette, uint32_t start, std::string_view entries, size_t count);
void ResizePalette(const Palette& palette, size_t count);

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

GdiObject stockObject(uint32_t index);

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

// Record fields of enhanced metafiles (EMF records).
QRectF rectL(Bytes r, size_t off);
FontSpec logFontW(Bytes r, size_t off);
Brush logBrush(uint32_t style, ColorRef color, uint32_t hatch);
// Text of a Windows metafile in its character set (WMF records).
QString ansiText(std::string_view bytes, int charSet);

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
    std::vector<QPoint> mapped(const std::vector<QPointF>& pts) const;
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

    // -- work: what the drawing cost so far
    // Counts one figure covering `bounds` (device pixels; an outline its
    // edge, a filled figure its area, both cut to the picture's box).
    void charge(const QRect& bounds, bool filled);
    void charge(const std::vector<QPoint>& pts, bool filled);
    // False, and the playing marked as stopped over its budget, once the
    // records or the work have passed what one playing may cost.
    bool withinBudget();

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
} // namespace mirel::metafile_play
