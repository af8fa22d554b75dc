/*
 * Runs the document-protection and file-password flows over CMirelData. Each public function gets
 * its answers from a runner: either the replacement set through the Set…Runner functions, or the
 * Qt dialog built here. It loops until the answer can be stored or the user gives up.
 * ProtectDocument first checks the existing protection password, then stores the mode and the new
 * password; EditFilePassword validates, confirms and converts the new file password. Passwords
 * arrive from the dialogs as UTF-8 and are compared with, and stored into, the document as GBK.
 */
#include "view/dialogs/document_protection.h"

#include "model/mirel_data.h"
#include "model/password.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mirel {

namespace {

// Captions and labels for the prompt that asks for the current protection password and the one
// that confirms a new file password, plus the message for an over-long file password.
constexpr char kAskPasswordCaption[] = "请输入密码";
constexpr char kAskPasswordLabel[] = "密码:";
constexpr char kConfirmCaption[] = "确认密码";
constexpr char kConfirmLabel[] = "请再输入一次密码:";
constexpr char kTooLong[] = "密码最多20个字符！";

void Error(int message)
{
    ShowComponentMessage(Message(message), PromptIcon::Error);
}

QLineEdit* PasswordEdit(QWidget* parent, const QString& text)
{
    // Echo is hidden and the edit refuses more than kMaxPasswordChars characters. EditFilePassword
    // still checks the length itself, because a replacement runner bypasses this edit.
    auto* edit = new QLineEdit(text, parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kMaxPasswordChars);
    return edit;
}

QWidget* ActiveParent()
{
    // Qt returns null when no window of the application is active; the dialogs then open without a
    // parent.
    return QApplication::activeWindow();
}

// "保护文档": the two modes, the new password twice, OK, Cancel and
// "撤消保护".
class ProtectionDialog : public QDialog {
public:
    ProtectionDialog(int mode, const QString& password, QWidget* parent)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("ProtectionDialog"));
        setWindowTitle(QStringLiteral("保护文档"));
        auto* layout = new QVBoxLayout(this);
        readOnly_ = new QRadioButton(QStringLiteral("&O.只读保护"), this);
        fillIn_ = new QRadioButton(QStringLiteral("&F.填表式保护"), this);
        auto* modes = new QButtonGroup(this);
        // Ids 1 and 2 match ProtectionChoice::mode. When the dialog opens with mode 0, neither
        // button starts checked.
        modes->addButton(readOnly_, 1);
        modes->addButton(fillIn_, 2);
        readOnly_->setChecked(mode == 1);
        fillIn_->setChecked(mode == 2);
        layout->addWidget(readOnly_);
        layout->addWidget(fillIn_);
        auto* form = new QFormLayout;
        password_ = PasswordEdit(this, password);
        confirmation_ = PasswordEdit(this, password);
        password_->setObjectName(QStringLiteral("newPassword"));
        confirmation_->setObjectName(QStringLiteral("confirmPassword"));
        form->addRow(QStringLiteral("&N.新密码:"), password_);
        form->addRow(QStringLiteral("&C.确认新密码:"), confirmation_);
        layout->addLayout(form);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
        // The revoke button bypasses TryAccept, so revoking never needs the two password entries
        // to agree.
        QPushButton* revoke = buttons->addButton(QStringLiteral("&C.撤消保护"), QDialogButtonBox::ResetRole);
        revoke->setObjectName(QStringLiteral("revoke"));
        connect(buttons, &QDialogButtonBox::accepted, this, &ProtectionDialog::TryAccept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(revoke, &QPushButton::clicked, this, [this] {
            revoke_ = true;
            QDialog::accept();
        });
        layout->addWidget(buttons);
    }

    ProtectionChoice Choice() const
    {
        ProtectionChoice c;
        // With neither button checked the mode is 0, which ProtectDocument stores as no
        // protection.
        c.mode = readOnly_->isChecked() ? 1 : fillIn_->isChecked() ? 2 : 0;
        c.password = password_->text().toStdString();
        c.confirmation = confirmation_->text().toStdString();
        c.revoke = revoke_;
        return c;
    }

private:
    void TryAccept()
    {
        // The two entries must agree; the dialog stays open until they do.
        if (password_->text() != confirmation_->text()) {
            Error(41511);
            return;
        }
        QDialog::accept();
    }

    QRadioButton* readOnly_;
    QRadioButton* fillIn_;
    QLineEdit* password_;
    QLineEdit* confirmation_;
    bool revoke_ = false;
};

