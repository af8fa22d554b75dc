/*
 * Edits a work form's page numbering and previews it on two miniature pages. NumberingOf and
 * SetNumbering copy the five numbering fields between a CWorkForm and a PageNumbering value. The
 * preview keeps its own sample work form with the document's page size and margins, applies each
 * setting to it and draws pages 1 and 2 from its number texts and places. The dialog fills its
 * controls from the stored numbering, and every change runs Changed(), which enables the controls
 * and passes Value() to the preview; the caller reads Value() after OK.
 */
#include "view/dialogs/page_number_dialog.h"

#include "platform/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace mirel {

namespace {

// The format and position counts match the two name lists and bound the stored codes when they are
// shown.
constexpr int kFormats = 8;   // 0 none … 7 "— 1 —"
constexpr int kPositions = 10; // 0 … 9

} // namespace

PageNumbering NumberingOf(const CWorkForm& wf)
{
    return { wf.pageNumberFormat, wf.pageNumberPosition, wf.pageNumberStart, wf.firstPageUnnumbered,
        wf.showPageTotal };
}

void SetNumbering(CWorkForm& wf, const PageNumbering& n)
{
    wf.pageNumberFormat = n.format;
    wf.pageNumberPosition = n.position;
    wf.pageNumberStart = n.start;
    wf.firstPageUnnumbered = n.firstPageUnnumbered;
    wf.showPageTotal = n.showPageTotal;
}

// ---------------------------------------------------------------- preview

PageNumberPreview::PageNumberPreview(const CWorkForm& wf, QWidget* parent)
    : QWidget(parent)
    , sample_(std::make_unique<CWorkForm>())
    , pageCount_(wf.PageCount())
{
    CWorkForm& s = *sample_;
    s.pageWidth = wf.pageWidth;
    s.pageHeight = wf.pageHeight;
    s.marginLeft = wf.marginLeft;
    s.marginTop = wf.marginTop;
    s.marginRight = wf.marginRight;
    s.marginBottom = wf.marginBottom;
    s.headMargin = wf.headMargin;
    s.footMargin = wf.footMargin;
    mirel::SetNumbering(s, NumberingOf(wf));
    s.AddPage(); // pages 1 and 2
    setMinimumSize(260, 180);
}

PageNumberPreview::~PageNumberPreview() = default;

void PageNumberPreview::SetNumbering(const PageNumbering& n)
{
    mirel::SetNumbering(*sample_, n);
    // The total counts the document's pages: the sample holds as many
    // while the total is shown.
    const int pages = n.showPageTotal ? std::max(2, pageCount_) : 2;
    while (sample_->PageCount() < pages)
        sample_->AddPage();
    while (sample_->PageCount() > pages)
        sample_->DeletePage(sample_->GetPage(sample_->PageCount() - 1), true);
    update();
}

void PageNumberPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setRenderHint(QPainter::Antialiasing);
    // Two pages side by side, with room around them for numbers in the
    // side margins.
    const CWorkForm& wf = *sample_;
    // Clamping to 1 keeps an empty page setup from dividing by zero in the scale.
    const double pageW = std::max(1, wf.pageWidth), pageH = std::max(1, wf.pageHeight);
    const double gap = 16;
    // Three gaps across (both sides and between the pages) and two gaps down. For a 300×210 widget
    // and a 2100×2970 page, the widths give 0.06 and the heights about 0.0599, so the smaller,
    // about 0.0599, is used.
    const double scale = std::min((width() - 3 * gap) / (2 * pageW), (height() - 2 * gap) / pageH);
    const double top = (height() - pageH * scale) / 2;
    // Centres the two pages and the gap between them across the widget.
    const double left0 = (width() - 2 * pageW * scale - gap) / 2;
    const mirel::Rect content = wf.GetContentRect();
    for (int i = 0; i < 2; ++i) {
        const double left = left0 + i * (pageW * scale + gap);
        auto toWidget = [&](int x, int y) { return QPointF(left + x * scale, top + y * scale); };
        const QRectF paper(toWidget(0, 0), toWidget(wf.pageWidth, wf.pageHeight));
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
        p.setBrush(Qt::white);
        p.drawRect(paper);
        // The text area as grey lines.
        p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1));
        const QRectF text(toWidget(content.left, content.top), toWidget(content.right, content.bottom));
        // Lines every 6 pixels inside the content rectangle stand in for text.
        for (double y = text.top() + 4; y < text.bottom() - 2; y += 6)
            p.drawLine(QPointF(text.left(), y), QPointF(text.right(), y));
        const QString number = QString::fromStdString(wf.PageNumberText(i));
        // A page the settings give no number text is drawn without a number.
        if (number.isEmpty())
            continue;
        // PageNumberRect sets the alignment: 0 left, 2 right, anything else centred.
        int alignment = 1;
        const mirel::Rect at = wf.PageNumberRect(i, &alignment);
        QRectF box(toWidget(at.left, at.top), toWidget(at.right, at.bottom));
        QFont font = p.font();
        // The size follows the scale but never drops below 9 pixels, so the number stays legible
        // in small previews.
        font.setPixelSize(std::max(9, static_cast<int>(120 * scale)));
        p.setFont(font);
        p.setPen(QColor(0xC0, 0x20, 0x20));
        const Qt::Alignment horizontal = alignment == 0 ? Qt::AlignLeft : alignment == 2 ? Qt::AlignRight : Qt::AlignHCenter;
        // Widened so that the miniature's number is never cut.
        box.adjust(-40, -4, 40, 4);
        // The widening is undone on the aligned side, so a left- or right-aligned number still
        // starts at its true edge and grows only outward.
        if (alignment == 0)
            box.setLeft(box.left() + 40);
        else if (alignment == 2)
            box.setRight(box.right() - 40);
        p.drawText(box, horizontal | Qt::AlignVCenter | Qt::TextDontClip, number);
    }
}

