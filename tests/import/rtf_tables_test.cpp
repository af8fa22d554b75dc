// Tables: rows, cells, merged cells, heights, lines, and what follows them.
#include "import/common/import_units.h"
#include "rtf_support.h"

namespace mirel::test {
namespace {

using import::TwipsToUnits;

// Builds one RTF table row. It starts with \trowd, then the row's defining words (cell right edges
// in twips, heights, merges, borders), then a paragraph marked as in a table, then each cell's
// text closed by \cell, and \row at the end. The space after \cell and \row ends the control word,
// so cell text or following text that starts with a letter is not read as part of its name.
std::string Row(const std::string& defs, const std::vector<std::string>& cells)
{
    std::string r = "\\trowd" + defs + "\\pard\\intbl ";
    for (const std::string& c : cells)
        r += c + "\\cell ";
    return r + "\\row ";
}

// Both rows put right edges at 2000, 4000 and 7000 twips, so they form one 2×3 table. Cell (0,1)
// starts where the first cell ends (2000), and the last cell ends at 7000, both converted with
// TwipsToUnits. The text before and after must stay outside the table.
TEST(RtfTables, RowsAndCellsAtTheirBoundaries)
{
    const std::string rtf = "{\\rtf1 Before\\par " + Row("\\cellx2000\\cellx4000\\cellx7000", { "A1", "B1", "C1" })
        + Row("\\cellx2000\\cellx4000\\cellx7000", { "A2", "B2", "C2" }) + "\\pard After\\par}";
    const Imported in = ImportRtf(rtf);
    ASSERT_TRUE(in.result.outcome.ok());
    ASSERT_EQ(in.Tables().size(), 1u);
    const CTableFrame& t = *in.Tables().front();
    EXPECT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.ColumnCount(), 3);
    EXPECT_EQ(t.CellCount(), 6);
    EXPECT_EQ(t.CellAt(0, 1)->GetRect().left, TwipsToUnits(2000));
    EXPECT_EQ(t.CellAt(0, 2)->GetRect().right, TwipsToUnits(7000));
    EXPECT_EQ(GbkToUtf8(t.CellAt(1, 2)->PlainText()).text, "C2");
    // The text around the table stays in its place, the table in a
    // paragraph of its own.
    EXPECT_EQ(in.PlainText(), "Before\n\nA1\tB1\tC1\t\nA2\tB2\tC2\t\n\nAfter\n");
    // The import's statistics count the two rows as a single table.
    EXPECT_EQ(in.result.stats.tables, 1);
}

// One row-height case: the case name, the \trrh word put first in the row definitions, and the
// cell height expected in model units.
struct HeightCase {
    const char* name;
    const char* trrh;
    int units;
};

// A negative \trrh asks for the exact height (‑400 gives 400 twips) and a positive one for a least
// height (600). Zero and a missing \trrh both give 480 twips. The single letter in the cell fits
// within every one of these heights.
const HeightCase kHeights[] = {
    { "Exact", "\\trrh-400", TwipsToUnits(400) },
    { "AtLeast", "\\trrh600", TwipsToUnits(600) },
    { "ZeroIsTheDefault", "\\trrh0", TwipsToUnits(480) },
    { "NoneIsTheDefault", "", TwipsToUnits(480) },
};

// Value-parameterized fixture: OfTheCells runs once for each entry of kHeights.
class RtfRowHeight : public ::testing::TestWithParam<HeightCase> { };

TEST_P(RtfRowHeight, OfTheCells)
{
    // A one-cell row, 2000 twips wide and holding "x", whose definitions begin with the case's
    // \trrh word.
    const Imported in = ImportRtf("{\\rtf1 " + Row(std::string(GetParam().trrh) + "\\cellx2000", { "x" }) + "}");
    ASSERT_EQ(in.Tables().size(), 1u);
    const Rect r = in.Tables().front()->GetCell(0)->GetRect();
    EXPECT_EQ(r.bottom - r.top, GetParam().units);
}

// The name generator turns each case's name into the test's suffix, so a failing case reads as,
// for example, OfTheCells/Exact.
INSTANTIATE_TEST_SUITE_P(
    Rtf, RtfRowHeight, ::testing::ValuesIn(kHeights), [](const auto& info) { return std::string(info.param.name); });

TEST(RtfTables, MergedCellsAreJoined)
{
    // A B B    (B merged across two columns)
    // C D E    (C merged down over two rows)
    // C F G
    const std::string rtf = "{\\rtf1 " + Row("\\cellx1000\\clmgf\\cellx2000\\clmrg\\cellx3000", { "A", "B", "" })
        + Row("\\clvmgf\\cellx1000\\cellx2000\\cellx3000", { "C", "D", "E" })
        + Row("\\clvmrg\\cellx1000\\cellx2000\\cellx3000", { "", "F", "G" }) + "}";
    const Imported in = ImportRtf(rtf);
    ASSERT_EQ(in.Tables().size(), 1u);
    const CTableFrame& t = *in.Tables().front();
    // The 3×3 grid has nine places; B and C each cover two of them, so 9 − 2 = 7 cells remain.
    EXPECT_EQ(t.CellCount(), 7);
    const CTableCell* b = t.CellAt(0, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GbkToUtf8(b->PlainText()).text, "B");
    // GridSpan is given as rows then columns: B spans one row and two columns, C two rows and one
    // column.
    EXPECT_EQ(t.SpanOfCell(b), (GridSpan { 1, 2 }));
    const CTableCell* c = t.CellAt(1, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(GbkToUtf8(c->PlainText()).text, "C");
    EXPECT_EQ(t.SpanOfCell(c), (GridSpan { 2, 1 }));
    EXPECT_EQ(t.CellAt(2, 0), nullptr); // covered by C
    // Cells that are not covered by a merge keep their own grid places, so G is still at (2,2).
    EXPECT_EQ(GbkToUtf8(t.CellAt(2, 2)->PlainText()).text, "G");
}

// The first row splits at 2000 twips and the second at 1000. The cell marked to merge down does
// not have the same edges as the cell above it, so no merge is made and all 2 + 2 = 4 cells are
// kept.
TEST(RtfTables, AMergeThatDoesNotLineUpStaysACellOfItsOwn)
{
    const std::string rtf = "{\\rtf1 " + Row("\\clvmgf\\cellx2000\\cellx4000", { "A", "B" })
        + Row("\\clvmrg\\cellx1000\\cellx4000", { "C", "D" }) + "}";
    const Imported in = ImportRtf(rtf);
    ASSERT_EQ(in.Tables().size(), 1u);
    EXPECT_EQ(in.Tables().front()->CellCount(), 4);
}

TEST(RtfTables, LinesOfTheCells)
{
    const std::string rtf = "{\\rtf1 "
        + Row("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrdb\\clbrdrr\\brdrdash\\cellx2000"
              "\\clbrdrr\\brdrnone\\cellx4000",
            { "a", "b" })
        + "}";
    const Imported in = ImportRtf(rtf);
    ASSERT_EQ(in.Tables().size(), 1u);
    const CTableFrame& t = *in.Tables().front();
    // The expected numbers are line styles as the model stores them after import. The first cell's
    // dashed right line and double bottom line come out as different values.
    EXPECT_EQ(t.CellAt(0, 0)->Attributes().rightLineStyle, 1);
    EXPECT_EQ(t.CellAt(0, 0)->Attributes().bottomLineStyle, 102);
    // The second cell asks only for no line on its right, and gets 5 on both its right and its
    // bottom. ATableWithoutLinesHasNoBorder shows 5 for a cell that asks for no lines at all.
    EXPECT_EQ(t.CellAt(0, 1)->Attributes().rightLineStyle, 5);
    EXPECT_EQ(t.CellAt(0, 1)->Attributes().bottomLineStyle, 5);
}

// A row with no border words: all four border flags of the table are zero, and the cell's lines
// take the same style 5 as a cell marked \brdrnone.
TEST(RtfTables, ATableWithoutLinesHasNoBorder)
{
    const Imported in = ImportRtf("{\\rtf1 " + Row("\\cellx2000", { "a" }) + "}");
    ASSERT_EQ(in.Tables().size(), 1u);
    const CTableFrame& t = *in.Tables().front();
    EXPECT_EQ(t.borderVisible, (std::array<int32_t, 4> { 0, 0, 0, 0 }));
    EXPECT_EQ(t.CellAt(0, 0)->Attributes().rightLineStyle, 5);
}

TEST(RtfTables, VerticalPlacementOfCellText)
{
    const Imported in = ImportRtf(
        "{\\rtf1 " + Row("\\clvertalt\\cellx1000\\clvertalb\\cellx2000\\cellx3000", { "a", "b", "c" }) + "}");
    ASSERT_EQ(in.Tables().size(), 1u);
    const CTableFrame& t = *in.Tables().front();
    // \clvertalt gives 0 and \clvertalb gives 2. The third cell has no placement word and reads 1.
    EXPECT_EQ(t.CellAt(0, 0)->Attributes().verAlignment, 0);
    EXPECT_EQ(t.CellAt(0, 1)->Attributes().verAlignment, 2);
    EXPECT_EQ(t.CellAt(0, 2)->Attributes().verAlignment, 1);
}

// Colour table entry 1 is red (255,0,0). The expected 0x0000FF shows that the model keeps red in
// the low byte. \b gives weight 700 and \qc gives paragraph alignment 1. The \par inside the cell
// splits its text into two paragraphs, which PlainText joins with CR LF.
TEST(RtfTables, CellTextKeepsItsFormatAndParagraphs)
{
    const Imported in = ImportRtf(
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}" + Row("\\cellx3000", { "\\qc\\cf1\\b one\\par two" }) + "}");
    ASSERT_EQ(in.Tables().size(), 1u);
    const CTableCell& cell = *in.Tables().front()->GetCell(0);
    EXPECT_EQ(GbkToUtf8(cell.PlainText()).text, "one\r\ntwo");
    const CSentence& first = *cell.GetRow(0)->GetSentence(0);
    EXPECT_EQ(first.Attributes().color, 0x0000FFu);
    EXPECT_EQ(first.Attributes().weight, 700);
    EXPECT_EQ(cell.GetRow(0)->Paragraph().alignment, 1);
}

// The first table's rows have edges {2000,4000} and {1000,3000,4000}. Their union
// 1000/2000/3000/4000 makes 4 grid columns, and 2 + 3 = 5 cells. The "between" paragraph ends that
// table, so the last row starts a second table. Even with \trleft-108, that table's cell starts at
// 0.
TEST(RtfTables, TwoTablesApartAndRowsOfDifferentWidths)
{
    const std::string rtf = "{\\rtf1 " + Row("\\cellx2000\\cellx4000", { "a", "b" })
        + Row("\\cellx1000\\cellx3000\\cellx4000", { "c", "d", "e" }) + "\\pard between\\par "
        + Row("\\trleft-108\\cellx2000", { "f" }) + "}";
    const Imported in = ImportRtf(rtf);
    ASSERT_EQ(in.Tables().size(), 2u);
    EXPECT_EQ(in.Tables()[0]->CellCount(), 5);
    EXPECT_EQ(in.Tables()[0]->ColumnCount(), 4);
    EXPECT_EQ(in.Tables()[1]->CellCount(), 1);
    EXPECT_EQ(in.Tables()[1]->GetCell(0)->GetRect().left, 0);
    EXPECT_NE(in.PlainText().find("between"), std::string::npos);
}

TEST(RtfTables, MoreTextCellsThanDefinitionsAreKept)
{
    // Only one \cellx is defined, but there are three \cell marks. The cells without a definition
    // are still made, so there are 3.
    const Imported in = ImportRtf("{\\rtf1\\trowd\\cellx2000\\pard\\intbl a\\cell b\\cell c\\cell\\row}");
    ASSERT_EQ(in.Tables().size(), 1u);
    EXPECT_EQ(in.Tables().front()->CellCount(), 3);
}

// The inner table (\itap2, \nestcell, \nestrow) does not become a table of its own. Tables() finds
// one table with one cell, and the nested cells' text ends up in that cell next to "outer".
TEST(RtfTables, NestedTablesKeepTheirTextInTheOuterCell)
{
    const Imported in = ImportRtf("{\\rtf1\\trowd\\cellx4000\\pard\\intbl outer\\par"
                                  "\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell"
                                  "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
                                  "{\\nonesttables\\par}\\pard\\intbl\\cell\\row}");
    ASSERT_EQ(in.Tables().size(), 1u);
    const CTableFrame& t = *in.Tables().front();
    EXPECT_EQ(t.CellCount(), 1);
    const std::string text = GbkToUtf8(t.GetCell(0)->PlainText()).text;
    EXPECT_NE(text.find("outer"), std::string::npos);
    EXPECT_NE(text.find("in1"), std::string::npos);
    EXPECT_NE(text.find("in2"), std::string::npos);
}

TEST(RtfTables, CellsAreLaidOutAndTheTableSizedToThem)
{
    // An exact height of 200 twips is asked for a cell holding four paragraphs.
    const Imported in = ImportRtf("{\\rtf1 " + Row("\\trrh-200\\cellx2000", { "x\\par x\\par x\\par x" }) + "}");
    ASSERT_EQ(in.Tables().size(), 1u);
    const CTableFrame& t = *in.Tables().front();
    const CTableCell& cell = *t.GetCell(0);
    // A cleared layout flag shows that the import already laid out the cell's text.
    EXPECT_FALSE(cell.NeedsLayout());
    // Four lines need more than 200 twips: the row grew to hold them.
    EXPECT_GT(cell.GetRect().bottom - cell.GetRect().top, TwipsToUnits(200));
    // A one-row table takes exactly the height of its grown cell.
    EXPECT_EQ(t.GetRect().bottom - t.GetRect().top, cell.GetRect().bottom - cell.GetRect().top);
}

} // namespace
} // namespace mirel::test

