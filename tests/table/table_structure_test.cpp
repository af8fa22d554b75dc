// The structure operations of tables: rows and columns inserted and
// deleted, cells merged and split, sizes set, the appearance formats; each
// refused change leaves the file's bytes as they were and records nothing,
// and every change is undone and redone to the exact bytes.
#include "table/table_edit.h"
#include "table/table_formats.h"
#include "table/table_lines.h"
#include "table/table_structure.h"
#include "table_support.h"
#include "text/text_layout.h"

#include <gtest/gtest.h>
#include <random>

namespace mirel::test {
namespace {

// Fixture that keeps one table in `doc` and reaches its cells by row and column. Every helper
// works on the `table` member, so a test that builds a second table calls Clear first.
class Structure : public TableTest {
protected:
    // Builds a rows x columns table of w x h cells at (200, 300) and stores it in `table`. An
    // earlier table is not removed here. Cell rectangles checked later are relative to the table,
    // so the first cell is always at (0, 0).
    CTableFrame* Table(int rows, int columns, int w = 200, int h = 80)
    {
        table = AddTable(doc, rows, columns, 200, 300, w, h);
        // Every cell's text is laid out by index, empty cells included, before any operation runs.
        for (int i = 0; i < table->CellCount(); ++i)
            LayoutText(*table->GetCell(i));
        return table;
    }
    // Put uses CellAt without a null check, so (r, c) must name an existing cell.
    void Put(int r, int c, std::string_view utf8) { SetText(*table->CellAt(r, c), utf8); }
    std::string At(int r, int c)
    {
        const CTableCell* cell = table->CellAt(r, c);
        return cell ? TextOf(*cell) : "<none>";
    }
    // Rows and columns are inclusive: Select(0, 0, 1, 1) toggles four positions. Positions with no
    // cell are skipped, and the selection is cleared first, so earlier toggles never carry over.
    void Select(int r0, int c0, int r1, int c1)
    {
        table->ClearSelection();
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (CTableCell* cell = table->CellAt(r, c))
                    table->ToggleCell(cell);
    }
    // RectAt dereferences CellAt directly, so the position must hold a cell.
    Rect RectAt(int r, int c) { return table->CellAt(r, c)->GetRect(); }
    // Serialises the whole document to its native bytes. These are the bytes the structure checks
    // compare.
    std::string Bytes() { return NativeBytes(doc); }

    // The lambda gets the TableEdit that CheckedTableEdit supplies. Its bool result is what
    // Checked returns, and the tests compare that with the expected outcome.
    template <typename Op> bool Checked(Op op) { return CheckedTableEdit(doc, table, op); }

    // Takes the table off the page.
    void Clear()
    {
        // Clear can run before any table exists, as at the top of each loop case; then only the
        // pointer is reset.
        if (table)
            doc.GetWorkForm(0)->GetPage(0)->TakeObject(table);
        table = nullptr;
    }

