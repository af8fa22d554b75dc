// Rows and columns derived from cell rectangles, and the lookups every
// table operation uses: grid positions, merged cells, points, lines,
// neighbours and selection.
#include "support/test_view.h"
#include "table_support.h"

#include <gtest/gtest.h>

namespace mirel::test {
namespace {

using Grid = TableTest;

TEST_F(Grid, CreatingATableMakesEqualCellsInRowsAndColumns)
{
    CTableFrame& t = *AddTable(doc, 3, 4, 100, 200);
    EXPECT_EQ(t.GetRect(), (Rect { 100, 200, 900, 440 }));
    ASSERT_EQ(t.RowCount(), 3);
    ASSERT_EQ(t.ColumnCount(), 4);
    EXPECT_EQ(t.CellCount(), 12);
    EXPECT_EQ(t.borderStyle, 100);
    EXPECT_EQ(t.borderWidth, 2);
    EXPECT_EQ(t.tableNumber, 1);
    EXPECT_EQ(t.GetName(), "Tab1");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const CTableCell* cell = t.CellAt(r, c);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->GetRect(), (Rect { c * 200, r * 80, c * 200 + 200, r * 80 + 80 }));
            EXPECT_EQ(cell->Table(), &t);
            EXPECT_EQ(t.IndexOfCell(cell), (GridIndex { r, c }));
            EXPECT_EQ(t.IndexOfCell(cell, false), (GridIndex { r, c }));
            EXPECT_EQ(t.SpanOfCell(cell), (GridSpan { 1, 1 }));
        }
    // A second table on the work form takes the next number; a cell has
    // the cell margins and centred paragraphs.
    EXPECT_EQ(AddTable(doc, 1, 1, 100, 1000)->tableNumber, 2);
    const CTableCell& cell = *t.CellAt(0, 0);
    EXPECT_EQ(cell.GetTextMargins(), (Rect { 5, 5, 5, 0 }));
    EXPECT_EQ(cell.DefaultParagraph().alignment, 1);
    EXPECT_EQ(cell.Attributes().verAlignment, 1);
    EXPECT_EQ(cell.rightLineWidth, 2);
}

