// The command dialog ("自动指令", 33059): the list of common commands with
// their descriptions, the check that keeps a wrong command in the dialog,
// and the command stored for the selected button or for the text run at
// the caret as one undo step. The dialog is kept as command-dialog.png in
// the build folder.
#include "graphics/groups.h"
#include "platform/gbk.h"
#include "text/text_flow.h"
#include "tools/object_tools_support.h"
#include "view/dialogs/auto_command_dialog.h"
#include "view/page/command_ids.h"
#include "view/text/text_tool.h"
#include "view/tools/auto_command_edit.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace mirel::test {
namespace {

class AutoCommandEditTest : public ObjectToolsTest {
protected:
    void TearDown() override
    {
        SetAutoCommandDialogRunner(nullptr);
        ObjectToolsTest::TearDown();
    }
    // Answers the dialog with `answer`, noting what it opened with.
    void Answer(std::optional<std::string> answer)
    {
        SetAutoCommandDialogRunner([this, answer](CTableView&, const std::string& current) {
            opened = current;
            return answer;
        });
    }
    // The command of each run of the body text, in order.
    std::vector<std::string> BodyCommands() const
    {
        std::vector<std::string> commands;
        const TextFlow flow(*wf);
        for (const FlowRun& run : flow.Runs(0, flow.Length()))
            commands.push_back(run.attrs.autoCommand);
        return commands;
    }
    std::string opened = "-";
};

TEST_F(AutoCommandEditTest, TheListDescribesEachCommandAndAWrongOneKeepsTheDialogOpen)
{
    int checks = 0;
    AutoCommandDialog dialog(QStringLiteral("Beep()"), [&](const QString& text) {
        ++checks;
        return text == QStringLiteral("Save()") || text == QStringLiteral("Beep()");
    });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("自动指令"));
    EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("Beep()"));
    ASSERT_EQ(dialog.List()->count(), 19);
    EXPECT_EQ(dialog.List()->item(0)->text(), QStringLiteral("ActiveSheet()"));
    struct Case {
        const char* entry;
        const char* description;
    } const cases[] = {
        { "Beep()", "Beep()\r\n使计算机发嘟嘟声。" },
        { "Save()", "Save()\r\n保存文件。" }, // not SaveAs
        { "SaveAs()", "SaveAs()\r\n换名保存文件。" },
        { "GotoPage()", "GotoPage(页号)\r\n跳到指定页。如跳到第六页为GotoPage(6)。" }, // from the second text
        { "Email()", "Email(邮件地址)\r\n发送电子邮件。如:Email(office@example.com)。" },
    };
    for (const Case& c : cases) {
        const QList<QListWidgetItem*> found = dialog.List()->findItems(QString::fromUtf8(c.entry), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << c.entry;
        dialog.List()->setCurrentItem(found.front());
        EXPECT_EQ(dialog.Edit()->text(), QString::fromUtf8(c.entry));
        EXPECT_EQ(dialog.DescriptionBox()->toPlainText(), QString::fromUtf8(c.description).replace("\r\n", "\n"))
            << c.entry;
    }
    dialog.List()->setCurrentItem(dialog.List()->findItems(QStringLiteral("Save()"), Qt::MatchExactly).front());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(MIREL_BINARY_DIR "/command-dialog.png")));

    // A wrong command keeps the dialog open; a trailing ";" is not checked.
    dialog.Edit()->setText(QStringLiteral("Nope("));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.Edit()->setText(QStringLiteral("Save();"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(checks, 2);
}

// A selected button takes the command, becomes live and runs it from now
// on; one step takes both back.
TEST_F(AutoCommandEditTest, TheSelectedButtonTakesTheCommandAndGoesLive)
{
    auto made = std::make_unique<TButton>();
    made->SetRect(300, 300, 700, 420);
    TButton* button = static_cast<TButton*>(Page()->AddObject(std::move(made)));
    view->Select(button, false);
    ASSERT_TRUE(view->Commands().IsEnabled(cmd::kAutoCommand));
    const std::string before = Bytes();
    Answer(std::string("GotoPage(1);"));
    Run(cmd::kAutoCommand);
    EXPECT_EQ(opened, "");
    EXPECT_EQ(button->GetCommand(), "GotoPage(1)");
    EXPECT_TRUE(button->IsLive());
    EXPECT_EQ(undo->UndoCount(), 1);

    // The dialog opens with the command it has now.
    Answer(std::nullopt);
    Run(cmd::kAutoCommand);
    EXPECT_EQ(opened, "GotoPage(1)");
    EXPECT_EQ(undo->UndoCount(), 1);

    undo->Undo();
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(button->IsLive());
}

// While text is edited the command goes to the run at the caret: the whole
// run, not the text before or after it in other runs; one undo step.
TEST_F(AutoCommandEditTest, TheTextRunAtTheCaretTakesTheCommand)
{
    Click(At({ 400, 400 }));
    ASSERT_TRUE(view->TextToolActive());
    QTest::keyClicks(view.get(), QStringLiteral("ab"));
    CTextTool* tool = TextToolOf(*view);
    ASSERT_NE(tool, nullptr);
    // "点我" in a run of its own (bold), then the caret back inside it.
    tool->SetFormatByCode(*view, kAttrWeight, 700);
    tool->TypeText(*view, QStringLiteral("点我"));
    tool->SetFormatByCode(*view, kAttrWeight, 400);
    QTest::keyClicks(view.get(), QStringLiteral("cd"));
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    const int steps = undo->UndoCount();
    Answer(std::string("Beep()"));
    Run(cmd::kAutoCommand);
    EXPECT_EQ(opened, "");
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    const std::vector<std::string> commands = BodyCommands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], "");
    EXPECT_EQ(commands[1], "Beep()");
    EXPECT_EQ(commands[2], "");
    EXPECT_EQ(CurrentAutoCommand(*view), "Beep()");
    undo->Undo();
    for (const std::string& c : BodyCommands())
        EXPECT_EQ(c, "");
}

TEST_F(AutoCommandEditTest, AWrongCommandOrProtectionChangesNothing)
{
    auto made = std::make_unique<TButton>();
    made->SetRect(300, 300, 700, 420);
    TButton* button = static_cast<TButton*>(Page()->AddObject(std::move(made)));
    view->Select(button, false);
    scripted.ClearCalls();
    EXPECT_FALSE(ApplyAutoCommand(*view, "Nope()"));
    ASSERT_EQ(scripted.Calls().size(), 1u);
    EXPECT_EQ(scripted.Calls()[0].text, "自动指令错误或不存在!");
    doc->protectType = 2;
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kAutoCommand));
    EXPECT_FALSE(ApplyAutoCommand(*view, "Beep()"));
    doc->protectType = 0;
    EXPECT_EQ(button->GetCommand(), "");
    EXPECT_EQ(undo->UndoCount(), 0);
}

} // namespace
} // namespace mirel::test
