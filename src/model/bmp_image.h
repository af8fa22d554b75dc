#pragma once
// BMP file images: reading one whose bytes come from outside (documents,
// files, the clipboard) and writing one from pixels. The reader checks every
// header field against the bytes that are really there and refuses an
// image of more than kMaxPicturePixels before allocating anything.
#include <QImage>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirel {

// The largest picture any reader decodes: 100 megapixels.
inline constexpr int64_t kMaxPicturePixels = 100'000'000;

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

// The pixels of a BMP file image as RGB32 (ARGB32 when it has an alpha
// mask); a null image with a reason when the bytes are refused.
QImage DecodeBmp(std::string_view bytes, std::string* error = nullptr);

// A BMP file image of the pixels: 24 bits a pixel with a 40-byte header,
// or 32 bits with alpha and a 108-byte header when the picture has
// transparent pixels. Rows bottom-up.
std::string EncodeBmp(const QImage& image);

} // namespace mirel
