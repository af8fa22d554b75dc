// The metafile player: hand-built records of every kind drawn into a bitmap
// with the pixels they must give, Windows metafiles with and without the
// placeable header, hostile records, and drawings LibreOffice exports as
// EMF and WMF. METAFILE_SHEET=FILE.png writes the LibreOffice drawings as
// played to look at.
#include "graphics/image.h"
#include "model/metafile_player.h"
#include "model/picture.h"
#include "support/scratch_dir.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace mirel;
namespace fs = std::filesystem;

namespace {

// Little-endian record bytes.
struct Rec {
    // Bytes gathered so far; every writer appends and returns *this, so writers chain, as in
    // Rec().u32(1).i32(-2).
    std::string b;
    // Low byte first: u32(0x01020304) appends 04 03 02 01.
    Rec& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // Keeps the two's-complement bits, so i32(-1) appends FF FF FF FF.
    Rec& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    // Two bytes, low first: u16(0x0300) appends 00 03.
    Rec& u16(uint16_t v)
    {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
        return *this;
    }
    // Copies the float's IEEE bit pattern through memcpy, not a pointer cast; f32(1.0f) appends 00
    // 00 80 3F.
    Rec& f32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return u32(v);
    }
    // Appends bytes as they are, for headers, pixel rows and nested records already laid out.
    Rec& raw(std::string_view s)
    {
        b.append(s);
        return *this;
    }
};

// An enhanced metafile: header with a 100 x 100 pixel frame on a reference
// device of 10 pixels a millimetre, then the records, then end of file.
struct Emf {
    // Records after the header, each already framed with its type and size.
    std::string body;
    // Records added through rec(); the header's record count adds two to it, for the header and
    // the closing record.
    int records = 0;
    // Pads the parameters with zero bytes to a multiple of four and frames them with the type and
    // a size that counts the 8-byte frame: six parameter bytes become eight, with size 16.
    Emf& rec(uint32_t type, const Rec& params = {})
    {
        std::string p = params.b;
        while (p.size() % 4)
            p += '\0';
        body += Rec().u32(type).u32(static_cast<uint32_t>(8 + p.size())).b + p;
        ++records;
        return *this;
    }
    // Built afresh on each call, so more rec() calls may follow an earlier bytes().
    std::string bytes() const
    {
        Rec h;
        // Type 1 and size 88, bounds (0, 0, 99, 99), then a frame of 1000 x 1000 hundredths of a
        // millimetre, which is 10 mm.
        h.u32(1).u32(88).i32(0).i32(0).i32(99).i32(99).i32(0).i32(0).i32(1000).i32(1000);
        // The third word here is the total byte count, left 0 until it is patched below.
        h.u32(0x464D4520).u32(0x10000).u32(0).u32(records + 2).u32(16).u32(0).u32(0).u32(0);
        // A 1000 x 1000 pixel device over 100 x 100 mm gives 10 pixels a millimetre, so the 10 mm
        // frame is 100 pixels; the three lines make 40 + 32 + 16 = 88 bytes, matching the size
        // word, so the first record starts at offset 88.
        h.i32(1000).i32(1000).i32(100).i32(100);
        // The closing record is 20 bytes long, and its size appears in both its second and its
        // last word.
        std::string all = h.b + body + Rec().u32(14).u32(20).u32(0).u32(16).u32(20).b;
        const uint32_t n = static_cast<uint32_t>(all.size());
        // Offset 48 holds the file's total byte count, which is known only once header, body and
        // closing record are joined; the header was built with 0 there.
        std::memcpy(all.data() + 48, &n, 4);
        return all;
    }
};

// Four signed words in left, top, right, bottom order.
Rec Box4(int l, int t, int r, int b)
{
    return Rec().i32(l).i32(t).i32(r).i32(b);
}
// Brush parameters: object slot, style, a colour in 0x00BBGGRR and a hatch style.
Rec BrushRec(uint32_t index, uint32_t style, uint32_t color, uint32_t hatch = 0)
{
    return Rec().u32(index).u32(style).u32(color).u32(hatch);
}
// Pen parameters: object slot, style, a width whose second coordinate is written as 0, then the
// colour.
Rec PenRec(uint32_t index, uint32_t style, int width, uint32_t color)
{
    return Rec().u32(index).u32(style).i32(width).i32(0).u32(color);
}
// Indices with the high bit set select stock objects; the cases select them directly without
// creating anything.
constexpr uint32_t kNullPen = 0x80000008, kBlackBrush = 0x80000004, kNullBrush = 0x80000005;

// Plays into a white 200 x 200 bitmap over (0, 0, 200, 200): one logical
// unit is two pixels.
QImage Play(const std::string& bytes, MetafilePlayStats* stats = nullptr, Box dest = { 0, 0, 200, 200 })
{
    // A 100-unit frame mapped onto 200 pixels gives the two pixels a unit that the expected
    // coordinates rely on.
    auto dc = DrawSurface::makeBitmap(QSize(200, 200));
    // EXPECT rather than ASSERT: a refused file still returns the blank picture, so the pixel
    // checks report what is missing.
    EXPECT_TRUE(PlayMetafile(*dc, bytes, dest, stats));
    dc->end();
    // Converted to RGB32 so pixel() values compare the same whatever format the surface holds.
    return dc->image()->convertToFormat(QImage::Format_RGB32);
}

QRgb At(const QImage& img, int x, int y)
{
    // Drops the alpha byte so results compare with plain 0xRRGGBB constants.
    return img.pixel(x, y) & 0xFFFFFF;
}

bool Dark(QRgb c)
{
    // Near-black ink and anti-aliased edges count; a grey of 67 in each channel (sum 201) does
    // not.
    return qRed(c) + qGreen(c) + qBlue(c) < 200;
}

// One record kind drawn: which pixels must have which colour.
struct Case {
    const char* name;
    // Appends the records under test to a fresh Emf; the header and closing record come from
    // Emf::bytes().
    std::function<void(Emf&)> build;
    // Pixel (x, y) in the 200 x 200 picture and its colour as 0xRRGGBB; unit (50, 30) is pixel
    // (100, 60).
    std::vector<std::tuple<int, int, QRgb>> expect;
};

// Colours within `tolerance` units per channel (blending rounds).
bool Near(QRgb a, QRgb b, int tolerance = 4)
{
    // Each channel is compared on its own; with the default 4, 0xFF7F7F and 0xFF8080 match.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Plays every case, which must walk all its records and give its colours
// (exactly, or within a few units); `more` looks further at a picture.
void ExpectCases(
    const std::vector<Case>& cases, int tolerance, const std::function<void(const Case&, const QImage&)>& more = {})
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Emf e;
        c.build(e);
        MetafilePlayStats stats;
        const QImage img = Play(e.bytes(), &stats);
        // Every record must be understood and played, so a record the player ignores cannot pass
        // just by leaving white where white was expected.
        EXPECT_FALSE(stats.stopped);
        EXPECT_EQ(stats.skipped, 0u);
        // On a mismatch the actual colour is printed in hex beside the wanted one.
        for (const auto& [x, y, colour] : c.expect)
            EXPECT_TRUE(Near(At(img, x, y), colour, tolerance))
                << "at " << x << "," << y << ": " << std::hex << At(img, x, y) << " for " << colour;
        // Runs after the pixel checks on the same image, for checks that single pixels cannot
        // express.
        if (more)
            more(c, img);
    }
}

// Bounds written as zeros, then the count, then each point as two 16-bit values: three points take
// 16 + 4 + 12 = 32 bytes.
std::vector<QPoint> Poly16(Rec& r, std::initializer_list<QPoint> pts)
{
    r.i32(0).i32(0).i32(0).i32(0).u32(static_cast<uint32_t>(pts.size()));
    for (QPoint p : pts)
        r.u16(static_cast<uint16_t>(p.x())).u16(static_cast<uint16_t>(p.y()));
    return pts;
}

