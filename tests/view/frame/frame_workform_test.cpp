// The frame's work forms: insert, activate, delete, rename, move, sheet
// passwords, the label bar and its menu, with scripted dialogs.
#include "graphics/draw_rect.h"
#include "graphics/rectangle.h"
#include "persist/native_file.h"
#include "persist/object_clip.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "platform/settings.h"
#include "view/frame/label_bar.h"
#include "view/frame/o_frame.h"
#include "view/frame/ruler_bar.h"
#include "view/page/command_ids.h"
#include "view/page/key_codes.h"
#include "view/page/work_form_view.h"
#include "view/view_support.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace mirel::test {
namespace {

std::string Gbk(const char* utf8)
{
    return Utf8ToGbk(utf8).text;
}

std::vector<std::string> Names(const CMirelData& doc)
{
    std::vector<std::string> names;
    for (int i = 0; i < doc.WorkFormCount(); ++i)
        names.push_back(GbkToUtf8(doc.GetWorkForm(i)->name).text);
    return names;
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApp();
        frame = std::make_unique<COFrame>();
        frame->resize(1000, 700);
        doc = frame->GetDocumentData();
    }
    void TearDown() override { frame.reset(); }

    std::unique_ptr<COFrame> frame;
    CMirelData* doc = nullptr;
    ScriptedPrompt prompt;
    ScopedPrompt scope { prompt };
};

TEST_F(FrameTest, InsertNamesWithTheRunningCounterAndActivates)
{
    EXPECT_EQ(Names(*doc), (std::vector<std::string> { "工作表1" }));
    EXPECT_EQ(frame->InsertWorkForm(2), Gbk("工作表2")); // at the end
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 1);
    EXPECT_EQ(frame->InsertWorkForm(0), Gbk("工作表3")); // before the active one
    EXPECT_EQ(Names(*doc), (std::vector<std::string> { "工作表1", "工作表3", "工作表2" }));
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 1);
    EXPECT_EQ(frame->InsertWorkForm(1), Gbk("工作表4")); // after the active one
    EXPECT_EQ(Names(*doc), (std::vector<std::string> { "工作表1", "工作表3", "工作表4", "工作表2" }));
    EXPECT_TRUE(doc->IsModified());
    // Each work form got its own view; only the active one is shown.
    EXPECT_EQ(frame->Views().size(), 4u);
    for (CTableView* v : frame->Views())
        EXPECT_EQ(v->isVisibleTo(frame.get()), v == frame->ActiveView());
    EXPECT_EQ(frame->ActiveView()->GetWorkForm(), doc->GetWorkForm(2));
    // Ids stay unique.
    std::set<int> ids;
    for (int i = 0; i < doc->WorkFormCount(); ++i)
        ids.insert(doc->GetWorkForm(i)->id);
    EXPECT_EQ(ids.size(), 4u);

    // Under protection nothing is inserted.
    doc->protectType = 1;
    EXPECT_EQ(frame->InsertWorkForm(2), "");
    EXPECT_EQ(doc->WorkFormCount(), 4);
}

TEST_F(FrameTest, DeleteAsksAndActivatesTheNeighbour)
{
    frame->InsertWorkForm(2);
    frame->InsertWorkForm(2); // 工作表1 工作表2 工作表3, the third active
    // Cancel keeps everything.
    prompt.QueueAnswer(PromptAnswer::Cancel);
    EXPECT_FALSE(frame->DeleteActiveWorkForm());
    EXPECT_EQ(doc->WorkFormCount(), 3);
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].text, "真的要删除工作表？");
    EXPECT_EQ(prompt.Calls()[0].buttons, PromptButtons::OkCancel);

    prompt.QueueAnswer(PromptAnswer::Ok);
    EXPECT_TRUE(frame->DeleteActiveWorkForm());
    EXPECT_EQ(Names(*doc), (std::vector<std::string> { "工作表1", "工作表2" }));
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 1); // the previous one
    EXPECT_EQ(frame->Views().size(), 2u);

    // Deleting the first activates the new first.
    frame->ActivateWorkForm(0);
    prompt.QueueAnswer(PromptAnswer::Ok);
    EXPECT_TRUE(frame->DeleteActiveWorkForm());
    EXPECT_EQ(Names(*doc), (std::vector<std::string> { "工作表2" }));
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 0);
    EXPECT_EQ(frame->ActiveView()->GetWorkForm(), doc->GetWorkForm(0));

    // The last one cannot go, and the freed numbers are not used again.
    const size_t calls = prompt.Calls().size();
    EXPECT_FALSE(frame->DeleteActiveWorkForm());
    EXPECT_EQ(prompt.Calls().size(), calls);
    EXPECT_EQ(frame->InsertWorkForm(2), Gbk("工作表4"));
}

