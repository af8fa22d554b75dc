// Where keys leave the caret: the empty first paragraph, the two caret
// stops of a soft row break, and the view following the caret.
#include "platform/gbk.h"
#include "view/page/command_ids.h"
#include "view/text/find_replace.h"
#include "view/text_editing_support.h"

namespace mirel::test {
namespace {

using CaretKeysTest = TextEditingTest;

TEST_F(CaretKeysTest, AnEmptyFirstParagraphCanBeReachedAndDeleted)
{
    ClickIntoBody();
    Type("ab");
    Key(Qt::Key_Home);
    Key(Qt::Key_Return); // an empty paragraph before "ab"
    ASSERT_EQ(FlowText(), "¶ab");
    ASSERT_EQ(Flow().Objects().front()->RowCount(), 2);

    // Backspace at the start of "ab" joins it to the empty paragraph.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(FlowText(), "ab");
    EXPECT_EQ(tool->Caret(), 0);
    // At the very start Backspace does nothing, and Delete takes the
    // character after the caret.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(FlowText(), "ab");
    Key(Qt::Key_Delete);
    EXPECT_EQ(FlowText(), "b");

    // Up from the paragraph below reaches the empty one; Delete there
    // removes it (the paragraph mark after the caret), not a character.
    Key(Qt::Key_Return);
    ASSERT_EQ(FlowText(), "¶b");
    Key(Qt::Key_Up);
    EXPECT_EQ(tool->Caret(), 0);
    Key(Qt::Key_Delete);
    EXPECT_EQ(FlowText(), "b");
    EXPECT_EQ(tool->Caret(), 0);
    // Typing into the empty first paragraph puts the text there.
    Key(Qt::Key_Return);
    Key(Qt::Key_Up);
    Type("x");
    EXPECT_EQ(FlowText(), "x¶b");
}

TEST_F(CaretKeysTest, LeftAndRightStopAtBothSidesOfASoftRowBreak)
{
    ClickIntoBody();
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QChar(0x4E00 + i);
    Commit(text);
    const CTextObj* col = Flow().Objects().front();
    ASSERT_GE(col->RowCount(), 2);
    const int brk = col->GetRow(0)->TextLength(); // the soft break's offset
    ASSERT_TRUE(AtSoftRowBreak(Flow(), brk));
    const CTextRow& second = *col->GetRow(1);
    const int secondRowX = col->GetPageRect().left + second.GetRect().left;

    tool->SetCaret(*view, brk - 2);
    const int endX = PointAt(brk - 2).x();
    Key(Qt::Key_Right); // to the end of the first row
    EXPECT_EQ(tool->Caret(), brk);
    EXPECT_FALSE(tool->CaretAtRowStart());
    EXPECT_GT(tool->CaretClientRect(*view).left(), endX);
    const int firstRowY = tool->CaretClientRect(*view).center().y();
    Key(Qt::Key_Right); // to the start of the second row: same offset
    EXPECT_EQ(tool->Caret(), brk);
    EXPECT_TRUE(tool->CaretAtRowStart());
    const QRect start = tool->CaretClientRect(*view);
    EXPECT_GT(start.center().y(), firstRowY);
    Rect secondRow;
    ASSERT_TRUE(CaretGridRect(*view, Flow(), brk, true, secondRow));
    EXPECT_EQ(start.left(), view->GridToClient({ secondRow.left, 0 }).x);
    EXPECT_NEAR(view->PixelsToDoc(secondRow.left - view->PageGridRect(wf->GetPage(0)).left), secondRowX, 3);
    Key(Qt::Key_Right); // past the first character of the second row
    EXPECT_EQ(tool->Caret(), brk + 2);
    Key(Qt::Key_Left);
    EXPECT_EQ(tool->Caret(), brk);
    EXPECT_TRUE(tool->CaretAtRowStart());
    Key(Qt::Key_Left);
    EXPECT_EQ(tool->Caret(), brk);
    EXPECT_FALSE(tool->CaretAtRowStart());
    EXPECT_EQ(tool->CaretClientRect(*view).center().y(), firstRowY);
    Key(Qt::Key_Left);
    EXPECT_EQ(tool->Caret(), brk - 2);
    // Typing at the start of the second row puts the character there.
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Commit(QStringLiteral("文"));
    EXPECT_EQ(Text(Flow().Cells(brk, brk + 2)), "文");
}

// The view follows the caret: after typing, Enter, arrows, Page Down,
// Ctrl+End, find and undo the caret is inside the client area.
TEST_F(CaretKeysTest, TheViewAlwaysScrollsToTheCaret)
{
    view->resize(500, 300);
    QCoreApplication::processEvents();
    ClickIntoBody();
    const QRect client = view->rect();
    auto visible = [&](const char* step) {
        const QRect caret = tool->CaretClientRect(*view);
        EXPECT_FALSE(caret.isEmpty()) << step;
        EXPECT_TRUE(client.contains(caret.topLeft()) && client.contains(caret.bottomLeft()))
            << step << ": caret at " << caret.x() << "," << caret.y() << " " << caret.height();
    };
    // Enough paragraphs for two pages and more.
    for (int i = 0; i < 80; ++i) {
        Commit(QStringLiteral("第%1段文字，用来把正文推到下一页。").arg(i));
        Key(Qt::Key_Return);
        if (i % 20 == 19)
            visible("typing and Enter");
    }
    ASSERT_GE(wf->PageCount(), 2);
    Key(Qt::Key_Home, Qt::ControlModifier);
    visible("Ctrl+Home");
    for (int i = 0; i < 30; ++i)
        Key(Qt::Key_Down);
    visible("Down");
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    visible("Page Down");
    Key(Qt::Key_End, Qt::ControlModifier);
    visible("Ctrl+End");
    Key(Qt::Key_Home, Qt::ControlModifier);
    FindOptions options;
    ASSERT_TRUE(FindNext(*view, *tool, Utf8ToGbk("第70段").text, options));
    visible("find");
    Key(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_TRUE(view->Commands().Execute(mirel::cmd::kUndo));
    visible("undo");
}

} // namespace
} // namespace mirel::test
