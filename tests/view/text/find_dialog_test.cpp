// The find and replace dialog, driven through its own buttons.
#include "text/text_edit.h"
#include "view/page/command_ids.h"
#include "view/text/find_dialog.h"
#include "view/text_editing_support.h"

#include <QCheckBox>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace mirel::test {
namespace {

// Each test starts with the caret in the body after typing "abc ABC abc". Dialog() looks the
// dialog up among the view's children, so it returns null until a find or replace command has
// opened one.
class FindDialogTest : public TextEditingTest {
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        // The click puts the caret into the body text, so the typed keys land there.
        ClickIntoBody();
        Type("abc ABC abc");
    }
    FindDialog* Dialog() const { return view->findChild<FindDialog*>(); }
};

TEST_F(FindDialogTest, FindsFromTheCaretWithAndWithoutCase)
{
    // In these offsets each character counts two: "abc" is 0 to 6, "ABC" is 8 to 14 and the last
    // "abc" starts at 16.
    tool->Select(*view, 0, 6); // "abc" becomes the pattern
    // Executing 57636 opens the dialog in find mode, seeded from the selection, with the replace
    // buttons hidden.
    ASSERT_TRUE(view->Commands().Execute(57636));
    FindDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("查找"));
    EXPECT_EQ(dialog->PatternEdit()->text(), QStringLiteral("abc"));
    EXPECT_FALSE(dialog->ReplaceButton()->isVisibleTo(dialog));

    // Case folds unless asked: the next match is "ABC".
    QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
    // The search starts after the selection's end at 6, so the first match, ignoring case, is
    // "ABC" at 8 to 14.
    EXPECT_EQ(tool->SelectionStart(), 8);
    EXPECT_EQ(tool->SelectionEnd(), 14);
    dialog->MatchCaseBox()->setChecked(true);
    // With case matched, the search from 14 skips nothing else and lands on the lowercase "abc" at
    // 16.
    QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
    EXPECT_EQ(tool->SelectionStart(), 16);
    // Round to the start.
    QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
    // No match follows 16, so the search wraps to the match at 0 without writing any status.
    EXPECT_EQ(tool->SelectionStart(), 0);
    EXPECT_TRUE(dialog->StatusLabel()->text().isEmpty());

    dialog->PatternEdit()->setText(QStringLiteral("中文"));
    QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
    // A pattern with no match writes the status line and leaves the selection where it was.
    EXPECT_EQ(dialog->StatusLabel()->text(), QStringLiteral("找不到“中文”。"));
    EXPECT_EQ(tool->SelectionStart(), 0); // the selection stays
    dialog->PatternEdit()->clear();
    // An empty pattern disables Find Next.
    EXPECT_FALSE(dialog->FindNextButton()->isEnabled());
}

