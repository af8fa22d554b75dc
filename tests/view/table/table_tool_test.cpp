// Tables through the real view: a table inserted with its command, clicks
// where the cells are drawn, typing and the input method into cells, the
// keys that move between cells, selections of cells, clearing, formats
// that show the typed number, and undo of each.
#include "persist/native_file.h"
#include "table/cell_attributes.h"
#include "table/cell_format_commands.h"
#include "table/table_classes.h"
#include "text/text_layout.h"
#include "view/dialogs/insert_table_dialog.h"
#include "view/page/command_ids.h"
#include "view/table/table_tool.h"
#include "view/table/table_grid_text.h"
#include "view/text_editing_support.h"

#include <QDoubleSpinBox>
#include <QImage>
#include <QSpinBox>

namespace mirel::test {
namespace {

class TableToolTest : public TextEditingTest {
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        SetInsertTableDialogRunner([this](CTableView&) -> std::optional<NewTableSize> {
            ++dialogs;
            return size;
        });
        tableTool = TableToolOf(*view);
        ASSERT_NE(tableTool, nullptr);
    }
    void TearDown() override
    {
        SetInsertTableDialogRunner(nullptr);
        SetNumberFormatDialogRunner(nullptr);
        TextEditingTest::TearDown();
    }

    // Inserts a table through its command (the dialog answers `size`).
    CTableFrame* InsertTable()
    {
        EXPECT_TRUE(view->Commands().Execute(kCmdInsertTable));
        CTableFrame* found = nullptr;
        for (const auto& obj : wf->GetPage(0)->Objects())
            if (auto* t = DynamicCast<CTableFrame>(obj.get()))
                found = t;
        return found;
    }
    // The client point in the middle of a cell as drawn, moved by (dx, dy) pixels.
    QPoint CellPoint(const CTableCell& cell, int dx = 0, int dy = 0) const
    {
        const QRect r = view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage());
        return r.center() + QPoint(dx, dy);
    }
    void ClickCell(const CTableCell& cell, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(view.get(), Qt::LeftButton, mods, CellPoint(cell));
    }
    static std::string TextOf(const CTableCell& cell) { return CellTextOf(cell); }
    static std::string Grid(const CTableFrame& t) { return GridText(t); }
    // Dark pixel rows inside a cell on screen, clear of its lines and of the
    // current cell's frame: [first, last], or {-1, -1}.
    std::pair<int, int> InkRows(const CTableCell& cell)
    {
        QApplication::processEvents();
        const QImage shot = view->grab().toImage();
        const QRect r = view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage()).adjusted(6, 6, -6, -6);
        int first = -1, last = -1;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 100) {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
        return { first, last };
    }

    NewTableSize size { 3, 3, 100, 300 };
    int dialogs = 0;
    CTableTool* tableTool = nullptr;
};

TEST_F(TableToolTest, AnInsertedTableIsTypedIntoWhereItsCellsAreDrawn)
{
    CTableFrame* t = InsertTable();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(t->RowCount(), 3);
    EXPECT_EQ(t->ColumnCount(), 3);
    EXPECT_EQ(t->GetRect().Width(), 900);
    EXPECT_EQ(t->GetRect().Height(), 300);
    EXPECT_EQ(t->tableNumber, 1);
    // The first cell takes the typing at once.
    EXPECT_EQ(tableTool->EditingCell(*view), t->CellAt(0, 0));
    Type("12");
    Commit(QStringLiteral("元"));
    EXPECT_EQ(TextOf(*t->CellAt(0, 0)), "12元");

    // A click on another cell as drawn, and typing there; the body text
    // and the first cell keep theirs.
    ClickCell(*t->CellAt(1, 2));
    EXPECT_EQ(tableTool->EditingCell(*view), t->CellAt(1, 2));
    Commit(QStringLiteral("合计"));
    Type("9");
    EXPECT_EQ(Grid(*t), "12元||\n||合计9\n||\n");
    EXPECT_EQ(FlowText(), "");
    EXPECT_TRUE(doc->IsModified());

    // What is drawn inside the cell is the typed text: ink in the cell.
    EXPECT_GE(InkRows(*t->CellAt(1, 2)).first, 0);
    EXPECT_EQ(InkRows(*t->CellAt(2, 0)).first, -1);

    // The input method's window stands at the caret, inside the cell.
    const QRect caret = view->inputMethodQuery(Qt::ImCursorRectangle).toRectF().toRect();
    EXPECT_TRUE(view->DocRectToClient(t->CellAt(1, 2)->GetPageRect(), t->GetTopPage()).contains(caret.center()));

    // The cells' texts survive saving and reading back.
    CMirelData again;
    ASSERT_TRUE(ReadNativeBytes(NativeBytes(*doc), again).ok());
    const CTableFrame* back = nullptr;
    for (const auto& obj : again.GetWorkForm(0)->GetPage(0)->Objects())
        if (auto* found = DynamicCast<CTableFrame>(obj.get()))
            back = found;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Grid(*back), "12元||\n||合计9\n||\n");

    // Undo takes the typing back cell by cell, then the table itself.
    view->Commands().Execute(cmd::kUndo);
    view->Commands().Execute(cmd::kUndo);
    EXPECT_EQ(TextOf(*t->CellAt(1, 2)), "");
    while (undo->CanUndo())
        view->Commands().Execute(cmd::kUndo);
    bool anyTable = false;
    for (const auto& obj : wf->GetPage(0)->Objects())
        anyTable = anyTable || DynamicCast<CTableFrame>(obj.get()) != nullptr;
    EXPECT_FALSE(anyTable);
}