TEST_F(Grid, MergedCellsHaveOneCellForTheGridPositionsTheyCover)
{
    // 2 x 2, first row merged.
    CTableFrame& a = *AddTable(doc, 2, 2);
    CTableCell* merged = Merge(a, 0, 0, 0, 1);
    EXPECT_EQ(a.RowCount(), 2);
    EXPECT_EQ(a.ColumnCount(), 2);
    EXPECT_EQ(a.CellAt(0, 0), merged);
    EXPECT_EQ(a.CellAt(0, 1), nullptr);
    EXPECT_TRUE(a.GetColumnAt(0)->ContainsCell(merged));
    EXPECT_FALSE(a.GetColumnAt(1)->ContainsCell(merged));
    EXPECT_EQ(a.GetColumnAt(1)->CellCount(), 1);
    EXPECT_EQ(a.IndexOfCell(merged), (GridIndex { 0, 0 }));
    EXPECT_EQ(a.SpanOfCell(merged), (GridSpan { 1, 2 }));

    // 4 x 4 with a 2 x 2 block in the middle and a tall cell on the right.
    CTableFrame& b = *AddTable(doc, 4, 4, 200, 600);
    CTableCell* block = Merge(b, 1, 1, 2, 2);
    CTableCell* tall = Merge(b, 0, 3, 3, 3);
    struct Case {
        int row, column;
        const CTableCell* cell;
    };
    const Case cases[] = {
        { 1, 1, block },
        { 1, 2, nullptr },
        { 2, 1, nullptr },
        { 2, 2, nullptr },
        { 0, 3, tall },
        { 1, 3, nullptr },
        { 3, 3, nullptr },
        { -1, 0, nullptr },
        { 0, 4, nullptr },
        { 4, 0, nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.CellAt(c.row, c.column), c.cell) << c.row << "," << c.column;
    EXPECT_NE(b.CellAt(3, 2), nullptr);
    EXPECT_EQ(b.SpanOfCell(block), (GridSpan { 2, 2 }));
    EXPECT_EQ(b.SpanOfCell(tall), (GridSpan { 4, 1 }));
    EXPECT_EQ(b.GetRowAt(0)->CellCount(), 4); // three cells and the top of the tall cell
    EXPECT_EQ(b.GetRowAt(1)->CellCount(), 2); // (1,0) and the block
    EXPECT_EQ(b.GetRowAt(2)->CellCount(), 1); // only (2,0)
}

TEST_F(Grid, RowAndColumnOfAPointAndTheCellUnderIt)
{
    CTableFrame& t = *AddTable(doc, 3, 3); // 600 x 240
    CTableCell* block = Merge(t, 0, 1, 1, 2);
    struct Case {
        int x, y;
        int column, row;
        GridIndex cell; // {-1, -1}: no cell
    };
    const Case cases[] = {
        { 0, 0, 0, 0, { 0, 0 } },
        { 199, 79, 0, 0, { 0, 0 } },
        { 200, 80, 1, 1, { 0, 1 } }, // inside the merged block
        { 599, 159, 2, 1, { 0, 1 } },
        { 400, 160, 2, 2, { 2, 2 } },
        { 600, 240, 2, 2, { -1, -1 } }, // the far edges belong to the table, not to a cell
        { -1, 10, -1, 0, { -1, -1 } },
        { 10, 241, 0, -1, { -1, -1 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.ColumnIndexAtX(c.x), c.column) << c.x;
        EXPECT_EQ(t.RowIndexAtY(c.y), c.row) << c.y;
        const CTableCell* cell = t.CellFromPoint(nullptr, c.x, c.y);
        const GridIndex at = cell ? t.IndexOfCell(cell) : GridIndex {};
        EXPECT_EQ(at, c.cell) << c.x << "," << c.y;
    }
    EXPECT_EQ(t.CellFromPoint(nullptr, 300, 100), block);
    const std::unique_ptr<CTableFrame> empty = std::make_unique<CTableFrame>();
    EXPECT_EQ(empty->RowIndexAtY(0), -1);
    EXPECT_EQ(empty->CellFromPoint(nullptr, 0, 0), nullptr);
}

TEST_F(Grid, CellsCrossingALine)
{
    CTableFrame& t = *AddTable(doc, 3, 3);
    CTableCell* block = Merge(t, 0, 1, 1, 2);
    // x = 300 runs through the block (rows 0 and 1) and through (2,1).
    const std::vector<CTableCell*> vertical = t.CellsCrossingVertical(300, 0, 240);
    ASSERT_EQ(vertical.size(), 2u);
    EXPECT_EQ(vertical[0], block);
    EXPECT_EQ(vertical[1], t.CellAt(2, 1));
    // On a cell's right edge the cell counts (left < x <= right).
    EXPECT_EQ(t.CellsCrossingVertical(200, 0, 10).front(), t.CellAt(0, 0));
    const std::vector<CTableCell*> horizontal = t.CellsCrossingHorizontal(120, 0, 600);
    ASSERT_EQ(horizontal.size(), 2u); // (1,0) and the block
    EXPECT_EQ(horizontal[0], t.CellAt(1, 0));
    EXPECT_EQ(horizontal[1], block);
}

TEST_F(Grid, NeighboursInReadingAndColumnOrder)
{
    CTableFrame& t = *AddTable(doc, 3, 3);
    CTableCell* block = Merge(t, 0, 1, 1, 2);
    CTableCell* c00 = t.CellAt(0, 0);
    CTableCell* c10 = t.CellAt(1, 0);
    CTableCell* c20 = t.CellAt(2, 0);
    CTableCell* c22 = t.CellAt(2, 2);
    EXPECT_EQ(t.NextCell(c00), block);
    EXPECT_EQ(t.NextCell(block), c10); // the end of row 0: the first of row 1
    EXPECT_EQ(t.NextCell(c10), c20); // row 1 holds only (1,0)
    EXPECT_EQ(t.NextCell(c22), nullptr);
    EXPECT_EQ(t.PreviousCell(c10), block);
    EXPECT_EQ(t.PreviousCell(c00), nullptr);
    EXPECT_EQ(t.CellBelow(c00), c10);
    EXPECT_EQ(t.CellBelow(c20), block); // last of column 0: first of column 1
    EXPECT_EQ(t.CellBelow(block), t.CellAt(2, 1));
    EXPECT_EQ(t.CellAbove(block), c20);
    EXPECT_EQ(t.CellBelow(c22), nullptr);
}

TEST_F(Grid, SelectionByCellShiftRectangleRowsAndColumns)
{
    CTableFrame& t = *AddTable(doc, 3, 3);
    CTableCell* block = Merge(t, 0, 1, 1, 2);
    t.SelectCell(t.CellAt(2, 2));
    EXPECT_EQ(t.SelectedCells().size(), 1u);
    EXPECT_EQ(t.CurrentCell(), t.CellAt(2, 2));
    t.ToggleCell(t.CellAt(0, 0));
    EXPECT_EQ(t.SelectedCells().size(), 2u);
    EXPECT_EQ(t.CurrentCell(), t.CellAt(0, 0));
    t.ToggleCell(t.CellAt(0, 0)); // removed: the first remaining becomes current
    EXPECT_EQ(t.SelectedCells().size(), 1u);
    EXPECT_EQ(t.CurrentCell(), t.CellAt(2, 2));
    t.ToggleCell(t.CellAt(2, 2)); // the last one stays
    EXPECT_EQ(t.SelectedCells().size(), 1u);

    // A drag from (10, 100) to (250, 170) touches (1,0), the block, (2,0), (2,1).
    t.SelectCellsInRect({ 250, 170, 10, 100 });
    EXPECT_EQ(t.SelectedCells().size(), 4u);
    EXPECT_TRUE(t.IsCellSelected(block));
    EXPECT_FALSE(t.IsCellSelected(t.CellAt(0, 0)));

    t.SelectRows(2, 2);
    EXPECT_EQ(t.SelectedCells().size(), 3u);
    t.SelectRows(1, 1); // row 1 reaches into the block
    EXPECT_EQ(t.SelectedCells().size(), 2u);
    t.SelectColumns(0, 0);
    EXPECT_EQ(t.SelectedCells().size(), 3u);
    t.SelectColumns(2, 1);
    EXPECT_EQ(t.SelectedCells().size(), 3u); // the block, (2,1), (2,2)
    t.ClearSelection();
    EXPECT_TRUE(t.SelectedCells().empty());
    EXPECT_EQ(t.CurrentCell(), nullptr);

    // A cell that leaves the table leaves the selection.
    t.SelectCell(block);
    const std::unique_ptr<CTableCell> gone = t.TakeCell(block);
    EXPECT_TRUE(t.SelectedCells().empty());
    EXPECT_EQ(t.CurrentCell(), nullptr);
}

TEST_F(Grid, LinesUnderThePointButNeverTheOuterEdges)
{
    CTableFrame& t = *AddTable(doc, 2, 2); // 400 x 160
    TestView view; // 100 %, 96 dpi: 3 pixels are 8 units
    struct Case {
        int x, y;
        int kind;
        GridIndex cell;
    };
    const Case cases[] = {
        { 195, 40, 4, { 0, 0 } }, // right line of (0,0)
        { 205, 40, 3, { 0, 1 } }, // left line of (0,1)
        { 100, 75, 2, { 0, 0 } }, // bottom line of (0,0)
        { 100, 85, 1, { 1, 0 } }, // top line of (1,0)
        { 192, 40, 4, { 0, 0 } },
        { 191, 40, 0, {} }, // beyond the tolerance
        { 2, 40, 0, {} }, // the table's left edge
        { 398, 40, 0, {} }, // its right edge
        { 100, 2, 0, {} },
        { 100, 158, 0, {} },
    };
    for (const Case& c : cases) {
        const TableLineHit hit = t.LineAt(view, c.x, c.y, false);
        EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y;
        if (c.kind) {
            EXPECT_EQ(t.IndexOfCell(hit.cell), c.cell) << c.x << "," << c.y;
        }
    }
    // With Shift the current cell is the reference near its edges.
    t.SelectCell(t.CellAt(0, 0));
    const TableLineHit shifted = t.LineAt(view, 205, 40, true);
    EXPECT_EQ(shifted.cell, t.CellAt(0, 0));
    EXPECT_EQ(shifted.kind, 4);
    // Under fill-form protection no line can be dragged.
    doc.protectType = 2;
    EXPECT_EQ(t.LineAt(view, 195, 40, false).kind, 0);
}

TEST_F(Grid, TheTableIsAsLargeAsItsCellsBelowTheLimit)
{
    CTableFrame& t = *AddTable(doc, 2, 2, 100, 100);
    auto far = std::make_unique<CTableCell>();
    far->SetRect(400, 0, 30000, 80); // reaches the limit: kept, not counted
    t.AddCell(std::move(far));
    t.RebuildGrid();
    EXPECT_EQ(t.CellCount(), 5);
    EXPECT_EQ(t.ColumnCount(), 3);
    EXPECT_EQ(t.GetRect(), (Rect { 100, 100, 500, 260 }));
}

} // namespace
} // namespace mirel::test
