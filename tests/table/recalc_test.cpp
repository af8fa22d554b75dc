// Recalculation: a change reaches exactly the formulas that depend on it,
// each once and after its precedents; circular references stop at the
// iteration limit with one warning per action; results are the cells'
// text, so a document reopens with its figures without recomputing; a
// summary sheet follows the sheets it totals, across save and reopen.
#include "platform/prompt.h"
#include "table/cell_attributes.h"
#include "table/formula/cell_names.h"
#include "table/formula/recalc.h"
#include "table/formula/table_lookup.h"
#include "table_support.h"

#include <gtest/gtest.h>

namespace mirel::test {
namespace {

class RecalcTest : public TableTest {
protected:
    void SetUp() override { table = AddTable(doc, 5, 5); }
    CTableCell* At(int r, int c) { return table->CellAt(r, c); }
    void Type(int r, int c, std::string_view utf8)
    {
        SetText(*At(r, c), utf8);
        RecalcAction action;
        CellChanged(*At(r, c), nullptr);
    }

    CTableFrame* table = nullptr;
    ScriptedPrompt prompt;
    ScopedPrompt promptScope { prompt };
};

TEST_F(RecalcTest, AChangeReachesItsDependentsInOrder)
{
    Type(0, 0, "2"); // A1
    Type(0, 1, "3"); // B1
    SetCellFormula(*At(0, 2), "A1*B1", nullptr); // C1 = 6
    SetCellFormula(*At(1, 2), "=C1+1", nullptr); // C2 = 7
    SetCellFormula(*At(2, 2), "=SUM(C1:C2)+A1", nullptr); // C3 = 15
    SetCellFormula(*At(3, 3), "=B1", nullptr); // D4 = 3
    EXPECT_EQ(At(0, 2)->Attributes().formula, "=A1*B1");
    EXPECT_EQ(TextOf(*At(2, 2)), "15");

    RecalcAction action;
    SetText(*At(0, 0), "10");
    // C1, C2 and C3 (each once, C3 after C1 and C2); D4 does not depend on A1.
    EXPECT_EQ(CellChanged(*At(0, 0), nullptr), 3);
    EXPECT_EQ(TextOf(*At(0, 2)), "30");
    EXPECT_EQ(TextOf(*At(1, 2)), "31");
    EXPECT_EQ(TextOf(*At(2, 2)), "71");
    EXPECT_EQ(TextOf(*At(3, 3)), "3");
    EXPECT_TRUE(prompt.Calls().empty());

    std::vector<std::string> names;
    for (const CTableCell* c : PrecedentList(*At(2, 2)))
        names.push_back(GetCellName(*c, 0));
    EXPECT_EQ(names, (std::vector<std::string> { "C1", "C2", "A1" }));
    EXPECT_EQ(PrecedentNames(*At(2, 2)), "C1|C2|A1|");
}

TEST_F(RecalcTest, CircularReferenceStopsAtTheLimitWithOneWarning)
{
    SetCellFormula(*At(0, 1), "=A1+1", nullptr); // B1
    prompt.ClearCalls();
    {
        RecalcAction action;
        SetCellFormula(*At(0, 0), "=B1+1", nullptr); // A1: the cycle closes
        EXPECT_EQ(RecalcAction::Evaluations(), 200);
        EXPECT_TRUE(RecalcAction::Warned());
    }
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].text, "警告:表格计算产生了循环引用,超过了最大迭代次数(200)!");
    EXPECT_EQ(prompt.Calls()[0].icon, PromptIcon::Information);
    // A change of either cell is a new action: one more warning.
    prompt.ClearCalls();
    Type(0, 0, "1");
    EXPECT_EQ(prompt.Calls().size(), 1u);
    // The values went round the cycle: each evaluation added one.
    EXPECT_GT(std::stoi(TextOf(*At(0, 0))), 90);
}

TEST_F(RecalcTest, ResultsFollowFormatsAndHideZero)
{
    auto money = std::make_unique<CAttrib_Amount>(1, 2, 0);
    At(1, 0)->SetFormat(nullptr, std::move(money));
    SetCellFormula(*At(1, 0), "=A1*2", nullptr);
    Type(0, 0, "1234.5");
    EXPECT_EQ(TextOf(*At(1, 0)), "2,469.00");
    EXPECT_EQ(At(1, 0)->RawText(), "2469");
    At(2, 0)->hideZero = 1;
    SetCellFormula(*At(2, 0), "=A1-A1", nullptr);
    EXPECT_EQ(TextOf(*At(2, 0)), "");
    // A failing formula empties its cell.
    SetCellFormula(*At(3, 0), "=1/B5", nullptr);
    EXPECT_EQ(TextOf(*At(3, 0)), "");
    EXPECT_EQ(prompt.Calls().back().text, "不能除以零!");
}

TEST_F(RecalcTest, HeldRecalculationChangesNothing)
{
    SetCellFormula(*At(0, 1), "=A1*2", nullptr);
    SetRecalculationHeld(true);
    Type(0, 0, "4");
    EXPECT_EQ(TextOf(*At(0, 1)), "0");
    SetRecalculationHeld(false);
    Type(0, 0, "5");
    EXPECT_EQ(TextOf(*At(0, 1)), "10");
}

TEST_F(RecalcTest, StructuralChangesRebuildTheIndex)
{
    SetCellFormula(*At(0, 1), "=A1*2", nullptr);
    Type(0, 0, "4");
    EXPECT_EQ(TextOf(*At(0, 1)), "8");
    // The cell A1 goes (merged into nothing: taken out); the index follows.
    std::unique_ptr<CTableCell> gone = table->TakeCell(At(0, 0));
    gone.reset();
    table->RebuildGrid();
    Type(1, 0, "1"); // no stale pointer is followed
    SUCCEED();
}

