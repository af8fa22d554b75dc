// Picture records: exact bytes of CImage, CFrameImage at every schema it
// reads (older ones give their defaults and are written again in the full
// layout), CWMFFrame with its metafile, damaged records refused, and the
// bitmap operations on the stored bytes (mirroring, 24-bit pixels).
#include "graphics/image.h"
#include "model/archive.h"
#include "model/bmp_image.h"
#include "model/spilled_bytes.h"
#include "support/bytes.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

using namespace mirel;
using mirel::test::Bytes;
using mirel::test::Hex;

namespace {

// Serializes one object through a fresh archive and returns every byte written, class header
// included, so the result can be compared byte for byte with hand-built records.
std::string Write(const CMirelObject& obj)
{
    Archive ar;
    ar.WriteObject(&obj);
    return ar.TakeBuffer();
}

// Reads one owned object of type T from the bytes. A reader that stops short of the end fails the
// test through the unread count, yet the object is still returned so the caller's other checks
// run.
template <class T> std::unique_ptr<T> Read(const std::string& bytes)
{
    Archive ar(bytes);
    std::unique_ptr<T> obj = ar.ReadOwned<T>();
    EXPECT_EQ(ar.Remaining(), 0u) << "the record leaves bytes unread";
    return obj;
}

// A 2 x 1 picture, red then blue, as a 24-bit BMP file image.
std::string TinyBmp()
{
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 0, 255));
    return EncodeBmp(img);
}

// Appends the part every picture record starts with: the rectangle, then two 32-bit zeros. It
// returns the same builder, so the derived class's fields can follow in a chain.
Bytes& Base(Bytes& b, int l, int t, int r, int bo)
{
    return b.rect(l, t, r, bo).i32(0).i32(0);
}

} // namespace

TEST(PictureRecords, ImageExactBytes)
{
    CImage image;
    image.SetRect(10, 20, 110, 220);
    CDibmap dib;
    dib.SetData(TinyBmp());
    image.SetPicture(nullptr, dib);
    image.SetDisplayMode(CImage::kTiled);

    Bytes expected;
    // Schema 2000 CImage: the base part, the byte count of the BMP, the BMP bytes as they are,
    // then the display mode, with kTiled stored as 1.
    Base(expected.newClass(2000, "CImage"), 10, 20, 110, 220)
        .i32(static_cast<int32_t>(TinyBmp().size()))
        .raw(TinyBmp())
        .i32(1);
    EXPECT_EQ(Hex(Write(image)), Hex(expected.str()));

    // Reading the hand-built bytes must restore the mode and decode the bitmap header as 2 x 1 at
    // 24 bits, with the stored bytes identical to those that went in.
    auto back = Read<CImage>(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetDisplayMode(), 1);
    EXPECT_EQ(back->Dib().GetWidth(), 2);
    EXPECT_EQ(back->Dib().GetHeight(), 1);
    EXPECT_EQ(back->Dib().GetBitCount(), 24);
    EXPECT_EQ(back->Dib().Data(), TinyBmp());

    // An empty picture is a zero count and nothing else.
    CImage empty;
    Bytes none;
    // A fresh CImage writes the rectangle 0, 0, 100, 100, a zero count with no picture bytes, and
    // display mode 2.
    Base(none.newClass(2000, "CImage"), 0, 0, 100, 100).i32(0).i32(2);
    EXPECT_EQ(Hex(Write(empty)), Hex(none.str()));
}

