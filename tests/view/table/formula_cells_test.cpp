// Formula cells in the view, driven where their text is drawn: a click on
// one asks whether to change its formula and opens the formula dialog
// beside the table; in a fill-in form the date formulas show today again;
// a typed "=B2*C2" becomes the cell's formula when the cell is left, and
// undo gives the typed text back.
#include "model/mirel_data.h"
#include "platform/settings.h"
#include "table/formula/recalc.h"
#include "view/dialogs/table_dialogs.h"
#include "view/table/formula_cells.h"
#include "view/table/formula_input.h"

#include "table_view_fixture.h"

#include <QLineEdit>

namespace mirel::test {
namespace {

constexpr char kAsk[] = "是否修改表元公式？";

class FormulaCells : public TableViewTest {
protected:
    void SetUp() override
    {
        TableViewTest::SetUp();
        if (HasFatalFailure())
            return;
        table = Add(3, 4, 200, 300);
    }
    void TearDown() override
    {
        if (QDialog* open = view ? OpenFormulaDialog(*view) : nullptr)
            delete open;
        Profile::Application().WriteInt(profile::kSettings, kTypedFormulasKey, 1);
        TableViewTest::TearDown();
    }
    CTableCell* Cell(int r, int c) { return table->CellAt(r, c); }
    void SetFormula(CTableCell& cell, const char* formula)
    {
        RecalcAction action;
        SetCellFormula(cell, Utf8ToGbk(formula).text, view.get());
    }
    int Asked() const
    {
        int n = 0;
        for (const auto& call : scripted.Calls())
            n += call.text == kAsk && call.buttons == PromptButtons::YesNo;
        return n;
    }
    // Clicks into a cell, types `typed` and presses Enter.
    void TypeInto(CTableCell& cell, const char* typed)
    {
        ClickCell(cell);
        ASSERT_EQ(tableTool->EditingCell(*view), &cell);
        Type(typed);
        Key(Qt::Key_Return);
    }

    CTableFrame* table = nullptr;
};

TEST_F(FormulaCells, AClickOnAFormulaCellAsksAndYesOpensTheDialogBesideTheTable)
{
    SetText(*Cell(0, 0), "2");
    SetText(*Cell(0, 1), "5");
    SetFormula(*Cell(0, 2), "=A1+B1");
    ASSERT_EQ(TextOf(*Cell(0, 2)), "7");

    // No: the cell is current and selected, not edited, its text stays.
    scripted.QueueAnswer(PromptAnswer::No);
    ClickCell(*Cell(0, 2));
    EXPECT_EQ(Asked(), 1);
    EXPECT_EQ(table->CurrentCell(), Cell(0, 2));
    EXPECT_EQ(tableTool->EditingCell(*view), nullptr);
    EXPECT_EQ(OpenFormulaDialog(*view), nullptr);
    EXPECT_EQ(TextOf(*Cell(0, 2)), "7");

    // Yes: the formula dialog for that cell, holding its formula.
    scripted.QueueAnswer(PromptAnswer::Yes);
    ClickCell(*Cell(0, 2));
    EXPECT_EQ(Asked(), 2);
    auto* dialog = dynamic_cast<FormulaDialog*>(OpenFormulaDialog(*view));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("=A1+B1"));
    // The typing goes into the formula, and the cells it asks for stay in
    // sight: the dialog does not cover the table.
    EXPECT_EQ(dialog->focusWidget(), dialog->Edit());
    const QRect drawn = view->DocRectToClient(table->GetPageRect(), table->GetTopPage());
    const QRect onScreen(view->mapToGlobal(drawn.topLeft()), drawn.size());
    EXPECT_FALSE(dialog->frameGeometry().intersects(onScreen))
        << "dialog at " << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y() << " "
        << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height();

