// Table cells as clipboard text and as the formatted cells stream: the
// tab/CR text of a block, pasted text split into cells, where the pieces
// land, and the stream read back and refused when damaged.
#include "support/text_cells.h"
#include "table/cell_clip_cells.h"
#include "table/cell_clip_text.h"
#include "table/formula/recalc.h"
#include "table_support.h"
#include "text/text_flow.h"

#include <random>

namespace mirel::test {
namespace {

using CellClipTest = TableTest;

// Looks up each (row, column) pair with CellAt in the order given, so a caller can pass the two
// corner cells of a block, or scattered cells, as one literal list.
std::vector<CTableCell*> CellsAt(const CTableFrame& t, std::initializer_list<std::pair<int, int>> at)
{
    std::vector<CTableCell*> cells;
    for (const auto& [r, c] : at)
        cells.push_back(t.CellAt(r, c));
    return cells;
}

// "\t" as "→" and "\r" as "↵", for readable expectations.
std::string Shown(std::string_view gbk)
{
    std::string out;
    // Converts to UTF-8 first and then replaces byte by byte; multi-byte characters pass through
    // untouched because none of their bytes equals a tab or a carriage return.
    for (const char c : Utf8(gbk))
        out += c == '\t' ? std::string("→") : c == '\r' ? std::string("↵") : std::string(1, c);
    return out;
}

TEST_F(CellClipTest, ABlockIsCopiedRowByRowWithATabAfterEachCellAndACarriageReturnAfterEachRow)
{
    CTableFrame* t = AddTable(doc, 3, 3);
    const char* texts[3][3] = { { "甲", "乙", "丙" }, { "1", "", "3" }, { "x", "y", "z" } };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            SetText(*t->CellAt(r, c), texts[r][c]);
    // Overwrites the "x" set above; in the expectations its CR LF paragraph breaks come out as
    // single "↵", and the empty last paragraph adds nothing before the cell's tab, giving "上↵下→".
    SetText(*t->CellAt(2, 0), "上\r\n下\r\n"); // two paragraphs and an empty third

    // Each case lists the cells handed to BlockOfCells, and the block is the rectangle they span:
    // the second case names its corners in reverse order and still yields rows 0 to 1, columns 1
    // to 2.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> selected;
        const char* text;
    } cases[] = {
        { "the whole table", { { 0, 0 }, { 2, 2 } }, "甲→乙→丙→↵1→→3→↵上↵下→y→z→↵" },
        { "the block between two cells, unselected cells inside included", { { 1, 2 }, { 0, 1 } },
            "乙→丙→↵→3→↵" },
        { "one row", { { 1, 0 }, { 1, 1 } }, "1→→↵" },
        { "one column", { { 0, 0 }, { 2, 0 } }, "甲→↵1→↵上↵下→↵" },
    };
    for (const Case& c : cases) {
        std::vector<CTableCell*> cells;
        for (const auto& [r, col] : c.selected)
            cells.push_back(t->CellAt(r, col));
        // Every cell, empty or not, is followed by a tab, and every row by "↵": the one-row case
        // (1,0) to (1,1) gives "1" then "→", "" then "→", then "↵", that is "1→→↵".
        EXPECT_EQ(Shown(BlockClipText(*t, BlockOfCells(*t, cells))), c.text) << c.what;
    }
}

TEST_F(CellClipTest, APositionCoveredByAMergedCellGivesAnEmptyTextAndItsTab)
{
    CTableFrame* t = AddTable(doc, 3, 3);
    // Numbers the cells 1 to 9 row by row, so (1,2) gets 6 and (2,0) gets 7.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (CTableCell* cell = t->CellAt(r, c))
                SetText(*cell, std::to_string(r * 3 + c + 1));
    // The merge covers (0,1), (1,0) and (1,1); their numbers 2, 4 and 5 are absent from the copy,
    // and each covered position gives only an empty text and its tab, as in the second row "→→6→".
    CTableCell* merged = Merge(*t, 0, 0, 1, 1);
    SetText(*merged, "M");
    const CellBlock block = BlockOfCells(*t, CellsAt(*t, { { 0, 0 }, { 2, 2 } }));
    EXPECT_EQ(Shown(BlockClipText(*t, block)), "M→→3→↵→→6→↵7→8→9→↵");
}

TEST_F(CellClipTest, PastedTextIsSplitAtTabsAndAtLineEndsAfterATab)
{
    // Each expected piece is written as { row, column, text }, relative to the paste start; texts
    // are GBK bytes, and a CR LF kept inside a piece becomes a single "\r".
    struct Case {
        const char* what;
        std::string clip; // GBK as on the clipboard
        std::vector<PastePiece> pieces;
    } cases[] = {
        { "our own copy", "a\tb\t\rc\td\t\r", { { 0, 0, "a" }, { 0, 1, "b" }, { 1, 0, "c" }, { 1, 1, "d" } } },
        { "a spreadsheet's CRLF lines", "a\tb\r\nc\td\r\n",
            { { 0, 0, "a" }, { 0, 1, "b" }, { 1, 0, "c" }, { 1, 1, "d" } } },
        { "a spreadsheet's LF lines, no end", "a\tb\nc\td", { { 0, 0, "a" }, { 0, 1, "b" }, { 1, 0, "c" }, { 1, 1, "d" } } },
        { "a line end without a tab stays in the text", "x\ry", { { 0, 0, "x\ry" } } },
        { "a line without a tab, then one with", "x\r\ny\tz", { { 0, 0, "x\ry" }, { 0, 1, "z" } } },
        { "an empty column between two", "a\t\tc", { { 0, 0, "a" }, { 0, 1, "" }, { 0, 2, "c" } } },
        { "control characters go", std::string("a\x01" "b\x7f\x1b") + "\tc", { { 0, 0, "ab" }, { 0, 1, "c" } } },
        { "double-byte characters", Gbk("甲\t乙\r\n丙"), { { 0, 0, Gbk("甲") }, { 0, 1, Gbk("乙") }, { 1, 0, Gbk("丙") } } },
        { "nothing", "", {} },
        { "only line ends after a tab", "\t\r\r", { { 0, 0, "" }, { 1, 0, "\r" } } },
    };
    // PasteCharacters decodes the GBK bytes and SplitPastedText cuts the result. A tab just before
    // a line end opens no empty column ("a\tb\t\r" yields two pieces per row), while two tabs in a
    // row do ("a\t\tc" yields an empty middle piece). In "\t\r\r" the first CR ends a row that had
    // a tab, and the second stays as the text of row 1.
    for (const Case& c : cases)
        EXPECT_EQ(SplitPastedText(PasteCharacters(c.clip)), c.pieces) << c.what;
}

TEST_F(CellClipTest, PiecesSkipMissingPositionsLockedCellsAndFormulasUnderFillFormProtection)
{
    CTableFrame* t = AddTable(doc, 3, 3);
    // The merged cell's top-left is (1,1); (1,2), (2,1) and (2,2) become covered positions.
    Merge(*t, 1, 1, 2, 2);
    t->CellAt(0, 2)->SetLock(1);
    SetCellFormula(*t->CellAt(2, 0), "=A1+A2", nullptr);
    // Three rows of three pieces from (0, 1): the third column is past the
    // table's edge, (1, 2) and (2, 2) lie under the merged cell.
    std::vector<PastePiece> pieces;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            pieces.push_back({ r, c, std::to_string(r) + std::to_string(c) });
    // Records each landed piece as "text@rowcolumn ", with the position taken from IndexOfCell on
    // the target cell, so the expectations show where every piece went and which were dropped.
    auto landed = [&](int protection, GridIndex start) {
        std::string out;
        for (const PasteTarget& target : PasteTargets(*t, start, pieces, protection)) {
            const GridIndex at = t->IndexOfCell(target.cell);
            out += target.text + "@" + std::to_string(at.row) + std::to_string(at.column) + " ";
        }
        return out;
    };
    // From (0,0), "02" is dropped at the locked (0,2), and "12", "21" and "22" are dropped at
    // positions under the merge, while "20" still reaches the formula cell under protection 0.
    EXPECT_EQ(landed(0, { 0, 0 }), "00@00 01@01 10@10 11@11 20@20 ");
    // Under fill-form protection the formula cell keeps its formula.
    EXPECT_EQ(landed(2, { 0, 0 }), "00@00 01@01 10@10 11@11 ");
    // Shifted one column right, piece (r, c) aims at (r, c + 1): "01" hits the locked (0,2), "02"
    // falls past column 2, "10" reaches the merged cell at (1,1), and "11", "20" and "21" fall
    // under it, so two pieces remain.
    EXPECT_EQ(landed(0, { 0, 1 }), "00@01 10@11 ");
    // From (2,2) the only position inside the table is covered by the merge, so nothing lands.
    EXPECT_EQ(landed(0, { 2, 2 }), "");
    // A start outside the table lands nothing at all, although piece (1,1) shifted by (-1,-1)
    // would reach (0,0).
    EXPECT_EQ(landed(0, { -1, -1 }), "");
}

TEST_F(CellClipTest, ThePasteStartsAtTheCurrentCellOrAtTheTopLeftOfTheSelectedBlock)
{
    CTableFrame* t = AddTable(doc, 3, 3);
    t->SelectCell(t->CellAt(2, 1));
    EXPECT_EQ(PasteStart(*t), (GridIndex { 2, 1 }));
    t->ToggleCell(t->CellAt(1, 2));
    t->ToggleCell(t->CellAt(0, 1));
    // The selection now spans rows 0 to 2 and columns 1 to 2, so the start is its top-left (0,1)
    // rather than the current cell (2,1).
    EXPECT_EQ(PasteStart(*t), (GridIndex { 0, 1 }));
}

TEST_F(CellClipTest, WrittenTextGoesThroughTheCellsFormatAndReplacesAFormula)
{
    CTableFrame* t = AddTable(doc, 2, 2);
    SetText(*t->CellAt(0, 0), "5");
    SetCellFormula(*t->CellAt(0, 1), "=A1*2", nullptr);
    ASSERT_EQ(TextOf(*t->CellAt(0, 1)), "10");
    // The result "10" is replaced; the bare "\r" written in becomes a paragraph break that reads
    // back as CR LF, and the cell's formula is cleared.
    WriteCellText(*t->CellAt(0, 1), Gbk("第一\r第二"), nullptr);
    EXPECT_EQ(TextOf(*t->CellAt(0, 1)), "第一\r\n第二");
    EXPECT_TRUE(t->CellAt(0, 1)->Attributes().formula.empty());
}

TEST_F(CellClipTest, FormattedCellsComeBackWithTheirFormatting)
{
    CTableFrame* t = AddTable(doc, 2, 3);
    SetText(*t->CellAt(0, 0), "粗体");
    t->CellAt(0, 0)->SetWeight(nullptr, 700);
    SetText(*t->CellAt(0, 1), "一\r\n二");
    t->CellAt(0, 1)->SetItalic(nullptr, 1);
    SetText(*t->CellAt(1, 0), "plain");
    Merge(*t, 1, 1, 1, 2);
    // The corners (0,0) and (0,2), together with (1,1), span the whole 2 by 3 table.
    const CellBlock block = BlockOfCells(*t, CellsAt(*t, { { 0, 0 }, { 0, 2 }, { 1, 1 } }));
    const std::string bytes = WriteCellBlock(*t, block);
    // ReadCellBlock gives an empty optional when it cannot read the stream, so the result is
    // checked before use.
    const std::optional<std::vector<FormattedPiece>> pieces = ReadCellBlock(bytes);
    ASSERT_TRUE(pieces);
    // (1, 2) is covered by the merged cell: five cells.
    ASSERT_EQ(pieces->size(), 5u);
    CTableFrame* other = AddTable(doc, 2, 3, 200, 1000);
    SetText(*other->CellAt(0, 0), "gone");
    for (const FormattedPiece& p : *pieces)
        WriteCellRuns(*other->CellAt(p.row, p.column), p.runs, nullptr);
    for (const auto& [r, c] : { std::pair { 0, 0 }, { 0, 1 }, { 1, 0 } }) {
        CTableCell& from = *t->CellAt(r, c);
        CTableCell& to = *other->CellAt(r, c);
        EXPECT_EQ(TextOf(to), TextOf(from)) << r << c;
        const TextFlow a(from);
        const TextFlow b(to);
        // Compares the character cells as well as TextOf, then the runs one by one, so the weight
        // 700 on (0,0) and the italic on (0,1) must survive with the same run count.
        EXPECT_EQ(Text(b.Cells(0, b.Length())), Text(a.Cells(0, a.Length()))) << r << c;
        const std::vector<FormatRun> ra = a.Runs(0, a.Length());
        const std::vector<FormatRun> rb = b.Runs(0, b.Length());
        ASSERT_EQ(rb.size(), ra.size()) << r << c;
        for (size_t i = 0; i < ra.size(); ++i) {
            EXPECT_EQ(rb[i].attrs.weight, ra[i].attrs.weight);
            EXPECT_EQ(rb[i].attrs.italic, ra[i].attrs.italic);
        }
    }
    // The merged source cell was never given text, so (1,1) of the other table stays empty.
    EXPECT_EQ(TextOf(*other->CellAt(1, 1)), "");
}

TEST_F(CellClipTest, ADamagedCellsStreamIsRefusedWhole)
{
    CTableFrame* t = AddTable(doc, 2, 2);
    SetText(*t->CellAt(0, 0), "a");
    SetText(*t->CellAt(1, 1), "b");
    const std::string bytes = WriteCellBlock(*t, BlockOfCells(*t, CellsAt(*t, { { 0, 0 }, { 1, 1 } })));
    ASSERT_TRUE(ReadCellBlock(bytes));
    // Every shorter prefix, and the stream with bytes after its end.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(ReadCellBlock(std::string_view(bytes).substr(0, n))) << n;
    // One extra byte after a complete stream also makes the whole read fail.
    EXPECT_FALSE(ReadCellBlock(bytes + "x"));
    // Counts far beyond the bytes there are.
    std::string huge = bytes;
    // Sets bytes 4 to 7, which the comment above treats as a count, to 0xFF each, so the count
    // asks for far more data than the stream holds.
    huge[4] = huge[5] = huge[6] = huge[7] = '\xff';
    EXPECT_FALSE(ReadCellBlock(huge));
    // Random damage never crashes nor hands out half a block.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        std::string damaged = bytes;
        // Replaces one byte at a random position with the low byte of the next random number; that
        // may equal the old byte, so some streams are unchanged and read normally.
        damaged[random() % damaged.size()] = static_cast<char>(random());
        const auto read = ReadCellBlock(damaged);
        // A successful read may hold no more than the four positions of the 2 by 2 block.
        if (read)
            EXPECT_LE(read->size(), 4u);
    }
}

} // namespace
} // namespace mirel::test
