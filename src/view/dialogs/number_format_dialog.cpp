/*
 * Edits a cell's number format. A list of seven categories sits on the left; on the right are rows
 * for decimals, thousands separator, currency symbol, negative style and special numerals, and
 * ShowCategory shows only those the chosen category uses. List rows map to categories by their
 * offset from CCell_Attrib::kGeneral. The constructor clamps each incoming value into its
 * control's range. Value reads every control back, visible or not, so the fields of other
 * categories keep the values they held.
 */
#include "view/dialogs/number_format_dialog.h"

#include "table/cell_attributes.h"
#include "table/cell_format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace mirel {

namespace {

// Category of list row 0; row r stands for kFirstCategory + r in both directions.
constexpr int kFirstCategory = CCell_Attrib::kGeneral;

// Both arrays have one entry per list row, seven in all, in the same order as the rows.
const char* const kCategories[] = { "常规", "数值", "货币", "会计专用", "百分比", "特殊", "文本" };
const char* const kExplanations[] = {
    "说明：常规表元不包含任何数字格式。",
    "说明：数值格式可以使数值按特定的格式输出。",
    "说明：货币格式可以使数值按货币形式输出。",
    "说明：会计专用格式可以使数值按会计的格式输出。",
    "说明：百分比格式将数值乘以100后,再加上百分号(%)输出。",
    "",
    "说明：把数字作为文本处理。",
};

// A label and a control on one line, hidden together.
QWidget* Row(QWidget* parent, const QString& label, QWidget* control)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    // Zero margins let the row line up with the thousands check box placed between the rows.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label, row);
    text->setBuddy(control);
    layout->addWidget(text);
    layout->addWidget(control, 1);
    return row;
}

} // namespace

NumberFormatDialog::NumberFormatDialog(const CellFormatChoice& current, QWidget* parent)
    : QDialog(parent)
    , categories_(new QListWidget(this))
    , decimals_(new QSpinBox(this))
    , thousands_(new QCheckBox(QStringLiteral("使用千分位分隔(&M)"), this))
    , negative_(new QComboBox(this))
    , currency_(new QComboBox(this))
    , numerals_(new QComboBox(this))
    , explanation_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("数字"));
    for (const char* name : kCategories)
        categories_->addItem(QString::fromUtf8(name));
    decimals_->setRange(0, CCell_Attrib::kMaxDecimals);
    // A percentage with "as many as needed" (-1) shows as 0 … 30 with a
    // special text for -1.
    decimals_->setMinimum(-1);
    decimals_->setSpecialValueText(QStringLiteral("自动"));
    // The four entries are negative styles 0 … 3 in order: plain, red, in parentheses, and in
    // parentheses and red.
    negative_->addItems({ QStringLiteral("-2000.20"), QStringLiteral("-2000.20（红色）"), QStringLiteral("(-2000.20)"),
        QStringLiteral("(-2000.20)（红色）") });
    for (int i = 0; i < kCurrencySymbolCount; ++i)
        currency_->addItem(QString::fromUtf8(CurrencyName(i)));
    numerals_->addItems(
        { QStringLiteral("中文大写数字"), QStringLiteral("中文小写数字"), QStringLiteral("小写金额转为大写金额") });
    explanation_->setWordWrap(true);

    decimalsRow_ = Row(this, QStringLiteral("小数位数(&D):"), decimals_);
    negativeRow_ = Row(this, QStringLiteral("负数(&N):"), negative_);
    currencyRow_ = Row(this, QStringLiteral("货币符号(&S):"), currency_);
    numeralRow_ = Row(this, QStringLiteral("类型(&T):"), numerals_);

    auto* controls = new QVBoxLayout;
    controls->addWidget(decimalsRow_);
    controls->addWidget(thousands_);
    controls->addWidget(currencyRow_);
    controls->addWidget(negativeRow_);
    controls->addWidget(numeralRow_);
    controls->addStretch(1);
    controls->addWidget(explanation_);
    auto* body = new QHBoxLayout;
    body->addWidget(categories_);
    body->addLayout(controls, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);

    // Out-of-range values are clamped rather than rejected; for example, a currency of 99 shows as
    // the last symbol.
    decimals_->setValue(std::clamp(current.decimals, -1, static_cast<int>(CCell_Attrib::kMaxDecimals)));
    thousands_->setChecked(current.thousands);
    negative_->setCurrentIndex(std::clamp(current.negativeStyle, 0, 3));
    currency_->setCurrentIndex(std::clamp(current.currency, 0, kCurrencySymbolCount - 1));
    numerals_->setCurrentIndex(std::clamp(current.numeralKind, 0, 2));
    connect(categories_, &QListWidget::currentRowChanged, this, [this](int row) { ShowCategory(row); });
    // A category outside the seven maps to the nearest end: below kGeneral to row 0 (常规), above
    // the last to row 6 (文本).
    const int row = std::clamp(current.category - kFirstCategory, 0, 6);
    categories_->setCurrentRow(row);
    ShowCategory(row);
}

void NumberFormatDialog::ShowCategory(int row)
{
    const int category = kFirstCategory + row;
    const bool number = category == CCell_Attrib::kNumber;
    const bool money = category == CCell_Attrib::kCurrency;
    const bool accounting = category == CCell_Attrib::kAccounting;
    const bool percent = category == CCell_Attrib::kPercentage;
    decimalsRow_->setVisible(number || money || accounting || percent);
    thousands_->setVisible(number);
    negativeRow_->setVisible(number || money);
    currencyRow_->setVisible(money || accounting);
    numeralRow_->setVisible(category == CCell_Attrib::kSpecial);
    // currentRowChanged sends -1 when no row is current, so the explanation is set only for a real
    // row.
    if (row >= 0 && row < 7)
        explanation_->setText(QString::fromUtf8(kExplanations[row]));
}

CellFormatChoice NumberFormatDialog::Value() const
{
    CellFormatChoice choice;
    // With no row selected, the category falls back to kGeneral.
    choice.category = kFirstCategory + std::max(0, categories_->currentRow());
    choice.decimals = decimals_->value();
    choice.thousands = thousands_->isChecked();
    choice.negativeStyle = negative_->currentIndex();
    choice.currency = currency_->currentIndex();
    choice.numeralKind = numerals_->currentIndex();
    return choice;
}

} // namespace mirel
