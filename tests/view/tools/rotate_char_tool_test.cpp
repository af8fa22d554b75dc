// Rotated characters through the window: the tool of command 33338 asks
// for the character and puts it where the page was clicked, a double
// click changes it, and a turned character is taken by a click where it
// is drawn. Each change is one undo step.
#include "graphics/groups.h"
#include "platform/gbk.h"
#include "tools/object_tools_support.h"
#include "view/page/command_ids.h"
#include "view/text/text_tool.h"
#include "view/tools/draw_tools.h"
#include "view/tools/rotate_char_tool.h"

namespace mirel::test {
namespace {

using RotateCharToolTest = ObjectToolsTest;

TEST_F(RotateCharToolTest, AClickAsksForTheCharacterAndPutsItThere)
{
    struct Case {
        const char* name;
        std::optional<std::string> reply;
        std::string character; // GBK; empty: nothing is made
        const char* message; // the message shown, if any
    } cases[] = {
        { "the first character of the entry", "中文", Utf8ToGbk("中").text, nullptr },
        { "a letter", "Ab", "A", nullptr },
        { "cancelled", std::nullopt, "", nullptr },
        { "empty", "", "", nullptr },
        { "a character GBK lacks", "\xF0\x9F\x98\x80", "", "这个字符不在国标字符集中，不能用作旋转字。" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string before = Bytes();
        const int steps = undo->UndoCount();
        Run(cmd::kDrawRotateChar);
        ASSERT_EQ(view->CurrentTool(), ToolByKind(ToolKind::RotateChar));
        scripted.ClearCalls();
        scripted.QueueText(k.reply);
        const QPoint at = At({ 600, 700 });
        Click(at);
        ASSERT_GE(scripted.Calls().size(), 1u);
        EXPECT_EQ(scripted.Calls()[0].caption, "旋转字");
        EXPECT_EQ(scripted.Calls()[0].text, "请输入旋转字：");
        if (k.message) {
            ASSERT_EQ(scripted.Calls().size(), 2u);
            EXPECT_EQ(scripted.Calls()[1].text, k.message);
        }
        // The selection tool is back either way.
        EXPECT_EQ(view->CurrentTool(), ToolByKind(ToolKind::Select));
        if (k.character.empty()) {
            EXPECT_EQ(ObjectCount(), 0);
            EXPECT_EQ(undo->UndoCount(), steps);
            EXPECT_EQ(Bytes(), before);
            continue;
        }
        ASSERT_EQ(ObjectCount(), 1);
        auto* made = DynamicCast<CRotateChar>(Object(0));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetText(), k.character);
        const Point corner = UnitsAt(at);
        EXPECT_EQ(made->GetRect().left, corner.x);
        EXPECT_EQ(made->GetRect().top, corner.y);
        EXPECT_EQ(view->Selection(), std::vector<CBasicObj*> { made });
        // Drawn where it stands.
        const QImage shot = Shot();
        const QRect drawn(
            At({ made->GetRect().left, made->GetRect().top }), At({ made->GetRect().right, made->GetRect().bottom }));
        bool ink = false;
        for (int y = drawn.top() + 4; y < drawn.bottom() - 4 && !ink; ++y)
            for (int x = drawn.left() + 1; x < drawn.right() - 1 && !ink; ++x)
                ink = qGray(shot.pixel(x, y)) < 100;
        EXPECT_TRUE(ink);
        // One step: undo takes it away, redo brings the same bytes back.
        EXPECT_EQ(undo->UndoCount(), steps + 1);
        const std::string placed = Bytes();
        undo->Undo();
        EXPECT_EQ(ObjectCount(), 0);
        EXPECT_EQ(Bytes(), before);
        undo->Redo();
        EXPECT_EQ(Bytes(), placed);
        undo->Undo();
    }
}

TEST_F(RotateCharToolTest, ADoubleClickChangesTheCharacterAndATurnedOneIsTakenWhereItIsDrawn)
{
    auto made = std::make_unique<CRotateChar>();
    made->SetText(nullptr, Utf8ToGbk("中").text);
    const int side = made->GetRect().Width();
    made->SetRect(1000, 1000, 1000 + side, 1000 + side);
    auto* c = static_cast<CRotateChar*>(Page()->AddObject(std::move(made)));
    const QPoint middle = At(c->GetCenter());
    Click(middle);
    ASSERT_EQ(view->Selection(), std::vector<CBasicObj*> { c });

    // Double click: the entry shows the character; "A" replaces it, half as
    // wide, as one undo step.
    const std::string before = Bytes();
    const int steps = undo->UndoCount();
    scripted.ClearCalls();
    scripted.QueueText("A");
    SecondClickOfDouble(middle);
    ASSERT_EQ(scripted.Calls().size(), 1u);
    EXPECT_EQ(scripted.Calls()[0].initial, "中");
    EXPECT_EQ(c->GetText(), "A");
    EXPECT_EQ(c->GetRect().Width(), side / 2);
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    undo->Undo();
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(c->GetText(), Utf8ToGbk("中").text);
    undo->Redo();
    EXPECT_EQ(c->GetText(), "A");
    // The same character again changes nothing.
    scripted.QueueText("A");
    SecondClickOfDouble(middle);
    EXPECT_EQ(undo->UndoCount(), steps + 1);

    // Turned a quarter, the tall narrow "A" lies across: a click on its
    // right part, beyond its upright rectangle, takes it; its handles stand
    // on the turned corners.
    c->SetAngle(900);
    view->ClearSelection();
    view->update();
    const Rect bound = c->GetBoundRect();
    const QPoint across = At({ bound.right - 3, c->GetCenter().y });
    ASSERT_GT(UnitsAt(across).x, c->GetRect().right);
    Click(across);
    ASSERT_EQ(view->Selection(), std::vector<CBasicObj*> { c });
    const QImage shot = Shot();
    for (int n : { 1, 3, 5, 7, 10 }) {
        Point h;
        ASSERT_TRUE(c->GetHandle(n, h));
        EXPECT_TRUE(DarkNear(shot, At(h), 1)) << "handle " << n;
    }
    // Under protection the entry is not even shown.
    doc->protectType = 1;
    scripted.ClearCalls();
    SecondClickOfDouble(across);
    EXPECT_TRUE(scripted.Calls().empty());
    doc->protectType = 0;
}

TEST_F(RotateCharToolTest, TheFontSizeStepsGrowAndShrinkTheSelectedCharacters)
{
    auto made = std::make_unique<CRotateChar>();
    made->SetRect(1000, 1000, 1000, 1000);
    made->SetFontSize(nullptr, 16);
    auto* c = static_cast<CRotateChar*>(Page()->AddObject(std::move(made)));
    EXPECT_FALSE(view->Commands().IsEnabled(kCmdFontSizeLarger)) << "nothing selected";
    view->Select(c, false);
    struct Case {
        int command;
        bool larger;
    } cases[] = { { kCmdFontSizeLarger, true }, { kCmdFontSizeSmaller, false } };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.command);
        const std::string before = Bytes();
        const int steps = undo->UndoCount();
        const int side = c->GetRect().Width();
        ASSERT_TRUE(view->Commands().IsEnabled(k.command));
        view->Commands().Execute(k.command);
        EXPECT_EQ(c->GetFontSize(), *NamedSizeStep(16, k.larger));
        EXPECT_EQ(c->GetRect().Width() > side, k.larger) << "refitted";
        EXPECT_EQ(undo->UndoCount(), steps + 1);
        undo->Undo();
        EXPECT_EQ(Bytes(), before);
        EXPECT_EQ(c->GetFontSize(), 16);
    }
    doc->protectType = 1;
    EXPECT_FALSE(view->Commands().IsEnabled(kCmdFontSizeLarger));
    doc->protectType = 0;
}

} // namespace
} // namespace mirel::test