TEST(PictureRecords, FrameImageSchemasReadWithTheirDefaultsAndWrittenInFull)
{
    const std::string bmp = TinyBmp();
    struct Case {
        uint16_t schema;
        int keepAspect;
        int wrapType;
        Rect wrap;
        std::string name;
        int attribute;
    };
    // Each schema adds one field group: 2001 the aspect lock, 2002 the wrap type and margins, 2003
    // the name, 2004 the attribute. A case below a group's schema expects that group's defaults:
    // lock 0, wrap 0 with margins 25, 0, 25, 0, an empty name and 0x010101.
    const Case cases[] = {
        { 2000, 0, 0, { 25, 0, 25, 0 }, "", 0x010101 },
        { 2001, 1, 0, { 25, 0, 25, 0 }, "", 0x010101 },
        { 2002, 1, -2, { 1, 2, 3, 4 }, "", 0x010101 },
        { 2003, 1, 3, { 5, 6, 7, 8 }, "图片1", 0x010101 },
        { 2004, 1, 3, { 5, 6, 7, 8 }, "图片1", 0x020304 },
        // Unknown schemas take the full layout.
        { 2010, 1, 1, { 9, 9, 9, 9 }, "x", 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        Bytes rec;
        Base(rec.newClass(c.schema, "CFrameImage"), 0, 0, 300, 200)
            .i32(static_cast<int32_t>(bmp.size()))
            .raw(bmp)
            .i32(0) // centred
            .i32(0) // frameStyle
            .u32(0x0000FF) // frameColor
            .i32(4); // frameWidth
        // Schemas above 2004 are read in the full layout, so the 2010 record carries every group,
        // just as 2004 does.
        const bool full = c.schema > 2004;
        if (c.schema >= 2001 || full)
            rec.i32(c.keepAspect);
        // The wrap type is stored in 16 bits, so -2 goes out as 0xFFFE; the check at schema 2002
        // needs it back as -2, which means reading sign-extends it.
        if (c.schema >= 2002 || full)
            rec.u16(static_cast<uint16_t>(c.wrapType)).rect(c.wrap.left, c.wrap.top, c.wrap.right, c.wrap.bottom);
        if (c.schema >= 2003 || full)
            rec.str(c.name);
        if (c.schema >= 2004 || full)
            rec.i32(c.attribute);

        // Read fails the test if any bytes are left over, so each case also shows that the reader
        // takes every group its schema has.
        auto img = Read<CFrameImage>(rec);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->GetDisplayMode(), 0);
        EXPECT_EQ(img->GetLineStyle(0), 0);
        EXPECT_EQ(img->GetLineColor(0), 0x0000FFu);
        EXPECT_EQ(img->GetLineWidth(0), 4);
        EXPECT_EQ(img->GetKeepAspect(), c.keepAspect);
        EXPECT_EQ(img->GetWrapType(), c.wrapType);
        EXPECT_EQ(img->GetWrapMargins(), c.wrap);
        EXPECT_EQ(img->GetName(), c.name);
        EXPECT_EQ(img->GetPictureAttribute(), c.attribute);
        EXPECT_EQ(img->Dib().GetWidth(), 2);

        // Whatever schema was read, writing goes out at 2004 with every group, defaults included.
        Bytes full2004;
        Base(full2004.newClass(2004, "CFrameImage"), 0, 0, 300, 200)
            .i32(static_cast<int32_t>(bmp.size()))
            .raw(bmp)
            .i32(0)
            .i32(0)
            .u32(0x0000FF)
            .i32(4)
            .i32(c.keepAspect)
            .u16(static_cast<uint16_t>(c.wrapType))
            .rect(c.wrap.left, c.wrap.top, c.wrap.right, c.wrap.bottom)
            .str(c.name)
            .i32(c.attribute);
        EXPECT_EQ(Hex(Write(*img)), Hex(full2004.str()));
    }
}

TEST(PictureRecords, NewFrameImageDefaults)
{
    CFrameImage img;
    // A new framed picture stretches its bitmap and starts with border style 5, width 1, no aspect
    // lock and attribute 0x010101.
    EXPECT_EQ(img.GetDisplayMode(), CImage::kStretched);
    EXPECT_EQ(img.GetLineStyle(0), 5);
    EXPECT_EQ(img.GetLineWidth(0), 1);
    EXPECT_EQ(img.GetKeepAspect(), 0);
    EXPECT_EQ(img.GetPictureAttribute(), 0x010101);
}

