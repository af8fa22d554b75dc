// The records of a Windows metafile (WMF), read and played.
#include "model/metafile_play_state.h"

#include "platform/gbk.h"
#include <algorithm>
#include <cstring>

namespace mirel::metafile_play {

// ---------------------------------------------------------------- WMF

QString ansiText(std::string_view bytes, int charSet)
{
    // Chinese character sets (GB2312, and the default set of a Chinese
    // system) are GBK; the Western ones Latin-1.
    if (charSet == 0 || charSet == 1 || charSet == 134 || charSet == 136)
        return QString::fromUtf8(GbkToUtf8(bytes).text);
    // Any other character set, including an unknown one, is read byte for byte as Latin-1, so
    // there is exactly one character per byte; the GBK path can give fewer characters than bytes,
    // which the extended text case below has to reconcile.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Records are played in file order, each chosen by its function number, until the data ends, a
// zero function number appears, the budget or record cap runs out, or a record's size runs past
// the data.
void Player::playWmf(Bytes b)
{
    // The flag is set before any header check, so it holds even when the header is rejected below.
    wmf_ = true;
    size_t start = 0;
    // The placeable box is normalized, so reversed corners still give a positive size; a matching
    // key with fewer than kPlaceableSize bytes plays nothing.
    if (b.u32(0) == kPlaceableKey) {
        if (!b.has(0, kPlaceableSize))
            return;
        placeable_ = QRectF(QPointF(b.i16(6), b.i16(8)), QPointF(b.i16(10), b.i16(12))).normalized();
        start = kPlaceableSize;
    }
    // The header size is in 16-bit words: fewer than 9 (18 bytes) is rejected, and a larger value
    // moves the first record further out.
    const uint16_t headerWords = b.u16(start + 2);
    if (!b.has(start, 18) || headerWords < 9)
        return;
    // The mapping is set up once before any record, so drawing that comes before any window record
    // still has a transform.
    updateTransform();
    size_t off = start + size_t(headerWords) * 2;
    while (off < b.d.size()) {
        // Running out of budget ends play without marking it as stopped, unlike the record cap
        // below.
        if (!withinBudget())
            return;
        if (++stats_.records > kMaxMetafileRecords || !b.has(off, 6)) {
            stats_.stopped = true;
            return;
        }
        // The size field counts 16-bit words; widening to 64 bits before doubling keeps a huge
        // count from wrapping, so 0x80000000 words becomes 2^32 bytes, not 0.
        const uint64_t size = uint64_t(b.u32(off)) * 2;
        const uint16_t fn = b.u16(off + 4);
        // A zero function number is the normal end of the records and is not counted as stopped.
        if (fn == 0)
            return;
        // A size under 6 cannot hold its own header; a size of 0 would also never advance off and
        // loop forever.
        if (size < 6 || !b.has(off, size)) {
            stats_.stopped = true;
            return;
        }
        // Offsets into r count from the start of this record, so 6 is the first parameter word.
        const Bytes r { b.d.substr(off, size) };
        off += size;
        // For example, a 10-byte record has (10 - 6) / 2 = 2 parameter words.
        const size_t words = (size - 6) / 2; // parameter words
        // Parameters are signed 16-bit; coordinate pairs are stored y first, so the calls below
        // read p(1) as x and p(0) as y.
        auto p = [&](size_t i) { return r.i16(6 + 2 * i); };
        // A record with too few parameters is counted as skipped and dropped; play goes on with
        // the next record.
        auto need = [&](size_t n) {
            if (words >= n)
                return true;
            ++stats_.skipped;
            return false;
        };
        // A new object takes the slot freeWmfSlot() gives; if it cannot be stored, the record is
        // counted as skipped.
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
            // Only 1 gives Transparent; any other value gives Opaque.
            st_.bkMode = r.u16(6) == 1 ? BkMode::Transparent : BkMode::Opaque;
            break;
        case 0x0106:
            // Only 2 gives Winding; any other value gives Alternate.
            st_.fillMode = r.u16(6) == 2 ? PolyFillMode::Winding : PolyFillMode::Alternate;
            break;
        case 0x012E:
            // The whole value is kept; text() later treats bit 0 as "update the current position"
            // and passes only the horizontal and vertical bits to the device.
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
            // The line starts at the current position and moves it to the end, so consecutive
            // line-to records join up.
            polyline({ st_.position, to });
            st_.position = to;
            break;
        }
        case 0x0415: // exclude clip (bottom, right, top, left)
        case 0x0416:
            // The rectangle runs from (left, top) to (right, bottom); the flag is true for 0x0415
            // and false for 0x0416.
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
            // The kind is 0 for arc, 1 for chord, 2 for pie, followed by the box (left, top,
            // right, bottom), the start point, then the end point, each as (x, y).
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
            // need(1) guarantees words >= 1, so words - 1 cannot wrap; n points take 2n words
            // after the count, so n = 3 needs at least 7 words.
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
            // Each polygon's point count takes one word after the polygon count, so there must be
            // at least polys of them.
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
            // For example, two polygons of 3 and 4 points need 1 + 2 + 14 = 17 words; counts are
            // unsigned, so no count can be negative.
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
            // The string is padded to whole words: n = 5 takes 3 words, so y is p(4), x is p(5),
            // and at least 1 + 3 + 2 = 6 words are needed.
            const size_t padded = (size_t(std::max(n, 0)) + 1) / 2;
            if (n < 0 || words < 1 + padded + 2) {
                ++stats_.skipped;
                break;
            }
            const QString s = ansiText(r.sub(8, size_t(n)), st_.font.font.charSet);
            // No advances, options or rectangle: text() lays the string out with the font's own
            // widths.
            text(QPointF(p(2 + padded), p(1 + padded)), s, {}, 0, std::nullopt);
            break;
        }
        case 0x0A32: { // extended text out (y, x, count, options, [rect], string, [dx])
            if (!need(4))
                break;
            // The four fixed words are y, x, count and options, so the optional rectangle or the
            // string starts at byte 14.
            const int n = p(2);
            const unsigned options = r.u16(12);
            size_t at = 14;
            std::optional<QRectF> rect;
            // When either bit of 6 is set, a four-word rectangle comes before the string.
            if (options & 6) {
                if (!need(8))
                    break;
                // The rectangle words are read in x, y order, unlike the reversed pairs of other
                // records.
                rect = QRectF(QPointF(p(4), p(5)), QPointF(p(6), p(7)));
                at += 8;
            }
            // The string length is checked in bytes against the record itself.
            if (n < 0 || !r.has(at, size_t(n))) {
                ++stats_.skipped;
                break;
            }
            const std::string_view bytes = r.sub(at, size_t(n));
            const QString s = ansiText(bytes, st_.font.font.charSet);
            std::vector<double> dx;
            // Advances follow the string padded to an even length: n = 5 puts them at at + 6.
            const size_t dxAt = at + ((size_t(n) + 1) & ~size_t(1));
            // Advances are per byte; a double-byte character takes the sum
            // of its two.
            if (r.has(dxAt, size_t(n) * 2) && n > 0) {
                std::vector<double> perByte;
                for (int i = 0; i < n; ++i)
                    perByte.push_back(r.i16(dxAt + 2 * size_t(i)));
                // Each decoded character takes one advance; a character at or above 0x80 whose
                // byte is at or above 0x81 also takes the next one. Bytes 'A', 0xB9, 0xA4 with
                // advances 8, 7, 7 decoding to two characters give dx = {8, 14}.
                size_t i = 0;
                for (qsizetype c = 0; c < s.size() && i < perByte.size(); ++c) {
                    double v = perByte[i++];
                    const bool wide = s[c].unicode() >= 0x80 && i < perByte.size()
                        && static_cast<unsigned char>(bytes[i - 1]) >= 0x81;
                    if (wide)
                        v += perByte[i++];
                    dx.push_back(v);
                }
                // If the counts still differ, all advances are dropped, and text() uses the font's
                // own widths.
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
            // A width of 1 or less, zero and negatives included, makes the pen cosmetic.
            o.cosmetic = o.penWidth <= 1;
            // The colour is the 32-bit value at byte 12, after style and the two width words.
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
            // Angles are in tenths of a degree, as text() assumes; % keeps the sign, so -3700
            // becomes -100.
            f.escapement = p(2) % 3600;
            f.orientation = p(3) % 3600;
            f.weight = std::clamp<int>(p(4), 0, 1000);
            f.italic = r.u8(16);
            f.underline = r.u8(17);
            f.strikeOut = r.u8(18);
            f.charSet = r.u8(19);
            std::string face;
            // The face name is read up to a NUL, 32 bytes or the end of the record, and decoded
            // with the font's own character set.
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
            // There is nothing to do, but the case keeps the record from being counted as skipped.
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
            // These are stored as grey solid placeholders so that they still take a slot, and
            // later select and delete records that name slots by number find the same objects.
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
            // The destination is (xDest, yDest, destW, destH) and the source (xSrc, ySrc, srcW,
            // srcH); the bitmap follows the 11 parameter words at byte 28.
            const QRectF d(p(10), p(9), p(8), p(7));
            const QRect src(p(6), p(5), p(4), p(3));
            std::string converted;
            const std::string_view dib = dibColours(r.sub(28, size - 28), r.u16(10), converted);
            const uint32_t hs = Bytes { dib }.u32(0);
            // The first field of the bitmap is its header size; one under 12 or larger than the
            // bitmap drops the record without counting it as skipped.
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
            // With no words past the parameters (and the one extra), there is no bitmap, and the
            // raster operation fills the destination with the pattern instead.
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
            // A plain blit does not stretch, so its source takes the width p(5) and height p(4) of
            // the destination.
            const QRect src = stretch ? QRect(p(5), p(4), p(3), p(2)) : QRect(p(3), p(2), p(5), p(4));
            // The bitmap starts after the parameters: byte 26 for the stretch form, byte 22 for
            // the plain one.
            image(r.sub(6 + 2 * params, size - 6 - 2 * params), {}, d, src);
            break;
        }
        default:
            // An unknown function is counted as skipped, and play goes on with the next record.
            ++stats_.skipped;
            break;
        }
    }
}

} // namespace mirel::metafile_play