TEST_F(TableToolTest, TheCaretStandsOnTheTextAsDrawnInACentredCell)
{
    size = NewTableSize { 2, 2, 300, 400 }; // tall cells: the text is centred
    CTableFrame* t = InsertTable();
    ASSERT_NE(t, nullptr);
    Type("abcdef");
    CTableCell* cell = t->CellAt(0, 0);
    ASSERT_GT(cell->RowsOffsetY(), 0);
    const auto [top, bottom] = InkRows(*cell);
    ASSERT_GE(top, 0);
    // The caret covers the drawn glyphs' rows.
    Rect caret;
    ASSERT_TRUE(CaretGridRect(*view, TextFlow(*cell), tool->Caret(), false, caret));
    const Point c1 = view->GridToClient({ caret.left, caret.top });
    const Point c2 = view->GridToClient({ caret.left, caret.bottom });
    EXPECT_LE(c1.y, top + 1);
    EXPECT_GE(c2.y, bottom - 1);
    // A click on the middle row of the drawn text, left of the cell's
    // middle, lands inside the text: "abc|def" is split by typing.
    Key(Qt::Key_Escape);
    const QRect r = view->DocRectToClient(cell->GetPageRect(), cell->GetTopPage());
    const int glyphsMid = (top + bottom) / 2;
    // The text is centred; with the fixed metrics each letter is half an
    // em wide: find the middle of the inked columns.
    const QImage shot = view->grab().toImage();
    int left = -1, right = -1;
    for (int x = r.left() + 6; x < r.right() - 6; ++x)
        for (int y = top; y <= bottom; ++y)
            if (qGray(shot.pixel(x, y)) < 100) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    ASSERT_GT(right, left);
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint((left + right) / 2, glyphsMid));
    EXPECT_EQ(tableTool->EditingCell(*view), cell);
    Type("X");
    EXPECT_EQ(TextOf(*cell), "abcXdef");
}

TEST_F(TableToolTest, KeysMoveBetweenCellsAndTabAppendsARowUnlessLocked)
{
    CTableFrame* t = InsertTable();
    ASSERT_NE(t, nullptr);
    // Tab moves in reading order; typing goes to the new current cell.
    Type("a");
    Key(Qt::Key_Tab);
    EXPECT_EQ(t->CurrentCell(), t->CellAt(0, 1));
    Type("b");
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(t->CurrentCell(), t->CellAt(0, 0));
    // Right at the end of a cell's text goes to the next cell.
    Key(Qt::Key_Return); // the cell is edited again, the caret at its start
    EXPECT_EQ(tableTool->EditingCell(*view), t->CellAt(0, 0));
    Key(Qt::Key_Right); // inside the text
    EXPECT_EQ(tableTool->EditingCell(*view), t->CellAt(0, 0));
    Key(Qt::Key_Right); // at its end: the next cell
    EXPECT_EQ(t->CurrentCell(), t->CellAt(0, 1));
    EXPECT_EQ(tableTool->EditingCell(*view), nullptr);
    // Down and Up along the column; Home and End along the row.
    Key(Qt::Key_Down);
    EXPECT_EQ(t->CurrentCell(), t->CellAt(1, 1));
    Key(Qt::Key_End);
    EXPECT_EQ(t->CurrentCell(), t->CellAt(1, 2));
    Key(Qt::Key_Home);
    EXPECT_EQ(t->CurrentCell(), t->CellAt(1, 0));
    Key(Qt::Key_Up);
    EXPECT_EQ(t->CurrentCell(), t->CellAt(0, 0));
    // Arrows never move the table itself.
    EXPECT_EQ(t->GetLeft(), wf->GetPage(0)->TextColumns().front()->GetPageRect().left);
    // Typing into a selected cell adds to its text.
    Type("c");
    EXPECT_EQ(TextOf(*t->CellAt(0, 0)), "ac");

    // Tab from the last cell appends a row like the last one.
    ClickCell(*t->CellAt(2, 2));
    const int undoBefore = undo->UndoCount();
    Key(Qt::Key_Tab);
    EXPECT_EQ(t->RowCount(), 4);
    EXPECT_EQ(t->GetRect().Height(), 400);
    EXPECT_EQ(t->CurrentCell(), t->CellAt(3, 0));
    Type("n");
    EXPECT_EQ(TextOf(*t->CellAt(3, 0)), "n");
    EXPECT_GE(undo->UndoCount(), undoBefore + 2);
    view->Commands().Execute(cmd::kUndo); // the typing
    view->Commands().Execute(cmd::kUndo); // the row
    EXPECT_EQ(t->RowCount(), 3);
    EXPECT_EQ(Grid(*t), "ac|b|\n||\n||\n");

    // A locked table keeps its rows: Tab in its last cell stays there.
    t->SetLock(1);
    ClickCell(*t->CellAt(2, 2));
    Key(Qt::Key_Tab);
    EXPECT_EQ(t->RowCount(), 3);
    EXPECT_EQ(t->CurrentCell(), t->CellAt(2, 2));
    // Locked cells are passed over by Tab.
    t->SetLock(0);
    t->CellAt(0, 1)->SetLock(1);
    ClickCell(*t->CellAt(0, 0));
    Key(Qt::Key_Tab);
    EXPECT_EQ(t->CurrentCell(), t->CellAt(0, 2));
}

