// The cells of a table and the mouse: the right click on a cell gives the
// menu of the table's cells, whose items are enabled by their own rules
// and run; rows and columns are inserted and deleted for every row and
// column of a selection of several cells; a row or column line of a table
// that is not active is dragged like one of the active table.
#include "persist/native_file.h"
#include "view/page/context_menu.h"
#include "view/table/table_structure_commands.h"

#include "table_view_fixture.h"

#include <map>

namespace mirel::test {
namespace {

class CellMenu : public TableViewTest {
protected:
    void SetUp() override
    {
        TableViewTest::SetUp();
        if (HasFatalFailure())
            return;
        table = Add(3, 3, 200, 300);
        SetContextMenuChooser([this](CTableView&, const std::vector<MenuEntry>& entries, QPoint) {
            shown.clear();
            Collect(entries);
            return choose;
        });
    }
    void TearDown() override
    {
        SetContextMenuChooser(nullptr);
        TableViewTest::TearDown();
    }
    // Every item of the menu shown with its enabled state (popups opened).
    void Collect(const std::vector<MenuEntry>& entries)
    {
        for (const MenuEntry& e : entries) {
            Collect(e.popup);
            if (e.id)
                shown[e.id] = Enabled(e.id);
        }
    }

    CTableFrame* table = nullptr;
    std::map<int, bool> shown;
    int choose = 0;
};

TEST_F(CellMenu, ARightClickOnACellGivesTheMenuOfItsCells)
{
    SetText(*table->CellAt(1, 1), "中");
    ClickCell(*table->CellAt(1, 1), Qt::RightButton);
    EXPECT_EQ(table->CurrentCell(), table->CellAt(1, 1));
    ASSERT_EQ(view->Selection().size(), 1u);
    EXPECT_EQ(view->Selection().front(), table);
    // Each item by its own rule: one cell selected in a 3 x 3 table.
    const std::map<int, bool> expected {
        { 2918, true }, { 2919, true }, { 2926, true }, { 2927, true }, { 2928, true }, { 2929, true },
        { 2930, false }, // merging wants several cells
        { 2931, true }, { 2981, true }, { 215, true }, { 2991, true }, { 209, true }, { 210, true }, { 211, true },
        { 33158, true }, { 57643, false }, // nothing to undo yet
    };
    for (const auto& [id, enabled] : expected) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(shown.count(id)) << "not in the menu";
        EXPECT_EQ(shown.at(id), enabled);
    }
    EXPECT_FALSE(shown.count(33059)) << "the body text's items are not offered";

    // Two cells selected: a right click on one of them keeps both, and
    // merging is offered.
    table->ToggleCell(table->CellAt(1, 2));
    ClickCell(*table->CellAt(1, 2), Qt::RightButton);
    EXPECT_EQ(table->SelectedCells().size(), 2u);
    EXPECT_TRUE(shown.at(2930));
    EXPECT_TRUE(shown.at(2918));

    // 后插一行 chosen from the menu of cell (1, 1): an empty row under row 1.
    choose = kCmdInsertRowAfter;
    ClickCell(*table->CellAt(1, 0), Qt::RightButton);
    ASSERT_EQ(table->RowCount(), 4);
    EXPECT_EQ(TextOf(*table->CellAt(1, 1)), "中");
    EXPECT_EQ(TextOf(*table->CellAt(2, 1)), "");
    EXPECT_EQ(table->CellAt(3, 0)->GetTop(), 240);
    undo->Undo();
    EXPECT_EQ(table->RowCount(), 3);
}

TEST_F(CellMenu, RowsAndColumnsOfASelectionOfSeveralCells)
{
    const std::string before = NativeBytes(*doc);
    // Cells (0, 0) and (1, 0): two rows, one column.
    Pick(*table, 0, 0);
    table->ToggleCell(table->CellAt(1, 0));
    for (int id : { kCmdInsertRowBefore, kCmdInsertRowAfter, kCmdInsertColumnBefore, kCmdInsertColumnAfter,
             kCmdDeleteRow, kCmdDeleteColumn })
        EXPECT_TRUE(Enabled(id)) << id;
    const struct {
        int command;
        int rows, columns;
    } cases[] = {
        { kCmdInsertRowAfter, 5, 3 }, // a row for each selected row
        { kCmdInsertColumnBefore, 3, 4 },
        { kCmdDeleteRow, 1, 3 },
        { kCmdDeleteColumn, 3, 2 },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.command);
        Pick(*table, 0, 0);
        table->ToggleCell(table->CellAt(1, 0));
        const int steps = undo->UndoCount();
        ASSERT_TRUE(view->Commands().Execute(k.command));
        EXPECT_EQ(table->RowCount(), k.rows);
        EXPECT_EQ(table->ColumnCount(), k.columns);
        EXPECT_EQ(undo->UndoCount(), steps + 1);
        undo->Undo();
        EXPECT_EQ(NativeBytes(*doc), before);
    }
    // The new rows come after the selection's last row.
    Pick(*table, 0, 0);
    table->ToggleCell(table->CellAt(1, 0));
    SetText(*table->CellAt(2, 0), "末");
    view->Commands().Execute(kCmdInsertRowAfter);
    EXPECT_EQ(TextOf(*table->CellAt(4, 0)), "末");
    // Every row selected: no row may go, a column may.
    Pick(*table, 0, 1);
    table->ToggleCell(table->CellAt(4, 1));
    table->ToggleCell(table->CellAt(2, 1));
    EXPECT_FALSE(Enabled(kCmdDeleteRow));
    EXPECT_TRUE(Enabled(kCmdDeleteColumn));
}

TEST_F(CellMenu, ALineOfATableThatIsNotActiveIsDragged)
{
    CTableFrame* other = Add(2, 3, 200, 1200);
    for (const bool firstActive : { false, true }) {
        SCOPED_TRACE(firstActive);
        if (firstActive)
            Pick(*table, 0, 0);
        else
            tableTool->LeaveTable(*view);
        const int steps = undo->UndoCount();
        // The line between columns 0 and 1 of the other table, 60 right.
        QTest::mousePress(view.get(), Qt::LeftButton, {}, Pixel(*other, 200, 40));
        QTest::mouseMove(view.get(), Pixel(*other, 230, 40));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, Pixel(*other, 260, 40));
        EXPECT_NEAR(other->CellAt(0, 0)->GetRect().Width(), 260, 4);
        EXPECT_NEAR(other->CellAt(1, 1)->GetLeft(), 260, 4);
        EXPECT_EQ(table->CellAt(0, 0)->GetRect().Width(), 200) << "the first table keeps its lines";
        EXPECT_EQ(undo->UndoCount(), steps + 1);
        EXPECT_EQ(tableTool->Table(*view), other);
        undo->Undo();
        EXPECT_EQ(other->CellAt(0, 0)->GetRect().Width(), 200);
    }
}

} // namespace
} // namespace mirel::test
