// Text boxes, headers and footers, groups and buttons through the real
// view: drawn with the mouse, typed into, added and removed by their
// commands, undone and redone; a live button and a clickable text run
// their command only after the user agreed.
#include "graphics/groups.h"
#include "graphics/rectangle.h"
#include "support/text_cells.h"
#include "text/head_foot.h"
#include "text/sentence.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "text/text_layout.h"
#include "text/text_row.h"
#include "tools/object_tools_support.h"
#include "view/page/command_ids.h"
#include "view/text/text_tool.h"
#include "view/tools/auto_command_edit.h"
#include "view/tools/draw_tools.h"

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace mirel::test {
namespace {

class FrameCommandsTest : public ObjectToolsTest {
protected:
    // The view's text tool, cast so a test can see which object it is editing.
    CTextTool* Tool() const { return dynamic_cast<CTextTool*>(view->TextTool()); }
    static std::string TextOf(CTextObj& obj)
    {
        // Reads every cell of the text object from position 0 to its length as one string; a
        // paragraph end shows as ¶.
        const TextFlow f(obj);
        return Text(f.Cells(0, f.Length()));
    }
    // Sends UTF-8 text to the view as key clicks, so it lands wherever the text tool's caret
    // stands.
    void Type(const char* text) { QTest::keyClicks(view.get(), QString::fromUtf8(text)); }
    CBasicObj* AddBox(Rect r)
    {
        // Adds a rectangle straight to the page, bypassing the drawing tools.
        auto box = std::make_unique<CRectangle>();
        box->SetRect(r);
        return Page()->AddObject(std::move(box));
    }
};

TEST_F(FrameCommandsTest, ATextBoxIsDrawnAndTypedInto)
{
    Run(cmd::kDrawTextBox);
    Drag(At({ 400, 500 }), At({ 1200, 900 }));
    ASSERT_EQ(ObjectCount(), 1);
    auto* box = DynamicCast<CTextFrame>(Object(0));
    ASSERT_NE(box, nullptr);
    // A text box drawn with the mouse starts with line style 5.
    EXPECT_EQ(box->GetLineStyle(0), 5);
    // Drawing the box hands it to the text tool at once, so typing goes into it without a further
    // click.
    ASSERT_EQ(Tool()->Target().object, box);
    Type("ab");
    Key(Qt::Key_Return);
    Type("c");
    EXPECT_EQ(TextOf(*box), "ab¶c");
    // Only the last typed "c" is taken back; the Return and "ab" stay.
    undo->Undo();
    EXPECT_EQ(TextOf(*box), "ab¶");

    // A circled character holds "1" in a circle.
    Key(Qt::Key_Escape);
    Run(cmd::kDrawCircledText);
    Drag(At({ 1400, 500 }), At({ 1700, 700 }));
    ASSERT_EQ(ObjectCount(), 2);
    auto* circle = DynamicCast<CTextFrame>(Object(1));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->GetFrameShape(), CTextFrame::kCircle);
    // Only the first byte is compared: the circled frame's text must begin with "1".
    EXPECT_EQ(TextOf(*circle).substr(0, 1), "1");
}

TEST_F(FrameCommandsTest, HeaderAndFooterCommandsAreUndoSteps)
{
    // IsChecked returns an optional that is dereferenced here, so the header command must report a
    // checked state.
    EXPECT_FALSE(*view->Commands().IsChecked(cmd::kHeader));
    Run(cmd::kHeader);
    CPageHeadFoot* header = wf->GetHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->IsHeader());
    EXPECT_TRUE(*view->Commands().IsChecked(cmd::kHeader));
    ASSERT_EQ(Tool()->Target().object, header); // typed into at once
    Type("Notice");
    EXPECT_EQ(TextOf(*header), "Notice");
    // The header's text stands above the head margin on the page shown.
    const QImage shot = Shot();
    // The probe point sits 30 units right of the left margin and 20 units above the head margin;
    // the scan covers 60 pixels across and 13 down around it, looking for any pixel with grey
    // under 128.
    const QPoint above = At({ wf->marginLeft + 30, wf->headMargin - 20 });
    bool ink = false;
    for (int x = above.x(); x < above.x() + 60 && !ink; ++x)
        for (int y = above.y() - 6; y <= above.y() + 6 && !ink; ++y)
            ink = qGray(shot.pixel(x, y)) < 128;
    EXPECT_TRUE(ink);

    // Removing asks first; Cancel keeps it.
    scripted.QueueAnswer(PromptAnswer::Cancel);
    Run(cmd::kHeader);
    EXPECT_EQ(wf->GetHeader(), header);
    scripted.QueueAnswer(PromptAnswer::Ok);
    Run(cmd::kHeader);
    EXPECT_EQ(wf->GetHeader(), nullptr);
    EXPECT_EQ(scripted.Calls().back().text, "真的要删除页眉？");
    undo->Undo(); // the same header comes back
    EXPECT_EQ(wf->GetHeader(), header);
    // The typed text comes back with the header.
    EXPECT_EQ(TextOf(*header), "Notice");
    undo->Redo();
    EXPECT_EQ(wf->GetHeader(), nullptr);

    Run(cmd::kFooter);
    ASSERT_NE(wf->GetFooter(), nullptr);
    EXPECT_FALSE(wf->GetFooter()->IsHeader());
    undo->Undo();
    EXPECT_EQ(wf->GetFooter(), nullptr);
}

