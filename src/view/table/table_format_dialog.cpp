/*
 * Builds the table format dialog: a format list, preset to the given format or to format 0 when
 * the index is negative, above OK and Cancel. Double-clicking an entry also accepts, and Format
 * reads the list's choice.
 */
#include "view/table/table_format_dialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace mirel {

TableFormatDialog::TableFormatDialog(int current, QWidget* parent)
    : QDialog(parent)
    , formats_(new TableFormatList(current >= 0 ? current : 0, this))
{
    setWindowTitle(QStringLiteral("表格外观格式"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(formats_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(formats_->List(), &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int TableFormatDialog::Format() const
{
    return formats_->Format();
}

} // namespace mirel