// EMF+ records inside a comment record of an EMF.
struct EmfPlus {
    // EMF+ records as they will sit inside the comment, each already framed.
    std::string records;
    // Pads the data to four bytes, then frames it with type, flags, a total size counting the
    // 12-byte frame, and the data size: 10 data bytes become 12, with a total size of 24.
    EmfPlus& rec(uint16_t type, uint16_t flags, const Rec& data = {})
    {
        std::string d = data.b;
        while (d.size() % 4)
            d += '\0';
        records += Rec()
                       .u16(type)
                       .u16(flags)
                       .u32(static_cast<uint32_t>(12 + d.size()))
                       .u32(static_cast<uint32_t>(d.size()))
                       .b
            + d;
        return *this;
    }
    // The header: dual (EMF records draw everything too) or EMF+ only.
    EmfPlus& header(bool dual) { return rec(0x4001, dual ? 1 : 0, Rec().u32(0xDBC01002).u32(1).u32(96).u32(96)); }
    // The first word counts the four-byte identifier that follows it plus all the records;
    // Emf::rec then wraps this in its own 8-byte frame.
    Rec comment() const { return Rec().u32(static_cast<uint32_t>(4 + records.size())).u32(0x2B464D45).raw(records); }
};

// A bitmap information header of `bits` bits a pixel, w x h, bottom-up,
// with `colours` colour-table entries following.
Rec BitmapInfo(int w, int h, int bits, int colours = 0)
{
    // A 40-byte header: size, width, a positive height (hence bottom-up), one plane, the bit
    // depth, no compression, image size and resolutions 0, and the table count; callers append the
    // table entries to the returned Rec.
    return Rec()
        .u32(40)
        .i32(w)
        .i32(h)
        .u16(1)
        .u16(static_cast<uint16_t>(bits))
        .u32(0)
        .u32(0)
        .i32(0)
        .i32(0)
        .u32(static_cast<uint32_t>(colours))
        .u32(0);
}

} // namespace

TEST(MetafilePlayer, RecordsDrawWhatTheySay)
{
    // Set up before any surface is made, as in every test here.
    test::ensureGuiApp();
    // Expected pixels are 0xRRGGBB and are compared after At() drops the alpha.
    const QRgb red = 0xFF0000, white = 0xFFFFFF, black = 0, blue = 0x0000FF, green = 0x00FF00;
    // Colours in records are 0x00BBGGRR.
    const uint32_t cRed = 0x0000FF, cBlue = 0xFF0000, cGreen = 0x00FF00;
    const std::vector<Case> cases = {
        { "solid brush rectangle, stretched twice",
            [&](Emf& e) {
                // Brush made in slot 1 and selected, and the null pen so no outline widens the
                // box; box (10, 10)-(50, 30) covers pixels 20..100 by 20..60, so (98, 58) is
                // inside and (102, 40) is just past the right edge.
                e.rec(39, BrushRec(1, 0, cRed)).rec(37, Rec().u32(1)).rec(37, Rec().u32(kNullPen));
                e.rec(43, Box4(10, 10, 50, 30));
            },
            { { 60, 40, red }, { 98, 58, red }, { 18, 18, white }, { 102, 40, white } } },
        { "pen outlines the box, null brush leaves the inside",
            [&](Emf& e) {
                // The pen is 2 units wide, about 4 pixels; the box's top edge at unit 10 is pixel
                // row 20, hence (100, 20), while the null brush leaves the centre white.
                e.rec(38, PenRec(1, 0, 2, cBlue)).rec(37, Rec().u32(1)).rec(37, Rec().u32(kNullBrush));
                e.rec(43, Box4(10, 10, 90, 90));
            },
            { { 100, 20, blue }, { 100, 100, white } } },
        { "ellipse fills its centre, not its corner",
            [&](Emf& e) { e.rec(37, Rec().u32(kBlackBrush)).rec(42, Box4(0, 0, 100, 100)); },
            { { 100, 100, black }, { 3, 3, white } } },
        { "hatched brush shows lines and gaps",
            [&](Emf& e) {
                // Style 2 with hatch 0; the record of type 18 set to 1 comes before the fill, and
                // the count below needs white gaps between green lines. No pixels are listed
                // because where the lines fall depends on the hatch phase.
                e.rec(39, BrushRec(1, 2, cGreen, 0)).rec(37, Rec().u32(1)).rec(37, Rec().u32(kNullPen));
                e.rec(18, Rec().u32(1)).rec(43, Box4(0, 0, 100, 100));
            },
            {} },
        { "polygon16",
            [&](Emf& e) {
                Rec r;
                // A triangle over the top-left half: unit (10, 10), pixel (20, 20), is inside it
                // and unit (90, 90) is not.
                Poly16(r, { { 0, 0 }, { 100, 0 }, { 0, 100 } });
                e.rec(37, Rec().u32(kBlackBrush)).rec(86, r);
            },
            { { 20, 20, black }, { 180, 180, white } } },
        { "path filled",
            [&](Emf& e) {
                Rec r;
                Poly16(r, { { 50, 0 }, { 100, 100 }, { 0, 100 } });
                e.rec(37, Rec().u32(kBlackBrush)).rec(37, Rec().u32(kNullPen));
                // The polygon sits between the begin-path and end-path records and shows only
                // through the fill that follows; unit (50, 75), pixel (100, 150), lies inside the
                // triangle with its apex at (50, 0).
                e.rec(59).rec(86, r).rec(60).rec(62, Box4(0, 0, 0, 0));
            },
            { { 100, 150, black }, { 10, 10, white } } },
        { "clip rectangle cuts the fill",
            [&](Emf& e) {
                // Clip to units 0..50 across (pixels 0..100), then fill the whole frame: pixel 50
                // is kept and pixel 150 is cut away.
                e.rec(30, Box4(0, 0, 50, 100)).rec(37, Rec().u32(kBlackBrush)).rec(43, Box4(0, 0, 100, 100));
            },
            { { 50, 100, black }, { 150, 100, white } } },
        { "world transform halves the drawing",
            [&](Emf& e) {
                // eM11 = eM22 = 0.5 with no shift: the 100-unit box shrinks to 50 units, pixels
                // 0..100.
                e.rec(35, Rec().f32(0.5f).f32(0).f32(0).f32(0.5f).f32(0).f32(0));
                e.rec(37, Rec().u32(kBlackBrush)).rec(37, Rec().u32(kNullPen)).rec(43, Box4(0, 0, 100, 100));
            },
            { { 50, 50, black }, { 150, 150, white } } },
        { "anisotropic window and viewport",
            [&](Emf& e) {
                // Mode 8, window extent 1000 and viewport extent 100: ten logical units to a frame
                // unit, so the box 500..1000 becomes units 50..100, pixels 100..200.
                e.rec(17, Rec().u32(8)).rec(9, Rec().i32(1000).i32(1000)).rec(11, Rec().i32(100).i32(100));
                e.rec(37, Rec().u32(kBlackBrush)).rec(37, Rec().u32(kNullPen)).rec(43, Box4(500, 500, 1000, 1000));
            },
            { { 150, 150, black }, { 50, 50, white } } },
        { "restore brings back the brush and drops the clip",
            [&](Emf& e) {
                // Null pen and red brush are chosen before the save (type 33); the clip and black
                // brush set after it must both go when restoring -1, the latest save.
                e.rec(37, Rec().u32(kNullPen)).rec(39, BrushRec(1, 0, cRed)).rec(37, Rec().u32(1)).rec(33);
                e.rec(30, Box4(0, 0, 10, 10)).rec(37, Rec().u32(kBlackBrush)).rec(34, Rec().i32(-1));
                // Pixel (10, 10) lies inside the dropped clip and (150, 150) outside it; red at
                // both shows the restored brush filling with no clip left.
                e.rec(43, Box4(0, 0, 100, 100));
            },
            { { 150, 150, red }, { 10, 10, red } } },
        { "stretched bitmap, bottom-up rows",
            [&](Emf& e) {
                // 2 x 2, 24 bits: bottom row blue, green; top row red, white.
                Rec bmi;
                // biSizeImage 16: two rows of 8 bytes.
                bmi.u32(40).i32(2).i32(2).u16(1).u16(24).u32(0).u32(16).i32(0).i32(0).u32(0).u32(0);
                // Each 24-bit row of two pixels is 6 bytes padded to 8, stored blue, green, red,
                // so FF 00 00 is blue; the bottom row comes first.
                const std::string bits = std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00", 8)
                    + std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);
                Rec r;
                // Bounds, destination and source origins all 0, then a source size of 2 x 2.
                r.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(2).i32(2);
                // Header at offset 80 (8-byte frame plus 72 bytes of fields), 40 bytes long; bits
                // at 120, 16 bytes; RGB usage; a plain copy; a 100 x 100 unit destination, so each
                // source pixel covers 100 x 100 pixels.
                r.u32(80).u32(40).u32(120).u32(16).u32(0).u32(0x00CC0020).i32(100).i32(100);
                r.raw(bmi.b).raw(bits);
                e.rec(81, r);
            },
            { { 50, 50, red }, { 150, 50, white }, { 50, 150, blue }, { 150, 150, green } } },
        { "Bezier16 and polyline draw through their ends",
            [&](Emf& e) {
                Rec r;
                // Four points on unit row 50, pixel row 100; the 4-unit pen covers about 8 pixels,
                // so pixel (100, 60) stays clear.
                Poly16(r, { { 0, 50 }, { 30, 50 }, { 70, 50 }, { 100, 50 } });
                e.rec(38, PenRec(1, 0, 4, 0)).rec(37, Rec().u32(1)).rec(85, r);
            },
            { { 100, 100, black }, { 100, 60, white } } },
        { "stock objects: a black brush under a null pen",
            [&](Emf& e) {
                // The box 10..90 is pixels 20..180; its last pair (20, 20) shapes the corners, so
                // pixel (21, 21), just inside the box's corner, must stay white.
                e.rec(37, Rec().u32(kNullPen))
                    .rec(37, Rec().u32(kBlackBrush))
                    .rec(44, Rec().i32(10).i32(10).i32(90).i32(90).i32(20).i32(20));
            },
            { { 100, 100, black }, { 21, 21, white } } },
    };
    ExpectCases(cases, 0, [&](const Case& c, const QImage& img) {
        // Only the hatched case, whose expect list is empty, gets this extra look.
        if (std::string(c.name).starts_with("hatched")) {
            int greenPx = 0, whitePx = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x)
                    (At(img, x, y) == green ? greenPx : whitePx) += At(img, x, y) == green || At(img, x, y) == white;
            // Out of 40000 pixels both the lines and the gaps must take a real share, so a solid
            // fill or no fill fails.
            EXPECT_GT(greenPx, 2000);
            EXPECT_GT(whitePx, 10000);
        }
    });
}

