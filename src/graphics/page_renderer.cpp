/*
 * Draws document pages for export, to a raster image or to a PDF file. Both paths build a view
 * that places the page at the origin and then call DrawPageContent, which draws the paper and then
 * DrawPageObjects in a fixed stacking order. RenderPageImage draws one page into an image sized
 * from the page and the dpi. WriteDocumentPdf lays out pending text, opens a save file that only
 * replaces the target on commit, and draws every page of every work form through one surface sized
 * for the largest page, reporting progress and allowing cancellation.
 */
#include "graphics/page_renderer.h"

#include "model/doc_info.h"
#include "model/mirel_data.h"
#include "model/table_page.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "platform/progress.h"
#include "surface/draw_surface.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "text/text_obj.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>

namespace mirel {

namespace {
// A view of one page with the page at the origin; the page being drawn
// stands in for pages that objects do not name.
class ExportView : public ViewContext {
public:
    explicit ExportView(int dpi, int zoom = 100)
        : dpi_(dpi)
        , zoom_(zoom)
    {
    }
    // The zoom and dpi are fixed when the view is made; pixel conversions through ToPixels depend
    // on them.
    int ZoomPercent() const override { return zoom_; }
    int DpiY() const override { return dpi_; }
    // Every page maps to the origin, so each page is drawn at the top left of its own image or
    // sheet.
    Point PageOrigin(const CTablePage*) const override { return {}; }
    // An export has no window to repaint, so invalidations are ignored.
    void InvalidatePixels(const Rect&) override {}
    // Objects that ask for the current page get the page last passed to SetPage, or null before
    // any has been set.
    const CTablePage* CurrentPage() const override { return page_; }
    void SetPage(const CTablePage* page) { page_ = page; }

private:
    int dpi_;
    int zoom_;
    const CTablePage* page_ = nullptr;
};

// Larger images are refused rather than allocated.
constexpr int kMaxImageSide = 20000;

// A view of printed output: every page at the origin of its sheet.
class PrintView : public ExportView {
public:
    explicit PrintView(int dpi) : ExportView(dpi) {}
    // Reporting printing makes objects marked not to print leave themselves out of the PDF.
    bool IsPrinting() const override { return true; }
};

// The resolution PDF pages are drawn at: fine enough that text positions
// (0.01 mm in layout) land within 0.03 mm.
constexpr int kPdfDpi = 1200;

QPageSize PageSizeOf(const CWorkForm& wf)
{
    // Page sizes are divided by 10 to give millimetres; a zero or negative size is raised to 1
    // unit first, so the page size is never empty.
    const double w = std::max(1, static_cast<int>(wf.pageWidth)) / 10.0;
    const double h = std::max(1, static_cast<int>(wf.pageHeight)) / 10.0;
    return QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}
}  // namespace

// Order sets the stacking, with later items covering earlier ones: header, footer, page number,
// objects below the text, text columns, then objects above the text.
void DrawPageObjects(const CTablePage& page, ViewContext& view, Surface& dc)
{
    if (const CWorkForm* wf = page.GetWorkForm()) {
        if (const CPageHeadFoot* header = wf->GetHeader())
            header->Draw(view, dc);
        if (const CPageHeadFoot* footer = wf->GetFooter())
            footer->Draw(view, dc);
    }
    if (const CTextFrame* number = page.NumberFrame())
        number->Draw(view, dc);
    for (const auto& obj : page.Objects())
        if (!obj->IsAboveText())
            obj->Draw(view, dc);
    for (const auto& col : page.TextColumns())
        col->Draw(view, dc);
    for (const auto& obj : page.Objects())
        if (obj->IsAboveText())
            obj->Draw(view, dc);
}

void DrawPageContent(const CTablePage& page, ViewContext& view, Surface& dc)
{
    page.DrawPaper(view, dc);
    DrawPageObjects(page, view, dc);
}

QImage RenderPageImage(const CWorkForm& wf, int pageIndex, int dpi, int zoom)
{
    const CTablePage* page = wf.GetPage(pageIndex);
    if (!page || dpi <= 0)
        return {};
    // Zoom outside 10 to 400 percent is clamped to the nearest end.
    ExportView view(dpi, std::clamp(zoom, 10, 400));
    view.SetPage(page);
    // One pixel is added so that the right and bottom edges, drawn at the full page size, still
    // fall inside the image.
    const int w = std::max(1, view.ToPixels(wf.pageWidth)) + 1;
    const int h = std::max(1, view.ToPixels(wf.pageHeight)) + 1;
    // Pages that would need an image wider or taller than 20000 pixels give an empty image instead
    // of a huge allocation.
    if (w > kMaxImageSide || h > kMaxImageSide)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Dots per inch are converted to dots per metre, for example 96 dpi gives 96 * 10000 / 254 =
    // 3779.
    image.setDotsPerMeterX(dpi * 10000 / 254);
    image.setDotsPerMeterY(dpi * 10000 / 254);
    image.fill(Qt::white);
    DrawSurface dc(image, dpi, dpi);
    DrawPageContent(*page, view, dc);
    return image;
}

bool WriteDocumentPdf(CMirelData& doc, const std::filesystem::path& path, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // Text is laid out before any page is drawn, so every page sees its final text.
    LayoutPendingText(doc);

    // QSaveFile writes to a temporary file, and the target is only replaced by commit, so a failed
    // or cancelled export leaves the old file as it was.
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString().toStdString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfDpi);
        writer.setCreator(QStringLiteral("岚舟文字"));
        if (const CDocInfo* info = doc.FindDocInfo())
            writer.setTitle(GbkToQString(info->title));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