    // A click on a cell while it is open names the cell; OK stores it.
    ClickCell(*Cell(0, 0));
    EXPECT_EQ(dialog->Edit()->text(), QStringLiteral("=A1+B1A1"));
    dialog->Edit()->setText(QStringLiteral("=A1*B1"));
    dialog->Apply();
    EXPECT_EQ(TextOf(*Cell(0, 2)), "10");
    EXPECT_EQ(Asked(), 2) << "picking a cell asks nothing";
}

TEST_F(FormulaCells, WhoMayTypeIntoACell)
{
    SetFormula(*Cell(1, 1), "=1+1");
    Cell(2, 2)->SetLock(1);
    const struct {
        int protection;
        int r, c;
        bool may;
    } cases[] = {
        { 0, 1, 1, true }, // a formula cell: its formula is typed over
        { 0, 0, 0, true },
        { 0, 2, 2, false }, // locked
        { 2, 1, 1, false }, // a formula cell of a fill-in form
        { 2, 0, 0, true },
        { 1, 0, 0, false }, // read-only
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.protection << " " << k.r << "," << k.c);
        doc->protectType = k.protection;
        EXPECT_EQ(tableTool->MayEdit(*view, *Cell(k.r, k.c)), k.may);
    }
    doc->protectType = 0;
    // Enter on a selected formula cell edits it.
    Pick(*table, 1, 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(tableTool->EditingCell(*view), Cell(1, 1));
}

TEST_F(FormulaCells, AFillInFormShowsTodayAgainWhereAFormulaAsksForTheDate)
{
    const char* formulas[]
        = { "=YEAR()", "=MONTH()", "=DAY()", "=CURDATE()", "=CHNYEAR()", "=CHNMONTH()", "=chnday()", "=A1+1" };
    for (const char* formula : formulas) {
        SCOPED_TRACE(formula);
        doc->protectType = 0;
        CTableCell& cell = *Cell(2, 3);
        SetFormula(cell, formula);
        const std::string today = TextOf(cell);
        ASSERT_FALSE(today.empty());
        SetText(cell, "旧"); // as saved on another day
        doc->protectType = 2;
        const int asked = Asked();
        ClickCell(cell);
        const bool date = std::string_view(formula) != "=A1+1";
        EXPECT_EQ(TextOf(cell), date ? today : "旧");
        EXPECT_EQ(Asked(), asked) << "a fill-in form asks nothing";
        EXPECT_EQ(tableTool->EditingCell(*view), nullptr);
        EXPECT_EQ(table->CurrentCell(), &cell);
        EXPECT_EQ(UsesDateFunction(Utf8ToGbk(formula).text), date);
    }
    // A name that merely contains a date function's name is not one.
    EXPECT_FALSE(UsesDateFunction("=CHECKDAY()"));
    EXPECT_TRUE(UsesDateFunction("=SUM(A1, DAY())"));
}

TEST_F(FormulaCells, ATypedFormulaBecomesTheCellsFormulaAndUndoGivesTheTextBack)
{
    StatusTips status(*view);
    SetText(*Cell(1, 2), "4");
    // D2 = B2 * C2, typed, with Enter.
    TypeInto(*Cell(1, 3), "=B2*C2");
    EXPECT_EQ(FormulaOf(*Cell(1, 3)), "=B2*C2");
    EXPECT_EQ(TextOf(*Cell(1, 3)), "0");
    EXPECT_EQ(tableTool->EditingCell(*view), nullptr) << "Enter left the cell";
    EXPECT_EQ(table->CurrentCell(), Cell(1, 3));
    ASSERT_FALSE(status.tips.isEmpty());
    EXPECT_EQ(status.tips.back(), QStringLiteral("已将输入的文本作为公式：=B2*C2"));

    // What depends on it: B2 typed, D2 follows.
    ClickCell(*Cell(1, 1));
    Type("5");
    ClickCell(*Cell(0, 0)); // leaving B2
    EXPECT_EQ(TextOf(*Cell(1, 3)), "20");

    // Ctrl+Z undoes B2's typing, then makes D2 text again in one step.
    const int steps = undo->UndoCount();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TextOf(*Cell(1, 1)), "");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo->UndoCount(), steps - 2);
    EXPECT_EQ(FormulaOf(*Cell(1, 3)), "");
    EXPECT_EQ(TextOf(*Cell(1, 3)), "=B2*C2");
}

