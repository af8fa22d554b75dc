#include "view/dialogs/table_size_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

namespace mirel {

TableSizeDialog::TableSizeDialog(bool rows, int shown, QWidget* parent)
    : QDialog(parent)
    , box_(new QDoubleSpinBox(this))
{
    setWindowTitle(rows ? QStringLiteral("行高") : QStringLiteral("列宽"));
    // The box's lowest value shows as an empty box: that is the state of
    // rows or columns that differ, and reads back as 0.
    box_->setDecimals(1);
    box_->setRange(0.0, 9999.9);
    box_->setSingleStep(1.0);
    box_->setSpecialValueText(QStringLiteral(" "));
    box_->setValue(shown < 0 ? 0.0 : shown * 0.1);
    auto* label = new QLabel(rows ? QStringLiteral("行高(&H):") : QStringLiteral("列宽(&W)："), this);
    label->setBuddy(box_);
    auto* line = new QHBoxLayout;
    line->addWidget(label);
    line->addWidget(box_, 1);
    line->addWidget(new QLabel(QStringLiteral("毫米"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(line);
    layout->addWidget(buttons);
}

int TableSizeDialog::Value() const
{
    // The box holds one decimal; the small addition keeps 8.3 from reading
    // back as 82 through the binary fraction.
    return static_cast<int>(std::trunc(box_->value() * 10.0 + 1e-6));
}

} // namespace mirel