// Puts a shape on the first page of a work form, so that each work form's
// bytes are its own.
void AddShape(CWorkForm& wf, std::unique_ptr<CBasicObj> shape, Rect r)
{
    shape->SetRect(r);
    wf.GetPage(0)->AddObject(std::move(shape));
}

// Views taken out of the frame are deleted once the running event returns.
void DeleteRetiredViews()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(FrameTest, DeletedWorkFormComesBackWithUndoAndGoesAgainWithRedo)
{
    frame->InsertWorkForm(2);
    frame->InsertWorkForm(2); // 工作表1 工作表2 工作表3
    AddShape(*doc->GetWorkForm(0), std::make_unique<CRectangle>(), Rect { 200, 200, 600, 500 });
    AddShape(*doc->GetWorkForm(1), std::make_unique<CDrawRect>(CDrawRect::Star5), Rect { 300, 250, 900, 800 });
    doc->GetWorkForm(1)->AddPage();
    AddShape(*doc->GetWorkForm(2), std::make_unique<CDrawRect>(CDrawRect::Ellipse), Rect { 100, 100, 300, 400 });
    for (CTableView* v : frame->Views())
        v->UndoStack()->Clear(); // as if just opened

    struct Case {
        int deleted; // index of the work form deleted
        int neighbour; // the one active afterwards
    };
    for (const Case c : { Case { 1, 0 }, Case { 0, 0 }, Case { 2, 1 } }) {
        SCOPED_TRACE(c.deleted);
        ASSERT_TRUE(frame->ActivateWorkForm(c.deleted) || frame->ActiveWorkFormIndex() == c.deleted);
        doc->SetModified(false); // as just saved
        const std::string saved = NativeBytes(*doc);
        const std::vector<std::string> names = Names(*doc);
        CWorkForm* doomed = doc->GetWorkForm(c.deleted);

        // Cancelled: nothing changes, nothing to undo.
        prompt.QueueAnswer(PromptAnswer::Cancel);
        frame->ExecuteCommand(cmd::kDeleteWorkForm);
        EXPECT_EQ(doc->WorkFormCount(), 3);
        EXPECT_FALSE(frame->IsCommandEnabled(cmd::kUndo));

        prompt.QueueAnswer(PromptAnswer::Ok);
        ASSERT_TRUE(frame->ExecuteCommand(cmd::kDeleteWorkForm));
        DeleteRetiredViews();
        ASSERT_EQ(doc->WorkFormCount(), 2);
        EXPECT_EQ(frame->ActiveWorkFormIndex(), c.neighbour);
        EXPECT_EQ(frame->Views().size(), 2u);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_NE(NativeBytes(*doc), saved);

        // Undo in the neighbour puts back the very same work form, active.
        ASSERT_TRUE(frame->IsCommandEnabled(cmd::kUndo));
        ASSERT_TRUE(frame->ExecuteCommand(cmd::kUndo));
        DeleteRetiredViews();
        EXPECT_EQ(NativeBytes(*doc), saved);
        EXPECT_EQ(Names(*doc), names);
        EXPECT_EQ(doc->GetWorkForm(c.deleted), doomed);
        EXPECT_EQ(frame->ActiveWorkFormIndex(), c.deleted);
        ASSERT_NE(frame->ActiveView(), nullptr);
        EXPECT_EQ(frame->ActiveView()->GetWorkForm(), doomed);
        EXPECT_TRUE(frame->ActiveView()->isVisibleTo(frame.get()));
        EXPECT_EQ(frame->Views().size(), 3u);
        EXPECT_FALSE(doc->IsModified()) << "back at the saved state";

        // Redo, in the reinstated work form, deletes it again; and undo once more.
        ASSERT_TRUE(frame->IsCommandEnabled(cmd::kRedo));
        ASSERT_TRUE(frame->ExecuteCommand(cmd::kRedo));
        DeleteRetiredViews();
        EXPECT_EQ(doc->WorkFormCount(), 2);
        EXPECT_EQ(frame->ActiveWorkFormIndex(), c.neighbour);
        EXPECT_TRUE(doc->IsModified());
        ASSERT_TRUE(frame->ExecuteCommand(cmd::kUndo));
        DeleteRetiredViews();
        EXPECT_EQ(NativeBytes(*doc), saved);
        EXPECT_EQ(frame->ActiveWorkFormIndex(), c.deleted);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(frame->IsCommandEnabled(cmd::kRedo)) << "the new view's history holds the redo again";
    }
}

