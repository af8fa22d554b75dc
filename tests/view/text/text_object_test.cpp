// The text tool editing text objects that are not body text — a text box on
// the page and the work form's header — through the real view: clicks where
// the glyphs are drawn, keys, selection, the input method, formatting and
// undo, with the body text left as it was.
#include "text/text_frame.h"
#include "text/text_layout.h"
#include "view/page/command_ids.h"
#include "view/text_editing_support.h"

#include <QImage>

namespace mirel::test {
namespace {

class TextObjectTest : public TextEditingTest {
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        // Some body text first, with the caret after it.
        ClickIntoBody();
        Type("body");
        ASSERT_EQ(FlowText(), "body");
        bodyUndoSteps = undo->UndoCount();
    }

    // A text box on the first page, above the body text.
    CTextObj* AddBox()
    {
        auto frame = std::make_unique<CTextFrame>();
        frame->SetRect(600, 900, 1500, 1400);
        CTextObj* box = static_cast<CTextObj*>(wf->GetPage(0)->AddObject(std::move(frame)));
        LayoutText(*box, view.get());
        return box;
    }
    std::string TextOf(CTextObj& obj) const
    {
        const TextFlow f(obj);
        return Text(f.Cells(0, f.Length()));
    }
    // The client point where the caret stands at an offset of the object.
    QPoint PointIn(CTextObj& obj, int offset) const
    {
        Rect r;
        EXPECT_TRUE(CaretGridRect(*view, TextFlow(obj), offset, false, r));
        const Point c = view->GridToClient({ r.left, r.top + r.Height() / 2 });
        return QPoint(c.x, c.y);
    }
    // Dark pixels inside the object's rectangle on screen.
    int InkIn(const CTextObj& obj)
    {
        QApplication::processEvents();
        const QImage shot = view->grab().toImage();
        const QRect r = view->DocRectToClient(obj.GetPageRect(), obj.GetTopPage()).adjusted(2, 2, -2, -2);
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 128)
                    ++ink;
        return ink;
    }

    int bodyUndoSteps = 0;
};

TEST_F(TextObjectTest, ATextBoxIsTypedIntoSelectedAndUndoneLikeBodyText)
{
    CTextObj* box = AddBox();
    const int emptyInk = InkIn(*box);
    tool->EditText(*view, TextTarget { box });
    ASSERT_EQ(tool->Target().object, box);

    // Keys and the input method type into the box.
    Type("abc");
    QInputMethodEvent pre(QStringLiteral("zhong"), {});
    QCoreApplication::sendEvent(view.get(), &pre);
    EXPECT_EQ(tool->Preedit(), QStringLiteral("zhong"));
    // The input method's window stands at the caret, inside the box.
    const QRect caret = view->inputMethodQuery(Qt::ImCursorRectangle).toRectF().toRect();
    EXPECT_TRUE(view->DocRectToClient(box->GetPageRect(), box->GetTopPage()).contains(caret.center()));
    Commit(QStringLiteral("中文"));
    EXPECT_EQ(tool->Preedit(), QString());
    EXPECT_EQ(TextOf(*box), "abc中文");
    EXPECT_EQ(FlowText(), "body");
    // Far more ink than the caret's line alone.
    EXPECT_GT(InkIn(*box), emptyInk + 100) << "the typed text is drawn in the box";

    // Shift+Left selects the last character; typing replaces it.
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Text(tool->SelectedCells(*view)), "文");
    Commit(QStringLiteral("字"));
    EXPECT_EQ(TextOf(*box), "abc中字");

    // A click where "b" is drawn puts the caret before it; a drag selects.
    QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, PointIn(*box, 2));
    EXPECT_EQ(tool->Caret(), 2);
    Type("X");
    EXPECT_EQ(TextOf(*box), "aXbc中字");
    QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, PointIn(*box, 0));
    QTest::mouseMove(view.get(), PointIn(*box, 6));
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, PointIn(*box, 6));
    EXPECT_EQ(Text(tool->SelectedCells(*view)), "aXb");
    ASSERT_TRUE(view->Commands().Execute(181)); // 加粗
    EXPECT_EQ(TextFlow(*box).Runs(0, 6).front().attrs.weight, 700);
    EXPECT_EQ(Runs(), "body[w400,i0,u0,e0]|");

    // Undo walks back through every step of the box, last first, with the
    // caret in the box; then on into the body text.
    const char* const back[] = { "aXbc中字", "abc中字", "abc中文", "abc", "ab", "a", "" };
    for (const char* expected : back) {
        SCOPED_TRACE(expected);
        ASSERT_TRUE(undo->CanUndo());
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(TextOf(*box), expected);
        EXPECT_EQ(tool->Target().object, box);
        EXPECT_EQ(FlowText(), "body");
    }
    EXPECT_EQ(undo->UndoCount(), bodyUndoSteps);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FlowText(), "bod");
    EXPECT_TRUE(tool->Target().IsBody());
    // Redo goes forward into the box again.
    Key(Qt::Key_Y, Qt::ControlModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(TextOf(*box), "a");
    EXPECT_EQ(tool->Target().object, box);
    EXPECT_EQ(tool->Caret(), 2);
}