TEST(MetafilePlayer, PalettesMasksAndEmfPlusDrawWhatTheySay)
{
    test::ensureGuiApp();
    const QRgb red = 0xFF0000, white = 0xFFFFFF, blue = 0x0000FF, green = 0x00FF00;
    // A palette of three entries (red, green, blue, flags) in slot 1.
    auto palette = [](Emf& e) {
        // Slot 1, version 0x300, three entries, each stored as red, green, blue and flags bytes,
        // so 0x0000FF is red.
        e.rec(49, Rec().u32(1).u16(0x300).u16(3).u32(0x0000FF).u32(0x00FF00).u32(0xFF0000));
        e.rec(48, Rec().u32(1));
    };
    // A rectangle over the whole picture filled with `colour`, no outline.
    auto filled = [](Emf& e, uint32_t colour) {
        // The brush goes in slot 2 so the palette in slot 1 stays.
        e.rec(39, BrushRec(2, 0, colour)).rec(37, Rec().u32(2)).rec(37, Rec().u32(kNullPen));
        e.rec(43, Box4(0, 0, 100, 100));
    };
    const std::vector<Case> cases = {
        { "palette index of the selected palette",
            [&](Emf& e) {
                palette(e);
                // A top byte of 0x01 marks a palette index: entry 2 of the selected palette is
                // blue.
                filled(e, 0x01000002);
            },
            { { 100, 100, blue } } },
        { "palette entries set after the palette was made",
            [&](Emf& e) {
                palette(e);
                // Palette 1, from entry 2, one entry, now green; the brush made afterwards must
                // resolve to the new entry.
                e.rec(50, Rec().u32(1).u32(2).u32(1).u32(0x00FF00));
                filled(e, 0x01000002);
            },
            { { 100, 100, green } } },
        { "palette index without a palette: the default one", [&](Emf& e) { filled(e, 0x0100000D); },
            { { 100, 100, red } } },
        { "an index past the palette takes its first entry",
            [&](Emf& e) {
                palette(e);
                // Index 9 with only three entries.
                filled(e, 0x01000009);
            },
            { { 100, 100, red } } },
        { "palette RGB is a plain colour",
            [&](Emf& e) {
                palette(e);
                // A top byte of 0x02 takes the low three bytes as the colour itself, even with a
                // palette selected.
                filled(e, 0x0200FF00);
            },
            { { 100, 100, green } } },
        { "bitmap whose colours are palette indices",
            [&](Emf& e) {
                palette(e);
                // 2 x 1, 8 bits; colour table: indices 2 and 1; pixels 0, 1.
                const Rec bmi = BitmapInfo(2, 1, 8, 2).u16(2).u16(1);
                // One row of two 8-bit pixels, padded to four bytes.
                const std::string bits("\x00\x01\x00\x00", 4);
                Rec r;
                r.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(2).i32(1);
                r.u32(80).u32(static_cast<uint32_t>(bmi.b.size())).u32(80 + static_cast<uint32_t>(bmi.b.size()));
                // Usage 1 reads the table as palette indices: pixel 0 gives entry 2, blue, on the
                // left; pixel 1 gives entry 1, green, on the right.
                r.u32(4).u32(1).u32(0x00CC0020).i32(100).i32(100);
                r.raw(bmi.b).raw(bits);
                e.rec(81, r);
            },
            { { 50, 100, blue }, { 150, 100, green } } },
        { "mask transfer copies where the mask is set and keeps the rest",
            [&](Emf& e) {
                filled(e, 0x00FF00); // green below
                // Source 2 x 1, 24 bits: red, blue. Mask 2 x 1, 1 bit: 1, 0.
                const Rec bmi = BitmapInfo(2, 1, 24);
                // Red (00 00 FF) then blue (FF 00 00), the row padded to 8 bytes.
                const std::string bits("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
                // A two-entry colour table, black then white.
                const Rec maskBmi = BitmapInfo(2, 1, 1, 2).u32(0x000000).u32(0xFFFFFF);
                // Only the top bit of the first byte is set: the first pixel is 1 and the second
                // 0.
                const std::string maskBits("\x80\x00\x00\x00", 4);
                // The data starts right after the fixed fields: 8-byte frame + 76 bytes up to the
                // source offsets + 16 + 12 + 16 = 128.
                const uint32_t at = 128;
                Rec r;
                r.i32(0).i32(0).i32(0).i32(0); // bounds
                r.i32(0).i32(0).i32(100).i32(100); // destination
                r.u32(0xAACC0020); // copy where the mask is set, keep elsewhere
                r.i32(0).i32(0); // source position
                r.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0); // source transform
                r.u32(0).u32(0); // background colour, usage
                const uint32_t bitsAt = at + static_cast<uint32_t>(bmi.b.size());
                const uint32_t maskAt = bitsAt + static_cast<uint32_t>(bits.size());
                // Each block follows the one before it: source header at 128, bits at 168, mask
                // header at 176, and mask bits at 176 + 48 = 224.
                const uint32_t maskBitsAt = maskAt + static_cast<uint32_t>(maskBmi.b.size());
                r.u32(at).u32(static_cast<uint32_t>(bmi.b.size())).u32(bitsAt).u32(8);
                r.i32(0).i32(0).u32(0); // mask position, usage
                r.u32(maskAt).u32(static_cast<uint32_t>(maskBmi.b.size())).u32(maskBitsAt).u32(4);
                r.raw(bmi.b).raw(bits).raw(maskBmi.b).raw(maskBits);
                e.rec(98, r);
            },
            { { 50, 100, red }, { 150, 100, green } } },
        { "EMF+ only: solid fills of rectangles, polygons and ellipses",
            [&](Emf& e) {
                EmfPlus p;
                p.header(false);
                // The low byte of the flags is the object id, 3 here, which the ellipse below
                // uses.
                p.rec(0x4008, 0x0100 | 3, Rec().u32(0xDBC01002).u32(0).u32(0xFFFF0000)); // brush 3: red
                // With 0x8000 the first word is a colour, not an object id; the rectangle 0..50
                // units covers pixels 0..100.
                p.rec(0x400A, 0x8000, Rec().u32(0xFF0000FF).u32(1).f32(0).f32(0).f32(50).f32(50)); // blue
                // A triangle of 16-bit points (50, 0), (100, 0), (100, 50); unit (95, 5), pixel
                // (190, 10), lies inside it.
                p.rec(0x400C, 0xC000,
                    Rec().u32(0xFF00FF00).u32(3).u16(50).u16(0).u16(100).u16(0).u16(100).u16(50)); // green
                // Brush 3 (red) fills the ellipse in the box x 0..50, y 50..100, centred on unit
                // (25, 75), pixel (50, 150).
                p.rec(0x400E, 0x4000 | 3, Rec().u32(3).u16(0).u16(50).u16(50).u16(50)); // ellipse, brush 3
                e.rec(70, p.comment());
            },
            { { 50, 50, blue }, { 190, 10, green }, { 50, 150, red }, { 150, 150, white } } },
        { "EMF+ world transform moves what follows",
            [&](Emf& e) {
                EmfPlus p;
                p.header(false);
                // A shift of 50 units on both axes: the 25-unit rectangle then covers units
                // 50..75, pixels 100..150.
                p.rec(0x402A, 0, Rec().f32(1).f32(0).f32(0).f32(1).f32(50).f32(50));
                p.rec(0x400A, 0x8000, Rec().u32(0xFF0000FF).u32(1).f32(0).f32(0).f32(25).f32(25));
                e.rec(70, p.comment());
            },
            { { 130, 130, blue }, { 30, 30, white } } },
        { "dual EMF+: drawn from the EMF records only",
            [&](Emf& e) {
                EmfPlus p;
                // With the dual header the blue EMF+ rectangle over the whole picture must not
                // show; the green EMF fill after it is what appears.
                p.header(true);
                p.rec(0x400A, 0x8000, Rec().u32(0xFF0000FF).u32(1).f32(0).f32(0).f32(100).f32(100));
                e.rec(70, p.comment());
                filled(e, 0x00FF00);
            },
            { { 100, 100, green } } },
    };
    ExpectCases(cases, 0);
}

