/*
 * Checks JPEG data and decodes it into a 32-bit BMP file image held in a std::string.
 * DecodeJpegToBmp runs CheckJpegMarkers first, then RunDecoder, which holds every libjpeg call
 * between setjmp and destruction so that OnJpegError's longjmp skips no destructor. The pixel
 * count is checked against the limits and against the data size before any pixel memory is
 * allocated. ScaleEighths picks the decode scale, and the EXIF orientation is then applied through
 * Qt and written back in the same layout.
 */
#include "model/jpeg_decode.h"

#include "model/bmp_image.h"

#include <QImage>
#include <QTransform>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace mirel {

namespace {

bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

uint16_t Be16(std::string_view b, size_t at)
{
    return static_cast<uint16_t>(uint8_t(b[at]) << 8 | uint8_t(b[at + 1]));
}

bool IsFrameMarker(unsigned m)
{
    // The start-of-frame markers: 0xC4 (Huffman tables), 0xC8 and 0xCC fall inside these ranges
    // but are not frame headers.
    return (m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) || (m >= 0xCD && m <= 0xCF);
}

// Markers that stand alone, without a length.
bool HasNoLength(unsigned m)
{
    // Start and end of image, the eight restart markers and TEM carry no length field.
    return m == 0xD8 || m == 0xD9 || (m >= 0xD0 && m <= 0xD7) || m == 0x01;
}

} // namespace

bool CheckJpegMarkers(std::string_view b, std::string* error)
{
    if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8)
        return Fail(error, "不是 JPEG 图片");
    int soi = 0, eoi = 0, sos = 0, sof = 0, dht = 0, dqt = 0;
    unsigned frame = 0;
    size_t i = 0;
    while (i + 1 < b.size() && eoi == 0) {
        // Bytes other than 0xFF, such as entropy-coded scan data, are stepped over one at a time
        // until the next marker.
        if (uint8_t(b[i]) != 0xFF) {
            ++i;
            continue;
        }
        const unsigned m = uint8_t(b[i + 1]);
        if (m == 0x00 || m == 0xFF) { // stuffed byte or fill
            ++i;
            continue;
        }
        if (m >= 0xF0 && m <= 0xFD)
            return Fail(error, "JPEG 图片含有保留的标记");
        if (m == 0xD8 && ++soi > 1)
            return Fail(error, "JPEG 图片含有两个图像开始标记");
        if (m == 0xD9)
            ++eoi;
        if (HasNoLength(m)) {
            i += 2;
            continue;
        }
        if (i + 4 > b.size())
            return Fail(error, "JPEG 图片不完整");
        const size_t length = Be16(b, i + 2);
        // The length counts its own two bytes plus the body, which starts after the two marker
        // bytes. A segment at i with length L therefore ends at i + 2 + L, which must not pass the
        // end of the data.
        if (length < 2 || length > b.size() - i - 2)
            return Fail(error, "JPEG 图片的标记段超出了数据");
        if (IsFrameMarker(m)) {
            if (++sof > 1)
                return Fail(error, "JPEG 图片含有两个帧头");
            frame = m;
        }
        if (m == 0xDA) {
            if (!sof)
                return Fail(error, "JPEG 图片的扫描在帧头之前");
            ++sos;
        }
        if (m == 0xC4)
            ++dht;
        if (m == 0xDB)
            ++dqt;
        i += 2 + length;
    }
    if (!sof || !sos || !dqt || !eoi)
        return Fail(error, "JPEG 图片缺少必要的标记");
    // Frame markers from 0xC9 up are arithmetic-coded and need no Huffman table.
    const bool arithmetic = frame >= 0xC9;
    if (!arithmetic && !dht)
        return Fail(error, "JPEG 图片缺少哈夫曼表");
    return true;
}

