// Copy, cut and paste of table cells through the real view: cells selected
// with the mouse, the clipboard keys, what the clipboard then holds, the
// cells (and the formulas naming them) after each command, and undo.
#include "model/page.h"
#include "persist/native_file.h"
#include "persist/object_clip.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "view/clipboard/cell_clipboard.h"
#include "view/dialogs/insert_table_dialog.h"
#include "view/page/command_ids.h"
#include "view/table/table_tool.h"
#include "view/table/table_grid_text.h"
#include "view/text/text_clipboard.h"
#include "view/text_editing_support.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>

namespace mirel::test {
namespace {

class CellClipboardTest : public TextEditingTest {
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        if (HasFatalFailure())
            return;
        SetInsertTableDialogRunner([this](CTableView&) -> std::optional<NewTableSize> { return size; });
        tableTool = TableToolOf(*view);
        ASSERT_NE(tableTool, nullptr);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        SetInsertTableDialogRunner(nullptr);
        TextEditingTest::TearDown();
    }

    // A table inserted by its command, the cells typed in from `rows`
    // (one string per row, cells separated by "|"), no cell left edited.
    CTableFrame* TableWith(std::initializer_list<const char*> rows)
    {
        size.rows = static_cast<int>(rows.size());
        size.columns = 0;
        for (const char* row : rows)
            size.columns = std::max<int>(size.columns, QString::fromUtf8(row).split(u'|').size());
        EXPECT_TRUE(view->Commands().Execute(kCmdInsertTable));
        CTableFrame* t = nullptr;
        for (const auto& obj : wf->GetPage(0)->Objects())
            if (auto* found = DynamicCast<CTableFrame>(obj.get()))
                t = found;
        if (!t)
            return nullptr;
        Key(Qt::Key_Escape); // the first cell is no longer edited
        int r = 0;
        for (const char* row : rows) {
            const QStringList texts = QString::fromUtf8(row).split(u'|');
            for (int c = 0; c < texts.size(); ++c)
                if (!texts[c].isEmpty())
                    t->CellAt(r, c)->ReplaceText(view.get(), QStringToGbk(texts[c]));
            ++r;
        }
        return t;
    }
    QPoint CellPoint(const CTableCell& cell) const
    {
        return view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage()).center();
    }
    void ClickCell(const CTableCell& cell, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(view.get(), Qt::LeftButton, mods, CellPoint(cell));
    }
    // Selects the cells from `from` to `to` by a drag, as the user does.
    void DragCells(const CTableCell& from, const CTableCell& to)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, CellPoint(from));
        QTest::mouseMove(view.get(), CellPoint(from) + QPoint(5, 0));
        QTest::mouseMove(view.get(), CellPoint(to));
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, CellPoint(to));
    }
    // One cell selected, not edited.
    void SelectOnly(const CTableCell& cell)
    {
        ClickCell(cell);
        Key(Qt::Key_Escape);
    }
    static std::string TextOf(const CTableCell& cell) { return CellTextOf(cell); }
    static std::string Grid(const CTableFrame& t) { return GridText(t); }
    int Tables() const
    {
        int n = 0;
        for (const auto& obj : wf->GetPage(0)->Objects())
            n += DynamicCast<CTableFrame>(obj.get()) ? 1 : 0;
        return n;
    }
    static void OfferText(const QString& text)
    {
        auto* data = new QMimeData;
        data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    static QString ClipboardText() { return QGuiApplication::clipboard()->mimeData()->text(); }

    NewTableSize size { 3, 3, 100, 300 };
    CTableTool* tableTool = nullptr;
};

TEST_F(CellClipboardTest, CuttingTwoCellsEmptiesOnlyThemAndTheTotalBelowFollows)
{
    CTableFrame* t = TableWith({ "1|甲", "2|乙", "|丙" });
    ASSERT_NE(t, nullptr);
    SetCellFormula(*t->CellAt(2, 0), "=A1+A2", view.get());
    ASSERT_EQ(Grid(*t), "1|甲\n2|乙\n3|丙\n");
    const std::string before = NativeBytes(*doc);

    DragCells(*t->CellAt(0, 0), *t->CellAt(1, 0));
    ASSERT_EQ(t->SelectedCells().size(), 2u);
    ASSERT_TRUE(view->Commands().IsEnabled(cmd::kCut));
    const int steps = undo->UndoCount();
    Key(Qt::Key_X, Qt::ControlModifier);
    // The table stays; only the two cells are empty, and the total is 0.
    EXPECT_EQ(Tables(), 1);
    EXPECT_EQ(Grid(*t), "|甲\n|乙\n0|丙\n");
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(kObjectMime));
    EXPECT_EQ(ClipboardText(), QStringLiteral("1\t\r2\t\r"));

    // Undo gives back the very document.
    ASSERT_TRUE(view->Commands().Execute(cmd::kUndo));
    EXPECT_EQ(NativeBytes(*doc), before);
    EXPECT_EQ(Grid(*t), "1|甲\n2|乙\n3|丙\n");

    // Redo cuts again; a paste into the first cell puts them back and the
    // total follows again.
    ASSERT_TRUE(view->Commands().Execute(cmd::kRedo));
    EXPECT_EQ(Grid(*t), "|甲\n|乙\n0|丙\n");
    SelectOnly(*t->CellAt(0, 0));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Grid(*t), "1|甲\n2|乙\n3|丙\n");
    EXPECT_EQ(Tables(), 1);
}