// ---------------------------------------------------------------- dialog

QStringList PageNumberDialog::FormatNames()
{
    // The names of formats 0 … 6 come from the string table, "|" between them.
    QStringList names = QString::fromUtf8(Message(41564)).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // Format 7 is added after the table's names, so list indices stay equal to format codes as
    // long as the table gives exactly the seven names 0 … 6.
    names << QStringLiteral("— 1 —");
    return names;
}

QStringList PageNumberDialog::PositionNames()
{
    // The order is the order of the position codes, so an entry's index is the code stored.
    return { QStringLiteral("顶端靠左"), QStringLiteral("顶端居中"), QStringLiteral("顶端靠右"),
        QStringLiteral("底端靠左"), QStringLiteral("底端居中"), QStringLiteral("底端靠右"),
        QStringLiteral("右边距中部"), QStringLiteral("左边距中部"), QStringLiteral("外侧边距（单页右、双页左）"),
        QStringLiteral("底端外侧（公文：单页右、双页左）") };
}

PageNumberDialog::PageNumberDialog(const CWorkForm& wf, QWidget* parent)
    : QDialog(parent)
{
    const PageNumbering kept = NumberingOf(wf);
    setWindowTitle(QStringLiteral("页号"));
    format_ = new QComboBox(this);
    format_->addItems(FormatNames());
    // Stored codes outside the lists are clamped to their nearest entry instead of leaving the
    // list with no selection.
    format_->setCurrentIndex(std::clamp(kept.format, 0, kFormats - 1));
    position_ = new QComboBox(this);
    position_->addItems(PositionNames());
    position_->setCurrentIndex(std::clamp(kept.position, 0, kPositions - 1));
    start_ = new QSpinBox(this);
    start_->setRange(-9999, 99999);
    start_->setValue(kept.start);
    firstPage_ = new QCheckBox(QStringLiteral("首页不显示页号(&U)"), this);
    firstPage_->setChecked(kept.firstPageUnnumbered != 0);
    total_ = new QCheckBox(QStringLiteral("显示总页数(&T)"), this);
    total_->setChecked(kept.showPageTotal != 0);
    preview_ = new PageNumberPreview(wf, this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("格式(&F):"), format_);
    form->addRow(QStringLiteral("位置(&P):"), position_);
    form->addRow(QStringLiteral("起始页号(&S):"), start_);
    form->addRow(firstPage_);
    form->addRow(total_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* columns = new QHBoxLayout;
    columns->addLayout(form);
    columns->addWidget(preview_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    // The signals are connected only after every control holds its stored value, so setting them
    // up never triggers Changed(); the explicit call below then sets the enabled state and the
    // preview once.
    connect(format_, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(position_, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(start_, &QSpinBox::valueChanged, this, [this] { Changed(); });
    connect(firstPage_, &QCheckBox::toggled, this, [this] { Changed(); });
    connect(total_, &QCheckBox::toggled, this, [this] { Changed(); });
    Changed();
}

PageNumbering PageNumberDialog::Value() const
{
    PageNumbering n;
    // Indices are stored directly as codes, which relies on both lists being in code order.
    n.format = format_->currentIndex();
    n.position = position_->currentIndex();
    n.start = start_->value();
    n.firstPageUnnumbered = firstPage_->isChecked() ? 1 : 0;
    n.showPageTotal = total_->isChecked() ? 1 : 0;
    return n;
}

void PageNumberDialog::Changed()
{
    // Without a number there is nothing to place.
    const bool shown = format_->currentIndex() != 0;
    // Disabled controls keep their values, and Value() still returns them with format 0.
    for (QWidget* w : std::initializer_list<QWidget*> { position_, start_, firstPage_, total_ })
        w->setEnabled(shown);
    preview_->SetNumbering(Value());
}

} // namespace mirel
