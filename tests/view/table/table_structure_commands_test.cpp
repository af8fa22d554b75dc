// The table structure commands in a view: the enabling rules, each command
// one undo step that undo and redo restore to the same bytes, a refused
// command that records nothing and leaves the document unmodified, the
// line tools driven by the mouse, splitting and joining tables, and the
// format dialog's previews.
#include "model/page.h"
#include "persist/native_file.h"
#include "table/table_classes.h"
#include "table/table_formats.h"
#include "view/table/table_format_dialog.h"
#include "view/table/table_structure_commands.h"
#include "view/table/table_tool.h"
#include "view/text_editing_support.h"

#include <QListWidget>
#include <QPainter>

namespace mirel::test {
namespace {

class TableStructureCommands : public TextEditingTest {
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        table = Add(3, 4, 200, 300);
        Pick(0, 0);
    }
    void TearDown() override
    {
        SetSplitCellDialogRunner(nullptr);
        SetTableFormatDialogRunner(nullptr);
        TextEditingTest::TearDown();
    }
    CTableFrame* Add(int rows, int columns, int x, int y)
    {
        auto made = CTableFrame::Create(rows, columns, { x, y, x + columns * 200, y + rows * 80 });
        made->tableNumber = static_cast<uint16_t>(NextTableNumber(*wf));
        return static_cast<CTableFrame*>(wf->GetPage(0)->AddObject(std::move(made)));
    }
    // Cell (r, c) selected and current, as a click leaves it.
    void Pick(int r, int c)
    {
        TableToolOf(*view)->SelectCell(*view, *table, table->CellAt(r, c));
        view->SetCurrentTool(TableToolOf(*view));
    }
    bool Enabled(int id) { return view->Commands().IsEnabled(id); }
    // Runs the command; checks one undo step restoring the bytes exactly.
    void RunUndoable(int id)
    {
        const std::string before = NativeBytes(*doc);
        const int steps = undo->UndoCount();
        ASSERT_TRUE(view->Commands().Execute(id));
        const std::string after = NativeBytes(*doc);
        ASSERT_NE(before, after);
        EXPECT_EQ(undo->UndoCount(), steps + 1);
        EXPECT_TRUE(doc->IsModified());
        undo->Undo();
        EXPECT_EQ(NativeBytes(*doc), before);
        undo->Redo();
        EXPECT_EQ(NativeBytes(*doc), after);
    }

    CTableFrame* table = nullptr;
};

TEST_F(TableStructureCommands, RowsColumnsAndCellsAreOneUndoStepEach)
{
    table->CellAt(0, 0)->ReplaceText(nullptr, "A");
    EXPECT_TRUE(Enabled(kCmdInsertRowBefore));
    RunUndoable(kCmdInsertRowBefore);
    EXPECT_EQ(table->RowCount(), 4);
    Pick(1, 1);
    RunUndoable(kCmdInsertColumnAfter);
    EXPECT_EQ(table->ColumnCount(), 5);
    Pick(1, 1);
    RunUndoable(kCmdDeleteRow);
    EXPECT_EQ(table->RowCount(), 3);
    Pick(0, 2);
    RunUndoable(kCmdDeleteColumn);
    EXPECT_EQ(table->ColumnCount(), 4);
    // Merging needs more than one selected cell.
    Pick(0, 0);
    EXPECT_FALSE(Enabled(kCmdMergeCells));
    table->ToggleCell(table->CellAt(0, 1));
    table->ToggleCell(table->CellAt(1, 0));
    table->ToggleCell(table->CellAt(1, 1));
    EXPECT_TRUE(Enabled(kCmdMergeCells));
    EXPECT_FALSE(Enabled(kCmdSplitCell)) << "split wants one cell";
    RunUndoable(kCmdMergeCells);
    EXPECT_EQ(table->CellAt(0, 0)->GetRect(), (Rect { 0, 0, 400, 160 }));
    Pick(0, 0);
    SetSplitCellDialogRunner([](CTableView&, int rows, int columns) {
        EXPECT_EQ(rows, 160 / 12);
        EXPECT_GE(columns, 2);
        return std::optional<std::pair<int, int>> { { 2, 3 } };
    });
    RunUndoable(kCmdSplitCell);
    const CTableCell* part = table->CellFromPoint(nullptr, 300, 100);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetRect(), (Rect { 266, 80, 400, 160 }));
    Pick(1, 1);
    RunUndoable(kCmdEqualColumnWidths);
    RunUndoable(kCmdRowHigher);
}

