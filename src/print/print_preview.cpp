/*
 * Builds a modal preview for one view and draws its sheets through SheetPrinter, one at a time and
 * only when they are shown. The constructor fixes the run and the sheet geometry once and counts
 * the sheets. The run is every page of the work form plus the view's current page. After that,
 * every command changes current_, twoPages_ or zoom_ and calls Refresh. Refresh draws the one or
 * two visible sheets onto a grey canvas and updates the toolbar. Each draw builds a fresh
 * SheetPrinter from the view's options at that moment.
 */
#include "print/print_preview.h"

#include "model/work_form.h"
#include "print/print_commands.h"
#include "print/print_job.h"
#include "render/mirror_print.h"
#include "surface/draw_surface.h"
#include "view/page/work_form_view.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPageLayout>
#include <QPrinter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace mirel::print {

namespace {
constexpr int kMinPreviewZoom = 25;
constexpr int kMaxPreviewZoom = 400;
// Refresh leaves this gap left of each sheet, after the last one, and above and below the row of
// sheets.
constexpr int kSheetGap = 12; // pixels between two sheets and around them
} // namespace

PrintPreviewWindow::PrintPreviewWindow(CTableView& view, QWidget* parent)
    : QDialog(parent)
    , view_(&view)
{
    // view_ is a QPointer, so anything that runs after the view is gone finds it null rather than
    // dangling; DrawSheet then returns a blank white sheet.
    connect(&view, &QObject::destroyed, this, &QWidget::close);
    setWindowTitle(QStringLiteral("预览窗口"));
    const CWorkForm& wf = *view.GetWorkForm();
    const PrintOptions& options = OptionsOf(view);
    for (int i = 0; i < wf.PageCount(); ++i)
        run_.pages.push_back(i);
    // A negative current page index from the view is taken as the first page.
    run_.currentPage = std::max(0, view.CurrentPageIndex());
    // The sheet as the printer would get it, at the screen's resolution.
    QPrinter paper(QPrinter::ScreenResolution);
    paper.setOutputFormat(QPrinter::PdfFormat);
    SetPrinterPaper(paper, wf, options.tiled && !options.largePage);
    sheet_.dpi = SnapshotDpi();
    sheet_.paper = paper.pageLayout().fullRectPixels(sheet_.dpi);
    // The whole paper counts as printable, so the preview shows no printer margins.
    sheet_.printable = sheet_.paper;
    // The sheet count is taken only here, so options changed while the window is open leave count_
    // as it was.
    count_ = SheetPrinter(wf, options, sheet_, true, view.GetDocumentData()).SheetCount(run_);

    auto* bar = new QToolBar;
    auto add = [&](const QString& text, auto run) {
        QAction* a = bar->addAction(text);
        connect(a, &QAction::triggered, this, run);
        actions_ << a;
        return a;
    };
    add(QStringLiteral("打印(&P)..."), [this] {
        // The pointer is copied before close() so that the print call works from a local, and it
        // is skipped when the view has gone.
        const QPointer<CTableView> v = view_;
        close();
        if (v)
            PrintWorkForm(*v);
    });
    add(QStringLiteral("下一页(&N)"), [this] { NextPage(); });
    add(QStringLiteral("前一页(&V)"), [this] { PreviousPage(); });
    add(QStringLiteral("两页(&T)"), [this] { SetTwoPages(!twoPages_); });
    add(QStringLiteral("放大(&I)"), [this] { ZoomIn(); });
    add(QStringLiteral("缩小(&O)"), [this] { ZoomOut(); });
    add(QStringLiteral("关闭(&C)"), [this] { close(); });

    canvas_ = new QLabel;
    canvas_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea;
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Dark);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(scroll_);
    Refresh();
}

PrintPreviewWindow::~PrintPreviewWindow() = default;

QAction* PrintPreviewWindow::Action(const QString& text) const
{
    for (QAction* a : actions_)
        if (a->text() == text)
            return a;
    return nullptr;
}

