#include "view/table/table_format_dialog.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "render/page_renderer.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_formats.h"
#include "text/text_layout.h"

#include <QDialogButtonBox>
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
    CWorkForm* wf = doc.GetWorkForm(0);
    CTablePage* page = wf ? wf->GetPage(0) : nullptr;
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
            const std::string text = r == 0 ? kHead[c] : c == 0 ? kSide[r] : std::to_string(r * 7 + c * 3);
            cell->ReplaceText(nullptr, Utf8ToGbk(text).text);
            LayoutText(*cell, nullptr, true);
        }
    TableEdit edit(table);
    ApplyTableFormat(*table, edit, nullptr, n);
    // The page drawn as printed, cut to the table with room for its border
    // (which lies outside the table's rectangle).
    constexpr int kDpi = 96;
    const QImage pageImage = RenderPageImage(*wf, 0, kDpi);
    auto px = [](int units) { return static_cast<int>(static_cast<long long>(units) * kDpi / 254); };
    const Rect r = table->GetRect();
    const QImage drawn
        = pageImage.copy(QRect(QPoint(px(r.left) - 4, px(r.top) - 4), QPoint(px(r.right) + 4, px(r.bottom) + 4)));
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage scaled = drawn.scaled(width - 16, image.height() - 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    p.drawImage((width - scaled.width()) / 2, (image.height() - scaled.height()) / 2, scaled);
    return image;
}

TableFormatDialog::TableFormatDialog(int current, QWidget* parent)
    : QDialog(parent)
    , list_(new QListWidget(this))
    , preview_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("表格外观格式"));
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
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
    outer->addLayout(row);
    for (int n = 0; n < kTableFormatCount; ++n)
        list_->addItem(QString::fromStdString(TableFormatName(n)));
    list_->setCurrentRow(current >= 0 && current < kTableFormatCount ? current : 0);
    preview_->setFixedSize(260, 195);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowPreview(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    ShowPreview();
}

int TableFormatDialog::Format() const
{
    return list_->currentRow();
}

void TableFormatDialog::ShowPreview()
{
    preview_->setPixmap(QPixmap::fromImage(TableFormatPreview(std::max(list_->currentRow(), 0), 260)));
}

} // namespace mirel