TEST_F(TextObjectTest, EscReturnsToTheBodyCaretAndABoxThatIsGoneIsNotUndone)
{
    const int bodyCaret = tool->Caret();
    CTextObj* box = AddBox();
    tool->EditText(*view, TextTarget { box });
    Type("xy");
    EXPECT_EQ(TextOf(*box), "xy");
    Key(Qt::Key_Escape);
    EXPECT_TRUE(tool->Target().IsBody());
    EXPECT_EQ(tool->Caret(), bodyCaret);
    view->SetCurrentTool(tool);
    Type("!");
    EXPECT_EQ(FlowText(), "body!");
    EXPECT_EQ(TextOf(*box), "xy");

    // The box leaves the page: its steps cannot be undone any more, and
    // undoing them neither touches it nor the body text.
    std::unique_ptr<CBasicObj> taken = wf->GetPage(0)->TakeObject(box);
    undo->Undo(); // the "!" in the body
    EXPECT_EQ(FlowText(), "body");
    undo->Undo(); // the "y" in the box: refused
    EXPECT_EQ(TextOf(*box), "xy");
    EXPECT_EQ(FlowText(), "body");
    EXPECT_FALSE(undo->CanUndo());
}

TEST_F(TextObjectTest, TheHeaderIsEditedOnThePageItIsShownOn)
{
    auto header = std::make_unique<CPageHeadFoot>();
    header->SetRect(wf->marginLeft, 40, wf->pageWidth - wf->marginRight, 190);
    CTextObj* head = header.get();
    wf->SetHeader(std::move(header));
    LayoutText(*head, view.get());
    tool->EditText(*view, TextTarget { head });
    Commit(QStringLiteral("通知"));
    Key(Qt::Key_Return);
    Type("No.1");
    EXPECT_EQ(TextOf(*head), "通知¶No.1");
    EXPECT_EQ(head->RowCount(), 2);
    // The caret stands in the header's band at the top of the current page.
    const QRect caret = tool->CaretClientRect(*view);
    const QRect band = view->DocRectToClient(head->GetPageRect(), view->GetCurrentPage());
    EXPECT_TRUE(band.contains(caret.center()));
    // Home and Down move in the header's own rows.
    Key(Qt::Key_Up);
    Key(Qt::Key_Home);
    EXPECT_EQ(tool->Caret(), 0);
    undo->Undo();
    undo->Undo();
    EXPECT_EQ(TextOf(*head), "通知¶No");
    EXPECT_EQ(tool->Target().object, head);
    EXPECT_EQ(FlowText(), "body");
}

} // namespace
} // namespace mirel::test
