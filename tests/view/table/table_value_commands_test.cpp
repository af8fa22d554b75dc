// The commands on table values in a view: each one undo step (undo, redo),
// the enabling rules, the quick computations, and the dialogs that collect
// formulas and sort keys.
#include "model/page.h"
#include "persist/native_file.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "view/dialogs/table_dialogs.h"
#include "view/page/command_ids.h"
#include "view/table/formula_input.h"
#include "view/table/table_property_commands.h"
#include "view/table/table_value_commands.h"
#include "view/text_editing_support.h"
#include "view/tools/draw_tools.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace mirel::test {
namespace {

class TableValueCommands : public TextEditingTest {
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        auto made = CTableFrame::Create(3, 4, { 200, 300, 1000, 540 });
        made->tableNumber = 1;
        table = static_cast<CTableFrame*>(wf->GetPage(0)->AddObject(std::move(made)));
        for (int c = 0; c < 4; ++c)
            Put(1, c, std::to_string(10 * (c + 1)));
        view->Select(table, false);
    }
    void Put(int r, int c, const std::string& text) { table->CellAt(r, c)->ReplaceText(nullptr, text); }
    std::string At(int r, int c) { return table->CellAt(r, c)->PlainText(); }
    void SelectCells(int r0, int c0, int r1, int c1)
    {
        table->ClearSelection();
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                table->ToggleCell(table->CellAt(r, c));
    }

    CTableFrame* table = nullptr;
};

TEST_F(TableValueCommands, SumAcrossIsOneUndoStep)
{
    SelectCells(1, 1, 1, 3); // B2:D2
    ASSERT_TRUE(view->Commands().IsEnabled(33101));
    const int before = undo->UndoCount();
    ASSERT_TRUE(view->Commands().Execute(33101));
    ASSERT_EQ(table->ColumnCount(), 5);
    EXPECT_EQ(table->CellAt(1, 4)->Attributes().formula, "=sum(B2:D2)");
    EXPECT_EQ(At(1, 4), "90");
    EXPECT_EQ(undo->UndoCount(), before + 1);
    EXPECT_TRUE(doc->IsModified());
    undo->Undo();
    EXPECT_EQ(table->ColumnCount(), 4);
    undo->Redo();
    ASSERT_EQ(table->ColumnCount(), 5);
    EXPECT_EQ(At(1, 4), "90");
}

TEST_F(TableValueCommands, FillAndCtrlEnterAreOneUndoStepEach)
{
    Put(0, 0, Utf8ToGbk("星期日").text);
    SelectCells(0, 0, 0, 3);
    ASSERT_TRUE(view->Commands().IsEnabled(33165));
    ASSERT_TRUE(view->Commands().Execute(33165));
    EXPECT_EQ(GbkToUtf8(At(0, 3)).text, "星期三");
    undo->Undo();
    EXPECT_EQ(At(0, 3), "");

    table->CellAt(2, 0)->MutableAttributes().formula = "=A2*2";
    SelectCells(2, 0, 2, 3);
    ASSERT_TRUE(view->Commands().IsEnabled(2993));
    ASSERT_TRUE(view->Commands().Execute(2993));
    EXPECT_EQ(table->CellAt(2, 3)->Attributes().formula, "=D2*2");
    EXPECT_EQ(At(2, 3), "80");
    undo->Undo();
    EXPECT_EQ(table->CellAt(2, 3)->Attributes().formula, "");
    // Under document protection Ctrl+Enter is not offered.
    doc->protectType = 2;
    EXPECT_FALSE(view->Commands().IsEnabled(2993));
    doc->protectType = 0;
}

TEST_F(TableValueCommands, NothingWithoutATable)
{
    view->ClearSelection();
    EXPECT_FALSE(view->Commands().IsEnabled(33101));
    EXPECT_FALSE(view->Commands().IsEnabled(33165));
    scripted.ClearCalls();
    EXPECT_FALSE(QuickTableCommand(*view, 0));
    ASSERT_EQ(scripted.Calls().size(), 1u);
    EXPECT_EQ(scripted.Calls()[0].text, "请在表格里选中多行或多列!");
}

TEST_F(TableValueCommands, QuickSortKeepsTheTitleRow)
{
    Put(0, 0, Utf8ToGbk("金额").text);
    Put(1, 0, "5");
    Put(2, 0, "7");
    SelectCells(1, 0, 1, 0);
    ASSERT_TRUE(QuickTableCommand(*view, 10)); // descending
    EXPECT_EQ(At(1, 0), "7");
    EXPECT_EQ(GbkToUtf8(At(0, 0)).text, "金额");
    undo->Undo();
    EXPECT_EQ(At(1, 0), "5");
}

