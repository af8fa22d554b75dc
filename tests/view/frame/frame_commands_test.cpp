// The frame's command table: enabling and check rules as a table of cases,
// routing to the view first, and re-evaluation after each command.
#include "graphics/auto_command.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "table/table_classes.h"
#include "text/flow_geometry.h"
#include "text/text_obj.h"
#include "view/frame/o_frame.h"
#include "view/page/command_ids.h"
#include "view/page/view_command_host.h"
#include "view/page/work_form_view.h"
#include "view/text/text_tool.h"
#include "view/view_support.h"

#include <functional>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

// One row of the enabling table: setUp prepares a fresh frame and the other fields give the state
// expected for command id. An empty checked means the command has no check state at all, which
// differs from false because the optionals are compared whole.
struct Case {
    const char* situation;
    std::function<void(COFrame&)> setUp;
    int id;
    bool enabled;
    std::optional<bool> checked;
};

TEST(FrameCommandsTest, EnablingRules)
{
    EnsureApp();
    // The prompt is scripted so that no command state check can open a real message box.
    ScriptedPrompt prompt;
    ScopedPrompt scope(prompt);
    namespace c = cmd;
    auto none = [](COFrame&) {};
    auto two = [](COFrame& f) { f.InsertWorkForm(2); }; // two work forms, the second active
    auto twoFirst = [](COFrame& f) {
        f.InsertWorkForm(2);
        f.ActivateWorkForm(0);
    };
    // A second work form is inserted first, so delete and previous would be enabled without
    // protection. The cases then show what read-only protection alone turns off.
    auto readOnly = [](COFrame& f) {
        f.InsertWorkForm(2);
        f.GetDocumentData()->protectType = 1;
    };
    // Fill-in protection keeps the single work form; its cases check insertion and saving only.
    auto fillIn = [](COFrame& f) { f.GetDocumentData()->protectType = 2; };
    // kSwitchWorkFormFirst + n switches to work form n and is checked only for the active one.
    // With a single work form, the +1 id is disabled and unchecked. Under read-only protection,
    // previous stays enabled while next is off, because the second work form is the last one.
    const Case cases[] = {
        { "one work form", none, c::kDeleteWorkForm, false, {} },
        { "one work form", none, c::kInsertWorkFormAtEnd, true, {} },
        { "one work form", none, c::kInsertWorkFormBefore, true, {} },
        { "one work form", none, c::kInsertWorkFormAfter, true, {} },
        { "one work form", none, c::kRenameWorkForm, true, {} },
        { "one work form", none, c::kPreviousWorkForm, false, {} },
        { "one work form", none, c::kNextWorkForm, false, {} },
        { "one work form", none, c::kSwitchWorkFormFirst, true, true },
        { "one work form", none, c::kSwitchWorkFormFirst + 1, false, false },
        { "one work form", none, c::kNewDocument, true, {} },
        { "one work form", none, c::kExportPageBitmaps, true, {} },
        { "one work form", none, c::kRulerStyleScale, true, true },
        { "one work form", none, c::kRulerStyleRowColumn, true, false },
        { "one work form", none, c::kUndo, false, {} },
        { "one work form", none, c::kRedo, false, {} },
        { "one work form", none, c::kExtendLeft, false, {} },
        { "one work form", none, c::kCaretToDocumentEnd, true, {} },
        { "one work form", none, c::kCopyWorkForm, true, {} },
        { "two, the second active", two, c::kDeleteWorkForm, true, {} },
        { "two, the second active", two, c::kPreviousWorkForm, true, {} },
        { "two, the second active", two, c::kNextWorkForm, false, {} },
        { "two, the second active", two, c::kSwitchWorkFormFirst + 1, true, true },
        { "two, the first active", twoFirst, c::kNextWorkForm, true, {} },
        { "two, the first active", twoFirst, c::kSwitchWorkFormFirst, true, true },
        { "read-only protection", readOnly, c::kDeleteWorkForm, false, {} },
        { "read-only protection", readOnly, c::kInsertWorkFormAtEnd, false, {} },
        { "read-only protection", readOnly, c::kCopyWorkForm, false, {} },
        { "read-only protection", readOnly, c::kRenameWorkForm, false, {} },
        { "read-only protection", readOnly, c::kNextWorkForm, false, {} },
        { "read-only protection", readOnly, c::kPreviousWorkForm, true, {} },
        { "fill-in protection", fillIn, c::kInsertWorkFormBefore, false, {} },
        { "fill-in protection", fillIn, c::kSaveDocument, true, {} },
    };
    // Each row gets a new frame, so no row sees the setUp of another.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.situation << ": command " << k.id);
        COFrame frame;
        k.setUp(frame);
        const CommandState state = frame.CommandStateOf(k.id);
        EXPECT_EQ(state.enabled, k.enabled);
        EXPECT_EQ(state.checked, k.checked);
        // Both ways of asking, the state query and the plain enabled query, must give the same
        // answer.
        EXPECT_EQ(frame.IsCommandEnabled(k.id), k.enabled);
    }
}

