// Hostile input: the reader opens what it can within its bounds, or
// refuses with the system's message; it never crashes, hangs or allocates
// without limit.
#include "import/common/table_builder.h"
#include "rtf_support.h"

#include <functional>

namespace mirel::test {
namespace {

// `reserve` sizes the buffer once for all n pieces, so the 200000-brace inputs are built without
// repeated regrowth.
std::string Repeat(std::string_view piece, int n)
{
    std::string s;
    s.reserve(piece.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s += piece;
    return s;
}

// One hostile input. `make` builds the bytes when the test runs, `opens` says whether the import
// must succeed, `mustHold` is text the shown document must contain, and `check` adds the case's
// own assertions.
struct HostileCase {
    const char* name;
    std::function<std::string()> make;
    bool opens; // false: refused with "打开文档失败。"
    // An empty `mustHold` matches any text, since `find("")` returns 0.
    const char* mustHold; // UTF-8 text the document must show, or ""
    // Left as an empty `std::function` unless the case supplies one.
    std::function<void(const Imported&)> check = {};
};

// `DeepNesting` must report skipped groups yet keep "top end". `TooManyClosingBraces` must keep
// "b" after the stray closers. `HugeBinLength` claims far more bytes than follow, and "a" must
// survive. `BinSkipsBraces` checks that the three bytes taken by `\bin3` include braces, which
// must not change the nesting.
const HostileCase kCases[] = {
    { "NotRtf", [] { return std::string("PK\x03\x04 not rtf"); }, false, "" },
    { "Empty", [] { return std::string(); }, false, "" },
    { "OnlyTheHeader", [] { return std::string("{\\rtf"); }, true, "" },
    { "TruncatedInAGroup", [] { return std::string("{\\rtf1 kept{\\b bold"); }, true, "keptbold" },
    { "TruncatedInAPicture", [] { return std::string("{\\rtf1 kept{\\pict\\pngblip 89504e47"); }, true, "kept" },
    { "TruncatedInAnEscape", [] { return std::string("{\\rtf1 kept\\'d"); }, true, "kept" },
    { "TooManyClosingBraces", [] { return std::string("{\\rtf1 a}}}}} b}"); }, true, "a b" },
    { "DeepNesting", [] { return "{\\rtf1 top" + Repeat("{", 200000) + "deep" + Repeat("}", 200000) + " end}"; }, true,
        "top end", [](const Imported& in) { EXPECT_GT(in.result.stats.skippedGroups, 0); } },
    { "DeepNestingNeverClosed", [] { return "{\\rtf1 top" + Repeat("{\\b ", 100000); }, true, "top" },
    { "HugeBinLength", [] { return std::string("{\\rtf1 a{\\pict\\bin999999999999 xyz}b}"); }, true, "a" },
    { "NegativeBinLength", [] { return std::string("{\\rtf1 a\\bin-5 b}"); }, true, "ab" },
    { "BinSkipsBraces", [] { return std::string("{\\rtf1 a{\\*\\unknown\\bin3 }}{}b}"); }, true, "ab" },
    { "LongControlWord", [] { return "{\\rtf1 \\" + Repeat("x", 100000) + " a}"; }, true, "a" },
    { "HugeParameter", [] { return std::string("{\\rtf1\\fs99999999999999999999 a\\fi-99999999999 b\\par}"); }, true,
        "ab" },
    { "HugePageSize", [] { return std::string("{\\rtf1\\paperw2147483647\\paperh-5\\margl99999999 a}"); }, true, "a",
        [](const Imported& in) {
            // A `\paperw` at the int maximum and a negative `\paperh` are both rejected, leaving
            // the 2100 × 2970 page.
            EXPECT_EQ(in.Form().pageWidth, 2100);
            EXPECT_EQ(in.Form().pageHeight, 2970);
        } },
    { "ManyCellDefinitions", [] { return "{\\rtf1\\trowd" + Repeat("\\cellx10", 5000) + "\\intbl a\\cell\\row}"; },
        true, "a",
        [](const Imported& in) {
            ASSERT_EQ(in.Tables().size(), 1u);
            // 5000 `\cellx` definitions in one row are capped at `kMaxCellsPerRow`.
            EXPECT_LE(in.Tables().front()->CellCount(), import::kMaxCellsPerRow);
        } },
    { "ManyCellsInARow", [] { return "{\\rtf1\\trowd\\cellx100\\intbl" + Repeat(" x\\cell", 5000) + "\\row}"; }, true,
        "",
        [](const Imported& in) {
            ASSERT_EQ(in.Tables().size(), 1u);
            EXPECT_LE(in.Tables().front()->CellCount(), import::kMaxCellsPerRow);
        } },
    { "ManyRows",
        [] { return "{\\rtf1" + Repeat("\\trowd\\trrh-200\\cellx500\\intbl r\\cell\\row", 20000) + "\\pard end}"; },
        true, "end",
        [](const Imported& in) {
            // Continued by new tables before any row lies beyond a table's reach.
            ASSERT_GT(in.Tables().size(), 1u);
            // Under RTF's rule a negative `\trrh` is an exact height, so each of the 20000 rows is
            // 200 twips. Every table must stay under `kSizeLimit` tall, and the sum over all
            // tables must reach 20000, so no row is lost where one table ends and the next begins.
            int cells = 0;
            for (const CTableFrame* t : in.Tables()) {
                cells += t->CellCount();
                EXPECT_LT(t->GetRect().bottom - t->GetRect().top, CTableFrame::kSizeLimit);
            }
            EXPECT_EQ(cells, 20000);
        } },
    { "CellsBeyondTheTablesReach",
        [] { return std::string("{\\rtf1\\trowd\\cellx1000\\cellx999999\\intbl a\\cell b\\cell\\row}"); }, true, "a",
        [](const Imported& in) {
            ASSERT_EQ(in.Tables().size(), 1u);
            // `\cellx999999` lies beyond what a table can span, so only the first cell is built.
            EXPECT_EQ(in.Tables().front()->CellCount(), 1);
        } },
    { "CellBoundariesBackwards",
        [] {
            return std::string("{\\rtf1\\trowd\\cellx3000\\cellx1000\\cellx-50\\intbl a\\cell b\\cell c\\cell\\row}");
        },
        true, "",
        [](const Imported& in) {
            ASSERT_EQ(in.Tables().size(), 1u);
            // Boundaries that run backwards or go negative still give one cell each, three in all.
            EXPECT_EQ(in.Tables().front()->CellCount(), 3);
        } },
    { "RowWithoutCells", [] { return std::string("{\\rtf1\\trowd\\row\\row\\cell a}"); }, true, "a" },
    { "MergeContinuedWithoutStart",
        [] { return std::string("{\\rtf1\\trowd\\clvmrg\\clmrg\\cellx1000\\intbl a\\cell\\row}"); }, true, "",
        [](const Imported& in) { EXPECT_EQ(in.Tables().size(), 1u); } },
    { "ManyFonts", [] { return "{\\rtf1{\\fonttbl" + Repeat("{\\f1 x;}{\\f2 y;}", 50000) + "}\\f2 a}"; }, true, "a" },
    { "ManyFontNumbers",
        [] {
            // 40000 font entries without braces, each with its own number.
            std::string s = "{\\rtf1{\\fonttbl";
            for (int i = 0; i < 40000; ++i)
                s += "\\f" + std::to_string(i) + " F;";
            return s + "}a}";
        },
        true, "a" },
    { "LongFaceName", [] { return "{\\rtf1{\\fonttbl{\\f0 " + Repeat("\xD6\xD0", 100000) + ";}}\\f0 a}"; }, true, "a",
        [](const Imported& in) { EXPECT_LE(in.RunWith("a").attrs.faceName.size(), 256u); } },
    { "ManyColours", [] { return "{\\rtf1{\\colortbl" + Repeat("\\red1;", 100000) + "}\\cf99999 a}"; }, true, "a" },
    { "PictureOfGarbage", [] { return std::string("{\\rtf1 a{\\pict\\pngblip 0123456789abcdefzz}b}"); }, true, "ab",
        [](const Imported& in) {
            // Hex containing non-hex digits yields no picture and is counted in `droppedPictures`.
            EXPECT_EQ(in.Pictures(), 0);
            EXPECT_EQ(in.result.stats.droppedPictures, 1);
        } },
    { "DibWithBadHeader", [] { return "{\\rtf1 a{\\pict\\dibitmap0 " + Repeat("ff", 60) + "}b}"; }, true, "ab" },
    { "MetafileOfGarbage", [] { return "{\\rtf1 a{\\pict\\wmetafile8\\picw100\\pich100 " + Repeat("00", 30) + "}b}"; },
        true, "ab" },
    { "PictureInsideAPicture", [] { return std::string("{\\rtf1 a{\\pict{\\pict\\pngblip 00}\\pngblip 00}b}"); }, true,
        "ab" },
    { "UnicodeSkipBeyondTheText", [] { return std::string("{\\rtf1\\uc99999\\u20013 abcdef}"); }, true, "中" },
    { "ZeroBytesAndControlCharacters", [] { return std::string("{\\rtf1 a\0\x01\x16 b}", 14); }, true, "a b" },
};

class RtfHostile : public ::testing::TestWithParam<HostileCase> { };

TEST_P(RtfHostile, OpensWhatItCanOrRefuses)
{
    const HostileCase& c = GetParam();
    const std::string data = c.make();
    const Imported in = ImportRtf(data);
    // A refused input must give exactly the system's open-failure message, with nothing else to
    // check.
    if (!c.opens) {
        EXPECT_FALSE(in.result.outcome.ok());
        EXPECT_EQ(in.result.outcome.message, "打开文档失败。");
        return;
    }
    ASSERT_TRUE(in.result.outcome.ok()) << in.result.outcome.message;
    std::string shown;
    // Newlines and tabs are dropped so that `mustHold` can span paragraph breaks, as "a b" does
    // after the stray braces.
    for (char ch : in.PlainText())
        if (ch != '\n' && ch != '\t')
            shown += ch;
    EXPECT_NE(shown.find(c.mustHold), std::string::npos) << shown.substr(0, 200);
    // Laid out: nothing waits.
    for (const auto& column : in.Form().GetPage(0)->TextColumns())
        EXPECT_FALSE(column->NeedsLayout());
    // Only cases that supply a `check` run it; calling an empty `std::function` would throw.
    if (c.check)
        c.check(in);
}

INSTANTIATE_TEST_SUITE_P(
    Rtf, RtfHostile, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace mirel::test