std::optional<ProtectionChoice> RunProtectionDialog(int mode, const std::string& password)
{
    ProtectionDialog dialog(mode, QString::fromStdString(password), ActiveParent());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

// The file-password dialog: one password edit, OK, Cancel and "清除密码".
FilePasswordEntry RunFilePasswordDialog()
{
    QDialog dialog(ActiveParent());
    dialog.setObjectName(QStringLiteral("FilePasswordDialog"));
    dialog.setWindowTitle(QString::fromUtf8(Message(41669)));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    QLineEdit* edit = PasswordEdit(&dialog, {});
    form->addRow(QStringLiteral("&P.密码:"), edit);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QPushButton* clear = buttons->addButton(QStringLiteral("清除密码"), QDialogButtonBox::ResetRole);
    FilePasswordEntry entry;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The lambda writes into the local entry by reference, and done(Accepted) makes exec return
    // Accepted, so the Clear action survives to the check below. OK leaves the action at Cancel
    // until it is turned into Set there.
    QObject::connect(clear, &QPushButton::clicked, &dialog, [&] {
        entry.action = FilePasswordEntry::Action::Clear;
        dialog.done(QDialog::Accepted);
    });
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (entry.action != FilePasswordEntry::Action::Clear) {
        entry.action = FilePasswordEntry::Action::Set;
        // An empty text comes back as Set with an empty password; EditFilePassword then refuses it
        // with its own message.
        entry.password = edit->text().toStdString();
    }
    return entry;
}

ProtectionDialogRunner& ProtectionRunner()
{
    // Empty until a Set…Runner call fills it. The flows test it and use the Qt dialog while it is
    // empty, so passing an empty function restores the dialog.
    static ProtectionDialogRunner runner;
    return runner;
}

FilePasswordDialogRunner& FilePasswordRunner()
{
    static FilePasswordDialogRunner runner;
    return runner;
}

std::size_t CharCount(const std::string& utf8)
{
    // Counts QString units, the same measure QLineEdit's maximum length applies, rather than UTF-8
    // bytes. A 20-character Chinese password is 60 bytes in UTF-8 but counts as 20 here.
    return static_cast<std::size_t>(QString::fromStdString(utf8).size());
}

} // namespace

void SetProtectionDialogRunner(ProtectionDialogRunner runner)
{
    ProtectionRunner() = std::move(runner);
}

void SetFilePasswordDialogRunner(FilePasswordDialogRunner runner)
{
    FilePasswordRunner() = std::move(runner);
}

bool ProtectDocument(CMirelData& doc)
{
    Prompt& prompt = CurrentPrompt();
    // Only a protected document that has a stored password asks for it. Protection without a
    // password, or no protection at all, goes straight to the dialog.
    if (doc.protectType != 0 && !doc.protectPassword.empty()) {
        const std::optional<std::string> entry
            = prompt.AskText(kAskPasswordCaption, kAskPasswordLabel, "", true, kMaxPasswordChars);
        if (!entry)
            return false;
        // The entry is converted to GBK before comparing, because the document keeps the password
        // in GBK. A wrong entry shows message 41512 and changes nothing.
        if (Utf8ToGbk(*entry).text != doc.protectPassword) {
            Error(41512);
            return false;
        }
    }
    // The current password fills both edits, so pressing OK without touching them keeps it.
    const std::string current = GbkToUtf8(doc.protectPassword).text;
    std::optional<ProtectionChoice> choice;
    for (;;) {
        choice = ProtectionRunner() ? ProtectionRunner()(doc.protectType, current)
                                    : RunProtectionDialog(doc.protectType, current);
        if (!choice)
            return false;
        // Revoking skips the match check. A mismatch can only come from a replacement runner; it
        // shows message 41511 and asks again.
        if (choice->revoke || choice->password == choice->confirmation)
            break;
        Error(41511); // the Qt dialog says so itself and stays open
    }
    if (choice->revoke) {
        doc.protectType = 0;
        doc.protectPassword.clear();
    } else {
        // Any mode other than 1 or 2 is stored as 0.
        doc.protectType = choice->mode == 1 || choice->mode == 2 ? choice->mode : 0;
        doc.protectPassword = Utf8ToGbk(choice->password).text;
    }
    // The document is marked modified on every accepted answer, even when the mode and password
    // come back unchanged.
    doc.SetModified(true);
    return true;
}

bool EditFilePassword(CMirelData& doc)
{
    Prompt& prompt = CurrentPrompt();
    for (;;) {
        const FilePasswordEntry entry = FilePasswordRunner() ? FilePasswordRunner()() : RunFilePasswordDialog();
        switch (entry.action) {
        case FilePasswordEntry::Action::Cancel:
            return false;
        case FilePasswordEntry::Action::Clear:
            // Clearing a password that is already empty counts as no change.
            if (doc.filePassword.empty())
                return false;
            doc.filePassword.clear();
            doc.SetModified(true);
            return true;
        case FilePasswordEntry::Action::Set:
            break;
        }
        // An empty, too long or unconfirmed entry shows its message and reopens the password
        // dialog. Within this loop, only cancelling or the storage check below ends it without a
        // change.
        if (entry.password.empty()) {
            Error(41666);
            continue;
        }
        if (CharCount(entry.password) > static_cast<std::size_t>(kMaxPasswordChars)) {
            ShowComponentMessage(kTooLong, PromptIcon::Error);
            continue;
        }
        const std::optional<std::string> again
            = prompt.AskText(kConfirmCaption, kConfirmLabel, "", true, kMaxPasswordChars);
        if (!again)
            return false;
        // The confirmation is compared as UTF-8, before any conversion to GBK.
        if (*again != entry.password) {
            Error(41511);
            continue;
        }
        // Only a password the file keeps is taken: one that would be
        // written as nothing, or read back different, is refused and the
        // document keeps the password it had.
        const Converted<std::string> gbk = Utf8ToGbk(entry.password);
        if (gbk.lost != 0 || !CanStorePassword(gbk.text)) {
            Error(41667);
            return false;
        }
        doc.filePassword = gbk.text;
        doc.SetModified(true);
        return true;
    }
}

} // namespace mirel
