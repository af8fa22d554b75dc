#pragma once
// The value page of the cell properties ("数字"): the display format of the
// selected cells. The category list (常规, 数值, 货币, 会计专用, 百分比,
// 特殊, 文本) shows for each category its own controls and explanation.
#include "table/cell_format_commands.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QSpinBox;

namespace mirel {

class NumberFormatDialog : public QDialog {
public:
    explicit NumberFormatDialog(const CellFormatChoice& current, QWidget* parent = nullptr);
    CellFormatChoice Value() const;

    QListWidget* CategoryList() const { return categories_; }
    QSpinBox* DecimalsBox() const { return decimals_; }
    QCheckBox* ThousandsBox() const { return thousands_; }
    QComboBox* NegativeBox() const { return negative_; }
    QComboBox* CurrencyBox() const { return currency_; }
    QComboBox* NumeralBox() const { return numerals_; }
    QLabel* Explanation() const { return explanation_; }

private:
    void ShowCategory(int row);

    QListWidget* categories_;
    QSpinBox* decimals_;
    QCheckBox* thousands_;
    QComboBox* negative_;
    QComboBox* currency_;
    QComboBox* numerals_;
    QLabel* explanation_;
    QWidget* decimalsRow_;
    QWidget* negativeRow_;
    QWidget* currencyRow_;
    QWidget* numeralRow_;
};

} // namespace mirel