TEST_F(FrameTest, UndoingADeletionIsRefusedUnderProtectionAndDeletingAfterAnEditStaysModified)
{
    frame->InsertWorkForm(2); // 工作表1 工作表2, the second active
    prompt.QueueAnswer(PromptAnswer::Ok);
    ASSERT_TRUE(frame->ExecuteCommand(cmd::kDeleteWorkForm));
    doc->protectType = 1;
    EXPECT_FALSE(frame->IsCommandEnabled(cmd::kDeleteWorkForm));
    frame->ActiveView()->UndoStack()->Undo();
    EXPECT_EQ(Names(*doc), (std::vector<std::string> { "工作表1" }));
    EXPECT_FALSE(frame->IsCommandEnabled(cmd::kUndo)) << "a step that cannot run empties the history";
    doc->protectType = 0;

    // A deletion on a modified document is undone to a modified one.
    frame->InsertWorkForm(2);
    EXPECT_TRUE(doc->IsModified());
    prompt.QueueAnswer(PromptAnswer::Ok);
    ASSERT_TRUE(frame->ExecuteCommand(cmd::kDeleteWorkForm));
    ASSERT_TRUE(frame->ExecuteCommand(cmd::kUndo));
    EXPECT_EQ(doc->WorkFormCount(), 2);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(FrameTest, PastedAndInsertedWorkFormsGoWithUndoAndComeBackWithRedo)
{
    AddShape(*doc->GetWorkForm(0), std::make_unique<CDrawRect>(CDrawRect::Star5), Rect { 100, 100, 400, 300 });
    frame->InsertWorkForm(2); // 工作表1 工作表2
    ASSERT_TRUE(frame->ActivateWorkForm(0));
    ASSERT_TRUE(frame->Commands().Execute(cmd::kCopyWorkForm));
    const struct {
        int command;
        int at; // where the pasted or inserted work form stands
    } cases[] = {
        { cmd::kPasteWorkFormAtEnd, 2 },
        { cmd::kPasteWorkFormBefore, 0 },
        { cmd::kPasteWorkFormAfter, 1 },
        { cmd::kInsertWorkFormAtEnd, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(frame->ActivateWorkForm(0) || frame->ActiveWorkFormIndex() == 0);
        doc->SetModified(false);
        const std::string before = NativeBytes(*doc);
        CWorkForm* active = frame->ActiveWorkForm();
        ASSERT_TRUE(frame->ExecuteCommand(c.command));
        ASSERT_EQ(doc->WorkFormCount(), 3);
        EXPECT_EQ(frame->ActiveWorkFormIndex(), c.at);
        const std::string after = NativeBytes(*doc);
        CWorkForm* added = frame->ActiveWorkForm();

        // Undo in the new work form takes it out, the running number too.
        ASSERT_TRUE(frame->ExecuteCommand(cmd::kUndo));
        DeleteRetiredViews();
        EXPECT_EQ(NativeBytes(*doc), before);
        EXPECT_EQ(frame->ActiveWorkForm(), active);
        EXPECT_FALSE(doc->IsModified());
        // Redo, in the work form active again, puts back the same one.
        ASSERT_TRUE(frame->ExecuteCommand(cmd::kRedo));
        EXPECT_EQ(NativeBytes(*doc), after);
        EXPECT_EQ(frame->ActiveWorkForm(), added);
        EXPECT_EQ(frame->ActiveWorkFormIndex(), c.at);
        EXPECT_TRUE(doc->IsModified());
        // Gone for the next case.
        ASSERT_TRUE(frame->ExecuteCommand(cmd::kUndo));
        DeleteRetiredViews();
        EXPECT_EQ(NativeBytes(*doc), before);
    }
    // A number another work form took since is not given back.
    ASSERT_TRUE(frame->ExecuteCommand(cmd::kPasteWorkFormAtEnd)); // 工作表3
    ASSERT_TRUE(frame->ActivateWorkForm(0));
    ASSERT_TRUE(frame->ExecuteCommand(cmd::kInsertWorkFormBefore)); // 工作表4
    ASSERT_TRUE(frame->ActivateWorkForm(3));
    ASSERT_TRUE(frame->ExecuteCommand(cmd::kUndo));
    EXPECT_EQ(Names(*doc), (std::vector<std::string> { "工作表4", "工作表1", "工作表2" }));
    EXPECT_EQ(frame->InsertWorkForm(2), Gbk("工作表5"));
}

// Work forms inserted, copied, pasted, deleted and switched between at
// random, each change undone and redone through the active view: the
// document is byte for byte what it was before and after every step.
TEST_F(FrameTest, RandomWorkFormOperationsUndoAndRedoToIdenticalDocuments)
{
    AddShape(*doc->GetWorkForm(0), std::make_unique<CDrawRect>(CDrawRect::Star5), Rect { 100, 100, 400, 300 });
    frame->InsertWorkForm(2);
    AddShape(*doc->GetWorkForm(1), std::make_unique<CRectangle>(), Rect { 200, 200, 600, 500 });
    std::mt19937 random(20261213);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int additions[] = { cmd::kInsertWorkFormAtEnd, cmd::kInsertWorkFormBefore, cmd::kInsertWorkFormAfter,
        cmd::kPasteWorkFormAtEnd, cmd::kPasteWorkFormBefore, cmd::kPasteWorkFormAfter };
    ASSERT_TRUE(frame->Commands().Execute(cmd::kCopyWorkForm));
    int checked = 0;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        switch (pick(4)) {
        case 0: // another work form becomes active, or the active one is copied
            if (pick(2))
                frame->ActivateWorkForm(pick(doc->WorkFormCount()));
            else
                ASSERT_TRUE(frame->Commands().Execute(cmd::kCopyWorkForm));
            continue;
        default:
            break;
        }
        // As many deletions as additions, so that the count stays small.
        const int command = pick(2) ? cmd::kDeleteWorkForm : additions[pick(6)];
        if (command == cmd::kDeleteWorkForm && doc->WorkFormCount() < 2)
            continue;
        if (command != cmd::kDeleteWorkForm && doc->WorkFormCount() > 8)
            continue;
        const std::string before = NativeBytes(*doc);
        const int count = doc->WorkFormCount();
        if (command == cmd::kDeleteWorkForm)
            prompt.QueueAnswer(PromptAnswer::Ok);
        ASSERT_TRUE(frame->ExecuteCommand(command)) << command;
        DeleteRetiredViews();
        ASSERT_EQ(doc->WorkFormCount(), count + (command == cmd::kDeleteWorkForm ? -1 : 1)) << command;
        const std::string after = NativeBytes(*doc);
        ASSERT_TRUE(frame->ExecuteCommand(cmd::kUndo)) << command;
        DeleteRetiredViews();
        ASSERT_EQ(NativeBytes(*doc), before) << command;
        ASSERT_TRUE(frame->ExecuteCommand(cmd::kRedo)) << command;
        DeleteRetiredViews();
        ASSERT_EQ(NativeBytes(*doc), after) << command;
        EXPECT_EQ(frame->Views().size(), static_cast<size_t>(doc->WorkFormCount()));
        ++checked;
    }
    EXPECT_GT(checked, 150);
}

TEST_F(FrameTest, SheetPasswordIsAskedRetriedAndCancelled)
{
    frame->InsertWorkForm(2);
    ASSERT_TRUE(frame->SetWorkFormPassword(1, "abc"));
    ASSERT_TRUE(frame->ActivateWorkForm(0)); // no password on the first

    // A wrong entry is refused with "密码错误!" and asked again.
    prompt.QueueText("abd");
    prompt.QueueText("abc");
    EXPECT_TRUE(frame->ActivateWorkForm(1));
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 1);
    std::vector<std::string> asked;
    for (const auto& c : prompt.Calls())
        asked.push_back(c.caption + "|" + c.text);
    EXPECT_EQ(asked, (std::vector<std::string> { "工作表密码|&P.密码:", "办公组件|密码错误!", "工作表密码|&P.密码:" }));
    EXPECT_TRUE(prompt.Calls()[0].password);

    // Cancel leaves the active work form unchanged.
    frame->ActivateWorkForm(0);
    prompt.ClearCalls();
    prompt.QueueText("x");
    prompt.QueueText(std::nullopt);
    EXPECT_FALSE(frame->ActivateWorkForm(1));
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 0);
    EXPECT_EQ(prompt.Calls().size(), 3u);

    // The tab shows "*" before a protected name; removing the password
    // lets the work form open without a question.
    const std::vector<QPolygon> shapes = frame->LabelBarWidget()->TabShapes();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_TRUE(frame->SetWorkFormPassword(1, ""));
    prompt.ClearCalls();
    EXPECT_TRUE(frame->ActivateWorkForm(1));
    EXPECT_TRUE(prompt.Calls().empty());

    // A password that could not be read back from the file is refused.
    prompt.QueueText("\xE5\xAF\x86"); // 密
    EXPECT_FALSE(frame->EditActiveWorkFormPassword());
    EXPECT_EQ(doc->GetWorkForm(1)->sheetPassword, "");
    prompt.QueueText("k9");
    EXPECT_TRUE(frame->EditActiveWorkFormPassword());
    EXPECT_EQ(doc->GetWorkForm(1)->sheetPassword, "k9");
}