TEST(MetafilePlayer, BlendsTransfersFiguresAndEmfPlusOutlinesDrawWhatTheySay)
{
    test::ensureGuiApp();
    // pink is red at about half strength over white: (255, 127, 127).
    const QRgb red = 0xFF0000, white = 0xFFFFFF, black = 0, blue = 0x0000FF, green = 0x00FF00, pink = 0xFF7F7F;
    // A 2 x 1 bitmap of 24 bits: red, blue.
    const Rec bmi24 = BitmapInfo(2, 1, 24);
    const std::string redBlue("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8);
    // The fixed fields take 108 bytes from the record start (frame, bounds, destination, blend
    // word, source origin, transform, colour and usage, four offset words, source size), so the
    // header sits at 108 and the bits right after it.
    auto alphaBlend = [&](Emf& e, uint32_t blend, const Rec& bmi, const std::string& bits) {
        Rec r;
        r.i32(0).i32(0).i32(0).i32(0); // bounds
        // The blend word's third byte is the constant alpha, so 128 << 16 gives about half
        // strength.
        r.i32(0).i32(0).i32(100).i32(100).u32(blend).i32(0).i32(0);
        r.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0).u32(0).u32(0);
        const uint32_t bmiSize = static_cast<uint32_t>(bmi.b.size());
        // A 2 x 1 source, so each pixel stretches over half of the 100 x 100 destination.
        r.u32(108).u32(bmiSize).u32(108 + bmiSize).u32(static_cast<uint32_t>(bits.size())).i32(2).i32(1);
        r.raw(bmi.b).raw(bits);
        e.rec(114, r);
    };
    auto blackPen = [](Emf& e, int width) {
        // The pen goes in slot 1 with the null brush, so only outlines show.
        e.rec(38, PenRec(1, 0, width, 0)).rec(37, Rec().u32(1)).rec(37, Rec().u32(kNullBrush));
    };
    // Points (16-bit) with their kinds for a poly-draw record.
    auto polyDraw = [](Emf& e, std::initializer_list<std::pair<QPoint, uint8_t>> pts) {
        Rec r;
        r.i32(0).i32(0).i32(0).i32(0).u32(static_cast<uint32_t>(pts.size()));
        for (const auto& [p, kind] : pts)
            r.u16(static_cast<uint16_t>(p.x())).u16(static_cast<uint16_t>(p.y()));
        for (const auto& [p, kind] : pts)
            r.raw(std::string(1, static_cast<char>(kind)));
        e.rec(92, r);
    };
    // EMF+ pen object 1: 4 units wide, blue.
    auto plusPen = [](EmfPlus& p) {
        // A pen 4 units (8 pixels) wide whose brush is solid blue in ARGB; object id 1 comes from
        // the flags' low byte.
        p.rec(0x4008, 0x0200 | 1,
            Rec().u32(0xDBC01002).u32(0).u32(0).u32(0).f32(4).u32(0xDBC01002).u32(0).u32(0xFF0000FF));
    };
    // Half of red over white is 0xFF7F7F and half of blue 0x7F7FFF; the tolerance of 4 absorbs the
    // rounding of 128/255.
    const std::vector<Case> cases = {
        { "alpha blend with half the source's constant alpha",
            [&](Emf& e) { alphaBlend(e, 128 << 16, bmi24, redBlue); }, { { 50, 100, pink }, { 150, 100, 0x7F7FFF } } },
        { "alpha blend with per-pixel alpha: clear and opaque pixels",
            [&](Emf& e) {
                // 32 bits, premultiplied: transparent, then opaque blue.
                alphaBlend(
                    e, 255 << 16 | 1u << 24, BitmapInfo(2, 1, 32), std::string("\x00\x00\x00\x00\xFF\x00\x00\xFF", 8));
            },
            { { 50, 100, white }, { 150, 100, blue } } },
        { "transfer onto a parallelogram turned round",
            [&](Emf& e) {
                Rec r;
                r.i32(0).i32(0).i32(0).i32(0);
                // A top-left corner at (100, 0) and top-right at (0, 0) mirror the bitmap left to
                // right: red lands on the right half and blue on the left.
                r.i32(100).i32(0).i32(0).i32(0).i32(100).i32(100); // top left, top right, bottom left
                r.i32(0).i32(0).i32(2).i32(1);
                r.f32(1).f32(0).f32(0).f32(1).f32(0).f32(0).u32(0).u32(0);
                // Header at 140 (8 + 132 bytes of fields, the zeroed mask fields included), 40
                // bytes; bits at 180, 8 bytes.
                r.u32(140).u32(40).u32(180).u32(8);
                r.i32(0).i32(0).u32(0).u32(0).u32(0).u32(0).u32(0); // no mask
                r.raw(bmi24.b).raw(redBlue);
                e.rec(79, r);
            },
            { { 150, 100, red }, { 50, 100, blue } } },
        { "poly-draw lines closing their figure",
            [&](Emf& e) {
                blackPen(e, 4);
                // Kinds 6, 2, 3: move, line, then line closing the figure; the closing line from
                // (90, 90) back to (10, 10) passes unit (50, 50), pixel (100, 100), while pixel
                // (60, 140) lies off all three sides.
                polyDraw(e, { { { 10, 10 }, 6 }, { { 90, 10 }, 2 }, { { 90, 90 }, 3 } });
            },
            { { 100, 100, black }, { 180, 100, black }, { 100, 20, black }, { 60, 140, white } } },
        { "poly-draw Bézier through its end",
            [&](Emf& e) {
                blackPen(e, 4);
                // A move, then three Bézier kinds: one cubic from (10, 50) to (90, 50) along unit
                // row 50; pixel (170, 100) is near its end.
                polyDraw(e, { { { 10, 50 }, 6 }, { { 40, 50 }, 4 }, { { 60, 50 }, 4 }, { { 90, 50 }, 4 } });
            },
            { { 100, 100, black }, { 170, 100, black }, { 100, 150, white } } },
        { "angle arc: a line to its start, then a quarter turn up",
            [&](Emf& e) {
                blackPen(e, 4);
                // The current point is the centre (50, 50).
                e.rec(27, Rec().i32(50).i32(50));
                // Radius 40 from 0° sweeping 90°: first a line from the centre to the start (90,
                // 50), through pixel (140, 100), then up to (50, 10), pixel (100, 20); the bottom
                // and left stay white.
                e.rec(41, Rec().i32(50).i32(50).u32(40).f32(0).f32(90));
            },
            { { 140, 100, black }, { 100, 20, black }, { 100, 180, white }, { 20, 100, white } } },
        { "flood fill up to a border",
            [&](Emf& e) {
                blackPen(e, 2);
                // A black outline at units 20..80, pixels 40..160.
                e.rec(43, Box4(20, 20, 80, 80));
                e.rec(39, BrushRec(2, 0, 0x0000FF)).rec(37, Rec().u32(2));
                // Mode 0 fills from the centre up to the border colour 0 (black): the inside turns
                // red (0x0000FF in record order) and the outside stays white.
                e.rec(53, Rec().i32(50).i32(50).u32(0).u32(0));
            },
            { { 100, 100, red }, { 20, 20, white }, { 180, 180, white } } },
        { "flood fill of one colour's area",
            [&](Emf& e) {
                blackPen(e, 2);
                e.rec(43, Box4(20, 20, 80, 80));
                e.rec(39, BrushRec(2, 0, 0x0000FF)).rec(37, Rec().u32(2));
                // Mode 1 fills the connected area of the given colour (white) from (5, 5): the
                // outside turns red up to the black border, and the inside stays white.
                e.rec(53, Rec().i32(5).i32(5).u32(0xFFFFFF).u32(1));
            },
            { { 100, 100, white }, { 20, 20, red }, { 195, 195, red } } },
        { "EMF+ outlines of rectangles and closed lines with a pen",
            [&](Emf& e) {
                EmfPlus p;
                p.header(false);
                plusPen(p);
                // Pen 1 outlines units 10..90; the left edge is pixel 20.
                p.rec(0x400B, 1, Rec().u32(1).f32(10).f32(10).f32(80).f32(80));
                // A closed triangle (10, 10), (90, 10), (10, 90): its diagonal passes unit (50,
                // 50), pixel (100, 100); pixel (60, 60) is inside it, away from every edge.
                p.rec(0x400D, 0x6000 | 1, Rec().u32(3).u16(10).u16(10).u16(90).u16(10).u16(10).u16(90));
                e.rec(70, p.comment());
            },
            { { 20, 100, blue }, { 100, 100, blue }, { 150, 150, white }, { 60, 60, white } } },
        { "EMF+ ellipse outline leaves its inside",
            [&](Emf& e) {
                EmfPlus p;
                p.header(false);
                plusPen(p);
                // A box 4..92 in 16-bit values: the top of the outline is unit y 4, pixel 8, at
                // unit x 50, pixel 100.
                p.rec(0x400F, 0x4000 | 1, Rec().u16(4).u16(4).u16(92).u16(92));
                e.rec(70, p.comment());
            },
            { { 100, 8, blue }, { 100, 100, white } } },
        { "EMF+ path object filled and outlined",
            [&](Emf& e) {
                EmfPlus p;
                p.header(false);
                plusPen(p);
                Rec path;
                path.u32(0xDBC01002).u32(4).u32(0x4000);
                // A 50-unit square in four 16-bit points, then one type byte per point; the last
                // adds 0x80 to a line type and closes the figure.
                path.u16(0).u16(0).u16(50).u16(0).u16(50).u16(50).u16(0).u16(50);
                path.raw(std::string("\x00\x01\x01\x81", 4));
                p.rec(0x4008, 0x0300 | 2, path);
                // Fills path object 2 with green given directly as a colour.
                p.rec(0x4014, 0x8000 | 2, Rec().u32(0xFF00FF00));
                // Then outlines the same path with pen 1: the right edge at unit (50, 25) is pixel
                // (100, 50).
                p.rec(0x4015, 2, Rec().u32(1));
                e.rec(70, p.comment());
            },
            { { 50, 50, green }, { 100, 50, blue }, { 150, 150, white } } },
        { "EMF+ colour seen through",
            [&](Emf& e) {
                EmfPlus p;
                p.header(false);
                // Alpha 0x80 in the top byte: red at half strength over white, pink within the
                // tolerance of 4.
                p.rec(0x400A, 0x8000, Rec().u32(0x80FF0000).u32(1).f32(0).f32(0).f32(100).f32(100));
                e.rec(70, p.comment());
            },
            { { 100, 100, pink } } },
    };
    ExpectCases(cases, 4);
}

