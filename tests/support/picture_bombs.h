#pragma once
// Pictures that claim far more pixels than they carry, built byte by byte:
// run-length BMPs of a few hundred bytes claiming 100 megapixels, run-length
// BMPs that really hold large pictures in few bytes, JPEGs whose frame
// header is patched to a huge size, and documents full of them (as framed
// pictures and as the background picture).
#include "graphics/image.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/picture.h"
#include "model/work_form.h"

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

namespace mirel::test {

inline void PutLe(std::string& s, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A BMP file image with a 40-byte header, the colour table `palette`
// (0xRRGGBB each), the given compression and pixel data.
inline std::string BmpFile(int w, int h, int bitCount, uint32_t compression, const std::vector<uint32_t>& palette,
    const std::string& bits)
{
    const size_t offset = 14 + 40 + 4 * palette.size();
    std::string s(offset, '\0');
    s[0] = 'B';
    s[1] = 'M';
    PutLe(s, 2, uint32_t(offset + bits.size()), 4);
    PutLe(s, 10, uint32_t(offset), 4);
    PutLe(s, 14, 40, 4);
    PutLe(s, 18, uint32_t(w), 4);
    PutLe(s, 22, uint32_t(h), 4);
    PutLe(s, 26, 1, 2);
    PutLe(s, 28, uint32_t(bitCount), 2);
    PutLe(s, 30, compression, 4);
    PutLe(s, 34, uint32_t(bits.size()), 4);
    PutLe(s, 46, uint32_t(palette.size()), 4);
    for (size_t i = 0; i < palette.size(); ++i) {
        s[54 + 4 * i] = char(palette[i] & 0xFF);
        s[55 + 4 * i] = char((palette[i] >> 8) & 0xFF);
        s[56 + 4 * i] = char((palette[i] >> 16) & 0xFF);
    }
    return s + bits;
}

// The bomb: w x h claimed (10000 x 10000 by default), a few runs in the
// bottom row, then the end of the picture: a few hundred bytes.
inline std::string RleBombBmp(int w = 10000, int h = 10000)
{
    std::string bits;
    for (int i = 0; i < 100; ++i)
        bits += std::string { char(255), char(i & 1) };
    bits += std::string("\0\0\0\1", 4);
    return BmpFile(w, h, 8, 1, { 0xFFFFFF, 0xC02020 }, bits);
}

// A real run-length picture of w x h (8 bits): every row in runs of 250
// pixels, the colour of a run chosen by its place in a 2 x 2 grid of
// quarters, so the picture shows four coloured quarters. About 2 bytes a
// 250 pixels: far below the plausibility bound, and large when decoded.
inline std::string RleQuartersBmp(int w, int h)
{
    std::string bits;
    for (int row = 0; row < h; ++row) { // bottom-up
        const bool top = row >= h / 2;
        for (int x = 0; x < w;) {
            const int n = std::min(250, (x < w / 2 ? w / 2 : w) - x);
            const int colour = (top ? 0 : 2) + (x < w / 2 ? 0 : 1);
            bits += char(n);
            bits += char(colour);
            x += n;
        }
        bits += std::string("\0\0", 2);
    }
    bits += std::string("\0\1", 2);
    return BmpFile(w, h, 8, 1, { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00 }, bits);
}

// A real JPEG of side x side, its frame header then patched to claim
// w x h. Empty when Qt has no JPEG writer.
inline std::string JpegBomb(int w = 10000, int h = 10000, int side = 64)
{
    QImage small(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            small.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!small.save(&buffer, "JPG", 90))
        return {};
    std::string s = jpeg.toStdString();
    for (size_t i = 2; i + 9 < s.size(); ++i) {
        const auto m = uint8_t(s[i + 1]);
        if (uint8_t(s[i]) == 0xFF && (m == 0xC0 || m == 0xC1 || m == 0xC2)) {
            s[i + 5] = char(h >> 8);
            s[i + 6] = char(h & 0xFF);
            s[i + 7] = char(w >> 8);
            s[i + 8] = char(w & 0xFF);
            return s;
        }
    }
    return {};
}

inline CDibmap DibOf(const std::string& bytes)
{
    CDibmap dib;
    dib.SetData(bytes);
    return dib;
}

// A document of `pages` pages, each with `perPage` framed pictures of the
// bytes `picture` side by side; the work form's background picture is
// `background` stretched over the page (none when empty).
inline std::unique_ptr<CMirelData> PictureDocument(
    int pages, int perPage, const std::string& picture, const std::string& background)
{
    auto doc = std::make_unique<CMirelData>();
    CWorkForm& wf = *doc->GetWorkForm(0);
    for (int p = 0; p < pages; ++p) {
        CTablePage& page = p == 0 ? *wf.GetPage(0) : *wf.AddPage();
        for (int i = 0; i < perPage; ++i) {
            auto framed = std::make_unique<CFrameImage>();
            framed->SetPicture(nullptr, DibOf(picture));
            const int top = 200 + i * (2500 / perPage);
            framed->SetRect(Rect { 200, top, 1900, top + 2500 / perPage - 50 });
            page.AddObject(std::move(framed));
        }
    }
    if (!background.empty()) {
        auto back = std::make_unique<CImage>();
        back->SetPicture(nullptr, DibOf(background));
        back->SetDisplayMode(CImage::kStretched);
        wf.SetBackgroundPicture(std::move(back));
    }
    return doc;
}

} // namespace mirel::test
