// The reader's defaults and the formatting it maps, case by case.
#include "import/common/import_units.h"
#include "rtf_support.h"

namespace mirel::test {
namespace {

struct CharacterCase {
    const char* name;
    const char* rtf;
    const char* text; // UTF-8 of the run looked at
    const char* face; // UTF-8
    // `sizeCode` is compared in whole points, while `\fs` counts half-points: `\fs24` gives 12,
    // and `\fs21` (10.5 pt) gives 11 because halves round up.
    int sizeCode;
    // Red sits in the low byte and blue in the high byte, as the cases show: `\red255` gives
    // 0x0000FF and `\blue255` gives 0xFF0000. Index 0 of the colour table and any index past its
    // end both give 0.
    uint32_t color;
    // 400 for plain text and 700 under `\b`; `\b0` returns to 400.
    int weight;
    // The last three fields default to 0, so most rows only list the face, size, colour and
    // weight.
    int italic = 0;
    int underline = 0;
    // 1 under `\super`, 2 under `\sub`, 0 otherwise.
    int senType = 0;
};

// Each entry becomes one test instance named after its first field. Names must stay unique and use
// only letters, digits and underscores.
const CharacterCase kCharacterCases[] = {
    { "Defaults", "{\\rtf1 abc}", "abc", "宋体", 12, 0, 400 },
    { "OddHalfPointsRoundUp", "{\\rtf1\\fs21 abc}", "abc", "宋体", 11, 0, 400 },
    { "BareSizeIsTwelvePoints", "{\\rtf1\\fs40\\fs abc}", "abc", "宋体", 12, 0, 400 },
    { "ColourTableAutoAndBlack",
        "{\\rtf1{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\\cf1 abc\\cf2 red}", "abc", "宋体", 12, 0,
        400 },
    { "ColourTableRed", "{\\rtf1{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\\cf1 abc\\cf2 red}", "red",
        "宋体", 12, 0x0000FF, 400 },
    // Entries are not merged: a repeated colour keeps the indices after it.
    { "ColourIndicesAfterARepeat",
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf3 blue}",
        "blue", "宋体", 12, 0xFF0000, 400 },
    { "ColourBeyondTheTableIsBlack", "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf9 x}", "x", "宋体", 12, 0, 400 },
    { "BoldItalicUnderline", "{\\rtf1\\b\\i\\ul bold}", "bold", "宋体", 12, 0, 700, 1, 1 },
    { "BoldOffAgain", "{\\rtf1\\b\\b0 thin}", "thin", "宋体", 12, 0, 400 },
    { "Subscript", "{\\rtf1 H{\\sub 2}O}", "2", "宋体", 12, 0, 400, 0, 0, 2 },
    { "Superscript", "{\\rtf1 x{\\super 2}}", "2", "宋体", 12, 0, 400, 0, 0, 1 },
    { "GroupRestoresFormat", "{\\rtf1{\\b\\fs48 big}small}", "small", "宋体", 12, 0, 400 },
    { "PlainResets", "{\\rtf1\\b\\fs48\\plain small}", "small", "宋体", 12, 0, 400 },
    { "FontTableFace",
        "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset134 \\'b7\\'c2\\'cb\\'ce_GB2312;}}\\f1 x}", "x",
        "仿宋_GB2312", 12, 0, 400 },
    { "DefaultFontFromDeff", "{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}} x}", "x", "Courier New", 12, 0,
        400 },
    { "EnglishNameOfAChineseFace", "{\\rtf1{\\fonttbl{\\f0\\fnil SimHei;}}\\f0 x}", "x", "黑体", 12, 0, 400 },
    { "FlatFontTable", "{\\rtf1{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman Times New Roman;}\\f1 x}", "x",
        "Times New Roman", 12, 0, 400 },
    { "UnknownFontKeepsTheDefault", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f7 x}", "x", "宋体", 12, 0, 400 },
    // Double-byte text takes the face and size given after \dbch.
    { "DoubleByteFace",
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f4\\fcharset134 \\'ba\\'da\\'cc\\'e5;}}\\f0\\fs24\\dbch\\af4\\afs44 "
        "\\u20013?}",
        "中", "黑体", 22, 0, 400 },
    { "SingleByteBesideDoubleByte",
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f4\\fcharset134 \\'ba\\'da\\'cc\\'e5;}}\\f0\\fs24\\dbch\\af4\\afs44 "
        "A\\u20013?}",
        "A", "Arial", 12, 0, 400 },
};

