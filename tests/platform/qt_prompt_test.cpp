/*
 * Drives QtPrompt against real QMessageBox and QInputDialog windows. MessageBox and AskText block
 * in a modal loop until the dialog closes, so each test arms WhenDialogShows before the call. The
 * timer callback then inspects the dialog, copies out what it shows, and clicks a button or
 * closes, accepts or rejects the dialog. The suite creates one QApplication when none exists. The
 * checks cover captions, icons, buttons, modality, the password field, the length limit, and which
 * window and widget hold the focus after a box closes.
 */
#include "view/dialogs/qt_prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace mirel {
namespace {

class QtPromptTest : public ::testing::Test {
protected:
    // argc and argv are static because QApplication keeps using them for as long as it exists.
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "platform_qt_prompt_test";
            static char* argv[] = { name, nullptr };
            app_ = new QApplication(argc, argv);
        }
    }

    // Deleting the application releases the font configuration it loaded.
    static void TearDownTestSuite()
    {
        delete app_;
        app_ = nullptr;
    }

    // Runs `act` on the next modal dialog once it is shown.
    static void WhenDialogShows(std::function<void(QWidget*)> act)
    {
        // The timer has no parent and polls every 5 ms, because the dialog appears only inside the
        // blocking call that follows. It acts on the first visible modal widget, so each arming
        // handles exactly one dialog.
        auto* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            QWidget* modal = QApplication::activeModalWidget();
            // Before the dialog exists, or while it is still hidden, a tick does nothing and
            // polling goes on.
            if (!modal || !modal->isVisible())
                return;
            timer->stop();
            // deleteLater is used instead of delete because this code runs inside the timer's own
            // timeout handler.
            timer->deleteLater();
            act(modal);
        });
        timer->start();
    }

    static QApplication* app_;
};

QApplication* QtPromptTest::app_ = nullptr;

TEST_F(QtPromptTest, MessageBoxShowsCaptionTextIconAndButtons)
{
    QtPrompt prompt;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The values are copied out inside the callback because the box no longer exists once
    // MessageBox returns.
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality = Qt::NonModal;
    WhenDialogShows([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        modality = box->windowModality();
        // Clicking No ends the modal loop, so MessageBox returns No.
        box->button(QMessageBox::No)->click();
    });
    const auto answer
        = prompt.MessageBox("办公组件", "文档已修改，是否保存？", PromptIcon::Question, PromptButtons::YesNoCancel);
    EXPECT_EQ(answer, PromptAnswer::No);
    EXPECT_EQ(title, QString::fromUtf8("办公组件"));
    EXPECT_EQ(text, QString::fromUtf8("文档已修改，是否保存？"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // A QtPrompt built without a window shows an application-modal box.
    EXPECT_EQ(modality, Qt::ApplicationModal);
}

TEST_F(QtPromptTest, AnswersMapToTheButtonsClicked)
{
    struct Case {
        PromptIcon icon;
        PromptButtons buttons;
        QMessageBox::StandardButton click;
        // Gives the QMessageBox icon each PromptIcon should become, for example Error becomes
        // Critical.
        QMessageBox::Icon expectedIcon;
        PromptAnswer expected;
    } cases[] = {
        { PromptIcon::Error, PromptButtons::Ok, QMessageBox::Ok, QMessageBox::Critical, PromptAnswer::Ok },
        { PromptIcon::Warning, PromptButtons::OkCancel, QMessageBox::Cancel, QMessageBox::Warning,
            PromptAnswer::Cancel },
        { PromptIcon::Information, PromptButtons::YesNo, QMessageBox::Yes, QMessageBox::Information,
            PromptAnswer::Yes },
    };
    QtPrompt prompt;
    for (const auto& k : cases) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The hook is armed again on each pass, because each timer deletes itself after one
        // dialog.
        WhenDialogShows([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            icon = box->icon();
            box->button(k.click)->click();
        });
        EXPECT_EQ(prompt.MessageBox("c", "t", k.icon, k.buttons), k.expected);
        EXPECT_EQ(icon, k.expectedIcon);
    }
}

TEST_F(QtPromptTest, ClosingABoxGivesItsCancelAnswer)
{
    QtPrompt prompt;
    // Closing the window presses no button, yet the answer must still be Cancel.
    WhenDialogShows([](QWidget* w) { w->close(); });
    EXPECT_EQ(prompt.MessageBox("c", "t", PromptIcon::Question, PromptButtons::YesNoCancel), PromptAnswer::Cancel);
}

TEST_F(QtPromptTest, AskTextHonoursPasswordAndLength)
{
    QtPrompt prompt;
    QString title, label, initial;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    int maxLength = 0;
    WhenDialogShows([&](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        label = dialog->labelText();
        initial = dialog->textValue();
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        echo = edit->echoMode();
        maxLength = edit->maxLength();
        // Six characters go in, and the line edit's limit of four keeps the first four, which is
        // what AskText returns.
        edit->setText(QString::fromUtf8("密码密码密码"));
        dialog->accept();
    });
    // The limit counts characters: the four Chinese characters in the reply take twelve UTF-8
    // bytes.
    const auto reply = prompt.AskText("文件密码", "&P.密码:", "旧", true, 4);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, "密码密码");
    EXPECT_EQ(title, QString::fromUtf8("文件密码"));
    EXPECT_EQ(label, QString::fromUtf8("&P.密码:"));
    EXPECT_EQ(initial, QString::fromUtf8("旧"));
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(maxLength, 4);

    // Rejecting the input dialog gives no reply.
    WhenDialogShows([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(prompt.AskText("c", "l", "", false, 0).has_value());
}

TEST_F(QtPromptTest, MessageBoxGivesTheFocusBackToTheWindowTheUserWorksIn)
{
    // The main window, and a modeless dialog over it (as 替换) whose field
    // has the focus when a message comes up.
    QWidget main;
    main.resize(400, 300);
    main.show();
    QLineEdit* document = new QLineEdit(&main);
    document->show();
    QDialog dialog(&main);
    QLineEdit* field = new QLineEdit(&dialog);
    QLineEdit* other = new QLineEdit(&dialog);
    field->move(0, 40);
    dialog.show();
    // Focus goes to the second field rather than the first, so the check can show that the exact
    // widget gets the focus back.
    dialog.activateWindow();
    other->setFocus();
    QApplication::processEvents();
    // These are preconditions: if the window system did not activate the dialog, the later checks
    // would prove nothing.
    ASSERT_EQ(QApplication::activeWindow(), &dialog);
    ASSERT_EQ(QApplication::focusWidget(), other);

    // QtPrompt is given the main window, yet the box must be owned by the dialog the user is
    // working in.
    QtPrompt prompt(&main);
    QWidget* owner = nullptr;
    WhenDialogShows([&](QWidget* box) {
        owner = box->parentWidget();
        // Meanwhile the main window was activated (a window manager may
        // hand the activation to the box's parent's top window).
        main.activateWindow();
        static_cast<QMessageBox*>(box)->accept();
    });
    prompt.MessageBox("办公组件", "替换完毕!", PromptIcon::Information, PromptButtons::Ok);
    // processEvents lets the activation and focus changes made after the box closes take effect
    // before they are checked.
    QApplication::processEvents();
    EXPECT_EQ(owner, &dialog) << "the box belongs to the dialog the user works in";
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    EXPECT_EQ(QApplication::focusWidget(), other) << "the keys typed next go where they went before";
}

} // namespace
} // namespace mirel