TEST_F(TableToolTest, CellsAreSelectedByDraggingShiftAndTheKeysAndClearedAsOneStep)
{
    CTableFrame* t = InsertTable();
    ASSERT_NE(t, nullptr);
    const char* texts[] = { "1", "2", "3", "4", "5", "6", "7", "8", "9" };
    for (const char* text : texts) {
        Type(text);
        Key(Qt::Key_Tab);
    }
    ASSERT_EQ(Grid(*t), "1|2|3\n4|5|6\n7|8|9\n||\n");

    // A drag from one cell into another selects the cells between.
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, CellPoint(*t->CellAt(0, 0)));
    QTest::mouseMove(view.get(), CellPoint(*t->CellAt(0, 0), 5, 0));
    QTest::mouseMove(view.get(), CellPoint(*t->CellAt(1, 1)));
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, CellPoint(*t->CellAt(1, 1)));
    EXPECT_EQ(t->SelectedCells().size(), 4u);
    EXPECT_EQ(t->CurrentCell(), t->CellAt(0, 0));
    EXPECT_EQ(tableTool->EditingCell(*view), nullptr);
    // Selected cells show a light fill on screen.
    {
        QApplication::processEvents();
        const QImage shot = view->grab().toImage();
        const QColor fill = shot.pixelColor(CellPoint(*t->CellAt(1, 1), -20, -10));
        EXPECT_LT(fill.red(), fill.blue());
        const QColor plain = shot.pixelColor(CellPoint(*t->CellAt(2, 2), -20, -10));
        EXPECT_EQ(plain, QColor(Qt::white));
    }
    // Shift with an arrow grows the range by a column.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(t->SelectedCells().size(), 6u);
    // Shift+click takes a cell out and puts it back.
    ClickCell(*t->CellAt(0, 2), Qt::ShiftModifier);
    EXPECT_EQ(t->SelectedCells().size(), 5u);
    EXPECT_FALSE(t->IsCellSelected(t->CellAt(0, 2)));

    // Delete clears the selected cells, a locked one aside, as one step.
    t->CellAt(1, 0)->SetLock(1);
    const int before = undo->UndoCount();
    Key(Qt::Key_Delete);
    EXPECT_EQ(Grid(*t), "||3\n4||\n7|8|9\n||\n");
    EXPECT_EQ(undo->UndoCount(), before + 1);
    view->Commands().Execute(cmd::kUndo);
    EXPECT_EQ(Grid(*t), "1|2|3\n4|5|6\n7|8|9\n||\n");
}