    // The table on page 0 of work form 0, or null after Clear.
    CTableFrame* table = nullptr;
};

TEST_F(Structure, InsertingRows)
{
    struct Case {
        const char* name;
        int index;
        int count;
        int rowsAfter;
        int emptyRow; // the first new row
    } cases[] = {
        { "before the first row lands second", -1, 1, 4, 1 },
        { "after the first row", 0, 1, 4, 1 },
        { "after the last row", 2, 1, 4, 3 },
        { "three at once", 1, 3, 6, 2 },
    };
    // Each case starts from a fresh 3 x 3 table with "0", "1" and "2" down column 1, so moved rows
    // can be recognised by their text.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Clear();
        Table(3, 3);
        for (int r = 0; r < 3; ++r)
            Put(r, 1, std::to_string(r));
        // An index of -1 is clamped to 0 by std::max. "Before the first row" therefore inserts
        // after row 0, and the new row is row 1, the same as the second case.
        EXPECT_TRUE(
            Checked([&](TableEdit& e) { return InsertRowAfter(*table, e, nullptr, std::max(k.index, 0), k.count); }));
        EXPECT_EQ(table->RowCount(), k.rowsAfter);
        EXPECT_EQ(At(k.emptyRow, 1), "");
        EXPECT_EQ(RowHeight(*table, k.emptyRow), 80);
        EXPECT_EQ(At(0, 1), "0");
        // Only when rows are appended after row 2 is the last row a new, empty one. Otherwise the
        // old row 2 with "2" is pushed down and stays last; with three inserted at 1 it becomes
        // row 5.
        EXPECT_EQ(At(k.rowsAfter - 1, 1), k.emptyRow == 3 ? "" : "2");
        // Every row, old or new, is 80 high, so 4 rows give 320 and 6 rows give 480.
        EXPECT_EQ(table->GetRect().Height(), 80 * k.rowsAfter);
    }
}

TEST_F(Structure, InsertingARowAfterTheFirstRowOfAMergedCellSplitsItAtThatHeight)
{
    Table(3, 3);
    // The merged cell covers rows 0 and 1 of column 0, that is y 0 to 160.
    CTableCell* merged = Merge(*table, 0, 0, 1, 0);
    SetText(*merged, "合并");
    // Inserting after row 0 cuts the merged cell at y = 80. The top part keeps the text (0 to 80).
    // The lower part spans the new row and the old row 1: 80 + 80 + 80 puts it at 80 to 240.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return InsertRowAfter(*table, e, nullptr, 0); }));
    ASSERT_EQ(table->RowCount(), 4);
    EXPECT_EQ(At(0, 0), "合并");
    EXPECT_EQ(RectAt(0, 0), (Rect { 0, 0, 200, 80 }));
    EXPECT_EQ(At(1, 0), "");
    EXPECT_EQ(RectAt(1, 0), (Rect { 0, 80, 200, 240 })) << "spans the new row and the former row 1";
    EXPECT_EQ(table->SpanOfCell(table->CellAt(1, 0)).rows, 2);
}

TEST_F(Structure, InsertingColumnsKeepsTheTextLeft)
{
    Table(2, 3);
    Put(0, 0, "甲");
    // Two columns are inserted after column 0. Three columns of 200 become five, which is why the
    // width is 1000.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return InsertColumnAfter(*table, e, nullptr, 0, 2); }));
    EXPECT_EQ(table->ColumnCount(), 5);
    EXPECT_EQ(At(0, 0), "甲");
    EXPECT_EQ(At(0, 1), "");
    EXPECT_EQ(table->GetRect().Width(), 1000);
}

TEST_F(Structure, DeletingRowsAndColumns)
{
    Table(3, 3);
    // The tall cell fills column 2 over all three rows, 240 high.
    CTableCell* tall = Merge(*table, 0, 2, 2, 2);
    SetText(*tall, "高");
    Put(2, 0, "下");
    table->SelectCell(table->CellAt(1, 0));
    // DeleteRow is given row 1 and column 0. The tall cell loses one row, and row 2's "下" moves up
    // to row 1.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return DeleteRow(*table, e, nullptr, 1, 0); }));
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_EQ(tall->GetRect().Height(), 160) << "the merged cell is two rows high";
    EXPECT_EQ(At(1, 0), "下");
    EXPECT_EQ(table->CurrentCell(), table->CellAt(1, 0));
    // This deletes column 2, the tall cell's column, named with row 0. The current cell moves to
    // the column on its left.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return DeleteColumn(*table, e, nullptr, 0, 2); }));
    EXPECT_EQ(table->ColumnCount(), 2);
    EXPECT_EQ(table->CurrentCell(), table->CellAt(0, 1)) << "the column left of the deleted one";
    // A one-row table keeps its row.
    Clear();
    Table(1, 2);
    EXPECT_FALSE(Checked([&](TableEdit& e) { return DeleteRow(*table, e, nullptr, 0, 0); }));
}

TEST_F(Structure, MergingCells)
{
    Table(3, 3);
    Put(0, 0, "左上");
    Put(0, 1, "右");
    Put(1, 0, "下");
    Select(0, 0, 1, 1);
    EXPECT_TRUE(CanMergeCells(*table));
    // The 2 x 2 selection becomes one cell of 400 x 160. That turns 9 cells into 9 - 4 + 1 = 6.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return MergeCells(*table, e, nullptr); }));
    EXPECT_EQ(At(0, 0), "左上") << "only the top-left text stays";
    EXPECT_EQ(RectAt(0, 0), (Rect { 0, 0, 400, 160 }));
    EXPECT_EQ(table->CellCount(), 6);
    EXPECT_EQ(table->CurrentCell(), table->CellAt(0, 0));

    // Selections whose rectangle cuts the merged cell: nothing happens.
    Select(1, 2, 1, 2);
    // Cells (1, 2) and (2, 1) span rows 1-2 and columns 1-2. That rectangle holds position (1, 1)
    // of the merged cell, which reaches outside it, so the merge is refused.
    table->ToggleCell(table->CellAt(2, 1));
    EXPECT_FALSE(CanMergeCells(*table));
    EXPECT_FALSE(Checked([&](TableEdit& e) { return MergeCells(*table, e, nullptr); }));
    Select(2, 0, 2, 2);
    // Row 2 plus (1, 2) spans rows 1-2 and columns 0-2. The merged cell's row 0 lies outside, so
    // this is refused too.
    table->ToggleCell(table->CellAt(1, 2));
    EXPECT_FALSE(CanMergeCells(*table));
    Select(2, 0, 2, 1);
    EXPECT_TRUE(CanMergeCells(*table)) << "under the merged cell, the same width";
    Select(1, 2, 1, 2);
    // A single selected cell is not a merge and records nothing.
    EXPECT_FALSE(Checked([&](TableEdit& e) { return MergeCells(*table, e, nullptr); })) << "one cell";
}

TEST_F(Structure, SplittingACell)
{
    struct Case {
        int rows, columns;
        bool done;
    } cases[]
        = { { 2, 3, true }, { 10, 1, true }, { 11, 1, false }, { 1, 30, true }, { 1, 31, false }, { 1, 1, false } };
    // The cases show the limits: 10 rows and 30 columns are accepted, 11 and 31 are refused. 1 x 1
    // changes nothing and also counts as refused.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rows) + " x " + std::to_string(k.columns));
        Clear();
        Table(1, 1, 400, 120);
        Put(0, 0, "内容");
        table->SelectCell(table->CellAt(0, 0));
        EXPECT_EQ(Checked([&](TableEdit& e) { return SplitCell(*table, e, nullptr, k.rows, k.columns); }), k.done);
    }
    Clear();
    Table(1, 1, 400, 120);
    Put(0, 0, "内容");
    table->SelectCell(table->CellAt(0, 0));
    // SplitCell runs outside Checked. Its temporary TableEdit lives only until the end of this
    // statement.
    ASSERT_TRUE(SplitCell(*table, *std::make_unique<TableEdit>(table), nullptr, 2, 3));
    ASSERT_EQ(table->CellCount(), 6);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(RectAt(r, c).Width(), c == 2 ? 134 : 133);
    // 120 split into two rows gives 60 each.
    EXPECT_EQ(RectAt(1, 0).Height(), 60);
    EXPECT_EQ(At(0, 0), "内容");
    EXPECT_EQ(At(1, 2), "");
}

