#pragma once
// The view pages are printed (or previewed) through: the printer's
// resolution, the print scale as zoom, the page placed at an origin on the
// sheet, and the print options the objects ask about.
#include "model/view_context.h"
#include "print/print_options.h"

#include <functional>

namespace mirel::print {

class PrintView : public ViewContext {
public:
    PrintView(int dpi, const PrintOptions& options, bool preview, CMirelData* doc = nullptr)
        : dpi_(dpi)
        , zoom_(options.scale)
        , options_(options)
        , preview_(preview)
        , doc_(doc)
    {
    }
    int ZoomPercent() const override { return zoom_; }
    int DpiY() const override { return dpi_; }
    Point PageOrigin(const CTablePage*) const override { return origin_; }
    void InvalidatePixels(const Rect&) override { }
    bool IsPrinting() const override { return true; }
    bool IsPreviewing() const override { return preview_; }
    bool PrintsBackground() const override { return options_.background; }
    bool MirrorsPrint() const override { return options_.mirror; }
    bool PrintsTextInBlack() const override { return options_.monochrome; }
    bool IsSelected(const CBasicObj* obj) const override { return selected_ && selected_(obj); }
    const CTablePage* CurrentPage() const override { return page_; }
    CMirelData* Document() const override { return doc_; }

    void SetOrigin(Point origin) { origin_ = origin; }
    void SetPage(const CTablePage* page) { page_ = page; }
    void SetZoom(int zoom) { zoom_ = zoom; }
    void SetSelection(std::function<bool(const CBasicObj*)> selected) { selected_ = std::move(selected); }
    const PrintOptions& Options() const { return options_; }

private:
    int dpi_;
    int zoom_;
    PrintOptions options_;
    bool preview_;
    CMirelData* doc_;
    Point origin_ {};
    const CTablePage* page_ = nullptr;
    std::function<bool(const CBasicObj*)> selected_;
};

} // namespace mirel::print