TEST(PictureRecords, MetafileFrameExactBytesAndWrongReference)
{
    CWMFFrame frame;
    frame.SetRect(1, 2, 3, 4);
    frame.SetLineStyle(nullptr, 0, 0);
    std::string emf = "EMFDATA";
    frame.MetaFile().SetData(emf);

    Bytes expected;
    // The schema 2001 frame record is followed by its metafile as a separate class record. That
    // record holds a 24-byte header block, which is all zeros when there is no placeable header,
    // then the count 7, then the seven data bytes.
    Base(expected.newClass(2001, "CWMFFrame"), 1, 2, 3, 4).i32(0).u32(0).i32(1).i32(1);
    expected.newClass(2000, "CMetaFile").raw(std::string(24, '\0')).i32(7).raw(emf);
    EXPECT_EQ(Hex(Write(frame)), Hex(expected.str()));
    auto back = Read<CWMFFrame>(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->MetaFile().Data(), emf);
    // A header block of zeros is not taken as a placeable header, and the play mode comes back as
    // 1.
    EXPECT_FALSE(back->MetaFile().HasPlaceableHeader());
    EXPECT_EQ(back->GetPlayMode(), 1);

    // A placeable header is kept, 22 bytes and two zero bytes.
    Bytes placeable;
    // The header begins with the placeable key, and the fields up to the u16 0x1234 add up to 22
    // bytes; the last u16 supplies the two zero bytes that fill the 24-byte block the record
    // reads.
    placeable.u32(CMetaFile::kPlaceableKey).u16(0).u16(0).u16(0).u16(1000).u16(800).u16(1440).u32(0).u16(0x1234).u16(0);
    ASSERT_EQ(placeable.str().size(), 24u);
    Bytes withHeader;
    Base(withHeader.newClass(2001, "CWMFFrame"), 1, 2, 3, 4).i32(5).u32(0).i32(1).i32(1);
    // A zero count follows the header, so the metafile keeps the header but holds no data, and
    // writing it reproduces the record exactly.
    withHeader.newClass(2000, "CMetaFile").raw(placeable.str()).i32(0);
    auto kept = Read<CWMFFrame>(withHeader);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->MetaFile().HasPlaceableHeader());
    EXPECT_TRUE(kept->MetaFile().IsEmpty());
    EXPECT_EQ(Hex(Write(*kept)), Hex(withHeader.str()));

    // The reference must be a metafile: a bitmap there fails the load.
    Bytes wrong;
    Base(wrong.newClass(2001, "CWMFFrame"), 1, 2, 3, 4).i32(5).u32(0).i32(1).i32(1);
    // A CDibmap record stands where the frame reads its metafile, and the load throws
    // ArchiveError.
    wrong.newClass(2000, "CDibmap").i32(0);
    Archive ar(wrong.str());
    EXPECT_THROW(ar.ReadOwned<CWMFFrame>(), ArchiveError);
}

TEST(PictureRecords, DamagedRecordsAreRefused)
{
    // Each record is damaged in one way: a negative count, a count of 1000 with two bytes behind
    // it, a negative metafile count, and a 10-byte header where 24 bytes are read. ReadOwnedAny is
    // used because the classes differ.
    const std::vector<std::pair<const char*, std::string>> cases = {
        { "negative picture size", Base(Bytes().newClass(2000, "CImage"), 0, 0, 1, 1).i32(-1).i32(2).str() },
        { "picture longer than the data",
            Base(Bytes().newClass(2000, "CImage"), 0, 0, 1, 1).i32(1000).raw("BM").str() },
        { "negative metafile size", Bytes().newClass(2000, "CMetaFile").raw(std::string(24, '\0')).i32(-5).str() },
        { "metafile header cut short", Bytes().newClass(2000, "CMetaFile").raw(std::string(10, '\0')).str() },
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Archive ar(bytes);
        EXPECT_THROW(ar.ReadOwnedAny(), ArchiveError);
    }
}

TEST(PictureRecords, BytesThatAreNoBitmapAreKeptButShowNothing)
{
    Bytes rec;
    // Six bytes that are no BMP, with the correct count in front of them and display mode 2 after
    // them.
    Base(rec.newClass(2000, "CImage"), 0, 0, 100, 100).i32(6).raw("GIF89a").i32(2);
    auto img = Read<CImage>(rec);
    ASSERT_TRUE(img);
    // The bytes are stored and count as valid data but not as a bitmap, so the size is 0 x 0 and
    // the decoded image is null.
    EXPECT_TRUE(img->Dib().IsValid());
    EXPECT_FALSE(img->Dib().IsBitmap());
    EXPECT_EQ(img->Dib().GetWidth(), 0);
    EXPECT_EQ(img->Dib().GetHeight(), 0);
    EXPECT_TRUE(img->Dib().Image().isNull());
    EXPECT_EQ(Hex(Write(*img)), Hex(rec.str())); // written back unchanged
}

