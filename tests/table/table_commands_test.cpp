// The table commands on values: fill series, row and column totals, the
// formula copied with Ctrl+Enter, sorting; each one undo step.
#include "platform/prompt.h"
#include "table/formula/recalc.h"
#include "table/table_compute.h"
#include "table/table_edit.h"
#include "table/table_fill.h"
#include "table/table_sort.h"
#include "table/table_text.h"
#include "table_support.h"

#include <gtest/gtest.h>

namespace mirel::test {
namespace {

// prompt is declared before promptScope, so it is built first and destroyed last. The commands'
// messages are recorded in prompt and read back with Calls().
class TableCommands : public TableTest {
protected:
    CTableFrame* Table(int rows, int columns)
    {
        table = AddTable(doc, rows, columns);
        return table;
    }
    void Put(int r, int c, std::string_view utf8) { SetText(*table->CellAt(r, c), utf8); }
    std::string At(int r, int c) { return TextOf(*table->CellAt(r, c)); }
    // Cells r0,c0 .. r1,c1 selected, the first one first.
    void Select(int r0, int c0, int r1, int c1)
    {
        // Unlike a click selection, this clears first and then toggles every cell in, row by row,
        // skipping positions where CellAt gives null.
        table->ClearSelection();
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (CTableCell* cell = table->CellAt(r, c))
                    table->ToggleCell(cell);
    }
    std::vector<std::string> Row(int r, int from, int to)
    {
        std::vector<std::string> out;
        for (int c = from; c <= to; ++c)
            out.push_back(At(r, c));
        return out;
    }