// The index keeps each formula parsed; a formula text changed behind its
// back (no structure change since) is evaluated from its new text.
TEST_F(RecalcTest, AFormulaEditedWithoutAStructureChangeIsEvaluatedFromItsNewText)
{
    SetCellFormula(*At(0, 1), "=A1*2", nullptr);
    Type(0, 0, "4");
    EXPECT_EQ(TextOf(*At(0, 1)), "8");
    At(0, 1)->MutableAttributes().formula = "=A1*3";
    Type(0, 0, "5");
    EXPECT_EQ(TextOf(*At(0, 1)), "15");
    EXPECT_EQ(RecalculateDocument(doc, nullptr), 1);
    EXPECT_EQ(TextOf(*At(0, 1)), "15");
}

// A summary sheet totals the tables of three other sheets.
std::unique_ptr<CMirelData> SummaryDocument(std::vector<CTableFrame*>& figures)
{
    auto doc = std::make_unique<CMirelData>();
    doc->GetWorkForm(0)->name = Gbk("汇总");
    std::unique_ptr<CTableFrame> summary = CTableFrame::Create(4, 2, { 200, 300, 600, 620 });
    summary->SetName(Gbk("汇总表"));
    CTableFrame* sum = static_cast<CTableFrame*>(doc->GetWorkForm(0)->GetPage(0)->AddObject(std::move(summary)));
    for (int sheet = 2; sheet <= 4; ++sheet) {
        CWorkForm* wf
            = doc->AddWorkForm(doc->CreateWorkForm(doc->NextWorkFormId(), Gbk("工作表" + std::to_string(sheet))));
        std::unique_ptr<CTableFrame> t = CTableFrame::Create(9, 4, { 200, 300, 1000, 1020 });
        t->SetName(Gbk("表格1"));
        CTableFrame* table = static_cast<CTableFrame*>(wf->GetPage(0)->AddObject(std::move(t)));
        for (int r = 0; r < 8; ++r)
            SetText(*table->CellAt(r, 3), std::to_string(100 * sheet + r));
        SetCellFormula(*table->CellAt(8, 3), "=SUM(D1:D8)", nullptr); // D9
        figures.push_back(table);
        SetCellFormula(*sum->CellAt(sheet - 2, 1), Gbk("=[工作表" + std::to_string(sheet) + "@表格1@D9]"), nullptr);
    }
    SetCellFormula(*sum->CellAt(3, 1), "=SUM(B1:B3)", nullptr);
    return doc;
}

TEST_F(RecalcTest, SummarySheetFollowsItsSheetsAcrossSaveAndReopen)
{
    std::vector<CTableFrame*> figures;
    std::unique_ptr<CMirelData> summaryDoc = SummaryDocument(figures);
    CTableFrame* summary = static_cast<CTableFrame*>(summaryDoc->GetWorkForm(0)->GetPage(0)->Objects()[0].get());
    // Sheet 2: 200..207 = 1628; sheet 3: 2428; sheet 4: 3228.
    EXPECT_EQ(TextOf(*summary->CellAt(0, 1)), "1628");
    EXPECT_EQ(TextOf(*summary->CellAt(3, 1)), "7284");

    // A figure on sheet 3 changes: its total, the summary line and the grand total follow.
    CTableCell* figure = figures[1]->CellAt(4, 3);
    SetText(*figure, "1304"); // was 304
    {
        RecalcAction action;
        EXPECT_EQ(CellChanged(*figure, nullptr), 3);
    }
    EXPECT_EQ(TextOf(*figures[1]->CellAt(8, 3)), "3428");
    EXPECT_EQ(TextOf(*summary->CellAt(1, 1)), "3428");
    EXPECT_EQ(TextOf(*summary->CellAt(3, 1)), "8284");
    EXPECT_TRUE(prompt.Calls().empty());

    // Saved and reopened: the same figures, read as they were stored.
    std::unique_ptr<CMirelData> again = Reload(*summaryDoc);
    ASSERT_EQ(again->WorkFormCount(), 4);
    CTableFrame* summary2 = FindTable(*again->GetWorkForm(0), Gbk("汇总表"));
    ASSERT_NE(summary2, nullptr);
    EXPECT_EQ(TextOf(*summary2->CellAt(3, 1)), "8284");
    EXPECT_EQ(summary2->CellAt(1, 1)->Attributes().formula, Gbk("=[工作表3@表格1@D9]"));
    // Editing the reopened document still reaches the summary.
    CTableFrame* sheet4 = FindTable(*again->GetWorkForm(3), Gbk("表格1"));
    ASSERT_NE(sheet4, nullptr);
    SetText(*sheet4->CellAt(0, 3), "1400"); // was 400
    RecalcAction action;
    CellChanged(*sheet4->CellAt(0, 3), nullptr);
    EXPECT_EQ(TextOf(*summary2->CellAt(2, 1)), "4228");
    EXPECT_EQ(TextOf(*summary2->CellAt(3, 1)), "9284");
}

TEST_F(RecalcTest, OpeningKeepsTheStoredResults)
{
    // A result stored in the file is what opens, even when the formula
    // would compute something else now: nothing recomputes on opening.
    SetCellFormula(*At(0, 1), "=A1*2", nullptr);
    Type(0, 0, "21");
    SetText(*At(0, 1), "stored");
    std::unique_ptr<CMirelData> again = Reload(doc);
    CTableFrame* t = FirstTable(*again);
    EXPECT_EQ(TextOf(*t->CellAt(0, 1)), "stored");
    EXPECT_EQ(RecalculateDocument(*again, nullptr), 1);
    EXPECT_EQ(TextOf(*t->CellAt(0, 1)), "42");
}

} // namespace
} // namespace mirel::test
