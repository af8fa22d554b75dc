// RTF as older and stranger writers leave it: no font table, unknown
// destinations, list numbers for older readers, two versions of a name,
// pictures given twice, fields, shapes, headers and footers.
#include "rtf_support.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace mirel::test {
namespace {

// A small picture saved by Qt in the format (PNG, JPG, BMP), as hexadecimal text.
std::string PictureHex(const char* format, int w = 40, int h = 20)
{
    // A 40 × 20 red image with a blue top-left quarter, saved into memory in the given format.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter(&image).fillRect(0, 0, w / 2, h / 2, Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    if (std::string_view(format) == "BMP")
        bytes.remove(0, 14); // a device-independent bitmap has no file header
    // RTF pictures are written as hexadecimal text, so the bytes are returned that way.
    return bytes.toHex().toStdString();
}

TEST(RtfMessy, NoFontTableAtAll)
{
    // `\f3` with no font table leaves the default face 宋体, and `\fs28` gives 14 points.
    const Imported in = ImportRtf("{\\rtf1\\f3\\fs28 plain words\\par}");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(GbkToUtf8(in.RunWith("plain").attrs.faceName).text, "宋体");
    EXPECT_EQ(in.RunWith("plain").attrs.sizeCode, 14);
}

TEST(RtfMessy, DestinationsTheReaderDoesNotKnowAreSkipped)
{
    // Unknown `\*` destinations, info, stylesheet, theme data, latent styles, header, footer and
    // footnote are all dropped, so only the body text remains.
    const Imported in = ImportRtf("{\\rtf1{\\*\\generator Writer 9;}{\\*\\mystery text {nested} more}"
                                  "{\\info{\\title The title}{\\author Someone}}{\\stylesheet{\\s0 Normal;}}"
                                  "{\\*\\themedata 0123}{\\*\\latentstyles\\lsdstimax371{\\lsdlockedexcept x;}}"
                                  "{\\header Header text\\par}{\\footer Footer text\\par}{\\footnote a note}"
                                  "Body\\par}");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(in.PlainText(), "Body\n");
}

TEST(RtfMessy, ListNumbersWrittenForOlderReadersAreKept)
{
    // The list table and the `\*\pn` group add nothing, but the `\pntext` and `\listtext` results
    // are kept as text, tabs included.
    const Imported in
        = ImportRtf("{\\rtf1{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0{\\leveltext \\'02\\'00.;}}}}"
                    "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}First\\par"
                    "{\\listtext 2.\\tab}Second\\par}");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(in.PlainText(), "1.\tFirst\n2.\tSecond\n");
}

TEST(RtfMessy, OnlyTheUnicodeVersionOfATwoVersionGroupIsRead)
{
    const Imported in
        = ImportRtf("{\\rtf1{\\fonttbl{\\upr{\\f0\\fcharset0 ???;}{\\*\\ud{\\f0\\fcharset0 \\u40657?\\u20307?;}}}}"
                    "{\\upr{ansi version}{\\*\\ud{unicode \\u20013?}}}\\f0 x}");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(in.PlainText(), "unicode 中x");
    EXPECT_EQ(GbkToUtf8(in.RunWith("x").attrs.faceName).text, "黑体");
}

TEST(RtfMessy, APictureGivenTwiceIsTakenOnce)
{
    const std::string png = PictureHex("PNG");
    // A metafile given as the fallback for readers without shape pictures; the picture count shows
    // it is not taken as a second picture.
    const std::string wmfFallback = "0100090000036e00000000004500000000000300000000000000";
    const Imported in = ImportRtf("{\\rtf1 a{\\*\\shppict{\\pict\\picwgoal600\\pichgoal300\\pngblip " + png
        + "}}{\\nonshppict{\\pict\\wmetafile8\\picw100\\pich50 " + wmfFallback + "}}b}");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(in.Pictures(), 1);
    EXPECT_EQ(in.PlainText(), "ab");
}

struct PictureCase {
    const char* name;
    std::string rtf;
    // A `\picwgoal` of 1440 twips, one inch, gives 254 units.
    int width, height; // document units
};

// The cases are built in a function because the picture hex only exists once Qt has made it at run
// time.
std::vector<PictureCase> PictureCases()
{
    // In the JPEG case, `\picscalex50` halves 1440 twips to 720, giving 127, and `\picscaley200`
    // doubles 720 to 1440, giving 254.
    return {
        { "PngAtItsGoalSize", "{\\pict\\picwgoal1440\\pichgoal720\\pngblip " + PictureHex("PNG") + "}", 254, 127 },
        { "JpegScaled",
            "{\\pict\\picwgoal1440\\pichgoal720\\picscalex50\\picscaley200\\jpegblip " + PictureHex("JPG") + "}", 127,
            254 },
        { "DeviceIndependentBitmap", "{\\pict\\picwgoal2880\\pichgoal1440\\dibitmap0 " + PictureHex("BMP") + "}", 508,
            254 },
        { "BinaryData",
            [] {
                // This case sends the picture as raw bytes after `\bin`, with their exact count.
                // The reader must take those bytes as they are, without reading them as hex or
                // braces.
                const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(PictureHex("PNG")));
                return "{\\pict\\picwgoal1440\\pichgoal720\\pngblip\\bin" + std::to_string(bytes.size()) + " "
                    + bytes.toStdString() + "}";
            }(),
            254, 127 },
    };
}

