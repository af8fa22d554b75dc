#pragma once
// What an object needs from the view that shows it: the zoom and resolution
// for pixel conversions, where a page stands, invalidation, and the view's
// modes. The widget view implements it; headless rendering has its own.
#include "model/geometry.h"
#include "surface/line_style_pen.h"

class CBasicObj;
class CTablePage;
class CMirelData;

namespace mirel {

// The zoom a view, a page image or an export takes, in percent.
inline constexpr int kMinZoom = 10;
inline constexpr int kMaxZoom = 400;

class ViewContext {
public:
    virtual ~ViewContext() = default;

    virtual int ZoomPercent() const = 0;
    virtual int DpiY() const = 0; // serves both axes
    virtual Point PageOrigin(const CTablePage* page) const = 0; // page's top-left, in view pixels
    virtual void InvalidatePixels(const Rect& pixels) = 0;
    virtual bool IsPrinting() const { return false; }
    virtual bool IsPreviewing() const { return false; }
    virtual bool PrintsBackground() const { return false; }
    // Printing every page as a left-right mirrored picture of itself.
    virtual bool MirrorsPrint() const { return false; }
    virtual bool IsSelected(const CBasicObj*) const { return false; }
    virtual const CTablePage* CurrentPage() const { return nullptr; }
    virtual CMirelData* Document() const { return nullptr; }
    // The option to show the names of empty named text objects on screen.
    virtual bool ShowsObjectNames() const { return false; }
    // Printing or previewing with the option to print text in black.
    virtual bool PrintsTextInBlack() const { return false; }
    // A calculation gave a named object (a table cell) a new text; the view
    // tells its host.
    virtual void NamedValueChanged(const CBasicObj& obj) { }

    // Document units <-> pixels at this view's zoom.
    UnitScale Scale() const { return { ZoomPercent(), DpiY() }; }
    int ToPixels(int units) const { return Scale().toPixels(units); }
    int ToUnits(int pixels) const;
    Rect ToPixels(const Rect& r) const;
};

} // namespace mirel
