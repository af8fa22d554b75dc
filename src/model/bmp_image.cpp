/*
 * Reads and writes BMP pictures held in memory as byte strings. ParseHeaderOf checks the file and
 * information headers and works out the channel masks, the palette's place and length, and whether
 * the pixel data is long enough. The decoders then read the palette and feed stored rows to a
 * PixelReducer, which averages them in blocks: run-length data goes through DecodeRle, and plain
 * rows go through ConvertRow in pieces. Scaled decoding picks the block sizes from the wanted
 * size, caps the pixels held, and smoothly scales the result to the exact target. EncodeBmp writes
 * 24-bit files, or 32-bit files with masks when any pixel is not opaque.
 */
#include "model/bmp_image.h"

#include "model/pixel_reducer.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstring>
#include <vector>

namespace mirel {

namespace {

// Little-endian read of two bytes at `at`; callers check beforehand that both bytes exist.
uint16_t U16(std::string_view b, size_t at)
{
    return static_cast<uint16_t>(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
// Little-endian read of four bytes; for example, the bytes 36 00 00 00 give 54.
uint32_t U32(std::string_view b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16
        | uint32_t(uint8_t(b[at + 3])) << 24;
}

// Stores the reason only when the caller asked for one, and returns false so that each check can
// end with `return Fail(...)`.
bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// Bytes in one stored row, padded up to a 4-byte boundary and computed in 64 bits so wide rows
// cannot overflow. For example, width 3 at 24 bits is 72 bits, and (72 + 31) / 32 * 4 gives 12
// bytes.
uint64_t RowBytes(int width, int bitCount)
{
    return (uint64_t(width) * uint64_t(bitCount) + 31) / 32 * 4;
}

// One channel of a bit-field pixel scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    // shift is the position of the mask's lowest set bit and max is the mask moved down to bit 0;
    // for 0x03E0 that gives shift 5 and max 31.
    explicit Channel(uint32_t m)
        : mask(m)
    {
        if (!m)
            return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    int Get(uint32_t v) const
    {
        if (!mask)
            return 0;
        // Rounds to the nearest value on 0..255: with max 31, a value of 31 gives 255 and 16 gives
        // (4080 + 15) / 31 = 132. An empty mask returns 0 before any division by max.
        return static_cast<int>((uint64_t((v & mask) >> shift) * 255 + max / 2) / max);
    }
};

// The headers of `b`; the pixel bits follow in `b` at the file header's
// offset, or, when `separateBits` is given, are that many bytes elsewhere
// and the offset must be the end of `b`.
bool ParseHeaderOf(std::string_view b, BmpHeader& h, std::string* error, const size_t* separateBits)
{
    // Reset, so that fields a header branch leaves unset keep their default values.
    h = BmpHeader {};
    // The 14-byte file header plus the smallest, 12-byte, information header.
    if (b.size() < 14 + 12 || b[0] != 'B' || b[1] != 'M')
        return Fail(error, "不是 BMP 图片");
    h.bitsOffset = U32(b, 10);
    h.headerSize = U32(b, 14);
    int64_t width = 0, height = 0;
    int planes = 1;
    uint32_t colorsUsed = 0;
    // The 12-byte header has 16-bit unsigned sizes, no compression or colour count, and 3-byte
    // palette entries.
    if (h.headerSize == 12) {
        width = U16(b, 18);
        height = U16(b, 20);
        planes = U16(b, 22);
        h.bitCount = U16(b, 24);
        h.paletteEntrySize = 3;
    } else if (h.headerSize == 40 || h.headerSize == 52 || h.headerSize == 56 || h.headerSize == 64
        || h.headerSize == 108 || h.headerSize == 124) {
        if (b.size() < 14 + h.headerSize)
            return Fail(error, "BMP 图片的信息头不完整");
        // Sizes are signed here; a negative height marks rows stored top-down.
        width = static_cast<int32_t>(U32(b, 18));
        height = static_cast<int32_t>(U32(b, 22));
        planes = U16(b, 26);
        h.bitCount = U16(b, 28);
        h.compression = U32(b, 30);
        colorsUsed = U32(b, 46);
    } else {
        return Fail(error, "BMP 图片的信息头长度不对");
    }
    if (b.size() < 14 + h.headerSize)
        return Fail(error, "BMP 图片的信息头不完整");
    if (planes != 1)
        return Fail(error, "BMP 图片的位面数不对");
    if (height < 0) {
        h.topDown = true;
        height = -height;
    }
    if (width <= 0 || height <= 0)
        return Fail(error, "BMP 图片的宽度或高度不对");
    // Both sides fit in 32 bits and are held in 64-bit variables, so the product cannot overflow.
    if (width * height > kMaxPicturePixels)
        return Fail(error, "图片太大（超过一亿像素）");
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);

    const int bc = h.bitCount;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32)
        return Fail(error, "BMP 图片的位数不对");
    // 0 is uncompressed, 1 and 2 are 8-bit and 4-bit run-length, and 3 and 6 are bit fields (6
    // adds an alpha mask). Run-length data is accepted only bottom-up.
    switch (h.compression) {
    case 0:
        break;
    case 1:
        if (bc != 8 || h.topDown)
            return Fail(error, "BMP 图片的压缩方式不对");
        break;
    case 2:
        if (bc != 4 || h.topDown)
            return Fail(error, "BMP 图片的压缩方式不对");
        break;
    case 3:
    case 6:
        if (bc != 16 && bc != 32)
            return Fail(error, "BMP 图片的压缩方式不对");
        break;
    default:
        return Fail(error, "不支持这种 BMP 压缩方式");
    }

    size_t after = 14 + h.headerSize;
    if (h.compression == 3 || h.compression == 6) {
        const int count = h.compression == 6 ? 4 : 3;
        // With the 40-byte header the masks follow it; longer headers hold them inside, starting
        // 40 bytes in.
        if (h.headerSize == 40) {
            // The masks follow the 40-byte header.
            if (b.size() < after + 4 * size_t(count))
                return Fail(error, "BMP 图片的颜色掩码不完整");
            for (int i = 0; i < count; ++i)
                h.masks[i] = U32(b, after + 4 * i);
            after += 4 * size_t(count);
        } else {
            // Reads only masks that lie inside the header: a 52-byte header holds three, and 56
            // bytes or more hold four.
            for (int i = 0; i < 4 && 40 + 4 * size_t(i) < h.headerSize; ++i)
                h.masks[i] = U32(b, 14 + 40 + 4 * i);
            if (h.compression == 3 && h.headerSize < 56)
                h.masks[3] = 0;
        }
        if (!h.masks[0] && !h.masks[1] && !h.masks[2])
            return Fail(error, "BMP 图片的颜色掩码不对");
    } else if (bc == 16) {
        // Uncompressed 16-bit pixels use five bits each for red, green and blue.
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    } else if (bc >= 24) {
        h.masks[0] = 0xFF0000;
        h.masks[1] = 0x00FF00;
        h.masks[2] = 0x0000FF;
        if (h.headerSize >= 56 && bc == 32)
            h.masks[3] = 0; // plain 32-bit pixels carry no alpha
    }

    if (bc <= 8) {
        // A palette has at most 2^bc entries, and a colour count of zero means the full 2^bc, for
        // example 256 at 8 bits.
        const uint32_t most = 1u << bc;
        if (colorsUsed > most)
            return Fail(error, "BMP 图片的颜色表太长");
        h.paletteEntries = colorsUsed ? static_cast<int>(colorsUsed) : static_cast<int>(most);
        h.paletteOffset = after;
        // A colour table cut short by the pixel offset keeps only what
        // fits in front of the pixels.
        const size_t room = h.bitsOffset > after ? h.bitsOffset - after : 0;
        // Example: a 40-byte header with pixels at offset 118 leaves 64 bytes, which holds 16
        // four-byte entries even if 256 are claimed.
        h.paletteEntries = static_cast<int>(std::min<size_t>(h.paletteEntries, room / h.paletteEntrySize));
        if (h.paletteEntries == 0)
            return Fail(error, "BMP 图片缺少颜色表");
    }
    // Pixels must start after the headers and masks. In a file they start strictly inside `b`;
    // with separate bits the offset must be exactly the end of `b`.
    if (h.bitsOffset < after || (separateBits ? h.bitsOffset != b.size() : h.bitsOffset >= b.size()))
        return Fail(error, "BMP 图片的像素位置不对");
    const size_t bits = separateBits ? *separateBits : b.size() - h.bitsOffset;
    // Uncompressed data must hold every padded row; run-length data has no length known in
    // advance, so it only has to be non-empty.
    if (h.compression != 1 && h.compression != 2) {
        const uint64_t need = RowBytes(h.width, bc) * uint64_t(h.height);
        if (need > bits)
            return Fail(error, "BMP 图片的数据不完整");
    } else if (bits == 0) {
        return Fail(error, "BMP 图片的数据不完整");
    }
    return true;
}

} // namespace

bool ParseBmpHeader(std::string_view b, BmpHeader& h, std::string* error)
{
    return ParseHeaderOf(b, h, error, nullptr);
}

// Compares the claimed size with the data present, but only for pictures above
// kPlausibleFloorPixels. Run-length data may yield at most kRlePixelsPerByte pixels per byte;
// other data must hold every padded row.
bool BmpPixelsPlausible(const BmpHeader& h, size_t pixelBytes, std::string* error)
{
    const int64_t pixels = int64_t(h.width) * int64_t(h.height);
    if (pixels <= kPlausibleFloorPixels)
        return true;
    if (h.compression == 1 || h.compression == 2) {
        if (uint64_t(pixels) > uint64_t(pixelBytes) * uint64_t(kRlePixelsPerByte))
            return Fail(error, "图片过大：像素数与数据量不符");
        return true;
    }
    if (RowBytes(h.width, h.bitCount) * uint64_t(h.height) > pixelBytes)
        return Fail(error, "BMP 图片的数据不完整");
    return true;
}

// Never enlarges: each side is clamped to 1..source, and an empty wanted size means the source
// size. Both sides then shrink by the same factor until their product fits kMaxDecodedPixels; four
// times the limit gives f = 0.5.
QSize DecodedSize(QSize source, QSize wanted)
{
    if (source.width() <= 0 || source.height() <= 0)
        return {};
    if (wanted.width() <= 0 || wanted.height() <= 0)
        wanted = source;
    int w = std::clamp(wanted.width(), 1, source.width());
    int h = std::clamp(wanted.height(), 1, source.height());
    if (int64_t(w) * h > kMaxDecodedPixels) {
        const double f = std::sqrt(double(kMaxDecodedPixels) / (double(w) * double(h)));
        w = std::max(1, int(w * f));
        h = std::max(1, int(h * f));
    }
    return { w, h };
}

namespace {

// Each entry is stored blue, green, red; a fourth byte, when entries are four bytes long, is not
// read.
std::vector<QRgb> ReadPalette(std::string_view head, const BmpHeader& h)
{
    std::vector<QRgb> palette;
    palette.reserve(h.paletteEntries);
    for (int i = 0; i < h.paletteEntries; ++i) {
        const size_t at = h.paletteOffset + size_t(i) * h.paletteEntrySize;
        palette.push_back(qRgb(uint8_t(head[at + 2]), uint8_t(head[at + 1]), uint8_t(head[at])));
    }
    return palette;
}

// Run-length rows, bottom-up as stored, into the reducer (which fills what
// the runs leave out with colour 0).
void DecodeRle(std::string_view src, const BmpHeader& h, const std::vector<QRgb>& palette, PixelReducer& out)
{
    const bool four = h.compression == 2;
    // An index past the palette takes entry 0, or black when there is no palette.
    const auto color = [&](unsigned index) {
        return index < palette.size() ? palette[index] : palette.empty() ? qRgb(0, 0, 0) : palette[0];
    };
    int x = 0, row = 0; // row counted from the bottom
    size_t i = 0;
    // Counts and absolute lengths are single bytes, so no run exceeds 255 pixels.
    QRgb pixels[256];
    // Decoding stops at the end of the data, after the last row, or at an end-of-bitmap code.
    while (i + 1 < src.size() && row < h.height) {
        const unsigned count = uint8_t(src[i]);
        const unsigned value = uint8_t(src[i + 1]);
        i += 2;
        // An encoded run repeats `value` count times. In 4-bit mode its two nibbles alternate,
        // high nibble first, so 0x12 with count 3 gives 1, 2, 1.
        if (count > 0) {
            // A run never goes past the row's end: what is beyond is dropped.
            const int n = static_cast<int>(std::min<int64_t>(count, std::max(0, h.width - x)));
            // Equal nibbles, or any 8-bit run, become a single Fill.
            if (!four || (value >> 4) == (value & 15)) {
                out.Fill(x, n, color(four ? value & 15 : value));
            } else {
                for (int k = 0; k < n; ++k)
                    pixels[k] = color((k & 1) ? value & 15 : value >> 4);
                out.Put(x, pixels, n);
            }
            // x moves by the full count even when the run was clipped, so later pixels on this row
            // fall past its end.
            x += static_cast<int>(count);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++row;
            out.EndRow();
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (i + 1 >= src.size())
                break;
            x += uint8_t(src[i]);
            const int down = uint8_t(src[i + 1]);
            row += down;
            out.SkipRows(down);
            i += 2;
        } else { // absolute run of `value` pixels, padded to a word
            // At 4 bits two pixels share a byte, so 5 pixels take 3 bytes, and the read advances 4
            // to keep the data word-aligned.
            const size_t bytes = four ? (value + 1) / 2 : value;
            if (bytes > src.size() - i)
                break;
            int n = 0;
            for (unsigned k = 0; k < value && x + n < h.width; ++k, ++n) {
                const unsigned byte = uint8_t(src[i + (four ? k / 2 : k)]);
                pixels[n] = color(four ? ((k & 1) ? byte & 15 : byte >> 4) : byte);
            }
            out.Put(x, pixels, n);
            x += static_cast<int>(value);
            i += (bytes + 1) & ~size_t(1);
        }
    }
}

// Pixels x0 ... x0 + n - 1 of an uncompressed stored row.
void ConvertRow(const uint8_t* src, const BmpHeader& h, const std::vector<QRgb>& palette, int x0, int n, QRgb* dst)
{
    // `plain` is the usual 8-8-8 layout with no alpha, where a 32-bit pixel only needs its top
    // byte set to opaque.
    const bool alpha = h.masks[3] != 0;
    const bool plain = h.masks[0] == 0xFF0000 && h.masks[1] == 0x00FF00 && h.masks[2] == 0x0000FF && !alpha;
    const Channel r(h.masks[0]), g(h.masks[1]), bl(h.masks[2]), a(h.masks[3]);
    for (int i = 0; i < n; ++i) {
        const int x = x0 + i;
        switch (h.bitCount) {
        case 1:
        case 4:
        case 8: {
            // Pixels are packed from the high bits down. At 4 bits, x = 3 reads byte 1 with shift
            // 8 - 4 * 2 = 0 (the low nibble), and x = 2 reads the high nibble.
            const int per = 8 / h.bitCount;
            const unsigned byte = src[x / per];
            const int shift = 8 - h.bitCount * (x % per + 1);
            const unsigned index = (byte >> shift) & ((1u << h.bitCount) - 1);
            // An index past the palette gives black here, unlike the run-length path, which uses
            // entry 0.
            dst[i] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
            break;
        }
        case 16: {
            const uint32_t v = src[2 * x] | uint32_t(src[2 * x + 1]) << 8;
            dst[i] = qRgba(r.Get(v), g.Get(v), bl.Get(v), alpha ? a.Get(v) : 255);
            break;
        }
        case 24:
            // The stored blue, green, red bytes become an opaque ARGB value.
            dst[i] = 0xFF000000u | uint32_t(src[3 * x + 2]) << 16 | uint32_t(src[3 * x + 1]) << 8 | src[3 * x];
            break;
        default: {
            const uint32_t v = src[4 * x] | uint32_t(src[4 * x + 1]) << 8 | uint32_t(src[4 * x + 2]) << 16
                | uint32_t(src[4 * x + 3]) << 24;
            dst[i] = plain ? 0xFF000000u | v : qRgba(r.Get(v), g.Get(v), bl.Get(v), alpha ? a.Get(v) : 255);
            break;
        }
        }
    }
}

// The picture whose headers are `head` and pixel data `bits`, averaged in
// blocks of kx x ky pixels.
QImage DecodeReduced(std::string_view head, std::string_view bits, const BmpHeader& h, int kx, int ky,
    std::string* error)
{
    const std::vector<QRgb> palette = ReadPalette(head, h);
    const bool alpha = h.masks[3] != 0;
    // The last argument tells the reducer whether rows arrive bottom-up.
    PixelReducer out(h.width, h.height, kx, ky, alpha, !h.topDown);
    // A null reducer means its buffer could not be allocated.
    if (out.IsNull()) {
        if (error)
            *error = "内存不足，无法打开图片";
        return {};
    }
    if (h.compression == 1 || h.compression == 2) {
        // Pixels that runs skip or leave out take this colour.
        out.SetBackground(palette.empty() ? qRgb(0, 0, 0) : palette[0]);
        DecodeRle(bits, h, palette, out);
        return out.Finish();
    }
    // Rows in the order stored; long rows in pieces, so that no row of the
    // full width is ever held as pixels.
    const size_t rowBytes = RowBytes(h.width, h.bitCount);
    constexpr int kPiece = 1024;
    QRgb piece[kPiece];
    for (int y = 0; y < h.height; ++y) {
        // The header check that every padded row fits in `bits` keeps this pointer and the row
        // reads inside the data.
        const auto* src = reinterpret_cast<const uint8_t*>(bits.data() + rowBytes * size_t(y));
        for (int x = 0; x < h.width; x += kPiece) {
            const int n = std::min(kPiece, h.width - x);
            ConvertRow(src, h, palette, x, n, piece);
            out.Put(x, piece, n);
        }
        out.EndRow();
    }
    return out.Finish();
}

// Checked headers, then the picture at DecodedSize(picture, wanted); an
// empty `wanted` decodes the whole picture.
QImage DecodeChecked(std::string_view head, std::string_view bits, const BmpHeader& h, QSize wanted, bool whole,
    std::string* error)
{
    if (!BmpPixelsPlausible(h, bits.size(), error))
        return {};
    if (whole)
        return DecodeReduced(head, bits, h, 1, 1, error);
    const QSize target = DecodedSize(QSize(h.width, h.height), wanted);
    int kx = ReductionFactor(h.width, target.width());
    int ky = ReductionFactor(h.height, target.height());
    // The blocks leave at most twice the target a side; held to the most
    // one decoding makes, whatever the target.
    const int64_t held = int64_t((h.width + kx - 1) / kx) * ((h.height + ky - 1) / ky);
    if (held > kMaxDecodedPixels) {
        // Rounded up so the held pixels surely fit; held at four times the limit gives f = 2,
        // doubling each block side.
        const double f = std::ceil(std::sqrt(double(held) / double(kMaxDecodedPixels)));
        kx = static_cast<int>(std::min<double>(h.width, kx * f));
        ky = static_cast<int>(std::min<double>(h.height, ky * f));
    }
    QImage reduced = DecodeReduced(head, bits, h, kx, ky, error);
    // A result already at the target, or smaller on either side, is returned as it is, so scaling
    // only ever shrinks.
    if (reduced.isNull() || reduced.size() == target || reduced.width() < target.width()
        || reduced.height() < target.height())
        return reduced;
    return reduced.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage DecodeFile(std::string_view b, QSize wanted, bool whole, std::string* error)
{
    BmpHeader h;
    if (!ParseBmpHeader(b, h, error))
        return {};
    // The pixel data runs from the header's offset to the end of the file.
    return DecodeChecked(b, b.substr(h.bitsOffset), h, wanted, whole, error);
}

} // namespace

// The whole picture at full size, with no reduction or cap.
QImage DecodeBmp(std::string_view b, std::string* error)
{
    return DecodeFile(b, {}, true, error);
}

// A picture no larger than `wanted` on each side and no larger than kMaxDecodedPixels in total.
QImage DecodeBmpScaled(std::string_view b, QSize wanted, std::string* error)
{
    return DecodeFile(b, wanted, false, error);
}

QImage DecodeDibScaled(std::string_view info, std::string_view bits, QSize wanted, std::string* error)
{
    // A file header in front of the information header gives the same
    // checks as a file; the bits stay where they are.
    if (info.size() < 12 || info.size() > (size_t(1) << 20)) {
        if (error)
            *error = "BMP 图片的信息头不完整";
        return {};
    }
    std::string head(14, '\0');
    head[0] = 'B';
    head[1] = 'M';
    // The pixel offset is set to the end of the built headers, which ParseHeaderOf requires when
    // the bits are held separately.
    const uint32_t offset = static_cast<uint32_t>(14 + info.size());
    for (int i = 0; i < 4; ++i)
        head[10 + i] = char((offset >> (8 * i)) & 0xFF);
    head.append(info);
    BmpHeader h;
    const size_t bitsSize = bits.size();
    // The real size of the separate bits is passed, so the length checks judge the data that will
    // be decoded.
    if (!ParseHeaderOf(head, h, error, &bitsSize))
        return {};
    return DecodeChecked(head, bits, h, wanted, false, error);
}

namespace {

void Put16(std::string& s, size_t at, uint16_t v)
{
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

// A null image gives an empty string.
std::string EncodeBmp(const QImage& source)
{
    if (source.isNull())
        return {};
    bool alpha = false;
    // Alpha is written only if some pixel is not opaque; an image whose format has alpha but is
    // fully opaque is written at 24 bits.
    if (source.hasAlphaChannel()) {
        const QImage probe = source.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < probe.height() && !alpha; ++y) {
            const auto* p = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
            for (int x = 0; x < probe.width(); ++x)
                if (qAlpha(p[x]) != 255) {
                    alpha = true;
                    break;
                }
        }
    }
    // Both formats give 4-byte QRgb pixels per scanline, which the loop below reads.
    const QImage img = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const int bitCount = alpha ? 32 : 24;
    // The 108-byte header has room for the four masks and the colour-space tag.
    const size_t headerSize = alpha ? 108 : 40;
    const size_t offset = 14 + headerSize;
    const size_t rowBytes = RowBytes(w, bitCount);
    // The buffer is zero-filled, so row padding and header fields left unwritten stay zero.
    std::string out(offset + rowBytes * size_t(h), '\0');
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(out.size()));
    Put32(out, 10, static_cast<uint32_t>(offset));
    Put32(out, 14, static_cast<uint32_t>(headerSize));
    Put32(out, 18, static_cast<uint32_t>(w));
    // A positive height means rows are stored bottom-up, so image row y is written to stored row h
    // - 1 - y.
    Put32(out, 22, static_cast<uint32_t>(h));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<uint16_t>(bitCount));
    // Compression 3 means bit fields; the masks written below describe the byte order of the
    // 32-bit pixels.
    Put32(out, 30, alpha ? 3 : 0);
    Put32(out, 34, static_cast<uint32_t>(rowBytes * size_t(h)));
    Put32(out, 38, 3780); // 96 dpi in pixels per metre
    Put32(out, 42, 3780);
    if (alpha) {
        // The masks start at 54, just after the 40 bytes of basic header.
        Put32(out, 54, 0x00FF0000);
        Put32(out, 58, 0x0000FF00);
        Put32(out, 62, 0x000000FF);
        Put32(out, 66, 0xFF000000);
        Put32(out, 70, 0x73524742); // "sRGB"
    }
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        char* dst = out.data() + offset + rowBytes * size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const QRgb p = src[x];
            if (alpha) {
                dst[4 * x] = char(qBlue(p));
                dst[4 * x + 1] = char(qGreen(p));
                dst[4 * x + 2] = char(qRed(p));
                dst[4 * x + 3] = char(qAlpha(p));
            } else {
                // At 24 bits each pixel is stored as blue, green, red, and any row padding stays
                // zero.
                dst[3 * x] = char(qBlue(p));
                dst[3 * x + 1] = char(qGreen(p));
                dst[3 * x + 2] = char(qRed(p));
            }
        }
    }
    return out;
}

} // namespace mirel