class CharacterFormat : public ::testing::TestWithParam<CharacterCase> { };

TEST_P(CharacterFormat, MapsToTheRun)
{
    const CharacterCase& c = GetParam();
    const Imported in = ImportRtf(c.rtf);
    // The outcome's message is streamed on failure, so a refused case reports why rather than just
    // failing.
    ASSERT_TRUE(in.result.outcome.ok()) << in.result.outcome.message;
    // The run looked at is the one holding `c.text`, so rows that share an RTF string, such as the
    // two colour-table cases, can check different runs of it.
    const FlowRun run = in.RunWith(c.text);
    // `faceName` is held as GBK bytes, so it is converted to UTF-8 before comparing it with the
    // literal.
    EXPECT_EQ(GbkToUtf8(run.attrs.faceName).text, c.face);
    EXPECT_EQ(run.attrs.sizeCode, c.sizeCode);
    EXPECT_EQ(run.attrs.color, c.color);
    EXPECT_EQ(run.attrs.weight, c.weight);
    EXPECT_EQ(run.attrs.italic, c.italic);
    EXPECT_EQ(run.attrs.underline, c.underline);
    EXPECT_EQ(run.attrs.senType, c.senType);
}

// The lambda turns each case's name into the test's suffix, for example
// `Rtf/CharacterFormat.MapsToTheRun/Defaults`.
INSTANTIATE_TEST_SUITE_P(Rtf, CharacterFormat, ::testing::ValuesIn(kCharacterCases),
    [](const auto& info) { return std::string(info.param.name); });

struct ParagraphCase {
    const char* name;
    const char* rtf;
    // 0 for left, and `\qj` also gives 0; 1 for centred, 2 for right.
    int alignment;
    // A positive value counts characters: `\fi420` at `\fs24` and `\fi640` at `\fs32` both give 2.
    // A negative value carries a length in document units instead: `\fi200` gives 200 × 254 / 1440
    // ≈ 35, stored as -35.
    int firstLineIndent;
    // Defaults to 2; only `\fahang` gives 0 in these cases.
    int verAlignment = 2;
};

const ParagraphCase kParagraphCases[] = {
    { "Defaults", "{\\rtf1 abc\\par}", 0, 0 },
    { "JustifiedIsLeft", "{\\rtf1\\qj abc\\par}", 0, 0 },
    { "Centred", "{\\rtf1\\qc abc\\par}", 1, 0 },
    { "Right", "{\\rtf1\\qr abc\\par}", 2, 0 },
    { "TwoCharacterIndent", "{\\rtf1\\fs24\\fi420 abc\\par}", 0, 2 },
    { "OtherIndentInUnits", "{\\rtf1\\fs24\\fi200 abc\\par}", 0, -35 },
    { "IndentOfTwoLargeCharacters", "{\\rtf1\\fs32\\fi640 abc\\par}", 0, 2 },
    { "PardResets", "{\\rtf1\\qc\\fi420 x\\par\\pard abc\\par}", 0, 0 },
    { "FontAlignmentHanging", "{\\rtf1\\fahang abc\\par}", 0, 0, 0 },
    { "LastParagraphWithoutPar", "{\\rtf1 x\\par\\qr abc}", 2, 0 },
};

class ParagraphFormat : public ::testing::TestWithParam<ParagraphCase> { };