QImage PrintPreviewWindow::DrawSheet(int k)
{
    // The sheet at its real size times the zoom.
    const QSize size(std::max(1, sheet_.paper.width() * zoom_ / 100), std::max(1, sheet_.paper.height() * zoom_ / 100));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!view_ || !view_->GetWorkForm())
        return image;
    // The surface and the printer both get the zoomed resolution (96 dpi at 150% gives 144), so
    // the page is laid out at that size and not stretched as a picture.
    DrawSurface dc(image, sheet_.dpi * zoom_ / 100, sheet_.dpi * zoom_ / 100);
    dc.setPrinting(true);
    SheetGeometry scaled = sheet_;
    scaled.dpi = sheet_.dpi * zoom_ / 100;
    scaled.paper = QRect(QPoint(), size);
    scaled.printable = scaled.paper;
    // A printer of the zoomed resolution draws exactly what the sheet holds.
    CTableView& view = *view_;
    SheetPrinter printer(*view.GetWorkForm(), OptionsOf(view), scaled, true, view.GetDocumentData());
    // Selection is asked of the live view, so a selected-only preview follows what is selected
    // when the sheet is drawn.
    printer.View().SetSelection([&view](const CBasicObj* obj) { return view.IsSelected(obj); });
    printer.DrawSheet(dc, run_, k);
    return image;
}

QImage PrintPreviewWindow::Picture() const
{
    return canvas_->pixmap().toImage();
}

void PrintPreviewWindow::ShowSheet(int k)
{
    // Requests out of range clamp to the first or last sheet; with no sheets, current_ stays 0.
    current_ = std::clamp(k, 0, std::max(0, count_ - 1));
    Refresh();
}

void PrintPreviewWindow::SetTwoPages(bool on)
{
    twoPages_ = on;
    Refresh();
}

void PrintPreviewWindow::ZoomIn()
{
    // Each step multiplies by one and a half in integers: 100, 150, 225, 337, then capped at 400.
    zoom_ = std::min(kMaxPreviewZoom, zoom_ * 3 / 2);
    Refresh();
}

void PrintPreviewWindow::ZoomOut()
{
    // Each step takes two thirds in integers: 100, 66, 44, 29, then 19 is raised to 25.
    zoom_ = std::max(kMinPreviewZoom, zoom_ * 2 / 3);
    Refresh();
}

void PrintPreviewWindow::Refresh()
{
    // Two sheets are shown only when a second exists: with 5 sheets and current_ at 4, one is
    // shown.
    const int shown = twoPages_ && current_ + 1 < count_ ? 2 : 1;
    std::vector<QImage> sheets;
    for (int i = 0; i < shown; ++i)
        sheets.push_back(DrawSheet(current_ + i));
    int w = kSheetGap, h = 0;
    for (const QImage& s : sheets) {
        w += s.width() + kSheetGap;
        h = std::max(h, s.height());
    }
    QImage all(w, h + 2 * kSheetGap, QImage::Format_RGB32);
    all.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&all);
    int x = kSheetGap;
    for (const QImage& s : sheets) {
        // A dark rectangle offset 3 pixels right and down is painted before the sheet and shows as
        // its shadow.
        p.fillRect(x + 3, kSheetGap + 3, s.width(), s.height(), QColor(0x40, 0x40, 0x40));
        p.drawImage(x, kSheetGap, s);
        x += s.width() + kSheetGap;
    }
    p.end();
    canvas_->setPixmap(QPixmap::fromImage(all));
    if (QAction* next = Action(QStringLiteral("下一页(&N)")))
        next->setEnabled(current_ + shown < count_);
    if (QAction* previous = Action(QStringLiteral("前一页(&V)")))
        previous->setEnabled(current_ > 0);
    if (QAction* two = Action(QStringLiteral("两页(&T)")))
        two->setText(twoPages_ ? QStringLiteral("单页(&T)") : QStringLiteral("两页(&T)"));
}

void PrintPreviewWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageDown)
        NextPage();
    else if (event->key() == Qt::Key_PageUp)
        PreviousPage();
    else
        QDialog::keyPressEvent(event);
}

} // namespace mirel::print
