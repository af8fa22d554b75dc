/*
 * Holds the Player's coordinate mapping, colour lookup, object table and saved-state handling,
 * plus the entry points that recognise a metafile, read an EMF frame and play bytes onto a
 * Surface. PlayMetafile finds the kind, builds a Player over the destination box and clips the
 * surface to that box, within any clip the caller already had. It then hands the bytes to playEmf
 * or playWmf, drops any path left open, restores the surface and adds the record count to a
 * process-wide counter. During a playing, st_ holds the mapping fields, palette and selected
 * objects, and updateTransform must run after any mapping field changes so that map and mapBox use
 * the new xf_. Objects live by index in objects_ and are copied into st_ when selected; saveDc and
 * restoreDc push and pop whole copies of st_ together with a surface save level.
 */
#include "model/metafile_player.h"

#include "model/metafile_play_state.h"
#include "platform/messages.h"

#include <algorithm>
#include <atomic>

namespace mirel::metafile_play {

// The default palette: the twenty static colours of the system palette.
Palette DefaultPalette()
{
    static const std::vector<ColorRef> colours
        = { 0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
              0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF };
    // Each call hands out a fresh shared copy, so SetPaletteEntries or ResizePalette on the
    // selected palette never alter the static list or another playing's palette.
    return std::make_shared<std::vector<ColorRef>>(colours);
}

// Palette entries (red, green, blue, flags) from `count` four-byte entries.
std::vector<ColorRef> PaletteEntries(std::string_view entries, size_t count)
{
    std::vector<ColorRef> out;
    // The count is capped three ways: by the caller's count, by the whole four-byte entries the
    // data holds, and by kMaxPaletteEntries. For example, a count of 300 with 40 bytes of data
    // yields 10 entries. The fourth (flags) byte of each entry is ignored.
    count = std::min({ count, entries.size() / 4, kMaxPaletteEntries });
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto* e = reinterpret_cast<const unsigned char*>(entries.data() + 4 * i);
        // Red goes in the low byte, then green and blue, which is the order colorOf and
        // PaletteColoursDib expect of a ColorRef.
        out.push_back(ColorRef(e[0]) | ColorRef(e[1]) << 8 | ColorRef(e[2]) << 16);
    }
    return out;
}

// A device-independent bitmap whose colour table holds 16-bit indices into
// the selected palette (DIB_PAL_COLORS), rewritten with the colours
// themselves; empty when it cannot be (no table, an index table that does
// not fit).
std::string PaletteColoursDib(std::string_view bmi, const std::vector<ColorRef>& palette)
{
    // A bitmap info header is at least 40 bytes, and an empty palette has nothing to look indices
    // up in.
    if (bmi.size() < 40 || palette.empty())
        return {};
    auto u32 = [&](size_t off) {
        const auto* p = reinterpret_cast<const unsigned char*>(bmi.data() + off);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    const uint32_t headerSize = u32(0);
    // The bit count sits at offset 14 of the header. Only 1 to 8 bits per pixel have a colour
    // table that can be indexed this way.
    const unsigned bits = static_cast<unsigned char>(bmi[14]) | static_cast<unsigned char>(bmi[15]) << 8;
    if (headerSize < 40 || headerSize > bmi.size() || bits == 0 || bits > 8)
        return {};
    size_t count = u32(32);
    // The used-colour count at offset 32 falls back to the full table (1 << bits) when it is zero
    // or too large. For example, 4 bits with a count of 0 gives 16 entries.
    if (count == 0 || count > (size_t(1) << bits))
        count = size_t(1) << bits;
    // The index table takes two bytes per entry after the header: 16 entries need 32 bytes. The
    // output table is twice that size (64 bytes), because each colour becomes four bytes.
    if (bmi.size() - headerSize < 2 * count)
        return {};
    std::string out(bmi.substr(0, headerSize));
    for (size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bmi.data() + headerSize + 2 * i);
        const size_t index = size_t(p[0]) | size_t(p[1]) << 8;
        // An index past the palette's end falls back to entry 0 rather than being refused.
        const ColorRef c = palette[index < palette.size() ? index : 0];
        // The table entries are written blue, green, red, then a zero byte, while ColorRef keeps
        // red lowest, hence the shifts.
        out += static_cast<char>((c >> 16) & 0xFF); // blue
        out += static_cast<char>((c >> 8) & 0xFF); // green
        out += static_cast<char>(c & 0xFF); // red
        out += '\0';
    }
    // What follows the table (the pixels of a packed bitmap) stays.
    out.append(bmi.substr(headerSize + 2 * count));
    return out;
}

