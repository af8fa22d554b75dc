// The table structure commands in a view: the enabling rules, each command
// one undo step that undo and redo restore to the same bytes, a refused
// command that records nothing and leaves the document unmodified, the
// line tools driven by the mouse, splitting and joining tables, and the
// format dialog's previews.
#include "model/page.h"
#include "model/picture.h"
#include "persist/file_dialogs.h"
#include "persist/native_file.h"
#include "table/formula/cell_names.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "table/table_formats.h"
#include "table/table_structure.h"
#include "view/dialogs/insert_table_dialog.h"
#include "view/dialogs/table_size_dialog.h"
#include "view/table/table_format_dialog.h"
#include "view/table/table_property_commands.h"
#include "view/table/table_structure_commands.h"
#include "view/table/table_tool.h"
#include "view/text_editing_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

namespace mirel::test {
namespace {

// Fixture for the structure-command tests: each test starts with a 3 x 4 table on page 0, cells
// 200 x 80 units, with cell (0, 0) selected and the table tool current. Its helpers snapshot the
// document's native bytes and undo count around a command, so a test can check that a command is
// exactly one undo step or that it left no trace at all.
class TableStructureCommands : public TextEditingTest {
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        // Add(3, 4, 200, 300) gives a table rect of {200, 300, 1000, 540}: four 200-unit columns
        // and three 80-unit rows. The table-sheet test expects {300, 300, 1100, 540} after moving
        // it 10 mm right, which matches 10 units per millimetre.
        table = Add(3, 4, 200, 300);
        // A cell is picked from the start so that the cell commands (insert row, merge and so on)
        // are enabled without each test selecting one first.
        Pick(0, 0);
    }
    // Every dialog hook that a test may install is reset here. The drivers in the tests capture
    // their locals by reference, so a driver left installed would refer to a finished test's stack
    // frame.
    void TearDown() override
    {
        SetSplitCellDialogRunner(nullptr);
        SetTableFormatDialogRunner(nullptr);
        SetTableSizeDialogDriver(nullptr);
        SetInsertTableDialogDriver(nullptr);
        SetCellPropertySheetDriver(nullptr);
        SetTablePropertySheetDriver(nullptr);
        TextEditingTest::TearDown();
    }
    // Builds a table of rows x columns cells, each 200 wide and 80 high, with its top-left corner
    // at (x, y). For example Add(2, 2, 200, 1400) has the rect {200, 1400, 600, 1560}. The unique
    // pointer is moved into the page, so the page owns the table afterwards; the returned pointer
    // is only borrowed.
    CTableFrame* Add(int rows, int columns, int x, int y)
    {
        auto made = CTableFrame::Create(rows, columns, { x, y, x + columns * 200, y + rows * 80 });
        // The table number is taken from the file before the table joins the page, and narrowed to
        // the 16-bit field.
        made->tableNumber = static_cast<uint16_t>(NextTableNumber(*wf));
        // AddObject's result is cast back to the table type so callers can use the table members
        // directly.
        return static_cast<CTableFrame*>(wf->GetPage(0)->AddObject(std::move(made)));
    }
    // Cell (r, c) selected and current, as a click leaves it.
    void Pick(int r, int c)
    {
        // The cell is selected through the table tool, and the tool is then made current, so that
        // later keys and mouse events in the view go to the table tool and not to the text tool.
        TableToolOf(*view)->SelectCell(*view, *table, table->CellAt(r, c));
        view->SetCurrentTool(TableToolOf(*view));
    }
    // Asks the view's command table, the same place the menus and shortcuts consult, whether the
    // command may run now.
    bool Enabled(int id) { return view->Commands().IsEnabled(id); }
    // Cells (r0, c0) … (r1, c1) selected, the first current.
    void PickRange(int r0, int c0, int r1, int c1)
    {
        // The first cell is picked alone, then every other cell of the rectangle is toggled on.
        // For example PickRange(1, 1, 2, 2) picks (1, 1) and adds (1, 2), (2, 1) and (2, 2),
        // giving four selected cells with (1, 1) current.
        Pick(r0, c0);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (r != r0 || c != c0)
                    table->ToggleCell(table->CellAt(r, c));
    }
    // Runs `run`, which is refused: no change, no undo step, not modified.
    void Refused(const std::function<void()>& run)
    {
        // The bytes and the undo count are taken before `run`. The modified flag is cleared as
        // well, so that IsModified afterwards reports only what `run` did.
        const std::string before = NativeBytes(*doc);
        const int steps = undo->UndoCount();
        doc->SetModified(false);
        run();
        EXPECT_EQ(NativeBytes(*doc), before);
        EXPECT_EQ(undo->UndoCount(), steps);
        EXPECT_FALSE(doc->IsModified());
    }
    // The client point of a table point (units from its top-left corner),
    // where the table is drawn.
    QPoint Pixel(int x, int y)
    {
        // The table's rect on screen, in client pixels, at the view's current zoom and scroll
        // position.
        const QRect r = view->DocRectToClient(table->GetPageRect(), table->GetTopPage());
        const Rect t = table->GetRect();
        // Linear scaling with integer division, so results round toward the top-left corner. With
        // the 800-unit-wide table drawn about 200 pixels wide, x = 200 lands about 50 pixels right
        // of the table's left edge. Coordinates may be negative or beyond the table; the drag
        // tests use such points.
        return QPoint(r.left() + x * r.width() / t.Width(), r.top() + y * r.height() / t.Height());
    }
    // Runs the command; checks one undo step restoring the bytes exactly.
    void RunUndoable(int id)
    {
        const std::string before = NativeBytes(*doc);
        const int steps = undo->UndoCount();
        ASSERT_TRUE(view->Commands().Execute(id));
        const std::string after = NativeBytes(*doc);
        // A command that changed nothing fails the test here, so RunUndoable is only used for
        // commands expected to act.
        ASSERT_NE(before, after);
        EXPECT_EQ(undo->UndoCount(), steps + 1);
        EXPECT_TRUE(doc->IsModified());
        undo->Undo();
        EXPECT_EQ(NativeBytes(*doc), before);
        // The redo comes last, so the caller continues with the command's effect in place; for
        // example the row count is checked after RunUndoable returns.
        undo->Redo();
        EXPECT_EQ(NativeBytes(*doc), after);
    }

    // The table selected as an object (no cell selected).
    void SelectTable()
    {
        // Leaving the table first drops its cell selection. Then the view's selection holds the
        // table as a whole object and the object commands, not the cell ones, see it.
        TableToolOf(*view)->LeaveTable(*view);
        view->ClearSelection();
        // The false second argument starts a fresh selection. Elsewhere in this file, true is used
        // to add a second table to it.
        view->Select(table, false);
    }
    // 33158 with the property sheet titled `title` filled in by `set` and
    // accepted with `page` showing: one undo step, which `check` sees
    // before it is undone.
    template <class Sheet>
    void ApplySheetPage(void (*setDriver)(std::function<void(Sheet&)>), const char* title, int page,
        const std::function<void(Sheet&)>& set, const std::function<void()>& check)
    {
        // The driver checks the sheet's title, applies the test's edits, and only then switches to
        // `page` before pressing OK. The sheet applies the page that is showing when OK is
        // pressed, so the page must be chosen last.
        setDriver([&](Sheet& sheet) {
            EXPECT_EQ(sheet.windowTitle(), QString::fromUtf8(title));
            set(sheet);
            sheet.Pages()->setCurrentIndex(page);
            sheet.accept();
        });
        // RunUndoable already checks one step and its undo and redo. Taking the bytes here allows
        // a second check after `check` has looked at the redone state and the step is undone
        // again.
        const std::string before = NativeBytes(*doc);
        RunUndoable(kCmdObjectProperties);
        check();
        undo->Undo();
        EXPECT_EQ(NativeBytes(*doc), before);
    }