TEST(PictureRecords, MirroringTurnsRowsOf24BitImagesOnly)
{
    // Both rows hold the same four colours from left to right, so after mirroring each row must
    // read them from right to left.
    QImage img(4, 2, QImage::Format_RGB32);
    const QRgb colours[4] = { qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12) };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixel(x, y, colours[x]);
    CDibmap dib;
    dib.SetData(EncodeBmp(img));
    ASSERT_EQ(dib.GetBitCount(), 24);
    uint32_t before[4];
    for (int x = 0; x < 4; ++x)
        ASSERT_TRUE(dib.GetPixel24(x, 0, before[x]));
    // As a worked case, qRgb(1, 2, 3) packs to 0x030201, with red in the low byte and blue in the
    // high one; the large-picture check below uses the same packing.
    EXPECT_EQ(before[0], 0x030201u); // blue, green, red bytes read in order
    ASSERT_TRUE(dib.MirrorHorizontally());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint32_t v = 0;
            ASSERT_TRUE(dib.GetPixel24(x, y, v));
            // After mirroring, column x holds what column 3 - x held before, in both rows: columns
            // 0 and 3 swap, as do 1 and 2.
            EXPECT_EQ(v, before[3 - x]) << x << "," << y;
        }
    // Mirroring edits the stored bytes and the decoded image follows them, so its first pixel is
    // now the fourth colour.
    EXPECT_EQ(dib.Image().pixel(0, 0), colours[3]); // the decoded pixels follow

    uint32_t v = 0;
    // Coordinates outside the 4 x 2 grid, here x = 4 and y = -1, are refused with false.
    EXPECT_FALSE(dib.GetPixel24(4, 0, v));
    EXPECT_FALSE(dib.GetPixel24(0, -1, v));
    // Writing one pixel and reading it back returns the same packed value.
    EXPECT_TRUE(dib.SetPixel24(1, 1, 0x112233));
    ASSERT_TRUE(dib.GetPixel24(1, 1, v));
    EXPECT_EQ(v, 0x112233u);

    // An 8-bit image is left as it is and the mirror reports failure.
    Bytes eight;
    // A hand-built BMP file image of a 4 x 1 picture at 8 bits per pixel, with a two-entry palette
    // of black and white, then one 4-byte row of palette indices.
    eight.raw("BM").u32(14 + 40 + 8 + 4).u32(0).u32(14 + 40 + 8);
    eight.u32(40).i32(4).i32(1).u16(1).u16(8).u32(0).u32(4).u32(0).u32(0).u32(2).u32(0);
    eight.u32(0x000000).u32(0xFFFFFF).u8(0).u8(1).u8(1).u8(0);
    CDibmap pal;
    pal.SetData(eight);
    ASSERT_EQ(pal.GetBitCount(), 8);
    const std::string kept = pal.Data();
    // Mirroring handles only 24-bit data. Here it returns false, the bytes stay as they were, and
    // 24-bit pixel access is refused too.
    EXPECT_FALSE(pal.MirrorHorizontally());
    EXPECT_EQ(pal.Data(), kept);
    EXPECT_FALSE(pal.GetPixel24(0, 0, v));
}