int JpegExifOrientation(std::string_view b)
{
    // Starts just after the start-of-image marker and follows back-to-back segments only; a byte
    // other than 0xFF, a start of scan or an end of image ends the search.
    size_t i = 2;
    while (i + 4 <= b.size() && uint8_t(b[i]) == 0xFF) {
        const unsigned m = uint8_t(b[i + 1]);
        if (m == 0xDA || m == 0xD9)
            break;
        const size_t length = Be16(b, i + 2);
        if (length < 2 || length > b.size() - i - 2)
            break;
        // The body starts at i + 4 with the six-byte "Exif\0\0" identifier. The TIFF data follows
        // at i + 10 and is length - 8 bytes long, after taking off the two length bytes and the
        // identifier.
        if (m == 0xE1 && length >= 8 + 8 && b.substr(i + 4, 6) == std::string_view("Exif\0\0", 6)) {
            const std::string_view tiff = b.substr(i + 10, length - 8);
            const bool little = tiff.substr(0, 2) == "II";
            if (!little && tiff.substr(0, 2) != "MM")
                return 1;
            auto u16 = [&](size_t at) -> uint32_t {
                if (at + 2 > tiff.size())
                    return 0;
                const uint8_t a = uint8_t(tiff[at]), c = uint8_t(tiff[at + 1]);
                return little ? uint32_t(a | c << 8) : uint32_t(a << 8 | c);
            };
            auto u32 = [&](size_t at) -> uint32_t {
                return little ? (u16(at) | u16(at + 2) << 16) : (u16(at) << 16 | u16(at + 2));
            };
            // The first image file directory's offset is at byte 4 of the TIFF header, and only
            // that directory is searched.
            const size_t ifd = u32(4);
            if (ifd + 2 > tiff.size())
                return 1;
            const uint32_t count = u16(ifd);
            // Entries are 12 bytes each, after a two-byte count. The loop also stops at the first
            // entry that would run past the data.
            for (uint32_t k = 0; k < count && ifd + 2 + 12 * size_t(k) + 12 <= tiff.size(); ++k) {
                const size_t entry = ifd + 2 + 12 * size_t(k);
                // Tag 0x0112 is the orientation, stored as type 3 (16 bits) at entry offset 8.
                // Values outside 1 to 8 count as 1.
                if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {
                    const uint32_t v = u16(entry + 8);
                    return v >= 1 && v <= 8 ? int(v) : 1;
                }
            }
            return 1;
        }
        i += 2 + length;
    }
    return 1;
}

namespace {

// pub must stay the first member: libjpeg holds a pointer to it, which OnJpegError casts back to
// the whole ErrorManager.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void OnJpegError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // libjpeg must not regain control after a fatal error, so this jumps back to RunDecoder's
    // setjmp with the formatted text left in message.
    std::longjmp(err->jump, 1);
}

extern "C" void OnJpegMessage(j_common_ptr) { }

// A 14-byte file header, a 40-byte information header and four zero bytes.
constexpr size_t kBmpHeader = 58;

void PutLe32(char* p, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = char((v >> (8 * k)) & 0xFF);
}

void WriteBmp32Header(std::string& out, int w, int h)
{
    // out must already have its final size, because the file size field is taken from it.
    // Compression and the other fields not written here stay 0 from the memset, and a positive
    // height marks the rows as bottom-up.
    std::memset(out.data(), 0, kBmpHeader);
    out[0] = 'B';
    out[1] = 'M';
    PutLe32(&out[2], static_cast<uint32_t>(out.size()));
    PutLe32(&out[10], kBmpHeader);
    PutLe32(&out[14], 40);
    PutLe32(&out[18], static_cast<uint32_t>(w));
    PutLe32(&out[22], static_cast<uint32_t>(h));
    out[26] = 1;
    out[28] = 32;
}

struct DecodeState {
    // Holds pointers to DecodeJpegToBmp's locals, so the function that may be jumped out of owns
    // nothing with a destructor.
    std::string* out = nullptr;
    std::vector<uint8_t>* row = nullptr;
    int width = 0;
    int height = 0;
    QSize wanted;
};