TEST_F(TableStructureCommands, ARefusedCommandRecordsNothing)
{
    // Ctrl+- on a row 20 high: 20 - 13 is under 12.
    table = Add(2, 2, 200, 1400);
    view->ClearSelection();
    Pick(0, 0);
    // Row 0 made 15 high through the command itself: 80 -> 67 -> ... -> 15.
    for (int i = 0; i < 5; ++i)
        view->Commands().Execute(kCmdRowLower);
    const std::string before = NativeBytes(*doc);
    const int steps = undo->UndoCount();
    doc->SetModified(false);
    ASSERT_EQ(table->CellAt(0, 0)->GetRect().Height(), 15);
    view->Commands().Execute(kCmdRowLower);
    EXPECT_EQ(NativeBytes(*doc), before);
    EXPECT_EQ(undo->UndoCount(), steps);
    EXPECT_FALSE(doc->IsModified());
    // A one-row table: delete row is disabled.
    table = Add(1, 3, 200, 2000);
    Pick(0, 1);
    EXPECT_FALSE(Enabled(kCmdDeleteRow));
    EXPECT_TRUE(Enabled(kCmdDeleteColumn));
}

TEST_F(TableStructureCommands, CtrlAndAltWithEqualsAndMinusSizeTheCurrentRowAndColumn)
{
    Pick(1, 1);
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(table->CellAt(1, 1)->GetRect().Height(), 93);
    QTest::keyClick(view.get(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(table->CellAt(1, 1)->GetRect().Height(), 67);
    // Alt+= and Alt+-: the column 33 wider, then narrower.
    QTest::keyClick(view.get(), Qt::Key_Equal, Qt::AltModifier);
    EXPECT_EQ(table->CellAt(1, 1)->GetRect().Width(), 233);
    QTest::keyClick(view.get(), Qt::Key_Minus, Qt::AltModifier);
    EXPECT_EQ(table->CellAt(1, 1)->GetRect().Width(), 200);
    // Typing "=" without Ctrl still starts the cell's text.
    QTest::keyClick(view.get(), Qt::Key_Equal);
    EXPECT_EQ(table->CellAt(1, 1)->PlainText(), "=");
}

TEST_F(TableStructureCommands, TheLineToolDrawsAndErasesWithTheMouse)
{
    Pick(0, 0);
    ASSERT_TRUE(Enabled(kCmdDrawTableLines));
    ASSERT_TRUE(view->Commands().Execute(kCmdDrawTableLines));
    EXPECT_EQ(view->Commands().IsChecked(kCmdDrawTableLines), true);
    EXPECT_EQ(table->lineTool, 1);
    // A vertical stroke down through the first column's cells, where the
    // table is drawn on screen.
    auto pixel = [&](int x, int y) {
        const QRect r = view->DocRectToClient(table->GetPageRect(), table->GetTopPage());
        const Rect t = table->GetRect();
        return QPoint(r.left() + x * r.width() / t.Width(), r.top() + y * r.height() / t.Height());
    };
    const int before = table->CellCount();
    const int steps = undo->UndoCount();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, pixel(100, 10));
    QTest::mouseMove(view.get(), pixel(101, 120));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, pixel(101, 230));
    EXPECT_EQ(table->CellCount(), before + 3) << "each cell of the first column cut";
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    undo->Undo();
    EXPECT_EQ(table->CellCount(), before);
    // The eraser: the line between columns 0 and 1 is hidden, cells stay.
    ASSERT_TRUE(view->Commands().Execute(kCmdEraseTableLines));
    EXPECT_EQ(table->lineTool, 2);
    QTest::mousePress(view.get(), Qt::LeftButton, {}, pixel(198, 3));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, pixel(201, 236));
    EXPECT_EQ(table->CellCount(), before);
    EXPECT_EQ(table->CellAt(0, 0)->Attributes().rightLineStyle, 5);
    EXPECT_EQ(table->CellAt(2, 0)->Attributes().rightLineStyle, 5);
    ASSERT_TRUE(view->Commands().Execute(kCmdEraseTableLines));
    EXPECT_EQ(table->lineTool, 0);
}

TEST_F(TableStructureCommands, DraggingAColumnLineAndARowLine)
{
    Pick(1, 1);
    auto pixel = [&](int x, int y) {
        const QRect r = view->DocRectToClient(table->GetPageRect(), table->GetTopPage());
        const Rect t = table->GetRect();
        return QPoint(r.left() + x * r.width() / t.Width(), r.top() + y * r.height() / t.Height());
    };
    const int steps = undo->UndoCount();
    // The line between columns 0 and 1, 60 units to the right.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, pixel(200, 120));
    QTest::mouseMove(view.get(), pixel(230, 120));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, pixel(260, 120));
    EXPECT_NEAR(table->CellAt(1, 0)->GetRect().Width(), 260, 4);
    EXPECT_NEAR(table->CellAt(1, 1)->GetLeft(), 260, 4);
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    // The bottom line of row 1 pulled up beyond the minimum: refused.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, pixel(500, 160));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, pixel(500, 84));
    EXPECT_EQ(table->CellAt(1, 1)->GetRect().Height(), 80);
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    undo->Undo();
    EXPECT_EQ(table->CellAt(1, 0)->GetRect().Width(), 200);
}