TEST(FrameCommandsTest, StatesAreEvaluatedAgainAfterEachCommand)
{
    EnsureApp();
    ScriptedPrompt prompt;
    ScopedPrompt scope(prompt);
    COFrame frame;
    int notices = 0;
    frame.SetCommandStateListener([&] { ++notices; });
    // The table read through CommandStates() is filled by this refresh; after that, commands
    // update it.
    frame.RefreshCommandStates();
    EXPECT_FALSE(frame.CommandStates().at(cmd::kDeleteWorkForm).enabled);

    EXPECT_TRUE(frame.ExecuteCommand(cmd::kInsertWorkFormAtEnd));
    // No refresh is called after the insert, so the new states show that ExecuteCommand evaluates
    // the table again by itself.
    EXPECT_TRUE(frame.CommandStates().at(cmd::kDeleteWorkForm).enabled);
    EXPECT_EQ(frame.CommandStates().at(cmd::kSwitchWorkFormFirst + 1).checked, true);
    const int afterInsert = notices;
    EXPECT_GE(afterInsert, 1);

    // A disabled command does not run.
    frame.GetDocumentData()->protectType = 1;
    EXPECT_FALSE(frame.ExecuteCommand(cmd::kInsertWorkFormAtEnd));
    EXPECT_EQ(frame.GetDocumentData()->WorkFormCount(), 2);
    EXPECT_FALSE(frame.CommandStates().at(cmd::kDeleteWorkForm).enabled);
    // The refused command still evaluated the states again and notified the listener.
    EXPECT_GT(notices, afterInsert);

    // Unknown ids do nothing.
    EXPECT_FALSE(frame.ExecuteCommand(12345));

    // Ruler styles are radio items.
    frame.GetDocumentData()->protectType = 0;
    // The table header style is ruler style 2. Because the styles act as radio items, checking it
    // unchecks the scale style.
    EXPECT_TRUE(frame.ExecuteCommand(cmd::kRulerStyleTableHeader));
    EXPECT_EQ(frame.RulerStyle(), 2);
    EXPECT_EQ(frame.CommandStates().at(cmd::kRulerStyleTableHeader).checked, true);
    EXPECT_EQ(frame.CommandStates().at(cmd::kRulerStyleScale).checked, false);
}

TEST(FrameCommandsTest, TheActiveViewAnswersFirst)
{
    EnsureApp();
    COFrame frame;
    int viewRuns = 0, frameRuns = 0;
    // The same id 777 is registered on the frame and on the active view. Only the action differs
    // between the two entries.
    frame.Commands().Add({ 777, {}, [&] { ++frameRuns; }, nullptr, nullptr });
    frame.ActiveView()->Commands().Add({ 777, {}, [&] { ++viewRuns; }, nullptr, nullptr });
    EXPECT_TRUE(frame.ExecuteCommand(777));
    EXPECT_EQ(viewRuns, 1);
    EXPECT_EQ(frameRuns, 0);
    // Once the view's entry is removed, the same id falls through to the frame's table.
    frame.ActiveView()->Commands().Remove(777);
    EXPECT_TRUE(frame.ExecuteCommand(777));
    EXPECT_EQ(frameRuns, 1);
}

