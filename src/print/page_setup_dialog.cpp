/*
 * Builds the page-setup dialog from PageSetupValues and reads the values back. SetValues fills
 * every control while filling_ is set, so sizes set by the program do not switch the paper list to
 * the custom entry. Values reads the controls into a new struct. The preview widget pulls Values()
 * and background_ through callbacks each time it paints. Colours are kept outside the controls as
 * 0x00BBGGRR integers. accept checks each spin box against the limits stored on it before closing.
 * RunPageSetup opens the dialog with the form's current values and passes the result to
 * ApplyPageSetup.
 */
#include "print/page_setup_dialog.h"

#include "model/work_form.h"
#include "print/print_layout.h"
#include "surface/colorref.h"
#include "view/page/work_form_view.h"
#include "view/tools/draw_tools.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

namespace mirel::print {

namespace {

// Red sits in the low byte and blue in bits 16 to 23, so 0x0000FF is red. The top byte is ignored,
// which would turn 0xFF000000 into black, so callers map that value to white first.
QColor ToQColor(uint32_t ref)
{
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

// The inverse of ToQColor, with alpha dropped. A picked colour therefore never has a top byte and
// can never equal 0xFF000000.
uint32_t Ref(const QColor& c)
{
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

// The limits are stored as the "low" and "high" properties, which accept reads back. Values
// outside them are still allowed to be typed.
QSpinBox* Spin(int low, int high)
{
    auto* s = new QSpinBox;
    // The box takes any number; OK refuses one outside the limits.
    s->setRange(-99999, 99999);
    s->setProperty("low", low);
    s->setProperty("high", high);
    s->setSuffix(QStringLiteral(" 毫米"));
    return s;
}

// The paper's proportions, filled with the background and divided into
// the columns.
class PaperPreview : public QWidget {
public:
    std::function<PageSetupValues()> values;
    std::function<uint32_t()> background;
    PaperPreview() { setMinimumSize(160, 200); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PageSetupValues v = values();
        QPainter p(this);
        const QRect box = rect().adjusted(15, 20, -15, -15);
        // Width and height are swapped for landscape. The minimum of 1 keeps a zero or negative
        // entry from dividing by zero.
        double w = std::max(1, v.orientation == 2 ? v.heightMm : v.widthMm);
        double h = std::max(1, v.orientation == 2 ? v.widthMm : v.heightMm);
        QRectF paper;
        // Example: portrait A4 has h/w = 297/210 ≈ 1.414, so with a box 165 high the paper is
        // drawn about 116.7 wide. Wide paper is fitted to the box's width instead.
        if (h / w >= 1)
            paper = QRectF(0, 0, box.height() / (h / w), box.height());
        else
            paper = QRectF(0, 0, box.width(), box.width() * (h / w));
        paper.moveCenter(QRectF(box).center());
        const uint32_t bg = background();
        p.fillRect(paper, bg == 0xFF000000u ? QColor(Qt::white) : ToQColor(bg));
        p.setPen(QColor(0, 0, 0));
        p.drawRect(paper);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        // Out-of-range counts are clamped to 1 to 5. n columns get n - 1 evenly spaced dividers,
        // and the gap is not drawn.
        const int n = std::clamp(v.columnCount, 1, 5);
        for (int i = 1; i < n; ++i) {
            const double x = paper.left() + paper.width() * i / n;
            p.drawLine(QPointF(x, paper.top()), QPointF(x, paper.bottom()));
        }
    }
};

} // namespace

PageSetupDialog::PageSetupDialog(const PageSetupValues& values, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("页面设置"));
    paper_ = new QComboBox;
    // The list follows PaperTable's order, so entry i is PaperTable()[i] in PaperChosen.
    for (const PaperSize& p : PaperTable())
        paper_->addItem(QString::fromUtf8(p.label));
    width_ = Spin(10, 9999);
    height_ = Spin(10, 9999);
    portrait_ = new QRadioButton(QStringLiteral("&V.纵向"));
    landscape_ = new QRadioButton(QStringLiteral("&H.横向"));
    top_ = Spin(0, 50);
    bottom_ = Spin(0, 50);
    left_ = Spin(0, 50);
    right_ = Spin(0, 50);
    head_ = Spin(0, 100);
    foot_ = Spin(0, 100);
    columns_ = Spin(1, 5);
    // The column count is a plain number, so the millimetre suffix is removed.
    columns_->setSuffix({});
    gap_ = Spin(0, 50);
    rowLine_ = new QCheckBox(QStringLiteral("绘制行线"));
    color_ = new QPushButton(QStringLiteral("&Y.颜色"));
    lineColor_ = new QPushButton(QStringLiteral("行线颜色"));
    preset_ = new QPushButton(QString::fromUtf8(kOfficialPresetName));
    auto* preview = new PaperPreview;
    // The callbacks capture this. The preview is parented to the dialog through its layout and
    // lives no longer than the dialog.
    preview->values = [this] { return Values(); };
    preview->background = [this] { return background_; };
    preview_ = preview;

    auto* paperBox = new QGroupBox(QStringLiteral("纸张"));
    auto* paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("纸型:"), paper_);
    paperForm->addRow(QStringLiteral("宽度:"), width_);
    paperForm->addRow(QStringLiteral("高度:"), height_);
    auto* orient = new QHBoxLayout;
    orient->addWidget(portrait_);
    orient->addWidget(landscape_);
    paperForm->addRow(QStringLiteral("方向:"), orient);

