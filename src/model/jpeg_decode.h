#pragma once
// JPEG pictures decoded in memory through libjpeg-turbo into the 32-bit BMP
// file image a picture stores: baseline and progressive, three-component,
// grey and CMYK files; the EXIF orientation is applied. A marker pass checks
// the structure first and refuses damaged files before the decoder sees them.
#include <QSize>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirel {

// The structure check: exactly one start of image, end of image and frame
// header, at least one scan, a quantisation table, a Huffman table for
// Huffman-coded frames, no reserved markers (0xF0-0xFD), every marker
// segment inside the data. False with a reason (UTF-8).
bool CheckJpegMarkers(std::string_view bytes, std::string* error = nullptr);

// The EXIF orientation (1-8) of the file's first APP1 segment; 1 when there
// is none or it cannot be read.
int JpegExifOrientation(std::string_view bytes);

// The most pixels a byte of JPEG data is taken to hold. Huffman coding
// spends at least one bit on every 8 x 8 block of the first component (512
// pixels a byte at the very most, a flat grey picture); real photographs
// hold a few pixels a byte, flat screenshots up to about a hundred. A file
// claiming more (beyond kPlausibleFloorPixels) is refused undecoded: it is
// a small file with a patched header.
inline constexpr int64_t kJpegPixelsPerByte = 1024;

// Whether `bytes` of JPEG data can hold `pixels`.
bool JpegPixelsPlausible(int64_t pixels, size_t bytes);

// The picture as a BMP file image: "BM", file size 58 + 4 x width x height,
// pixel offset 58, a 40-byte header (rows bottom-up, 32 bits, no
// compression), four zero bytes, then blue, green, red and a zero byte per
// pixel. Decoded through libjpeg-turbo's own scaling at the smallest n/8 of
// the picture that keeps DecodedSize(picture, wanted) (an empty `wanted`:
// the whole picture), at most kMaxDecodedPixels. Empty with a reason when
// the file is refused.
std::string DecodeJpegToBmp(std::string_view bytes, std::string* error = nullptr, QSize wanted = {});

} // namespace mirel