// EMF+ text: a font object of 40 pixels, text at the top left of its
// layout box; a larger em gives more ink, a transparent colour none.
TEST(MetafilePlayer, EmfPlusTextIsDrawnAtItsLayoutBox)
{
    test::ensureGuiApp();
    auto build = [](float em, uint32_t colour) {
        EmfPlus p;
        p.header(false);
        Rec font;
        // The em size, three more fields, and a name length of 11 that matches the 11 UTF-16 units
        // written next.
        font.u32(0xDBC01002).f32(em).u32(2).u32(1).u32(0).u32(11);
        for (char16_t c : std::u16string(u"DejaVu Sans"))
            font.u16(c);
        p.rec(0x4008, 0x0600 | 1, font);
        // The colour is given directly (0x8000), then format 0 and a length of 2 for "HH", then
        // the layout box x 10..90, y 10..70 units (pixels 20..180 by 20..140).
        p.rec(0x401C, 0x8000 | 1, Rec().u32(colour).u32(0).u32(2).f32(10).f32(10).f32(80).f32(60).u16('H').u16('H'));
        Emf e;
        e.rec(70, p.comment());
        return e.bytes();
    };
    // Dark pixels inside and outside the area the text should take.
    auto ink = [](const QImage& img, QRect area) {
        int n = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                n += Dark(At(img, x, y)) && area.contains(x, y);
        return n;
    };
    // The same box and the same black; only the em differs.
    const QImage small = Play(build(20, 0xFF000000));
    const QImage large = Play(build(40, 0xFF000000));
    // The area is pixels 20..139 across and 20..79 down, the top-left part of the layout box,
    // where the text begins.
    EXPECT_GT(ink(small, QRect(20, 20, 120, 60)), 100);
    // Every dark pixel in the picture must lie inside that area.
    EXPECT_EQ(ink(small, QRect(0, 0, 200, 200)), ink(small, QRect(20, 20, 120, 60))) << "ink outside the text's place";
    // Doubling the em roughly quadruples the area of the glyphs, so more than twice the ink is a
    // loose bound.
    EXPECT_GT(ink(large, QRect(0, 0, 200, 200)), 2 * ink(small, QRect(0, 0, 200, 200)));
    // Alpha 0 in the colour must leave no ink at all.
    EXPECT_EQ(ink(Play(build(40, 0x00000000)), QRect(0, 0, 200, 200)), 0);
}

