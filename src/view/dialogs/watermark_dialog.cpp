/*
 * Builds the watermark dialog: an editable text box offering fixed texts, a face list from the
 * font mapper, three sizes, slanted or horizontal output, and OK, Cancel and Delete buttons. Face,
 * size and orientation live in members set from the current choice, and change only when the user
 * picks a real entry. A face or size that is not offered therefore survives unchanged. Value()
 * assembles the choice once the dialog is closed, and Delete closes it as accepted.
 */
#include "view/dialogs/watermark_dialog.h"

#include "surface/font_mapper.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mirel {

namespace {

struct SizeEntry {
    const char16_t* label;
    int size;
};
// Each label is paired with the size that is stored as the item's data and compared with the
// current choice.
constexpr SizeEntry kSizes[] = { { u"大型", 6000 }, { u"标准", 5000 }, { u"小型", 4000 } };

} // namespace

const QStringList& WatermarkDialog::OfferedTexts()
{
    // Built once on the first call and shared by every dialog afterwards.
    static const QStringList texts
        = { QStringLiteral("公司绝密"), QStringLiteral("部门绝密"), QStringLiteral("请勿带出"), QStringLiteral("保密"),
              QStringLiteral("传阅"), QStringLiteral("样本"), QStringLiteral("原件"), QStringLiteral("散发"),
              QStringLiteral("试行草案"), QStringLiteral("复印件"), QStringLiteral("禁止复制"), QStringLiteral("机密"),
              QStringLiteral("机要文件"), QStringLiteral("草案"), QStringLiteral("紧急"), QStringLiteral("ASAP"),
              QStringLiteral("CONFIDENTIAL"), QStringLiteral("COPY"), QStringLiteral("DON'T COPY"),
              QStringLiteral("DRAFT"), QStringLiteral("ORIGINAL"), QStringLiteral("URGENT"), QStringLiteral("SAMPLE") };
    return texts;
}

WatermarkDialog::WatermarkDialog(const WatermarkChoice& current, QWidget* parent)
    : QDialog(parent)
    , text_(new QComboBox(this))
    , face_(new QComboBox(this))
    , size_(new QComboBox(this))
    , slanted_(new QRadioButton(QStringLiteral("&L.倾斜"), this))
    , level_(new QRadioButton(QStringLiteral("&H.水平"), this))
    , delete_(new QPushButton(QStringLiteral("删除"), this))
    , chosenFace_(current.face)
    , chosenSize_(current.size)
    , chosenHorizontal_(current.horizontal)
{
    setWindowTitle(QStringLiteral("水印"));

    text_->setEditable(true);
    // Typed text is never added to the list; it is read back only through currentText().
    text_->setInsertPolicy(QComboBox::NoInsert);
    text_->addItems(OfferedTexts());
    // Clearing the index first means no offered text is selected, so the box shows current.text as
    // it is, even when it is empty.
    text_->setCurrentIndex(-1);
    text_->setEditText(current.text);

    face_->addItems(FontMapper::instance().availableFaceNames());
    face_->setMaxVisibleItems(20);
    // When the face is not listed, findText gives -1 and the box shows empty, while chosenFace_
    // keeps current.face.
    face_->setCurrentIndex(face_->findText(current.face, Qt::MatchExactly));
    connect(face_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index below 0 means the selection was cleared, so the chosen face is left as it was.
        if (index >= 0)
            chosenFace_ = face_->itemText(index);
    });

    for (const SizeEntry& s : kSizes) {
        size_->addItem(QString::fromUtf16(s.label), s.size);
        if (s.size == current.size)
            size_->setCurrentIndex(size_->count() - 1);
    }
    // Adding the first item makes it current, so this is needed for an unlisted size. For example,
    // 4500 would otherwise show as "大型"; instead the box stays empty and chosenSize_ keeps 4500.
    if (size_->findData(current.size) < 0)
        size_->setCurrentIndex(-1);
    connect(size_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            chosenSize_ = size_->itemData(index).toInt();
    });

    (current.horizontal == 1 ? level_ : slanted_)->setChecked(true);
    connect(slanted_, &QRadioButton::toggled, this, [this](bool on) {
        // Only the button being switched on writes, so each change of choice sets the value once.
        if (on)
            chosenHorizontal_ = 0;
    });
    connect(level_, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            chosenHorizontal_ = 1;
    });

    auto* form = new QFormLayout;
    auto* textLabel = new QLabel(QStringLiteral("&T.文本："), this);
    textLabel->setBuddy(text_);
    form->addRow(textLabel, text_);
    auto* faceLabel = new QLabel(QStringLiteral("&F.字体:"), this);
    faceLabel->setBuddy(face_);
    form->addRow(faceLabel, face_);
    auto* sizeLabel = new QLabel(QStringLiteral("&S.尺寸:"), this);
    sizeLabel->setBuddy(size_);
    form->addRow(sizeLabel, size_);

    auto* output = new QGroupBox(QStringLiteral("输出"), this);
    auto* radios = new QHBoxLayout(output);
    radios->addWidget(slanted_);
    radios->addWidget(level_);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    buttons->addButton(delete_, QDialogButtonBox::DestructiveRole);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Delete closes the dialog as accepted, so the caller must tell it apart by the empty text
    // that Value() then returns.
    connect(delete_, &QPushButton::clicked, this, [this] {
        deleted_ = true;
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(output);
    layout->addWidget(buttons);
}

WatermarkChoice WatermarkDialog::Value() const
{
    WatermarkChoice value;
    // An empty text marks deletion; face, size and orientation are still returned with it.
    value.text = deleted_ ? QString() : text_->currentText();
    value.face = chosenFace_;
    value.size = chosenSize_;
    value.horizontal = chosenHorizontal_;
    return value;
}

} // namespace mirel