    auto* marginBox = new QGroupBox(QStringLiteral("页边距"));
    auto* margins = new QFormLayout(marginBox);
    margins->addRow(QStringLiteral("上:"), top_);
    margins->addRow(QStringLiteral("下:"), bottom_);
    margins->addRow(QStringLiteral("左:"), left_);
    margins->addRow(QStringLiteral("右:"), right_);
    margins->addRow(QStringLiteral("页眉:"), head_);
    margins->addRow(QStringLiteral("页脚:"), foot_);

    auto* textBox = new QGroupBox(QStringLiteral("正文"));
    auto* text = new QFormLayout(textBox);
    text->addRow(QStringLiteral("分栏:"), columns_);
    text->addRow(QStringLiteral("栏间距:"), gap_);
    text->addRow(rowLine_, lineColor_);
    text->addRow(QStringLiteral("背景:"), color_);

    auto* previewBox = new QGroupBox(QStringLiteral("预览"));
    auto* pv = new QVBoxLayout(previewBox);
    pv->addWidget(preview_);
    pv->addWidget(preset_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(paperBox, 0, 0);
    grid->addWidget(marginBox, 1, 0);
    grid->addWidget(textBox, 0, 1);
    grid->addWidget(previewBox, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);

    // Filled before any signal is connected, so the first fill triggers neither SizeEdited nor the
    // preview handlers.
    SetValues(values);
    // activated is emitted only for a user's choice, not for setCurrentIndex, so filling the list
    // does not call PaperChosen.
    connect(paper_, &QComboBox::activated, this, [this](int i) { PaperChosen(i); });
    for (QSpinBox* s : { width_, height_ })
        connect(s, &QSpinBox::valueChanged, this, [this] { SizeEdited(); });
    for (QSpinBox* s : { top_, bottom_, left_, right_, head_, foot_, columns_, gap_ })
        connect(s, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
    for (QRadioButton* r : { portrait_, landscape_ })
        connect(r, &QRadioButton::toggled, this, [this] { UpdatePreview(); });
    connect(color_, &QPushButton::clicked, this, [this] {
        // The colour dialog opens on white when the background is 0xFF000000. Cancelling gives an
        // invalid colour and keeps the old value.
        const QColor c = QColorDialog::getColor(background_ == 0xFF000000u ? QColor(Qt::white) : ToQColor(background_), this);
        if (c.isValid()) {
            background_ = Ref(c);
            UpdatePreview();
        }
    });
    connect(lineColor_, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(ToQColor(rowLineColor_), this);
        if (c.isValid())
            rowLineColor_ = Ref(c);
    });
    // The preset replaces the paper, orientation and margins. It keeps the colours, the ruling
    // line, the columns (at least one) and the gap. Header and footer distances take the struct's
    // defaults.
    connect(preset_, &QPushButton::clicked, this, [this] {
        PageSetupValues v = OfficialDocumentPreset();
        const PageSetupValues now = Values();
        v.backgroundColor = now.backgroundColor;
        v.rowLine = now.rowLine;
        v.rowLineColor = now.rowLineColor;
        v.columnCount = std::max(1, now.columnCount);
        v.columnGap = now.columnGap;
        SetValues(v);
    });
}

void PageSetupDialog::SetValues(const PageSetupValues& v)
{
    // Set while width and height change, so SizeEdited leaves the paper list alone. The list index
    // is then taken from PaperIndexOf.
    filling_ = true;
    width_->setValue(v.widthMm);
    height_->setValue(v.heightMm);
    (v.orientation == 2 ? landscape_ : portrait_)->setChecked(true);
    top_->setValue(v.marginTop);
    bottom_->setValue(v.marginBottom);
    left_->setValue(v.marginLeft);
    right_->setValue(v.marginRight);
    head_->setValue(v.headMargin);
    foot_->setValue(v.footMargin);
    columns_->setValue(v.columnCount);
    gap_->setValue(v.columnGap);
    rowLine_->setChecked(v.rowLine);
    background_ = v.backgroundColor;
    rowLineColor_ = v.rowLineColor;
    paper_->setCurrentIndex(PaperIndexOf(v.widthMm, v.heightMm));
    filling_ = false;
    // Repaints once, after all the controls are set.
    UpdatePreview();
}

PageSetupValues PageSetupDialog::Values() const
{
    PageSetupValues v;
    v.widthMm = width_->value();
    v.heightMm = height_->value();
    v.orientation = landscape_->isChecked() ? 2 : 1;
    v.marginTop = top_->value();
    v.marginBottom = bottom_->value();
    v.marginLeft = left_->value();
    v.marginRight = right_->value();
    v.headMargin = head_->value();
    v.footMargin = foot_->value();
    v.columnCount = columns_->value();
    v.columnGap = gap_->value();
    v.rowLine = rowLine_->isChecked();
    v.rowLineColor = rowLineColor_;
    v.backgroundColor = background_;
    return v;
}

void PageSetupDialog::PaperChosen(int index)
{
    // An index outside the table leaves the sizes unchanged.
    if (index < 0 || index >= kPaperCount)
        return;
    const PaperSize& p = PaperTable()[static_cast<size_t>(index)];
    // Guards the two size changes so they are not taken as a custom size.
    filling_ = true;
    width_->setValue(p.widthMm);
    height_->setValue(p.heightMm);
    filling_ = false;
    UpdatePreview();
}

void PageSetupDialog::SizeEdited()
{
    // A size the user edits moves the paper list to the custom entry. Sizes set from a paper
    // choice or from SetValues do not.
    if (!filling_)
        paper_->setCurrentIndex(kCustomPaper);
    UpdatePreview();
}

void PageSetupDialog::UpdatePreview()
{
    if (preview_)
        preview_->update();
}

void PageSetupDialog::accept()
{
    // A value outside its limits keeps the dialog open on that field.
    for (QSpinBox* s : { width_, height_, top_, bottom_, left_, right_, head_, foot_, columns_, gap_ }) {
        const int low = s->property("low").toInt(), high = s->property("high").toInt();
        if (s->value() < low || s->value() > high) {
            QMessageBox::warning(this, windowTitle(), QStringLiteral("请输入 %1 到 %2 之间的整数。").arg(low).arg(high));
            s->setFocus();
            s->selectAll();
            return;
        }
    }
    QDialog::accept();
}

bool RunPageSetup(CTableView& view)
{
    const CWorkForm* wf = view.GetWorkForm();
    // Protection refuses before the dialog is shown.
    if (!wf || ProtectionOf(view) != 0)
        return false;
    PageSetupDialog dialog(ReadPageSetup(*wf), &view);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // ApplyPageSetup can still refuse, for example when fewer columns are asked for than page 0
    // already has.
    return ApplyPageSetup(view, dialog.Values());
}

} // namespace mirel::print