TEST_F(FrameCommandsTest, GroupAndUngroupAreOneStepEach)
{
    CBasicObj* a = AddBox({ 300, 300, 600, 500 });
    CBasicObj* b = AddBox({ 700, 400, 1000, 800 });
    // The first call replaces the selection, the second adds to it, so both boxes are selected.
    view->Select(a, false);
    view->Select(b, true);
    ASSERT_TRUE(view->Commands().IsEnabled(cmd::kGroup));
    const std::string before = Bytes();
    Run(cmd::kGroup);
    ASSERT_EQ(ObjectCount(), 1);
    auto* group = DynamicCast<CGroupObj>(Object(0));
    ASSERT_NE(group, nullptr);
    // The group takes the union of its members' rectangles, while a member's page rectangle stays
    // where it was.
    EXPECT_EQ(group->GetRect(), (Rect { 300, 300, 1000, 800 }));
    EXPECT_EQ(b->GetPageRect(), (Rect { 700, 400, 1000, 800 }));
    // Saved and read back, the group and its members are where they were.
    CMirelData reread;
    ASSERT_TRUE(ReadNativeBytes(Bytes(), reread).ok());
    auto* back = DynamicCast<CGroupObj>(reread.GetWorkForm(0)->GetPage(0)->Objects().at(0).get());
    ASSERT_NE(back, nullptr);
    // After reading back, the second child still reports the same page rectangle.
    EXPECT_EQ(back->GetChild(1)->GetPageRect(), (Rect { 700, 400, 1000, 800 }));

    undo->Undo();
    EXPECT_EQ(ObjectCount(), 2);
    EXPECT_EQ(Bytes(), before);
    undo->Redo();
    ASSERT_EQ(ObjectCount(), 1);
    view->Select(Object(0), false);
    Run(cmd::kUngroup);
    EXPECT_EQ(ObjectCount(), 2);
    // Ungrouping the redone group gives bytes identical to the ungrouped start.
    EXPECT_EQ(Bytes(), before);
    undo->Undo();
    EXPECT_EQ(ObjectCount(), 1);
}

// One object alone may be grouped: the group takes its rectangle, moves as
// one and is taken apart again; nothing selected offers no grouping.
TEST_F(FrameCommandsTest, OneObjectAloneIsGrouped)
{
    // With nothing selected grouping is disabled; selecting a single rectangle enables it.
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kGroup));
    CBasicObj* a = AddBox({ 300, 300, 600, 500 });
    view->Select(a, false);
    ASSERT_TRUE(view->Commands().IsEnabled(cmd::kGroup));
    const std::string before = Bytes();
    Run(cmd::kGroup);
    ASSERT_EQ(ObjectCount(), 1);
    auto* group = DynamicCast<CGroupObj>(Object(0));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetRect(), (Rect { 300, 300, 600, 500 }));
    // The lone rectangle becomes the group's child and keeps its page rectangle.
    EXPECT_EQ(a->GetParent(), group);
    EXPECT_EQ(a->GetPageRect(), (Rect { 300, 300, 600, 500 }));
    undo->Undo();
    EXPECT_EQ(Bytes(), before);
}

