/*
 * Paints the paper under a page's content, in one of two modes chosen by whether the surface or
 * the view prints. Both modes shift the surface's viewport to the page origin given by the view,
 * work in page-relative pixels, and put the saved origin back before returning. Printing draws
 * only the background colour, picture and watermark, and only when the view prints backgrounds.
 * The screen also gets preview frames, a shadow and margin marks.
 */
#include "render/page_paper.h"

#include "graphics/watermark.h"
#include "model/page.h"
#include "model/picture.h"
#include "model/scaled_pictures.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "surface/surface.h"

namespace mirel {

namespace {

// Draws only the outline of the box with a hollow brush and an inside-frame pen; both are put back
// afterwards, so the caller's pen and brush survive.
void FrameBox(Surface& dc, const Box& box, int width, uint32_t color)
{
    const Pen pen = dc.setPen(Pen { LineStyle::InsideFrame, width, color });
    const Brush brush = dc.setBrush(Brush::hollow());
    dc.rectangle(box);
    dc.setBrush(brush);
    dc.setPen(pen);
}

} // namespace

void DrawPaper(const CTablePage& page, ViewContext& view, Surface& dc)
{
    if (!page.GetWorkForm())
        return;
    const CWorkForm& wf = *page.GetWorkForm();
    const ScaledPicturePage drawing(&page);
    const CImage* picture = wf.GetBackgroundPicture();
    // A picture that covers the page makes the colour fill pointless, so the fill is skipped.
    const bool pictureCovers = picture && picture->CoversPage();
    // Paper, printers and exported files get the page's background, picture
    // and watermark only when asked to print the background, and never what
    // is meant for the screen (shadow, margin marks).
    if (dc.isPrinting() || view.IsPrinting()) {
        if (!view.PrintsBackground())
            return;
        const Point origin = view.PageOrigin(&page);
        // Returns the previous origin, which is restored before either return below.
        const QPoint savedOrigin = dc.offsetViewportOrigin(origin.x, origin.y);
        const Box paper { 0, 0, view.ToPixels(wf.pageWidth), view.ToPixels(wf.pageHeight) };
        // Plain white is not filled here.
        if (!pictureCovers && wf.backgroundColor != 0xFFFFFF)
            dc.fillRect(paper, Brush::solid(wf.backgroundColor));
        if (picture)
            picture->Draw(view, dc);
        DrawWatermark(wf, view, dc);
        dc.setViewportOrigin(savedOrigin);
        return;
    }
    const Point origin = view.PageOrigin(&page);
    const QPoint savedOrigin = dc.offsetViewportOrigin(origin.x, origin.y);

    const Box paper { 0, 0, view.ToPixels(wf.pageWidth), view.ToPixels(wf.pageHeight) };
    const bool current = view.CurrentPage() == &page;

    // In preview the current page gets a two-pixel frame in the colour its shadow uses, and other
    // pages a one-pixel black frame. The background colour and picture show only when background
    // printing is on; otherwise the paper is white.
    if (view.IsPreviewing()) {
        const bool useBackground = view.PrintsBackground() && !pictureCovers;
        dc.fillRect(paper, Brush::solid(useBackground ? wf.backgroundColor : 0xFFFFFF));
        if (current)
            FrameBox(dc, paper, 2, 0xA00000);
        else
            FrameBox(dc, paper, 1, 0x000000);
        if (picture && view.PrintsBackground())
            picture->Draw(view, dc);
    } else {
        if (!pictureCovers)
            dc.fillRect(paper, Brush::solid(wf.backgroundColor));
        if (picture)
            picture->Draw(view, dc);
    }

    DrawWatermark(wf, view, dc);

    // A one-pixel shadow along the right and bottom edges: the page
    // rectangle moved by one pixel, less the page rectangle.
    const Brush shadow = Brush::solid((current && view.IsPreviewing()) ? 0xA00000 : 0x000000);
    // For a page of 800 x 1100 pixels, the two strips are {800, 1, 801, 1101} and {1, 1100, 801,
    // 1101}.
    dc.fillRect({ paper.right, paper.top + 1, paper.right + 1, paper.bottom + 1 }, shadow);
    dc.fillRect({ paper.left + 1, paper.bottom, paper.right + 1, paper.bottom + 1 }, shadow);

    // Marks are drawn only when they are asked for and at least one margin is non-zero.
    if (wf.showMarginMarks && (wf.marginLeft || wf.marginTop || wf.marginRight || wf.marginBottom)) {
        const Rect c = wf.GetContentRect();
        // The stroke length is in the same layout units as the content rectangle and is converted
        // with it by ToPixels.
        const int m = 60;
        const Pen pen = dc.setPen(Pen { LineStyle::Solid, 1, 0xC0C0C0 });
        auto line = [&](int x1, int y1, int x2, int y2) {
            dc.moveTo({ view.ToPixels(x1), view.ToPixels(y1) });
            dc.lineTo({ view.ToPixels(x2), view.ToPixels(y2) });
        };
        // At each corner of the content rectangle two strokes point outward, one sideways and one
        // up or down: at top-left they run left and up, and at bottom-right they run right and
        // down.
        for (const int x : { c.left, c.right }) {
            const int out = x == c.left ? -m : m;
            for (const int y : { c.top, c.bottom }) {
                line(x, y, x + out, y);
                line(x, y, x, y + (y == c.top ? -m : m));
            }
        }
        dc.setPen(pen);
    }
    dc.setViewportOrigin(savedOrigin);
}

} // namespace mirel