TEST_F(FrameTest, RenameStoresTheNameAndMovesTheDatabaseFile)
{
    QTemporaryDir dir;
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(dir.path().toStdString()) / "报表.files";
    fs::create_directories(folder);
    std::ofstream(folder / "工作表1.mdb") << "records";
    doc->SetPathName((fs::path(dir.path().toStdString()) / "报表.qwd").string());

    prompt.QueueText("预算");
    EXPECT_TRUE(frame->RenameActiveWorkForm());
    EXPECT_EQ(doc->GetWorkForm(0)->name, Gbk("预算"));
    EXPECT_EQ(prompt.Calls().back().initial, "工作表1");
    EXPECT_FALSE(fs::exists(folder / "工作表1.mdb"));
    EXPECT_TRUE(fs::exists(folder / "预算.mdb"));

    // Cancel and empty names change nothing.
    prompt.QueueText(std::nullopt);
    EXPECT_FALSE(frame->RenameActiveWorkForm());
    prompt.QueueText("");
    EXPECT_FALSE(frame->RenameActiveWorkForm());
    EXPECT_EQ(doc->GetWorkForm(0)->name, Gbk("预算"));

    // The name of another work form is refused.
    frame->InsertWorkForm(2);
    EXPECT_FALSE(frame->RenameWorkForm(1, Gbk("预算")));
    EXPECT_EQ(doc->GetWorkForm(1)->name, Gbk("工作表2"));
    // A name that would carry the database file out of its folder is
    // refused while the file exists.
    EXPECT_FALSE(frame->RenameWorkForm(0, "../x"));
    EXPECT_TRUE(fs::exists(folder / "预算.mdb"));
    // Without a database file any name goes.
    EXPECT_TRUE(frame->RenameWorkForm(1, "a/b"));
}