TEST_F(Structure, CuttingCellsAlongALine)
{
    Table(2, 2);
    // Across both rows at x = 100: both cells of column 0 are cut.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return SplitCellsAlongVertical(*table, e, nullptr, 100, 1, 159); }));
    EXPECT_EQ(table->ColumnCount(), 3);
    // Parts under 13 wide are not cut.
    EXPECT_FALSE(Checked([&](TableEdit& e) { return SplitCellsAlongVertical(*table, e, nullptr, 110, 1, 159); }));
    // At y = 40, between x 1 and 99, only the left part of cell (0, 0) is crossed. The new row
    // makes that part 0,40,100,80.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return SplitCellsAlongHorizontal(*table, e, nullptr, 40, 1, 99); }));
    EXPECT_EQ(table->RowCount(), 3);
    EXPECT_EQ(RectAt(1, 0), (Rect { 0, 40, 100, 80 }));
    // A cut at y = 0 lies on the table's top edge and would leave a part with no height.
    EXPECT_FALSE(Checked([&](TableEdit& e) { return SplitCellsAlongHorizontal(*table, e, nullptr, 0, 1, 99); }));
}

TEST_F(Structure, RowHeightsAndColumnWidthsByTheKeysAndDialogs)
{
    Table(3, 2, 200, 20);
    // Ctrl+- on a row 20 high does nothing (20 - 13 < 12); Ctrl+= makes it 33.
    EXPECT_FALSE(Checked([&](TableEdit& e) { return SetRowHeights(*table, e, nullptr, 1, 1, 20 - 13) != 0; }));
    EXPECT_TRUE(Checked([&](TableEdit& e) { return SetRowHeights(*table, e, nullptr, 1, 1, 20 + 13) != 0; }));
    // The table height is 20 + 33 + 20 = 73.
    EXPECT_EQ(RowHeight(*table, 1), 33);
    EXPECT_EQ(table->GetRect().Height(), 73);
    // Setting columns 0 to 1 to 150 changes both widths.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return SetColumnWidths(*table, e, nullptr, 0, 1, 150) != 0; }));
    EXPECT_EQ(ColumnWidth(*table, 0), 150);
    EXPECT_EQ(ColumnWidth(*table, 1), 150);
    // A width of 12 is refused. The random test below never asks for less than 13.
    EXPECT_FALSE(Checked([&](TableEdit& e) { return SetColumnWidths(*table, e, nullptr, 0, 0, 12) != 0; }));
}