TEST_F(TableStructureCommands, SplittingAndJoiningTables)
{
    table->CellAt(2, 1)->ReplaceText(nullptr, "low");
    Pick(2, 1);
    EXPECT_FALSE(Enabled(kCmdJoinTablesStacked));
    ASSERT_TRUE(Enabled(kCmdSplitTableRows));
    const std::string before = NativeBytes(*doc);
    ASSERT_TRUE(view->Commands().Execute(kCmdSplitTableRows));
    const std::string split = NativeBytes(*doc);
    ASSERT_EQ(wf->GetPage(0)->Objects().size(), 2u);
    auto* lower = DynamicCast<CTableFrame>(wf->GetPage(0)->Objects().back().get());
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_EQ(lower->RowCount(), 1);
    EXPECT_EQ(lower->GetRect().top, 300 + 160 + 24);
    EXPECT_EQ(lower->CellAt(0, 1)->PlainText(), "low");
    undo->Undo();
    EXPECT_EQ(NativeBytes(*doc), before);
    undo->Redo();
    EXPECT_EQ(NativeBytes(*doc), split);

    // Both selected: joined one above the other again.
    lower = DynamicCast<CTableFrame>(wf->GetPage(0)->Objects().back().get());
    TableToolOf(*view)->LeaveTable(*view);
    view->ClearSelection();
    view->Select(table, false);
    view->Select(lower, true);
    ASSERT_TRUE(Enabled(kCmdJoinTablesStacked));
    ASSERT_TRUE(view->Commands().Execute(kCmdJoinTablesStacked));
    ASSERT_EQ(wf->GetPage(0)->Objects().size(), 1u);
    EXPECT_EQ(table->RowCount(), 3);
    EXPECT_EQ(table->CellAt(2, 1)->PlainText(), "low");
    undo->Undo();
    EXPECT_EQ(NativeBytes(*doc), split);
}

TEST_F(TableStructureCommands, TheFormatDialogPreviewsEachFormatFromItself)
{
    // Previews differ where the formats differ; format 0 shows no lines.
    const QImage none = TableFormatPreview(0);
    const QImage grid = TableFormatPreview(15);
    const QImage colour = TableFormatPreview(7);
    EXPECT_NE(none, grid);
    EXPECT_NE(grid, colour);
    int dark = 0;
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x)
            dark += qGray(none.pixel(x, y)) < 100 ? 1 : 0;
    int darkGrid = 0;
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            darkGrid += qGray(grid.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(darkGrid, dark + 200) << "the grid format draws its lines";

    TableFormatDialog dialog(3);
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), kTableFormatCount);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(list->item(35)->text(), QStringLiteral("专业型"));

    Pick(0, 0);
    SetTableFormatDialogRunner([](CTableView&, int current) {
        EXPECT_EQ(current, -1);
        return std::optional<int>(15);
    });
    RunUndoable(kCmdTableFormat);
    EXPECT_EQ(table->styleIndex, 15);
}

// The 36 formats side by side and the dialog, written beside the test to be
// looked at (table-formats.png, table-format-dialog.png).
TEST_F(TableStructureCommands, PicturesOfTheFormatsAndTheDialog)
{
    constexpr int kTileW = 240, kTileH = 180, kLabel = 26, kPerRow = 6;
    QImage sheet(kPerRow * kTileW, (kTableFormatCount / kPerRow) * (kTileH + kLabel), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    std::vector<QImage> tiles;
    for (int n = 0; n < kTableFormatCount; ++n) {
        tiles.push_back(TableFormatPreview(n, kTileW));
        const int x = (n % kPerRow) * kTileW, y = (n / kPerRow) * (kTileH + kLabel);
        p.drawImage(x, y + kLabel, tiles.back());
        p.drawText(QRect(x, y, kTileW, kLabel), Qt::AlignCenter,
            QString::number(n) + QStringLiteral(" ") + QString::fromStdString(TableFormatName(n)));
    }
    p.end();
    EXPECT_TRUE(sheet.save(QStringLiteral("table-formats.png")));
    // Each format looks different from the format before it, except where
    // two formats differ only in what a small table cannot show.
    int distinct = 0;
    for (int n = 1; n < kTableFormatCount; ++n)
        distinct += tiles[static_cast<size_t>(n)] != tiles[static_cast<size_t>(n - 1)] ? 1 : 0;
    EXPECT_GE(distinct, kTableFormatCount - 2);

    TableFormatDialog dialog(14);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.grab().toImage().save(QStringLiteral("table-format-dialog.png")));
}

TEST_F(TableStructureCommands, LockingCellsTogglesAndIsUndone)
{
    Pick(0, 0);
    table->ToggleCell(table->CellAt(0, 1));
    RunUndoable(kCmdLockCells);
    EXPECT_NE(table->CellAt(0, 1)->GetLock(), 0);
    EXPECT_EQ(view->Commands().IsChecked(kCmdLockCells), true);
}

} // namespace
} // namespace mirel::test
