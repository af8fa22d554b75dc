// Formulas follow their cells through every change of a table's
// structure: references move with their cells, ranges grow and shrink,
// references to deleted cells become "#REF!", the values are current at
// once, and undo gives back the exact document.
#include "persist/native_file.h"
#include "platform/prompt.h"
#include "table/formula/formula_tree.h"
#include "table/formula/recalc.h"
#include "table/formula/reference_rewrite.h"
#include "table/table_sort.h"
#include "table/table_structure.h"
#include "table_support.h"

#include <functional>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

std::string FormulaOf(const CTableCell* cell)
{
    return Utf8(cell->Attributes().formula);
}

// Setting the text and then calling CellChanged inside a RecalcAction is how a typed value reaches
// the formulas that read the cell.
void Type(CTableCell* cell, std::string_view utf8)
{
    SetText(*cell, utf8);
    // The action object lives to the end of the function, so CellChanged runs inside its scope.
    RecalcAction action;
    CellChanged(*cell, nullptr);
}

// 项目/单价/数量/金额 with three items and their total; a second table
// quotes the total.
class ExpenseTableTest : public TableTest {
protected:
    void SetUp() override
    {
        table = AddTable(doc, 5, 4);
        table->SetName(Gbk("表格1"));
        const char* rows[][3] = { { "项目", "单价", "数量" }, { "钢笔", "12.5", "4" }, { "笔记本", "8", "10" },
            { "文件袋", "2.5", "100" }, { "合计", "", "" } };
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                SetText(*table->CellAt(r, c), rows[r][c]);
        SetText(*table->CellAt(0, 3), "金额");
        for (int r = 1; r <= 3; ++r)
            SetCellFormula(*table->CellAt(r, 3), "=B" + std::to_string(r + 1) + "*C" + std::to_string(r + 1), nullptr);
        SetCellFormula(*table->CellAt(4, 3), "=SUM(D2:D4)", nullptr);
        summary = AddTable(doc, 1, 2, 200, 1200);
        summary->SetName(Gbk("表格2"));
        SetCellFormula(*summary->CellAt(0, 0), Gbk("=[表格1@D5]*2"), nullptr);
    }
    std::string Shown(int r, int c) const { return TextOf(*table->CellAt(r, c)); }

    CTableFrame* table = nullptr;
    CTableFrame* summary = nullptr;
    ScriptedPrompt prompt;
    ScopedPrompt promptScope { prompt };
};

