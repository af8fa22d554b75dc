#pragma once
// Pictures of other programs' documents into picture objects: the bytes
// go through the program's own decoders and their size budgets.
#include <memory>
#include <string>

class CBasicObj;

namespace mirel::import {

enum class PictureKind {
    Png,
    Jpeg,
    Bmp, // a BMP file
    Dib, // a device-independent bitmap without its file header
    Wmf, // an old-style metafile (with or without its placeable header)
    Emf, // an enhanced metafile
};

// The picture object for the bytes, `width` x `height` document units (0:
// the picture's own size); null when the bytes are no picture the decoders
// take (`error` then says why, UTF-8).
std::unique_ptr<CBasicObj> MakePicture(
    PictureKind kind, std::string bytes, int width, int height, std::string* error = nullptr);

// A BMP file image of a device-independent bitmap: the file header put in
// front; empty when the bitmap header is not one a bitmap can have.
std::string BmpFileOfDib(const std::string& dib);

} // namespace mirel::import
