// Protecting the document (command 33078): the password that lifts an
// existing protection, the protection dialog's modes and passwords, and the
// dialog itself as a user fills it in.
#include "model/mirel_data.h"
#include "platform/prompt.h"
#include "view/dialogs/document_protection.h"
#include "view/frame/o_frame.h"
#include "view/page/command_ids.h"
#include "view/page/work_form_view.h"
#include "view/text/text_tool.h"
#include "view/view_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

// Stands in for the protection dialog while it lives. Each showing records the mode and password
// the dialog was opened with, then hands back the next queued answer in order. An empty queue
// answers nullopt, which the command treats like Cancel.
class ProtectionScript {
public:
    ProtectionScript()
    {
        // The runner captures this, so the script must stay where it is for as long as it is
        // registered.
        SetProtectionDialogRunner([this](int mode, const std::string& password) -> std::optional<ProtectionChoice> {
            shownWith.emplace_back(mode, password);
            if (answers.empty())
                return std::nullopt;
            std::optional<ProtectionChoice> a = answers.front();
            // Answers are taken from the front, so a case's answers are used in the order they are
            // listed.
            answers.erase(answers.begin());
            return a;
        });
    }
    // Putting the runner back to nullptr lets a later test without a script get the real Qt
    // dialog, as the last test in this file does.
    ~ProtectionScript() { SetProtectionDialogRunner(nullptr); }
    std::vector<std::optional<ProtectionChoice>> answers;
    std::vector<std::pair<int, std::string>> shownWith;
};

// The confirmation is given apart from the password, so a case can make the two entries disagree;
// revoke stays at its default.
ProtectionChoice Choose(int mode, const std::string& password, const std::string& again)
{
    ProtectionChoice c;
    c.mode = mode;
    c.password = password;
    c.confirmation = again;
    return c;
}

// Only revoke is set; the mode and the passwords are left at their defaults.
ProtectionChoice Revoke()
{
    ProtectionChoice c;
    c.revoke = true;
    return c;
}

// Each case starts from a fresh frame, prompt and dialog script. It sets the document's protection
// type and password, runs the protect command once, then checks the stored mode and password, the
// modified flag, the messages shown in order and how often the dialog ran.
TEST(DocumentProtection, TheCommandAsksThenStoresModeAndPassword)
{
    EnsureApp();
    struct Case {
        const char* what;
        int type; // the document's protection before
        const char* password;
        std::vector<std::optional<std::string>> asked; // replies to "请输入密码"
        // Answers of the scripted dialog, used in order; fewer answers than showings ends in
        // nullopt.
        std::vector<std::optional<ProtectionChoice>> dialog;
        int wantType;
        std::string wantPassword;
        bool modified;
        std::vector<std::string> messages;
        // How often the dialog runner was called; 0 where the password question already ends the
        // command.
        std::size_t dialogsShown;
    };
    // Trace of "the two entries differ, then agree": abc against abd is refused with the mismatch
    // message and the dialog is shown again, then xyz/xyz is stored, so there are two showings and
    // one message. "A wrong password" asks once, gets abd instead of abc, shows the error and
    // never opens the dialog. With type 1 and an empty password there is no question at all. The
    // Chinese case expects raw bytes, not the UTF-8 text that was entered.
    const Case cases[] = {
        { "read-only with a password", 0, "", {}, { Choose(1, "abc", "abc") }, 1, "abc", true, {}, 1 },
        { "fill-in form", 0, "", {}, { Choose(2, "", "") }, 2, "", true, {}, 1 },
        { "the two entries differ, then agree", 0, "", {}, { Choose(2, "abc", "abd"), Choose(2, "xyz", "xyz") }, 2,
            "xyz", true, { "新密码与确认密码不一致。请重新输入。" }, 2 },
        { "cancelled", 0, "", {}, { std::nullopt }, 0, "", false, {}, 1 },
        { "a wrong password keeps the protection", 1, "abc", { std::string("abd") }, {}, 1, "abc", false,
            { "错误的密码，不能撤消保护!" }, 0 },
        { "asking cancelled", 1, "abc", { std::nullopt }, {}, 1, "abc", false, {}, 0 },
        { "the right password, then revoke", 2, "abc", { std::string("abc") }, { Revoke() }, 0, "", true, {}, 1 },
        { "protection without a password changes at once", 1, "", {}, { Choose(2, "", "") }, 2, "", true, {}, 1 },
        { "Chinese password", 0, "", {}, { Choose(1, "保密", "保密") }, 1, "\xB1\xA3\xC3\xDC", true, {}, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All of these objects are declared inside the loop body, so each case gets its own. At
        // the end of a case the frame goes first and the prompt scope last.
        ScriptedPrompt prompt;
        ScopedPrompt scope(prompt);
        ProtectionScript script;
        script.answers = c.dialog;
        for (const auto& reply : c.asked)
            prompt.QueueText(reply);
        COFrame frame;
        CMirelData* doc = frame.GetDocumentData();
        doc->protectType = c.type;
        doc->protectPassword = c.password;
        // Every case expects true, cancelled ones included, so the result says that the command
        // ran, not that the protection changed.
        EXPECT_TRUE(frame.ExecuteCommand(cmd::kProtectDocument));
        EXPECT_EQ(doc->protectType, c.wantType);
        EXPECT_EQ(doc->protectPassword, c.wantPassword);
        EXPECT_EQ(doc->IsModified(), c.modified);
        std::vector<std::string> messages;
        // Any call that is not a message must be the password question. The loop checks that
        // caption and keeps the messages in the order they were shown.
        for (const auto& call : prompt.Calls())
            if (call.kind == ScriptedPrompt::Kind::Message)
                messages.push_back(call.text);
            else
                EXPECT_EQ(call.caption, "请输入密码");
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(script.shownWith.size(), c.dialogsShown);
        // Only the first showing is checked; in the retry case the second showing is not compared.
        if (!script.shownWith.empty()) { // the dialog starts from what the document has
            EXPECT_EQ(script.shownWith.front(), (std::pair<int, std::string>(c.type, c.password)));
        }
    }
}

// The scripted dialog answers read-only protection with no password. Typing is tried once before
// the command and once after it.
TEST(DocumentProtection, ReadOnlyProtectionStopsTyping)
{
    EnsureApp();
    ScriptedPrompt prompt;
    ScopedPrompt scope(prompt);
    ProtectionScript script;
    script.answers = { Choose(1, "", "") };
    COFrame frame;
    frame.resize(800, 600);
    frame.show();
    CTableView* view = frame.ActiveView();
    // Text editing is installed on the view so that the key clicks below reach the text tool.
    InstallTextEditing(*view);
    CMirelData* doc = frame.GetDocumentData();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    QTest::keyClicks(view, "a");
    ASSERT_TRUE(doc->IsModified()) << "typing works before the protection";
    ASSERT_TRUE(frame.ExecuteCommand(cmd::kProtectDocument));
    // The command itself marks the document modified, so the flag is cleared here. After that,
    // only the typing of "bc" could set it again.
    doc->SetModified(false);
    QTest::keyClicks(view, "bc");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->protectType, 1);
}