GdiObject stockObject(uint32_t index)
{
    GdiObject o;
    switch (index) {
    // Indices 0 to 4 are the five solid stock brushes, from white through the greys to black, read
    // from greys[] by the same index.
    case 0: // white brush
    case 1: // light grey
    case 2: // grey
    case 3: // dark grey
    case 4: { // black
        static constexpr ColorRef greys[] = { 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000 };
        o.kind = GdiObject::Kind::Brush;
        o.brush = Brush::solid(greys[index]);
        break;
    }
    case 5: // null brush
    case 18: // DC brush
        o.kind = GdiObject::Kind::Brush;
        // Index 18 has no colour of its own here, so it becomes a white solid brush.
        o.brush = index == 5 ? Brush::hollow() : Brush::solid(0xFFFFFF);
        break;
    case 6: // white pen
    case 7: // black pen
    case 8: // null pen
    case 19: // DC pen
        o.kind = GdiObject::Kind::Pen;
        // Index 8 gets pen style 5, which is the null pen style; applyPen passes styles 0 to 6
        // through unchanged. Indices 6, 7 and 19 keep the default width and style 0, and only
        // index 6 is white.
        o.penStyle = index == 8 ? 5 : 0;
        o.color = index == 6 ? 0xFFFFFF : 0;
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        o.kind = GdiObject::Kind::Font;
        // Stock fonts get height 0 and one of two face names. Indices 10, 11 and 16 take the first
        // name, and 12 to 14 and 17 take the second.
        o.font.height = 0;
        o.font.faceName
            = (index == 10 || index == 11 || index == 16) ? QStringLiteral(u"新宋体") : QStringLiteral(u"宋体");
        break;
    default:
        // Any other stock index, including palettes, yields Kind::Other, which selectObject
        // ignores.
        o.kind = GdiObject::Kind::Other;
        break;
    }
    return o;
}

// ---------------------------------------------------------------- mapping

