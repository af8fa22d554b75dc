// Find and replace through table cells, driven through the dialog's own
// controls: the order of the search (body text, then the cells row by row
// or column by column), what is shown selected, locked cells left alone,
// and a replacement through body and cells that is one undo step.
#include "persist/native_file.h"
#include "table/table_classes.h"
#include "view/dialogs/insert_table_dialog.h"
#include "view/table/table_tool.h"
#include "view/text/find_dialog.h"
#include "view/text_editing_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mirel::test {
namespace {

class TableFindTest : public TextEditingTest {
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        if (HasFatalFailure())
            return;
        tableTool = TableToolOf(*view);
        ASSERT_NE(tableTool, nullptr);
        ClickIntoBody();
        Commit(QStringLiteral("甲合计乙"));
        // The table goes in at the caret's height: two rows lower, clear of
        // the text searched.
        Key(Qt::Key_Return);
        Key(Qt::Key_Return);
        body = FlowText();
        SetInsertTableDialogRunner([](CTableView&) -> std::optional<NewTableSize> {
            return NewTableSize { 3, 3, 100, 300 };
        });
        ASSERT_TRUE(view->Commands().Execute(kCmdInsertTable));
        for (const auto& obj : wf->GetPage(0)->Objects())
            if (auto* t = DynamicCast<CTableFrame>(obj.get()))
                table = t;
        ASSERT_NE(table, nullptr);
        // The first cell takes the typing at once; the others by clicks.
        Commit(QStringLiteral("项目"));
        TypeInto(0, 2, "合计1");
        TypeInto(1, 0, "合计2");
        TypeInto(2, 1, "小计合计");
        TypeInto(2, 2, "合计锁");
        table->CellAt(2, 2)->SetLock(1);
        ClickAt(0);
        ASSERT_TRUE(tool->Target().IsBody());
    }
    void TearDown() override
    {
        SetInsertTableDialogRunner(nullptr);
        TextEditingTest::TearDown();
    }

    void TypeInto(int row, int column, const char* utf8)
    {
        const CTableCell* cell = table->CellAt(row, column);
        const QRect r = view->DocRectToClient(cell->GetPageRect(), cell->GetTopPage());
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, r.center());
        ASSERT_EQ(tableTool->EditingCell(*view), cell);
        Commit(QString::fromUtf8(utf8));
    }
    static std::string TextOf(const CTableCell& cell) { return GbkToUtf8(cell.PlainText()).text; }
    std::string Grid() const
    {
        std::string out;
        for (int r = 0; r < table->RowCount(); ++r)
            for (int c = 0; c < table->ColumnCount(); ++c)
                out += TextOf(*table->CellAt(r, c)) + (c + 1 < table->ColumnCount() ? "|" : "\n");
        return out;
    }
    // Pixels drawn dark inside the cell on screen: the selection is drawn
    // inverted, so selected text darkens its whole band.
    int DarkPixels(const CTableCell& cell)
    {
        QApplication::processEvents();
        const QImage shot = view->grab().toImage();
        const QRect r = view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage()).adjusted(4, 4, -4, -4);
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 80;
        return dark;
    }
    FindDialog* Open(bool replace)
    {
        EXPECT_TRUE(view->Commands().Execute(replace ? 57641 : 57636));
        FindDialog* dialog = view->findChild<FindDialog*>();
        EXPECT_NE(dialog, nullptr);
        dialog->PatternEdit()->setText(QStringLiteral("合计"));
        return dialog;
    }
    // Where a click on 查找下一个 leads: "body@2" or "cell r,c@offset".
    std::string Next(FindDialog* dialog)
    {
        QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
        std::string where = "body";
        if (const CTableCell* cell = tableTool->EditingCell(*view)) {
            const GridIndex at = table->IndexOfCell(cell);
            where = "cell " + std::to_string(at.row) + "," + std::to_string(at.column);
        } else if (!tool->Target().IsBody()) {
            where = "elsewhere";
        }
        EXPECT_EQ(Text(tool->SelectedCells(*view)), "合计") << where;
        return where + "@" + std::to_string(tool->SelectionStart());
    }

    // The body text with 合计 replaced.
    std::string BodyWith(const std::string& replacement) const
    {
        std::string text = body;
        return text.replace(text.find("合计"), std::string("合计").size(), replacement);
    }

    CTableTool* tableTool = nullptr;
    CTableFrame* table = nullptr;
    std::string body; // the body text before the table
};

