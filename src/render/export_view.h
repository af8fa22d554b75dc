#pragma once
// A view of one page with the page at the origin, for pages drawn outside
// any window (images, PDF, page snapshots). The page being drawn stands in
// for pages that objects do not name. Pages are drawn as printed, with the
// page's background, picture and watermark, and without what only the
// screen shows (shadow, margin marks); with mirroring on, each page goes
// out as a left-right mirrored picture of itself.
#include "model/view_context.h"

namespace mirel {

class ExportView : public ViewContext {
public:
    explicit ExportView(int dpi, int zoom = 100, bool mirror = false)
        : dpi_(dpi)
        , zoom_(zoom)
        , mirror_(mirror)
    {
    }
    int ZoomPercent() const override { return zoom_; }
    bool IsPrinting() const override { return true; }
    bool PrintsBackground() const override { return true; }
    bool MirrorsPrint() const override { return mirror_; }
    int DpiY() const override { return dpi_; }
    Point PageOrigin(const CTablePage*) const override { return {}; }
    void InvalidatePixels(const Rect&) override { }
    const CTablePage* CurrentPage() const override { return page_; }
    void SetPage(const CTablePage* page) { page_ = page; }

private:
    int dpi_;
    int zoom_;
    bool mirror_;
    const CTablePage* page_ = nullptr;
};

} // namespace mirel