namespace mirel::test {
namespace {

// Sixty rows of two cells each are too tall for one column. The table is split into two or more
// table frames along the flow chain, and together they must still hold all 60 × 2 = 120 cells.
TEST(RtfTables, ALongTableContinuesOnTheNextPagesWithEveryRow)
{
    std::string rtf = "{\\rtf1 Before\\par ";
    for (int i = 0; i < 60; ++i)
        rtf += "\\trowd\\clbrdrr\\brdrs\\cellx3000\\clbrdrr\\brdrs\\cellx6000\\pard\\intbl row " + std::to_string(i)
            + "\\cell value\\cell\\row ";
    rtf += "\\pard After\\par}";
    const Imported in = ImportRtf(rtf);
    ASSERT_TRUE(in.result.outcome.ok());
    const auto tables = in.Tables();
    ASSERT_GE(tables.size(), 2u);
    int cells = 0;
    for (const CTableFrame* t : tables)
        cells += t->CellCount();
    EXPECT_EQ(cells, 120);
    // No row holding a table reaches past the bottom of its column.
    for (CTextObj* column : FlowChain(in.Form())) {
        // The bound is the column's own height, because each row's bottom is compared with it
        // rather than with the column's bottom edge.
        const int limit = column->GetRect().bottom - column->GetRect().top;
        for (const auto& row : column->Rows())
            EXPECT_LE(row->GetRect().bottom, limit);
    }
    const std::string text = in.PlainText();
    EXPECT_NE(text.find("row 59\tvalue"), std::string::npos);
    // Rows keep their order across the split: row 29 comes before row 30 in the joined text.
    EXPECT_LT(text.find("row 29\t"), text.find("row 30\t"));
    EXPECT_NE(text.find("After"), std::string::npos);
}

} // namespace
} // namespace mirel::test