    CTableFrame* table = nullptr;
};

TEST_F(TableStructureCommands, RowsColumnsAndCellsAreOneUndoStepEach)
{
    // The text is set directly on the cell model, outside the undo history, so it is part of every
    // before-snapshot below.
    table->CellAt(0, 0)->ReplaceText(nullptr, "A");
    EXPECT_TRUE(Enabled(kCmdInsertRowBefore));
    // Each RunUndoable leaves its command applied, so the counts build on each other: 3 rows
    // become 4, 4 columns become 5, deleting row 1 gives 3 rows, and deleting column 2 gives 4
    // columns.
    RunUndoable(kCmdInsertRowBefore);
    EXPECT_EQ(table->RowCount(), 4);
    // The cell is picked again before each command, so each command acts on a known current cell
    // after the previous undo and redo.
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
    // Four cells of the 2 x 2 block at the top-left are now selected, which is what enables
    // merging.
    EXPECT_TRUE(Enabled(kCmdMergeCells));
    EXPECT_FALSE(Enabled(kCmdSplitCell)) << "split wants one cell";
    RunUndoable(kCmdMergeCells);
    // The merged cell covers two 200-unit columns and two 80-unit rows, so its rect is {0, 0, 400,
    // 160}. Cell rects are relative to the table's corner, not to the page.
    EXPECT_EQ(table->CellAt(0, 0)->GetRect(), (Rect { 0, 0, 400, 160 }));
    Pick(0, 0);
    SetSplitCellDialogRunner([](CTableView&, int rows, int columns) {
        // The dialog is offered 160 / 12 = 13 rows for the 160-high merged cell. Its answer of 2
        // rows by 3 columns splits the cell.
        EXPECT_EQ(rows, 160 / 12);
        EXPECT_GE(columns, 2);
        return std::optional<std::pair<int, int>> { { 2, 3 } };
    });
    RunUndoable(kCmdSplitCell);
    const CTableCell* part = table->CellFromPoint(nullptr, 300, 100);
    ASSERT_NE(part, nullptr);
    // Three columns across 400 units are 133 units each with integer division, so the third piece
    // starts at 2 x 133 = 266. The second of two 80-unit rows spans 80 to 160, which gives {266,
    // 80, 400, 160} for the point (300, 100).
    EXPECT_EQ(part->GetRect(), (Rect { 266, 80, 400, 160 }));
    Pick(1, 1);
    // Equal column widths and a higher row are also checked as single, exactly reversible undo
    // steps, on the split table.
    RunUndoable(kCmdEqualColumnWidths);
    RunUndoable(kCmdRowHigher);
}

TEST_F(TableStructureCommands, ARefusedCommandRecordsNothing)
{
    // Ctrl+- on a row 20 high: 20 - 13 is under 12.
    table = Add(2, 2, 200, 1400);
    // The first table's cell selection is cleared, so the pick and the shrinking below act on the
    // new table only.
    view->ClearSelection();
    Pick(0, 0);
    // Row 0 made 15 high through the command itself: 80 -> 67 -> ... -> 15.
    for (int i = 0; i < 5; ++i)
        view->Commands().Execute(kCmdRowLower);
    // The snapshot is taken after the five steps, so only the sixth, refused step is measured.
    const std::string before = NativeBytes(*doc);
    const int steps = undo->UndoCount();
    doc->SetModified(false);
    ASSERT_EQ(table->CellAt(0, 0)->GetRect().Height(), 15);
    // 15 - 13 would leave 2, below the least row height, so the command must do nothing at all: no
    // bytes changed, no undo step, no modified flag.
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
    // The key clicks go to the focused widget, so the view must hold focus for the shortcuts to
    // reach the table tool.
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Equal, Qt::ControlModifier);
    // Ctrl+= adds 13 units: 80 + 13 = 93. The two Ctrl+- that follow take it to 93 - 26 = 67.
    EXPECT_EQ(table->CellAt(1, 1)->GetRect().Height(), 93);
    QTest::keyClick(view.get(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(table->CellAt(1, 1)->GetRect().Height(), 67);
    // Alt+= and Alt+-: the column 33 wider, then narrower.
    QTest::keyClick(view.get(), Qt::Key_Equal, Qt::AltModifier);
    // Alt works on the current column in steps of 33: 200 + 33 = 233, and back to 200.
    EXPECT_EQ(table->CellAt(1, 1)->GetRect().Width(), 233);
    QTest::keyClick(view.get(), Qt::Key_Minus, Qt::AltModifier);
    EXPECT_EQ(table->CellAt(1, 1)->GetRect().Width(), 200);
    // Typing "=" without Ctrl still starts the cell's text.
    QTest::keyClick(view.get(), Qt::Key_Equal);
    // With no modifier, "=" is an ordinary character typed into the selected cell.
    EXPECT_EQ(table->CellAt(1, 1)->PlainText(), "=");
}

TEST_F(TableStructureCommands, TheLineToolDrawsAndErasesWithTheMouse)
{
    Pick(0, 0);
    ASSERT_TRUE(Enabled(kCmdDrawTableLines));
    // The line-drawing command works as a toggle: the first Execute turns the tool on (lineTool 1)
    // and checks the command.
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
    // The stroke runs from y = 10 to y = 230, across all three 80-unit rows, at x = 100 inside the
    // first column. The one-unit drift to x = 101 must not stop it from being taken as a vertical
    // cut.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, pixel(100, 10));
    QTest::mouseMove(view.get(), pixel(101, 120));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, pixel(101, 230));
    // One cut per row of the first column gives three more cells, all recorded as one undo step.
    EXPECT_EQ(table->CellCount(), before + 3) << "each cell of the first column cut";
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    undo->Undo();
    EXPECT_EQ(table->CellCount(), before);
    // The eraser: the line between columns 0 and 1 is hidden, cells stay.
    ASSERT_TRUE(view->Commands().Execute(kCmdEraseTableLines));
    EXPECT_EQ(table->lineTool, 2);
    // The stroke follows the line x = 200 between columns 0 and 1 from the top row to the bottom
    // row. Pixel rounding lets it stray from 198 to 201.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, pixel(198, 3));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, pixel(201, 236));
    EXPECT_EQ(table->CellCount(), before);
    // An erased line is hidden, not removed: the cell count stays the same and the right line of
    // the first column's cells gets style 5, the style that format 0 also uses to hide lines.
    EXPECT_EQ(table->CellAt(0, 0)->Attributes().rightLineStyle, 5);
    EXPECT_EQ(table->CellAt(2, 0)->Attributes().rightLineStyle, 5);
    // Executing the active eraser again turns the line tools off (lineTool 0).
    ASSERT_TRUE(view->Commands().Execute(kCmdEraseTableLines));
    EXPECT_EQ(table->lineTool, 0);
}

TEST_F(TableStructureCommands, TheLineToolsShowTheLineTheReleaseWillMake)
{
    // Cells are 200 x 80 (3 rows, 4 columns). While the button is held, the
    // pixels that change are the feedback line: the box round them is the
    // shaped line, and its width is 1 pixel for drawing, 4 for erasing.
    struct Case {
        // The name is used only in SCOPED_TRACE, to say which case failed.
        const char* name;
        // The command that turns the tool on. Executing it again at the end of the case turns the
        // tool off.
        int tool;
        Point press, pointer; // table units
        Point from, to; // the line shown
        // The thickness is measured across the line: 1 pixel for the draw tool, 4 for the eraser.
        // A diagonal has none, so 0 selects the check of both far ends instead.
        int width; // pixels across a straight line (0: a diagonal)
    } cases[] = {
        { "down through two rows: over both cells", kCmdDrawTableLines, { 100, 10 }, { 101, 120 }, { 100, 0 },
            { 100, 160 }, 1 },
        { "across two columns: over both cells", kCmdDrawTableLines, { 30, 40 }, { 350, 45 }, { 0, 40 }, { 400, 40 },
            1 },
        { "inside one cell: the snapped diagonal", kCmdDrawTableLines, { 20, 15 }, { 170, 70 }, { 0, 0 }, { 167, 80 },
            0 },
        { "the eraser on the outer right edge: the full height", kCmdEraseTableLines, { 795, 100 }, { 790, 200 },
            { 799, 0 }, { 799, 240 }, 4 },
        { "the eraser inside: corner to corner", kCmdEraseTableLines, { 198, 3 }, { 201, 150 }, { 200, 1 },
            { 200, 160 }, 4 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from cell (0, 0) selected, and from a screen with no tool feedback on
        // it.
        Pick(0, 0);
        ASSERT_TRUE(view->Commands().Execute(k.tool));
        const std::string before = NativeBytes(*doc);
        const int steps = undo->UndoCount();
        // The picture of the view before the press. Whatever differs from it while the button is
        // held is the feedback drawn by the tool.
        const QImage still = view->grab().toImage();
        QTest::mousePress(view.get(), Qt::LeftButton, {}, Pixel(k.press.x, k.press.y));
        QTest::mouseMove(view.get(), Pixel(k.pointer.x, k.pointer.y));
        const QImage dragging = view->grab().toImage();
        // The QRect union grows to the bounding box of every pixel that changed, so a stray change
        // anywhere in the view would widen it and fail the checks below.
        QRect changed;
        for (int y = 0; y < still.height(); ++y)
            for (int x = 0; x < still.width(); ++x)
                if (still.pixel(x, y) != dragging.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        ASSERT_FALSE(changed.isEmpty()) << "no feedback line";
        // The expected ends of the shaped line in client pixels. They can differ from the press
        // and pointer points, for example where the line is extended to span whole cells.
        const QPoint a = Pixel(k.from.x, k.from.y), b = Pixel(k.to.x, k.to.y);
        // Dots leave up to two pixels uncovered at the ends.
        EXPECT_NEAR(changed.left(), std::min(a.x(), b.x()), 2);
        EXPECT_NEAR(changed.top(), std::min(a.y(), b.y()), 2);
        // For a diagonal, the bounding box must reach both ends in x and in y.
        if (k.width == 0) {
            EXPECT_NEAR(changed.right(), std::max(a.x(), b.x()), 2);
            EXPECT_NEAR(changed.bottom(), std::max(a.y(), b.y()), 2);
        } else if (k.from.x == k.to.x) {
            EXPECT_EQ(changed.width(), k.width);
            EXPECT_NEAR(changed.bottom(), b.y(), 2);
        } else {
            EXPECT_EQ(changed.height(), k.width);
            EXPECT_NEAR(changed.right(), b.x(), 2);
        }
        // The release happens at the pointer point, where the feedback was measured, so the line
        // it makes is the one shown.
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, Pixel(k.pointer.x, k.pointer.y));
        EXPECT_EQ(undo->UndoCount(), steps + 1) << "the release made the line";
        undo->Undo();
        EXPECT_EQ(NativeBytes(*doc), before);
        // The feedback is gone with the release.
        Pick(0, 0);
        const QImage after = view->grab().toImage();
        EXPECT_EQ(after, still);
        // Executing the same tool command again turns it off, so the next case starts with no tool
        // active.
        ASSERT_TRUE(view->Commands().Execute(k.tool)); // the tool off again
    }
}

TEST_F(TableStructureCommands, DraggingAColumnLineAndARowLine)
{
    // Picking (1, 1) makes this table active, so the press on a line is read as a line drag rather
    // than as a click.
    Pick(1, 1);
    // The same mapping as the fixture's Pixel, from table units to client pixels.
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
    // The 4-unit tolerance allows for one screen pixel. The whole line moves, so column 0 becomes
    // 260 wide and column 1 now starts at 260.
    EXPECT_NEAR(table->CellAt(1, 0)->GetRect().Width(), 260, 4);
    EXPECT_NEAR(table->CellAt(1, 1)->GetLeft(), 260, 4);
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    // The bottom line of row 1 pulled up beyond the minimum: it stops where
    // the row keeps its least height.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, pixel(500, 160));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, pixel(500, 84));
    EXPECT_GE(table->CellAt(1, 1)->GetRect().Height(), kMinCellHeight);
    EXPECT_NEAR(table->CellAt(1, 1)->GetRect().Height(), kMinCellHeight, 4);
    EXPECT_EQ(undo->UndoCount(), steps + 2);
    // Undo takes the two drags back in reverse order: first the row height, then the column width.
    undo->Undo();
    EXPECT_EQ(table->CellAt(1, 1)->GetRect().Height(), 80);
    undo->Undo();
    EXPECT_EQ(table->CellAt(1, 0)->GetRect().Width(), 200);
}

TEST_F(TableStructureCommands, ALineDragIsHeldInItsRangeAndShownAcrossTheView)
{
    struct Case {
        const char* name;
        Qt::KeyboardModifiers keys;
        // `pull` lies far outside the allowed range on purpose, sometimes on both axes, to show
        // that only the line's own axis counts.
        Point press, pull; // table units; the pull goes far beyond the range
        bool columnLine;
        int index; // the row or column before the line
        // The expected size after the release. The minimum is used where the line is stopped by
        // its own cell. 400 and 160 are the sizes reached when the line stops at the table's edge:
        // column 2 spans 400 to 800 after the line at 600 is held at 800, and row 1 spans 80 to
        // 240 after the line at 160 is held at 240.
        int size; // its size after the release
    } cases[] = {
        { "a column line pulled far left", {}, { 200, 120 }, { -400, 900 }, true, 0, kMinCellWidth },
        { "a right line pulled onto its cell", {}, { 400, 120 }, { 100, 120 }, true, 1, kMinCellWidth },
        { "a column line pulled beyond the table", {}, { 600, 120 }, { 2400, -300 }, true, 2, 400 },
        { "a row line pulled far up", {}, { 300, 80 }, { -50, -600 }, false, 0, kMinCellHeight },
        { "a row line pulled beyond the table", {}, { 300, 160 }, { 300, 1500 }, false, 1, 160 },
        { "a piece of a line pulled far left", Qt::ShiftModifier, { 200, 120 }, { -400, 120 }, true, 0, kMinCellWidth },
    };
    const QRect tableRect = view->DocRectToClient(table->GetPageRect(), table->GetTopPage());
    // Rows of the view above the table are needed for the final check, which compares everything
    // up to 12 pixels above the table's top.
    ASSERT_GT(tableRect.top(), 20);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Pick(1, 1);
        const std::string before = NativeBytes(*doc);
        const QImage still = view->grab().toImage();
        QTest::mousePress(view.get(), Qt::LeftButton, k.keys, Pixel(k.press.x, k.press.y));
        QTest::mouseMove(view.get(), Pixel(k.pull.x, k.pull.y));
        const QImage dragging = view->grab().toImage();
        // The feedback: the one row or column of pixels that changed over
        // most of the view, outside the table too.
        const int lines = k.columnLine ? still.width() : still.height();
        const int along = k.columnLine ? still.height() : still.width();
        int best = -1, bestCount = 0, others = 0;
        for (int i = 0; i < lines; ++i) {
            int count = 0;
            for (int j = 0; j < along; ++j) {
                const QPoint p = k.columnLine ? QPoint(i, j) : QPoint(j, i);
                count += still.pixel(p) != dragging.pixel(p);
            }
            // When a new best line is found, the previous best's count moves into `others`. At the
            // end, `others` holds every changed pixel outside the single best line, so it must be
            // 0.
            if (count > bestCount) {
                others += bestCount;
                best = i;
                bestCount = count;
            } else {
                others += count;
            }
        }
        // The feedback must cover more than a third of the view's length, which shows it is drawn
        // across the view and not only inside the table.
        EXPECT_GT(bestCount, along / 3);
        EXPECT_EQ(others, 0);
        // Drawn where the line stops: at the least size, or at the table's edge.
        const int limitPixel = k.columnLine ? tableRect.left() + (k.pull.x < k.press.x ? 0 : tableRect.width())
                                            : tableRect.top() + (k.pull.y < k.press.y ? 0 : tableRect.height());
        if (k.size == kMinCellWidth || k.size == kMinCellHeight) {
            // The start of the row or column before the line, in table units: index x 200 for
            // columns and index x 80 for rows. Adding the least size gives where the held line is
            // drawn; only the x or the y of `least` is used.
            const int edge = k.columnLine ? (k.index == 0 ? 0 : k.index * 200) : k.index * 80;
            const QPoint least = Pixel(edge + k.size, edge + k.size);
            EXPECT_NEAR(best, k.columnLine ? least.x() : least.y(), 1);
        } else {
            EXPECT_NEAR(best, limitPixel, 1);
        }
        // The same modifiers are held on release as on press, so the Shift case moves just its
        // piece of the line.
        QTest::mouseRelease(view.get(), Qt::LeftButton, k.keys, Pixel(k.pull.x, k.pull.y));
        const int size = k.columnLine ? ColumnWidth(*table, k.index) : RowHeight(*table, k.index);
        // The size may come out slightly above the target, because the release point is rounded
        // through pixels, but never below it.
        EXPECT_GE(size, k.size);
        EXPECT_NEAR(size, k.size, 4);
        // The feedback is gone: above the table nothing differs any more.
        const QImage after = view->grab().toImage();
        // Above the table, the feedback from the drag must be fully erased once the button is
        // released.
        for (int y = 0; y < tableRect.top() - 12; ++y)
            for (int x = 0; x < after.width(); ++x)
                ASSERT_EQ(after.pixel(x, y), still.pixel(x, y)) << x << "," << y;
        // Each case is undone, so the next starts from the fixture's table.
        undo->Undo();
        EXPECT_EQ(NativeBytes(*doc), before);
    }
}

TEST_F(TableStructureCommands, SplittingAndJoiningTables)
{
    table->CellAt(2, 1)->ReplaceText(nullptr, "low");
    // The split is made at row 2, so rows 0 to 1 stay in this table and row 2 goes to the new one,
    // with the text "low" in its column 1.
    Pick(2, 1);
    // Joining needs two tables selected as objects; a picked cell is not enough.
    EXPECT_FALSE(Enabled(kCmdJoinTablesStacked));
    ASSERT_TRUE(Enabled(kCmdSplitTableRows));
    const std::string before = NativeBytes(*doc);
    ASSERT_TRUE(view->Commands().Execute(kCmdSplitTableRows));
    const std::string split = NativeBytes(*doc);
    ASSERT_EQ(wf->GetPage(0)->Objects().size(), 2u);
    // The new table is the last object on the page.
    auto* lower = DynamicCast<CTableFrame>(wf->GetPage(0)->Objects().back().get());
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(table->RowCount(), 2);
    EXPECT_EQ(lower->RowCount(), 1);
    // The lower table starts below the kept rows with a gap: 300 (table top) + 160 (two rows of
    // 80) + 24.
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
    // The upper table is selected first and the lower one added, so both are selected as objects
    // and the stacked join is enabled.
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

// Formulas keep naming the cells they named when a split sends those cells
// (or the formulas themselves) into the new table, and again when the two
// are joined; a range the split parts between the tables becomes an error
// rather than a total of half its cells. Each step is one undo step that
// also puts back the formulas of another table.
TEST_F(TableStructureCommands, FormulasFollowTheirCellsThroughSplittingAndJoining)
{
    CTableFrame* other = Add(1, 2, 200, 900);
    // Formulas in other tables refer to this table's cells as "[NAME@cell]", with the name in
    // upper-case ASCII.
    const std::string name = UpperAscii(table->GetName());
    // Column A holds 1, 2 and 3. So C1 = A3*10 = 30, D3 = SUM(A1:A2)+A3 = 6, B3 = A1+A2 = 3, and
    // in the other table A1 = 3 and B1 = 1 + 2 + 3 = 6.
    for (int r = 0; r < 3; ++r)
        table->CellAt(r, 0)->ReplaceText(nullptr, std::to_string(r + 1));
    struct Formula {
        CTableCell* cell;
        const char* text;
    };
    const Formula formulas[] = {
        { table->CellAt(0, 2), "=A3*10" },
        { table->CellAt(2, 3), "=SUM(A1:A2)+A3" },
        { table->CellAt(2, 1), "=A1+A2" },
    };
    for (const Formula& f : formulas)
        SetCellFormula(*f.cell, f.text, view.get());
    SetCellFormula(*other->CellAt(0, 0), "=[" + name + "@A3]", view.get());
    SetCellFormula(*other->CellAt(0, 1), "=SUM([" + name + "@A1]:[" + name + "@A3])", view.get());
    ASSERT_EQ(other->CellAt(0, 1)->PlainText(), "6");
    const std::string before = NativeBytes(*doc);

    // Splitting at row 2 sends A3 and the formula cells B3 and D3 into the new table. Each of them
    // then becomes row 1 of the new table.
    Pick(2, 1);
    ASSERT_TRUE(view->Commands().Execute(kCmdSplitTableRows));
    auto* lower = DynamicCast<CTableFrame>(wf->GetPage(0)->Objects().back().get());
    ASSERT_TRUE(lower && lower != other);
    const std::string low = UpperAscii(lower->GetName());
    struct Expect {
        CTableCell* cell;
        std::string formula, shown;
    };
    // After the split, C1 still points to the old A3, now [low@A1], and still shows 30. The moved
    // D3 keeps its range in the upper table as a cross-table range, and its A3 becomes its own A1.
    // The other table's range A1:A3 is parted between two tables, so it becomes #REF!.
    const Expect split[] = {
        { table->CellAt(0, 2), "=[" + low + "@A1]*10", "30" },
        { lower->CellAt(0, 3), "=SUM([" + name + "@A1]:[" + name + "@A2])+A1", "6" },
        { lower->CellAt(0, 1), "=[" + name + "@A1]+[" + name + "@A2]", "3" },
        { other->CellAt(0, 0), "=[" + low + "@A1]", "3" },
        { other->CellAt(0, 1), "=SUM(#REF!)", "" },
    };
    for (const Expect& e : split) {
        EXPECT_EQ(e.cell->Attributes().formula, e.formula);
        // An empty expected text means the shown text is not compared here. The error case is
        // checked on the next line instead.
        if (!e.shown.empty())
            EXPECT_EQ(e.cell->PlainText(), e.shown) << e.formula;
    }
    EXPECT_NE(other->CellAt(0, 1)->PlainText(), "6") << "a parted range shows an error, not a stale total";
    const std::string parted = NativeBytes(*doc);
    // One undo restores all five formulas, including the other table's, and the total of 6 comes
    // back.
    undo->Undo();
    EXPECT_EQ(NativeBytes(*doc), before);
    EXPECT_EQ(other->CellAt(0, 1)->PlainText(), "6");
    undo->Redo();
    EXPECT_EQ(NativeBytes(*doc), parted);

    // Joined again: the references are plain names of the one table, and a
    // value typed into the joined cell reaches every formula.
    lower = DynamicCast<CTableFrame>(wf->GetPage(0)->Objects().back().get());
    TableToolOf(*view)->LeaveTable(*view);
    view->ClearSelection();
    view->Select(table, false);
    view->Select(lower, true);
    ASSERT_TRUE(view->Commands().Execute(kCmdJoinTablesStacked));
    ASSERT_EQ(table->RowCount(), 3);
    // After the join, every reference inside the table is a plain name again, and the other
    // table's reference goes back to [NAME@A3].
    const Expect joined[] = {
        { table->CellAt(0, 2), "=A3*10", "30" },
        { table->CellAt(2, 3), "=SUM(A1:A2)+A3", "6" },
        { table->CellAt(2, 1), "=A1+A2", "3" },
        { other->CellAt(0, 0), "=[" + name + "@A3]", "3" },
    };
    for (const Expect& e : joined) {
        EXPECT_EQ(e.cell->Attributes().formula, e.formula);
        EXPECT_EQ(e.cell->PlainText(), e.shown) << e.formula;
    }
    const std::string joinedBytes = NativeBytes(*doc);
    undo->Undo();
    EXPECT_EQ(NativeBytes(*doc), parted);
    undo->Redo();
    EXPECT_EQ(NativeBytes(*doc), joinedBytes);
    // ReplaceText changes only the text. CellChanged is called after it so the dependent formulas
    // are worked out again: C1 = 7 x 10 = 70, D3 = 1 + 2 + 7 = 10, and the other table's A1 = 7.
    table->CellAt(2, 0)->ReplaceText(nullptr, "7");
    CellChanged(*table->CellAt(2, 0), view.get());
    EXPECT_EQ(table->CellAt(0, 2)->PlainText(), "70");
    EXPECT_EQ(table->CellAt(2, 3)->PlainText(), "10");
    EXPECT_EQ(other->CellAt(0, 0)->PlainText(), "7");
}

TEST_F(TableStructureCommands, TheFormatDialogPreviewsEachFormatFromItself)
{
    // Previews differ where the formats differ; format 0 shows no lines.
    const QImage none = TableFormatPreview(0);
    const QImage grid = TableFormatPreview(15);
    const QImage colour = TableFormatPreview(7);
    EXPECT_NE(none, grid);
    EXPECT_NE(grid, colour);
    // Dark pixels are those with a grey level under 100. The grid format must draw more than 200
    // more of them than format 0.
    int dark = 0;
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x)
            dark += qGray(none.pixel(x, y)) < 100 ? 1 : 0;
    int darkGrid = 0;
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            darkGrid += qGray(grid.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(darkGrid, dark + 200) << "the grid format draws its lines";

    // The dialog is built with format 3 current, and its list has one row per format.
    TableFormatDialog dialog(3);
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), kTableFormatCount);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(list->item(35)->text(), QStringLiteral("专业型"));