// 12.5×4 + 8×10 + 2.5×100 gives 50 + 80 + 250 = 380 in D5, and the second table doubles it to 760.
TEST_F(ExpenseTableTest, InsertedAndDeletedRowsKeepTheTotalRight)
{
    ASSERT_EQ(Shown(4, 3), "380");
    ASSERT_EQ(TextOf(*summary->CellAt(0, 0)), "760");

    // 后插一行 below row 3: the last item moves down and keeps its own
    // cells, the total takes in the new row, the other table follows.
    const std::string beforeInsert = NativeBytes(doc);
    TableEdit insert(table);
    // Index 2 is the 笔记本 row, so the new row lands at index 3 and 文件袋 moves to index 4: its own
    // formula must become =B5*C5 and the total's range must widen to D2:D5.
    ASSERT_TRUE(InsertRowAfter(*table, insert, nullptr, 2));
    const std::string afterInsert = NativeBytes(doc);
    // Undo gives back the exact bytes (formulas and values of both
    // tables); redo the insertion.
    TableEdit redoInsert = insert.Restore(nullptr);
    // FirstDifference yields an empty string only when the two byte strings match.
    EXPECT_EQ(FirstDifference(beforeInsert, NativeBytes(doc)), "");
    EXPECT_EQ(Shown(4, 3), "380");
    TableEdit undoInsert = redoInsert.Restore(nullptr);
    EXPECT_EQ(FirstDifference(afterInsert, NativeBytes(doc)), "");
    EXPECT_EQ(FormulaOf(table->CellAt(4, 3)), "=B5*C5");
    EXPECT_EQ(FormulaOf(table->CellAt(5, 3)), "=SUM(D2:D5)");
    EXPECT_EQ(FormulaOf(table->CellAt(1, 3)), "=B2*C2");
    EXPECT_EQ(FormulaOf(summary->CellAt(0, 0)), "=[表格1@D6]*2");
    // The moved 文件袋 row still shows 250 and the total still 380, since the new row is empty.
    EXPECT_EQ(Shown(4, 3), "250");
    EXPECT_EQ(Shown(5, 3), "380");
    EXPECT_EQ(TextOf(*summary->CellAt(0, 0)), "760");

    // The new row filled in: 文件夹 6.8 × 150.
    SetText(*table->CellAt(3, 0), "文件夹");
    Type(table->CellAt(3, 1), "6.8");
    Type(table->CellAt(3, 2), "150");
    SetCellFormula(*table->CellAt(3, 3), "=B4*C4", nullptr);
    EXPECT_EQ(Shown(3, 3), "1020");
    // 6.8×150 = 1020 joins the widened range: 380 + 1020 = 1400, and the second table shows 2800.
    EXPECT_EQ(Shown(5, 3), "1400");
    EXPECT_EQ(TextOf(*summary->CellAt(0, 0)), "2800");

    // Deleting that row again: no stale 1020 anywhere.
    TableEdit remove(table);
    // Deleting index 3 removes the filled row; 文件袋 moves back to index 3, and the total shrinks to
    // D2:D4.
    ASSERT_TRUE(DeleteRow(*table, remove, nullptr, 3, 0));
    EXPECT_EQ(FormulaOf(table->CellAt(3, 3)), "=B4*C4");
    EXPECT_EQ(FormulaOf(table->CellAt(4, 3)), "=SUM(D2:D4)");
    EXPECT_EQ(Shown(3, 3), "250");
    EXPECT_EQ(Shown(4, 3), "380");
    EXPECT_EQ(FormulaOf(summary->CellAt(0, 0)), "=[表格1@D5]*2");
    EXPECT_EQ(TextOf(*summary->CellAt(0, 0)), "760");

    // Undo of the deletion gives back the filled row and its figures.
    const std::string afterDelete = NativeBytes(doc);
    TableEdit redo = remove.Restore(nullptr);
    // The undo must bring back the 1020 row and the totals computed with it, not the figures from
    // before it was filled in.
    EXPECT_EQ(Shown(3, 3), "1020");
    EXPECT_EQ(Shown(5, 3), "1400");
    EXPECT_EQ(FormulaOf(table->CellAt(5, 3)), "=SUM(D2:D5)");
    EXPECT_EQ(TextOf(*summary->CellAt(0, 0)), "2800");
    // Redoing the deletion must give the same bytes as right after it.
    redo.Restore(nullptr);
    EXPECT_EQ(FirstDifference(afterDelete, NativeBytes(doc)), "");
    // None of these changes may ask the user anything.
    EXPECT_TRUE(prompt.Calls().empty());
}

TEST_F(ExpenseTableTest, UndoOfEachStructureChangeGivesTheExactBytes)
{
    // Each entry is one structure change on the expense table; sort orders rows 1 to 3 by column
    // D, whose values are 50, 80 and 250.
    const std::vector<std::pair<const char*, std::function<bool(TableEdit&)>>> changes = {
        { "insert row", [&](TableEdit& e) { return InsertRowAfter(*table, e, nullptr, 2); } },
        { "delete row", [&](TableEdit& e) { return DeleteRow(*table, e, nullptr, 2, 0); } },
        { "insert column", [&](TableEdit& e) { return InsertColumnAfter(*table, e, nullptr, 0); } },
        { "delete column", [&](TableEdit& e) { return DeleteColumn(*table, e, nullptr, 0, 1); } },
        { "sort", [&](TableEdit& e) { return SortRows(*table, nullptr, 1, 3, { { 3, false } }, true, true, e) == 0; } },
    };
    // Each round ends with its change undone again, so every change starts from the table SetUp
    // built.
    for (const auto& [what, change] : changes) {
        const std::string before = NativeBytes(doc);
        TableEdit edit(table);
        ASSERT_TRUE(change(edit)) << what;
        const std::string after = NativeBytes(doc);
        // A change that left the bytes as they were would make the undo checks below prove
        // nothing.
        EXPECT_TRUE(before != after) << what;
        TableEdit redo = edit.Restore(nullptr);
        EXPECT_EQ(FirstDifference(before, NativeBytes(doc)), "") << what << " undone";
        TableEdit undo = redo.Restore(nullptr);
        EXPECT_EQ(FirstDifference(after, NativeBytes(doc)), "") << what << " redone";
        undo.Restore(nullptr);
        EXPECT_EQ(FirstDifference(before, NativeBytes(doc)), "") << what << " undone again";
    }
}

