/*
 * Shows an editable combo box filled with the field names and preset to the object's current name.
 * Name reads back whatever was typed or chosen, trimmed, so a name outside the list is accepted
 * too. SplitFieldNames turns a "|"-separated list into such names.
 */
#include "view/dialogs/field_name_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirel {

FieldNameDialog::FieldNameDialog(const QStringList& fieldNames, const QString& current, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("设置字段名称"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("字段名称:"), this));
    names_ = new QComboBox(this);
    names_->setEditable(true);
    names_->addItems(fieldNames);
    // On an editable box, setCurrentText puts the text into the edit even when it is none of the
    // listed names.
    names_->setCurrentText(current);
    layout->addWidget(names_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString FieldNameDialog::Name() const
{
    return names_->currentText().trimmed();
}

QStringList SplitFieldNames(const std::string& list)
{
    // The list is read as UTF-8; "a||b|" gives the two names "a" and "b".
    return QString::fromStdString(list).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

} // namespace mirel
