/*
 * Edits a CSeal in place. Every control's change signal calls the matching CSeal setter with view_
 * and then Changed, which re-renders the preview. Each dialog row is filled from the seal before
 * any signal is connected, so building the dialog writes nothing back. The bottom-text rows
 * collapse all of their controls into a single apply step. Nothing in this file restores the seal
 * when 关闭 rejects the dialog. The password helpers at the end loop until an entry is cancelled,
 * cleared or valid. A runner installed with SetSealPasswordRunner replaces the dialog.
 */
#include "view/dialogs/seal_dialog.h"

#include "graphics/seals.h"
#include "model/font_size.h"
#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "render/page_renderer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mirel {

namespace {

// Used both as the entry fields' maximum length and as the truncation limit in AskNewSealPassword.
constexpr int kMaxPasswordChars = 20;

QString FromGbk(const std::string& gbk)
{
    return GbkToQString(gbk);
}

// The faces documents name first, then the installed families.
QStringList FaceNames()
{
    // The fixed names come first. Installed families are appended only when absent, so each face
    // appears once.
    QStringList faces { QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋"),
        QStringLiteral("隶书") };
    for (const QString& f : QFontDatabase::families())
        if (!faces.contains(f))
            faces << f;
    return faces;
}

QComboBox* FaceBox(const std::string& current)
{
    auto* box = new QComboBox;
    // Being editable lets the box show, and accept, a face that is in neither list.
    box->setEditable(true);
    box->addItems(FaceNames());
    box->setCurrentText(FromGbk(current));
    return box;
}

// The Chinese sizes, then the point sizes up to 72.
QComboBox* SizeBox(int sizeCode)
{
    auto* box = new QComboBox;
    // The item data holds sizeCode, so findData and currentData work in codes. Only codes up to 72
    // are offered.
    for (const FontSizeChoice& c : FontSizeChoices())
        if (c.sizeCode <= 72)
            box->addItem(QString::fromUtf8(c.name), c.sizeCode);
    const int at = box->findData(NormaliseSizeCode(sizeCode));
    // An unknown code falls back to the item with code -9. If that item is missing too, the index
    // is -1 and the box shows no selection.
    box->setCurrentIndex(at >= 0 ? at : box->findData(-9));
    return box;
}

QSpinBox* Spin(int low, int high, int value)
{
    auto* spin = new QSpinBox;
    spin->setRange(low, high);
    // Example: Spin(10, 5000, 3) shows 10.
    spin->setValue(std::clamp(value, low, high));
    return spin;
}

std::function<SealPasswordEntry()>& PasswordRunner()
{
    // Empty by default, so AskNewSealPassword shows RunSealPasswordDialog.
    static std::function<SealPasswordEntry()> runner;
    return runner;
}

} // namespace

