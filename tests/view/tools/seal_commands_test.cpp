// Seals in the view: placing round and square seals, editing them after
// their passwords, and every path that copies a seal asking for its
// password first (keys, cut, duplicate by dragging, grouping, deleting,
// copying the page, exporting the page as a picture).
#include "graphics/rectangle.h"
#include "graphics/seals.h"
#include "persist/object_clip.h"
#include "platform/gbk.h"
#include "text/text_flow.h"
#include "tools/object_tools_support.h"
#include "view/clipboard/object_clipboard.h"
#include "view/dialogs/seal_dialog.h"
#include "view/page/command_ids.h"
#include "view/text/text_tool.h"
#include "view/tools/seal_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace mirel::test {
namespace {

std::string Gbk(const char* utf8)
{
    return Utf8ToGbk(utf8).text;
}

class SealCommandsTest : public ObjectToolsTest {
protected:
    void SetUp() override
    {
        ObjectToolsTest::SetUp();
        // Replaces the real seal dialog for every test: each run is counted in `dialogs`, and when
        // `dialogText` is set it becomes the seal's upper line, so a test sees both whether the
        // dialog opened and whether its edit reached the seal.
        SetSealDialogRunner([this](CTableView&, CSeal& seal) {
            ++dialogs;
            if (dialogText)
                seal.SetUpperText(nullptr, Gbk(dialogText));
        });
    }
    void TearDown() override
    {
        // Both runners are reset before the base fixture is torn down, because the dialog runner
        // captures this fixture and would point at a destroyed object in the next test.
        SetSealDialogRunner(nullptr);
        SetSealPasswordRunner(nullptr);
        ObjectToolsTest::TearDown();
    }
    // The classes of the objects the clipboard's object list holds.
    static std::vector<std::string> Copied()
    {
        // When the clipboard lacks the object format, this returns the single entry "(nothing)"
        // rather than an empty list, so a failed copy shows up plainly in a comparison; a list
        // that fails to parse gives an empty result.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        std::vector<std::string> names;
        if (!data || !data->hasFormat(kObjectMime))
            return { "(nothing)" };
        const QByteArray bytes = data->data(kObjectMime);
        auto list = ReadObjectList(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        if (list)
            for (const auto& obj : *list)
                names.push_back(obj->GetClass().name);
        return names;
    }
    int WrongPasswordMessages() const
    {
        int n = 0;
        // Only Message prompts with exactly the wrong-password text count; the comparison adds 1
        // or 0 per call.
        for (const auto& c : scripted.Calls())
            n += c.kind == ScriptedPrompt::Kind::Message && c.text == "密码错误!";
        return n;
    }

    int dialogs = 0;
    // Null leaves the seal's text as the command made it; otherwise the UTF-8 text is written as
    // the upper line in GBK.
    const char* dialogText = nullptr;
};

TEST_F(SealCommandsTest, RoundSealGoesWhereThePressWasThroughTheDialogAsOneStep)
{
    EXPECT_TRUE(view->Commands().IsEnabled(kRoundSealCommand));
    EXPECT_TRUE(view->Commands().IsEnabled(kSquareSealCommand));
    // The click sets the press point that the seal command takes as the new seal's top-left
    // corner.
    Click(At({ 500, 600 }));
    dialogText = "岚舟市档案馆";
    Run(kRoundSealCommand);
    ASSERT_EQ(ObjectCount(), 1);
    auto* seal = DynamicCast<CSeal>(Object(0));
    ASSERT_NE(seal, nullptr);
    EXPECT_EQ(dialogs, 1);
    const Point p = UnitsAt(At({ 500, 600 }));
    // A round seal is placed as a 390 by 390 unit square whose top-left corner is the press point.
    EXPECT_EQ(seal->GetRect(), (Rect { p.x, p.y, p.x + 390, p.y + 390 }));
    EXPECT_EQ(seal->LineText(CSeal::Upper), Gbk("岚舟市档案馆"));
    ASSERT_EQ(view->Selection().size(), 1u);
    EXPECT_EQ(view->Selection().front(), seal);
    EXPECT_TRUE(doc->IsModified());
    // Placing and shaping are one step.
    undo->Undo();
    EXPECT_EQ(ObjectCount(), 0);
    // Nothing is left to undo after one undo, so placing the seal and the dialog's edit share a
    // single undo record.
    EXPECT_FALSE(undo->CanUndo());
    undo->Redo();
    ASSERT_EQ(ObjectCount(), 1);
    EXPECT_EQ(static_cast<CSeal*>(Object(0))->LineText(CSeal::Upper), Gbk("岚舟市档案馆"));

    // A square seal goes to the selected seal's corner.
    view->Select(Object(0), false);
    Run(kSquareSealCommand);
    ASSERT_EQ(ObjectCount(), 2);
    EXPECT_EQ(Object(1)->GetRect(), (Rect { p.x, p.y, p.x + 200, p.y + 230 }));
    EXPECT_TRUE(Object(1)->IsKindOf(CRectSeal::kClass));
}

TEST_F(SealCommandsTest, DoubleClickEditsARoundSealOnlyWithItsEditPassword)
{
    Click(At({ 500, 600 }));
    Run(kRoundSealCommand);
    auto* seal = static_cast<CSeal*>(Object(0));
    seal->SetEditPassword("Pw");
    const std::string before = seal->LineText(CSeal::Upper);
    // 195 is half the 390-unit width, so this point lies inside the seal, 100 units below its top
    // edge.
    const QPoint on = At({ 500 + 195, 600 + 100 });
    struct Case {
        const char* name;
        std::vector<std::optional<std::string>> replies;
        bool opened;
        int wrong;
    };
    // Replies are used in order, and nullopt cancels the prompt. Each wrong reply shows the
    // message once and then asks again, so "x" followed by "Pw" gives one message and opens the
    // dialog.
    const Case cases[] = {
        { "cancelled", { std::nullopt }, false, 0 },
        { "wrong, then cancelled", { "pw", std::nullopt }, false, 1 },
        { "wrong, then right", { "x", "Pw" }, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scripted.ClearCalls();
        dialogs = 0;
        dialogText = "新名称";
        for (const auto& r : c.replies)
            scripted.QueueText(r);
        Click(on);
        SecondClickOfDouble(on);
        EXPECT_EQ(dialogs, c.opened ? 1 : 0);
        EXPECT_EQ(WrongPasswordMessages(), c.wrong);
        EXPECT_EQ(seal->LineText(CSeal::Upper), c.opened ? Gbk("新名称") : before);
        // Every queued reply must be used, which proves the prompt was asked exactly as many times
        // as the case lists.
        EXPECT_EQ(scripted.PendingAnswers(), 0u);
    }
    // The edit is one step: undo gives the old text back.
    undo->Undo();
    EXPECT_EQ(static_cast<CSeal*>(Object(0))->LineText(CSeal::Upper), before);
}

TEST_F(SealCommandsTest, SquareSealIsSelectedByAClickAndEditedAfterItsPassword)
{
    Click(At({ 300, 300 }));
    Run(kSquareSealCommand);
    auto* seal = static_cast<CRectSeal*>(Object(0));
    seal->SetPassword("sq");
    // A click on empty page first clears the selection, so the next click has to select the seal
    // by itself.
    Click(At({ 1200, 1500 }));
    const QPoint on = At({ 400, 400 });
    Click(on);
    // A click selects it (it is no text box for the click).
    ASSERT_EQ(view->Selection().size(), 1u);
    EXPECT_EQ(view->Selection().front(), seal);
    EXPECT_FALSE(view->TextToolActive());
    // Only the right password makes the double click start text editing, and the text tool's
    // target is the seal object itself.
    scripted.QueueText(std::string("sq"));
    SecondClickOfDouble(on);
    ASSERT_TRUE(view->TextToolActive());
    EXPECT_EQ(dynamic_cast<CTextTool*>(view->TextTool())->Target().object, seal);
}

// Copying a square seal with a password, by every path that copies.
TEST_F(SealCommandsTest, SealIsCopiedOnlyAfterItsPasswordByEveryPath)
{
    struct Case {
        const char* name;
        std::optional<std::string> reply; // nullopt: the dialog is cancelled
        bool copied;
    };
    // The reply "印" is the same text that is set below, in GBK, as the seal's password.
    const Case cases[] = { { "refused", std::nullopt, false }, { "given", std::string("印"), true } };
    enum Path { Keys, Cut, Duplicate, Group, Delete, CopyPageCommand, Export };
    const std::pair<Path, const char*> paths[] = { { Keys, "Ctrl+C" }, { Cut, "Ctrl+X" }, { Duplicate, "Ctrl+drag" },
        { Group, "group" }, { Delete, "delete" }, { CopyPageCommand, "copy page" }, { Export, "page picture" } };
    for (const auto& [path, pathName] : paths)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pathName) + ", " + c.name);
            // A fresh page: a square seal and a rectangle.
            view->ClearSelection();
            undo->Clear();
            // Objects are taken straight off the page, outside undo, so every path and case starts
            // from the same seal and rectangle.
            while (ObjectCount() > 0)
                Page()->TakeObject(Object(0));
            QGuiApplication::clipboard()->clear();
            Click(At({ 300, 300 }));
            Run(kSquareSealCommand);
            // The seal is object 0 because it is the first object placed on the emptied page.
            CBasicObj* seal = Object(0);
            seal->SetPassword(Gbk("印"));
            auto box = std::make_unique<CRectangle>();
            box->SetRect(900, 300, 1200, 600);
            CBasicObj* rect = Page()->AddObject(std::move(box));
            view->Select(seal, false);
            view->Select(rect, true);
            scripted.ClearCalls();
            // One reply is queued per case. Cut queues a second one, because both its copy and its
            // delete ask for the password.
            scripted.QueueText(c.reply);
            switch (path) {
            case Keys: {
                Key(Qt::Key_C, Qt::ControlModifier);
                // On refusal only the seal is left out; the rectangle is still copied.
                const std::vector<std::string> want = c.copied ? std::vector<std::string> { "CRectSeal", "CRectangle" }
                                                               : std::vector<std::string> { "CRectangle" };
                EXPECT_EQ(Copied(), want);
                break;
            }
            case Cut:
                // Copy asks, and so does the delete that follows.
                if (c.reply)
                    scripted.QueueText(c.reply);
                Key(Qt::Key_X, Qt::ControlModifier);
                EXPECT_EQ(Copied().size(), c.copied ? 2u : 1u);
                // With the password given, the cut takes the seal off the page. With it refused,
                // the seal stays.
                EXPECT_EQ(Page()->IndexOfObject(seal) >= 0, !c.copied);
                break;
            case Duplicate: {
                // The drag starts on the rectangle, and Ctrl makes it duplicate the whole
                // selection. Counting seals afterwards shows whether the seal was duplicated too.
                Drag(At({ 1000, 400 }), At({ 1000, 900 }), Qt::ControlModifier);
                int seals = 0;
                for (const auto& obj : Page()->Objects())
                    seals += obj->IsKindOf(CRectSeal::kClass);
                EXPECT_EQ(seals, c.copied ? 2 : 1);
                break;
            }
            case Group:
                Run(cmd::kGroup);
                // Without the seal one object is left: no group is made.
                EXPECT_EQ(ObjectCount(), c.copied ? 1 : 2);
                EXPECT_EQ(Page()->IndexOfObject(seal) >= 0, !c.copied);
                break;
            case Delete:
                Run(cmd::kDelete);
                EXPECT_EQ(Page()->IndexOfObject(seal) >= 0, !c.copied);
                // The rectangle is deleted on both replies; only the seal depends on the password.
                EXPECT_LT(Page()->IndexOfObject(rect), 0);
                break;
            case CopyPageCommand: {
                Run(cmd::kCopyPage);
                const QByteArray bytes = QGuiApplication::clipboard()->mimeData()->data(kTablePageMime);
                auto page = ReadPageRecord(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
                ASSERT_TRUE(page);
                EXPECT_EQ(page->Objects().size(), c.copied ? 2u : 1u);
                // The seal is back on its page, at its place.
                EXPECT_EQ(Page()->IndexOfObject(seal), 0);
                break;
            }
            case Export: {
                {
                    // While `held` lives, each seal whose password was refused is off the page and
                    // counted. Leaving the scope puts it back at index 0.
                    const WithheldSeals held(view.get(), { Page() });
                    EXPECT_EQ(held.Count(), c.copied ? 0 : 1);
                    EXPECT_EQ(Page()->IndexOfObject(seal) >= 0, c.copied);
                }
                EXPECT_EQ(Page()->IndexOfObject(seal), 0);
                break;
            }
            }
            // Each path, on either reply, must have shown at least one text prompt.
            const bool asked = std::any_of(scripted.Calls().begin(), scripted.Calls().end(),
                [](const ScriptedPrompt::Call& call) { return call.kind == ScriptedPrompt::Kind::Text; });
            EXPECT_TRUE(asked) << "the password was not asked";
        }
}

TEST_F(SealCommandsTest, SealPasswordIsSetClearedAndUndone)
{
    Click(At({ 300, 300 }));
    Run(kSquareSealCommand);
    CBasicObj* seal = Object(0);
    view->Select(seal, false);
    struct Case {
        const char* name;
        std::vector<SealPasswordEntry> entries;
        std::string want;
        std::vector<const char*> messages;
    };
    using A = SealPasswordEntry::Action;
    // Entries are fed one per dialog. An empty new password and two differing entries each show
    // their message and ask again, so the third entry finally sets "ab". Cancel keeps "ab", and
    // Clear empties it.
    const Case cases[] = {
        { "empty, then two different, then set", { { A::Set, "", "" }, { A::Set, "ab", "ac" }, { A::Set, "ab", "ab" } },
            "ab", { "密码不能为空！", "新密码与确认密码不一致。请重新输入。" } },
        { "cancelled", { { A::Cancel, "", "" } }, "ab", {} },
        { "cleared", { { A::Clear, "", "" } }, "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t next = 0;
        // `next` is reset for each case. Once the entries run out, a default entry is returned.
        SetSealPasswordRunner([&] { return next < c.entries.size() ? c.entries[next++] : SealPasswordEntry {}; });
        scripted.ClearCalls();
        // When the seal already has a password, the command first asks for it; the stored GBK
        // value is queued as its UTF-8 reply.
        if (!seal->GetPassword().empty())
            scripted.QueueText(GbkToUtf8(seal->GetPassword()).text); // the present one first
        Run(kSealPasswordCommand);
        EXPECT_EQ(seal->GetPassword(), c.want);
        std::vector<std::string> shown;
        for (const auto& call : scripted.Calls())
            if (call.kind == ScriptedPrompt::Kind::Message)
                shown.push_back(call.text);
        EXPECT_EQ(shown, std::vector<std::string>(c.messages.begin(), c.messages.end()));
    }
    // The cancelled case recorded nothing, so a single undo reverts only the clear and brings back
    // "ab".
    undo->Undo();
    EXPECT_EQ(static_cast<CRectSeal*>(Object(0))->GetPassword(), "ab");
}

} // namespace
} // namespace mirel::test