TEST_F(Structure, EqualHeightsAndWidths)
{
    Table(3, 2);
    // Row 0 is set to 81 outside Checked, so the table starts at 80 + 80 + 81 = 241.
    ASSERT_NE(SetRowHeights(*table, *std::make_unique<TableEdit>(table), nullptr, 0, 0, 81), 0);
    ASSERT_EQ(table->GetRect().Height(), 241);
    // 241 / 3 is 80 remainder 1, and the remainder stays in the last row: 80, 80, 81.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return EqualizeRowHeights(*table, e, nullptr); }));
    EXPECT_EQ(RowHeight(*table, 0), 80);
    EXPECT_EQ(RowHeight(*table, 1), 80);
    EXPECT_EQ(RowHeight(*table, 2), 81);
    // An irregular table: a cell two columns wide in a column of narrow cells.
    Merge(*table, 1, 0, 1, 1);
    // After the merge, equalizing heights is refused while equalizing widths is still accepted.
    EXPECT_FALSE(Checked([&](TableEdit& e) { return EqualizeRowHeights(*table, e, nullptr); }));
    EXPECT_TRUE(Checked([&](TableEdit& e) { return EqualizeColumnWidths(*table, e, nullptr); }));
}

TEST_F(Structure, ResizingByTheHandlesKeepsTheLastColumnsText)
{
    Table(1, 1, 100, 80);
    CTableCell* cell = table->CellAt(0, 0);
    cell->SetTextMargins(nullptr, 5, 5, 5, 0);
    SetText(*cell, "ABCD");
    LayoutText(*cell, nullptr, true);
    // The smallest width the last column may take: its laid-out text plus the margins set above.
    const int need = LastColumnMinimumWidth(*table);
    ASSERT_GT(need, 20);
    ASSERT_LT(need, 100);
    const Rect old = table->GetRect();
    table->SetRectDirect(old.left, old.top, old.left + 10, old.bottom);
    // The table is shrunk to 10 wide without checks. NormalizeTableSize, given the old rectangle,
    // then widens it back to `need`.
    NormalizeTableSize(*table, *std::make_unique<TableEdit>(table), nullptr, old);
    EXPECT_EQ(table->GetRect().Width(), need) << "no narrower than the text and its margins";
    // The same through the bottom-right handle.
    const Rect placed = table->GetPageRect();
    // Handle 5 is dragged to 5 right of the left edge and 40 below the bottom. The width is held
    // at `need`, and 80 + 40 gives the height of 120.
    EXPECT_TRUE(table->MoveHandleTo(5, Point { placed.left + 5, placed.bottom + 40 }, nullptr));
    EXPECT_EQ(table->GetRect().Width(), need);
    EXPECT_EQ(table->GetRect().Height(), 120) << "the last row takes the height";
    EXPECT_EQ(cell->GetRect().Height(), 120);
    // Text wider than the column: it does not shrink at all.
    const Rect now = table->GetRect();
    SetText(*cell, "ABCDABCDABCDABCD");
    LayoutText(*cell, nullptr, true);
    // Narrowing by only 5 is still undone once the text is longer than the column.
    table->SetRectDirect(now.left, now.top, now.right - 5, now.bottom);
    NormalizeTableSize(*table, *std::make_unique<TableEdit>(table), nullptr, now);
    EXPECT_EQ(table->GetRect().Width(), now.Width());
}