// A document file beside which the commands run.
class ConsentTest : public FrameCommandsTest {
protected:
    void SetUp() override
    {
        // The base setup runs first so the view and document exist; then the config directory is
        // pointed into the temporary folder, a saved file is written and made the document's path,
        // and the marker path is set beside it.
        FrameCommandsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        setenv("MIREL_CONFIG_DIR", (dir.path() + "/config").toUtf8().constData(), 1);
        std::filesystem::create_directories((dir.path() + "/config").toStdString());
        file = dir.path().toStdString() + "/按钮.mrl";
        std::ofstream(file) << "saved";
        doc->SetPathName(file.string());
        marker = dir.path().toStdString() + "/a-marker-file";
    }
    void TearDown() override
    {
        // The variable is removed before the base teardown so it does not reach later tests.
        unsetenv("MIREL_CONFIG_DIR");
        FrameCommandsTest::TearDown();
    }
    bool MarkerAppears()
    {
        // Polls up to 100 times at 50 ms, about five seconds, because the command runs outside the
        // test's control.
        for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::filesystem::exists(marker);
    }
    bool MarkerStaysAway()
    {
        // Waits half a second once, then expects no marker.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return !std::filesystem::exists(marker);
    }

    QTemporaryDir dir;
    std::filesystem::path file;
    std::filesystem::path marker;
};

TEST_F(ConsentTest, ALiveButtonRunsItsCommandAfterYes)
{
    auto made = std::make_unique<TButton>();
    made->SetRect(400, 400, 900, 600);
    TButton* button = static_cast<TButton*>(Page()->AddObject(std::move(made)));
    // The command dialog checks the command and makes the button live.
    view->Select(button, false);
    // The runner supplies the command without showing a dialog; it is reset right after, so later
    // runs of the command are not answered by it.
    SetAutoCommandDialogRunner(
        [](CTableView&, const std::string&) { return std::optional<std::string>("WinExec(touch a-marker-file)"); });
    Run(cmd::kAutoCommand);
    SetAutoCommandDialogRunner(nullptr);
    EXPECT_EQ(button->GetCommand(), "WinExec(touch a-marker-file)");
    EXPECT_TRUE(button->IsLive());
    view->ClearSelection();

    Click(At({ 650, 500 })); // answered No by default
    ASSERT_FALSE(scripted.Calls().empty());
    EXPECT_NE(scripted.Calls().back().text.find("touch a-marker-file"), std::string::npos);
    EXPECT_TRUE(MarkerStaysAway());

    // The Yes answers the prompt that the click raises; the No is queued behind it.
    scripted.QueueAnswer(PromptAnswer::Yes);
    scripted.QueueAnswer(PromptAnswer::No);
    Click(At({ 650, 500 }));
    EXPECT_TRUE(MarkerAppears());
    // A live button is pressed by the click, not selected.
    EXPECT_TRUE(view->Selection().empty()); // pressed, not selected
}

TEST_F(ConsentTest, ClickableTextRunsItsCommandAfterYes)
{
    // Body text whose middle run carries the command.
    CTextObj& body = *Page()->TextColumn(0);
    SentenceAttributes plain;
    SentenceAttributes link = plain;
    link.autoCommand = "WinExec(touch a-marker-file)";
    // Three runs go in one after another, each starting where the last ended; only the middle run
    // carries the command.
    TextPosition at = InsertCells(body, {}, Cells("点击"), plain);
    at = InsertCells(body, at, Cells("这里运行程序"), link);
    InsertCells(body, at, Cells("。"), plain);
    // Layout and a full invalidate come first, so the run has a rectangle and the view hit-tests
    // the new text.
    LayoutText(body, view.get());
    view->Invalidate(CTableView::kInvalidateAll);
    // The click point is the centre of row 0's second run, its row-relative rectangle shifted by
    // the body's rectangle.
    const Rect run = body.GetRow(0)->GetSentence(1)->GetRect();
    const QPoint where
        = At({ body.GetRect().left + run.left + run.Width() / 2, body.GetRect().top + run.top + run.Height() / 2 });

    Click(where);
    EXPECT_TRUE(MarkerStaysAway());
    ASSERT_FALSE(scripted.Calls().empty());
    // The prompt names the document's file, so the user sees which document asks to run the
    // command.
    EXPECT_NE(scripted.Calls().back().text.find("按钮.mrl"), std::string::npos);

    scripted.QueueAnswer(PromptAnswer::Yes);
    scripted.QueueAnswer(PromptAnswer::No);
    QTest::qWait(600); // not a double click
    Click(where);
    EXPECT_TRUE(MarkerAppears());
}

} // namespace
} // namespace mirel::test