TEST(MetafilePlayer, HostileEmfPlusAndPaletteRecordsAreBounded)
{
    test::ensureGuiApp();
    struct Hostile {
        const char* name;
        std::function<void(Emf&)> build;
    };
    const std::vector<Hostile> cases = {
        { "EMF+ record longer than its comment",
            [](Emf& e) {
                EmfPlus p;
                p.header(false);
                // The frame claims 4096 bytes while the comment holds only these 12.
                p.records += Rec().u16(0x400A).u16(0x8000).u32(4096).u32(4084).b;
                e.rec(70, p.comment());
            } },
        { "EMF+ fill with a count far past its data",
            [](Emf& e) {
                EmfPlus p;
                p.header(false);
                // A count of 0x7FFFFFFF with one rectangle's worth of data.
                p.rec(0x400A, 0x8000, Rec().u32(0xFF0000FF).u32(0x7FFFFFFF).f32(0).f32(0));
                // A count of 0xFFFFFFFF, which wraps in 32-bit size arithmetic, with one point.
                p.rec(0x400C, 0xC000, Rec().u32(0xFF0000FF).u32(0xFFFFFFFF).u16(1).u16(1));
                p.rec(0x4008, 0x01FF, Rec().u32(0).u32(0).u32(0xFFFFFFFF)); // object id 255
                e.rec(70, p.comment());
            } },
        { "EMF+ comment size past the record", [](Emf& e) { e.rec(70, Rec().u32(0x7FFFFFF0).u32(0x2B464D45)); } },
        { "palette counts past the record and slots past the table",
            [](Emf& e) {
                // Slot 70000 and 0xFFFF entries claimed, with a single entry present.
                e.rec(49, Rec().u32(70000).u16(0x300).u16(0xFFFF).u32(0));
                e.rec(49, Rec().u32(1).u16(0x300).u16(0xFFFF).u32(0xFF));
                // A start and count near 2^32, whose sum overflows.
                e.rec(50, Rec().u32(1).u32(0xFFFFFFF0).u32(0xFFFFFFFF).u32(0));
                // A resize to 0xFFFFFFFF entries.
                e.rec(51, Rec().u32(1).u32(0xFFFFFFFF));
                e.rec(48, Rec().u32(1));
                e.rec(48, Rec().u32(0xFFFFFFFF));
                // A palette-index colour after all that, looked up in whatever palette is left.
                e.rec(39, BrushRec(2, 0, 0x0100FFFF)).rec(37, Rec().u32(2)).rec(43, Box4(0, 0, 100, 100));
            } },
        { "mask transfer with offsets past the record",
            [](Emf& e) {
                Rec r;
                // 30 words of 0xFFFFFFF0: every offset and size points past the record.
                for (int i = 0; i < 30; ++i)
                    r.u32(0xFFFFFFF0);
                e.rec(98, r);
            } },
        { "blends and parallelogram transfers with offsets and corners far out",
            [](Emf& e) {
                for (uint32_t type : { 114u, 79u }) {
                    Rec r;
                    for (int i = 0; i < 36; ++i)
                        r.u32(i % 3 ? 0x7FFFFFF0 : 0x80000010);
                    e.rec(type, r);
                }
            } },
        { "poly-draw with a count past the record and kinds that break the rules",
            [](Emf& e) {
                // A count of 0x7FFFFFFF over a record that holds one word of points.
                e.rec(92, Rec().i32(0).i32(0).i32(0).i32(0).u32(0x7FFFFFFF).u32(0));
                // Two points with kinds 06 and 04: a move then a lone Bézier kind, fewer points
                // than a curve needs.
                e.rec(92, Rec().i32(0).i32(0).i32(0).i32(0).u32(2).u32(0).u32(0).u16(0x0406));
                // One point at INT32_MAX, INT32_MIN.
                e.rec(56, Rec().i32(0).i32(0).i32(0).i32(0).u32(1).i32(0x7FFFFFFF).i32(0x80000000).u32(0x17));
            } },
        { "angle arc of an enormous radius and sweep",
            [](Emf& e) { e.rec(41, Rec().i32(0x7FFFFFFF).i32(0x80000000).u32(0xFFFFFFFF).f32(NAN).f32(1e30f)); } },
        { "flood fills outside the picture and with a hollow brush",
            [](Emf& e) {
                // A seed far outside the picture, then one at the centre with the null brush
                // selected.
                e.rec(53, Rec().i32(0x7FFFFFFF).i32(0x7FFFFFFF).u32(0).u32(1));
                e.rec(37, Rec().u32(kNullBrush)).rec(53, Rec().i32(50).i32(50).u32(0).u32(0));
            } },
        { "EMF+ pens, paths and outlines with counts past their data",
            [](Emf& e) {
                EmfPlus p;
                p.header(false);
                // A pen whose dash and cap fields claim far more than it holds.
                p.rec(0x4008, 0x0201, Rec().u32(0).u32(0).u32(0x1FFF).u32(0).f32(1e30f).u32(0xFFFFFFFF));
                // Paths: a count far past the points, run-length types that run out.
                p.rec(0x4008, 0x0302, Rec().u32(0).u32(0xFFFFFFFF).u32(0x4000).u32(0));
                // A path whose point and type data end early.
                p.rec(0x4008, 0x0303, Rec().u32(0).u32(3).u32(0x5000).u32(0).u32(0).u32(0).u16(0x3F01));
                // Outline records naming pen 1 with counts far beyond the eight bytes that follow.
                p.rec(0x400B, 0x0001, Rec().u32(0x7FFFFFFF).f32(0).f32(0));
                p.rec(0x400D, 0x0001, Rec().u32(0xFFFFFFFF).f32(0).f32(0));
                // An ellipse box spanning ±1e30 with object 255 in the flags.
                p.rec(0x400F, 0x00FF, Rec().f32(-1e30f).f32(-1e30f).f32(1e30f).f32(1e30f));
                // A fill of path object 255, which was never made.
                p.rec(0x4014, 0x80FF, Rec().u32(0xFF000000));
                // Draws path 3, made from the broken record above, with pen id 0xFFFFFFFF.
                p.rec(0x4015, 0x0003, Rec().u32(0xFFFFFFFF));
                // A half-transparent rectangle far larger than any surface.
                p.rec(0x400A, 0x8000, Rec().u32(0x80FF0000).u32(1).f32(-1e30f).f32(-1e30f).f32(1e30f).f32(1e30f));
                // Font object 5 with an em of 1e30 and a name length of 0xFFFFFFFF over one
                // character.
                p.rec(0x4008, 0x0605, Rec().u32(0).f32(1e30f).u32(99).u32(0xFFFFFFFF).u32(0).u32(0xFFFFFFFF).u16('A'));
                // Text with a length of 0x7FFFFFFF and no characters, then text naming font object
                // 0x3F, which was never made.
                p.rec(0x401C, 0x8005, Rec().u32(0xFF000000).u32(0).u32(0x7FFFFFFF).f32(1e30f).f32(-1e30f));
                p.rec(0x401C, 0x803F, Rec().u32(0xFF000000).u32(0).u32(1).f32(0).f32(0).f32(1).f32(1).u16('A'));
                e.rec(70, p.comment());
            } },
    };
    // Only checks that playback goes on to the end; the pictures themselves are not looked at.
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        Emf e;
        c.build(e);
        MetafilePlayStats stats;
        Play(e.bytes(), &stats);
        EXPECT_FALSE(stats.stopped);
    }
}

TEST(MetafilePlayer, TextIsDrawnAtItsAlignment)
{
    test::ensureGuiApp();
    // A font 20 units high, "样本" with explicit advances, aligned by its
    // left or right end at x = 50.
    auto build = [](uint32_t align) {
        Emf e;
        Rec font;
        // A height of −20 asks for a character height of 20 units (40 pixels) at weight 400; the
        // charset is the top byte of this word.
        font.u32(1).i32(-20).i32(0).i32(0).i32(0).i32(400).u32(0x86000000u); // GB2312
        // Four more one-byte fields, written as one zero word.
        font.u32(0);
        // The face name field is 64 bytes (32 UTF-16 units), zero-filled; the name and its
        // terminator are copied in.
        std::string face(64, '\0');
        const char16_t name[] = u"SimSun";
        std::memcpy(face.data(), name, sizeof name);
        font.raw(face);
        // Font in slot 1 selected, alignment set to `align`, and type 18 set to 1 as in the
        // hatched case, all before the text record.
        e.rec(82, font).rec(37, Rec().u32(1)).rec(22, Rec().u32(align)).rec(18, Rec().u32(1));
        Rec t;
        // Bounds zero, graphics mode 1, both scales 1.
        t.i32(0).i32(0).i32(0).i32(0).u32(1).f32(1).f32(1);
        // Reference point (50, 50), 2 characters, the string at offset 76 (8-byte frame + 68 bytes
        // of fields), no options or rectangle, and advances at 80, right after the four string
        // bytes.
        t.i32(50).i32(50).u32(2).u32(76).u32(0).i32(0).i32(0).i32(0).i32(0).u32(80);
        // Advances of 20 units each: the text spans 40 units, 80 pixels.
        t.u16(0x6837).u16(0x672C).i32(20).i32(20);
        e.rec(84, t);
        return e.bytes();
    };
    auto inkRange = [](const QImage& img) {
        int lo = 200, hi = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (Dark(At(img, x, y))) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                }
        return std::pair(lo, hi);
    };
    // 0 | 8 and 2 | 8 differ only in the horizontal flag.
    const auto [l0, r0] = inkRange(Play(build(0 | 8)));
    const auto [l1, r1] = inkRange(Play(build(2 | 8)));
    ASSERT_GE(r0, 0) << "no text drawn";
    // Left-aligned: reference x 50 is pixel 100, so the ink spans about 100..180, with 2 pixels of
    // slack for bearings and anti-aliasing.
    EXPECT_GE(l0, 98);
    EXPECT_LE(r0, 182);
    EXPECT_GT(r0 - l0, 50); // two characters of 40 pixels
    // Right-aligned: the same 80 pixels end at pixel 100, so the ink lies within 18..102.
    EXPECT_LE(r1, 102);
    EXPECT_GE(l1, 18);
}

