#pragma once
// JPEG pictures decoded in memory through libjpeg-turbo into the 32-bit BMP
// file image a picture stores: baseline and progressive, three-component,
// grey and CMYK files; the EXIF orientation is applied. A marker pass checks
// the structure first and refuses damaged files before the decoder sees them.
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

// The picture as a BMP file image: "BM", file size 58 + 4 x width x height,
// pixel offset 58, a 40-byte header (rows bottom-up, 32 bits, no
// compression), four zero bytes, then blue, green, red and a zero byte per
// pixel. Empty with a reason when the file is refused.
std::string DecodeJpegToBmp(std::string_view bytes, std::string* error = nullptr);

} // namespace mirel
