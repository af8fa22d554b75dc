#pragma once
// The command dialog ("自动指令"): the command of a button or of clickable
// text, typed or chosen from the list of common commands ("常用自动指令:"),
// each with its description ("自动指令描述:"). OK checks every command of
// the text (";" between them); a failing one keeps the dialog open.
#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace mirel {

class AutoCommandDialog : public QDialog {
public:
    // The entries of the list (string-table text 41522).
    static QStringList CommonCommands();
    // The syntax line and description of a list entry ("Beep()"): the
    // entry's name is looked up in the descriptions (41523, then 41563).
    static QString Description(const QString& entry);

    // `check` answers whether the text (without its trailing ";") holds only
    // valid commands, telling the user of the first that is not.
    AutoCommandDialog(const QString& current, std::function<bool(const QString&)> check, QWidget* parent = nullptr);
    QString Command() const;

    QLineEdit* Edit() const { return edit_; }
    QListWidget* List() const { return list_; }
    QPlainTextEdit* DescriptionBox() const { return description_; }
    QPushButton* OkButton() const { return ok_; }

    void accept() override;

private:
    std::function<bool(const QString&)> check_;
    QLineEdit* edit_;
    QListWidget* list_;
    QPlainTextEdit* description_;
    QPushButton* ok_;
};

} // namespace mirel