TEST_F(TableValueCommands, FormulaDialogHandsOverTheFormula)
{
    std::vector<FormulaDialogValues> applied;
    FormulaDialog dialog(view.get(), { "B3", "", false }, [&](const FormulaDialogValues& v) { applied.push_back(v); });
    EXPECT_EQ(dialog.Categories()->count(), 7);
    dialog.Edit()->setText("sum(A1:B2)");
    dialog.HideZero()->setChecked(true);
    dialog.Apply();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].formula, "=sum(A1:B2)");
    EXPECT_TRUE(applied[0].hideZero);
    dialog.Categories()->setCurrentIndex(6); // 逻辑
    ASSERT_EQ(dialog.Functions()->count(), 1);
    EXPECT_EQ(dialog.Functions()->item(0)->text().toStdString(), "IF");
}

// Typing into a cell that formulas name, then undoing and redoing the
// typing: the formulas follow every time, as they do after the typing.
TEST_F(TableValueCommands, UndoAndRedoOfTypingRecalculateTheFormulasThatNameTheCell)
{
    SetCellFormula(*table->CellAt(2, 2), "=A2*3", view.get()); // C3
    SetCellFormula(*table->CellAt(2, 3), "=C3+D2", view.get()); // D3, one step further
    ASSERT_EQ(At(2, 2), "30");
    ASSERT_EQ(At(2, 3), "70");
    const std::string before = NativeBytes(*doc);

    const CTableCell& a2 = *table->CellAt(1, 0);
    QTest::mouseClick(
        view.get(), Qt::LeftButton, Qt::NoModifier, view->DocRectToClient(a2.GetPageRect(), a2.GetTopPage()).center());
    Key(Qt::Key_End);
    Type("5");
    Key(Qt::Key_Tab); // typing finished
    ASSERT_EQ(At(1, 0), "105");
    EXPECT_EQ(At(2, 2), "315");
    EXPECT_EQ(At(2, 3), "355");

    while (At(1, 0) != "10" && undo->UndoCount() > 0)
        view->Commands().Execute(cmd::kUndo);
    EXPECT_EQ(At(2, 2), "30");
    EXPECT_EQ(At(2, 3), "70");
    Key(Qt::Key_Escape);
    EXPECT_EQ(NativeBytes(*doc), before);

    while (At(1, 0) != "105" && undo->RedoCount() > 0)
        view->Commands().Execute(cmd::kRedo);
    EXPECT_EQ(At(2, 2), "315");
    EXPECT_EQ(At(2, 3), "355");
}

// The formula dialog stays open beside the view: presses on cells type
// their names into the formula (with the table's name for another table)
// instead of going to the table; Apply stores it for the cell the dialog
// was opened on, as one undo step.
TEST_F(TableValueCommands, ClickingCellsWhileTheFormulaDialogIsOpenTypesTheirNames)
{
    auto second = CTableFrame::Create(2, 2, { 200, 700, 600, 820 });
    second->tableNumber = 2;
    auto* other = static_cast<CTableFrame*>(wf->GetPage(0)->AddObject(std::move(second)));
    other->CellAt(0, 1)->ReplaceText(nullptr, "7");
    auto centre
        = [&](const CTableCell& cell) { return view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage()).center(); };
    auto click
        = [&](const CTableCell& cell) { QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre(cell)); };

    click(*table->CellAt(2, 2)); // C3 becomes the current cell
    ASSERT_EQ(table->CurrentCell(), table->CellAt(2, 2));
    Key(Qt::Key_Escape);
    ASSERT_TRUE(view->Commands().Execute(2981));
    auto* dialog = dynamic_cast<FormulaDialog*>(OpenFormulaDialog(*view));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->Values().cellName, "C3");

    click(*table->CellAt(1, 0)); // A2
    dialog->InsertText("+");
    click(*table->CellAt(1, 3)); // D2
    dialog->InsertText("+");
    click(*other->CellAt(0, 1)); // B1 of the other table
    const std::string typed = dialog->Edit()->text().toStdString();
    EXPECT_EQ(typed.substr(0, 7), "A2+D2+[");
    EXPECT_EQ(typed.substr(typed.size() - 4), "@B1]");
    // The presses went to the dialog, not to the tables.
    EXPECT_EQ(table->CurrentCell(), table->CellAt(2, 2));
    EXPECT_EQ(At(1, 0), "10");

    const int steps = undo->UndoCount();
    dialog->Apply();
    EXPECT_EQ(table->CellAt(2, 2)->Attributes().formula, "=" + typed);
    EXPECT_EQ(At(2, 2), "57"); // 10 + 40 + 7
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    dialog->close();
    QApplication::processEvents();
    EXPECT_EQ(OpenFormulaDialog(*view), nullptr);
    // With the dialog closed a press goes to the table again.
    click(*table->CellAt(1, 0));
    EXPECT_EQ(table->CurrentCell(), table->CellAt(1, 0));
    undo->Undo();
    EXPECT_EQ(table->CellAt(2, 2)->Attributes().formula, "");
}