TEST_F(Structure, AppearanceFormats)
{
    Table(3, 3);
    // Format 0 and format 35 have names; 36 has none and is refused below.
    EXPECT_EQ(TableFormatName(0), "(无)");
    EXPECT_EQ(TableFormatName(35), "专业型");
    EXPECT_EQ(TableFormatName(36), "");
    EXPECT_TRUE(Checked([&](TableEdit& e) { return ApplyTableFormat(*table, e, nullptr, 0); }));
    // Format 0 hides all four table borders but gives every cell right and bottom lines of style
    // 5.
    EXPECT_EQ(table->borderVisible, (std::array<int32_t, 4> { 0, 0, 0, 0 }));
    for (int i = 0; i < table->CellCount(); ++i) {
        EXPECT_EQ(table->GetCell(i)->Attributes().rightLineStyle, 5);
        EXPECT_EQ(table->GetCell(i)->Attributes().bottomLineStyle, 5);
    }
    EXPECT_EQ(table->styleIndex, 0);
    // Format 7: the first row black, the first column dark blue, the rest.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return ApplyTableFormat(*table, e, nullptr, 7); }));
    EXPECT_EQ(table->CellAt(0, 1)->GetFillColor(), 0u);
    EXPECT_EQ(table->CellAt(1, 0)->GetFillColor(), 0x800000u);
    EXPECT_EQ(table->CellAt(1, 1)->GetFillColor(), 0x808040u);
    EXPECT_EQ(table->CellAt(1, 1)->Attributes().bottomLineColor, 0xFFFF00u);
    EXPECT_EQ(table->borderStyle, 100);
    // The diagonal formats add a line each time; applying another keeps it.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return ApplyTableFormat(*table, e, nullptr, 14); }));
    EXPECT_TRUE(Checked([&](TableEdit& e) { return ApplyTableFormat(*table, e, nullptr, 18); }));
    EXPECT_TRUE(Checked([&](TableEdit& e) { return ApplyTableFormat(*table, e, nullptr, 1); }));
    ASSERT_EQ(table->CellAt(0, 0)->ChildCount(), 2);
    EXPECT_EQ(table->CellAt(0, 0)->GetChild(0)->GetRect(), (Rect { 0, 0, 200, 80 }));
    EXPECT_FALSE(Checked([&](TableEdit& e) { return ApplyTableFormat(*table, e, nullptr, 36); }));
}