// The DCT scale (n / 8) a picture of w x h is decoded at: the smallest that
// keeps DecodedSize(picture, wanted), or the largest within
// kMaxDecodedPixels when that one would pass it.
int ScaleEighths(int w, int h, QSize wanted)
{
    const QSize target = DecodedSize(QSize(w, h), wanted);
    // A side scaled by n/8, rounded up. For 4000 × 3000 with a target of 1000 × 750, n = 1 gives
    // 500 × 375 and n = 2 gives 1000 × 750, so n = 2.
    const auto side = [](int v, int n) { return (int64_t(v) * n + 7) / 8; };
    int n = 1;
    while (n < 8 && (side(w, n) < target.width() || side(h, n) < target.height()))
        ++n;
    // The scale then steps back down while the result exceeds kMaxDecodedPixels; 1/8 is kept even
    // when it is still larger.
    while (n > 1 && side(w, n) * side(h, n) > kMaxDecodedPixels)
        --n;
    return n;
}

// Everything between setjmp and the last libjpeg call lives in this
// function, which holds no object with a destructor: a decoding error jumps
// back here.
bool RunDecoder(jpeg_decompress_struct* cinfo, ErrorManager* err, const std::string_view bytes, DecodeState* st)
{
    // setjmp returns nonzero only when OnJpegError jumps back here, after it has already filled
    // the message.
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(cinfo, TRUE);
    const int64_t pixels = int64_t(cinfo->image_width) * int64_t(cinfo->image_height);
    // These checks run before jpeg_start_decompress, so a header claiming too many pixels, or
    // none, is refused before pixel memory is allocated.
    if (pixels > kMaxPicturePixels || cinfo->image_width == 0 || cinfo->image_height == 0) {
        std::snprintf(err->message, sizeof err->message, "%s", "图片太大（超过一亿像素）");
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    if (!JpegPixelsPlausible(pixels, bytes.size())) {
        std::snprintf(err->message, sizeof err->message, "%s", "图片过大：像素数与数据量不符");
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    cinfo->scale_num = static_cast<unsigned>(
        ScaleEighths(static_cast<int>(cinfo->image_width), static_cast<int>(cinfo->image_height), st->wanted));
    cinfo->scale_denom = 8;
    // YCCK is requested as CMYK. Three-component files come out as BGRX, already the BMP byte
    // order, so their rows decode straight into the output.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    const bool grey = cinfo->num_components == 1;
    cinfo->out_color_space = cmyk ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
    jpeg_start_decompress(cinfo);
    const int w = static_cast<int>(cinfo->output_width);
    const int h = static_cast<int>(cinfo->output_height);
    const int comps = cinfo->output_components;
    st->width = w;
    st->height = h;
    // The file image is allocated zeroed, so any rows that a short read leaves out stay zero.
    st->out->assign(kBmpHeader + size_t(w) * size_t(h) * 4, '\0');
    WriteBmp32Header(*st->out, w, h);
    st->row->assign(size_t(w) * size_t(comps), 0);
    // Adobe-marked CMYK is stored inverted, and other CMYK is complemented below, so both reach
    // the mix with 255 meaning no ink.
    const bool inverted = cmyk && cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = static_cast<int>(cinfo->output_scanline);
        // Scanline y goes to BMP row h - 1 - y because the rows are stored bottom-up.
        uint8_t* dst = reinterpret_cast<uint8_t*>(st->out->data()) + kBmpHeader + size_t(h - 1 - y) * size_t(w) * 4;
        JSAMPROW rows[1] = { comps == 4 && !cmyk ? dst : st->row->data() };
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1)
            break;
        const uint8_t* src = st->row->data();
        if (comps == 4 && !cmyk) {
            for (int x = 0; x < w; ++x)
                dst[4 * x + 3] = 0;
        } else if (grey) {
            for (int x = 0; x < w; ++x) {
                dst[4 * x] = dst[4 * x + 1] = dst[4 * x + 2] = src[x];
                dst[4 * x + 3] = 0;
            }
        } else {
            for (int x = 0; x < w; ++x) {
                unsigned c = src[4 * x], m = src[4 * x + 1], yy = src[4 * x + 2], k = src[4 * x + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                // Each colour is scaled by the key: c = 255 and k = 128 give red 255 × 128 / 255 =
                // 128.
                dst[4 * x + 2] = uint8_t(c * k / 255);
                dst[4 * x + 1] = uint8_t(m * k / 255);
                dst[4 * x] = uint8_t(yy * k / 255);
                dst[4 * x + 3] = 0;
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

QTransform OrientationTransform(int orientation)
{
    // Maps EXIF orientation values to Qt transforms, with 1 and unknown values giving the
    // identity. QImage::transformed shifts its result back into view, so no translation is needed.
    QTransform t;
    switch (orientation) {
    case 2:
        return t.scale(-1, 1);
    case 3:
        return t.rotate(180);
    case 4:
        return t.scale(1, -1);
    case 5: // transposed: mirrored, then turned anticlockwise
        return t.rotate(-90).scale(-1, 1);
    case 6:
        return t.rotate(90);
    case 7: // transversed: mirrored, then turned clockwise
        return t.rotate(90).scale(-1, 1);
    case 8:
        return t.rotate(-90);
    default:
        return t;
    }
}

} // namespace

bool JpegPixelsPlausible(int64_t pixels, size_t bytes)
{
    // Pictures up to kPlausibleFloorPixels always pass. Larger ones may claim at most 1024 pixels
    // per byte, so a 10 240-byte file may claim up to 10 485 760.
    return pixels <= kPlausibleFloorPixels || uint64_t(pixels) <= uint64_t(bytes) * uint64_t(kJpegPixelsPerByte);
}

std::string DecodeJpegToBmp(std::string_view bytes, std::string* error, QSize wanted)
{
    if (!CheckJpegMarkers(bytes, error))
        return {};
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    // The error manager is in place before RunDecoder calls jpeg_create_decompress. Its exit
    // handler is replaced so that a fatal error jumps back instead of ending the program.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnJpegError;
    err.pub.output_message = OnJpegMessage;
    std::string out;
    std::vector<uint8_t> row;
    DecodeState st { &out, &row, 0, 0, wanted };
    if (!RunDecoder(&cinfo, &err, bytes, &st)) {
        if (error)
            *error = std::string("无法解码 JPEG 图片：") + err.message;
        return {};
    }
    const int orientation = JpegExifOrientation(bytes);
    if (orientation == 1)
        return out;
    // Turned as the camera says: the rows read top-down, transformed, and
    // written again in the same layout.
    const QImage stored(reinterpret_cast<const uchar*>(out.data() + kBmpHeader), st.width, st.height, st.width * 4,
        QImage::Format_RGB32);
    // stored wraps out's bytes without copying and reads the bottom-up rows upside down;
    // mirrored(false, true) puts them top-down before the turn.
    const QImage turned = stored.mirrored(false, true).transformed(OrientationTransform(orientation));
    // Orientations 5 to 8 swap width and height, so the new image is sized from the turned
    // picture.
    std::string result(kBmpHeader + size_t(turned.width()) * size_t(turned.height()) * 4, '\0');
    WriteBmp32Header(result, turned.width(), turned.height());
    for (int y = 0; y < turned.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(turned.constScanLine(y));
        auto* dst = reinterpret_cast<uint8_t*>(result.data()) + kBmpHeader
            + size_t(turned.height() - 1 - y) * size_t(turned.width()) * 4;
        for (int x = 0; x < turned.width(); ++x) {
            // Pixels go back as blue, green, red and a zero byte, the same layout the decoder
            // wrote.
            dst[4 * x] = uint8_t(qBlue(src[x]));
            dst[4 * x + 1] = uint8_t(qGreen(src[x]));
            dst[4 * x + 2] = uint8_t(qRed(src[x]));
            dst[4 * x + 3] = 0;
        }
    }
    return result;
}

} // namespace mirel