// 复制公式 puts the formula of the current cell on the clipboard as plain
// text; without a current table nothing is copied.
TEST_F(TableValueCommands, CopyFormulaTakesTheCurrentCellsFormula)
{
    table->CellAt(2, 3)->MutableAttributes().formula = "=sum(A2:C2)";
    auto centre
        = [&](const CTableCell& cell) { return view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage()).center(); };
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre(*table->CellAt(2, 3)));
    ASSERT_EQ(table->CurrentCell(), table->CellAt(2, 3));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    ASSERT_TRUE(view->Commands().Execute(kCopyFormulaCommand));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("=sum(A2:C2)"));

    view->ClearSelection();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    EXPECT_FALSE(CopyCurrentFormula(*view));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

// While a formula is being typed, Delete removes no object: the message
// 41487 says why, nothing is recorded; once the dialog is closed it does.
TEST_F(TableValueCommands, DeleteIsRefusedWhileAFormulaIsTyped)
{
    auto centre
        = [&](const CTableCell& cell) { return view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage()).center(); };
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, centre(*table->CellAt(2, 2)));
    Key(Qt::Key_Escape);
    ASSERT_TRUE(view->Commands().Execute(2981));
    QDialog* dialog = OpenFormulaDialog(*view);
    ASSERT_NE(dialog, nullptr);
    // A text box selected as an object, as a click on its border leaves it.
    auto made = std::make_unique<CTextFrame>();
    made->SetRect(1200, 300, 1600, 500);
    CBasicObj* box = wf->GetPage(0)->AddObject(std::move(made));
    // The selection tool is current, as after a click on the box's border.
    view->SetCurrentTool(ToolByKind(ToolKind::Select));
    view->ClearSelection();
    view->Select(box, false);
    const int steps = undo->UndoCount();
    scripted.ClearCalls();
    view->Commands().Execute(cmd::kDelete);
    ASSERT_EQ(scripted.Calls().size(), 1u);
    EXPECT_EQ(scripted.Calls()[0].text, "请退出公式输入状态，再删除!");
    EXPECT_EQ(scripted.Calls()[0].icon, PromptIcon::Information);
    EXPECT_EQ(wf->GetPage(0)->Objects().size(), 2u);
    EXPECT_EQ(undo->UndoCount(), steps);

    dialog->close();
    QApplication::processEvents();
    view->ClearSelection();
    view->Select(box, false);
    view->Commands().Execute(cmd::kDelete);
    EXPECT_EQ(wf->GetPage(0)->Objects().size(), 1u);
    EXPECT_EQ(undo->UndoCount(), steps + 1);
}

// The vertical placement of the selected cells' text: one undo step for all
// of them, their rows moved down inside the cell; a value outside 0 … 2 or
// an unchanged placement records nothing.
TEST_F(TableValueCommands, CellsVerticalAlignmentIsOneStep)
{
    SelectCells(1, 0, 1, 2);
    const std::vector<CTableCell*> cells = table->SelectedCells();
    const int top = table->CellAt(1, 0)->RowsOffsetY();
    const int steps = undo->UndoCount();
    const int centre = table->CellAt(1, 3)->GetVerAlignment();
    ASSERT_TRUE(SetCellsVerticalAlignment(*view, *table, cells, 2));
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    for (const CTableCell* cell : cells)
        EXPECT_EQ(cell->GetVerAlignment(), 2);
    EXPECT_EQ(table->CellAt(1, 3)->GetVerAlignment(), centre);
    EXPECT_GT(table->CellAt(1, 0)->RowsOffsetY(), top);
    // The same placement again records nothing; an unknown one is refused.
    EXPECT_TRUE(SetCellsVerticalAlignment(*view, *table, cells, 2));
    EXPECT_FALSE(SetCellsVerticalAlignment(*view, *table, cells, 3));
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    undo->Undo();
    for (const CTableCell* cell : cells)
        EXPECT_EQ(cell->GetVerAlignment(), centre);
}

TEST_F(TableValueCommands, SortDialogListsKeysAndWantsOne)
{
    Put(0, 0, Utf8ToGbk("名称").text);
    SortDialog dialog(view.get(), *table);
    EXPECT_TRUE(dialog.TitleRow()->isChecked()); // 名称 is no number
    ASSERT_EQ(dialog.Key(0)->count(), 5);
    EXPECT_EQ(dialog.Key(0)->itemText(1).toStdString(), "名称");
    EXPECT_EQ(dialog.Key(0)->itemText(2).toStdString(), "(按列B)");
    EXPECT_EQ(dialog.Key(0)->currentIndex(), 2); // the second column
    dialog.Key(0)->setCurrentIndex(0);
    scripted.ClearCalls();
    dialog.accept();
    ASSERT_EQ(scripted.Calls().size(), 1u);
    EXPECT_EQ(scripted.Calls()[0].text, "请最少选择一个关键字!");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace mirel::test