// ---------------------------------------------------------------- the rules

struct RewriteCase {
    const char* what;
    std::function<bool(CTableFrame&, TableEdit&)> change;
    const char* formula; // in table 2 (or in table 1's E5 when it has no table name)
    const char* expected;
};

// Select clears the selection, selects the first cell and toggles the rest in; it always returns
// true so it can open an && chain before a merge or split.
bool Select(CTableFrame& t, std::initializer_list<std::pair<int, int>> cells)
{
    t.ClearSelection();
    bool first = true;
    for (auto [r, c] : cells) {
        if (first)
            t.SelectCell(t.CellAt(r, c));
        else
            t.ToggleCell(t.CellAt(r, c));
        first = false;
    }
    return true;
}

class RewriteRulesTest : public TableTest {
protected:
    void SetUp() override
    {
        table = AddTable(doc, 5, 5);
        table->SetName(Gbk("表格1"));
        // Cell (r, c) holds (r+1)*10 + c+1, so C3 reads 33 and a sum shows which cells a range
        // reaches.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                SetText(*table->CellAt(r, c), std::to_string((r + 1) * 10 + c + 1));
        other = AddTable(doc, 1, 2, 200, 1200);
        other->SetName(Gbk("表格2"));
    }
    CTableFrame* table = nullptr;
    CTableFrame* other = nullptr;
    ScriptedPrompt prompt;
    ScopedPrompt promptScope { prompt };
};

