#include "view/dialogs/qt_prompt.h"

#include "surface/colorref.h"

#include <QApplication>
#include <QColorDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace mirel {
namespace {

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon ToQt(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQt(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoDefaultNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Answer of a box closed without a button (Escape, window close).
PromptAnswer Dismissed(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoDefaultNo:
        return PromptAnswer::No;
    default:
        return PromptAnswer::Cancel;
    }
}

} // namespace

PromptAnswer QtPrompt::MessageBox(
    std::string_view caption, std::string_view text, PromptIcon icon, PromptButtons buttons)
{
    // The box belongs to the window the user works in (a modeless dialog
    // such as 替换 as much as the main window); when it closes, that window
    // and the control that had the focus have it again, so that the next
    // keys go where they went before the box came up.
    QPointer<QWidget> owner = QApplication::activeWindow();
    if (!owner)
        owner = parent_;
    const QPointer<QWidget> focused = QApplication::focusWidget();
    QMessageBox box(ToQt(icon), FromUtf8(caption), FromUtf8(text), ToQt(buttons), owner);
    box.setWindowModality(Qt::ApplicationModal);
    const auto restoreFocus = qScopeGuard([owner, focused] {
        auto restore = [owner, focused] {
            if (owner && owner->isVisible()) {
                owner->raise();
                owner->activateWindow();
            }
            if (focused && focused->isVisible())
                focused->setFocus(Qt::ActiveWindowFocusReason);
        };
        restore();
        // Once more after the box's window is gone: the window system may
        // hand the activation to another window when the box disappears.
        if (owner)
            QTimer::singleShot(50, owner, restore);
    });
    // As on the original platform the first button is the default one.
    box.setDefaultButton(buttons == PromptButtons::YesNoDefaultNo                      ? QMessageBox::No
            : buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel ? QMessageBox::Yes
                                                                                       : QMessageBox::Ok);
    if (buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoDefaultNo)
        box.setEscapeButton(QMessageBox::No);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        return Dismissed(buttons);
    }
}

std::optional<std::string> QtPrompt::AskText(
    std::string_view caption, std::string_view label, std::string_view initial, bool password, int maxLength)
{
    QInputDialog dialog(parent_);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(FromUtf8(caption));
    dialog.setLabelText(FromUtf8(label));
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    if (QLineEdit* edit = dialog.findChild<QLineEdit*>(); edit && maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    dialog.setTextValue(FromUtf8(initial));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QString value = dialog.textValue();
    if (maxLength > 0 && value.size() > maxLength)
        value.truncate(maxLength);
    return value.toStdString();
}

std::optional<std::uint32_t> QtPrompt::AskColor(std::string_view caption, std::uint32_t initial)
{
    const QColor chosen = QColorDialog::getColor(toQColor(initial), parent_, FromUtf8(caption));
    if (!chosen.isValid())
        return std::nullopt;
    return fromQColor(chosen);
}

} // namespace mirel