TEST_F(Structure, DrawingLinesWithTheMouse)
{
    struct Case {
        const char* name;
        Point from, to;
        bool changes;
        int cellsAfter;
    } cases[] = {
        { "press and release at one point", { 100, 40 }, { 100, 40 }, false, 4 },
        { "across two cells, 5 units", { 197, 40 }, { 202, 41 }, false, 4 },
        { "across two cells, 6 units: a horizontal cut of both", { 198, 40 }, { 204, 40 }, true, 6 },
        { "short drag in one cell: cut at the press point", { 100, 20 }, { 103, 60 }, true, 5 },
        { "short drag too near the cell's edge", { 8, 20 }, { 9, 60 }, false, 4 },
        { "down across both rows", { 100, 10 }, { 102, 150 }, true, 6 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Clear();
        Table(2, 2);
        EXPECT_EQ(Checked([&](TableEdit& e) { return DrawTableLine(*table, e, nullptr, k.from, k.to); }), k.changes);
        EXPECT_EQ(table->CellCount(), k.cellsAfter);
    }
    // A diagonal from near the top-left to near the bottom-right corner.
    Clear();
    Table(2, 2);
    // From (3, 2) to (196, 77) snaps to the cell's corners. It adds a CLine child over the whole
    // cell and leaves the cell count at 4.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return DrawTableLine(*table, e, nullptr, { 3, 2 }, { 196, 77 }); }));
    EXPECT_EQ(table->CellCount(), 4);
    ASSERT_EQ(table->CellAt(0, 0)->ChildCount(), 1);
    EXPECT_STREQ(table->CellAt(0, 0)->GetChild(0)->GetClass().name, "CLine");
    EXPECT_EQ(table->CellAt(0, 0)->GetChild(0)->GetRect(), (Rect { 0, 0, 200, 80 }));
    // From the top edge's middle to near the bottom-left corner.
    EXPECT_EQ(NearestSlashPoint({ 0, 0, 200, 80 }, { 100, 0 }, { 4, 76 }), (Point { 0, 80 }));
    EXPECT_EQ(NearestSlashPoint({ 0, 0, 200, 80 }, { 0, 0 }, { 190, 40 }), (Point { 200, 40 }));
}

TEST_F(Structure, ErasingOnlyHidesLines)
{
    Table(2, 2);
    // The x of both points snaps to the column line at 200, and the y values are kept within the
    // table, giving 1 and 159.
    const Point from = EraserPoint(*table, { 198, 5 });
    const Point to = EraserPoint(*table, { 201, 158 });
    EXPECT_EQ(from, (Point { 200, 1 }));
    EXPECT_EQ(to, (Point { 200, 159 }));
    EXPECT_TRUE(Checked([&](TableEdit& e) { return EraseTableLine(*table, e, from, to); }));
    EXPECT_EQ(table->CellCount(), 4) << "the cells stay separate";
    EXPECT_EQ(table->CellAt(0, 0)->Attributes().rightLineStyle, 5);
    EXPECT_EQ(table->CellAt(1, 0)->Attributes().rightLineStyle, 5);
    EXPECT_EQ(table->CellAt(0, 0)->Attributes().bottomLineStyle, 0);
    // A second erase over the same line changes nothing, so it is refused.
    EXPECT_FALSE(Checked([&](TableEdit& e) { return EraseTableLine(*table, e, from, to); })) << "already hidden";
}

TEST_F(Structure, LockingCells)
{
    Table(2, 2);
    Select(0, 0, 0, 1);
    // Both cells of row 0 are selected, and one toggle locks them.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return ToggleCellLock(*table, e); }));
    EXPECT_NE(table->CellAt(0, 1)->GetLock(), 0);
    table->CellAt(0, 1)->SetLock(0);
    // With (0, 0) locked and (0, 1) unlocked by hand, the toggle follows the first cell and
    // unlocks.
    EXPECT_TRUE(Checked([&](TableEdit& e) { return ToggleCellLock(*table, e); })) << "the first is locked: unlock";
    EXPECT_EQ(table->CellAt(0, 0)->GetLock(), 0);
}

// 500 random operations, each undone and redone to the exact bytes.
TEST_F(Structure, RandomOperationsUndoAndRedoToTheSameBytes)
{
    Table(6, 5);
    for (int i = 0; i < table->CellCount(); ++i)
        SetText(*table->GetCell(i), "格" + std::to_string(i));
    // The fixed seed 17 makes all 500 steps repeat on every run.
    std::mt19937 random(17);
    // pick(n) gives 0 to n - 1, and 0 when n is 0 or less, so an empty table never divides by
    // zero.
    auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n)); };
    int applied = 0;
    for (int step = 0; step < 500; ++step) {
        SCOPED_TRACE(step);
        const int rows = table->RowCount(), columns = table->ColumnCount();
        const int r = pick(rows), c = pick(columns);
        CTableCell* cell = nullptr;
        // Up to CellCount random picks are tried until one gives a cell to select.
        for (int k = 0; !cell && k < table->CellCount(); ++k)
            cell = table->GetCell(pick(table->CellCount()));
        table->SelectCell(cell);
        // Kinds 0 to 11 each name an operation; 12 falls to the default, the lock toggle.
        const int kind = pick(13);
        const bool done = Checked([&](TableEdit& e) {
            switch (kind) {
            case 0:
                // The caps of 14 rows and 12 columns stop inserts from growing the table without
                // limit.
                return rows < 14 && InsertRowAfter(*table, e, nullptr, r, 1 + pick(2));
            case 1:
                return columns < 12 && InsertColumnAfter(*table, e, nullptr, c, 1);
            case 2:
                return DeleteRow(*table, e, nullptr, r, c);
            case 3:
                return DeleteColumn(*table, e, nullptr, r, c);
            case 4:
                for (int k = 0; k < 3; ++k)
                    if (CTableCell* other = table->GetCell(pick(table->CellCount())); other && other != cell)
                        table->ToggleCell(other);
                return MergeCells(*table, e, nullptr);
            case 5:
                return SplitCell(*table, e, nullptr, 1 + pick(3), 1 + pick(3));
            case 6:
                return SetRowHeights(*table, e, nullptr, r, r, 12 + pick(120)) != 0;
            case 7:
                return SetColumnWidths(*table, e, nullptr, c, c, 13 + pick(300)) != 0;
            case 8:
                return EqualizeRowHeights(*table, e, nullptr);
            case 9:
                return EqualizeColumnWidths(*table, e, nullptr);
            case 10:
                return ApplyTableFormat(*table, e, nullptr, pick(kTableFormatCount));
            case 11:
                return SplitCellsAlongVertical(
                    *table, e, nullptr, pick(table->GetRect().Width()), 0, pick(table->GetRect().Height()));
            default:
                return ToggleCellLock(*table, e);
            }
        });
        applied += done ? 1 : 0;
        // The first failing step stops the loop, so one broken state does not flood the output.
        if (HasFailure())
            break;
        // Keep the table from growing without bound or vanishing.
        if (table->CellCount() > 150 || table->CellCount() < 4) {
            Clear();
            Table(6, 5);
        }
    }
    // More than 200 of the 500 steps must actually change the table, so the undo and redo checks
    // cover real edits and not only refusals.
    EXPECT_GT(applied, 200);
}

} // namespace
} // namespace mirel::test
