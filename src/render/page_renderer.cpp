#include "render/page_renderer.h"

#include "model/doc_info.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/scaled_pictures.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "platform/progress.h"
#include "platform/settings.h"
#include "render/export_view.h"
#include "render/mirror_print.h"
#include "render/page_paper.h"
#include "surface/draw_surface.h"
#include "surface/pdf_surface.h"
#include "text/head_foot.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "text/text_obj.h"

#include <QSaveFile>
#include <algorithm>
#include <cstdint>

namespace mirel {

namespace {
// Larger images are refused rather than allocated.
constexpr int kMaxImageSide = 20000;

// The resolution PDF pages are drawn at: fine enough that text positions
// (0.01 mm in layout) land within 0.03 mm.
constexpr int kPdfDpi = 1200;

// Pages go out one after the other: the pictures decoded for the others
// are dropped, so that converting a long document holds the pictures of
// one page (those drawn for no page, the background, stay for the next).
void DropPicturesOfOtherPages(const CTablePage* page)
{
    ScaledPictures::Instance().DropOutside([page](const CTablePage* p) { return p == page; });
}

} // namespace

void DrawPageObjects(const CTablePage& page, ViewContext& view, Surface& dc)
{
    const ScaledPicturePage drawing(&page);
    PrepareHeadFoot(page, &view);
    if (const CWorkForm* wf = page.GetWorkForm()) {
        if (const CPageHeadFoot* header = wf->GetHeader())
            header->Draw(view, dc);
        if (const CPageHeadFoot* footer = wf->GetFooter())
            footer->Draw(view, dc);
    }
    if (const CTextFrame* number = page.NumberFrame())
        number->Draw(view, dc);
    // Only objects that reach into the area being painted are drawn.
    const Box area = dc.clipBox();
    const Rect clip { area.left, area.top, area.right, area.bottom };
    for (const auto& obj : page.Objects())
        if (!obj->IsAboveText() && obj->IsVisible(view, clip))
            obj->Draw(view, dc);
    for (const auto& col : page.TextColumns())
        col->Draw(view, dc);
    for (const auto& obj : page.Objects())
        if (obj->IsAboveText() && obj->IsVisible(view, clip))
            obj->Draw(view, dc);
}

void DrawPageContent(const CTablePage& page, ViewContext& view, Surface& dc)
{
    if (view.IsPrinting() && view.MirrorsPrint()) {
        DrawMirroredPage(page, view, dc, Profile::Application().MirrorFactor());
        return;
    }
    DrawPaper(page, view, dc);
    DrawPageObjects(page, view, dc);
}

QImage RenderPageImage(const CWorkForm& wf, int pageIndex, int dpi, int zoom, bool mirror)
{
    const CTablePage* page = wf.GetPage(pageIndex);
    if (!page || dpi <= 0)
        return {};
    ExportView view(dpi, std::clamp(zoom, kMinZoom, kMaxZoom), mirror);
    view.SetPage(page);
    const int w = std::max(1, view.ToPixels(wf.pageWidth));
    const int h = std::max(1, view.ToPixels(wf.pageHeight));
    if (w > kMaxImageSide || h > kMaxImageSide)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.setDotsPerMeterX(dpi * 10000 / 254);
    image.setDotsPerMeterY(dpi * 10000 / 254);
    image.fill(Qt::white);
    DrawSurface dc(image, dpi, dpi);
    dc.setPrinting(true);
    DrawPageContent(*page, view, dc);
    DropPicturesOfOtherPages(page);
    return image;
}

namespace {
// A screen-like view whose pages all stand at one origin.
class ObjectsView : public ViewContext {
public:
    ObjectsView(int dpi, Point origin)
        : dpi_(dpi)
        , origin_(origin)
    {
    }
    int ZoomPercent() const override { return 100; }
    int DpiY() const override { return dpi_; }
    Point PageOrigin(const CTablePage*) const override { return origin_; }
    void InvalidatePixels(const Rect&) override { }

private:
    int dpi_;
    Point origin_;
};
} // namespace

QImage RenderObjectsImage(const std::vector<const CBasicObj*>& objects, int dpi)
{
    if (objects.empty() || dpi <= 0) {
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(QColor(0xFF, 0xFF, 0xFF));
        return one;
    }
    Rect box = objects.front()->GetBoundRect().Normalized();
    // Compared, not subtracted: edges read from outside may lie at the ends
    // of the int range.
    if (box.right == box.left && box.right < INT32_MAX)
        box.right = box.left + 1;
    if (box.bottom == box.top && box.bottom < INT32_MAX)
        box.bottom = box.top + 1;
    for (const CBasicObj* obj : objects) {
        const Rect r = obj->GetBoundRect().Normalized();
        box = { std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
            std::max(box.bottom, r.bottom) };
    }
    ObjectsView probe(dpi, {});
    const int64_t w = int64_t(probe.ToPixels(box.right)) - probe.ToPixels(box.left) + 1;
    const int64_t h = int64_t(probe.ToPixels(box.bottom)) - probe.ToPixels(box.top) + 1;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return {};
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(QColor(0xFF, 0xFF, 0xFF));
    ObjectsView view(dpi, { -probe.ToPixels(box.left), -probe.ToPixels(box.top) });
    DrawSurface dc(image, dpi, dpi);
    for (const CBasicObj* obj : objects)
        obj->Draw(view, dc);
    return image;
}

bool WriteDocumentPdf(CMirelData& doc, const std::filesystem::path& path, std::string* error, bool mirror)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    LayoutPendingText(doc);

