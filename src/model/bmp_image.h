#pragma once
// BMP file images: reading one whose bytes come from outside (documents,
// files, the clipboard) and writing one from pixels. The reader checks every
// header field against the bytes that are really there, refuses an image of
// more than kMaxPicturePixels or of more pixels than its bytes can hold
// before allocating anything, and decodes to the size a picture is drawn
// at, averaging rows down as it reads them.
#include <QImage>
#include <QSize>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirel {

// The largest picture any reader decodes: 100 megapixels.
inline constexpr int64_t kMaxPicturePixels = 100'000'000;
// The most pixels one decoding makes (64 MiB): a whole A4 page at the
// largest zoom (400 %) on a 96-dpi screen is 14 megapixels. A larger size
// asked for is decoded smaller, with its proportions, and stretched.
inline constexpr int64_t kMaxDecodedPixels = 16'000'000;
// Run-length pixels: a run of at most 255 pixels takes two bytes, so more
// than 256 pixels a byte of pixel data cannot be a real picture (deltas and
// the end code skip pixels; twice the run rate leaves room for them). Any
// picture up to kPlausibleFloorPixels passes.
inline constexpr int64_t kRlePixelsPerByte = 256;
inline constexpr int64_t kPlausibleFloorPixels = int64_t(1) << 20;

struct BmpHeader {
    int width = 0;
    int height = 0; // always positive; topDown says the row order
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = 0; // 0 none, 1 RLE8, 2 RLE4, 3/6 bit fields
    size_t headerSize = 0; // 12 (core), 40, 52, 56, 108 or 124
    size_t paletteOffset = 0;
    int paletteEntries = 0; // entries of the colour table (bounded by the depth)
    int paletteEntrySize = 4; // 3 for the core header
    size_t bitsOffset = 0;
    uint32_t masks[4] = { 0, 0, 0, 0 }; // red, green, blue, alpha (bit fields)
};

// Reads and checks the headers; false with a reason (UTF-8) when the bytes
// are not a BMP file image this reader takes.
bool ParseBmpHeader(std::string_view bytes, BmpHeader& header, std::string* error = nullptr);

// Whether `pixelBytes` bytes of pixel data can hold the pixels the header
// claims (uncompressed rows are checked by ParseBmpHeader already; a
// run-length picture may expand kRlePixelsPerByte a byte). False with a
// reason.
bool BmpPixelsPlausible(const BmpHeader& header, size_t pixelBytes, std::string* error = nullptr);

// The size a picture of `source` pixels is decoded at to be drawn at
// `wanted`: each side at most the picture's and the wanted one (at least
// 1; an empty `wanted` is the picture's size), the whole at most
// kMaxDecodedPixels with its proportions.
QSize DecodedSize(QSize source, QSize wanted);

// The pixels of a BMP file image as RGB32 (ARGB32 when it has an alpha
// mask), at its full size; a null image with a reason when the bytes are
// refused (header, plausibility).
QImage DecodeBmp(std::string_view bytes, std::string* error = nullptr);

// The pixels decoded for drawing at `wanted` pixels: DecodedSize(picture,
// wanted). A picture larger than that is averaged down in whole blocks as
// its rows are read (run-length rows too) and the rest smoothed, so no
// more than twice the result's pixels on each side are ever held.
QImage DecodeBmpScaled(std::string_view bytes, QSize wanted, std::string* error = nullptr);

// The same for a device-independent bitmap in two parts, as metafile
// records carry it: the information header with its masks and colour
// table, then the pixel bits.
QImage DecodeDibScaled(std::string_view info, std::string_view bits, QSize wanted, std::string* error = nullptr);

// A BMP file image of the pixels: 24 bits a pixel with a 40-byte header,
// or 32 bits with alpha and a 108-byte header when the picture has
// transparent pixels. Rows bottom-up.
std::string EncodeBmp(const QImage& image);

} // namespace mirel