TEST_F(TableFindTest, FindGoesThroughTheCellsRowByRowOrColumnByColumn)
{
    FindDialog* dialog = Open(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->InTablesBox()->isChecked());
    EXPECT_EQ(dialog->SearchModeBox()->currentText(), QStringLiteral("按行"));

    const int darkBefore = DarkPixels(*table->CellAt(0, 2));
    EXPECT_EQ(Next(dialog), "body@2");
    // Row by row; the locked cell is passed over; round to the body text.
    EXPECT_EQ(Next(dialog), "cell 0,2@0");
    // What the user sees: the match stands selected in that cell.
    EXPECT_GT(DarkPixels(*table->CellAt(0, 2)), 3 * darkBefore + 50);
    EXPECT_EQ(view->Selection().size(), 1u);
    EXPECT_TRUE(view->IsSelected(table));
    EXPECT_EQ(Next(dialog), "cell 1,0@0");
    EXPECT_EQ(Next(dialog), "cell 2,1@4");
    EXPECT_EQ(Next(dialog), "body@2");
    EXPECT_FALSE(view->IsSelected(table));

    // Column by column from the body text.
    dialog->SearchModeBox()->setCurrentIndex(1);
    EXPECT_EQ(Next(dialog), "cell 1,0@0");
    EXPECT_EQ(Next(dialog), "cell 2,1@4");
    EXPECT_EQ(Next(dialog), "cell 0,2@0");
    EXPECT_EQ(Next(dialog), "body@2");

    // Without 在表格里查找 only the body text is searched; from inside a
    // cell, that cell first.
    dialog->InTablesBox()->setChecked(false);
    EXPECT_FALSE(dialog->SearchModeBox()->isEnabled());
    EXPECT_EQ(Next(dialog), "body@2");
    EXPECT_EQ(Next(dialog), "body@2");
    // Nothing was changed by searching.
    EXPECT_EQ(Grid(), "项目||合计1\n合计2||\n|小计合计|合计锁\n");
    EXPECT_EQ(FlowText(), body);
}

TEST_F(TableFindTest, ReplaceAllThroughBodyAndCellsIsOneUndoStep)
{
    const std::string before = NativeBytes(*doc);
    FindDialog* dialog = Open(true);
    ASSERT_NE(dialog, nullptr);
    dialog->ReplacementEdit()->setText(QStringLiteral("总数"));
    QTest::mouseClick(dialog->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->StatusLabel()->text(), QStringLiteral("替换了 4 处。"));
    EXPECT_EQ(FlowText(), BodyWith("总数"));
    // The locked cell keeps its text.
    EXPECT_EQ(Grid(), "项目||总数1\n总数2||\n|小计总数|合计锁\n");
    // The user is back where the caret was.
    EXPECT_TRUE(tool->Target().IsBody());
    EXPECT_EQ(tableTool->EditingCell(*view), nullptr);
    EXPECT_EQ(tool->Caret(), 0);
    const std::string replaced = NativeBytes(*doc);

    // One step takes everything back, and brings it again.
    undo->Undo();
    EXPECT_EQ(FlowText(), body);
    EXPECT_EQ(Grid(), "项目||合计1\n合计2||\n|小计合计|合计锁\n");
    EXPECT_EQ(NativeBytes(*doc), before);
    undo->Redo();
    EXPECT_EQ(Grid(), "项目||总数1\n总数2||\n|小计总数|合计锁\n");
    EXPECT_EQ(NativeBytes(*doc), replaced);
    undo->Undo();

    // Without 在表格里查找 the cells stay as they are.
    dialog->InTablesBox()->setChecked(false);
    QTest::mouseClick(dialog->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->StatusLabel()->text(), QStringLiteral("替换了 1 处。"));
    EXPECT_EQ(FlowText(), BodyWith("总数"));
    EXPECT_EQ(Grid(), "项目||合计1\n合计2||\n|小计合计|合计锁\n");
}

TEST_F(TableFindTest, ReplaceInACellMovesOnToTheNextCell)
{
    FindDialog* dialog = Open(true);
    ASSERT_NE(dialog, nullptr);
    dialog->ReplacementEdit()->setText(QStringLiteral("共"));
    EXPECT_EQ(Next(dialog), "body@2");
    EXPECT_EQ(Next(dialog), "cell 0,2@0");
    QTest::mouseClick(dialog->ReplaceButton(), Qt::LeftButton);
    EXPECT_EQ(TextOf(*table->CellAt(0, 2)), "共1");
    // The next match is selected: the cell below-left, row by row.
    EXPECT_EQ(tableTool->EditingCell(*view), table->CellAt(1, 0));
    EXPECT_EQ(Text(tool->SelectedCells(*view)), "合计");
    EXPECT_EQ(FlowText(), body);
    // Undo takes back that one replacement.
    undo->Undo();
    EXPECT_EQ(TextOf(*table->CellAt(0, 2)), "合计1");
}

} // namespace
} // namespace mirel::test