TEST_P(ParagraphFormat, MapsToTheParagraph)
{
    const ParagraphCase& c = GetParam();
    const Imported in = ImportRtf(c.rtf);
    ASSERT_TRUE(in.result.outcome.ok());
    // Every case looks at "abc". In `PardResets` and `LastParagraphWithoutPar` it is the second
    // paragraph, so these cases check that `\pard` clears the earlier format and that text with no
    // closing `\par` still takes its paragraph's settings.
    const FlowRun run = in.RunWith("abc");
    EXPECT_EQ(run.para.alignment, c.alignment);
    EXPECT_EQ(run.para.firstLineIndent, c.firstLineIndent);
    EXPECT_EQ(run.para.verAlignment, c.verAlignment);
    // No case sets line spacing, so every case expects the same 20.
    EXPECT_EQ(run.para.lineSpace, 20);
}

INSTANTIATE_TEST_SUITE_P(Rtf, ParagraphFormat, ::testing::ValuesIn(kParagraphCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RtfDocument, ParagraphsKeepTheirOwnAttributesAndText)
{
    // Paragraph properties carry across `\par` until `\pard`. So "Body two" keeps `\fi420` from
    // "Body one", while the `\pard` after "Title" drops its `\qc`.
    const Imported in = ImportRtf("{\\rtf1\\qc Title\\par\\pard\\fi420 Body one\\par Body two\\par}");
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_EQ(in.PlainText(), "Title\nBody one\nBody two\n");
    EXPECT_EQ(in.RunWith("Title").para.alignment, 1);
    EXPECT_EQ(in.RunWith("Body one").para.firstLineIndent, 2);
    EXPECT_EQ(in.RunWith("Body two").para.firstLineIndent, 2);
}

struct PageCase {
    const char* name;
    const char* rtf;
    // Sizes are in document units of 254 per inch, which is 1440 twips.
    int width, height, left, top, right, bottom;
};

// 11906 twips × 254 / 1440 ≈ 2100 and 16838 gives 2970. Margins of 1800 twips give 317 (317.5 cut
// down) and 1440 gives 254. `\pgwsxn` and `\pghsxn` give a landscape 2970 × 2100. Margins of 6000
// + 6000 twips exceed the 11906-twip width, so the form's own 200s stand.
const PageCase kPageCases[] = {
    { "A4", "{\\rtf1\\paperw11906\\paperh16838 x}", 2100, 2970, 200, 200, 200, 200 },
    { "Margins", "{\\rtf1\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440 x}", 2100, 2970, 317,
        254, 317, 254 },
    { "SectionSizeOfTheFirstSection", "{\\rtf1\\sectd\\pgwsxn16838\\pghsxn11906 x}", 2970, 2100, 200, 200, 200, 200 },
    { "MarginsLeavingNoRoomAreNotTaken", "{\\rtf1\\paperw11906\\margl6000\\margr6000 x}", 2100, 2970, 200, 200, 200,
        200 },
    { "NoPageKeepsTheWorkForms", "{\\rtf1 x}", 2100, 2970, 200, 200, 200, 200 },
};

class PageSetup : public ::testing::TestWithParam<PageCase> { };

TEST_P(PageSetup, GoesToTheWorkForm)
{
    const PageCase& c = GetParam();
    const Imported in = ImportRtf(c.rtf);
    ASSERT_TRUE(in.result.outcome.ok());
    const CWorkForm& wf = in.Form();
    EXPECT_EQ(wf.pageWidth, c.width);
    EXPECT_EQ(wf.pageHeight, c.height);
    EXPECT_EQ(wf.marginLeft, c.left);
    EXPECT_EQ(wf.marginTop, c.top);
    EXPECT_EQ(wf.marginRight, c.right);
    EXPECT_EQ(wf.marginBottom, c.bottom);
    // The columns follow the page.
    const CTextObj* column = wf.GetPage(0)->TextColumns().front().get();
    // The first column must follow the margins. In the Margins case it runs from 317 to 2100 − 317
    // = 1783.
    EXPECT_EQ(column->GetRect().left, c.left);
    EXPECT_EQ(column->GetRect().right, c.width - c.right);
}

INSTANTIATE_TEST_SUITE_P(
    Rtf, PageSetup, ::testing::ValuesIn(kPageCases), [](const auto& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    const char* rtf;
    const char* text; // UTF-8 of the body, a paragraph a line
    // The number of characters with no GBK form, each shown as '?'; 0 unless a case says
    // otherwise.
    std::size_t lost = 0;
};

const TextCase kTextCases[] = {
    { "EscapedGbkPairs", "{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}", "中文" },
    { "GbkByFontCharset", "{\\rtf1{\\fonttbl{\\f0\\fcharset134 x;}}\\f0 \\'d6\\'d0}", "中" },
    { "RawGbkWithBackslashTrailByte", "{\\rtf1\\ansicpg936 \xCA\x5C\xBA\xC3}", "蔦好" },
    { "UnicodeWithFallback", "{\\rtf1\\uc1\\u20013?\\u25991?}", "中文" },
    { "UnicodeWithTwoByteFallback", "{\\rtf1\\uc2\\u20013\\'d6\\'d0 x}", "中 x" },
    { "NegativeUnicode", "{\\rtf1\\u-28024?}", "銈" },
    { "UnicodeFallbackEndsWithTheGroup", "{\\rtf1{\\uc3\\u20013}abc}", "中abc" },
    { "WesternCodePage", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", "café" },
    { "WindowsQuotes", "{\\rtf1\\ansi \\'93x\\'94}", "“x”" },
    { "CharacterNotInGbk", "{\\rtf1\\u3585?x}", "?x", 1 },
    { "Escapes", "{\\rtf1 a\\\\b\\{c\\}d}", "a\\b{c}d" },
    { "NamedCharacters", "{\\rtf1\\ldblquote x\\rdblquote\\emdash\\tab y}", "“x”—\ty" },
    { "HiddenText", "{\\rtf1 a{\\v hidden}b}", "ab" },
    { "LineBreaksInTheFileAreNotText", "{\\rtf1 ab\r\ncd}", "abcd" },
    { "EscapedLineEndIsAParagraph", "{\\rtf1 ab\\\ncd}", "ab\ncd" },
    { "JapaneseCodePage", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 x;}}\\f0 \\'93\\'fa}", "日" },
};

class TextDecoding : public ::testing::TestWithParam<TextCase> { };

TEST_P(TextDecoding, GivesTheCharacters)
{
    const TextCase& c = GetParam();
    const Imported in = ImportRtf(c.rtf);
    ASSERT_TRUE(in.result.outcome.ok());
    std::string text = in.PlainText();
    // Each `\par` leaves a '\n', so only trailing ones are trimmed. Inner ones stay, as
    // `EscapedLineEndIsAParagraph` needs.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(in.result.stats.lostCharacters, c.lost);
}

INSTANTIATE_TEST_SUITE_P(
    Rtf, TextDecoding, ::testing::ValuesIn(kTextCases), [](const auto& info) { return std::string(info.param.name); });

TEST(RtfDocument, TextIsAppendedAndLaidOut)
{
    const Imported in = ImportRtf("{\\rtf1 abc}");
    ASSERT_TRUE(in.result.outcome.ok());
    const CTextObj* column = in.Form().GetPage(0)->TextColumns().front().get();
    // After import the column must already be laid out, with no layout left pending.
    EXPECT_FALSE(column->NeedsLayout());
    EXPECT_EQ(in.PlainText(), "abc");
}

TEST(RtfDocument, ManyParagraphsFlowOntoNewPages)
{
    std::string rtf = "{\\rtf1 ";
    // 400 short paragraphs must spread over more than five pages, and the last one must arrive
    // whole.
    for (int i = 0; i < 400; ++i)
        rtf += "Paragraph " + std::to_string(i) + "\\par ";
    rtf += "}";
    const Imported in = ImportRtf(rtf);
    ASSERT_TRUE(in.result.outcome.ok());
    EXPECT_GT(in.Form().PageCount(), 5);
    EXPECT_NE(in.PlainText().find("Paragraph 399\n"), std::string::npos);
}

} // namespace
} // namespace mirel::test