TEST_F(FrameTest, RenamingIsOneUndoStepAndComesBackWithRedo)
{
    frame->InsertWorkForm(2);
    ASSERT_TRUE(frame->ActivateWorkForm(0));
    frame->ActiveView()->UndoStack()->Clear();
    prompt.QueueText("预算");
    ASSERT_TRUE(frame->RenameActiveWorkForm());
    ASSERT_TRUE(frame->IsCommandEnabled(cmd::kUndo));
    ASSERT_TRUE(frame->ExecuteCommand(cmd::kUndo));
    EXPECT_EQ(Names(*doc), (std::vector<std::string> { "工作表1", "工作表2" }));
    EXPECT_FALSE(frame->IsCommandEnabled(cmd::kUndo));
    ASSERT_TRUE(frame->ExecuteCommand(cmd::kRedo));
    EXPECT_EQ(Names(*doc), (std::vector<std::string> { "预算", "工作表2" }));
    ASSERT_TRUE(frame->ExecuteCommand(cmd::kUndo));
    EXPECT_EQ(Names(*doc), (std::vector<std::string> { "工作表1", "工作表2" }));
}

TEST_F(FrameTest, MoveChangesTheTabOrderOnly)
{
    frame->InsertWorkForm(2);
    frame->InsertWorkForm(2);
    CWorkForm* active = frame->ActiveWorkForm();
    EXPECT_TRUE(frame->MoveWorkForm(2, 0));
    EXPECT_EQ(Names(*doc), (std::vector<std::string> { "工作表3", "工作表1", "工作表2" }));
    EXPECT_EQ(frame->ActiveWorkForm(), active);
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 0);
    EXPECT_FALSE(frame->MoveWorkForm(0, 3));
    EXPECT_FALSE(frame->MoveWorkForm(1, 1));
    doc->protectType = 2;
    EXPECT_FALSE(frame->MoveWorkForm(0, 1));
}