    CTableFrame* table = nullptr;
    ScriptedPrompt prompt;
    ScopedPrompt promptScope { prompt };
};

using Texts = std::vector<std::string>;

TEST_F(TableCommands, AutoFillSeries)
{
    struct FillCase {
        Texts first; // the first cells' texts
        Texts expected;
        FillKind kind;
    };
    // Series wrap at their end (星期日 to 星期一, Z to A, 12月 to 1月). One number steps by 1, and two
    // give the step (7, 10 → step 3). Dates follow the calendar: 2000 has 29 February and 1900
    // does not. Other text, including 99/99/99, which is no date, is repeated with its spaces
    // trimmed.
    const FillCase cases[] = {
        { { "星期日" }, { "星期一", "星期二", "星期三" }, FillKind::kSeries },
        { { "Z" }, { "A", "B", "C" }, FillKind::kSeries },
        { { "第四季度" }, { "第一季度", "第二季度", "第三季度" }, FillKind::kSeries },
        { { "12月" }, { "1月", "2月", "3月" }, FillKind::kSeries },
        { { "7" }, { "8", "9", "10" }, FillKind::kArithmetic },
        { { "7", "10" }, { "10", "13", "16" }, FillKind::kArithmetic },
        { { "0.1", "0.2" }, { "0.2", "0.3", "0.4" }, FillKind::kArithmetic },
        { { "2000/2/28" }, { "2000/2/29", "2000/3/1", "2000/3/2" }, FillKind::kDate },
        { { "1900-2-28" }, { "1900-3-1", "1900-3-2", "1900-3-3" }, FillKind::kDate },
        { { "2000年12月30日" }, { "2000年12月31日", "2001年1月1日", "2001年1月2日" }, FillKind::kDate },
        { { " abc " }, { "abc", "abc", "abc" }, FillKind::kRepeat },
        { { "99/99/99" }, { "99/99/99", "99/99/99", "99/99/99" }, FillKind::kRepeat },
    };
    for (const FillCase& c : cases) {
        // Each case starts from a new, empty 2 x 4 table; the previous table is taken off the page
        // first.
        if (table)
            doc.GetWorkForm(0)->GetPage(0)->TakeObject(table);
        Table(2, 4);
        for (std::size_t i = 0; i < c.first.size(); ++i)
            Put(0, static_cast<int>(i), c.first[i]);
        Select(0, 0, 0, 3);
        TableEdit edit(table);
        EXPECT_EQ(AutoFill(*table, nullptr, edit), c.kind) << c.first[0];
        EXPECT_EQ(Row(0, 1, 3), c.expected) << c.first[0];
        // One undo step puts the cells back.
        edit.Restore(nullptr);
        EXPECT_EQ(At(0, 3), "") << c.first[0];
    }
}

TEST_F(TableCommands, FillDownAColumnAndGeometricFill)
{
    Table(5, 2);
    Put(0, 1, "2");
    Put(1, 1, "6");
    Select(0, 1, 4, 1);
    TableEdit edit(table);
    EXPECT_EQ(GeometricFill(*table, nullptr, edit), FillKind::kGeometric);
    // 2 and 6 give a ratio of 3: 18, 54, 162.
    EXPECT_EQ((Texts { At(2, 1), At(3, 1), At(4, 1) }), (Texts { "18", "54", "162" }));
    // Not one row or column: nothing.
    Select(0, 0, 1, 1);
    // A 2 x 2 block is neither one row nor one column, so CanFill is false and RepeatFill returns
    // kNoFill.
    EXPECT_FALSE(CanFill(*table));
    EXPECT_EQ(RepeatFill(*table, nullptr, edit), FillKind::kNoFill);
}

TEST_F(TableCommands, FilledCellsRecalculateTheirDependents)
{
    Table(2, 4);
    // A2 sums the first row, so writing 2, 3 and 4 beside the 1 must recalculate it.
    SetCellFormula(*table->CellAt(1, 0), "=SUM(A1:D1)", nullptr);
    Put(0, 0, "1");
    Select(0, 0, 0, 3);
    TableEdit edit(table);
    AutoFill(*table, nullptr, edit);
    EXPECT_EQ(At(1, 0), "10"); // 1 + 2 + 3 + 4
}

TEST_F(TableCommands, SumAcrossAppendsAColumn)
{
    Table(3, 4);
    for (int c = 1; c <= 3; ++c)
        Put(1, c, std::to_string(c * 10));
    Select(1, 1, 1, 3); // B2:D2
    TableEdit edit(table);
    // 0 means done. B2:D2 ends at the last column, so a new column is appended for the result; its
    // formula keeps the function name exactly as passed.
    EXPECT_EQ(ComputeAcross(*table, nullptr, "sum", edit), 0);
    ASSERT_EQ(table->ColumnCount(), 5);
    EXPECT_EQ(table->CellAt(1, 4)->Attributes().formula, "=sum(B2:D2)");
    EXPECT_EQ(At(1, 4), "60");
    // The new column's cells are as wide as the last column and empty.
    EXPECT_EQ(table->CellAt(0, 4)->GetRect().Width(), table->CellAt(0, 3)->GetRect().Width());
    EXPECT_EQ(At(0, 4), "");
    // Undo: the column goes, the table is as before.
    edit.Restore(nullptr);
    EXPECT_EQ(table->ColumnCount(), 4);
}

TEST_F(TableCommands, BlockComputationsAndTheirMessages)
{
    Table(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            Put(r, c, std::to_string(r + c + 1));
    Select(0, 0, 2, 1); // A1:B3
    TableEdit edit(table);
    // Each row's product: 1 × 2 = 2, 2 × 3 = 6, 3 × 4 = 12.
    EXPECT_EQ(ComputeAcross(*table, nullptr, "product", edit), 0);
    EXPECT_EQ((Texts { At(0, 2), At(1, 2), At(2, 2) }), (Texts { "2", "6", "12" }));
    TableEdit down(table);
    // The averages (1+2+3)/3 = 2 and (2+3+4)/3 = 3 go into a new fourth row, since the block ended
    // at the last row.
    EXPECT_EQ(ComputeDown(*table, nullptr, "average", down), 0);
    ASSERT_EQ(table->RowCount(), 4);
    EXPECT_EQ(table->CellAt(3, 0)->Attributes().formula, "=average(A1:A3)");
    EXPECT_EQ((Texts { At(3, 0), At(3, 1) }), (Texts { "2", "3" }));
    EXPECT_EQ(At(3, 2), ""); // outside the block

    struct Refusal {
        int r0, c0, r1, c1;
        bool across;
        int message;
        const char* text;
    };
    // A one-column block cannot be computed across, and a one-row block cannot be computed down.
    // Each refusal returns its code and shows exactly one message.
    const Refusal refusals[] = {
        { 0, 0, 2, 0, true, 41477, "此操作至少需要两列!" },
        { 0, 0, 0, 2, false, 41476, "此操作至少需要两行!" },
    };
    for (const Refusal& r : refusals) {
        prompt.ClearCalls();
        Select(r.r0, r.c0, r.r1, r.c1);
        TableEdit e(table);
        EXPECT_EQ(
            r.across ? ComputeAcross(*table, nullptr, "max", e) : ComputeDown(*table, nullptr, "max", e), r.message);
        ASSERT_EQ(prompt.Calls().size(), 1u);
        EXPECT_EQ(prompt.Calls()[0].text, r.text);
    }
    // A merged cell in the block: refused.
    Merge(*table, 0, 0, 0, 1);
    Select(0, 0, 2, 1);
    prompt.ClearCalls();
    TableEdit e(table);
    EXPECT_EQ(ComputeAcross(*table, nullptr, "sum", e), 41473);
    EXPECT_EQ(prompt.Calls().at(0).text, "不能对不规则的表格进行自动求和!");
}

TEST_F(TableCommands, CtrlEnterMovesReferences)
{
    // Going by these calls, the last argument is the shift (1 gives G, 2 gives H). AF1, the quoted
    // "f1" and TAB1@F1 stay as they are, while the bare f1 and [F1] move and come out in upper
    // case.
    EXPECT_EQ(MoveReferencesAcross("=SUM(F1)+AF1", 5, 1, 1), "=SUM(G1)+AF1");
    EXPECT_EQ(MoveReferencesAcross("=f1*\"f1\"+[F1]+TAB1@F1", 5, 1, 2), "=H1*\"f1\"+[H1]+TAB1@F1");
    EXPECT_EQ(MoveReferencesAcross("=F1+F2+F3", 5, 1, 1), "=G1+F2+F3"); // only rows above
    EXPECT_EQ(MoveReferencesDown("=SUM(B2:D2)", 1, 4, 2), "=SUM(B4:D4)");

    Table(2, 8);
    for (int c = 5; c <= 7; ++c)
        Put(0, c, std::to_string(c));
    // F2 is SUM(F1)*2 = 10, with F1 holding 5.
    SetCellFormula(*table->CellAt(1, 5), "=SUM(F1)*2", nullptr); // F2
    Select(1, 5, 1, 7);
    TableEdit edit(table);
    EXPECT_EQ(CopySelectedFormula(*table, nullptr, edit), 0);
    EXPECT_EQ(table->CellAt(1, 6)->Attributes().formula, "=SUM(G1)*2");
    EXPECT_EQ(table->CellAt(1, 7)->Attributes().formula, "=SUM(H1)*2");
    // G1 and H1 hold 6 and 7, doubled to 12 and 14.
    EXPECT_EQ((Texts { At(1, 6), At(1, 7) }), (Texts { "12", "14" }));
    edit.Restore(nullptr);
    EXPECT_EQ(table->CellAt(1, 7)->Attributes().formula, "");
    EXPECT_EQ(At(1, 7), "");

    // Refusals.
    table->ClearSelection();
    table->ToggleCell(table->CellAt(0, 0));
    table->ToggleCell(table->CellAt(0, 1));
    EXPECT_EQ(CopySelectedFormula(*table, nullptr, edit), 41480);
    table->ClearSelection();
    table->ToggleCell(table->CellAt(1, 5));
    table->ToggleCell(table->CellAt(0, 6));
    EXPECT_EQ(CopySelectedFormula(*table, nullptr, edit), 41549);
}

TEST_F(TableCommands, SortIsStableAndRefusesMergedCells)
{
    Table(6, 2);
    const char* rows[][2]
        = { { "名称", "金额" }, { "甲", "30" }, { "乙", "10" }, { "丙", "30" }, { "丁", "5" }, { "戊", "10" } };
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 2; ++c)
            Put(r, c, rows[r][c]);
    EXPECT_TRUE(HasTitleRow(*table));
    TableEdit edit(table);
    // Rows 1 to 5 are sorted by column 1 ascending, with row 0 left out. The amounts 30, 10, 30,
    // 5, 10, compared as numbers, give 5, 10, 10, 30, 30.
    EXPECT_EQ(SortRows(*table, nullptr, 1, 5, { { 1, true } }, true, true, edit), 0);
    // Equal keys keep their order: 乙 before 戊, 甲 before 丙.
    EXPECT_EQ(Utf8(TableTextRows(*table)[0]), "名称\t金额");
    Texts order;
    for (int r = 1; r < 6; ++r)
        order.push_back(At(r, 0));
    EXPECT_EQ(order, (Texts { "丁", "乙", "戊", "甲", "丙" }));
    // The rows are stacked again, each keeping its height.
    for (int r = 1; r < 6; ++r)
        EXPECT_EQ(table->CellAt(r, 0)->GetTop(), table->CellAt(r - 1, 0)->GetBottom());
    // Descending order also keeps equal amounts in their current order: 甲 before 丙, 乙 before 戊.
    TableEdit descending(table);
    SortRows(*table, nullptr, 1, 5, { { 1, false } }, true, true, descending);
    order.clear();
    for (int r = 1; r < 6; ++r)
        order.push_back(At(r, 0));
    EXPECT_EQ(order, (Texts { "甲", "丙", "乙", "戊", "丁" }));
    // Undo puts the rows back.
    descending.Restore(nullptr);
    EXPECT_EQ(At(1, 0), "丁");

    // Two keys compared as texts: by amount ("10" < "30" < "5"), then by
    // name (GBK order: 戊 before 乙, 丙 before 甲).
    TableEdit twoKeys(table);
    SortRows(*table, nullptr, 1, 5, { { 1, true }, { 0, true } }, false, false, twoKeys);
    order.clear();
    for (int r = 1; r < 6; ++r)
        order.push_back(At(r, 0));
    EXPECT_EQ(order, (Texts { "戊", "乙", "丙", "甲", "丁" }));
    // Columns sort by a key row.
    TableEdit columns(table);
    EXPECT_EQ(SortColumns(*table, nullptr, 0, 1, { { 0, true } }, false, true, columns), 0);

    // With rows 2 and 3 of column 0 merged inside the sort range, the sort is refused and nothing
    // is recorded in the edit.
    Merge(*table, 2, 0, 3, 0);
    prompt.ClearCalls();
    TableEdit refused(table);
    EXPECT_EQ(SortRows(*table, nullptr, 1, 4, { { 1, true } }, true, true, refused), 41514);
    EXPECT_EQ(prompt.Calls().at(0).text, "不能对不规则表格进行排序!");
    EXPECT_TRUE(refused.Empty());
}

TEST_F(TableCommands, CompareCellsByNumberOrText)
{
    Table(1, 4);
    Put(0, 0, "10");
    Put(0, 1, "9");
    Put(0, 2, "abc");
    Put(0, 3, "ABD");
    const auto* a = table->CellAt(0, 0);
    const auto* b = table->CellAt(0, 1);
    // With the first flag set, the texts compare as numbers, so 10 comes after 9; compared as
    // texts, "10" comes first.
    EXPECT_EQ(CompareCells(a, b, true, false), 1);
    EXPECT_EQ(CompareCells(a, b, false, false), -1); // "10" < "9" as texts
    // The last flag ignores case, making abc less than ABD; without it, 'a' (97) is greater than
    // 'A' (65).
    EXPECT_EQ(CompareCells(table->CellAt(0, 2), table->CellAt(0, 3), false, true), -1);
    EXPECT_EQ(CompareCells(table->CellAt(0, 2), table->CellAt(0, 3), false, false), 1);
}

} // namespace
} // namespace mirel::test
