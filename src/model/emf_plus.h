#pragma once
// EMF+ records, which GDI+ producers (and LibreOffice) put into the comment
// records of an enhanced metafile. A "dual" metafile also carries every
// drawing as plain EMF records, which the metafile player draws; its EMF+
// records are only walked over. A metafile made of EMF+ records alone is
// drawn from them as far as this player knows them: solid fills of
// rectangles, polygons and ellipses (brush objects of one colour or colours
// given in the record), and clearing, through the world and page
// transforms; outlines of rectangles, lines, polygons, ellipses and paths
// with pen objects; fills of path objects; text in font objects at the
// top left of its layout box; colours seen through drawn through a layer. Other EMF+ records are passed over.
//
// The records are hostile data: each one's size is checked against the
// comment's data, point and rectangle counts against the record, object
// ids against the 64 the format allows.
#include "surface/box.h"

#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace mirel {

class Surface;

// Draws what `paint` paints (in the surface's logical units) through a
// transparent layer over `area`, cut to `within`: for colours seen through
// and pictures that are turned or sheared. Large areas are painted at a
// coarser scale and stretched, so a layer stays bounded; `budget` is the
// pixels layers may still take in this playing (a layer that would pass
// it is not drawn), so that many records cannot make the playing endless.
void DrawThroughLayer(
    Surface& dc, const Box& within, QRectF area, std::size_t& budget, const std::function<void(QPainter&)>& paint);

// Pixels the layers of one playing may take together.
inline constexpr std::size_t kLayerPixelBudget = std::size_t(1) << 28;

inline constexpr uint32_t kEmfPlusCommentIdentifier = 0x2B464D45; // "EMF+"

class EmfPlusPlayer {
public:
    // `toDest` maps the metafile's device pixels (its reference device)
    // onto the surface.
    EmfPlusPlayer(Surface& dc, const QTransform& toDest);

    // Walks the EMF+ records of one comment (the data after the
    // identifier), drawing them when the metafile holds EMF+ records only.
    // Counts the records walked; false when one ran past the data.
    bool Play(std::string_view records, std::size_t& count);

    bool SeenHeader() const { return seenHeader_; }
    // The header said the EMF records draw everything too.
    bool IsDual() const { return dual_; }

private:
    void record(uint16_t type, uint16_t flags, std::string_view data);
    // Fills an area: opaque colours through `draw` (the surface's own
    // figures), colours seen through over `area` (surface units).
    void fill(uint32_t brush, bool colourGiven, const std::function<void()>& draw, const QPainterPath& area);
    // Outlines a figure (world units) with a pen object.
    void stroke(uint32_t pen, const QPainterPath& figure);
    void storePen(uint32_t id, std::string_view data);
    void storePath(uint32_t id, std::string_view data);
    QTransform deviceTransform() const;

    Surface& dc_;
    QTransform toDest_;
    bool seenHeader_ = false;
    bool dual_ = false;
    double dpiX_ = 96, dpiY_ = 96;
    QTransform world_;
    double pageScale_ = 1;
    int pageUnit_ = 2; // pixels
    // Brush objects: the ARGB colour of solid ones, 0 (nothing) otherwise.
    std::array<uint32_t, 64> brushes_ {};
    // Pen objects: ARGB colour (0: none) and width in world units.
    struct PenObject {
        uint32_t argb = 0;
        double width = 1;
    };
    std::array<PenObject, 64> pens_ {};
    // Path objects, in world units.
    std::array<QPainterPath, 64> paths_ {};
    // Font objects: em size in their unit, the unit, style flags, family.
    struct FontObject {
        double emSize = 0;
        uint32_t unit = 0;
        uint32_t style = 0;
        QString family;
    };
    std::array<FontObject, 64> fonts_ {};
    std::size_t layerBudget_ = kLayerPixelBudget;
    void drawString(uint32_t font, uint32_t brush, bool colourGiven, std::string_view data);
};

} // namespace mirel