TEST_F(RewriteRulesTest, ReferencesFollowTheirCells)
{
    auto insertRow = [](int after) {
        return [after](CTableFrame& t, TableEdit& e) { return InsertRowAfter(t, e, nullptr, after); };
    };
    auto deleteRow = [](int r) { return [r](CTableFrame& t, TableEdit& e) { return DeleteRow(t, e, nullptr, r, 0); }; };
    auto insertColumn = [](int after) {
        return [after](CTableFrame& t, TableEdit& e) { return InsertColumnAfter(t, e, nullptr, after); };
    };
    auto deleteColumn
        = [](int c) { return [c](CTableFrame& t, TableEdit& e) { return DeleteColumn(t, e, nullptr, 0, c); }; };
    // Rows and columns are zero-based in the lambdas: deleteRow(2) removes row 3, so A3:E3, lying
    // wholly in it, becomes #REF! and C4 becomes C3.
    const RewriteCase cases[] = {
        { "single below an inserted row", insertRow(1), "=[表格1@B3]", "=[表格1@B4]" },
        { "single above an inserted row", insertRow(1), "=[表格1@B2]", "=[表格1@B2]" },
        { "range grows by a row inside", insertRow(1), "=SUM([表格1@B1]:[表格1@B4])", "=SUM([表格1@B1]:[表格1@B5])" },
        { "range after its last row stays", insertRow(3), "=SUM([表格1@B1]:[表格1@B4])",
            "=SUM([表格1@B1]:[表格1@B4])" },
        { "range before its first row moves", insertRow(0), "=SUM([表格1@B2]:[表格1@B4])",
            "=SUM([表格1@B3]:[表格1@B5])" },
        { "single in a deleted row", deleteRow(2), "=[表格1@C3]+1", "=#REF!+1" },
        { "single below a deleted row", deleteRow(2), "=[表格1@C4]", "=[表格1@C3]" },
        { "range shrinks by a deleted row", deleteRow(2), "=SUM([表格1@A2]:[表格1@C4])",
            "=SUM([表格1@A2]:[表格1@C3])" },
        { "range's first row deleted", deleteRow(1), "=SUM([表格1@A2]:[表格1@A3])", "=SUM([表格1@A2]:[表格1@A2])" },
        { "whole range deleted", deleteRow(2), "=SUM([表格1@A3]:[表格1@E3])+1", "=SUM(#REF!)+1" },
        { "column inserted inside a range", insertColumn(1), "=SUM([表格1@A1]:[表格1@C1])",
            "=SUM([表格1@A1]:[表格1@D1])" },
        { "single right of an inserted column", insertColumn(1), "=[表格1@E5]", "=[表格1@F5]" },
        { "single in a deleted column", deleteColumn(1), "=[表格1@B2]*2", "=#REF!*2" },
        { "single right of a deleted column", deleteColumn(1), "=[表格1@D2]", "=[表格1@C2]" },
        { "plain names in the table's own formula", insertRow(0), "=A2+SUM(B1:B3)+\"A2\"", "=A3+SUM(B1:B4)+\"A2\"" },
        { "other table untouched", insertRow(0), "=[表格2@B1]+[表格1@A1]", "=[表格2@B1]+[表格1@A1]" },
        { "names in small letters, blanks kept", insertRow(0), "= [表格1@b2] +  sum( [表格1@a1] : [表格1@a2] )",
            "= [表格1@B3] +  sum( [表格1@A1] : [表格1@A3] )" },
        { "merge: swallowed cell goes to the merged one",
            [](CTableFrame& t, TableEdit& e) { return Select(t, { { 1, 1 }, { 1, 2 } }) && MergeCells(t, e, nullptr); },
            "=[表格1@C2]+[表格1@B2]", "=[表格1@B2]+[表格1@B2]" },
        { "merge: a range keeps its area",
            [](CTableFrame& t, TableEdit& e) { return Select(t, { { 1, 1 }, { 2, 1 } }) && MergeCells(t, e, nullptr); },
            "=SUM([表格1@B2]:[表格1@B3])", "=SUM([表格1@B2]:[表格1@B3])" },
        { "split: the rows below move, the range keeps both halves",
            [](CTableFrame& t, TableEdit& e) { return Select(t, { { 1, 1 } }) && SplitCell(t, e, nullptr, 2, 1); },
            "=[表格1@B3]+SUM([表格1@A2]:[表格1@A2])", "=[表格1@B4]+SUM([表格1@A2]:[表格1@A3])" },
        { "split: the cell keeps its name",
            [](CTableFrame& t, TableEdit& e) { return Select(t, { { 1, 1 } }) && SplitCell(t, e, nullptr, 1, 2); },
            "=[表格1@B2]+[表格1@C2]", "=[表格1@B2]+[表格1@D2]" },
        { "line split across the table",
            [](CTableFrame& t, TableEdit& e) { return SplitCellsAlongHorizontal(t, e, nullptr, 40, 0, 999); },
            "=[表格1@A2]", "=[表格1@A3]" },
        { "sort: single cells follow their rows, ranges stay",
            [](CTableFrame& t, TableEdit& e) {
                // Sorting on column A reverses the five rows here, since A1 must become A5: single
                // cells follow their rows, a range over all rows stays, and a range within row 2
                // (index 1) follows that row to index 3, giving B4:C4.
                return SortRows(t, nullptr, 0, 4, { { 0, false } }, true, true, e) == 0;
            },
            "=[表格1@A1]+SUM([表格1@A1]:[表格1@A5])+SUM([表格1@B2]:[表格1@C2])",
            "=[表格1@A5]+SUM([表格1@A1]:[表格1@A5])+SUM([表格1@B4]:[表格1@C4])" },
    };
    for (const RewriteCase& k : cases) {
        // Both tables come off the first page and SetUp builds them anew, so every case starts
        // from the fresh 5×5 table and an empty table 2.
        doc.GetWorkForm(0)->GetPage(0)->TakeObject(table);
        doc.GetWorkForm(0)->GetPage(0)->TakeObject(other);
        SetUp();
        // A formula with no bracket names only table 1's own cells, so it goes in table 1's E5;
        // any other goes in table 2's A1.
        const bool own = std::string_view(k.formula).find("[") == std::string_view::npos;
        CTableCell* holder = own ? table->CellAt(4, 4) : other->CellAt(0, 0);
        SetCellFormula(*holder, Gbk(k.formula), nullptr);
        TableEdit edit(table);
        ASSERT_TRUE(k.change(*table, edit)) << k.what;
        EXPECT_EQ(FormulaOf(holder), k.expected) << k.what;
        // The value is a fresh evaluation of the rewritten formula.
        const std::string shown = TextOf(*holder);
        // Evaluating again must change nothing, which shows the value left by the change was
        // already current.
        EvaluateCell(*holder, nullptr, false);
        EXPECT_EQ(TextOf(*holder), shown) << k.what;
        if (std::string_view(k.expected).find("#REF!") != std::string_view::npos) {
            EXPECT_EQ(shown, "#REF!") << k.what;
        }
    }
    EXPECT_TRUE(prompt.Calls().empty());
}

