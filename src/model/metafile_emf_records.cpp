// The records of an enhanced metafile (EMF), read and played.
#include "model/metafile_play_state.h"

#include <algorithm>
#include <cstring>

namespace mirel::metafile_play {

// ---------------------------------------------------------------- EMF

std::vector<QPointF> points32(Bytes r, size_t off, uint32_t n)
{
    // Each point is two signed 32-bit values, x then y, eight bytes apiece, so point i sits at off
    // + 8i. The poly records in playEmf check that n points fit in the record before they call
    // this.
    std::vector<QPointF> v;
    v.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        v.emplace_back(r.i32(off + 8 * size_t(i)), r.i32(off + 8 * size_t(i) + 4));
    return v;
}

// Each point is two signed 16-bit values, four bytes apiece: point 3, for example, is read at off
// + 12 and off + 14.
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
    // The fields are left, top, right and bottom, taken as given, so a right edge left of the left
    // edge yields a negative width; the clip-region case below normalizes its rectangles after
    // mapping them.
    return QRectF(QPointF(r.i32(off), r.i32(off + 4)), QPointF(r.i32(off + 8), r.i32(off + 12)));
}

FontSpec logFontW(Bytes r, size_t off)
{
    // Reads a LOGFONTW laid out from off; the bytes from off + 24 to off + 27 are not read.
    // Escapement and orientation are reduced modulo 3600 and keep their sign (−4500 becomes −900),
    // and weight is held within 0 to 1000.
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
    // The face name holds up to 32 UTF-16 units from off + 28 and ends at the first zero; an empty
    // name leaves faceName as FontSpec sets it.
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
    // Style 1 gives a hollow brush and style 2 a hatched one; every other style, 0 included, gives
    // a solid brush of the colour. Hatch indices above 5 become Cross, so hatch 9 draws as a
    // cross.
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
    // The header must reach at least 88 bytes, since the reference-device fields read below end at
    // offset 88, and it must lie within the bytes.
    if (headerSize < 88 || headerSize > b.d.size())
        return;
    // The bounds are inclusive, so one is added to the right and bottom: bounds 0..99 give a width
    // of 100.
    const QRectF bounds(QPointF(b.i32(8), b.i32(12)), QPointF(b.i32(16) + 1.0, b.i32(20) + 1.0));
    const QRectF frameMm(QPointF(b.i32(24), b.i32(28)), QPointF(b.i32(32), b.i32(36)));
    const double devW = b.i32(72), devH = b.i32(76), mmW = b.i32(80), mmH = b.i32(84);
    // The pixels per millimetre stay at their 96 dpi defaults unless all four reference-device
    // sizes are positive.
    if (devW > 0 && devH > 0 && mmW > 0 && mmH > 0) {
        pxPerMmX_ = devW / mmW;
        pxPerMmY_ = devH / mmH;
    }
    // Converts the frame from hundredths of a millimetre to reference pixels. With 1024 pixels
    // over 320 mm (3.2 px/mm), a right edge of 10000 becomes 10000 × 3.2 / 100 = 320.
    frame_ = QRectF(QPointF(frameMm.left() * pxPerMmX_ / 100, frameMm.top() * pxPerMmY_ / 100),
        QPointF(frameMm.right() * pxPerMmX_ / 100, frameMm.bottom() * pxPerMmY_ / 100));
    // An empty frame falls back to the bounds; if those are empty as well, nothing is played.
    if (frame_.width() <= 0 || frame_.height() <= 0)
        frame_ = bounds;
    if (frame_.width() <= 0 || frame_.height() <= 0)
        return;
    // The transform is built before any record draws; each mapping record below rebuilds it.
    updateTransform();

    // The walk starts at offset 0, so the header is met again as a record of type 1 and passes
    // through unchanged.
    size_t off = 0;
    while (off < b.d.size()) {
        if (!withinBudget())
            return;
        // Running past the record limit, or having fewer than eight bytes left for the type and
        // size, ends the playing and marks it stopped.
        if (++stats_.records > kMaxMetafileRecords || !b.has(off, 8)) {
            stats_.stopped = true;
            return;
        }
        const uint32_t type = b.u32(off);
        const uint32_t size = b.u32(off + 4);
        // A bad size ends the playing instead of skipping one record, because the offset of the
        // next record comes from this size.
        if (size < 8 || size % 4 != 0 || !b.has(off, size)) {
            stats_.stopped = true;
            return;
        }
        // r holds only this record, so field offsets count from its start: 8 is the first field
        // after the type and size.
        const Bytes r { b.d.substr(off, size) };
        off += size;
        // need(n) accepts the record only if it holds at least n bytes; a shorter record is
        // counted as skipped.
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
            // An EMF+ comment holds its data size at 8 and its identifier at 12. That size counts
            // the identifier and the records, so the records are n − 4 bytes from offset 16. A
            // record of size 40 allows n up to 28, giving 24 bytes of records. A nested player
            // does not take them.
            if (size >= 16 && r.u32(12) == kEmfPlusCommentIdentifier && !nested_) {
                const uint32_t n = r.u32(8); // the identifier and the records
                if (n < 4 || n > size - 12) {
                    ++stats_.skipped;
                    break;
                }
                // The EMF+ player is created at the first such comment with the device-to-box
                // transform of that moment. Later comments reuse it, so its state carries from one
                // comment to the next.
                if (!emfPlus_)
                    emfPlus_.emplace(dc_, deviceToDest());
                const std::size_t before = stats_.emfPlusRecords;
                if (!emfPlus_->Play(r.sub(16, n - 4), stats_.emfPlusRecords))
                    ++stats_.skipped;
                // Each EMF+ record played is charged one figure of work.
                stats_.work += (stats_.emfPlusRecords - before) * kMetafileFigureCost;
                break;
            }
            // A comment carrying a Windows metafile needs the comment identifier at 12 and the
            // type at 16. The metafile's byte count is at 32 and its bytes begin at 36. They must
            // fit within the record and within the comment's own data size at 8.
            if (size >= 40 && r.u32(12) == kCommentIdentifier && r.u32(16) == kCommentWindowsMetafile && !nested_) {
                const uint32_t n = r.u32(32);
                if (n <= size - 36 && n <= r.u32(8)) {
                    // The inner player shares the surface, the box and the statistics. Marking it
                    // nested keeps it from taking comments of its own.
                    Player inner(dc_, dest_, stats_);
                    inner.nested_ = true;
                    inner.baseClip_ = baseClip_;
                    // The surface state is saved before the inner picture and restored after it,
                    // and any path it leaves is abandoned first. Nothing the inner picture sets
                    // therefore carries into this one's drawing.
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
        // The end-of-file record stops the playing even if bytes remain after it.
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
            // Types 2 to 6 carry 32-bit points, and 85 to 89 the same figures with 16-bit points.
            // The bounds sit at 8 to 23, the count at 24 and the points at 28.
            const bool wide = type < 85;
            const uint32_t n = r.u32(24);
            // The count is compared by division so it cannot overflow. A 60-byte record of 32-bit
            // points allows at most (60 − 28) / 8 = 4 points.
            if (n > (size - 28) / (wide ? 8 : 4)) {
                ++stats_.skipped;
                break;
            }
            const std::vector<QPointF> pts = wide ? points32(r, 28, n) : points16(r, 28, n);
            // Subtracting 83 maps each 16-bit type to its 32-bit kind: 85 becomes 2 and 89 becomes
            // 6.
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
            // Types 7 and 8 carry 32-bit points and 90 and 91 16-bit points. The polygon count is
            // at 24, the point total at 28, the per-polygon counts at 32, and the points follow
            // the counts.
            const bool wide = type < 90;
            const uint32_t polys = r.u32(24);
            const uint32_t total = r.u32(28);
            const size_t room = size - 32;
            // The counts must fit in the room after the fixed fields, and the points in what is
            // left after the counts. A 72-byte record of 32-bit points has 40 bytes of room; two
            // polygons take 8 of them, which allows at most 4 points.
            if (polys > room / 4 || total > (room - 4 * size_t(polys)) / (wide ? 8 : 4)) {
                ++stats_.skipped;
                break;
            }
            std::vector<uint32_t> counts(polys);
            // The sum is kept in 64 bits so many large counts cannot wrap. A sum above the total
            // is refused, while a smaller sum is accepted and all of the total's points are read.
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
            // The window and viewport extents and origins (types 9 to 12) each rebuild the
            // transform. winExtSet records that a window extent has been given.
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
            // The numerators are at 8 and 16 and the denominators at 12 and 20; a zero denominator
            // leaves the extent alone. An extent of 1000 scaled by 3/2 becomes 1500, computed in
            // double.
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
            // Only 1 is transparent, and any other value is opaque. Likewise, only 2 selects
            // winding fill below.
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
            // Moving updates the current position. The path receives a move only while it is being
            // built.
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
        // Type 29 excludes the rectangle from the clip and type 30 intersects the clip with it.
        case 29:
        case 30:
            if (need(24))
                clipRect(rectL(r, 8), type == 29);
            break;
        case 33:
            saveDc();
            break;
        case 34:
            // The saved level is signed and is passed to restoreDc as read.
            restoreDc(r.i32(8));
            break;
        case 35: // set world transform
        case 36: { // modify world transform
            if (!need(32))
                break;
            const QTransform x(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
            // Type 35 always replaces the transform, so its mode is fixed at 4. Type 36 reads its
            // mode at 32: 1 resets to identity, 2 applies x before the current transform, and 3
            // applies it after. Any other mode leaves the world unchanged, though the transform is
            // still rebuilt.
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
        // The fields are the object index at 8, the style at 12, the width at 16 and the colour at
        // 24. A width of 1 or less is treated as cosmetic.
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
            // The style at 28 is cosmetic when its pen-type bits 0x000F0000 are zero. The width is
            // at 32, the brush style at 36 and the colour at 40.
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
            // The brush style is at 12, the colour at 16 and the hatch at 20.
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
            // The brush starts as mid-grey and keeps that colour unless colour usage 0 is given at
            // 12 and both the header (offset and size at 16 and 20) and the bits (24 and 28) are
            // present. It also keeps grey unless the decoded pattern is at most 256 by 256 pixels.
            o.brush = Brush::solid(0x808080);
            const std::string_view bmi = r.sub(r.u32(16), r.u32(20));
            const std::string_view bits = r.sub(r.u32(24), r.u32(28));
            if (!bmi.empty() && !bits.empty() && r.u32(12) == 0) {
                const QImage img = DecodeDib(bmi, bits, stats_);
                if (!img.isNull() && img.width() <= 256 && img.height() <= 256)
                    o.brush = Brush::fromPattern(img);
            }
            if (!storeObject(r.u32(8), std::move(o)))
                ++stats_.skipped;
            break;
        }
        case 82: { // font
            // Twelve bytes of type, size and index, then a 92-byte LOGFONTW: 28 bytes of fixed
            // fields and a 64-byte face name.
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
            // The slot is at 8, the first entry at 12, the count at 16, and the entries begin at
            // 20.
            if (need(20))
                SetPaletteEntries(paletteObject(r.u32(8)), r.u32(12), r.sub(20, size - 20), r.u32(16));
            break;
        case 51: // resize palette (slot, count)
            if (need(16))
                ResizePalette(paletteObject(r.u32(8)), r.u32(12));
            break;
        // These bitmap and figure records read their own fields from the whole record.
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
            // A mode of 1 asks floodFill to fill the area of the given colour.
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
            // Types 45, 46 and 47 become kinds 0, 1 and 2. The bounding box is at 8 to 23, and the
            // start and end points are at 24 and 32.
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
            // The figures of the path were counted as they were added.
            stats_.work += kMetafileFigureCost;
            // The current pen, brush and fill mode are handed to the surface before the path is
            // painted. Type 62 fills, 63 strokes and fills, and 64 strokes.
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
            // Only a path that has been ended can become a clip. Modes 1 to 5 index ops in order,
            // and mode 5 (Copy) is first cut to the base clip.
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
            // A region of zero bytes resets the clip only in mode 5; with any other mode it
            // changes nothing.
            if (cb == 0) {
                if (mode == 5)
                    resetClip();
                break;
            }
            if (cb > size - 16 || cb < 32 || mode < 1 || mode > 5)
                break;
            // The region data begins at 16 with a 32-byte header whose rectangle count lies at its
            // offset 8. The rectangles follow at 48, 16 bytes each, and must fit in cb − 32.
            const uint32_t n = r.u32(16 + 8);
            if (n > (cb - 32) / 16)
                break;
            // Region rectangles are in reference-device pixels.
            const double fx = dest_.width() / frame_.width(), fy = dest_.height() / frame_.height();
            QRegion q;
            // No more than 10000 rectangles are taken.
            for (uint32_t i = 0; i < n && i < 10000; ++i) {
                const QRectF rr = rectL(r, 16 + 32 + 16 * size_t(i));
                const QRectF d(
                    QPointF(dest_.left + (rr.left() - frame_.left()) * fx, dest_.top + (rr.top() - frame_.top()) * fy),
                    QPointF(
                        dest_.left + (rr.right() - frame_.left()) * fx, dest_.top + (rr.bottom() - frame_.top()) * fy));
                // Each rectangle is cut to a square of 100000 pixels each way about the origin.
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
            // The destination x, y, width and height are at 24 to 36, the raster operation at 40
            // and the source origin at 44 and 48. Colour usage is at 80, and the header offset and
            // size at 84 and 88.
            const QRectF d(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
            const uint32_t rop = r.u32(40);
            const uint32_t cbBmi = r.u32(88);
            // With no bitmap, the destination is filled by the raster operation alone.
            if (cbBmi == 0) {
                patFill(d, rop);
                break;
            }
            std::string converted;
            // The returned view can refer to converted, which therefore stays alive until the
            // image is drawn.
            const std::string_view bmi = dibColours(r.sub(r.u32(84), cbBmi), r.u32(80), converted);
            // A plain transfer (76) has no source size, so the destination size serves for it.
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
            // The destination origin is at 24 and 28, the source rectangle at 32 to 44, and the
            // header offset and size at 48 and 52. The bits' offset and size are at 56 and 60, and
            // colour usage is at 64.
            const std::string_view bmi = dibColours(r.sub(r.u32(48), r.u32(52)), r.u32(64), converted);
            const QRect src = SourceRect(r.i32(32), r.i32(36), r.i32(40), r.i32(44));
            // Type 81 reads its destination size at 72 and 76 and its raster operation at 68. Type
            // 80 takes the source size.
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
            // The reference point is at 36 and 40, the character count at 44, the string offset at
            // 48, the options at 52, the rectangle at 56 and the spacing offset at 72.
            const uint32_t n = r.u32(44);
            const uint32_t offString = r.u32(48);
            // Comparing n with size / 2 first refuses counts that no record this size could hold.
            if (n > size / 2 || !r.has(offString, size_t(n) * 2)) {
                ++stats_.skipped;
                break;
            }
            std::u16string s(n, u'\0');
            for (uint32_t i = 0; i < n; ++i)
                s[i] = r.u16(offString + 2 * size_t(i));
            const uint32_t options = r.u32(52);
            const uint32_t offDx = r.u32(72);
            // With the 0x2000 option each spacing entry is an x and a y, eight bytes long, and
            // only the x advance is kept. Spacing is used only if every entry fits; otherwise dx
            // stays empty.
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
        // Record types not handled here are counted as skipped.
        default:
            ++stats_.skipped;
            break;
        }
    }
}

} // namespace mirel::metafile_play
