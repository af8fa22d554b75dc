#pragma once
// The row-height ("行高") and column-width ("列宽") dialogs of the table
// commands: one box in millimetres with a spin button. The box starts with
// the size shown (0.1 mm), or empty when the rows or columns differ.
#include <QDialog>

class QDoubleSpinBox;

namespace mirel {

class TableSizeDialog : public QDialog {
public:
    // `shown` in 0.1 mm; below 0 leaves the box empty.
    TableSizeDialog(bool rows, int shown, QWidget* parent = nullptr);
    QDoubleSpinBox* Box() const { return box_; }
    // What was entered, in 0.1 mm (millimetres x 10, truncated); 0 when
    // the box is empty.
    int Value() const;

private:
    QDoubleSpinBox* box_;
};

} // namespace mirel