        // The surface is made once, with room for the largest page.
        const CWorkForm* first = nullptr;
        int maxWidth = 1, maxHeight = 1;
        // Work forms without pages are skipped. The first work form that has pages gives the first
        // page size, and the largest width and height across all work forms size the surface.
        for (int w = 0; w < doc.WorkFormCount(); ++w) {
            const CWorkForm* wf = doc.GetWorkForm(w);
            if (wf->PageCount() == 0)
                continue;
            first = first ? first : wf;
            maxWidth = std::max(maxWidth, static_cast<int>(wf->pageWidth));
            maxHeight = std::max(maxHeight, static_cast<int>(wf->pageHeight));
        }
        // A document with no pages in any work form yields an error and no file.
        if (!first)
            return fail("the document has no pages");
        // The first page takes its size from the writer before the surface exists; later pages set
        // their own size before newPage.
        writer.setPageSize(PageSizeOf(*first));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

        PrintView view(kPdfDpi);
        DeviceOptions options = DeviceOptions::forPdfWriter(writer);
        // The drawing surface is sized once for the largest page, plus one pixel on each side as
        // for images.
        options.size = QSize(view.ToPixels(maxWidth) + 1, view.ToPixels(maxHeight) + 1);
        DrawSurface dc(writer, options);
        bool firstPage = true;
        // Hundreds of pages take a while: the user sees how far it is and
        // may stop (the file being replaced is left as it was).
        int pages = 0, done = 0;
        for (int w = 0; w < doc.WorkFormCount(); ++w)
            pages += doc.GetWorkForm(w)->PageCount();
        ProgressTask task("正在导出PDF……", static_cast<uint64_t>(pages), true);
        for (int w = 0; w < doc.WorkFormCount(); ++w) {
            const CWorkForm& wf = *doc.GetWorkForm(w);
            for (int p = 0; p < wf.PageCount(); ++p) {
                // The count of pages already done goes to the progress task. A false result means
                // the user stopped, so the surface is ended and the temporary file discarded.
                if (!task.Update(static_cast<uint64_t>(done++))) {
                    dc.end();
                    file.cancelWriting();
                    return fail(kExportCancelled);
                }
                if (!firstPage) {
                    writer.setPageSize(PageSizeOf(wf));
                    if (!writer.newPage())
                        return fail("cannot start a new PDF page");
                }
                firstPage = false;
                // Surface state is saved and restored around each page, so pens, brushes or clips
                // left by one page do not carry into the next.
                dc.saveState();
                // The view must point at the page before drawing, because objects that name no
                // page take the view's current page.
                view.SetPage(wf.GetPage(p));
                DrawPageContent(*wf.GetPage(p), view, dc);
                dc.restoreState();
            }
        }
        // The surface is ended inside the block, before the writer goes out of scope and before
        // the file is committed.
        dc.end();
    }
    if (!file.commit())
        return fail(file.errorString().toStdString());
    return true;
}

}  // namespace mirel