TEST(PictureRecords, CloneAndCopyKeepThePicture)
{
    CFrameImage img;
    CDibmap dib;
    dib.SetData(TinyBmp());
    img.SetPicture(nullptr, dib);
    img.SetName("甲");
    img.SetKeepAspect(1);
    img.SetLineStyle(nullptr, 0, 0);
    img.SetPictureAttribute(9);
    // The clone keeps everything, the name included, and DynamicCast checks that it is a
    // CFrameImage.
    auto clone = img.Clone();
    auto* c = DynamicCast<CFrameImage>(clone.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Dib().Data(), TinyBmp());
    EXPECT_EQ(c->GetName(), "甲");
    EXPECT_EQ(c->GetLineStyle(0), 0);

    // CopyFrom takes the picture, border and attribute, not name or lock.
    CFrameImage other;
    // The fresh target starts with an empty name and lock 0, so those two checks show that the
    // source's 甲 and 1 were not copied.
    other.CopyFrom(img);
    EXPECT_EQ(other.Dib().Data(), TinyBmp());
    EXPECT_EQ(other.GetLineStyle(0), 0);
    EXPECT_EQ(other.GetPictureAttribute(), 9);
    EXPECT_EQ(other.GetName(), "");
    EXPECT_EQ(other.GetKeepAspect(), 0);
}

// A picture of a megapixel leaves memory for the spill file: its record,
// its pixels, copies, a save and the bitmap operations see the same bytes
// as a picture kept in memory, and the spill space goes with the last copy.
TEST(PictureRecords, LargePicturesAreSpilledAndReadBackUnchanged)
{
    // At 3 bytes a pixel, 600 x 500 pixels come to about 900,000 bytes of BMP, enough for the
    // spill threshold the next assertion requires. Every channel varies with position, so any byte
    // that is moved or lost shows up.
    QImage img(600, 500, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const std::string bmp = EncodeBmp(img);
    ASSERT_GE(bmp.size(), SpilledBytes::kMinimum);

    // InUse is a global count; it is read here as a baseline so that the checks below count only
    // this test's pictures.
    const uint64_t before = SpilledBytes::InUse();
    auto image = std::make_unique<CImage>();
    image->SetRect(0, 0, 600, 500);
    {
        CDibmap dib;
        dib.SetData(bmp);
        // Setting the data is enough to spill it: the count rises by exactly the size of the BMP.
        EXPECT_EQ(SpilledBytes::InUse(), before + bmp.size());
        image->SetPicture(nullptr, std::move(dib));
    }
    const CDibmap& dib = image->Dib();
    EXPECT_EQ(dib.Size(), bmp.size());
    EXPECT_EQ(dib.Data(), bmp);
    EXPECT_EQ(dib.GetWidth(), 600);
    // The decoded image may come in another format, so it is converted before it is compared with
    // the source pixels.
    EXPECT_EQ(dib.Image().convertToFormat(QImage::Format_RGB32), img);
    uint32_t pixel = 0;
    // For the last pixel, x = 599 and y = 499: red is 599 % 256 = 87, green is 499 % 256 = 243,
    // and blue is 298,901 % 256 = 149.
    ASSERT_TRUE(dib.GetPixel24(599, 499, pixel));
    // The stored order: blue, green, red.
    EXPECT_EQ(pixel, uint32_t((599 * 499) % 256) << 16 | uint32_t(499 % 256) << 8 | uint32_t(599 % 256));

    // Written from the spill file, read back into it: the same record.
    const std::string record = Write(*image);
    // The BMP appears whole inside the record, so writing streams the spilled bytes out as they
    // are.
    EXPECT_NE(record.find(bmp), std::string::npos);
    std::unique_ptr<CImage> back = Read<CImage>(record);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Dib().Data(), bmp);
    EXPECT_EQ(Write(*back), record);
    // Reading the record back spilled a second copy, so the count stands two BMP sizes above the
    // baseline: one for image and one for back.
    EXPECT_EQ(SpilledBytes::InUse(), before + 2 * bmp.size());

    // A copy shares the spilled bytes; changing it changes only the copy.
    CDibmap copy = back->Dib();
    // Copying the bitmap shares the spill space, so the count does not move.
    EXPECT_EQ(SpilledBytes::InUse(), before + 2 * bmp.size());
    ASSERT_TRUE(copy.MirrorHorizontally());
    EXPECT_EQ(copy.Image().convertToFormat(QImage::Format_RGB32), img.mirrored(true, false));
    // Mirroring the copy leaves the bytes held by back unchanged.
    EXPECT_EQ(back->Dib().Data(), bmp);

    back.reset();
    image.reset();
    // With image and back released, the count returns to the baseline.
    EXPECT_EQ(SpilledBytes::InUse(), before);
}