class RtfPicture : public ::testing::TestWithParam<PictureCase> { };

TEST_P(RtfPicture, IsCarriedInTheTextAtItsSize)
{
    const PictureCase& c = GetParam();
    const Imported in = ImportRtf("{\\rtf1 before" + c.rtf + "after}");
    ASSERT_TRUE(in.result.outcome.ok());
    ASSERT_EQ(in.Pictures(), 1);
    EXPECT_EQ(in.result.stats.pictures, 1);
    const CBasicObj* picture = nullptr;
    const std::vector<FlowRun> runs = in.Runs();
    // The picture travels in the text as an object run; the last such run is the one checked.
    for (const FlowRun& run : runs)
        if (run.object)
            picture = run.object.get();
    ASSERT_NE(picture, nullptr);
    const auto* image = DynamicCast<CFrameImage>(picture);
    ASSERT_NE(image, nullptr);
    // Every format, the DIB included, must end up as a bitmap.
    EXPECT_TRUE(image->Dib().IsBitmap());
    EXPECT_EQ(image->GetRect().right - image->GetRect().left, c.width);
    EXPECT_EQ(image->GetRect().bottom - image->GetRect().top, c.height);
    // The picture adds no characters to the plain text.
    EXPECT_EQ(in.PlainText(), "beforeafter");
}

INSTANTIATE_TEST_SUITE_P(Rtf, RtfPicture, ::testing::ValuesIn(PictureCases()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtfMessy, PictureOfAShapeAndTextOfATextBox)
{
    const std::string png = PictureHex("PNG");
    // The first shape's picture comes from its `pib` property, and its `\shprslt` fallback is
    // dropped. The second shape's `\shptxt` becomes text, including its paragraph break.
    const Imported in = ImportRtf("{\\rtf1 a{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright1000\\shpbottom500"
                                  "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip "
        + png
        + "}}}}{\\shprslt fallback}}"
          "{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt In the box\\par}}}b}");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(in.Pictures(), 1);
    EXPECT_EQ(in.PlainText(), "aIn the box\nb");
}

TEST(RtfMessy, FieldsShowTheirResult)
{
    // Only each field's `\fldrslt` shows; the `\fldinst` instructions are dropped.
    const Imported in = ImportRtf("{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link text}} and "
                                  "page {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}}");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(in.PlainText(), "see link text and page 3");
}

TEST(RtfMessy, AnEmbeddedObjectShowsItsPicture)
{
    // The object's class and data are skipped, and the picture in `\result` is taken as the
    // object's picture.
    const Imported in
        = ImportRtf("{\\rtf1 a{\\object\\objemb{\\*\\objclass Excel.Sheet.8}{\\*\\objdata 0105000002000000}"
                    "{\\result{\\pict\\picwgoal1440\\pichgoal720\\pngblip "
            + PictureHex("PNG") + "}}}b}");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(in.Pictures(), 1);
    EXPECT_EQ(in.PlainText(), "ab");
}

TEST(RtfMessy, RawChineseUnderAChineseFont)
{
    // Old Chinese writers put GBK bytes in the file without escapes.
    const Imported in = ImportRtf("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \xCB\xCE\xCC\xE5;}}"
                                  "\\f0 \xD6\xD0\xCE\xC4\\par}");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(in.PlainText(), "中文\n");
    EXPECT_EQ(GbkToUtf8(in.RunWith("中文").attrs.faceName).text, "宋体");
}

TEST(RtfMessy, MacintoshAndOldWordHabits)
{
    // \mac code page, \pard inside groups, \plain without \deff, \chpgn.
    const Imported in = ImportRtf("{\\rtf1\\mac\\deff0{\\fonttbl\\f0\\fswiss Geneva;}{\\pard\\qc\\plain Centre\\par}"
                                  "\\pard\\chpgn Left\\par}");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(in.PlainText(), "Centre\nLeft\n");
    // Only the centred paragraph is checked for alignment. "Left" must still take Geneva from the
    // flat font table after `\plain` and `\chpgn`.
    EXPECT_EQ(in.RunWith("Centre").para.alignment, 1);
    EXPECT_EQ(GbkToUtf8(in.RunWith("Left").attrs.faceName).text, "Geneva");
}

} // namespace
} // namespace mirel::test

