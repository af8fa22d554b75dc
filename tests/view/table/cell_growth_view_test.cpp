// Rows that follow their cells' text, through the view: typing that wraps
// grows the row at once (drawn: the text stands inside the cell) and one
// Ctrl+Z takes the typing and the growth back together; a format command
// that spells the amount in capitals grows it, its undo shrinks it.
#include "persist/native_file.h"
#include "table/cell_attributes.h"
#include "table/cell_format_commands.h"
#include "table/row_growth.h"
#include "table/table_classes.h"
#include "view/dialogs/insert_table_dialog.h"
#include "view/page/command_ids.h"
#include "view/table/table_tool.h"
#include "view/text_editing_support.h"

namespace mirel::test {
namespace {

class CellGrowthViewTest : public TextEditingTest {
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        // Three rows of 8 mm, three columns of 20 mm.
        SetInsertTableDialogRunner([](CTableView&) -> std::optional<NewTableSize> { return NewTableSize { 3, 3, 80, 200 }; });
    }
    void TearDown() override
    {
        SetInsertTableDialogRunner(nullptr);
        SetNumberFormatDialogRunner(nullptr);
        TextEditingTest::TearDown();
    }
    CTableFrame* InsertTable()
    {
        EXPECT_TRUE(view->Commands().Execute(kCmdInsertTable));
        for (const auto& obj : wf->GetPage(0)->Objects())
            if (auto* t = DynamicCast<CTableFrame>(obj.get()))
                return t;
        return nullptr;
    }
    void ClickCell(const CTableCell& cell)
    {
        const QRect r = view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage());
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    // The last pixel row with ink inside the cell as drawn on screen, clear
    // of its lines; -1 without ink.
    int LastInkRow(const CTableCell& cell)
    {
        QApplication::processEvents();
        const QImage shot = view->grab().toImage();
        const QRect r = view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage()).adjusted(4, 3, -4, -2);
        int last = -1;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 100) {
                    last = y;
                    break;
                }
        return last;
    }
    static int Height(const CTableCell& c) { return c.GetRect().Height(); }
};

TEST_F(CellGrowthViewTest, TypingGrowsTheRowAndOneUndoTakesBothBack)
{
    CTableFrame* t = InsertTable();
    ASSERT_NE(t, nullptr);
    ClickCell(*t->CellAt(1, 1));
    const std::string before = NativeBytes(*doc);
    Commit(QStringLiteral("陆仟陆佰柒拾元零肆角整"));
    CTableCell& cell = *t->CellAt(1, 1);
    ASSERT_GT(cell.RowCount(), 1);
    EXPECT_GT(Height(cell), 80);
    EXPECT_LE(CellTextHeight(cell), Height(cell));
    EXPECT_EQ(t->CellAt(2, 1)->GetTop(), cell.GetBottom());
    // The last text row is drawn inside the cell, above its bottom line.
    const int ink = LastInkRow(cell);
    const QRect drawn = view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage());
    EXPECT_GT(ink, drawn.top() + drawn.height() / 2);
    EXPECT_LT(ink, drawn.bottom() - 1);

    view->Commands().Execute(cmd::kUndo);
    EXPECT_EQ(Height(*t->CellAt(1, 1)), 80);
    EXPECT_EQ(t->GetRect().Height(), 240);
    EXPECT_EQ(NativeBytes(*doc), before);
    view->Commands().Execute(cmd::kRedo);
    EXPECT_EQ(Height(*t->CellAt(1, 1)), Height(cell));
    EXPECT_GT(Height(cell), 80);
}

TEST_F(CellGrowthViewTest, TheCapitalsFormatGrowsTheRowAndItsUndoShrinksIt)
{
    CTableFrame* t = InsertTable();
    ASSERT_NE(t, nullptr);
    ClickCell(*t->CellAt(0, 1));
    Type("6670.4");
    Key(Qt::Key_Escape);
    ASSERT_EQ(t->CurrentCell(), t->CellAt(0, 1));
    ASSERT_EQ(Height(*t->CellAt(0, 1)), 80);
    const std::string before = NativeBytes(*doc);
    SetNumberFormatDialogRunner([](CTableView&, const CellFormatChoice&) -> std::optional<CellFormatChoice> {
        CellFormatChoice c;
        c.category = CCell_Attrib::kSpecial;
        c.numeralKind = 2;
        return c;
    });
    ASSERT_TRUE(view->Commands().Execute(kCmdObjectProperties));
    CTableCell& cell = *t->CellAt(0, 1);
    EXPECT_EQ(GbkToUtf8(cell.PlainText()).text, "陆仟陆佰柒拾元零肆角整");
    EXPECT_GT(Height(cell), 80);
    EXPECT_LE(CellTextHeight(cell), Height(cell));
    EXPECT_EQ(t->CellAt(1, 0)->GetTop(), cell.GetBottom());
    view->Commands().Execute(cmd::kUndo);
    EXPECT_EQ(GbkToUtf8(cell.PlainText()).text, "6670.4");
    EXPECT_EQ(Height(cell), 80);
    EXPECT_EQ(t->CellAt(1, 0)->GetTop(), 80);
    EXPECT_EQ(NativeBytes(*doc), before);
}

} // namespace
} // namespace mirel::test