void Player::updateTransform()
{
    double sx = 1, sy = 1;
    if (!wmf_) {
        // Millimetres per logical unit for map modes 2 to 6, indexed by the mode. Modes 0 and 1
        // are padding here.
        static constexpr double mmPerUnit[] = { 0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440 };
        if (st_.mapMode >= 2 && st_.mapMode <= 6) {
            sx = pxPerMmX_ * mmPerUnit[st_.mapMode];
            // The fixed metric and English modes have y growing upward, hence the negated y scale.
            // For example, mode 2 (0.1 mm) at 4 pixels per mm gives sx = 0.4 and sy = -0.4.
            sy = -pxPerMmY_ * mmPerUnit[st_.mapMode];
        } else if (st_.mapMode == 7 || st_.mapMode == 8) {
            // Modes 7 and 8 scale viewport extent over window extent, with 1 when the window
            // extent is zero on that axis. Any other mode keeps the scale at 1.
            sx = st_.winExt.width() != 0 ? st_.vpExt.width() / st_.winExt.width() : 1;
            sy = st_.winExt.height() != 0 ? st_.vpExt.height() / st_.winExt.height() : 1;
            if (st_.mapMode == 7) {
                // Mode 7 makes both axes use the smaller magnitude but keeps each sign. For
                // example, vpExt 200×-100 over winExt 100×100 gives sx = 2 and sy = -1, which
                // becomes sx = 1 and sy = -1.
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
        }
        const QTransform page(sx, 0, 0, sy, st_.vpOrg.x() - st_.winOrg.x() * sx, st_.vpOrg.y() - st_.winOrg.y() * sy);
        // Points pass through the world transform first, then the page mapping (window to
        // viewport), then deviceToDest, which scales the header's frame onto dest_.
        xf_ = st_.world * page * deviceToDest();
        return;
    }
    // A Windows metafile's window is the picture: it is stretched over the
    // destination (the placeable header's box until the window is set).
    QRectF win(st_.winOrg, st_.winExt);
    if (!st_.winExtSet && placeable_)
        win = *placeable_;
    else if (!st_.winExtSet)
        win = QRectF(st_.winOrg, QSizeF(dest_.width(), dest_.height()));
    // Example: a window (0,0) 1000×500 over a dest of 100×50 at (10,20) gives fx = fy = 0.1. The
    // point (1000,500) then lands on (110,70).
    const double fx = win.width() != 0 ? dest_.width() / win.width() : 1;
    const double fy = win.height() != 0 ? dest_.height() / win.height() : 1;
    xf_ = QTransform(fx, 0, 0, fy, dest_.left - win.left() * fx, dest_.top - win.top() * fy);
}

QTransform Player::deviceToDest() const
{
    // Maps the rectangle frame_ exactly onto dest_, falling back to a scale of 1 on an axis where
    // frame_ has zero extent.
    const double fx = frame_.width() != 0 ? dest_.width() / frame_.width() : 1;
    const double fy = frame_.height() != 0 ? dest_.height() / frame_.height() : 1;
    return QTransform(fx, 0, 0, fy, dest_.left - frame_.left() * fx, dest_.top - frame_.top() * fy);
}

QPoint Player::map(QPointF p) const
{
    const QPointF q = xf_.map(p);
    auto clamp = [](double v) {
        // A non-finite coordinate becomes 0. Any other is clamped to ±kMaxCoordinate before
        // rounding, so the int conversion cannot overflow.
        if (!std::isfinite(v))
            return 0;
        return static_cast<int>(std::lround(std::clamp(v, -kMaxCoordinate, kMaxCoordinate)));
    };
    return QPoint(clamp(q.x()), clamp(q.y()));
}

Box Player::mapBox(double l, double t, double r, double b) const
{
    const QPoint a = map(QPointF(l, t));
    const QPoint c = map(QPointF(r, b));
    // The box is normalised because a mapping with a negative scale (for example, y growing
    // upward) turns the corners round.
    return Box { a.x(), a.y(), c.x(), c.y() }.normalized();
}

// ---------------------------------------------------------------- colours

ColorRef Player::colorOf(uint32_t v) const
{
    // A high byte of 1 makes the low 16 bits an index into the selected palette. An index past the
    // end falls back to entry 0, and an empty palette gives black (0).
    if ((v >> 24) == 1) { // PALETTEINDEX: an entry of the selected palette
        const std::vector<ColorRef>& pal = *st_.palette;
        const size_t index = v & 0xFFFF;
        return pal.empty() ? 0 : pal[index < pal.size() ? index : 0];
    }
    return v & 0xFFFFFF; // RGB, and PALETTERGB (high byte 2)
}

std::string_view Player::dibColours(std::string_view bmi, uint32_t usage, std::string& converted) const
{
    // Usage 0 means the table already holds colours and is used as it is. Usage 1 means palette
    // indices, which are converted. Any other usage gives an empty view, which callers see as no
    // bitmap.
    if (usage == 0)
        return bmi;
    if (usage != 1)
        return {};
    // The caller's `converted` owns the rewritten bytes. The returned view is only valid while
    // that string lives and is not changed.
    converted = PaletteColoursDib(bmi, *st_.palette);
    return converted;
}

void Player::createPalette(size_t slot, Bytes logPalette)
{
    // LOGPALETTE: version, entry count, then the entries.
    GdiObject o;
    o.kind = GdiObject::Kind::Palette;
    o.palette = std::make_shared<std::vector<ColorRef>>(
        PaletteEntries(logPalette.sub(4, logPalette.d.size() >= 4 ? logPalette.d.size() - 4 : 0), logPalette.u16(2)));
    if (!storeObject(slot, std::move(o)))
        ++stats_.skipped;
}

Palette Player::paletteObject(uint32_t index) const
{
    // Any other kind or index out of range yields a null palette, which SetPaletteEntries and
    // ResizePalette ignore.
    if (index < objects_.size() && objects_[index].kind == GdiObject::Kind::Palette)
        return objects_[index].palette;
    return nullptr;
}

void SetPaletteEntries(const Palette& palette, uint32_t start, std::string_view entries, size_t count)
{
    if (!palette)
        return;
    std::vector<ColorRef>& pal = *palette;
    const std::vector<ColorRef> given = PaletteEntries(entries, count);
    // Entries are only overwritten and the palette never grows. For example, a 10-entry palette,
    // start 8 and 5 given entries changes only entries 8 and 9. Writing `i < pal.size() - start`
    // after `start < pal.size()` keeps the subtraction from wrapping.
    for (size_t i = 0; i < given.size() && start < pal.size() && i < pal.size() - start; ++i)
        pal[start + i] = given[i];
}

void ResizePalette(const Palette& palette, size_t count)
{
    if (palette)
        palette->resize(std::min(count, kMaxPaletteEntries), 0);
}

// ---------------------------------------------------------------- objects

bool Player::storeObject(size_t index, GdiObject o)
{
    if (index >= kMaxMetafileObjects)
        return false;
    // The table grows to cover the index, and any gap between is filled with default (empty)
    // objects.
    if (index >= objects_.size())
        objects_.resize(index + 1);
    objects_[index] = std::move(o);
    return true;
}

size_t Player::freeWmfSlot()
{
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i].kind == GdiObject::Kind::Empty)
            return i;
    // Returns the lowest empty slot, or the table's size when none is free; storeObject then
    // appends at that index.
    return objects_.size();
}