// A ligature written as its first character with the whole advance and
// the next with none: both characters show, side by side, instead of the
// second piling up on the character after it.
TEST(MetafilePlayer, LigatureAdvancesAreSharedByTheirCharacters)
{
    test::ensureGuiApp();
    // "lll" in a font 60 units high; advances as given.
    auto build = [](int a, int b, int c) {
        Emf e;
        Rec font;
        // A height of −60 (120 pixels) at weight 700.
        font.u32(1).i32(-60).i32(0).i32(0).i32(0).i32(700).u32(0);
        font.u32(0);
        std::string face(64, '\0');
        const char16_t name[] = u"DejaVu Sans";
        std::memcpy(face.data(), name, sizeof name);
        font.raw(face);
        // 0 | 24 anchors the text by its baseline at the reference point.
        e.rec(82, font).rec(37, Rec().u32(1)).rec(22, Rec().u32(0 | 24)).rec(18, Rec().u32(1));
        Rec t;
        t.i32(0).i32(0).i32(0).i32(0).u32(1).f32(1).f32(1);
        // Baseline at y 60 units (pixel 120), start at x 10; the string is at 76 and the advances
        // at 84, because the three characters are padded with a zero unit to eight bytes.
        t.i32(10).i32(60).u32(3).u32(76).u32(0).i32(0).i32(0).i32(0).i32(0).u32(84);
        // The zero unit only pads; the count stays 3.
        t.u16('l').u16('l').u16('l').u16(0).i32(a).i32(b).i32(c);
        e.rec(84, t);
        return e.bytes();
    };
    // Separate strokes along the row half way up the letters.
    auto strokes = [](const QImage& img) {
        // Counts changes from light to dark along pixel row 90, 30 pixels above the baseline.
        int runs = 0;
        bool in = false;
        for (int x = 0; x < 200; ++x) {
            const bool ink = Dark(At(img, x, 90));
            runs += ink && !in;
            in = ink;
        }
        return runs;
    };
    struct Spacing {
        const char* name;
        int a, b, c;
        int strokes;
    };
    // Each split sums to 60 units (120 pixels); only the sharing differs, and each must show three
    // strokes.
    const std::vector<Spacing> cases = {
        { "every character its own advance", 20, 20, 20, 3 },
        { "the first two as one cluster", 40, 0, 20, 3 },
        { "all three as one cluster", 60, 0, 0, 3 },
    };
    for (const Spacing& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(strokes(Play(build(c.a, c.b, c.c))), c.strokes);
    }
}

namespace {

// A Windows metafile: header then records (function, parameter words).
std::string Wmf(const std::vector<std::pair<uint16_t, std::vector<int16_t>>>& records, bool placeable)
{
    Rec body;
    for (const auto& [fn, params] : records) {
        // Sizes count 16-bit words: the 32-bit size and the function word make 3, so a record with
        // four parameters is 7 words.
        body.u32(static_cast<uint32_t>(3 + params.size())).u16(fn);
        for (int16_t p : params)
            body.u16(static_cast<uint16_t>(p));
    }
    // The end record: 3 words, function 0.
    body.u32(3).u16(0);
    Rec h;
    // An 18-byte header: type 1, a header size of 9 words, version 0x300, a total size in words (9
    // plus half the body's bytes), an object count of 4, a largest record of 16 words, and a zero.
    h.u16(1).u16(9).u16(0x300).u32(static_cast<uint32_t>(9 + body.b.size() / 2)).u16(4).u32(16).u16(0);
    std::string out = h.b + body.b;
    if (!placeable)
        return out;
    Rec p;
    // A 22-byte placeable header: key, handle 0, box 0, 0, 1000, 1000, 1440 units an inch, then a
    // zero reserved word and a zero checksum.
    p.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(1000).u16(1000).u16(1440).u32(0).u16(0);
    return p.b + out;
}

} // namespace

TEST(MetafilePlayer, WindowsMetafilesAreStoredAsEnhancedAndPlayed)
{
    test::ensureGuiApp();
    // A black brush (created into slot 0) fills the right half.
    const std::vector<std::pair<uint16_t, std::vector<int16_t>>> records = {
        { 0x02FC, { 0, 0, 0, 0 } }, // brush: solid, black
        { 0x012D, { 0 } }, { 0x041B, { 1000, 1000, 0, 500 } }, // rectangle (bottom, right, top, left)
    };
    struct Variant {
        const char* name;
        std::string bytes;
    };
    const std::vector<Variant> variants = {
        { "placeable header", Wmf(records, true) },
        { "window extent only", Wmf({ { 0x020C, { 1000, 1000 } }, records[0], records[1], records[2] }, false) },
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        CMetaFile mf;
        ASSERT_TRUE(mf.LoadWmfBytes(v.bytes));
        EXPECT_EQ(DetectMetafile(mf.Data()), MetafileKind::Enhanced);
        // A placeable file is longer than its 22-byte header and starts with the key's low byte,
        // 0xD7.
        EXPECT_EQ(mf.HasPlaceableHeader(), v.bytes.size() > 22 && uint8_t(v.bytes[0]) == 0xD7);
        int w = 0, h = 0;
        ASSERT_TRUE(MetafileFrameSize(mf.Data(), w, h));
        // The rectangle's box and the window extent are both 1000 square, so the frame comes out
        // square within rounding.
        EXPECT_NEAR(w, h, 2);
        const QImage img = Play(mf.Data());
        // The right half (x 500..1000 of 1000) is black: pixel 150 is black and pixel 50 white.
        EXPECT_EQ(At(img, 150, 100), 0u);
        EXPECT_EQ(At(img, 50, 100), 0xFFFFFFu);
        // The raw records play the same.
        const QImage raw = Play(v.bytes);
        EXPECT_EQ(At(raw, 150, 100), 0u);
        EXPECT_EQ(At(raw, 50, 100), 0xFFFFFFu);
    }
    CMetaFile mf;
    EXPECT_FALSE(mf.LoadWmfBytes("not a metafile at all, not even close"));
    std::string cut = Wmf(records, false);
    // 30 bytes: the 18-byte header plus 12 bytes of records, while the header's size counts the
    // whole file.
    cut.resize(30);
    EXPECT_FALSE(mf.LoadWmfBytes(cut)) << "a file shorter than its header says";
}