SealDialog::SealDialog(CSeal& seal, ViewContext* view, QWidget* parent)
    : QDialog(parent)
    , seal_(seal)
    , view_(view)
{
    setWindowTitle(QStringLiteral("定制印章"));
    setObjectName(QStringLiteral("MIREL_IDD_SEAL_DLG"));
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left);

    preview_ = new QLabel;
    preview_->setMinimumSize(200, 200);
    preview_->setAlignment(Qt::AlignCenter);
    left->addWidget(preview_);
    left->addWidget(MakeLine(0, QStringLiteral("上绕文字")));

    auto* ring = new QGroupBox(QStringLiteral("外圆"));
    auto* ringGrid = new QGridLayout(ring);
    ringRadius_ = Spin(10, 5000, seal.RingRadius());
    ringStyle_ = new QComboBox;
    // An unknown stored style makes findData return -1, and max(0, …) then selects 实线. The seal
    // keeps its code until the user picks another style, because the signal is not connected yet.
    static const std::pair<const char*, int> kStyles[] = { { "实线", 0 }, { "虚线", 1 }, { "点线", 2 }, { "点划线", 3 },
        { "双点划线", 4 }, { "两像素实线", 100 }, { "三像素实线", 101 }, { "外粗内细", 104 } };
    for (const auto& [name, code] : kStyles)
        ringStyle_->addItem(QString::fromUtf8(name), code);
    ringStyle_->setCurrentIndex(std::max(0, ringStyle_->findData(seal.RingLineStyle())));
    ringGrid->addWidget(new QLabel(QStringLiteral("半径")), 0, 0);
    ringGrid->addWidget(ringRadius_, 0, 1);
    ringGrid->addWidget(new QLabel(QStringLiteral("线型")), 0, 2);
    ringGrid->addWidget(ringStyle_, 0, 3);
    left->addWidget(ring);

    auto* star = new QGroupBox(QStringLiteral("五角星"));
    auto* starRow = new QHBoxLayout(star);
    starRadius_ = Spin(1, 5000, seal.StarRadius());
    starShown_ = new QCheckBox(QStringLiteral("显示五角星"));
    starShown_->setChecked(seal.HasStar());
    starRow->addWidget(new QLabel(QStringLiteral("半径")));
    starRow->addWidget(starRadius_);
    starRow->addWidget(starShown_);
    left->addWidget(star);

    auto* row = new QHBoxLayout;
    color_ = new QPushButton(QStringLiteral("印章颜色"));
    password_ = new QPushButton(QStringLiteral("设置印章密码"));
    row->addWidget(color_);
    row->addWidget(password_);
    left->addLayout(row);
    mark_ = new QLabel(QStringLiteral("本印章防伪标识为: %1").arg(seal.MarkNumber()));
    mark_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    left->addWidget(mark_);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"));
    auto* close = new QPushButton(QStringLiteral("关闭"));
    more_ = new QPushButton(QStringLiteral("其它>>"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    buttons->addWidget(more_);
    left->addLayout(buttons);

    right_ = new QWidget;
    auto* rightColumn = new QVBoxLayout(right_);
    rightColumn->addWidget(MakeLine(1, QStringLiteral("下绕文字")));
    rightColumn->addWidget(MakeBottom(0, QStringLiteral("底额文字1")));
    rightColumn->addWidget(MakeBottom(1, QStringLiteral("底额文字2")));
    outer->addWidget(right_);
    // The second column starts hidden. 其它>> toggles it, and adjustSize resizes the dialog to fit.
    right_->hide();

    // All connections are made after every control holds the seal's values, so initial setValue
    // calls do not reach the seal.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(more_, &QPushButton::clicked, this, [this] {
        right_->setVisible(!right_->isVisible());
        more_->setText(right_->isVisible() ? QStringLiteral("<<其它") : QStringLiteral("其它>>"));
        adjustSize();
    });
    connect(ringRadius_, &QSpinBox::valueChanged, this, [this](int v) {
        seal_.SetRingRadius(view_, v);
        Changed();
    });
    connect(ringStyle_, &QComboBox::currentIndexChanged, this, [this] {
        seal_.SetRingLineStyle(view_, ringStyle_->currentData().toInt());
        Changed();
    });
    connect(starRadius_, &QSpinBox::valueChanged, this, [this](int v) {
        seal_.SetStarRadius(view_, v);
        Changed();
    });
    // After the star is shown, the box's radius is sent again, so the shown star uses the value in
    // the box.
    connect(starShown_, &QCheckBox::toggled, this, [this](bool on) {
        seal_.ShowStar(view_, on);
        if (on)
            seal_.SetStarRadius(view_, starRadius_->value());
        Changed();
    });
    connect(color_, &QPushButton::clicked, this, [this] {
        // No value means the colour dialog was cancelled, and then nothing changes.
        if (const std::optional<uint32_t> c = CurrentPrompt().AskColor("印章颜色", seal_.SealColor())) {
            seal_.SetSealColor(view_, *c);
            Changed();
        }
    });
    // nullopt leaves the password unchanged. An empty string, from 清除密码, is passed on to
    // SetEditPassword. No preview refresh follows.
    connect(password_, &QPushButton::clicked, this, [this] {
        if (const std::optional<std::string> pw = AskNewSealPassword(this))
            seal_.SetEditPassword(*pw);
    });
    RefreshPreview();
}