    // The surface is made once, with room for the largest page.
    int pages = 0;
    int maxWidth = 1, maxHeight = 1;
    for (int w = 0; w < doc.WorkFormCount(); ++w) {
        const CWorkForm* wf = doc.GetWorkForm(w);
        pages += wf->PageCount();
        maxWidth = std::max(maxWidth, static_cast<int>(wf->pageWidth));
        maxHeight = std::max(maxHeight, static_cast<int>(wf->pageHeight));
    }
    if (pages == 0)
        return fail("the document has no pages");

    PdfDocument pdf;
    pdf.setCreator(QStringLiteral("岚舟文字"));
    if (const CDocInfo* info = doc.FindDocInfo())
        pdf.setTitle(GbkToQString(info->title));
    ExportView view(kPdfDpi, 100, mirror);
    PdfSurface dc(pdf, kPdfDpi, QSize(view.ToPixels(maxWidth) + 1, view.ToPixels(maxHeight) + 1));
    dc.setPrinting(true);
    // Hundreds of pages take a while: the user sees how far it is and may
    // stop (nothing has been written then; an earlier file stays).
    ProgressTask task("正在导出PDF……", static_cast<uint64_t>(pages), true);
    uint64_t done = 0;
    for (int w = 0; w < doc.WorkFormCount(); ++w) {
        const CWorkForm& wf = *doc.GetWorkForm(w);
        for (int p = 0; p < wf.PageCount(); ++p) {
            if (!task.Update(done++))
                return fail(kExportCancelled);
            // Points from 0.1 mm.
            dc.beginPage(std::max(1, static_cast<int>(wf.pageWidth)) * 72.0 / 254.0,
                std::max(1, static_cast<int>(wf.pageHeight)) * 72.0 / 254.0);
            dc.saveState();
            view.SetPage(wf.GetPage(p));
            DrawPageContent(*wf.GetPage(p), view, dc);
            dc.restoreState();
            DropPicturesOfOtherPages(wf.GetPage(p));
        }
    }
    const QByteArray bytes = pdf.finish();

    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString().toStdString());
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString().toStdString());
    if (!file.commit())
        return fail(file.errorString().toStdString());
    return true;
}

} // namespace mirel
