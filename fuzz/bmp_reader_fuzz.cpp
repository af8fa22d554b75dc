// BMP file images from documents, files and the clipboard: the reader
// refuses or decodes any bytes; a decoded picture has the size the header
// check reported (scaled: the size asked for), a picture is refused exactly
// when its header or its plausibility is, and what the writer makes of it
// reads back the same.
#include "model/bmp_image.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    mirel::BmpHeader h;
    const bool parsed = mirel::ParseBmpHeader(bytes, h);
    const bool taken = parsed && mirel::BmpPixelsPlausible(h, bytes.size() - h.bitsOffset);
    const QSize wanted(37, 23);
    const QImage scaled = mirel::DecodeBmpScaled(bytes, wanted);
    if (taken != !scaled.isNull())
        __builtin_trap();
    if (taken && scaled.size() != mirel::DecodedSize(QSize(h.width, h.height), wanted))
        __builtin_trap();
    const QImage img = mirel::DecodeBmp(bytes);
    if (taken != !img.isNull())
        __builtin_trap();
    if (img.isNull())
        return 0;
    if (img.width() != h.width || img.height() != h.height)
        __builtin_trap();
    if (img.width() * int64_t(img.height()) > 4096)
        return 0;
    const QImage back = mirel::DecodeBmp(mirel::EncodeBmp(img));
    if (back.size() != img.size())
        __builtin_trap();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (back.pixel(x, y) != img.pixel(x, y))
                __builtin_trap();
    return 0;
}
