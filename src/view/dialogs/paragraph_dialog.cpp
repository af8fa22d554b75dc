/*
 * Edits a ParagraphAttributes value. The constructor loads the current attributes into the
 * controls, UnitChanged sets the indent box up again whenever the unit combo changes, and Value
 * reads the controls back into a new ParagraphAttributes. The sign of firstLineIndent picks the
 * unit in both directions: a negative value is millimetres in 0.1 mm, and zero or a positive value
 * is characters. unit_ records which of the two units the indent box shows at the moment.
 */
#include "view/dialogs/paragraph_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace mirel {

namespace {
constexpr int kUnitCharacters = 0;
constexpr int kUnitMillimetres = 1;
constexpr int kDefaultCharacters = 2;
constexpr double kDefaultMillimetres = 2.0;
} // namespace

ParagraphDialog::ParagraphDialog(const ParagraphAttributes& current, QWidget* parent)
    : QDialog(parent)
    , alignment_(new QComboBox(this))
    , verAlignment_(new QComboBox(this))
    , lineSpace_(new QDoubleSpinBox(this))
    , indentUnit_(new QComboBox(this))
    , indent_(new QDoubleSpinBox(this))
{
    setWindowTitle(QStringLiteral("段落"));
    alignment_->addItems({ QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐"),
        QStringLiteral("匀齐"), QStringLiteral("全匀齐") });
    // Stored values outside the item list are pulled to the nearest end, so the combo always
    // selects one of the five items.
    alignment_->setCurrentIndex(std::clamp(current.alignment, 0, 4));
    verAlignment_->addItems({ QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端") });
    verAlignment_->setCurrentIndex(std::clamp(current.verAlignment, 0, 2));
    // Line spacing is kept in 0.1 mm and shown in millimetres.
    lineSpace_->setDecimals(1);
    lineSpace_->setRange(0, 50);
    lineSpace_->setSingleStep(0.5);
    lineSpace_->setSuffix(QStringLiteral(" 毫米"));
    // Example: a stored 125 is shown as 12.5 mm. Anything above 500 is shown as 50.0.
    lineSpace_->setValue(std::clamp(current.lineSpace, 0, 500) / 10.0);

    indentUnit_->addItems({ QStringLiteral("格"), QStringLiteral("毫米") });
    // Example: a stored -25 opens in millimetres showing 2.5. A stored 0 opens in characters.
    if (current.firstLineIndent < 0) {
        unit_ = kUnitMillimetres;
        indentUnit_->setCurrentIndex(kUnitMillimetres);
        indent_->setDecimals(1);
        indent_->setRange(0, 50);
        indent_->setValue(std::min(50.0, -current.firstLineIndent / 10.0));
    } else {
        unit_ = kUnitCharacters;
        indentUnit_->setCurrentIndex(kUnitCharacters);
        indent_->setDecimals(0);
        indent_->setRange(0, 10);
        indent_->setValue(std::min(current.firstLineIndent, 10));
    }
    // Connected only after unit_ and the combo index agree, so building the dialog keeps the
    // loaded indent instead of resetting it to a default.
    connect(indentUnit_, &QComboBox::currentIndexChanged, this, [this](int unit) { UnitChanged(unit); });

    auto* indentRow = new QHBoxLayout;
    indentRow->addWidget(indent_, 1);
    indentRow->addWidget(indentUnit_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("对齐方式(&A):"), alignment_);
    form->addRow(QStringLiteral("垂直对齐(&V):"), verAlignment_);
    form->addRow(QStringLiteral("行距(&L):"), lineSpace_);
    auto* indentLabel = new QLabel(QStringLiteral("首行缩进(&I):"), this);
    indentLabel->setBuddy(indent_);
    form->addRow(indentLabel, indentRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void ParagraphDialog::UnitChanged(int unit)
{
    // Returns early when the unit is the same, so an unchanged selection keeps the value already
    // entered.
    if (unit == unit_)
        return;
    unit_ = unit;
    // A new unit starts from its default: characters and millimetres do not
    // convert without knowing the font.
    if (unit == kUnitMillimetres) {
        indent_->setDecimals(1);
        indent_->setRange(0, 50);
        indent_->setValue(kDefaultMillimetres);
    } else {
        indent_->setDecimals(0);
        indent_->setRange(0, 10);
        indent_->setValue(kDefaultCharacters);
    }
}

ParagraphAttributes ParagraphDialog::Value() const
{
    ParagraphAttributes p;
    p.alignment = alignment_->currentIndex();
    p.verAlignment = verAlignment_->currentIndex();
    // Example: 1.5 mm becomes 15. lround keeps values like 1.4999 from truncating down to 14.
    p.lineSpace = static_cast<int32_t>(std::lround(lineSpace_->value() * 10));
    // Example: 2.5 mm gives -25. A millimetre indent of 0.0 gives 0, which reads back as 0
    // characters.
    if (unit_ == kUnitMillimetres)
        p.firstLineIndent = -static_cast<int32_t>(std::lround(indent_->value() * 10));
    else
        p.firstLineIndent = static_cast<int32_t>(std::lround(indent_->value()));
    return p;
}

} // namespace mirel