TEST_F(FindDialogTest, ReplaceAllFromTheSameDialogIsOneUndoStep)
{
    ASSERT_TRUE(view->Commands().Execute(57636));
    FindDialog* first = Dialog();
    // Executing 57641 reuses the open dialog and switches it to replace mode instead of opening a
    // second one.
    ASSERT_TRUE(view->Commands().Execute(57641));
    EXPECT_EQ(Dialog(), first); // one dialog per view
    EXPECT_EQ(first->windowTitle(), QStringLiteral("替换"));
    EXPECT_TRUE(first->ReplaceAllButton()->isVisibleTo(first));

    first->PatternEdit()->setText(QStringLiteral("abc"));
    first->ReplacementEdit()->setText(QStringLiteral("文"));
    // Case is folded, so all three of "abc", "ABC" and "abc" are replaced, and a single undo
    // restores them all.
    QTest::mouseClick(first->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_EQ(FlowText(), "文 文 文");
    EXPECT_EQ(first->StatusLabel()->text(), QStringLiteral("替换了 3 处。"));
    undo->Undo();
    EXPECT_EQ(FlowText(), "abc ABC abc");
}

TEST_F(FindDialogTest, ProtectionAllowsFindingOnly)
{
    // With protectType 1, only the find command stays enabled.
    doc->protectType = 1;
    EXPECT_TRUE(view->Commands().IsEnabled(57636));
    EXPECT_FALSE(view->Commands().IsEnabled(57641));
    ASSERT_TRUE(view->Commands().Execute(57636));
    FindDialog* dialog = Dialog();
    // Forcing replace mode by hand still leaves Replace All disabled, while Find Next still
    // selects a match without changing the text.
    dialog->SetReplaceMode(true);
    dialog->PatternEdit()->setText(QStringLiteral("abc"));
    EXPECT_TRUE(dialog->FindNextButton()->isEnabled());
    EXPECT_FALSE(dialog->ReplaceAllButton()->isEnabled());
    QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
    EXPECT_TRUE(tool->HasSelection());
    EXPECT_EQ(FlowText(), "abc ABC abc");
}

// A body of three pages and more: 300 paragraphs "abc 中文 abc".
class LongFindTest : public FindDialogTest {
protected:
    void SetUp() override
    {
        FindDialogTest::SetUp();
        // A fatal failure in the base SetUp would leave the fixture incomplete, so the long text
        // is not added.
        if (HasFatalFailure())
            return;
        CTextObj& body = *Flow().Objects().front();
        std::string cells;
        for (int i = 0; i < 300; ++i)
            cells += Cells("\rabc 中文 abc");
        InsertCells(body, body.EndPosition(), cells, {});
        // The body is laid out before the view so the page count reflects the added text.
        Relayout(body);
        view->Relayout();
        ASSERT_GE(wf->PageCount(), 3);
    }
};

TEST_F(LongFindTest, TheCurrentPageFollowsTheCaretAndTheWheel)
{
    EXPECT_EQ(view->CurrentPageIndex(), 0);
    // Ctrl+End: the caret on the last page, which becomes current.
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->CurrentPageIndex(), wf->PageCount() - 1);
    // Ctrl+Home and the wheel: the page shown the most becomes current.
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->CurrentPageIndex(), 0);
    const int pageH = view->PageGridRect(wf->GetPage(1)).top - view->PageGridRect(wf->GetPage(0)).top;
    // One -120 notch is sent per step, at most 100 of them, stopping as soon as the current page
    // changes, so the check below sees the first page past the top.
    for (int step = 0; step < 100 && view->CurrentPageIndex() == 0; ++step) {
        QWheelEvent wheel(QPointF(400, 300), view->mapToGlobal(QPointF(400, 300)), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &wheel);
    }
    EXPECT_EQ(view->CurrentPageIndex(), 1);
    // The second page fills the most of the view now.
    const Rect second = view->PageGridRect(wf->GetPage(1));
    const Point top = view->GridToClient({ second.left, second.top });
    // On failure the page height is printed, to help judge how far the scroll went.
    EXPECT_LT(top.y, view->height() / 2) << pageH;
}

TEST_F(LongFindTest, UndoingAReplaceAllRepaintsTheShownPageAndItsPage)
{
    ASSERT_TRUE(view->Commands().Execute(57641));
    FindDialog* dialog = Dialog();
    dialog->PatternEdit()->setText(QStringLiteral("abc"));
    dialog->ReplacementEdit()->setText(QStringLiteral("替"));
    QTest::mouseClick(dialog->ReplaceAllButton(), Qt::LeftButton);
    ASSERT_EQ(FlowText().find("abc"), std::string::npos);
    // The user looks at the second page and undoes the replace.
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    ASSERT_GT(view->CurrentPageIndex(), 0);
    // While recording, the view collects every rectangle it invalidates, and TakeInvalidated hands
    // them over; their union must cover the whole view.
    view->RecordInvalidation(true);
    ASSERT_TRUE(view->Commands().Execute(cmd::kUndo));
    EXPECT_EQ(FlowText().find("替"), std::string::npos);
    const std::vector<QRect> repainted = view->TakeInvalidated();
    QRegion all;
    for (const QRect& r : repainted)
        all += r;
    EXPECT_TRUE(all.contains(view->rect())) << "the whole shown page is drawn again";
    view->RecordInvalidation(false);
    // The caret went back to where the undone step put it: its page is the
    // current one (the status bar's), not the page of the last match.
    const FlowPlace caret = CaretPlace(Flow(), tool->Caret(), false);
    ASSERT_NE(caret.obj, nullptr);
    EXPECT_EQ(view->GetCurrentPage(), caret.obj->GetTopPage());
    // And again for the redo.
    view->RecordInvalidation(true);
    ASSERT_TRUE(view->Commands().Execute(cmd::kRedo));
    QRegion redone;
    for (const QRect& r : view->TakeInvalidated())
        redone += r;
    EXPECT_TRUE(redone.contains(view->rect()));
    view->RecordInvalidation(false);
}

TEST_F(FindDialogTest, ANewDocumentClearsTheLastStatus)
{
    ASSERT_TRUE(view->Commands().Execute(57641));
    FindDialog* dialog = Dialog();
    dialog->PatternEdit()->setText(QStringLiteral("zzz"));
    // A Replace All that finds nothing ("zzz") still writes a status, which ForgetFindStatus must
    // clear.
    QTest::mouseClick(dialog->ReplaceAllButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->StatusLabel()->text().isEmpty());
    ForgetFindStatus(*view);
    EXPECT_TRUE(dialog->StatusLabel()->text().isEmpty());
}

} // namespace
} // namespace mirel::test
