// Picture files and clipboard pictures: any bytes are read or refused
// through the same path as inserting a picture (BMP through our reader,
// JPEG through the marker pass and libjpeg-turbo, the rest through Qt's
// readers). What is read is a BMP file image that reads again to the same
// size; a picture record holding the bytes reads and draws without harm,
// and decodes unless it is refused.
#include "model/bmp_image.h"
#include "model/jpeg_decode.h"
#include "model/picture.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)mirel::CheckJpegMarkers(bytes);
    (void)mirel::JpegExifOrientation(bytes);
    mirel::LoadedPicture loaded = mirel::LoadDibFromBytes(bytes);
    if (loaded.dib) {
        const QImage img = loaded.dib->Image();
        if (img.isNull() || img.width() != loaded.dib->GetWidth() || img.height() != loaded.dib->GetHeight())
            __builtin_trap();
    }
    // The bytes as a stored picture, as a document would hold them.
    CDibmap dib;
    dib.SetData(std::string(bytes));
    (void)dib.Image();
    if (dib.IsRefused() != (dib.IsBitmap() && dib.Image(QSize(20, 20)).isNull()))
        __builtin_trap();
    (void)dib.MirrorHorizontally();
    return 0;
}