TEST_F(FormulaCells, APlainTextTypedOverAFormulaReplacesItAndUndoGivesItBack)
{
    StatusTips status(*view);
    SetText(*Cell(0, 0), "2");
    SetText(*Cell(0, 1), "5");
    SetFormula(*Cell(0, 2), "=A1*B1");
    SetFormula(*Cell(1, 2), "=C1+1");
    ASSERT_EQ(TextOf(*Cell(1, 2)), "11");

    // Enter on the selected formula cell edits it; the typed amount stays.
    Pick(*table, 0, 2);
    Key(Qt::Key_Return);
    ASSERT_EQ(tableTool->EditingCell(*view), Cell(0, 2));
    Key(Qt::Key_A, Qt::ControlModifier);
    Type("100");
    ClickCell(*Cell(2, 0));
    EXPECT_EQ(FormulaOf(*Cell(0, 2)), "");
    EXPECT_EQ(TextOf(*Cell(0, 2)), "100");
    EXPECT_EQ(TextOf(*Cell(1, 2)), "101") << "what depends on it follows the typed amount";
    ASSERT_FALSE(status.tips.isEmpty());
    EXPECT_EQ(status.tips.back(), QStringLiteral("已用输入的文本取代公式：=A1*B1"));

    // A later change of A1 no longer writes over the typed amount.
    ClickCell(*Cell(0, 0));
    Key(Qt::Key_A, Qt::ControlModifier);
    Type("3");
    ClickCell(*Cell(2, 0));
    EXPECT_EQ(TextOf(*Cell(0, 2)), "100");

    // Undo: A1's typing, then the formula comes back with its result.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TextOf(*Cell(0, 0)), "2");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FormulaOf(*Cell(0, 2)), "=A1*B1");
}

TEST_F(FormulaCells, WhatStaysText)
{
    StatusTips status(*view);
    // A text that does not parse, one of two lines, and any text while
    // the setting is off.
    TypeInto(*Cell(0, 0), "=abc(");
    EXPECT_EQ(FormulaOf(*Cell(0, 0)), "");
    EXPECT_EQ(tableTool->EditingCell(*view), Cell(0, 0)) << "Enter went to the text";
    ClickCell(*Cell(2, 0));
    EXPECT_EQ(FormulaOf(*Cell(0, 0)), "");
    EXPECT_EQ(TextOf(*Cell(0, 0)), "=abc(\r\n");

    Profile::Application().WriteInt(profile::kSettings, kTypedFormulasKey, 0);
    TypeInto(*Cell(1, 0), "=1+2");
    ClickCell(*Cell(2, 0));
    EXPECT_EQ(FormulaOf(*Cell(1, 0)), "");
    EXPECT_EQ(TextOf(*Cell(1, 0)), "=1+2\r\n");
    EXPECT_TRUE(status.tips.filter(QStringLiteral("公式")).isEmpty());

    // Back on, a formula taken when the cell is left by a click.
    Profile::Application().WriteInt(profile::kSettings, kTypedFormulasKey, 1);
    ClickCell(*Cell(2, 1));
    Type("=1+2");
    ClickCell(*Cell(2, 0));
    EXPECT_EQ(FormulaOf(*Cell(2, 1)), "=1+2");
    EXPECT_EQ(TextOf(*Cell(2, 1)), "3");

    EXPECT_EQ(TypedFormula("=A1:B2"), "=A1:B2");
    EXPECT_FALSE(TypedFormula("="));
    EXPECT_FALSE(TypedFormula("A1+1"));
    EXPECT_FALSE(TypedFormula("=1+\r\n2"));
}

} // namespace
} // namespace mirel::test