namespace mirel::test {
namespace {

TEST(RtfMessy, RowDefinitionsGivenAgainAfterTheCells)
{
    // Newer word processors repeat a row's definition in a group after its
    // cells, just before \row.
    const std::string def
        = "\\trowd\\irow0\\irowband0\\ltrrow\\trgaph108\\trleft-108\\clvertalt\\clbrdrt\\brdrs\\brdrw4"
          "\\clbrdrr\\brdrs\\brdrw4\\cellx4261\\clvertalt\\clbrdrr\\brdrs\\brdrw4\\cellx8522";
    const Imported in = ImportRtf(
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f13\\fbidi\\fnil\\fcharset134\\fprq2{\\*\\panose "
        "02010600030101010101}\\'cb\\'ce\\'cc\\'e5{\\*\\falt SimSun};}}\\ltrrow"
        + def
        + "\\pard\\plain\\ltrpar\\ql\\intbl\\wrapdefault{\\rtlch\\fcs1\\af13\\ltrch\\fcs0\\f13\\hich\\af13\\dbch\\af13"
          "\\loch\\f13 \\'d6\\'d0\\cell}{B\\cell}\\pard\\plain\\ltrpar\\intbl{\\insrsid1 "
        + def + "\\row}\\pard\\plain\\ltrpar\\ql{\\f13 after}\\par}");
    ASSERT_TRUE(in.result.outcome.ok());
    ASSERT_EQ(in.Tables().size(), 1u);
    const CTableFrame& t = *in.Tables().front();
    EXPECT_EQ(t.CellCount(), 2);
    // The cell's text comes from escaped GBK bytes under `\f13`, and its face from the `\f13`
    // entry.
    EXPECT_EQ(GbkToUtf8(t.CellAt(0, 0)->PlainText()).text, "中");
    EXPECT_EQ(GbkToUtf8(t.CellAt(0, 0)->GetRow(0)->GetSentence(0)->Attributes().faceName).text, "宋体");
    EXPECT_EQ(t.CellAt(0, 0)->Attributes().verAlignment, 0);
    // The row spans from `\trleft-108` to `\cellx8522`, which is 8630 twips; 8630 × 254 / 1440 =
    // 1522 units with integer division.
    EXPECT_EQ(t.CellAt(0, 1)->GetRect().right - t.CellAt(0, 0)->GetRect().left, 8630 * 254 / 1440);
    EXPECT_NE(in.PlainText().find("after"), std::string::npos);
}

TEST(RtfMessy, WordPadFile)
{
    // WordPad's spacing words (`\sa`, `\sl`, `\slmult`) must not stop the import, and `\fs22`
    // gives 11 points.
    const Imported in = ImportRtf(
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\nouicompat\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}}\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang2052\\'d6\\'d0\\'ce\\'c4\\par\r\n}\r\n\0");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(in.PlainText(), "中文\n");
    EXPECT_EQ(in.RunWith("中文").attrs.sizeCode, 11);
}

} // namespace
} // namespace mirel::test