TEST_F(FrameTest, ActivationByNameAndByKeysAndByClicks)
{
    frame->InsertWorkForm(2);
    frame->InsertWorkForm(2);
    EXPECT_TRUE(frame->ActivateWorkFormByName(Gbk("工作表1")));
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 0);
    EXPECT_FALSE(frame->ActivateWorkFormByName(Gbk("无此表")));
    EXPECT_EQ(prompt.Calls().back().text, "工作表不存在!");
    // Names are matched without regard to letter case.
    frame->RenameWorkForm(2, "Data");
    EXPECT_TRUE(frame->ActivateWorkFormByName("DATA"));
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 2);

    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // F5 goes to the previous work form, F6 to the next.
    QTest::keyClick(frame->ActiveView(), Qt::Key_F5);
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 1);
    QTest::keyClick(frame->ActiveView(), Qt::Key_F5);
    QTest::keyClick(frame->ActiveView(), Qt::Key_F5); // already the first
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 0);
    QTest::keyClick(frame->ActiveView(), Qt::Key_F6);
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 1);

    // A click on a tab activates its work form.
    LabelBar* bar = frame->LabelBarWidget();
    const std::vector<QPolygon> shapes = bar->TabShapes();
    ASSERT_EQ(shapes.size(), 3u);
    const QPoint third = shapes[2].boundingRect().center();
    ASSERT_EQ(bar->TabAt(third), 2);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, third);
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 2);
    // Tabs run left to right from 6 pixels after the small scroll bar.
    EXPECT_EQ(shapes[0].point(0).x(), 2 * bar->height() + LabelBar::kFirstTabOffset);
    EXPECT_LT(shapes[0].point(0).x(), shapes[1].point(0).x());
}

