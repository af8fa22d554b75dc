/*
 * Edits a copy of the view's print options in a modal dialog and hands the copy back only when the
 * dialog is accepted. OK goes through accept(), which reads the check boxes and clears largePage.
 * It takes the scale from the spin box or from a paper size. The large-page button opens its own
 * dialog; on OK there it stores the request and closes the settings through QDialog::accept, so
 * its scale survives. Ticking tiled printing opens the tile dialog, which writes gaps and marks
 * into the copy at once.
 */
#include "print/print_settings_dialog.h"

#include "print/print_layout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mirel::print {

namespace {

// "平铺打印设置": the gaps and the cut marks.
bool AskTiles(PrintOptions& o, QWidget* parent)
{
    // The options given change only when this dialog is accepted; Cancel returns false and leaves
    // them as they were.
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("平铺打印设置"));
    auto* across = new QSpinBox;
    // The gaps run from 0 to 100 millimetres in each direction.
    across->setRange(0, 100);
    across->setValue(o.tileGapX);
    auto* down = new QSpinBox;
    down->setRange(0, 100);
    down->setValue(o.tileGapY);
    auto* marks = new QCheckBox(QStringLiteral("打印间隔标志"));
    marks->setChecked(o.tileMarks);
    auto* form = new QFormLayout(&d);
    form->addRow(QStringLiteral("横向:"), across);
    form->addRow(QStringLiteral("纵向:"), down);
    form->addRow(marks);
    form->addRow(new QLabel(QStringLiteral("注:平铺打印主要用于名片之类的打印。")));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    form->addRow(buttons);
    if (d.exec() != QDialog::Accepted)
        return false;
    o.tileGapX = across->value();
    o.tileGapY = down->value();
    o.tileMarks = marks->isChecked();
    return true;
}

// "特大页面打印": the mode, its count or scale, and the basis.
bool AskLarge(LargePageRequest& r, QWidget* parent)
{
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("特大页面打印"));
    auto* across = new QRadioButton(QStringLiteral("将一页内容横向扩为"));
    auto* down = new QRadioButton(QStringLiteral("将一页内容纵向扩为"));
    auto* scaled = new QRadioButton(QStringLiteral("指定打印比例为："));
    auto* acrossCount = new QSpinBox;
    acrossCount->setRange(1, 10);
    auto* downCount = new QSpinBox;
    downCount->setRange(1, 10);
    auto* scale = new QSpinBox;
    scale->setRange(10, 1000);
    scale->setValue(100);
    scale->setSuffix(QStringLiteral(" %"));
    scaled->setChecked(true);
    auto* paperBasis = new QRadioButton(QStringLiteral("打印纸页面大小"));
    auto* screenBasis = new QRadioButton(QStringLiteral("屏幕页面大小"));
    // Of the request's fields, only the basis is loaded into the controls; the mode buttons,
    // counts and scale start from the values set here.
    paperBasis->setChecked(r.paperBasis != 0);
    screenBasis->setChecked(r.paperBasis == 0);
    auto* basisGroup = new QButtonGroup(&d);
    basisGroup->addButton(paperBasis);
    basisGroup->addButton(screenBasis);
    auto* grid = new QGridLayout(&d);
    grid->addWidget(across, 0, 0);
    grid->addWidget(acrossCount, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("页打印。")), 0, 2);
    grid->addWidget(down, 1, 0);
    grid->addWidget(downCount, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("页打印。")), 1, 2);
    grid->addWidget(scaled, 2, 0);
    grid->addWidget(scale, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("扩张页面打印的基准为:")), 3, 0, 1, 3);
    grid->addWidget(paperBasis, 4, 0);
    grid->addWidget(screenBasis, 4, 1, 1, 2);
    // Editing a count or the scale checks the radio button beside it, so the value just edited is
    // the one the mode takes.
    QObject::connect(acrossCount, &QSpinBox::valueChanged, across, [across] { across->setChecked(true); });
    QObject::connect(downCount, &QSpinBox::valueChanged, down, [down] { down->setChecked(true); });
    QObject::connect(scale, &QSpinBox::valueChanged, scaled, [scaled] { scaled->setChecked(true); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    grid->addWidget(buttons, 5, 0, 1, 3);
    if (d.exec() != QDialog::Accepted)
        return false;
    // The mode follows the checked button, falling to kAtScale when neither count button is
    // checked; all three numbers are stored whatever the mode.
    r.mode = across->isChecked() ? kAcross : down->isChecked() ? kDown : kAtScale;
    r.across = acrossCount->value();
    r.down = downCount->value();
    r.scale = scale->value();
    // The basis is stored as 1 for the paper size and 0 for the screen size.
    r.paperBasis = paperBasis->isChecked() ? 1 : 0;
    return true;
}

} // namespace

