/*
 * Builds the command dialog from the string table. The list entries come from message 41522, split
 * at "|". Choosing an entry copies it into the edit and shows its description, which is looked up
 * by name in messages 41523 and 41563. OK strips one trailing ";" and passes the rest to the
 * caller's check; the dialog closes only when that check passes or when no check was given.
 */
#include "view/dialogs/auto_command_dialog.h"

#include "platform/messages.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirel {

QStringList AutoCommandDialog::CommonCommands()
{
    // Empty pieces, as from "a||b" or a trailing "|", are dropped, so the list holds only real
    // entries.
    return QString::fromUtf8(Message(41522)).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QString AutoCommandDialog::Description(const QString& entry)
{
    if (entry.size() < 2)
        return {};
    // The last two characters are dropped to get the name, so "Beep()" is looked up as "Beep". An
    // entry shorter than two characters has no name and gets no description.
    const QString name = entry.left(entry.size() - 2);
    for (const int id : { 41523, 41563 }) {
        const QString texts = QString::fromUtf8(Message(id));
        const qsizetype at = texts.indexOf(name);
        if (at < 0)
            continue;
        // The description runs from the name to the next "|", or to the end of the text when none
        // follows. For example, in "x|Beep(): y|z" the name found at 2 gives "Beep(): y".
        const qsizetype end = texts.indexOf(QLatin1Char('|'), at);
        return texts.mid(at, end < 0 ? -1 : end - at);
    }
    return {};
}

AutoCommandDialog::AutoCommandDialog(
    const QString& current, std::function<bool(const QString&)> check, QWidget* parent)
    : QDialog(parent)
    , check_(std::move(check))
{
    setWindowTitle(QStringLiteral("自动指令"));
    edit_ = new QLineEdit(current, this);
    list_ = new QListWidget(this);
    list_->addItems(CommonCommands());
    description_ = new QPlainTextEdit(this);
    description_->setReadOnly(true);
    description_->setMaximumHeight(90);
    auto* editLabel = new QLabel(QStringLiteral("自动指令:"), this);
    editLabel->setBuddy(edit_);
    auto* listLabel = new QLabel(QStringLiteral("常用自动指令:"), this);
    listLabel->setBuddy(list_);
    auto* descriptionLabel = new QLabel(QStringLiteral("自动指令描述:"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editLabel);
    layout->addWidget(edit_);
    layout->addWidget(listLabel);
    layout->addWidget(list_, 1);
    layout->addWidget(descriptionLabel);
    layout->addWidget(description_);
    layout->addWidget(buttons);
    resize(360, 420);

    // Choosing an entry puts it into the edit and tells what it does.
    connect(list_, &QListWidget::currentTextChanged, this, [this](const QString& entry) {
        // An empty text, as when the list loses its current item, leaves the edit and the
        // description as they were.
        if (entry.isEmpty())
            return;
        edit_->setText(entry);
        description_->setPlainText(Description(entry));
    });
}

QString AutoCommandDialog::Command() const
{
    return edit_->text();
}

void AutoCommandDialog::accept()
{
    QString text = edit_->text();
    // Only one trailing ";" is removed, so "a;b;" is checked as "a;b".
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    if (check_ && !check_(text))
        return; // the check has said why; the dialog stays open
    QDialog::accept();
}

} // namespace mirel