    Pick(0, 0);
    // The runner is handed -1 for this table, which has no format chosen. It answers 15, which
    // RunUndoable applies as one step and leaves applied.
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
    // Tiles are 240 x 180 pixels with a 26-pixel label band above each, six tiles per row.
    constexpr int kTileW = 240, kTileH = 180, kLabel = 26, kPerRow = 6;
    // With 36 formats the sheet is 6 x 240 = 1440 pixels wide and 36 / 6 x (180 + 26) = 1236
    // pixels tall.
    QImage sheet(kPerRow * kTileW, (kTableFormatCount / kPerRow) * (kTileH + kLabel), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    std::vector<QImage> tiles;
    for (int n = 0; n < kTableFormatCount; ++n) {
        tiles.push_back(TableFormatPreview(n, kTileW));
        const int x = (n % kPerRow) * kTileW, y = (n / kPerRow) * (kTileH + kLabel);
        // Each tile is drawn below its label band, and its number and name are written centred in
        // the band.
        p.drawImage(x, y + kLabel, tiles.back());
        p.drawText(QRect(x, y, kTileW, kLabel), Qt::AlignCenter,
            QString::number(n) + QStringLiteral(" ") + QString::fromStdString(TableFormatName(n)));
    }
    p.end();
    // The image is written to a relative path, so it ends up in the directory the test runs in.
    EXPECT_TRUE(sheet.save(QStringLiteral("table-formats.png")));
    // Each format looks different from the format before it, except where
    // two formats differ only in what a small table cannot show.
    int distinct = 0;
    for (int n = 1; n < kTableFormatCount; ++n)
        distinct += tiles[static_cast<size_t>(n)] != tiles[static_cast<size_t>(n - 1)] ? 1 : 0;
    // Of the count - 1 neighbouring pairs, at least count - 2 must differ, so at most one pair of
    // neighbouring previews may look the same.
    EXPECT_GE(distinct, kTableFormatCount - 2);

    TableFormatDialog dialog(14);
    dialog.show();
    // The dialog is grabbed only once it is shown on screen, so the picture holds its laid-out
    // widgets.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.grab().toImage().save(QStringLiteral("table-format-dialog.png")));
}

TEST_F(TableStructureCommands, LockingCellsTogglesAndIsUndone)
{
    Pick(0, 0);
    table->ToggleCell(table->CellAt(0, 1));
    // Two cells are selected. Locking sets each cell's lock flag and puts the command in its
    // checked state, as one undo step.
    RunUndoable(kCmdLockCells);
    EXPECT_NE(table->CellAt(0, 1)->GetLock(), 0);
    EXPECT_EQ(view->Commands().IsChecked(kCmdLockCells), true);
    // Not in a fill-in form, nor with another object selected too.
    doc->protectType = 2;
    EXPECT_FALSE(Enabled(kCmdLockCells));
    Refused([&] { view->Commands().Execute(kCmdLockCells); });
    doc->protectType = 0;
    EXPECT_TRUE(Enabled(kCmdLockCells));
    // A second table added to the selection disables locking, though the cells stay selected.
    view->Select(Add(1, 1, 200, 2000), true);
    EXPECT_FALSE(Enabled(kCmdLockCells));
}

TEST_F(TableStructureCommands, RowHeightAndColumnWidthDialogs)
{
    struct Case {
        const char* name;
        bool rows;
        int r0, c0, r1, c1; // the selected cells
        // Millimetres, at 10 units each: 12.5 mm gives 125 units.
        double typed; // millimetres; 0 empties the box
        const char* message; // "" when none
        // A negative size marks a refused case: the run goes through Refused instead of
        // RunUndoable.
        int size; // of each selected row (column) afterwards; -1 unchanged
    } cases[] = {
        { "one row to 12.5 mm", true, 1, 1, 1, 1, 12.5, "", 125 },
        { "two rows at once", true, 0, 0, 1, 0, 10.3, "", 103 },
        { "1.2 mm is the lowest row", true, 1, 1, 1, 1, 1.2, "", 12 },
        { "1.1 mm is too low", true, 1, 1, 1, 1, 1.1, "你设置的行高太小！", -1 },
        { "an emptied box", true, 1, 1, 1, 1, 0, "你设置的行高太小！", -1 },
        { "two columns to 30 mm", false, 0, 1, 0, 2, 30.0, "", 300 },
        { "1.1 mm is too narrow", false, 0, 1, 0, 1, 1.1, "你设置的列宽太小或太大！", -1 },
        { "2500.1 mm is too wide", false, 0, 1, 0, 1, 2500.1, "你设置的列宽太小或太大！", -1 },
        { "1.2 mm passes the box but not the cells' minimum width", false, 0, 1, 0, 1, 1.2, "", -1 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PickRange(k.r0, k.c0, k.r1, k.c1);
        ASSERT_TRUE(Enabled(k.rows ? kCmdRowHeight : kCmdColumnWidth));
        QString title;
        double shown = -1;
        // The driver records the title and the value first shown, then types the case's value and
        // presses OK.
        SetTableSizeDialogDriver([&](TableSizeDialog& dialog) {
            title = dialog.windowTitle();
            shown = dialog.Box()->value();
            dialog.Box()->setValue(k.typed);
            dialog.accept();
        });
        // Reads the size of row or column i, in units, whichever the case is about.
        auto size = [&](int i) { return k.rows ? RowHeight(*table, i) : ColumnWidth(*table, i); };
        const int first = k.rows ? k.r0 : k.c0, last = k.rows ? k.r1 : k.c1;
        // The recorded prompts are cleared, so only the messages of this case are counted.
        scripted.ClearCalls();
        if (k.size < 0) {
            // Too small or too large values are refused. The last column case, 1.2 mm, passes the
            // box's range but is under the cells' minimum width, so it is refused with no message.
            Refused([&] { view->Commands().Execute(k.rows ? kCmdRowHeight : kCmdColumnWidth); });
        } else {
            RunUndoable(k.rows ? kCmdRowHeight : kCmdColumnWidth);
            for (int i = first; i <= last; ++i)
                EXPECT_EQ(size(i), k.size) << i;
            // The case is undone, so the next one finds rows of 80 and columns of 200. The box
            // must first show 8.0 or 20.0 millimetres for them.
            undo->Undo();
        }
        EXPECT_EQ(title, k.rows ? QStringLiteral("行高") : QStringLiteral("列宽"));
        EXPECT_DOUBLE_EQ(shown, k.rows ? 8.0 : 20.0) << "the box shows the first size in millimetres";
        if (*k.message) {
            ASSERT_EQ(scripted.Calls().size(), 1u);
            EXPECT_EQ(scripted.Calls()[0].text, k.message);
            EXPECT_EQ(scripted.Calls()[0].icon, PromptIcon::Error);
        } else {
            EXPECT_TRUE(scripted.Calls().empty());
        }
    }

    // Rows of different heights: the box starts empty; Cancel does nothing.
    Pick(0, 0);
    // Row 0 is made 93 high while row 1 stays 80. With two different heights selected the box has
    // no single value to show.
    view->Commands().Execute(kCmdRowHigher);
    PickRange(0, 0, 1, 0);
    QString text;
    SetTableSizeDialogDriver([&](TableSizeDialog& dialog) {
        text = dialog.Box()->text().trimmed();
        dialog.Box()->setValue(50);
        // 50 is typed, but Cancel is pressed, so the value must not be applied.
        dialog.reject();
    });
    Refused([&] { view->Commands().Execute(kCmdRowHeight); });
    EXPECT_EQ(text, QString());
    // Nothing under protection, nor without selected cells.
    doc->protectType = 1;
    EXPECT_FALSE(Enabled(kCmdRowHeight));
    EXPECT_FALSE(Enabled(kCmdColumnWidth));
    doc->protectType = 0;
    // With no cell selected, there is nothing for the dialogs to size.
    TableToolOf(*view)->LeaveTable(*view);
    EXPECT_FALSE(Enabled(kCmdRowHeight));
}

TEST_F(TableStructureCommands, QuickBorderLinesAreOneUndoStepAndKeepTheSelection)
{
    // A 2 x 2 block, (1, 1) to (2, 2).
    PickRange(1, 1, 2, 2);
    ASSERT_TRUE(CanSetQuickBorderLines(*view));
    const std::string before = NativeBytes(*doc);
    ASSERT_TRUE(SetQuickBorderLines(*view, 8));
    // The block's left edge is stored as the right line of the cell to its left, (1, 0). Its
    // bottom edge is stored on its own bottom cell, (2, 2). Style 100 is the thick line used
    // throughout this file.
    EXPECT_EQ(table->CellAt(1, 0)->Attributes().rightLineStyle, 100);
    EXPECT_EQ(table->CellAt(2, 2)->Attributes().bottomLineStyle, 100);
    EXPECT_EQ(table->CellAt(1, 1)->Attributes().rightLineStyle, 0) << "inner lines stay";
    // The four cells stay selected after the command, so another choice can follow on the same
    // block.
    EXPECT_EQ(table->SelectedCells().size(), 4u) << "the selection stays for the next choice";
    EXPECT_TRUE(doc->IsModified());
    undo->Undo();
    EXPECT_EQ(NativeBytes(*doc), before);

    // A choice that changes nothing records nothing: thin lines that are
    // already thin, the left edge of cells on the table's border.
    PickRange(0, 0, 1, 0);
    // Both choices leave the bytes unchanged, so Refused expects no undo step and no modified
    // flag.
    Refused([&] { SetQuickBorderLines(*view, 6); });
    Refused([&] { SetQuickBorderLines(*view, 1); });
    // Refused under protection and without selected cells.
    doc->protectType = 2;
    EXPECT_FALSE(CanSetQuickBorderLines(*view));
    // The function itself returns false as well as being reported disabled.
    Refused([&] { EXPECT_FALSE(SetQuickBorderLines(*view, 0)); });
    doc->protectType = 0;
    TableToolOf(*view)->LeaveTable(*view);
    EXPECT_FALSE(CanSetQuickBorderLines(*view));
    Refused([&] { EXPECT_FALSE(SetQuickBorderLines(*view, 0)); });
}

TEST_F(TableStructureCommands, AShiftDragMovesOnlyTheCurrentCellsPieceOfALine)
{
    struct Case {
        const char* name;
        Qt::KeyboardModifiers keys;
        int pickRow, pickColumn;
        // Points are in table units. The release is one drag; a move to the midpoint is sent
        // between press and release.
        Point press, release; // table units
        // The cells under these points afterwards.
        std::vector<std::pair<Point, Rect>> after;
    } cases[] = {
        { "Shift: the left line of cell (1, 1) in its row only", Qt::ShiftModifier, 1, 1, { 200, 120 }, { 260, 120 },
            { { { 10, 120 }, { 0, 80, 260, 160 } }, { { 10, 40 }, { 0, 0, 200, 80 } },
                { { 10, 200 }, { 0, 160, 200, 240 } } } },
        { "Shift: the bottom line of cell (0, 3) in its column only", Qt::ShiftModifier, 0, 3, { 700, 80 },
            { 700, 120 },
            { { { 700, 40 }, { 600, 0, 800, 120 } }, { { 700, 140 }, { 600, 120, 800, 160 } },
                { { 500, 40 }, { 400, 0, 600, 80 } } } },
        { "no Shift: the whole line", {}, 1, 1, { 200, 120 }, { 260, 120 },
            { { { 10, 120 }, { 0, 80, 260, 160 } }, { { 10, 40 }, { 0, 0, 260, 80 } } } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The picked cell decides which piece of the line a Shift drag moves.
        Pick(k.pickRow, k.pickColumn);
        const std::string before = NativeBytes(*doc);
        const int steps = undo->UndoCount();
        QTest::mousePress(view.get(), Qt::LeftButton, k.keys, Pixel(k.press.x, k.press.y));
        // The move to halfway makes the press-move-release a real drag, not a click.
        QTest::mouseMove(view.get(), Pixel((k.press.x + k.release.x) / 2, (k.press.y + k.release.y) / 2));
        QTest::mouseRelease(view.get(), Qt::LeftButton, k.keys, Pixel(k.release.x, k.release.y));
        for (const auto& [p, rect] : k.after) {
            // Cells are found by a point inside them, because after a piece moves the cells no
            // longer line up in a plain grid.
            const CTableCell* cell = table->CellFromPoint(nullptr, p.x, p.y);
            ASSERT_NE(cell, nullptr);
            // A pixel of the screen is about 4 units at this zoom.
            EXPECT_NEAR(cell->GetRect().left, rect.left, 4) << p.x << "," << p.y;
            EXPECT_NEAR(cell->GetRect().right, rect.right, 4) << p.x << "," << p.y;
            EXPECT_NEAR(cell->GetRect().top, rect.top, 4) << p.x << "," << p.y;
            EXPECT_NEAR(cell->GetRect().bottom, rect.bottom, 4) << p.x << "," << p.y;
        }
        EXPECT_EQ(undo->UndoCount(), steps + 1);
        undo->Undo();
        EXPECT_EQ(NativeBytes(*doc), before);
    }
}

TEST_F(TableStructureCommands, APieceThatCannotMoveAloneMovesTheWholeLine)
{
    // Cells (1, 0) and (2, 0) merged: the piece of x = 200 beside cell
    // (1, 1) has a taller cell on its left, so the whole line moves.
    PickRange(1, 0, 2, 0);
    // The merged cell covers rows 1 and 2 of column 0, so it borders both rows' pieces of the line
    // x = 200.
    ASSERT_TRUE(view->Commands().Execute(kCmdMergeCells));
    Pick(1, 1);
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::ShiftModifier, Pixel(200, 120));
    // Shift is held, but the piece beside (1, 1) cannot move alone, because it would cut the
    // taller merged cell. The whole line moves 40 units.
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::ShiftModifier, Pixel(240, 120));
    // Row 0's cell also ends at 240, which shows the whole line moved, not just the piece next to
    // (1, 1).
    EXPECT_NEAR(table->CellFromPoint(nullptr, 10, 10)->GetRect().right, 240, 4);
    EXPECT_NEAR(table->CellFromPoint(nullptr, 10, 120)->GetRect().right, 240, 4);
}

TEST_F(TableStructureCommands, TheInsertDialogAppliesTheChosenFormat)
{
    struct Case {
        const char* name;
        bool openList;
        int format; // chosen in the list; -1 none
        // -1 means the new table has no format.
        int styleIndex; // of the new table
    } cases[] = {
        { "no format chosen", false, -1, -1 },
        { "the list opened but nothing chosen", true, -1, -1 },
        { "网格型 2", true, 15, 15 },
        { "(无)", true, 0, 0 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Leaving the table and clearing the selection before inserting makes the inserted table a
        // new object on the page.
        TableToolOf(*view)->LeaveTable(*view);
        view->ClearSelection();
        SetInsertTableDialogDriver([&](InsertTableDialog& dialog) {
            // The format list starts hidden. The button's text ends in ">>" while it is closed and
            // in "<<" once it is open.
            EXPECT_TRUE(dialog.Formats()->isHidden());
            EXPECT_TRUE(dialog.FormatButton()->text().endsWith(QStringLiteral(">>")));
            dialog.RowsBox()->setValue(3);
            dialog.ColumnsBox()->setValue(2);
            if (k.openList) {
                dialog.FormatButton()->click();
                EXPECT_FALSE(dialog.Formats()->isHidden());
                EXPECT_TRUE(dialog.FormatButton()->text().endsWith(QStringLiteral("<<")));
                EXPECT_EQ(dialog.Formats()->List()->count(), kTableFormatCount);
                if (k.format >= 0)
                    dialog.Formats()->List()->setCurrentRow(k.format);
            }
            // OK is pressed with whatever the list holds. Opening the list without choosing a row
            // still gives no format (-1).
            dialog.accept();
        });
        const size_t objects = wf->GetPage(0)->Objects().size();
        const std::string before = NativeBytes(*doc);
        const int steps = undo->UndoCount();
        ASSERT_TRUE(view->Commands().Execute(kCmdInsertTable));
        ASSERT_EQ(wf->GetPage(0)->Objects().size(), objects + 1);
        // The inserted table is the last object on the page.
        auto* made = DynamicCast<CTableFrame>(wf->GetPage(0)->Objects().back().get());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->RowCount(), 3);
        EXPECT_EQ(made->ColumnCount(), 2);
        EXPECT_EQ(made->styleIndex, k.styleIndex);
        if (k.styleIndex == 15) {
            EXPECT_EQ(made->CellAt(0, 0)->Attributes().rightLineStyle, 0);
        }
        if (k.styleIndex == 0) {
            // Format 0 hides both the inner lines (style 5) and the table's border.
            EXPECT_EQ(made->CellAt(0, 0)->Attributes().rightLineStyle, 5) << "format 0 hides the lines";
            EXPECT_EQ(made->borderVisible[0], 0);
        }
        EXPECT_EQ(undo->UndoCount(), steps + 1);
        undo->Undo();
        // Undo removes the table with its format in one step.
        EXPECT_EQ(NativeBytes(*doc), before) << "one undo step takes the table away with its look";
    }
}

// The insert-table dialog with its format list open, written beside the
// test to be looked at (table-insert-dialog.png).
TEST_F(TableStructureCommands, PictureOfTheInsertDialogWithItsFormats)
{
    InsertTableDialog dialog;
    // The size before the list is opened, to compare with the size once the list is shown.
    const QSize small = dialog.sizeHint();
    dialog.FormatButton()->click();
    // Row 21 of the list is chosen, so the picture shows a selected format.
    dialog.Formats()->List()->setCurrentRow(21);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Opening the list must grow the dialog by more than 100 pixels.
    EXPECT_GT(dialog.height(), small.height() + 100) << "the dialog grew for the list";
    EXPECT_TRUE(dialog.grab().toImage().save(QStringLiteral("table-insert-dialog.png")));
}

TEST_F(TableStructureCommands, TheOutlookPageButtonsShowTheEdgesTheySet)
{
    // A sheet built from default values. Its edge buttons draw their pictures from what each
    // button sets, not from the values given.
    CellPropertySheet sheet(CellSheetValues {});
    // Points on the left, right, top and bottom edges and on the two inner
    // lines of the picture.
    const int n = CellPropertySheet::kEdgePictureSize;
    // The edge points lie 2 pixels in from the left and top, and 3 from the right and bottom (n -
    // 3), 7 pixels along the edge. The inner points lie on the middle lines at n / 2.
    const QPoint left(2, 7), right(n - 3, 7), top(7, 2), bottom(7, n - 3), innerV(n / 2, 7), innerH(7, n / 2);
    struct Case {
        int button;
        const char* name;
        std::vector<QPoint> dark;
    } cases[] = {
        { CellPropertySheet::kNone, "无", {} },
        { CellPropertySheet::kFour, "外框", { left, right, top, bottom } },
        { CellPropertySheet::kLeft, "左边", { left } },
        { CellPropertySheet::kRight, "右边", { right } },
        { CellPropertySheet::kTop, "顶边", { top } },
        { CellPropertySheet::kBottom, "底边", { bottom } },
        { CellPropertySheet::kInside, "内部", { innerV, innerH } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each button must carry its tooltip and an icon. The icon is rendered at the picture
        // size, so the points keep their positions.
        QPushButton* button = sheet.EdgeButtonAt(k.button);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(k.name));
        ASSERT_FALSE(button->icon().isNull());
        const QImage picture = button->icon().pixmap(n, n).toImage();
        ASSERT_EQ(picture.width(), n);
        for (const QPoint& p : { left, right, top, bottom, innerV, innerH }) {
            // A point counts as dark when its grey level is under 100. Exactly the points listed
            // for the case must be dark, and every other point must be light.
            const bool dark = qGray(picture.pixel(p)) < 100;
            const bool wanted = std::find(k.dark.begin(), k.dark.end(), p) != k.dark.end();
            EXPECT_EQ(dark, wanted) << p.x() << "," << p.y();
        }
    }
}

TEST_F(TableStructureCommands, TheCellSheetAppliesThePageShowing)
{
    // Chooses a combo item by the code stored with it rather than by its position in the list.
    auto style = [](QComboBox* box, int code) { box->setCurrentIndex(box->findData(code)); };
    struct Case {
        const char* name;
        int page; // showing on OK
        std::function<void(CellPropertySheet&)> set;
        std::function<void()> check;
    } cases[] = {
        { "the other character attributes", kCellFontPage,
            [&](CellPropertySheet& s) {
                s.StrikeOutBox()->setChecked(true);
                style(s.ScriptBox(), 1);
                s.SpacingBox()->setValue(15);
                s.ScaleBox()->setValue(80);
                style(s.EffectBox(), 3);
                s.BackColor()->SetColor(0x00FFFF);
            },
            [&] {
                // Both corners of the selected 2 x 2 block get every attribute set on the font
                // page.
                for (const CTableCell* c : { table->CellAt(1, 1), table->CellAt(2, 2) }) {
                    EXPECT_NE(c->GetStrikeOut(), 0);
                    EXPECT_EQ(c->GetScriptType(), 1);
                    EXPECT_EQ(c->GetCharSpacing(), 15);
                    EXPECT_EQ(c->GetHorzScale(), 80);
                    EXPECT_EQ(c->GetTextEffect(), 3);
                    EXPECT_EQ(c->GetBackColor(), 0x00FFFFu);
                }
                EXPECT_EQ(table->CellAt(0, 0)->GetHorzScale(), 100) << "a cell not selected";
            } },
        { "thick outer edges of the block", kCellOutlookPage,
            [&](CellPropertySheet& s) {
                style(s.EdgeStyle(), 100);
                s.EdgeButtonAt(CellPropertySheet::kFour)->click();
            },
            [&] {
                // The outer edges of the block: the left edge lives on (1, 0)'s right line and the
                // top edge on (0, 2)'s bottom line, the cells just outside. The right and bottom
                // edges are the block's own cells' lines.
                EXPECT_EQ(table->CellAt(1, 0)->Attributes().rightLineStyle, 100) << "left edge";
                EXPECT_EQ(table->CellAt(0, 2)->Attributes().bottomLineStyle, 100) << "top edge";
                EXPECT_EQ(table->CellAt(2, 2)->Attributes().rightLineStyle, 100) << "right edge";
                EXPECT_EQ(table->CellAt(2, 1)->Attributes().bottomLineStyle, 100) << "bottom edge";
                EXPECT_EQ(table->CellAt(1, 1)->Attributes().rightLineStyle, 0) << "inner lines stay";
            } },
        { "no lines at all", kCellOutlookPage,
            [&](CellPropertySheet& s) { s.EdgeButtonAt(CellPropertySheet::kNone)->click(); },
            [&] {
                // The no-lines button hides the block's outer edges and its inner lines alike.
                EXPECT_EQ(table->CellAt(1, 0)->Attributes().rightLineStyle, 5);
                EXPECT_EQ(table->CellAt(1, 1)->Attributes().rightLineStyle, 5);
                EXPECT_EQ(table->CellAt(1, 2)->Attributes().bottomLineStyle, 5);
                // Cell (1, 3) lies outside the block, so its right line keeps style 0.
                EXPECT_EQ(table->CellAt(1, 3)->Attributes().rightLineStyle, 0) << "outside the block";
            } },
        { "the left edge toggled off, in red", kCellOutlookPage,
            [&](CellPropertySheet& s) {
                s.EdgeColor()->SetColor(0x0000FF);
                s.EdgeButtonAt(CellPropertySheet::kLeft)->click();
            },
            [&] {
                // The left edge, which was showing, is toggled off with the button; it takes the
                // colour chosen before the click.
                EXPECT_EQ(table->CellAt(1, 0)->Attributes().rightLineStyle, 5);
                EXPECT_EQ(table->CellAt(1, 0)->Attributes().rightLineColor, 0x0000FFu);
                EXPECT_EQ(table->CellAt(1, 2)->Attributes().rightLineStyle, 0) << "the right edge stays";
            } },
        { "a green fill", kCellFillPage,
            [&](CellPropertySheet& s) {
                s.NoFillBox()->setChecked(false);
                s.FillColor()->SetColor(0x00FF00);
            },
            [&] {
                EXPECT_EQ(table->CellAt(2, 2)->GetNoFill(), 0);
                EXPECT_EQ(table->CellAt(2, 2)->GetFillColor(), 0x00FF00u);
                EXPECT_NE(table->CellAt(0, 0)->GetFillColor(), 0x00FF00u);
            } },
        { "right aligned at the bottom", kCellTextPage,
            [&](CellPropertySheet& s) {
                style(s.AlignmentBox(), 2);
                style(s.VerAlignmentBox(), 2);
            },
            [&] {
                EXPECT_EQ(table->CellAt(1, 2)->GetAlignment(), 2);
                EXPECT_EQ(table->CellAt(1, 2)->GetVerAlignment(), 2);
            } },
        { "bold 黑体", kCellFontPage,
            [&](CellPropertySheet& s) {
                s.BoldBox()->setChecked(true);
                s.FaceBox()->setCurrentText(QStringLiteral("黑体"));
            },
            [&] {
                EXPECT_EQ(table->CellAt(2, 1)->GetWeight(), 700);
                EXPECT_EQ(table->CellAt(2, 1)->GetFaceName(), Utf8ToGbk("黑体").text);
            } },
        { "locked", kCellOtherPage, [&](CellPropertySheet& s) { s.LockBox()->setChecked(true); },
            [&] { EXPECT_NE(table->CellAt(2, 2)->GetLock(), 0); } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from the same block with (1, 1) current. ApplySheetPage undoes the
        // case's change afterwards.
        PickRange(1, 1, 2, 2);
        table->CellAt(1, 1)->ReplaceText(nullptr, "x");
        ApplySheetPage<CellPropertySheet>(
            &SetCellPropertySheetDriver, "表元属性", k.page,
            [&](CellPropertySheet& sheet) {
                // The cell sheet has six pages. The page constants pick which one is showing on
                // OK.
                EXPECT_EQ(sheet.Pages()->count(), 6);
                k.set(sheet);
            },
            k.check);
    }

    // What was set on another page than the one showing is dropped;
    // Cancel does nothing.
    PickRange(1, 1, 2, 2);
    // The fill is changed on the fill page, but OK is pressed with the other page showing. The
    // change is dropped and nothing is recorded.
    SetCellPropertySheetDriver([&](CellPropertySheet& sheet) {
        sheet.NoFillBox()->setChecked(false);
        sheet.FillColor()->SetColor(0x00FF00);
        sheet.Pages()->setCurrentIndex(kCellOtherPage);
        sheet.accept();
    });
    Refused([&] { view->Commands().Execute(kCmdObjectProperties); });
    SetCellPropertySheetDriver([&](CellPropertySheet& sheet) {
        sheet.LockBox()->setChecked(true);
        sheet.Pages()->setCurrentIndex(kCellOtherPage);
        // Cancel is pressed, so the lock ticked on the page showing is not applied either.
        sheet.reject();
    });
    Refused([&] { view->Commands().Execute(kCmdObjectProperties); });
}

TEST_F(TableStructureCommands, TheTableSheetAppliesThePageShowing)
{
    struct Case {
        const char* name;
        int page;
        std::function<void(TablePropertySheet&)> set;
        std::function<void()> check;
    } cases[] = {
        { "moved 10 mm right and named", kTablePositionPage,
            [](TablePropertySheet& s) {
                // The left position is shown in millimetres. Adding 10 moves the table 100 units
                // right: {200, 300, 1000, 540} becomes {300, 300, 1100, 540}.
                s.LeftBox()->setValue(s.LeftBox()->value() + 10.0);
                s.NameBox()->setText(QStringLiteral("报表"));
            },
            [&] {
                EXPECT_EQ(table->GetRect(), (Rect { 300, 300, 1100, 540 }));
                EXPECT_EQ(table->GetName(), Utf8ToGbk("报表").text);
            } },
        { "a thick border without its top", kTableOutlookPage,
            [](TablePropertySheet& s) {
                s.BorderStyle()->setCurrentIndex(s.BorderStyle()->findData(100));
                // Side box 1 is the top side of the border, per the case name. The other sides,
                // such as side 0, stay visible.
                s.SideBox(1)->setChecked(false);
            },
            [&] {
                EXPECT_EQ(table->borderStyle, 100);
                EXPECT_EQ(table->borderVisible[1], 0);
                EXPECT_EQ(table->borderVisible[0], 1);
            } },
        { "fill-in printing, protected", kTableOtherPage,
            [](TablePropertySheet& s) {
                // The third printing choice sets the table's no-print value to 2.
                s.PrintChoice(2)->setChecked(true);
                s.LockBox()->setChecked(true);
            },
            [&] {
                EXPECT_EQ(table->GetNoPrint(), 2);
                EXPECT_NE(table->GetLock(), 0);
            } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case selects the table as an object, so the command opens the table sheet and not
        // the cell sheet.
        SelectTable();
        ASSERT_TRUE(Enabled(kCmdObjectProperties));
        ApplySheetPage<TablePropertySheet>(&SetTablePropertySheetDriver, "表格属性", k.page, k.set, k.check);
    }

    // Another page's change is dropped; a locked table keeps its place and
    // its name.
    SelectTable();
    SetTablePropertySheetDriver([&](TablePropertySheet& sheet) {
        // The position is changed, but OK is pressed with the outlook page showing, so the change
        // is dropped.
        sheet.LeftBox()->setValue(sheet.LeftBox()->value() + 10.0);
        sheet.Pages()->setCurrentIndex(kTableOutlookPage);
        sheet.accept();
    });
    Refused([&] { view->Commands().Execute(kCmdObjectProperties); });
    // A locked table refuses a new position and a new name, even with the position page showing.
    table->SetLock(1);
    SetTablePropertySheetDriver([&](TablePropertySheet& sheet) {
        sheet.LeftBox()->setValue(sheet.LeftBox()->value() + 10.0);
        sheet.NameBox()->setText(QStringLiteral("改名"));
        sheet.Pages()->setCurrentIndex(kTablePositionPage);
        sheet.accept();
    });
    Refused([&] { view->Commands().Execute(kCmdObjectProperties); });
    table->SetLock(0);
    // Under protection: the message, no sheet.
    doc->protectType = 1;
    // The driver marks whether the sheet was opened at all. Under protection it must not be.
    bool shown = false;
    SetTablePropertySheetDriver([&](TablePropertySheet& sheet) {
        shown = true;
        sheet.reject();
    });
    scripted.ClearCalls();
    // Under read-only protection the command shows one message and opens no sheet.
    Refused([&] { view->Commands().Execute(kCmdObjectProperties); });
    EXPECT_FALSE(shown);
    ASSERT_EQ(scripted.Calls().size(), 1u);
    EXPECT_EQ(scripted.Calls()[0].text, "文档已设置了只读保护或填表式保护，不能修改表格属性。");
    doc->protectType = 0;
}

// Answers the file dialogs with one name (or cancels).
class OneFileDialogs : public FileDialogs {
public:
    // Installs itself as the current file dialogs on construction and remembers the previous ones.
    // The destructor puts those back, so each instance answers only while it is in scope.
    explicit OneFileDialogs(std::optional<std::string> reply)
        : reply_(std::move(reply))
        , previous_(SetCurrentFileDialogs(this))
    {
    }
    ~OneFileDialogs() override { SetCurrentFileDialogs(previous_); }
    // An open dialog answers with the given name, or with nullopt, which stands for Cancel.
    std::optional<std::string> AskOpenFileName(std::string_view) override { return reply_; }
    // A save dialog is always cancelled.
    std::optional<std::string> AskSaveFileName(std::string_view, std::string_view) override { return std::nullopt; }

private:
    std::optional<std::string> reply_;
    FileDialogs* previous_;
};

TEST_F(TableStructureCommands, TheTableSheetFillsTheTableWithAPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 16 x 8 red PNG in a temporary directory, removed with it at the end of the test.
    const QString red = dir.filePath(QStringLiteral("红.png"));
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    ASSERT_TRUE(picture.save(red));
    // A file with a picture extension that holds text, for the case of a file that cannot be read
    // as a picture.
    const QString text = dir.filePath(QStringLiteral("note.png"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    struct Case {
        const char* name;
        QString file;
        // Codes of the mode box: 1 is centred and 2 tiled. A file choice alone leaves 3,
        // stretched, as the later check of currentData shows.
        int mode; // chosen after the file; -1 leaves what choosing gave
        int displayMode; // of the fill picture afterwards; -1 none
    } cases[] = {
        { "a file chosen: stretched", red, -1, CImage::kStretched },
        { "a file chosen, then tiled", red, 2, CImage::kTiled },
        { "a file chosen, then centred", red, 1, CImage::kCentred },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SelectTable();
        // The file dialogs are scoped to one iteration, so each case's answer is uninstalled
        // before the next.
        OneFileDialogs files(k.file.toStdString());
        SetTablePropertySheetDriver([&](TablePropertySheet& sheet) {
            EXPECT_TRUE(sheet.PictureMode()->isEnabled());
            EXPECT_EQ(sheet.PictureMode()->currentText(), QStringLiteral("无"));
            sheet.PictureFileButton()->click();
            // Choosing a file switches the mode from "无" to stretched.
            EXPECT_EQ(sheet.PictureMode()->currentText(), QStringLiteral("拉伸"));
            if (k.mode >= 0)
                sheet.PictureMode()->setCurrentIndex(sheet.PictureMode()->findData(k.mode));
            sheet.Pages()->setCurrentIndex(kTableOutlookPage);
            sheet.accept();
        });
        const std::string before = NativeBytes(*doc);
        RunUndoable(kCmdObjectProperties);
        const CImage* fill = table->GetFillPicture();
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->GetDisplayMode(), k.displayMode);
        // The fill picture takes the whole table rect, at the table's own origin, whatever the
        // mode.
        EXPECT_EQ(fill->GetRect(), (Rect { 0, 0, table->GetRect().Width(), table->GetRect().Height() }));
        EXPECT_EQ(fill->Dib().GetWidth(), 16);
        EXPECT_EQ(table->GetNoFill(), 0);
        // Drawn in the table: red at its middle (all three modes cover it),
        // nothing red left of it.
        const QImage shot = view->grab().toImage();
        const QPoint middle = Pixel(400, 120);
        // The middle of the table is red in all three modes. The sample is taken 3 pixels off the
        // exact middle point.
        EXPECT_EQ(QColor(shot.pixel(middle + QPoint(3, 3))), QColor(255, 0, 0));
        // Around a centred picture the table's fill shows white.
        EXPECT_EQ(QColor(shot.pixel(Pixel(20, 20))),
            k.displayMode == CImage::kCentred ? QColor(255, 255, 255) : QColor(255, 0, 0));
        // 10 pixels left of the table's left edge, so no picture may be drawn outside the table.
        const QPoint outside = Pixel(0, 120) - QPoint(10, 0);
        EXPECT_NE(QColor(shot.pixel(outside)), QColor(255, 0, 0));
        // Saved and read back with the table.
        EXPECT_NE(NativeBytes(*doc), before);

        // The sheet shows the picture's mode; "无" takes the picture away.
        SelectTable();
        SetTablePropertySheetDriver([&](TablePropertySheet& sheet) {
            // The sheet shows the mode stored with the picture. Choosing the code 0 takes the
            // picture away.
            EXPECT_EQ(sheet.PictureMode()->currentData().toInt(), k.mode >= 0 ? k.mode : 3);
            sheet.PictureMode()->setCurrentIndex(sheet.PictureMode()->findData(0));
            sheet.Pages()->setCurrentIndex(kTableOutlookPage);
            sheet.accept();
        });
        RunUndoable(kCmdObjectProperties);
        EXPECT_EQ(table->GetFillPicture(), nullptr);
        // Two undos: RunUndoable leaves both the picture step and the removal step applied.
        undo->Undo();
        undo->Undo();
        EXPECT_EQ(NativeBytes(*doc), before);
    }

    // A file that is no picture: named in the note, nothing chosen, nothing
    // changed; a cancelled file dialog likewise.
    for (const std::optional<std::string>& reply :
        { std::optional<std::string>(text.toStdString()), std::optional<std::string>() }) {
        SelectTable();
        OneFileDialogs files(reply);
        SetTablePropertySheetDriver([&](TablePropertySheet& sheet) {
            sheet.PictureFileButton()->click();
            EXPECT_EQ(sheet.PictureMode()->currentText(), QStringLiteral("无"));
            // A file that is not a picture is named in the note; a cancelled dialog leaves the
            // note empty. Either way no mode is chosen.
            EXPECT_EQ(sheet.PictureNote()->text().isEmpty(), !reply.has_value());
            sheet.Pages()->setCurrentIndex(kTableOutlookPage);
            sheet.accept();
        });
        // Nothing was chosen, so OK with the outlook page records nothing.
        Refused([&] { view->Commands().Execute(kCmdObjectProperties); });
        EXPECT_EQ(table->GetFillPicture(), nullptr);
    }
}

TEST_F(TableStructureCommands, TheCellSheetFillsCellsWithAPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString blue = dir.filePath(QStringLiteral("蓝.png"));
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    ASSERT_TRUE(picture.save(blue));
    // Checks whether the screen pixel at a table point is pure blue.
    auto isBlue
        = [&](const QImage& shot, int x, int y) { return QColor(shot.pixel(Pixel(x, y))) == QColor(0, 0, 255); };
    const std::string before = NativeBytes(*doc);

    // Two cells given the picture: stretched over each, other cells bare.
    PickRange(1, 1, 1, 2);
    {
        OneFileDialogs files(blue.toStdString());
        SetCellPropertySheetDriver([&](CellPropertySheet& sheet) {
            // The clear button is disabled while the cells have no picture.
            EXPECT_FALSE(sheet.PictureClearButton()->isEnabled());
            sheet.NoFillBox()->setChecked(true);
            sheet.PictureFileButton()->click();
            // Choosing a picture unticks no-fill, even though no-fill was ticked just before.
            EXPECT_FALSE(sheet.NoFillBox()->isChecked()) << "a picture fills";
            EXPECT_EQ(sheet.PictureNote()->text(), QStringLiteral("蓝.png"));
            sheet.Pages()->setCurrentIndex(kCellFillPage);
            sheet.accept();
        });
        RunUndoable(kCmdObjectProperties);
    }
    for (int c : { 1, 2 }) {
        const CImage* fill = table->CellAt(1, c)->GetFillPicture();
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->GetDisplayMode(), CImage::kStretched);
        // Each cell gets its own picture over its own 200 x 80 rect, not one picture over the
        // block.
        EXPECT_EQ(fill->GetRect(), (Rect { 0, 0, 200, 80 }));
        EXPECT_EQ(table->CellAt(1, c)->GetNoFill(), 0);
    }
    EXPECT_EQ(table->CellAt(1, 0)->GetFillPicture(), nullptr);
    Pick(0, 0); // several selected cells are shaded over their fill
    QImage shot = view->grab().toImage();
    // (220, 90) lies in cell (1, 1), at 200 to 400 by 80 to 160. (580, 150) lies in (1, 2), at 400
    // to 600. The two points that must not be blue lie in cells (1, 0) and (0, 1), which have no
    // picture.
    EXPECT_TRUE(isBlue(shot, 220, 90));
    EXPECT_TRUE(isBlue(shot, 580, 150));
    EXPECT_FALSE(isBlue(shot, 100, 120));
    EXPECT_FALSE(isBlue(shot, 300, 40));
    const std::string filled = NativeBytes(*doc);
    EXPECT_NE(filled, before);

    // The fill page applied again without touching the picture keeps it;
    // a new colour takes it away; 清除图片 takes it away too.
    struct Case {
        const char* name;
        std::function<void(CellPropertySheet&)> set;
        bool kept;
    } cases[] = {
        { "only the hatch changed",
            [](CellPropertySheet& s) { s.HatchChoice()->setCurrentIndex(s.HatchChoice()->count() - 1); }, true },
        { "a new colour", [](CellPropertySheet& s) { s.FillColor()->SetColor(0x00FF00); }, false },
        { "清除图片", [](CellPropertySheet& s) { s.PictureClearButton()->click(); }, false },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Pick(1, 1);
        SetCellPropertySheetDriver([&](CellPropertySheet& sheet) {
            EXPECT_TRUE(sheet.PictureClearButton()->isEnabled());
            // With a picture in the cell, the note reads "已有图片" and the clear button is enabled.
            EXPECT_EQ(sheet.PictureNote()->text(), QStringLiteral("已有图片"));
            k.set(sheet);
            sheet.Pages()->setCurrentIndex(kCellFillPage);
            sheet.accept();
        });
        view->Commands().Execute(kCmdObjectProperties);
        EXPECT_EQ(table->CellAt(1, 1)->GetFillPicture() != nullptr, k.kept);
        shot = view->grab().toImage();
        EXPECT_EQ(isBlue(shot, 220, 90), k.kept);
        // Only cell (1, 1) is selected, so cell (1, 2) keeps its picture in every case.
        EXPECT_TRUE(isBlue(shot, 580, 150)) << "the other cell keeps its picture";
        // A case may record one step or more, so undo runs until the bytes match the filled state.
        // CanUndo stops it if the history runs out first.
        while (NativeBytes(*doc) != filled && undo->CanUndo())
            undo->Undo();
        ASSERT_EQ(NativeBytes(*doc), filled);
    }
    // The remaining undo takes back the step that gave the two cells their picture.
    undo->Undo();
    EXPECT_EQ(NativeBytes(*doc), before);
}

// The property sheets' outlook pages, written beside the test to be looked
// at (table-cell-sheet.png, table-sheet.png).
TEST_F(TableStructureCommands, PicturesOfThePropertySheets)
{
    CellSheetValues cells;
    CellPropertySheet cellSheet(cells);
    // Thick lines are chosen for the edges, then the outer and inner buttons are clicked, so the
    // picture shows a fully drawn block.
    cellSheet.EdgeStyle()->setCurrentIndex(cellSheet.EdgeStyle()->findData(100));
    cellSheet.EdgeButtonAt(CellPropertySheet::kFour)->click();
    cellSheet.EdgeButtonAt(CellPropertySheet::kInside)->click();
    cellSheet.Pages()->setCurrentIndex(kCellOutlookPage);
    cellSheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cellSheet));
    EXPECT_TRUE(cellSheet.grab().toImage().save(QStringLiteral("table-cell-sheet.png")));
    TableSheetValues values;
    // The same rect as the fixture's table, so the sheet shows a realistic position.
    values.rect = Rect { 200, 300, 1000, 540 };
    values.name = "Tab1";
    TablePropertySheet tableSheet(values);
    tableSheet.Pages()->setCurrentIndex(kTableOutlookPage);
    tableSheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tableSheet));
    EXPECT_TRUE(tableSheet.grab().toImage().save(QStringLiteral("table-sheet.png")));
}

} // namespace
} // namespace mirel::test