TEST_F(TableToolTest, AFormattedCellIsEditedAsTypedAndShowsItsFormatAgain)
{
    CTableFrame* t = InsertTable();
    ASSERT_NE(t, nullptr);
    Type("1234.5");
    Key(Qt::Key_Escape); // the cell stays selected
    EXPECT_EQ(tableTool->EditingCell(*view), nullptr);
    ASSERT_EQ(t->CurrentCell(), t->CellAt(0, 0));
    // The currency style on the selected cell.
    ASSERT_TRUE(view->Commands().Execute(kCurrencyStyle));
    EXPECT_EQ(TextOf(*t->CellAt(0, 0)), "￥1,234.50");
    // Editing shows the number as typed; leaving formats it again.
    ClickCell(*t->CellAt(0, 0));
    EXPECT_EQ(TextOf(*t->CellAt(0, 0)), "1234.5");
    Key(Qt::Key_End);
    Type("6");
    Key(Qt::Key_Tab);
    EXPECT_EQ(TextOf(*t->CellAt(0, 0)), "￥1,234.56");
    EXPECT_EQ(t->CellAt(0, 0)->RawText(), "1234.56");
    // A visit without typing leaves the text as it was.
    ClickCell(*t->CellAt(0, 0));
    Key(Qt::Key_Tab);
    EXPECT_EQ(TextOf(*t->CellAt(0, 0)), "￥1,234.56");
    // Undo: first the format's new text, then the typing.
    view->Commands().Execute(cmd::kUndo);
    EXPECT_EQ(TextOf(*t->CellAt(0, 0)), "1234.56");
    view->Commands().Execute(cmd::kUndo);
    EXPECT_EQ(TextOf(*t->CellAt(0, 0)), "1234.5");

    // The value page: the money in capitals for two selected cells.
    ClickCell(*t->CellAt(1, 0));
    Type("-10.05");
    ClickCell(*t->CellAt(1, 1));
    Type("0.29");
    Key(Qt::Key_Escape);
    ClickCell(*t->CellAt(1, 0), Qt::ShiftModifier);
    ASSERT_EQ(t->SelectedCells().size(), 2u);
    CellFormatChoice shown;
    SetNumberFormatDialogRunner([&](CTableView&, const CellFormatChoice& current) -> std::optional<CellFormatChoice> {
        shown = current;
        CellFormatChoice c;
        c.category = CCell_Attrib::kSpecial;
        c.numeralKind = 2;
        return c;
    });
    ASSERT_TRUE(view->Commands().Execute(kCmdObjectProperties));
    EXPECT_EQ(shown.category, CCell_Attrib::kGeneral);
    EXPECT_EQ(TextOf(*t->CellAt(1, 0)), "负壹拾元零伍分");
    EXPECT_EQ(TextOf(*t->CellAt(1, 1)), "贰角玖分");
    // Category general takes the formats off: the numbers as typed.
    SetNumberFormatDialogRunner([&](CTableView&, const CellFormatChoice& current) -> std::optional<CellFormatChoice> {
        shown = current;
        return CellFormatChoice {};
    });
    ASSERT_TRUE(view->Commands().Execute(kCmdObjectProperties));
    EXPECT_EQ(shown.category, CCell_Attrib::kSpecial);
    EXPECT_EQ(shown.numeralKind, 2);
    EXPECT_EQ(TextOf(*t->CellAt(1, 0)), "-10.05");
    EXPECT_EQ(TextOf(*t->CellAt(1, 1)), "0.29");
    view->Commands().Execute(cmd::kUndo);
    EXPECT_EQ(TextOf(*t->CellAt(1, 1)), "贰角玖分");
    // The filled table as the user sees it, to look at.
    QApplication::processEvents();
    view->grab().save(QStringLiteral(MIREL_BINARY_DIR "/table-editing.png"));
}

TEST_F(TableToolTest, ClickingOutsideTheTableReturnsToTheBodyText)
{
    CTableFrame* t = InsertTable();
    ASSERT_NE(t, nullptr);
    Type("x");
    // A click on the body text below the table.
    const Rect col = wf->GetPage(0)->TextColumns().front()->GetPageRect();
    const Point g = view->PageToGrid({ col.left + 100, t->GetRect().bottom + 300 }, wf->GetPage(0));
    const Point c = view->GridToClient(g);
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(c.x, c.y));
    EXPECT_TRUE(tool->Target().IsBody());
    EXPECT_TRUE(t->SelectedCells().empty());
    EXPECT_FALSE(view->IsSelected(t));
    Type("body");
    EXPECT_EQ(FlowText(), "body");
    EXPECT_EQ(TextOf(*t->CellAt(0, 0)), "x");
}

TEST_F(TableToolTest, TheInsertTableDialogGivesItsValuesInTenthsOfAMillimetre)
{
    InsertTableDialog dialog;
    EXPECT_EQ(dialog.Value(), (NewTableSize { 5, 6, 80, 200 }));
    dialog.RowsBox()->setValue(12);
    dialog.ColumnsBox()->setValue(200); // at most 100
    dialog.RowHeightBox()->setValue(7.5);
    EXPECT_EQ(dialog.Value(), (NewTableSize { 12, 100, 75, 200 }));
}

} // namespace
} // namespace mirel::test