PrintSettingsDialog::PrintSettingsDialog(const PrintOptions& options, int pageWidth, int pageHeight, QWidget* parent)
    : QDialog(parent)
    , options_(options)
    , pageWidth_(pageWidth)
    , pageHeight_(pageHeight)
{
    setWindowTitle(QStringLiteral("打印参数设置"));
    selected_ = new QCheckBox(QStringLiteral("打印选中对象"));
    mono_ = new QCheckBox(QStringLiteral("单色打印"));
    background_ = new QCheckBox(QStringLiteral("打印页面背景"));
    mirror_ = new QCheckBox(QStringLiteral("反片打印"));
    tiled_ = new QCheckBox(QStringLiteral("平铺打印"));
    selected_->setChecked(options.selectedOnly);
    mono_->setChecked(options.monochrome);
    background_->setChecked(options.background);
    mirror_->setChecked(options.mirror);
    tiled_->setChecked(options.tiled);
    byScale_ = new QRadioButton(QStringLiteral("打印比例:"));
    byPaper_ = new QRadioButton(QStringLiteral("按纸型缩放:"));
    // The spin box starts at 100 whatever options.scale holds, so OK with the scale button checked
    // and the spin box untouched sets the scale to 100.
    byScale_->setChecked(true);
    scale_ = new QSpinBox;
    scale_->setRange(10, 400);
    scale_->setValue(100);
    scale_->setSuffix(QStringLiteral(" %"));
    paper_ = new QComboBox;
    paper_->addItem(QStringLiteral("无缩放"));
    // Entry 0 means no scaling; entries 1 to 8 are PaperTable rows 0 to 7, which accept() reaches
    // as index minus one.
    for (int i = 0; i <= 7; ++i)
        paper_->addItem(QString::fromUtf8(PaperTable()[static_cast<size_t>(i)].label));
    largeButton_ = new QPushButton(QStringLiteral("特大页面打印"));
    // Large-page and tiled printing exclude each other, and TiledToggled keeps it so as the box
    // changes.
    largeButton_->setEnabled(!options.tiled);
    auto* setup = new QPushButton(QStringLiteral("设置打印机"));
    setup->setEnabled(false); // the print dialog that follows chooses the printer

    auto* grid = new QGridLayout(this);
    grid->addWidget(selected_, 0, 0);
    grid->addWidget(mono_, 0, 1);
    grid->addWidget(background_, 1, 0);
    grid->addWidget(mirror_, 1, 1);
    grid->addWidget(byScale_, 2, 0);
    grid->addWidget(scale_, 2, 1);
    grid->addWidget(byPaper_, 3, 0);
    grid->addWidget(paper_, 3, 1);
    grid->addWidget(tiled_, 4, 0);
    grid->addWidget(largeButton_, 4, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 5, 0, 1, 2);

    // activated fires only on the user's choice; choosing a paper switches the scale to paper
    // mode.
    connect(paper_, &QComboBox::activated, this, [this] { byPaper_->setChecked(true); });
    connect(scale_, &QSpinBox::valueChanged, this, [this] { byScale_->setChecked(true); });
    connect(tiled_, &QCheckBox::toggled, this, [this](bool on) { TiledToggled(on); });
    connect(largeButton_, &QPushButton::clicked, this, [this] { AskLargePage(); });
}

void PrintSettingsDialog::TiledToggled(bool on)
{
    // The large-page button follows the box both ways, while the tile dialog opens only when the
    // box is ticked.
    largeButton_->setEnabled(!on);
    if (on)
        AskTiles(options_, this); // Cancel keeps tiling on with the values it had
}

void PrintSettingsDialog::AskLargePage()
{
    LargePageRequest r = options_.large;
    if (!AskLarge(r, this))
        return;
    // The check boxes are read here because this path never goes through accept().
    TakeChecks();
    options_.large = r;
    options_.largePage = true;
    // This is a starting scale only; SheetPrinter replaces it with its plan's scale whenever
    // largePage is set.
    options_.scale = LargePageStartScale(r);
    // This calls the base accept and not this class's accept(), which would clear largePage and
    // overwrite the scale.
    QDialog::accept();
}

void PrintSettingsDialog::TakeChecks()
{
    options_.selectedOnly = selected_->isChecked();
    options_.monochrome = mono_->isChecked();
    options_.background = background_->isChecked();
    options_.mirror = mirror_->isChecked();
    options_.tiled = tiled_->isChecked();
}

void PrintSettingsDialog::accept()
{
    TakeChecks();
    // A plain OK always ends a large-page request made earlier.
    options_.largePage = false;
    // Paper entry k maps to PaperTable row k - 1; the third entry gives row 1. Paper mode with no
    // paper chosen falls back to 100%.
    if (byPaper_->isChecked() && paper_->currentIndex() >= 1)
        options_.scale = ScaleToPaper(paper_->currentIndex() - 1, pageWidth_, pageHeight_);
    else if (byPaper_->isChecked())
        options_.scale = 100;
    else
        options_.scale = scale_->value();
    QDialog::accept();
}

bool RunPrintSettings(PrintOptions& options, int pageWidth, int pageHeight, QWidget* parent)
{
    // The dialog works on a copy; options is written back only on OK, together with any changes
    // the tile dialog made.
    PrintSettingsDialog dialog(options, pageWidth, pageHeight, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.Options();
    return true;
}

} // namespace mirel::print