void Player::selectObject(uint32_t index)
{
    GdiObject o;
    // Only enhanced metafiles name stock objects, by setting the high bit. In a Windows metafile
    // such an index just falls through to the table bounds check.
    if (!wmf_ && (index & 0x80000000u))
        o = stockObject(index & 0x7FFFFFFFu);
    else if (index < objects_.size())
        o = objects_[index];
    else
        return;
    switch (o.kind) {
    case GdiObject::Kind::Pen:
        st_.pen = std::move(o);
        break;
    case GdiObject::Kind::Brush:
        st_.brush = std::move(o);
        break;
    case GdiObject::Kind::Font:
        st_.font = std::move(o);
        break;
    // Palettes and other kinds are not selected here; palettes go through selectPalette.
    default:
        break;
    }
}

void Player::selectPalette(uint32_t index)
{
    // 0x8000000F is stock index 15 with the stock bit set, which this player treats as the default
    // palette.
    if (!wmf_ && index == 0x8000000Fu) // the stock default palette
        st_.palette = DefaultPalette();
    else if (index < objects_.size() && objects_[index].kind == GdiObject::Kind::Palette && objects_[index].palette)
        st_.palette = objects_[index].palette;
}

void Player::deleteObject(uint32_t index)
{
    if (index < objects_.size())
        objects_[index] = GdiObject();
}

void Player::saveDc()
{
    // Saves beyond kMaxMetafileSaveDepth are dropped silently, so a matching restore may then land
    // on an earlier state.
    if (saved_.size() >= static_cast<size_t>(kMaxMetafileSaveDepth))
        return;
    // The surface's own save level travels inside the saved state, so restoreDc can bring the
    // surface back to the same point.
    st_.surfaceLevel = dc_.saveState();
    saved_.push_back(st_);
}

void Player::restoreDc(int relative)
{
    // Negative: that many saves back; positive: the absolute level.
    size_t keep;
    if (relative < 0) {
        // The negation is done in 64 bits so that INT_MIN does not overflow.
        const size_t back = static_cast<size_t>(-static_cast<int64_t>(relative));
        if (back > saved_.size())
            return;
        // Example: with 3 saves, -1 restores saved_[2] and leaves 2 saves. A positive 1 restores
        // saved_[0] and leaves none.
        keep = saved_.size() - back;
    } else {
        // Zero or a level past the stack restores nothing.
        if (relative == 0 || static_cast<size_t>(relative) > saved_.size())
            return;
        keep = static_cast<size_t>(relative) - 1;
    }
    DcState s = saved_[keep];
    saved_.resize(keep);
    dc_.restoreState(s.surfaceLevel);
    st_ = std::move(s);
    // The restored state may carry a different map mode, window or world transform, so xf_ must be
    // rebuilt.
    updateTransform();
}

void Player::resetClip()
{
    // baseClip_ is the picture box intersected with the caller's clip, so a reset never lets
    // drawing out of the picture.
    dc_.selectClipRegion(baseClip_, Region::Combine::Copy);
}

void Player::clipRect(QRectF r, bool exclude)
{
    // When the mapping has no rotation or shear, the mapped rectangle is still a box and the
    // surface's box clip operations apply.
    if (axisAligned()) {
        const Box box = mapBox(r.left(), r.top(), r.right(), r.bottom());
        if (exclude)
            dc_.excludeClipRect(box);
        else
            dc_.intersectClipRect(box);
        return;
    }
    std::vector<QPoint> pts = { map(r.topLeft()), map(r.topRight()), map(r.bottomRight()), map(r.bottomLeft()) };
    // A rotated rectangle becomes a four-point polygon region, cut to the slightly enlarged
    // picture box so that building the region scans only visible rows.
    dc_.selectClipRegion(
        Region::polygon(CutToBox(pts, Margined(dest_))), exclude ? Region::Combine::Diff : Region::Combine::And);
}
} // namespace mirel::metafile_play