TEST_F(RewriteRulesTest, ReferencesFromAnotherWorkFormFollow)
{
    CWorkForm* second = doc.AddWorkForm(doc.CreateWorkForm(doc.NextWorkFormId(), Gbk("工作表2")));
    std::unique_ptr<CTableFrame> made = CTableFrame::Create(1, 1, { 0, 0, 200, 80 });
    CTableFrame* far = static_cast<CTableFrame*>(second->GetPage(0)->AddObject(std::move(made)));
    const std::string sheet = Utf8(doc.GetWorkForm(0)->name);
    SetCellFormula(*far->CellAt(0, 0), Gbk("=SUM([" + sheet + "@表格1@C1]:[" + sheet + "@表格1@C5])"), nullptr);
    // Column C sums to 13 + 23 + 33 + 43 + 53 = 165; deleting the first row leaves C1:C4 over the
    // old rows 2 to 5, which sum to 152.
    EXPECT_EQ(TextOf(*far->CellAt(0, 0)), std::to_string(13 + 23 + 33 + 43 + 53));
    TableEdit edit(table);
    ASSERT_TRUE(DeleteRow(*table, edit, nullptr, 0, 0));
    EXPECT_EQ(FormulaOf(far->CellAt(0, 0)), "=SUM([" + sheet + "@表格1@C1]:[" + sheet + "@表格1@C4])");
    EXPECT_EQ(TextOf(*far->CellAt(0, 0)), std::to_string(23 + 33 + 43 + 53));
    // Undo puts back the formula of the other work form and its value.
    edit.Restore(nullptr);
    EXPECT_EQ(FormulaOf(far->CellAt(0, 0)), "=SUM([" + sheet + "@表格1@C1]:[" + sheet + "@表格1@C5])");
    EXPECT_EQ(TextOf(*far->CellAt(0, 0)), std::to_string(13 + 23 + 33 + 43 + 53));
}

TEST(ReferenceErrorText, ParsesAndEvaluatesToTheErrorAgain)
{
    // References are read in either case; errorPosition -1 means the text parsed, while "#REX!"
    // fails at position 0.
    const ParseOutcome parsed = ParseFormula("SUM(#REF!)+#ref!*2");
    EXPECT_EQ(parsed.errorPosition, -1);
    EXPECT_EQ(ParseFormula("#REX!").errorPosition, 0);
    // Text in quotes and function names are no references.
    const std::string kept = RewriteReferences("=\"B2\"+SUM(B2)+[B2]", [](const WrittenReference& r) {
        // Rows are zero-based, so row 1 is row 2: B2 moves to row 2, column 1, which is B3; the
        // quoted "B2" must stay text.
        return r.first.row == 1 ? ReferenceMove::To({ 2, 1 }, { 2, 1 }) : ReferenceMove::Keep();
    });
    EXPECT_EQ(kept, "=\"B2\"+SUM(B3)+[B3]");
}

TEST_F(RewriteRulesTest, AFormulaOverADeletedReferenceShowsTheError)
{
    // D5 shows 33 from C3, and E5 adds one to it, giving 34.
    SetCellFormula(*table->CellAt(4, 3), "=C3", nullptr); // D5
    SetCellFormula(*table->CellAt(4, 4), "=D5+1", nullptr); // E5 over D5
    EXPECT_EQ(TextOf(*table->CellAt(4, 4)), "34");
    TableEdit edit(table);
    // Deleting column C turns D5's reference into #REF!; E5 moves to D5 and its formula follows to
    // =C5+1, showing #REF! because the cell it reads shows the error.
    ASSERT_TRUE(DeleteColumn(*table, edit, nullptr, 0, 2));
    EXPECT_EQ(FormulaOf(table->CellAt(4, 2)), "=#REF!");
    EXPECT_EQ(TextOf(*table->CellAt(4, 2)), "#REF!");
    EXPECT_EQ(FormulaOf(table->CellAt(4, 3)), "=C5+1");
    EXPECT_EQ(TextOf(*table->CellAt(4, 3)), "#REF!");
    // Saved and read back, the error is read as the same error.
    auto again = Reload(doc);
    CTableFrame* t = FirstTable(*again);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(FormulaOf(t->CellAt(4, 2)), "=#REF!");
    // The expected 2 matches the two formula cells left in the reloaded table, and both must come
    // out as the error again.
    EXPECT_EQ(RecalculateDocument(*again, nullptr), 2);
    EXPECT_EQ(TextOf(*t->CellAt(4, 2)), "#REF!");
    EXPECT_EQ(TextOf(*t->CellAt(4, 3)), "#REF!");
    EXPECT_TRUE(prompt.Calls().empty());
}

} // namespace
} // namespace mirel::test