// The Qt dialog as a user fills it in: the entries must agree before OK
// closes it; the mode radios start at the document's mode.
TEST(DocumentProtection, TheDialogStaysOpenUntilTheEntriesAgree)
{
    EnsureApp();
    ScriptedPrompt prompt;
    ScopedPrompt scope(prompt);
    COFrame frame;
    CMirelData* doc = frame.GetDocumentData();
    int step = 0;
    QString startedChecked;
    // act is a std::function, so it can schedule itself again by reference. ExecuteCommand blocks
    // in the dialog's modal loop, and timers keep firing inside it.
    std::function<void()> act = [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Until the protection dialog is the active modal widget, act polls again every 20 ms.
        if (!dialog || dialog->objectName() != QStringLiteral("ProtectionDialog")) {
            QTimer::singleShot(20, act);
            return;
        }
        auto* newPassword = dialog->findChild<QLineEdit*>(QStringLiteral("newPassword"));
        auto* confirm = dialog->findChild<QLineEdit*>(QStringLiteral("confirmPassword"));
        QPushButton* ok = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("确定"))
                ok = b;
        // If a widget is missing, the dialog is closed so ExecuteCommand returns and the test
        // fails on its checks instead of hanging.
        if (!newPassword || !confirm || !ok) {
            dialog->close();
            return;
        }
        // On the first pass the test records the radio that started checked, picks the fill-in
        // mode, and types two entries that differ.
        if (step == 0) {
            for (QRadioButton* r : dialog->findChildren<QRadioButton*>())
                if (r->isChecked())
                    startedChecked = r->text();
            for (QRadioButton* r : dialog->findChildren<QRadioButton*>())
                if (r->text().contains(QStringLiteral("填表")))
                    r->click();
            newPassword->setText(QStringLiteral("one"));
            confirm->setText(QStringLiteral("two"));
            ok->click(); // refused: the dialog stays
            step = 1;
            // After the refused OK the mismatch message goes to the scripted prompt, so the dialog
            // is still open and the second pass runs on the same dialog.
            QTimer::singleShot(20, act);
            return;
        }
        // The second pass makes the confirmation match "one", so this OK closes the dialog.
        confirm->setText(QStringLiteral("one"));
        ok->click();
    };
    // The timer is started before the command, so its first run happens inside the modal loop.
    QTimer::singleShot(0, act);
    EXPECT_TRUE(frame.ExecuteCommand(cmd::kProtectDocument));
    EXPECT_TRUE(startedChecked.isEmpty()) << "no mode is checked for an unprotected document";
    EXPECT_EQ(step, 1);
    EXPECT_EQ(doc->protectType, 2);
    EXPECT_EQ(doc->protectPassword, "one");
    // The document starts unprotected, so no password is asked and the only prompt call is the
    // mismatch message.
    ASSERT_EQ(prompt.Calls().size(), 1u);
    EXPECT_EQ(prompt.Calls().front().text, "新密码与确认密码不一致。请重新输入。");
}

} // namespace
} // namespace mirel::test