TEST(MetafilePlayer, HostileRecordsAreBounded)
{
    test::ensureGuiApp();
    struct Hostile {
        const char* name;
        std::string bytes;
    };
    auto emf = [](const std::function<void(Emf&)>& f) {
        Emf e;
        f(e);
        return e.bytes();
    };
    std::string sizeZero = emf([](Emf& e) { e.rec(43, Box4(0, 0, 10, 10)); });
    // The header is 88 bytes, so offset 88 + 4 is the first record's size word; it is set to 0
    // here and to 0x7FFFFFF0 in a second copy.
    std::memset(sizeZero.data() + 88 + 4, 0, 4);
    std::string pastEnd = emf([](Emf& e) { e.rec(43, Box4(0, 0, 10, 10)); });
    const uint32_t big = 0x7FFFFFF0;
    std::memcpy(pastEnd.data() + 88 + 4, &big, 4);
    std::string manySaves;
    {
        Emf e;
        // 5000 saves, then restores of −1, of −100000 (far past any save) and of a positive
        // 100000.
        for (int i = 0; i < 5000; ++i)
            e.rec(33);
        e.rec(34, Rec().i32(-1)).rec(34, Rec().i32(-100000)).rec(34, Rec().i32(100000));
        manySaves = e.bytes();
    }
    // A point count of 0x40000000 at 4 bytes a point is 2^32, which wraps to 0 in 32-bit
    // arithmetic; the poly-polygon counts of 0x3FFFFFFF overflow when summed or scaled in the same
    // way.
    const std::vector<Hostile> cases = {
        { "record size 0", sizeZero },
        { "record past the end", pastEnd },
        { "point count beyond the record",
            emf([](Emf& e) { e.rec(86, Rec().i32(0).i32(0).i32(0).i32(0).u32(0x40000000).u16(1).u16(1)); }) },
        { "poly-polygon counts beyond the record",
            emf([](Emf& e) { e.rec(91, Rec().i32(0).i32(0).i32(0).i32(0).u32(0x3FFFFFFF).u32(0x3FFFFFFF).u32(5)); }) },
        { "object index far out", emf([](Emf& e) {
             // The brush goes in slot 0xFFFFFFF0, then far-out indices are selected and deleted.
             e.rec(39, BrushRec(0xFFFFFFF0, 0, 0)).rec(37, Rec().u32(0x7FFFFFFF)).rec(40, Rec().u32(0xFFFFFFFF));
         }) },
        { "text offsets outside", emf([](Emf& e) {
             Rec t;
             // 2^31 − 1 characters, with string and advance offsets near 2^32.
             t.i32(0).i32(0).i32(0).i32(0).u32(1).f32(1).f32(1).i32(5).i32(5).u32(0x7FFFFFFF).u32(0xFFFFFFF0);
             t.u32(0).i32(0).i32(0).i32(0).i32(0).u32(0xFFFFFFF0);
             e.rec(84, t);
         }) },
        { "bitmap header lies", emf([](Emf& e) {
             Rec r;
             r.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(2).i32(2);
             // A bits size of 0x7FFFFFFF, and a header claiming 60000 x 60000 pixels whose
             // remaining fields are cut off by the record's end.
             r.u32(80).u32(40).u32(120).u32(0x7FFFFFFF).u32(0).u32(0x00CC0020).i32(100).i32(100);
             r.u32(40).i32(60000).i32(60000).u16(1).u16(24);
             e.rec(81, r);
         }) },
        { "non-finite world transform", emf([](Emf& e) {
             // NaN and infinity in the matrix, then a rectangle drawn through it.
             e.rec(35, Rec().f32(NAN).f32(INFINITY).f32(0).f32(1e38f).f32(1e38f).f32(0)).rec(43, Box4(0, 0, 10, 10));
         }) },
        { "SaveDC 5000 deep and wild restores", manySaves },
        { "truncated header", emf([](Emf&) {}).substr(0, 90) },
        { "WMF with a record past the end", Wmf({ { 0x0324, { 30000 } } }, true) },
        { "WMF text longer than its record", Wmf({ { 0x0A32, { 0, 0, 30000, 0 } } }, false) },
        { "WMF poly-polygon counts too large", Wmf({ { 0x0538, { 2, 30000, 30000 } } }, false) },
    };
    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.name);
        auto dc = DrawSurface::makeBitmap(QSize(50, 50));
        MetafilePlayStats stats;
        // The player may refuse these files, so its result is ignored; the check is only that it
        // counts no more than kMaxMetafileRecords + 1 records on any of them.
        PlayMetafile(*dc, h.bytes, Box { 0, 0, 50, 50 }, &stats);
        EXPECT_LE(stats.records, kMaxMetafileRecords + 1);
    }
}

TEST(MetafilePlayer, NeverPaintsOutsideItsBox)
{
    test::ensureGuiApp();
    Emf e;
    // A box of ±1000 units around the 100-unit frame.
    e.rec(37, Rec().u32(kBlackBrush)).rec(43, Box4(-1000, -1000, 1000, 1000));
    // Destination 50..150: one pixel a unit, so the fill must cover exactly that square.
    const QImage img = Play(e.bytes(), nullptr, Box { 50, 50, 150, 150 });
    EXPECT_EQ(At(img, 100, 100), 0u);
    EXPECT_EQ(At(img, 40, 100), 0xFFFFFFu);
    EXPECT_EQ(At(img, 160, 160), 0xFFFFFFu);
}

// Drawings LibreOffice exports: a red rectangle at the top left, a blue
// ellipse at the top right, a yellow curved shape at the bottom right and
// text, on a 200 x 100 mm page.
TEST(MetafilePlayer, LibreOfficeExportsPlay)
{
    test::ensureGuiApp();
    test::ScratchDir dir("metafile-lo");
    {
        // A page in millimetres with a 200 x 100 viewBox, so one user unit is a millimetre.
        std::ofstream svg(dir.path() / "drawing.svg");
        svg << R"(<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="100mm" viewBox="0 0 200 100">
  <rect x="5" y="5" width="80" height="40" fill="#ff0000" stroke="#000000" stroke-width="1"/>
  <ellipse cx="140" cy="30" rx="40" ry="20" fill="#0000ff"/>
  <polyline points="10,90 60,60 110,90 160,60" fill="none" stroke="#008000" stroke-width="2"/>
  <path d="M 120 95 C 140 55, 170 55, 190 95 Z" fill="#ffcc00" stroke="#000000" stroke-width="0.5"/>
  <text x="10" y="75" font-size="12" fill="#000000">Metafile 样本</text>
</svg>
)";
    }
    const std::string d = dir.path().string();
    for (const char* kind : { "emf", "wmf" }) {
        // Each conversion uses a profile inside the scratch directory through
        // -env:UserInstallation, and its output is silenced; a non-zero exit fails the test.
        const std::string command = "cd '" + d + "' && soffice -env:UserInstallation=file://" + d
            + "/profile --headless --convert-to " + kind + " drawing.svg >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << "LibreOffice (scripts/setup.sh installs it) failed";
    }
    // Columns at x 10 and 420, each picture 400 x 200, so the second ends at x 820.
    QImage sheet(820, 420, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    int column = 0;
    for (const char* kind : { "emf", "wmf" }) {
        SCOPED_TRACE(kind);
        CMetaFile mf;
        ASSERT_TRUE(mf.LoadWmf(dir.path() / (std::string("drawing.") + kind)));
        int w = 0, h = 0;
        ASSERT_TRUE(MetafileFrameSize(mf.Data(), w, h));
        auto dc = DrawSurface::makeBitmap(QSize(400, 200));
        MetafilePlayStats stats;
        // 200 x 100 mm onto 400 x 200 pixels: 2 pixels a millimetre.
        ASSERT_TRUE(PlayMetafile(*dc, mf.Data(), Box { 0, 0, 400, 200 }, &stats));
        dc->end();
        const QImage img = dc->image()->convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(stats.stopped);
        // LibreOffice's EMF carries EMF+ records beside the EMF ones: they
        // are walked, and the EMF records draw.
        if (std::string(kind) == "emf") {
            EXPECT_GT(stats.emfPlusRecords, 0u);
        }
        // The frame is the drawing's extent; find the shapes by colour in
        // the parts of the picture where they lie.
        auto count = [&](QRect area, auto pred) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    n += pred(img.pixel(x, y));
            return n;
        };
        auto isRed = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
        auto isBlue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; };
        auto isYellow = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 160 && qBlue(c) < 60; };
        auto isDark = [](QRgb c) { return qRed(c) + qGreen(c) + qBlue(c) < 200; };
        // The rectangle at 5..85 by 5..45 mm is pixels 10..170 by 10..90, inside the top-left
        // quarter.
        EXPECT_GT(count(QRect(0, 0, 200, 100), isRed), 3000);
        // No red in the right half.
        EXPECT_EQ(count(QRect(200, 0, 200, 200), isRed), 0);
        // The ellipse at 100..180 by 10..50 mm is pixels 200..360 by 20..100.
        EXPECT_GT(count(QRect(200, 0, 200, 100), isBlue), 3000);
        // No blue in the left half.
        EXPECT_EQ(count(QRect(0, 0, 200, 200), isBlue), 0);
        // The curved shape at 120..190 by 55..95 mm is pixels 240..380 by 110..190.
        EXPECT_GT(count(QRect(200, 100, 200, 100), isYellow), 1000);
        // The text baseline at 75 mm is pixel row 150; 12 mm glyphs rise to about row 126, inside
        // rows 120..159.
        EXPECT_GT(count(QRect(0, 120, 200, 40), isDark), 50) << "the text";
        QPainter p(&sheet);
        // column++ moves the WMF picture into the second column.
        p.drawImage(10 + 410 * column++, 10, img);
    }
    // The sheet is written only when the variable is set, after both pictures are placed.
    if (const char* out = std::getenv("METAFILE_SHEET"))
        sheet.save(QString::fromLocal8Bit(out));
}