namespace mirel {

using namespace metafile_play;

MetafileKind DetectMetafile(std::string_view bytes)
{
    const Bytes b { bytes };
    // An EMF starts with a header record of type 1 carrying the signature at offset 40, and at
    // least 88 bytes are required for that check.
    if (b.has(0, 88) && b.u32(0) == 1 && b.u32(40) == kEmfSignature)
        return MetafileKind::Enhanced;
    size_t start = 0;
    // A placeable header in front is skipped to reach the Windows metafile header.
    if (b.u32(0) == kPlaceableKey)
        start = kPlaceableSize;
    if (b.has(start, 18)) {
        const uint16_t type = b.u16(start);
        const uint16_t words = b.u16(start + 2);
        // A WMF header is type 1 or 2 with a header size of 9 (16-bit words), which is 18 bytes.
        if ((type == 1 || type == 2) && words == 9)
            return MetafileKind::Windows;
    }
    return MetafileKind::None;
}

bool MetafileFrameSize(std::string_view emf, int& width, int& height)
{
    if (DetectMetafile(emf) != MetafileKind::Enhanced)
        return false;
    const Bytes b { emf };
    // The header's frame rectangle (left, top, right, bottom at offsets 24 to 36) is subtracted in
    // 64 bits so that extreme values cannot overflow. For example, (0,0,21000,29700) gives
    // 21000×29700.
    const int64_t w = int64_t(b.i32(32)) - b.i32(24);
    const int64_t h = int64_t(b.i32(36)) - b.i32(28);
    // Empty, inverted and larger-than-10,000,000 frames are refused before the int conversion.
    if (w <= 0 || h <= 0 || w > 10'000'000 || h > 10'000'000)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

namespace {

// Summed across every playing in the process; relaxed ordering suffices because nothing else is
// ordered by it.
std::atomic<std::uint64_t> recordsPlayed { 0 };

// A picture stopped over its budget: a grey frame and, in its top left
// corner on white, the note that says why the picture is not whole.
void DrawOverBudgetNote(Surface& dc, const Box& box)
{
    const int level = dc.saveState();
    dc.selectClipRegion(Region::rect(box), Region::Combine::And);
    dc.setPen(Pen { LineStyle::Solid, 1, 0x808080 });
    dc.setBrush(Brush::hollow());
    dc.rectangle(box);
    FontSpec font;
    // The text size follows the box height, clamped to 8..14. For example, a 20-unit box gives 5,
    // which is raised to 8 and set as -8.
    font.height = -std::clamp(box.height() / 4, 8, 14);
    dc.setFont(font);
    const QString note = QString::fromUtf8(Message(kMetafileOverBudgetMessage));
    const QSize extent = dc.textExtent(note);
    // The white backing is sized to the note's text extent plus margins, but it never reaches past
    // the inside of the grey frame.
    const Box back { box.left + 1, box.top + 1, std::min(box.right - 1, box.left + 5 + extent.width()),
        std::min(box.bottom - 1, box.top + 5 + extent.height()) };
    if (!back.isEmpty())
        dc.fillRect(back, Brush::solid(0xFFFFFF));
    dc.setTextColor(0x404040);
    dc.setBkMode(BkMode::Transparent);
    dc.textOut(QPoint(box.left + 3, box.top + 3), note);
    dc.restoreState(level);
}

} // namespace

std::uint64_t MetafileRecordsPlayed()
{
    return recordsPlayed.load(std::memory_order_relaxed);
}

bool PlayMetafile(Surface& dc, std::string_view bytes, const Box& dest, MetafilePlayStats* stats)
{
    const MetafileKind kind = DetectMetafile(bytes);
    if (kind == MetafileKind::None)
        return false;
    MetafilePlayStats local;
    // Without caller stats, a local block collects them, so the budget checks still work.
    Player player(dc, dest, stats ? *stats : local);
    // An empty destination draws nothing but is still a metafile, so the call reports true.
    if (player.dest_.isEmpty())
        return true;
    const int level = dc.saveState();
    // The picture never paints outside its box.
    const Region box = Region::rect(player.dest_);
    const std::optional<Region> outer = dc.clipRegion();
    player.baseClip_ = outer ? outer->combined(box, Region::Combine::And) : box;
    dc.selectClipRegion(player.baseClip_, Region::Combine::Copy);
    // The outermost state remembers the level saved here, so restoring to it returns the surface
    // to the caller's state.
    player.st_.surfaceLevel = level;
    if (kind == MetafileKind::Enhanced)
        player.playEmf(Bytes { bytes });
    else
        player.playWmf(Bytes { bytes });
    // A path the metafile left open or unused would otherwise stay on the caller's surface.
    if (dc.pathOpen() || dc.hasPath())
        dc.abortPath();
    dc.restoreState(level);
    recordsPlayed.fetch_add(player.stats_.records, std::memory_order_relaxed);
    // The note is drawn after the restore, so the metafile's state is gone and only the caller's
    // clip applies.
    if (player.stats_.overBudget)
        DrawOverBudgetNote(dc, player.dest_);
    return true;
}

} // namespace mirel
