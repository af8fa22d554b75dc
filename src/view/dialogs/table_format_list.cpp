/*
 * Paints format previews by building a throwaway document, putting a small filled table on its
 * first page, applying the chosen format to it and rendering that page as printed. TableFormatList
 * pairs a list of every format with a label that shows this picture, redrawing it whenever the
 * selection changes. Format() reads the selection straight from the list, so it needs no state of
 * its own.
 */
#include "view/dialogs/table_format_list.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "render/page_renderer.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_formats.h"
#include "text/text_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace mirel {

QImage TableFormatPreview(int n, int width)
{
    // The sample: a header row and a first column of names, numbers inside.
    CMirelData doc;
    // If the fresh document has no work form or page, the plain white image is returned.
    CWorkForm* wf = doc.GetWorkForm(0);
    CTablePage* page = wf ? wf->GetPage(0) : nullptr;
    // The image is always 4:3: 260 wide gives 195 high, the size of the list's preview label.
    QImage image(width, width * 3 / 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!page)
        return image;
    constexpr int kRows = 5, kColumns = 4, kW = 150, kH = 60;
    auto* table = static_cast<CTableFrame*>(
        page->AddObject(CTableFrame::Create(kRows, kColumns, { 100, 100, 100 + kColumns * kW, 100 + kRows * kH })));
    static const char* kHead[kColumns] = { "", "一月", "二月", "三月" };
    static const char* kSide[kRows] = { "", "东", "西", "南", "北" };
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            CTableCell* cell = table->CellAt(r, c);
            // Row 0 holds month headings, column 0 the sides, and every other cell holds r * 7 + c
            // * 3, e.g. row 1 column 1 gives 10 and row 4 column 3 gives 37.
            const std::string text = r == 0 ? kHead[c] : c == 0 ? kSide[r] : std::to_string(r * 7 + c * 3);
            // The text is stored as GBK and laid out at once, so the format and the renderer see
            // text that already has its lines.
            cell->ReplaceText(nullptr, Utf8ToGbk(text).text);
            LayoutText(*cell, nullptr, true);
        }
    TableEdit edit(table);
    ApplyTableFormat(*table, edit, nullptr, n);
    // The page drawn as printed, cut to the table with room for its border
    // (which lies outside the table's rectangle).
    constexpr int kDpi = 96;
    const QImage pageImage = RenderPageImage(*wf, 0, kDpi);
    // Page units are tenths of a millimetre, 254 to the inch: 700 units at 96 dpi give 700 * 96 /
    // 254 = 264 px, rounded down. The long long keeps the product from overflowing.
    auto px = [](int units) { return static_cast<int>(static_cast<long long>(units) * kDpi / 254); };
    const Rect r = table->GetRect();
    const QImage drawn
        = pageImage.copy(QRect(QPoint(px(r.left) - 4, px(r.top) - 4), QPoint(px(r.right) + 4, px(r.bottom) + 4)));
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled to fit inside an 8 px margin on every side with its proportions kept, then centred.
    const QImage scaled = drawn.scaled(width - 16, image.height() - 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage((width - scaled.width()) / 2, (image.height() - scaled.height()) / 2, scaled);
    return image;
}

TableFormatList::TableFormatList(int current, QWidget* parent)
    : QWidget(parent)
    , list_(new QListWidget(this))
    , preview_(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    auto* caption = new QLabel(QStringLiteral("格式(&T):"), this);
    caption->setBuddy(list_);
    left->addWidget(caption);
    left->addWidget(list_);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("预览:"), this));
    right->addWidget(preview_);
    right->addStretch();
    row->addLayout(left);
    row->addLayout(right);
    for (int n = 0; n < kTableFormatCount; ++n)
        list_->addItem(QString::fromStdString(TableFormatName(n)));
    // Values out of range, such as -1, select no row, and Format() then gives -1.
    list_->setCurrentRow(current >= 0 && current < kTableFormatCount ? current : -1);
    preview_->setFixedSize(260, 195);
    // ShowPreview is called once more below because the first selection was made before this
    // connection existed.
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowPreview(); });
    ShowPreview();
}

int TableFormatList::Format() const
{
    return list_->currentRow();
}

void TableFormatList::ShowPreview()
{
    // Nothing chosen: an empty white preview.
    QImage image = Format() >= 0 ? TableFormatPreview(Format(), 260) : QImage(260, 195, QImage::Format_RGB32);
    // A QImage made only with a size has undefined pixels, so the blank one needs the fill.
    if (Format() < 0)
        image.fill(Qt::white);
    preview_->setPixmap(QPixmap::fromImage(image));
}

} // namespace mirel