TEST_F(FrameTest, LabelMenuListsAtMostThirtyWorkFormsToSwitchTo)
{
    auto switchItems = [&] {
        QMenu menu;
        frame->FillLabelMenu(menu);
        std::vector<QString> texts;
        for (QAction* a : menu.actions())
            if (QMenu* sub = a->menu())
                for (QAction* s : sub->actions())
                    texts.push_back(s->text());
        return texts;
    };
    for (int i = 0; i < 4; ++i)
        frame->InsertWorkForm(2);
    EXPECT_TRUE(switchItems().empty()); // five work forms: no switch menu
    for (int i = 0; i < 31; ++i)
        frame->InsertWorkForm(2);
    const std::vector<QString> items = switchItems();
    ASSERT_EQ(items.size(), 30u);
    EXPECT_EQ(items[0], "&1.工作表1");
    EXPECT_EQ(items[29], "&30.工作表30");
    // The switch command ids activate by index.
    EXPECT_TRUE(frame->ExecuteCommand(cmd::kSwitchWorkFormFirst + 3));
    EXPECT_EQ(frame->ActiveWorkFormIndex(), 3);
}

TEST_F(FrameTest, LayoutPlacesRulersBarsAndTheView)
{
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CTableView* view = frame->ActiveView();
    const int thick = frame->Ruler(true)->Thickness();
    EXPECT_EQ(view->geometry().topLeft(), QPoint(frame->Ruler(false)->Thickness(), thick));
    const QScrollBar* h = frame->ScrollBar(false);
    EXPECT_EQ(frame->LabelBarWidget()->geometry(), QRect(view->x(), view->geometry().bottom() + 1, 350, h->height()));
    EXPECT_EQ(h->x(), view->x() + 350);
    EXPECT_EQ(frame->ScrollBar(true)->x(), view->geometry().right() + 1);

    // Hiding a ruler gives its room to the view and records the state.
    frame->ShowRuler(true, false);
    EXPECT_EQ(view->y(), 0);
    EXPECT_EQ(Profile::Application().GetInt("BarState", "HorRuler", -1), 0);
    EXPECT_EQ(Profile::Application().GetInt("BarState", "VerRuler", -1), 1);
    frame->ShowRuler(false, false);
    EXPECT_EQ(view->x(), 0);
    frame->ShowRuler(true, true);
    frame->ShowRuler(false, true);
    EXPECT_EQ(Profile::Application().GetInt("BarState", "HorRuler", -1), 1);
}

TEST_F(FrameTest, CopyAndPasteWorkFormsCarryTheirObjectsAndDamagedBytesAreRefused)
{
    auto star = std::make_unique<CDrawRect>(CDrawRect::Star5);
    star->SetRect(Rect { 100, 100, 400, 300 });
    doc->GetWorkForm(0)->GetPage(0)->AddObject(std::move(star));
    ASSERT_TRUE(frame->Commands().Execute(cmd::kCopyWorkForm));
    ASSERT_TRUE(frame->Commands().IsEnabled(cmd::kPasteWorkFormAtEnd));
    const struct {
        int command;
        std::vector<std::string> names;
    } cases[] = {
        { cmd::kPasteWorkFormAtEnd, { "工作表1", "工作表2" } },
        { cmd::kPasteWorkFormBefore, { "工作表1", "工作表3", "工作表2" } },
        { cmd::kPasteWorkFormAfter, { "工作表1", "工作表3", "工作表4", "工作表2" } },
    };
    for (const auto& c : cases) {
        frame->Commands().Execute(c.command);
        EXPECT_EQ(Names(*doc), c.names);
    }
    ASSERT_EQ(doc->WorkFormCount(), 4);
    for (int i = 1; i < 4; ++i) {
        ASSERT_EQ(doc->GetWorkForm(i)->GetPage(0)->Objects().size(), 1u);
        EXPECT_EQ(doc->GetWorkForm(i)->GetPage(0)->Objects()[0]->GetRect(), (Rect { 100, 100, 400, 300 }));
    }

    auto bad = new QMimeData;
    bad->setData(kWorkFormMime, QByteArray("\xFF\xFF\x00\x00garbage", 11));
    QGuiApplication::clipboard()->setMimeData(bad);
    prompt.ClearCalls();
    frame->Commands().Execute(cmd::kPasteWorkFormAtEnd);
    EXPECT_EQ(doc->WorkFormCount(), 4);
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls()[0].text, Message(61728));
}

} // namespace
} // namespace mirel::test