// The commands of buttons that act on the frame: the work form by name, a
// new work form, the first table, a page of the work form.
TEST(FrameCommandsTest, ButtonCommandsReachTheFrame)
{
    EnsureApp();
    ScriptedPrompt prompt;
    ScopedPrompt scope(prompt);
    COFrame frame;
    frame.InsertWorkForm(2);
    frame.ActivateWorkForm(0);
    // Work form names are stored as GBK, so the name is converted to UTF-8 before it goes into the
    // command text.
    const std::string second = GbkToUtf8(frame.GetDocumentData()->GetWorkForm(1)->name).text;
    auto run = [&](const std::string& command) {
        // A new host is built on each run, so the run after AddNewSheet works on the view that is
        // active then.
        ViewCommandHost host(*frame.ActiveView());
        const bool ok = RunAutoCommand(host, command, false);
        QCoreApplication::processEvents(); // posted commands run after the click
        return ok;
    };
    struct Case {
        std::string command;
        bool ok;
        int activeAfter; // index of the active work form
        int workForms;
        std::string message; // the message shown, empty for none
    };
    // The cases run in order and share the frame. An unknown name still returns true, shows a
    // message and keeps index 1. AddNewSheet adds the third work form and activates it. FindInTbl
    // with no table and GotoPage(2) both fail with a message.
    const Case cases[] = {
        { "ActiveSheet(" + second + ")", true, 1, 2, "" },
        { "ActiveSheet(没有这张表)", true, 1, 2, mirel::Message(41630) },
        { "AddNewSheet()", true, 2, 3, "" },
        { "FindInTbl()", false, 2, 3, mirel::Message(41665) },
        { "GotoPage(2)", false, 2, 3, mirel::Message(41627) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The call count is taken before each case, so only the prompts of that case are checked.
        const size_t shown = prompt.Calls().size();
        EXPECT_EQ(run(c.command), c.ok);
        EXPECT_EQ(frame.ActiveWorkFormIndex(), c.activeAfter);
        EXPECT_EQ(frame.GetDocumentData()->WorkFormCount(), c.workForms);
        if (c.message.empty()) {
            EXPECT_EQ(prompt.Calls().size(), shown);
        } else {
            ASSERT_GT(prompt.Calls().size(), shown);
            EXPECT_EQ(prompt.Calls().back().text, c.message);
        }
    }
    // With a table, FindInTbl selects it on its page.
    CWorkForm* wf = frame.ActiveWorkForm();
    auto table = std::make_unique<CTableFrame>();
    table->SetRect({ 200, 200, 800, 600 });
    // The table is placed on the first page of the work form that is active now. FindInTbl must
    // select exactly this object and nothing else.
    CBasicObj* placed = wf->GetPage(0)->AddObject(std::move(table));
    EXPECT_TRUE(run("FindInTbl()"));
    ASSERT_EQ(frame.ActiveView()->Selection().size(), 1u);
    EXPECT_EQ(frame.ActiveView()->Selection().front(), placed);
}

// GotoPage shows the page and puts the caret at the top of its first text
// column, where typing goes on.
TEST(FrameCommandsTest, GotoPagePutsTheCaretAtThePagesFirstColumn)
{
    EnsureApp();
    ScriptedPrompt prompt;
    ScopedPrompt scope(prompt);
    COFrame frame;
    CTableView* view = frame.ActiveView();
    CTextTool* text = TextToolOf(*view);
    ASSERT_TRUE(text);
    // Text running over three pages, in paragraphs and in one long paragraph.
    for (int i = 0; i < 120; ++i) {
        text->InsertText(*view, "paragraph text");
        text->InsertParagraph(*view);
    }
    for (int i = 0; i < 400; ++i)
        text->InsertText(*view, "long run ");
    CWorkForm* wf = frame.ActiveWorkForm();
    ASSERT_GE(wf->PageCount(), 3);
    // The caret starts at the very beginning, so each GotoPage has to move it.
    text->SetCaret(*view, 0);

    // The pages are visited from the last one down to the first, so after the first jump every
    // jump moves the caret backwards.
    for (int n = wf->PageCount(); n >= 1; --n) {
        SCOPED_TRACE(n);
        ViewCommandHost host(*view);
        ASSERT_TRUE(RunAutoCommand(host, "GotoPage(" + std::to_string(n) + ")", false));
        const CTablePage* page = wf->GetPage(n - 1);
        EXPECT_EQ(view->GetCurrentPage(), page);
        EXPECT_TRUE(view->TextToolActive());
        EXPECT_TRUE(view->Selection().empty());
        const std::optional<TextFlow> flow = text->Flow(*view);
        ASSERT_TRUE(flow && flow->IsBody());
        // These are the flow's column indices on the page. The caret must sit in the first of
        // them, at row 0, sentence 0 and offset 0.
        const std::vector<int> columns = flow->IndicesOnPage(page);
        ASSERT_FALSE(columns.empty());
        const FlowPlace place = CaretPlace(*flow, text->Caret(), text->CaretAtRowStart());
        EXPECT_EQ(place.index, columns.front());
        EXPECT_EQ(place.pos.row, 0);
        EXPECT_EQ(place.pos.sentence, 0);
        EXPECT_EQ(place.pos.offset, 0);
        EXPECT_FALSE(text->HasSelection());
    }
}

} // namespace
} // namespace mirel::test
