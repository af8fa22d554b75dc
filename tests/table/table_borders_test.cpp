// The quick border lines (the toolbar's "框线" choices) on a selection of
// cells, and moving a piece of a row or column line: which lines and cells
// change, what is refused, and every change undone and redone exactly.
#include "table/table_borders.h"
#include "table/table_edit.h"
#include "table/table_structure.h"
#include "table_support.h"
#include "text/text_layout.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace mirel::test {
namespace {

// Each test gets a fresh fixture, so the lines and positions one test changes never reach the
// next. The tests below rely on cells 200 wide and 80 tall, with column lines at x = 200 and 400
// and row lines at y = 80 and 160, in the table's own coordinates.
class Borders : public TableTest {
protected:
    void SetUp() override
    {
        table = AddTable(doc, 3, 3, 200, 300, 200, 80);
        for (int i = 0; i < table->CellCount(); ++i)
            LayoutText(*table->GetCell(i));
    }
    // Only each cell's right and bottom lines are stored. A cell's left edge is therefore its left
    // neighbour's right line, and its top edge is the bottom line of the cell above; so the left
    // edge of (1,1) shows as "1,0 R". Colour 0 is black.
    void AllLines(int style, uint32_t color = 0)
    {
        for (int i = 0; i < table->CellCount(); ++i) {
            CellAttributes& a = table->GetCell(i)->MutableAttributes();
            a.rightLineStyle = a.bottomLineStyle = style;
            a.rightLineColor = a.bottomLineColor = color;
        }
    }
    // Bounds are inclusive: (r0,c0) is made current and every other cell of the block is toggled
    // in, row by row.
    void Select(int r0, int c0, int r1, int c1)
    {
        // The first cell current, the others added as Shift+click adds them.
        table->SelectCell(table->CellAt(r0, c0));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (r != r0 || c != c0)
                    table->ToggleCell(table->CellAt(r, c));
    }
    // Every line as "r,c R=style" / "r,c B=style", with its colour when
    // not black.
    std::map<std::string, std::string> Lines()
    {
        // Keys look like "1,0 R" and "1,0 B". A value is the style, followed by '#' and the colour
        // in decimal, so style 5 in 0x0000FF reads "5#255" and a black line reads just "5".
        std::map<std::string, std::string> lines;
        for (int r = 0; r < table->RowCount(); ++r)
            for (int c = 0; c < table->ColumnCount(); ++c) {
                const CellAttributes& a = table->CellAt(r, c)->Attributes();
                const std::string at = std::to_string(r) + "," + std::to_string(c);
                auto text = [](int s, uint32_t colour) {
                    return std::to_string(s) + (colour ? "#" + std::to_string(colour) : "");
                };
                lines[at + " R"] = text(a.rightLineStyle, a.rightLineColor);
                lines[at + " B"] = text(a.bottomLineStyle, a.bottomLineColor);
            }
        return lines;
    }
    // The lines that differ between two states: "r,c R=style", sorted.
    static std::set<std::string> Changed(
        const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
    {
        // Walks the keys of after and looks each up with at(), which throws if before lacks it, so
        // both maps must come from the same grid; an entry reads key=new value, e.g. "1,0 R=0".
        std::set<std::string> changed;
        for (const auto& [k, v] : after)
            if (before.at(k) != v)
                changed.insert(k + "=" + v);
        return changed;
    }

    CTableFrame* table = nullptr;
};

TEST_F(Borders, EachChoiceSetsItsLines)
{
    // Going by the case names, style 0 is a thin line, 5 is no line and 100 is a thick one. Each
    // choice toggles its lines: choice 1 turns a thick line thin, while choice 5 turns a thick
    // line off.
    struct Case {
        const char* name;
        int start; // every line's style before (black)
        int r0, c0, r1, c1; // the selection
        int choice;
        std::set<std::string> changed;
    } cases[] = {
        { "left edge on", 5, 1, 1, 1, 1, 1, { "1,0 R=0" } },
        { "left edge off", 0, 1, 1, 1, 1, 1, { "1,0 R=5" } },
        { "left edge of a thick line becomes thin", 100, 1, 1, 1, 1, 1, { "1,0 R=0" } },
        { "right edge", 5, 1, 1, 1, 1, 2, { "1,1 R=0" } },
        { "top edge", 5, 1, 1, 1, 1, 3, { "0,1 B=0" } },
        { "bottom edge", 5, 1, 1, 1, 1, 4, { "1,1 B=0" } },
        { "thick bottom", 5, 1, 1, 1, 1, 5, { "1,1 B=100" } },
        { "thick bottom off", 100, 1, 1, 1, 1, 5, { "1,1 B=5" } },
        { "no lines around the cell", 0, 1, 1, 1, 1, 0, { "0,1 B=5", "1,0 R=5", "1,1 B=5", "1,1 R=5" } },
        { "thin lines around the cell", 5, 1, 1, 1, 1, 6, { "0,1 B=0", "1,0 R=0", "1,1 B=0", "1,1 R=0" } },
        { "outer edges of a block", 5, 1, 1, 2, 2, 7,
            { "1,0 R=0", "2,0 R=0", "1,2 R=0", "2,2 R=0", "0,1 B=0", "0,2 B=0", "2,1 B=0", "2,2 B=0" } },
        { "thick outer edges of a block", 5, 1, 1, 2, 2, 8,
            { "1,0 R=100", "2,0 R=100", "1,2 R=100", "2,2 R=100", "0,1 B=100", "0,2 B=100", "2,1 B=100",
                "2,2 B=100" } },
        { "every line of a block, inner ones too", 5, 1, 1, 2, 2, 6,
            { "1,0 R=0", "2,0 R=0", "1,2 R=0", "2,2 R=0", "0,1 B=0", "0,2 B=0", "2,1 B=0", "2,2 B=0", "1,1 R=0",
                "2,1 R=0", "1,1 B=0", "1,2 B=0" } },
        { "left edge at the table's border: nothing", 5, 0, 0, 1, 0, 1, {} },
        { "top edge at the table's border: nothing", 5, 0, 0, 0, 1, 3, {} },
        { "bottom edge of a block", 0, 0, 0, 1, 1, 4, { "1,0 B=5", "1,1 B=5" } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Every line is reset before each case because the previous case's change stays in the
        // table.
        AllLines(k.start);
        Select(k.r0, k.c0, k.r1, k.c1);
        const auto before = Lines();
        // The result stays true even when no stored line changes: the left edge of column 0 and
        // the top edge of row 0 have no cell to hold them.
        EXPECT_TRUE(CheckedTableEdit(doc, table, [&](TableEdit& e) { return QuickBorderLines(*table, e, k.choice); }));
        EXPECT_EQ(Changed(before, Lines()), k.changed);
    }
}

// Choice 2 is the right edge, as in the cases above. Turning it on writes style 0 and colour 0,
// while (1,0)'s right line, the cell's left edge, stays blue.
TEST_F(Borders, ATurnedOnLineIsBlackWhateverItsColourWas)
{
    AllLines(5, 0x0000FF);
    Select(1, 1, 1, 1);
    TableEdit edit(table);
    ASSERT_TRUE(QuickBorderLines(*table, edit, 2));
    EXPECT_EQ(table->CellAt(1, 1)->Attributes().rightLineStyle, 0);
    EXPECT_EQ(table->CellAt(1, 1)->Attributes().rightLineColor, 0u);
    EXPECT_EQ(table->CellAt(1, 0)->Attributes().rightLineColor, 0x0000FFu)
        << "a line outside the choice keeps its colour";
}

TEST_F(Borders, NothingSelectedOrAnUnknownChoiceChangesNothing)
{
    table->ClearSelection();
    EXPECT_FALSE(CheckedTableEdit(doc, table, [&](TableEdit& e) { return QuickBorderLines(*table, e, 6); }));
    Select(0, 0, 0, 0);
    // The cases above use choices 0 to 14; -1, 15 and 99 each return false even with a cell
    // selected.
    for (int choice : { -1, 15, 99 })
        EXPECT_FALSE(CheckedTableEdit(doc, table, [&](TableEdit& e) { return QuickBorderLines(*table, e, choice); }))
            << choice;
}

TEST_F(Borders, DiagonalChoicesToggleLineObjectsOfTheCurrentCell)
{
    // The current cell is 200 x 80.
    using Lines = std::set<std::string>;
    // Lists cell (1,1)'s child objects by rect, in the cell's coordinates. The rect keeps the
    // line's direction, so "0,80-200,0", with top greater than bottom, runs from the bottom-left
    // to the top-right corner.
    auto held = [&] {
        Lines lines;
        const CTableCell* cell = table->CellAt(1, 1);
        for (int i = 0; i < cell->ChildCount(); ++i) {
            const Rect r = cell->GetChild(i)->GetRect();
            lines.insert(std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + ","
                + std::to_string(r.bottom));
        }
        return lines;
    };
    Select(1, 1, 1, 1);
    // Each choice toggles only its own lines. 9 and 10 are the two corner-to-corner diagonals.
    // Choices 11 to 14 each draw two lines between one corner and the midpoints (x = 100, y = 40)
    // of the two far edges: top-left, bottom-right, top-right and bottom-left in turn.
    struct Step {
        int choice;
        Lines after;
    } steps[] = {
        { 9, { "0,0-200,80" } },
        { 10, { "0,0-200,80", "0,80-200,0" } },
        { 11, { "0,0-200,80", "0,80-200,0", "0,0-100,80", "0,0-200,40" } },
        { 9, { "0,80-200,0", "0,0-100,80", "0,0-200,40" } },
        { 11, { "0,80-200,0" } },
        { 12, { "0,80-200,0", "100,0-200,80", "0,40-200,80" } },
        { 13, { "0,80-200,0", "100,0-200,80", "0,40-200,80", "100,80-200,0", "0,40-200,0" } },
        { 14,
            { "0,80-200,0", "100,0-200,80", "0,40-200,80", "100,80-200,0", "0,40-200,0", "0,80-100,0",
                "0,80-200,40" } },
        { 10, { "100,0-200,80", "0,40-200,80", "100,80-200,0", "0,40-200,0", "0,80-100,0", "0,80-200,40" } },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.choice);
        EXPECT_TRUE(CheckedTableEdit(doc, table, [&](TableEdit& e) { return QuickBorderLines(*table, e, s.choice); }));
        EXPECT_EQ(held(), s.after);
    }
}

TEST_F(Borders, MovingAPieceOfALine)
{
    // at is the line's position, and from and to give the inclusive stretch along it (80 to 159 is
    // row 1, 200 to 399 is column 1). Moving x = 200 by 30 in row 1 alone makes (1,0) span 0 to
    // 230 and (1,1) span 230 to 400; rows 0 and 2 keep 200. Refused: a zero shift, no line at x =
    // 100, the table's own left edge, and a cell left 200 - 190 = 10 wide or a row 80 - 70 = 10
    // high.
    struct Case {
        const char* name;
        bool column;
        int at, from, to, d;
        bool moves;
        // The cells under these points afterwards.
        std::vector<std::pair<Point, Rect>> after;
    } cases[] = {
        { "a column line in one row", true, 200, 80, 159, 30, true,
            { { { 10, 100 }, { 0, 80, 230, 160 } }, { { 300, 100 }, { 230, 80, 400, 160 } },
                { { 10, 10 }, { 0, 0, 200, 80 } }, { { 300, 200 }, { 200, 160, 400, 240 } } } },
        { "to the left", true, 400, 0, 79, -50, true,
            { { { 300, 10 }, { 200, 0, 350, 80 } }, { { 500, 10 }, { 350, 0, 600, 80 } },
                { { 500, 100 }, { 400, 80, 600, 160 } } } },
        { "a column line over two rows", true, 200, 80, 239, 20, true,
            { { { 10, 100 }, { 0, 80, 220, 160 } }, { { 10, 200 }, { 0, 160, 220, 240 } },
                { { 300, 10 }, { 200, 0, 400, 80 } } } },
        { "a row line in one column", false, 80, 200, 399, 20, true,
            { { { 300, 10 }, { 200, 0, 400, 100 } }, { { 300, 130 }, { 200, 100, 400, 160 } },
                { { 10, 10 }, { 0, 0, 200, 80 } } } },
        { "no move", true, 200, 80, 159, 0, false, {} },
        { "no column line there", true, 100, 80, 159, 20, false, {} },
        { "the table's left edge", true, 0, 80, 159, 20, false, {} },
        { "a cell left narrower than 13", true, 200, 80, 159, -190, false, {} },
        { "a cell right narrower than 13", true, 200, 80, 159, 190, false, {} },
        { "a row lower than 12", false, 80, 0, 199, -70, false, {} },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const bool moved = CheckedTableEdit(doc, table, [&](TableEdit& e) {
            return k.column ? MoveColumnLineSegment(*table, e, nullptr, k.at, k.from, k.to, k.d)
                            : MoveRowLineSegment(*table, e, nullptr, k.at, k.from, k.to, k.d);
        });
        EXPECT_EQ(moved, k.moves);
        for (const auto& [p, rect] : k.after) {
            // Points use the same coordinates as the rects, so (10,100) finds cell (1,0) wherever
            // its right edge now lies.
            const CTableCell* cell = table->CellFromPoint(nullptr, p.x, p.y);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->GetRect(), rect) << p.x << "," << p.y;
        }
        // Back to the plain 3 x 3 grid for the next case.
        if (moved) {
            TableEdit back(table);
            // The reverse move starts from the shifted position at + d over the same stretch. The
            // two assertions below stop the test unless cell (1,1) is back at 200..400, 80..160
            // and there are still nine cells.
            k.column ? MoveColumnLineSegment(*table, back, nullptr, k.at + k.d, k.from, k.to, -k.d)
                     : MoveRowLineSegment(*table, back, nullptr, k.at + k.d, k.from, k.to, -k.d);
        }
        ASSERT_EQ(table->CellAt(1, 1)->GetRect(), (Rect { 200, 80, 400, 160 }));
        ASSERT_EQ(table->CellCount(), 9);
    }
}

TEST_F(Borders, APieceSnapsToALineNearby)
{
    // Row 0's piece of the first column line is moved to 250; row 1's,
    // dropped 3 units short of it, lands on it.
    TableEdit first(table);
    // This first move stays in the table; the fixture is rebuilt for the next test.
    ASSERT_TRUE(MoveColumnLineSegment(*table, first, nullptr, 200, 0, 79, 50));
    ASSERT_EQ(table->CellAt(0, 0)->GetRect().right, 250);
    EXPECT_TRUE(CheckedTableEdit(
        doc, table, [&](TableEdit& e) { return MoveColumnLineSegment(*table, e, nullptr, 200, 80, 159, 47); }));
    EXPECT_EQ(table->CellFromPoint(nullptr, 10, 100)->GetRect(), (Rect { 0, 80, 250, 160 }));
}

TEST_F(Borders, APieceAcrossAMergedCellIsRefused)
{
    // Cells (1, 0) and (1, 1) merged: no piece of x = 200 ends there.
    Merge(*table, 1, 0, 1, 1);
    // Over row 1 alone, x = 200 runs through the merged cell, so there is no piece of line to
    // move.
    EXPECT_FALSE(CheckedTableEdit(
        doc, table, [&](TableEdit& e) { return MoveColumnLineSegment(*table, e, nullptr, 200, 80, 159, 20); }));
    // Over rows 0 to 2 the left side is not all cells ending at 200.
    EXPECT_FALSE(CheckedTableEdit(
        doc, table, [&](TableEdit& e) { return MoveColumnLineSegment(*table, e, nullptr, 200, 0, 239, 20); }));
}

} // namespace
} // namespace mirel::test
