/*
 * Lays out the new table's sizes as spin boxes in millimetres, plus a format list hidden behind a
 * toggle button. Value gathers them into a NewTableSize, with the sizes in tenths of a millimetre.
 * The defaults set here (5 rows, 6 columns, 8.0 mm and 20.0 mm) equal NewTableSize's own defaults.
 */
#include "view/dialogs/insert_table_dialog.h"

#include "view/dialogs/table_format_list.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace mirel {

namespace {

// One decimal with whole-millimetre steps keeps every value a whole number of tenths of a
// millimetre, which Value relies on when scaling by 10.
QDoubleSpinBox* Millimetres(QWidget* parent, double value, double low, double high)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setDecimals(1);
    box->setRange(low, high);
    box->setSingleStep(1.0);
    box->setSuffix(QStringLiteral(" 毫米"));
    box->setValue(value);
    return box;
}

} // namespace

InsertTableDialog::InsertTableDialog(QWidget* parent)
    : QDialog(parent)
    , rows_(new QSpinBox(this))
    , columns_(new QSpinBox(this))
    , rowHeight_(Millimetres(this, 8.0, 1.2, 2500.0))
    , columnWidth_(Millimetres(this, 20.0, 3.0, 2500.0))
    , formatButton_(new QPushButton(QStringLiteral("格式套用(&V)>>"), this))
    , formats_(new TableFormatList(-1, this))
{
    setWindowTitle(QStringLiteral("定制表格"));
    rows_->setRange(1, 9999);
    rows_->setValue(5);
    columns_->setRange(1, 100);
    columns_->setValue(6);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("行数(&R):"), rows_);
    form->addRow(QStringLiteral("列数(&C):"), columns_);
    form->addRow(QStringLiteral("行高(&H):"), rowHeight_);
    form->addRow(QStringLiteral("列宽(&W):"), columnWidth_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->addButton(formatButton_, QDialogButtonBox::ActionRole);
    formats_->hide();
    connect(formatButton_, &QPushButton::clicked, this, [this] {
        // The dialog grows to show the list and shrinks again.
        const bool show = formats_->isHidden();
        formats_->setVisible(show);
        formatButton_->setText(show ? QStringLiteral("格式套用(&V)<<") : QStringLiteral("格式套用(&V)>>"));
        // adjustSize can shrink the dialog again because the layout's SetFixedSize constraint ties
        // the dialog's size to its contents.
        adjustSize();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);
    layout->addWidget(formats_);
    layout->addWidget(buttons);
}

NewTableSize InsertTableDialog::Value() const
{
    NewTableSize size;
    size.rows = rows_->value();
    size.columns = columns_->value();
    // Rounding instead of truncating keeps a product such as 8.3 * 10 at 83 even if floating point
    // lands just below it. The spin-box ranges give 12 … 25000 for heights and 30 … 25000 for
    // widths.
    size.rowHeight = static_cast<int>(std::lround(rowHeight_->value() * 10));
    size.columnWidth = static_cast<int>(std::lround(columnWidth_->value() * 10));
    size.format = formats_->Format();
    return size;
}

} // namespace mirel