TEST_F(CellClipboardTest, CutLeavesLockedCellsAndUnderFillFormProtectionFormulaCells)
{
    CTableFrame* t = TableWith({ "1|2|3", "4|5|6" });
    ASSERT_NE(t, nullptr);
    SetCellFormula(*t->CellAt(1, 2), "=A1+B1", view.get());
    t->CellAt(0, 1)->SetLock(1);
    DragCells(*t->CellAt(0, 0), *t->CellAt(1, 2));
    ASSERT_EQ(t->SelectedCells().size(), 6u);
    doc->protectType = 2;
    Key(Qt::Key_X, Qt::ControlModifier);
    // A1 emptied: the formula (kept) now gives 0 + 2.
    EXPECT_EQ(Grid(*t), "|2|\n||2\n");
    EXPECT_EQ(ClipboardText(), QStringLiteral("1\t2\t3\t\r4\t5\t3\t\r"));
    // Read-only: nothing is cut, and the command says so.
    doc->protectType = 1;
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kCut));
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kPaste));
    EXPECT_TRUE(view->Commands().IsEnabled(cmd::kCopy));
}

TEST_F(CellClipboardTest, PastedTextFillsTheCellsFromTheCurrentOneAsOneUndoStep)
{
    // Every case: a fresh 3 x 3 table of "x", its cell (0, 1) locked, and
    // in some cases a formula A1+A2 in (1, 2).
    struct Case {
        const char* what;
        QString clip;
        std::pair<int, int> start;
        bool formula;
        int protection;
        const char* grid;
    } cases[] = {
        { "tabs and line ends after tabs", QStringLiteral("a\tb\t\rc\td\t\r"), { 0, 0 }, false, 0,
            "a|x|x\nc|d|x\nx|x|x\n" },
        { "a line end without a tab stays in the cell", QStringLiteral("p\rq"), { 1, 1 }, false, 0,
            "x|x|x\nx|p\r\nq|x\nx|x|x\n" },
        { "CRLF lines from a spreadsheet", QStringLiteral("1\t2\r\n3\t4\r\n"), { 1, 1 }, false, 0,
            "x|x|x\nx|1|2\nx|3|4\n" },
        { "LF lines from a spreadsheet", QStringLiteral("1\t2\n3\t4"), { 0, 0 }, false, 0, "1|x|x\n3|4|x\nx|x|x\n" },
        { "past the table's edge", QStringLiteral("1\t2\t3\r\n4\t5\t6\r\n7\t8\t9\r\n"), { 2, 1 }, false, 0,
            "x|x|x\nx|x|x\nx|1|2\n" },
        { "a formula cell under fill-form protection keeps its formula, which follows",
            QStringLiteral("1\t2\t3\r\n4\t5\t6"), { 0, 0 }, true, 2, "1|x|3\n4|5|5\nx|x|x\n" },
        { "a formula cell without protection takes the text", QStringLiteral("5\t6\t7\r\n8\t9\tten"), { 0, 0 },
            true, 0, "5|x|7\n8|9|ten\nx|x|x\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(view->Commands().Execute(kCmdInsertTable));
        ASSERT_EQ(Tables(), 1);
        CTableFrame* t = nullptr;
        for (const auto& obj : wf->GetPage(0)->Objects())
            if (auto* found = DynamicCast<CTableFrame>(obj.get()))
                t = found;
        Key(Qt::Key_Escape);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                t->CellAt(r, col)->ReplaceText(view.get(), "x");
        t->CellAt(0, 1)->SetLock(1);
        if (c.formula)
            SetCellFormula(*t->CellAt(1, 2), "=A1+A2", view.get());
        doc->protectType = c.protection;
        const std::string before = NativeBytes(*doc);
        SelectOnly(*t->CellAt(c.start.first, c.start.second));
        OfferText(c.clip);
        ASSERT_TRUE(view->Commands().IsEnabled(cmd::kPaste));
        const int steps = undo->UndoCount();
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Grid(*t), c.grid);
        EXPECT_EQ(undo->UndoCount(), steps + 1);
        EXPECT_EQ(Tables(), 1);
        ASSERT_TRUE(view->Commands().Execute(cmd::kUndo));
        EXPECT_EQ(NativeBytes(*doc), before);
        doc->protectType = 0;
        ASSERT_TRUE(view->Commands().Execute(cmd::kUndo)); // the table goes again
        EXPECT_EQ(Tables(), 0);
    }
}

