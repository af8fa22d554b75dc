/*
 * Makes the mirrored form of a printed page: the page is drawn as printed into an image at the
 * screen's resolution and an enlarged zoom. The image is then flipped left-right and stretched
 * over the page's place on the target surface. RenderPageSnapshot draws through DrawPageContent
 * with a view that does not mirror, so a snapshot is never drawn from another snapshot.
 */
#include "render/mirror_print.h"

#include "model/page.h"
#include "model/work_form.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "render/export_view.h"
#include "render/page_renderer.h"
#include "surface/draw_surface.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mirel {

namespace {
// Larger snapshots are refused rather than allocated (as page images are).
constexpr int kMaxSnapshotSide = 20000;
constexpr int kMirrorFailed = 41575;
} // namespace

int MirrorSnapshotZoom(int viewZoom, int mirrorFactor)
{
    // The factor is held to 10 ... 20 and the product is taken in 64 bits, so a huge view zoom
    // cannot overflow; zoom 100 with factor 15 gives 150, and with factor 5 gives 100.
    const int64_t factor = std::clamp(mirrorFactor, 10, 20);
    return static_cast<int>(std::clamp<int64_t>(int64_t(viewZoom) * factor / 10, 1, 2 * kMaxZoom));
}

int SnapshotDpi()
{
    // The screen is asked only when the running application is a QGuiApplication; a console-only
    // run falls back to 96.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const double dpi = screen->logicalDotsPerInchY();
            // Readings outside 24 ... 1200 dpi are ignored in favour of 96.
            if (dpi >= 24 && dpi <= 1200)
                return static_cast<int>(std::lround(dpi));
        }
    return 96;
}

QImage RenderPageSnapshot(const CTablePage& page, int zoom, int dpi, bool mirror)
{
    const CWorkForm* wf = page.GetWorkForm();
    if (!wf || dpi <= 0 || zoom <= 0)
        return {};
    // The view is made without mirroring because the mirroring here comes from flipping the
    // finished image; a mirroring view would send DrawPageContent back into DrawMirroredPage.
    ExportView view(dpi, zoom);
    view.SetPage(&page);
    const int64_t w = std::max(1, view.ToPixels(wf->pageWidth));
    const int64_t h = std::max(1, view.ToPixels(wf->pageHeight));
    if (w > kMaxSnapshotSide || h > kMaxSnapshotSide)
        return {};
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    {
        // The surface lives only in this block, so drawing is over before the image is flipped or
        // returned.
        DrawSurface dc(image, dpi, dpi);
        dc.setPrinting(true);
        DrawPageContent(page, view, dc);
    }
    return mirror ? image.mirrored(true, false) : image;
}

bool DrawMirroredPage(const CTablePage& page, ViewContext& view, Surface& dc, int mirrorFactor)
{
    const CWorkForm* wf = page.GetWorkForm();
    // A page without a work form yields a null snapshot and takes the failure path below, so wf is
    // non-null from there on.
    const QImage snapshot = wf
        ? RenderPageSnapshot(page, MirrorSnapshotZoom(view.ZoomPercent(), mirrorFactor), SnapshotDpi(), true)
        : QImage();
    if (snapshot.isNull()) {
        ShowComponentMessage(Message(kMirrorFailed), PromptIcon::Error);
        return false;
    }
    const Point origin = view.PageOrigin(&page);
    const Box area { origin.x, origin.y, origin.x + view.ToPixels(wf->pageWidth),
        origin.y + view.ToPixels(wf->pageHeight) };
    // The previous stretch mode is returned here and put back after the draw, leaving the surface
    // as it was found.
    const StretchMode mode = dc.setStretchMode(StretchMode::Smooth);
    dc.drawImage(area, snapshot);
    dc.setStretchMode(mode);
    return true;
}

} // namespace mirel