QGroupBox* SealDialog::MakeLine(int i, const QString& title)
{
    const auto line = static_cast<CSeal::Line>(i);
    // lines_[i] is a member, so the &c captured below stays valid for the dialog's lifetime.
    LineControls& c = lines_[i];
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    c.text = new QLineEdit(FromGbk(seal_.LineText(line)));
    c.face = FaceBox(seal_.LineFace(line));
    c.size = SizeBox(seal_.LineSize(line));
    c.bold = new QCheckBox(QStringLiteral("加粗"));
    // Any weight of 600 or more shows as bold. Toggling writes exactly 700 or 400.
    c.bold->setChecked(seal_.LineWeight(line) >= 600);
    c.scale = Spin(30, 300, seal_.LineScale(line));
    // The step is kept in tenths of a degree and shown in whole degrees. Example: 125 shows 12,
    // and any later edit writes back a multiple of 10.
    c.step = Spin(0, 360, seal_.Step(line) / 10);
    c.radius = Spin(1, 999999, seal_.Radius(line));
    grid->addWidget(new QLabel(QStringLiteral("文字")), 0, 0);
    grid->addWidget(c.text, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("字体")), 1, 0);
    grid->addWidget(c.face, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("字号")), 1, 2);
    grid->addWidget(c.size, 1, 3);
    grid->addWidget(c.bold, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("字型 %")), 2, 2);
    grid->addWidget(c.scale, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("间距 度")), 3, 0);
    grid->addWidget(c.step, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("环绕半径")), 3, 2);
    grid->addWidget(c.radius, 3, 3);
    connect(c.text, &QLineEdit::textChanged, this, [this, line](const QString& t) {
        seal_.SetLineText(view_, line, QStringToGbk(t));
        Changed();
    });
    connect(c.face, &QComboBox::currentTextChanged, this, [this, line](const QString& f) {
        // An empty face text, as happens while the edit is cleared, is not written, but the
        // preview is still refreshed.
        if (!f.isEmpty())
            seal_.SetLineFace(view_, line, QStringToGbk(f));
        Changed();
    });
    connect(c.size, &QComboBox::currentIndexChanged, this, [this, line, &c] {
        seal_.SetLineSize(view_, line, c.size->currentData().toInt());
        Changed();
    });
    connect(c.bold, &QCheckBox::toggled, this, [this, line](bool on) {
        seal_.SetLineWeight(view_, line, on ? 700 : 400);
        Changed();
    });
    connect(c.scale, &QSpinBox::valueChanged, this, [this, line](int v) {
        seal_.SetLineScale(view_, line, v);
        Changed();
    });
    connect(c.step, &QSpinBox::valueChanged, this, [this, line](int v) {
        seal_.SetStep(view_, line, v * 10);
        Changed();
    });
    connect(c.radius, &QSpinBox::valueChanged, this, [this, line](int v) {
        seal_.SetRadius(view_, line, v);
        Changed();
    });
    return group;
}

QGroupBox* SealDialog::MakeBottom(int i, const QString& title)
{
    // Bottom texts are numbered 1 and 2 in CSeal, while bottoms_ is indexed 0 and 1.
    const int which = i + 1;
    BottomControls& c = bottoms_[i];
    const CTextFrame* box = seal_.BottomText(which);
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    c.text = new QLineEdit(FromGbk(seal_.BottomTextOf(which)));
    // With no text frame yet, the row shows fallback values: a face given as GBK bytes (FaceBox
    // converts from GBK), size code -9 and a top 130 above the rect's height.
    c.face = FaceBox(box ? box->GetFaceName() : std::string("\xCB\xCE\xCC\xE5"));
    c.size = SizeBox(box ? box->GetFontSize() : -9);
    c.bold = new QCheckBox(QStringLiteral("加粗"));
    c.bold->setChecked(box && box->GetWeight() >= 600);
    c.top = Spin(-5000, 5000, box ? box->GetTop() : seal_.GetRect().Height() - 130);
    c.elongated = new QCheckBox(QStringLiteral("长型"));
    // Only a horizontal scale of exactly 80 counts as elongated.
    c.elongated->setChecked(box && box->GetHorzScale() == 80);
    grid->addWidget(new QLabel(QStringLiteral("文字")), 0, 0);
    grid->addWidget(c.text, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("字体")), 1, 0);
    grid->addWidget(c.face, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("字号")), 1, 2);
    grid->addWidget(c.size, 1, 3);
    grid->addWidget(c.bold, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("位置")), 2, 2);
    grid->addWidget(c.top, 2, 3);
    grid->addWidget(c.elongated, 3, 0);
    // Everything the controls say goes to the text box (made anew when
    // the text comes back after being cleared).
    auto apply = [this, which, &c] {
        // had records whether a frame existed before the text was written. It decides below
        // whether the top must be forced.
        const bool had = seal_.BottomText(which) != nullptr;
        seal_.SetBottomText(view_, which, QStringToGbk(c.text->text()));
        // When SetBottomText leaves no frame, only the preview is refreshed.
        if (seal_.BottomText(which)) {
            seal_.SetBottomFont(view_, which, QStringToGbk(c.face->currentText()), c.size->currentData().toInt(),
                c.bold->isChecked() ? 700 : 400);
            // A frame that already existed always takes the box's top. A frame just created keeps
            // its own top unless the box differs from it.
            if (had || c.top->value() != seal_.BottomText(which)->GetTop())
                seal_.SetBottomTop(view_, which, c.top->value());
            seal_.SetBottomElongated(view_, which, c.elongated->isChecked());
        }
        Changed();
    };
    connect(c.text, &QLineEdit::textChanged, this, apply);
    connect(c.face, &QComboBox::currentTextChanged, this, apply);
    connect(c.size, &QComboBox::currentIndexChanged, this, apply);
    connect(c.bold, &QCheckBox::toggled, this, apply);
    connect(c.top, &QSpinBox::valueChanged, this, apply);
    connect(c.elongated, &QCheckBox::toggled, this, apply);
    return group;
}