TEST_F(CellClipboardTest, CellsPastedIntoAnotherTableKeepTheirTextFormatting)
{
    CTableFrame* t = TableWith({ "粗|斜", "3|4" });
    ASSERT_NE(t, nullptr);
    t->CellAt(0, 0)->SetWeight(view.get(), 700);
    t->CellAt(0, 1)->SetItalic(view.get(), 1);
    DragCells(*t->CellAt(0, 0), *t->CellAt(0, 1));
    Key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data->hasFormat(kTableCellsMime));
    EXPECT_EQ(data->text(), QStringLiteral("粗\t斜\t\r"));
    // Into the second row of the same table.
    SelectOnly(*t->CellAt(1, 0));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Grid(*t), "粗|斜\n粗|斜\n");
    auto textRun = [](CTableCell& cell) {
        const TextFlow flow(cell);
        const std::vector<FlowRun> runs = flow.Runs(0, flow.Length());
        return runs.empty() ? SentenceAttributes {} : runs.back().attrs;
    };
    EXPECT_EQ(textRun(*t->CellAt(1, 0)).weight, 700);
    EXPECT_EQ(textRun(*t->CellAt(1, 1)).italic, 1);

    // One cell: its whole text as formatted text, as the text tool copies.
    SelectOnly(*t->CellAt(0, 0));
    Key(Qt::Key_C, Qt::ControlModifier);
    data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(data->hasFormat(kFormatTextMime));
    EXPECT_EQ(data->text(), QStringLiteral("粗"));
}

TEST_F(CellClipboardTest, WhileACellIsEditedTheKeysAreThatCellsTextOperations)
{
    CTableFrame* t = TableWith({ "abc|def" });
    ASSERT_NE(t, nullptr);
    ClickCell(*t->CellAt(0, 1));
    ASSERT_EQ(tableTool->EditingCell(*view), t->CellAt(0, 1));
    // Nothing selected in the text: cut does nothing (it used to cut the
    // whole table).
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kCut));
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Tables(), 1);
    EXPECT_EQ(Grid(*t), "abc|def\n");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!data || !data->hasFormat(kObjectMime));
    // A selection in the text is cut as text.
    Key(Qt::Key_End);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Grid(*t), "abc|de\n");
    EXPECT_EQ(ClipboardText(), QStringLiteral("f"));
    Key(Qt::Key_Home);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Grid(*t), "abc|fde\n");
    EXPECT_EQ(Tables(), 1);
    // Delete from the menu or the host is the Delete key in the text (it
    // used to delete the whole table).
    ASSERT_TRUE(view->Commands().Execute(cmd::kDelete));
    EXPECT_EQ(Grid(*t), "abc|fe\n");
    EXPECT_EQ(Tables(), 1);
}

TEST_F(CellClipboardTest, TheTableAfterCuttingTwoCellsIsStillDrawn)
{
    CTableFrame* t = TableWith({ "一|二|三", "四|五|六", "七|八|九" });
    ASSERT_NE(t, nullptr);
    DragCells(*t->CellAt(1, 0), *t->CellAt(1, 1));
    Key(Qt::Key_X, Qt::ControlModifier);
    // A click on the paper below the table leaves it: the table is drawn
    // as it is, without a selection.
    const QRect table = view->DocRectToClient(t->GetPageRect(), t->GetTopPage());
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(table.center().x(), table.bottom() + 150));
    ASSERT_TRUE(t->SelectedCells().empty());
    QApplication::processEvents();
    const QImage shot = view->grab().toImage();
    EXPECT_TRUE(shot.save(QStringLiteral("cell-clipboard-cut.png")));
    // The cut cells are blank inside, their neighbours keep ink, and the
    // lines between the cut cells are still there.
    auto inkIn = [&](const CTableCell& cell) {
        const QRect r = view->DocRectToClient(cell.GetPageRect(), cell.GetTopPage()).adjusted(6, 6, -6, -6);
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
        return ink;
    };
    EXPECT_EQ(inkIn(*t->CellAt(1, 0)), 0);
    EXPECT_EQ(inkIn(*t->CellAt(1, 1)), 0);
    EXPECT_GT(inkIn(*t->CellAt(1, 2)), 0);
    EXPECT_GT(inkIn(*t->CellAt(0, 0)), 0);
    const QRect left = view->DocRectToClient(t->CellAt(1, 0)->GetPageRect(), t->CellAt(1, 0)->GetTopPage());
    int lineInk = 0;
    for (int dx = -2; dx <= 2; ++dx)
        lineInk += qGray(shot.pixel(left.right() + dx, left.center().y())) < 128 ? 1 : 0;
    EXPECT_GT(lineInk, 0);
}

} // namespace
} // namespace mirel::test
