// Decoding pictures: BMP files of every depth, compression and row order
// against the pixels they hold; hostile BMP bytes refused or bounded; JPEG
// files written by libjpeg (baseline, progressive, grey, CMYK, EXIF
// orientation) decoded into the 32-bit BMP layout; the JPEG marker pass;
// PNG, GIF and other formats through Qt's readers; the file loader's
// messages.
#include "model/bmp_image.h"
#include "model/jpeg_decode.h"
#include "model/picture.h"
#include "support/bytes.h"
#include "support/scratch_dir.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

using namespace mirel;
using mirel::test::Bytes;

namespace {

// A BMP file image with a 40-byte header; `palette` as 0xRRGGBB values.
std::string MakeBmp(int w, int h, int bitCount, uint32_t compression, const std::vector<uint32_t>& palette,
    const std::string& bits, uint32_t colorsUsed = 0, const std::vector<uint32_t>& masks = {})
{
    // The pixel offset counts the 14-byte file header, the 40-byte info header, 4 bytes per mask
    // and 4 bytes per colour table entry; a 4-colour 8-bit file gets 14 + 40 + 16 = 70.
    const uint32_t offset = 14 + 40 + 4 * uint32_t(masks.size()) + 4 * uint32_t(palette.size());
    Bytes b;
    // File header: the signature, the whole file length, a zero reserved word and the offset at
    // which the pixels start.
    b.raw("BM").u32(offset + uint32_t(bits.size())).u32(0).u32(offset);
    // Info header: its own length 40, width, signed height (negative means top-down rows), one
    // plane, depth, compression and the pixel byte count.
    b.u32(40).i32(w).i32(h).u16(1).u16(static_cast<uint16_t>(bitCount)).u32(compression).u32(uint32_t(bits.size()));
    // Both resolutions zero, then the used-colours count (0 lets the depth decide) and a zero
    // important-colours count.
    b.u32(0).u32(0).u32(colorsUsed).u32(0);
    // Masks go straight after the 40-byte header and before any colour table, where bit-field
    // files (compression 3) keep them.
    for (uint32_t m : masks)
        b.u32(m);
    // Each entry is stored blue, green, red, then a zero byte, so 0xFF0000 becomes the bytes 00 00
    // FF 00.
    for (uint32_t c : palette)
        b.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8((c >> 16) & 0xFF).u8(0);
    b.raw(bits);
    return b.str();
}

// Each value is cut to one char, so zero bytes and values above 127 can be written literally.
std::string Raw(std::initializer_list<int> bytes)
{
    std::string s;
    for (int v : bytes)
        s.push_back(static_cast<char>(v));
    return s;
}

// The 2 x 2 picture most BMP cases hold: top row red, green; bottom row
// blue, white.
const QRgb kTopLeft = qRgb(255, 0, 0), kTopRight = qRgb(0, 255, 0);
// Every case in the depth test expects the top row to be these two colours; only its bottom row
// may be overridden.
const QRgb kBottomLeft = qRgb(0, 0, 255), kBottomRight = qRgb(255, 255, 255);

// The defaults give a baseline three-component colour file with no EXIF segment.
struct JpegOptions {
    int components = 3; // 1 grey, 3 colour, 4 CMYK
    bool progressive = false;
    std::string app1; // an EXIF segment's payload
};

// A picture written by libjpeg: left half red, right half blue (grey
// levels 60 and 200 for one component; CMYK cyan and yellow).
std::string WriteJpeg(int w, int h, const JpegOptions& o)
{
    jpeg_compress_struct c {};
    jpeg_error_mgr err {};
    // libjpeg's standard error manager handles fatal errors, so this helper has no error path of
    // its own.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The memory destination allocates the output buffer and fills `out` and `size` when
    // compression finishes.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = o.components;
    // The colour space has to be chosen from the component count before jpeg_set_defaults, which
    // reads it.
    c.in_color_space = o.components == 1 ? JCS_GRAYSCALE : o.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    // High quality keeps the decoded halves close to the written colours, within the tolerance of
    // Near.
    jpeg_set_quality(&c, 95, TRUE);
    // The progressive scan script must be set before jpeg_start_compress.
    if (o.progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // Markers may only be written after jpeg_start_compress and before the first scanline; APP0 +
    // 1 is APP1, the segment EXIF lives in.
    if (!o.app1.empty())
        jpeg_write_marker(
            &c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(o.app1.data()), static_cast<unsigned>(o.app1.size()));
    // One scanline of interleaved samples: w times the component count bytes, rewritten for every
    // row.
    std::vector<unsigned char> row(size_t(w) * size_t(o.components));
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &row[size_t(x) * size_t(o.components)];
            // For the 64-pixel width the tests use, columns 0 to 31 form the left half.
            const bool left = x < w / 2;
            if (o.components == 1) {
                p[0] = left ? 60 : 200;
            } else if (o.components == 3) {
                p[0] = left ? 255 : 0;
                p[1] = 0;
                p[2] = left ? 0 : 255;
            } else { // Adobe-style inverted CMYK, as libjpeg writes it: 255 = no ink
                // Left: cyan 0 (full ink), magenta and yellow 255 (none), giving RGB (0, 255,
                // 255); right: yellow 0 alone, giving (255, 255, 0), as the CMYK case expects.
                p[0] = left ? 0 : 255;
                p[1] = 255;
                p[2] = left ? 255 : 0;
                p[3] = 255;
            }
        }
        // One row per call; next_scanline advances by the rows written.
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The bytes are copied out before the buffer the memory destination allocated is released with
    // free.
    std::string bytes(reinterpret_cast<char*>(out), size);
    free(out);
    return bytes;
}

// An EXIF payload (after the APP1 length) that says `orientation`.
std::string ExifOrientation(int orientation)
{
    Bytes b;
    // A little-endian TIFF header: "II", the magic 42 and IFD0 at offset 8, counted from the start
    // of the TIFF header.
    b.raw(std::string("Exif\0\0", 6)).raw("II").u16(42).u32(8); // TIFF header, IFD0 at 8
    // One IFD entry: tag 0x0112, type 3 (SHORT), count 1, the value in the first two bytes of its
    // four-byte field, then a zero next-IFD offset.
    b.u16(1).u16(0x0112).u16(3).u32(1).u16(static_cast<uint16_t>(orientation)).u16(0).u32(0);
    return b.str();
}

// Compares the red, green and blue channels only; alpha is ignored.
bool Near(QRgb a, QRgb b, int tolerance = 24)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

TEST(BmpReader, EveryDepthAndLayoutGivesItsPixels)
{
    // Index 0 is red, 1 green, 2 blue, 3 white, so the bottom row, stored first, holds indices 2
    // and 3.
    const std::vector<uint32_t> pal2 = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF };
    struct Case {
        const char* name;
        std::string bytes;
        QRgb bottomLeft = kBottomLeft;
        QRgb bottomRight = kBottomRight;
    };
    // Every row is padded to four bytes, so the 8-bit rows are two indices and two zero bytes. In
    // the 1-bit case 0x40 sets only the second pixel's bit, so both rows read red, green, hence
    // its overridden bottom colours. At 16 bits 0x001F is blue, 0x7FFF white, 0x7C00 red and
    // 0x03E0 green. In RLE8 each (count, index) pair is a run, (0, 0) ends a row and (0, 1) ends
    // the bitmap; the absolute run (0, 3) gives three indices padded to an even length. In RLE4
    // (2, 0x23) alternates nibbles 2 and 3.
    const Case cases[] = {
        // Rows bottom-up: the first stored row is the bottom one.
        { "8 bits, palette", MakeBmp(2, 2, 8, 0, pal2, Raw({ 2, 3, 0, 0, 0, 1, 0, 0 })) },
        { "8 bits, used-colours count", MakeBmp(2, 2, 8, 0, pal2, Raw({ 2, 3, 0, 0, 0, 1, 0, 0 }), 4) },
        { "4 bits", MakeBmp(2, 2, 4, 0, pal2, Raw({ 0x23, 0, 0, 0, 0x01, 0, 0, 0 }), 4) },
        { "1 bit", MakeBmp(2, 2, 1, 0, { 0xFF0000, 0x00FF00 }, Raw({ 0x40, 0, 0, 0, 0x40, 0, 0, 0 })), kTopLeft,
            kTopRight },
        { "24 bits", MakeBmp(2, 2, 24, 0, {}, Raw({ 255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0 })) },
        { "32 bits", MakeBmp(2, 2, 32, 0, {}, Raw({ 255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0 })) },
        { "16 bits 5-5-5", MakeBmp(2, 2, 16, 0, {}, Raw({ 0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03 })) },
        { "16 bits 5-6-5 bit fields",
            MakeBmp(2, 2, 16, 3, {}, Raw({ 0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07 }), 0,
                { 0xF800, 0x07E0, 0x001F }) },
        // Top-down: a negative height, the first stored row is the top one.
        { "24 bits top-down",
            MakeBmp(2, -2, 24, 0, {}, Raw({ 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0 })) },
        { "RLE8", MakeBmp(2, 2, 8, 1, pal2, Raw({ 1, 2, 1, 3, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1 }), 4) },
        { "RLE8 absolute run", MakeBmp(2, 2, 8, 1, pal2, Raw({ 0, 3, 2, 3, 9, 0, 0, 0, 1, 0, 1, 1, 0, 1 }), 4) },
        { "RLE4", MakeBmp(2, 2, 4, 2, pal2, Raw({ 2, 0x23, 0, 0, 2, 0x01, 0, 1 }), 4) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Passing `error` lets a refusal show its message in the failure output.
        const QImage img = DecodeBmp(c.bytes, &error);
        ASSERT_FALSE(img.isNull()) << error;
        ASSERT_EQ(img.size(), QSize(2, 2));
        EXPECT_EQ(img.pixel(0, 0), kTopLeft);
        EXPECT_EQ(img.pixel(1, 0), kTopRight);
        EXPECT_EQ(img.pixel(0, 1), c.bottomLeft);
        EXPECT_EQ(img.pixel(1, 1), c.bottomRight);
    }
}

TEST(BmpReader, CoreHeaderAndAlphaBitFields)
{
    // The 12-byte header: 16-bit sizes and three-byte colour table entries.
    Bytes core;
    // The file is 14 + 12 + 6 + 4 = 36 bytes with pixels at 32: two three-byte colour entries and
    // one padded row follow the header.
    core.raw("BM").u32(14 + 12 + 6 + 4).u32(0).u32(14 + 12 + 6);
    // Header length 12, then width, height, planes and depth, each as a 16-bit value.
    core.u32(12).u16(1).u16(1).u16(1).u16(1);
    // Core entries are three bytes, blue, green, red: (0, 0, 255) is red and (255, 0, 0) is blue.
    core.u8(0).u8(0).u8(255).u8(255).u8(0).u8(0); // red, blue
    // 0x80 sets the top bit, so the single pixel takes index 1, blue; three zero bytes pad the
    // row.
    core.u8(0x80).u8(0).u8(0).u8(0);
    const QImage c = DecodeBmp(core.str());
    ASSERT_FALSE(c.isNull());
    EXPECT_EQ(c.pixel(0, 0), qRgb(0, 0, 255));

    // What the writer makes of a picture with transparent pixels reads back
    // with its alpha.
    QImage alpha(3, 2, QImage::Format_ARGB32);
    alpha.fill(qRgba(10, 20, 30, 128));
    alpha.setPixel(2, 1, qRgba(200, 100, 50, 255));
    // Partial alpha makes the writer choose the 108-byte header with masks at 32 bits, which the
    // next checks confirm.
    const std::string bmp = EncodeBmp(alpha);
    BmpHeader h;
    ASSERT_TRUE(ParseBmpHeader(bmp, h));
    EXPECT_EQ(h.headerSize, 108u);
    EXPECT_EQ(h.bitCount, 32);
    const QImage back = DecodeBmp(bmp);
    EXPECT_EQ(back.pixel(0, 0), qRgba(10, 20, 30, 128));
    EXPECT_EQ(back.pixel(2, 1), qRgba(200, 100, 50, 255));
}

TEST(BmpReader, HostileBytesAreRefusedBeforeAllocating)
{
    // Four zero bytes: one padded row for a 1-pixel picture at 8 or 24 bits.
    const std::string row8 = Raw({ 0, 0, 0, 0 });
    struct Case {
        const char* name;
        std::string bytes;
    };
    // 20000 x 20000 is 400 million pixels, yet only four bytes of pixels follow, so the refusal
    // has to come from the size check.
    std::string huge = MakeBmp(20000, 20000, 24, 0, {}, "xxxx");
    // 100 rows of 300 bytes need 30000 bytes; only 100 are there.
    std::string shortBits = MakeBmp(100, 100, 24, 0, {}, std::string(100, '\0'));
    std::string badDepth = MakeBmp(1, 1, 7, 0, {}, row8);
    // A used-colours count of 300 is above the 256 entries 8 bits can index.
    std::string longPalette = MakeBmp(1, 1, 8, 0, { 0, 0 }, row8, 300);
    std::string noPalette = MakeBmp(1, 1, 8, 0, {}, row8);
    std::string rleTopDown = MakeBmp(1, -1, 8, 1, { 0 }, row8);
    std::string rleWrongDepth = MakeBmp(1, 1, 24, 1, {}, row8);
    std::string zeroWidth = MakeBmp(0, 1, 24, 0, {}, row8);
    std::string badHeader = MakeBmp(1, 1, 24, 0, {}, row8);
    // Byte 14 is the low byte of the info header length, turning 40 into 33.
    badHeader[14] = 33;
    std::string offsetPastEnd = MakeBmp(1, 1, 24, 0, {}, row8);
    // Byte 10 is the low byte of the pixel offset, turning 54 into 200, past the 58-byte file.
    offsetPastEnd[10] = char(200);
    const Case cases[] = {
        { "over 100 megapixels", huge },
        { "rows beyond the data", shortBits },
        { "bit count 7", badDepth },
        { "colour table longer than the depth allows", longPalette },
        { "colour table missing", noPalette },
        { "run-length rows top-down", rleTopDown },
        { "run-length at 24 bits", rleWrongDepth },
        { "zero width", zeroWidth },
        { "header length 33", badHeader },
        { "pixels past the end", offsetPastEnd },
        { "no BM", std::string("GIF89a") + std::string(60, '\0') },
        { "too short", std::string("BM") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_TRUE(DecodeBmp(c.bytes, &error).isNull());
        EXPECT_FALSE(error.empty());
        // The same bytes handed to a CDibmap must leave it empty: zero width and a null image.
        CDibmap dib;
        dib.SetData(c.bytes);
        EXPECT_EQ(dib.GetWidth(), 0);
        EXPECT_TRUE(dib.Image().isNull());
    }
}

TEST(BmpReader, RunLengthRunsStayInsideThePicture)
{
    const std::vector<uint32_t> pal = { 0x000000, 0xFFFFFF };
    struct Case {
        const char* name;
        std::string bits;
    };
    // Each case drives the run-length reader past an edge: a 255-pixel run in a 2-pixel row, a
    // delta of 255 right and 255 down, a 200-byte absolute run with one byte present, a 5-pixel
    // absolute run, rows without an end-of-bitmap code, and a lone count byte.
    const Case cases[] = {
        { "run longer than the row", Raw({ 255, 1, 255, 1, 0, 1 }) },
        { "delta past the bottom", Raw({ 0, 2, 255, 255, 1, 1, 0, 1 }) },
        { "absolute run past the data", Raw({ 0, 200, 1 }) },
        { "absolute run longer than the row", Raw({ 0, 5, 1, 1, 1, 1, 1, 0, 0, 1 }) },
        { "no end of bitmap", Raw({ 2, 1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2, 1 }) },
        { "odd byte", Raw({ 3 }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two used colours match the black and white table; the decoder must still return a full 2
        // x 2 picture.
        const QImage img = DecodeBmp(MakeBmp(2, 2, 8, 1, pal, c.bits, 2));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(2, 2));
    }
    // What a run beyond the row drops is not painted on the next row.
    const QImage img = DecodeBmp(MakeBmp(2, 2, 8, 1, pal, Raw({ 5, 1, 0, 1 }), 2));
    EXPECT_EQ(img.pixel(0, 1), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(JpegDecoder, KindsOfFilesDecodeIntoThe32BitLayout)
{
    struct Case {
        const char* name;
        JpegOptions options;
        QRgb left, right;
    };
    const Case cases[] = {
        { "baseline colour", {}, qRgb(255, 0, 0), qRgb(0, 0, 255) },
        { "progressive colour", { 3, true, {} }, qRgb(255, 0, 0), qRgb(0, 0, 255) },
        { "grey", { 1, false, {} }, qRgb(60, 60, 60), qRgb(200, 200, 200) },
        { "progressive grey", { 1, true, {} }, qRgb(60, 60, 60), qRgb(200, 200, 200) },
        { "CMYK", { 4, false, {} }, qRgb(0, 255, 255), qRgb(255, 255, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string jpeg = WriteJpeg(64, 32, c.options);
        std::string error;
        // The marker pass runs on its own first, so a refusal there is reported apart from
        // decoding.
        ASSERT_TRUE(CheckJpegMarkers(jpeg, &error)) << error;
        const std::string bmp = DecodeJpegToBmp(jpeg, &error);
        ASSERT_FALSE(bmp.empty()) << error;
        // The layout the document format fixes: 58-byte header, 32 bits.
        ASSERT_EQ(bmp.size(), 58u + 4u * 64 * 32);
        BmpHeader h;
        ASSERT_TRUE(ParseBmpHeader(bmp, h));
        EXPECT_EQ(h.bitsOffset, 58u);
        EXPECT_EQ(h.bitCount, 32);
        EXPECT_FALSE(h.topDown);
        EXPECT_EQ(h.width, 64);
        EXPECT_EQ(h.height, 32);
        EXPECT_EQ(bmp[57], 0); // the four zero bytes before the pixels
        EXPECT_EQ(bmp[58 + 3], 0); // the fourth byte of each pixel
        const QImage img = DecodeBmp(bmp);
        // Both sample points sit 24 columns from the colour edge at x = 32, where JPEG blurs the
        // boundary.
        EXPECT_TRUE(Near(img.pixel(8, 16), c.left)) << std::hex << img.pixel(8, 16);
        EXPECT_TRUE(Near(img.pixel(56, 16), c.right)) << std::hex << img.pixel(56, 16);
    }
}

TEST(JpegDecoder, ExifOrientationTurnsThePicture)
{
    struct Case {
        int orientation;
        QSize size;
        QPoint red; // where the red half's middle lands
    };
    // Written 64 x 32, red on the left.
    const Case cases[] = {
        { 1, { 64, 32 }, { 8, 16 } },
        { 2, { 64, 32 }, { 56, 16 } },
        { 3, { 64, 32 }, { 56, 16 } },
        { 6, { 32, 64 }, { 16, 8 } }, // turned clockwise: the left edge goes to the top
        { 8, { 32, 64 }, { 16, 56 } },
        { 5, { 32, 64 }, { 16, 8 } }, // transposed: the left edge goes to the top
        { 7, { 32, 64 }, { 16, 56 } },
    };
    // Orientation 2 mirrors and 3 turns the picture half way, moving red to the right; 5 to 8 swap
    // width and height.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const std::string jpeg = WriteJpeg(64, 32, { 3, false, ExifOrientation(c.orientation) });
        // The orientation tag must read back from the bytes before decoding applies it.
        EXPECT_EQ(JpegExifOrientation(jpeg), c.orientation);
        const QImage img = DecodeBmp(DecodeJpegToBmp(jpeg));
        ASSERT_EQ(img.size(), c.size);
        EXPECT_TRUE(Near(img.pixel(c.red), qRgb(255, 0, 0))) << std::hex << img.pixel(c.red);
    }
}

TEST(JpegDecoder, MarkerPassRefusesDamagedStructure)
{
    const std::string good = WriteJpeg(16, 16, {});
    // Baseline files from libjpeg carry an SOF0 frame header; the three offsets mark the segments
    // the damaged variants are made from.
    const size_t sof = good.find("\xFF\xC0");
    const size_t dqt = good.find("\xFF\xDB");
    const size_t sos = good.find("\xFF\xDA");
    ASSERT_NE(sof, std::string::npos);
    ASSERT_NE(dqt, std::string::npos);
    ASSERT_NE(sos, std::string::npos);
    // A segment is its two marker bytes plus the big-endian length that follows, which counts
    // itself but not the marker.
    auto segment = [&](size_t at) { return good.substr(at, 2 + (uint8_t(good[at + 2]) << 8 | uint8_t(good[at + 3]))); };
    std::string noTables = good;
    // Every quantisation table segment is removed, not just the first.
    for (size_t at; (at = noTables.find("\xFF\xDB")) != std::string::npos;)
        noTables.erase(at, 2 + (uint8_t(noTables[at + 2]) << 8 | uint8_t(noTables[at + 3])));
    std::string twoStarts = good;
    // A second start-of-image marker straight after the first.
    twoStarts.insert(2, "\xFF\xD8");
    std::string reserved = good;
    reserved.insert(2, "\xFF\xF3");
    std::string twoFrames = good;
    // A copy of the frame header is placed just before the scan header.
    twoFrames.insert(sos, segment(sof));
    // Cut ten bytes into the first quantisation table segment, so its length reaches past the end.
    std::string cutSegment = good.substr(0, dqt + 10);
    // Drops the trailing end-of-image marker.
    std::string noEnd = good.substr(0, good.size() - 2);
    std::string scanFirst = good;
    scanFirst.insert(2, segment(sos));
    const std::pair<const char*, std::string> cases[] = {
        { "second start of image", twoStarts },
        { "reserved marker", reserved },
        { "second frame header", twoFrames },
        { "segment past the end", cutSegment },
        { "no end of image", noEnd },
        { "no quantisation table", noTables },
        { "scan before the frame", scanFirst },
        { "not a JPEG", "\x89PNG\r\n" },
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(CheckJpegMarkers(bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(DecodeJpegToBmp(bytes).empty());
    }
    // Entropy data cut short inside passes the marker check only when the
    // end is there; libjpeg then fills the rest grey and the picture loads.
    std::string truncated = good.substr(0, sos + 30) + "\xFF\xD9";
    EXPECT_FALSE(DecodeJpegToBmp(truncated).empty());
}

TEST(PictureLoader, FilesOfEveryKindAndTheirMessages)
{
    test::ScratchDir dir("picture-loader");
    QImage img(40, 30, QImage::Format_RGB32);
    // One flat colour, so the lossy JPEG save still lands near it at the centre.
    img.fill(qRgb(10, 200, 30));
    for (const char* fmt : { "png", "ppm", "bmp", "jpg" })
        ASSERT_TRUE(img.save(QString::fromStdString((dir.path() / (std::string("p.") + fmt)).string()), nullptr));
    for (const char* fmt : { "png", "ppm", "bmp", "jpg" }) {
        SCOPED_TRACE(fmt);
        auto image = LoadPicture(dir.path() / (std::string("p.") + fmt));
        ASSERT_TRUE(image);
        // The loaded image takes a 100 x 100 unit rectangle and stretched display whatever its
        // pixel size.
        EXPECT_EQ(image->GetRect(), (Rect { 0, 0, 100, 100 }));
        EXPECT_EQ(image->GetDisplayMode(), CImage::kStretched);
        EXPECT_EQ(image->Dib().GetWidth(), 40);
        EXPECT_EQ(image->Dib().GetHeight(), 30);
        EXPECT_TRUE(Near(image->Dib().Image().pixel(20, 15), qRgb(10, 200, 30)));
        // The stored bytes are a BMP file image whatever the source.
        EXPECT_EQ(image->Dib().Data().substr(0, 2), "BM");
    }
    // A misleading extension does not matter: the bytes decide.
    std::filesystem::copy_file(dir.path() / "p.png", dir.path() / "png.jpg");
    EXPECT_TRUE(LoadPicture(dir.path() / "png.jpg"));

    // Text bytes, an empty file and a file that is never created must each be refused by both
    // loaders with a message.
    std::ofstream(dir.path() / "junk.png") << "not a picture at all";
    std::ofstream(dir.path() / "empty.bmp");
    for (const char* file : { "junk.png", "empty.bmp", "missing.jpg" }) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(LoadPicture(dir.path() / file));
        const LoadedPicture r = LoadDibFromFile(dir.path() / file);
        EXPECT_FALSE(r.dib);
        EXPECT_FALSE(r.error.empty());
    }
    // A directory path with a trailing slash counts as existing; an empty path and a 300-character
    // name do not.
    EXPECT_TRUE(FileExists(dir.path().string() + "/"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(std::string(300, 'a')));
}
