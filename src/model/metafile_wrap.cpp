// A Windows metafile carried inside an enhanced metafile.
#include "model/metafile_play_state.h"

#include <algorithm>
#include <cmath>

namespace mirel {

using namespace metafile_play;

std::string WrapWindowsMetafile(std::string_view wmf, std::string_view placeable)
{
    const Bytes w { wmf };
    if (!w.has(0, 18) || (w.u16(0) != 1 && w.u16(0) != 2) || w.u16(2) != 9)
        return {};
    // The frame: the placeable box in its units per inch, or the window the
    // records set, counted at 96 units per inch.
    QRectF box;
    double perInch = 96;
    const Bytes pl { placeable };
    if (pl.has(0, kPlaceableSize) && pl.u32(0) == kPlaceableKey) {
        box = QRectF(QPointF(pl.i16(6), pl.i16(8)), QPointF(pl.i16(10), pl.i16(12))).normalized();
        if (pl.u16(14) != 0)
            perInch = pl.u16(14);
    }
    // The window the records set, if they set one.
    QPointF org;
    QSizeF ext;
    {
        size_t off = 18, n = 0;
        while (w.has(off, 6) && ++n < kMaxMetafileRecords) {
            const uint64_t size = uint64_t(w.u32(off)) * 2;
            const uint16_t fn = w.u16(off + 4);
            if (size < 6 || fn == 0 || !w.has(off, size))
                break;
            if (fn == 0x020B && size >= 10 && ext.isEmpty())
                org = QPointF(w.i16(off + 8), w.i16(off + 6));
            if (fn == 0x020C && size >= 10 && ext.isEmpty())
                ext = QSizeF(std::abs(w.i16(off + 8)), std::abs(w.i16(off + 6)));
            off += size;
        }
    }
    std::string withWindow;
    if (box.isEmpty()) {
        box = ext.isEmpty() ? QRectF(0, 0, 96, 96) : QRectF(org, ext);
    } else if (ext.isEmpty()) {
        // Records that set no window are drawn in the placeable box: say so
        // in front of them, so that every player sees the same picture.
        {
            std::string head(wmf.substr(0, 18));
            const uint32_t words = w.u32(6) + 10;
            for (int i = 0; i < 4; ++i)
                head[6 + i] = static_cast<char>((words >> (8 * i)) & 0xFF);
            auto rec = [](uint16_t fn, int16_t a, int16_t b) {
                std::string r = { 5, 0, 0, 0 };
                for (uint16_t v : { fn, static_cast<uint16_t>(a), static_cast<uint16_t>(b) }) {
                    r += static_cast<char>(v & 0xFF);
                    r += static_cast<char>(v >> 8);
                }
                return r;
            };
            // A placeable box can be wider than a 16-bit extent holds.
            auto s16 = [](double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); };
            withWindow = head + rec(0x020B, s16(box.top()), s16(box.left()))
                + rec(0x020C, s16(box.height()), s16(box.width())) + std::string(wmf.substr(18));
            wmf = withWindow;
        }
    }
    const double mmW = box.width() * 25.4 / perInch, mmH = box.height() * 25.4 / perInch;
    constexpr int32_t devW = 794, devH = 1123, devMmW = 210, devMmH = 297; // A4 at 96 dpi
    const double pxW = mmW * devW / devMmW, pxH = mmH * devH / devMmH;

    std::string out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const uint32_t pad = (4 - wmf.size() % 4) % 4;
    const uint32_t commentSize = static_cast<uint32_t>(36 + wmf.size() + pad);
    const uint32_t total = 108 + commentSize + 20;
    // Header record (108 bytes: with the pixel-format and micrometre fields).
    put32(1);
    put32(108);
    for (int32_t v : { 0, 0, static_cast<int32_t>(std::ceil(pxW)) - 1, static_cast<int32_t>(std::ceil(pxH)) - 1 })
        put32(static_cast<uint32_t>(v));
    for (int32_t v :
        { 0, 0, static_cast<int32_t>(std::lround(mmW * 100)), static_cast<int32_t>(std::lround(mmH * 100)) })
        put32(static_cast<uint32_t>(v));
    put32(kEmfSignature);
    put32(0x10000); // version
    put32(total);
    put32(3); // records
    put32(1); // handles (u16) and reserved (u16)
    put32(0); // description
    put32(0);
    put32(0); // palette entries
    for (int32_t v : { devW, devH, devMmW, devMmH })
        put32(static_cast<uint32_t>(v));
    put32(0); // pixel format
    put32(0);
    put32(0); // not OpenGL
    put32(devMmW * 1000);
    put32(devMmH * 1000);
    // The Windows metafile in its comment.
    put32(70);
    put32(commentSize);
    put32(static_cast<uint32_t>(commentSize - 12));
    put32(kCommentIdentifier);
    put32(kCommentWindowsMetafile);
    put32(0x300); // version of the Windows metafile
    put32(0); // checksum
    put32(0); // flags
    put32(static_cast<uint32_t>(wmf.size()));
    out.append(wmf);
    out.append(pad, '\0');
    // End of file: no palette.
    put32(14);
    put32(20);
    put32(0);
    put32(16);
    put32(20);
    return out;
}

} // namespace mirel