void SealDialog::Changed()
{
    // Every edit ends here, so the preview always follows the seal.
    RefreshPreview();
}

void SealDialog::RefreshPreview()
{
    // Renders only this seal. A null image leaves the previous preview in place.
    const QImage image = RenderObjectsImage({ &seal_ }, 96);
    if (image.isNull())
        return;
    // Scaled to fit 200×200 while keeping its aspect ratio, matching the label's minimum size.
    preview_->setPixmap(QPixmap::fromImage(image.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

SealPasswordEntry RunSealPasswordDialog(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("设置印章密码"));
    auto* grid = new QGridLayout(&dialog);
    auto* first = new QLineEdit;
    auto* again = new QLineEdit;
    for (QLineEdit* e : { first, again }) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(kMaxPasswordChars);
    }
    grid->addWidget(new QLabel(QStringLiteral("&N.新密码:")), 0, 0);
    grid->addWidget(first, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("&C.确认新密码:")), 1, 0);
    grid->addWidget(again, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("印章密码只防随手修改和复制，不是加密。")), 2, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* clear = buttons->addButton(QStringLiteral("清除密码"), QDialogButtonBox::ResetRole);
    grid->addWidget(buttons, 3, 0, 1, 2);
    SealPasswordEntry entry;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // 清除密码 accepts the dialog, so exec returns Accepted. The Clear check below then comes before
    // the fields are read. The lambda captures entry and dialog by reference, and both outlive
    // exec.
    QObject::connect(clear, &QPushButton::clicked, &dialog, [&] {
        entry.action = SealPasswordEntry::Action::Clear;
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    if (entry.action == SealPasswordEntry::Action::Clear)
        return entry;
    entry.action = SealPasswordEntry::Action::Set;
    // Kept as UTF-8 here. AskNewSealPassword converts the password to GBK.
    entry.password = first->text().toStdString();
    entry.confirmation = again->text().toStdString();
    return entry;
}

void SetSealPasswordRunner(std::function<SealPasswordEntry()> runner)
{
    // Each later AskNewSealPassword calls this instead of the dialog. An empty function brings the
    // dialog back.
    PasswordRunner() = std::move(runner);
}

std::optional<std::string> AskNewSealPassword(QWidget* parent)
{
    for (;;) {
        // The runner is checked on every pass, so a rejected entry asks again through the same
        // source.
        const SealPasswordEntry entry = PasswordRunner() ? PasswordRunner()() : RunSealPasswordDialog(parent);
        switch (entry.action) {
        case SealPasswordEntry::Action::Cancel:
            return std::nullopt;
        case SealPasswordEntry::Action::Clear:
            // An empty string means clear, which is distinct from nullopt for cancel.
            return std::string();
        case SealPasswordEntry::Action::Set:
            break;
        }
        // An empty password and a mismatched confirmation both show an error and ask again.
        if (entry.password.empty()) {
            ShowComponentMessage(Message(41666), PromptIcon::Error);
            continue;
        }
        if (entry.password != entry.confirmation) {
            ShowComponentMessage(Message(41511), PromptIcon::Error);
            continue;
        }
        // At most 20 characters, as the dialog's entries hold.
        const QString text = QString::fromStdString(entry.password).left(kMaxPasswordChars);
        return QStringToGbk(text);
    }
}

} // namespace mirel
