/*
 * Implements the outline that shapes share: the width a style brings, how far a stroke reaches
 * past its geometry, and the OutlinedShape members that change, repaint and store the outline.
 * Each setter repaints through Invalidate. Invalidate uses PaintRect, which widens the bound
 * rectangle by PaintMargin. IsVisible tests the same PaintRect against the clip, so the area
 * repainted and the area tested for painting agree. NamedFilledShape appends the wrap fields and
 * the name to the outline, as the record's schema allows.
 */
#include "graphics/shape_outline.h"

#include "model/archive.h"
#include "model/view_context.h"
#include "surface/pen.h"

#include <algorithm>
#include <cstdint>

namespace mirel {

int DefaultWidthForStyle(int style)
{
    switch (style) {
    case LineStyle::TwoPixelSolid:
        return 4;
    case LineStyle::ThreePixelSolid:
        return 8;
    default:
        return 2;
    }
}

int OutlineReach(const ShapeOutline& o)
{
    // The width is clamped to 0..2^20 first, so a negative width counts as 0 and (width + 1) / 2
    // cannot overflow. Fixed-width styles then replace it, and composite styles raise it to at
    // least 10. For example, width 5 gives a reach of 3, and TwoPixelSolid gives (4 + 1) / 2 = 2.
    int width = std::clamp(o.width, 0, 1 << 20);
    if (o.style == LineStyle::TwoPixelSolid)
        width = 4;
    else if (o.style == LineStyle::ThreePixelSolid)
        width = 8;
    else if (isCompositeLineStyle(o.style))
        width = std::max(width, 10);
    return (width + 1) / 2;
}

Rect InflatedWithin(const Rect& r, int64_t d)
{
    // Sums are formed in 64 bits and clamped to int32, so a left of INT32_MIN + 1 widened by 5
    // stays at INT32_MIN instead of wrapping.
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return { clamp(r.left - d), clamp(r.top - d), clamp(int64_t(r.right) + d), clamp(int64_t(r.bottom) + d) };
}

} // namespace mirel

// The side argument is not used, and the width is replaced by the style's default.
template <class Base> void OutlinedShape<Base>::SetLineStyle(ViewContext* view, int style, int)
{
    outline_.style = style;
    outline_.width = mirel::DefaultWidthForStyle(style);
    Invalidate(view);
    this->MarkModified();
}

template <class Base> void OutlinedShape<Base>::SetLineColor(ViewContext* view, uint32_t color, int)
{
    outline_.color = color;
    Invalidate(view);
    this->MarkModified();
}

template <class Base> void OutlinedShape<Base>::SetLineWidth(ViewContext* view, int width, int)
{
    // Invalidating before and after the change repaints both the old and the new stroke, so
    // narrowing a line leaves no trace of the wider one.
    Invalidate(view);
    outline_.width = width;
    Invalidate(view);
    this->MarkModified();
}

template <class Base> void OutlinedShape<Base>::CopyFrom(const CBasicObj& other)
{
    Base::CopyFrom(other);
    // The outline is copied only when other has the same Base; otherwise only the base part is
    // taken.
    if (const auto* o = dynamic_cast<const OutlinedShape<Base>*>(&other))
        outline_ = o->outline_;
}

template <class Base> void OutlinedShape<Base>::Invalidate(ViewContext* view) const
{
    // Without a view nothing is invalidated; otherwise the paint area gets 2 more pixels,
    // converted to units at the view's zoom.
    if (view)
        this->InvalidateRect(view, mirel::InflatedWithin(PaintRect(view), view->ToUnits(2)));
}

template <class Base> bool OutlinedShape<Base>::IsVisible(const ViewContext& view, const Rect& clipPixels) const
{
    const Rect r = PaintRect(&view);
    const mirel::Point a = this->ToViewPixels(view, { r.left, r.top });
    const mirel::Point b = this->ToViewPixels(view, { r.right, r.bottom });
    // Widened by a pixel when empty and inflated by 4, as every object is.
    const Rect px { a.x, a.y, b.x > a.x ? b.x : a.x + (a.x < INT32_MAX), b.y > a.y ? b.y : a.y + (a.y < INT32_MAX) };
    // The 4 pixels are added after converting to pixels, so the margin is the same at every zoom.
    return mirel::InflatedWithin(px, 4).Intersects(clipPixels);
}

template <class Base> mirel::Rect OutlinedShape<Base>::PaintRect(const ViewContext* view) const
{
    return mirel::InflatedWithin(this->GetBoundRect(), PaintMargin(view));
}

template <class Base> void OutlinedShape<Base>::SerializeOutline(mirel::Archive& ar)
{
    mirel::Field(ar, outline_.style);
    mirel::Field(ar, outline_.color);
    mirel::Field(ar, outline_.width);
}

template <class Base> void OutlinedShape<Base>::SerializeWrap(mirel::Archive& ar)
{
    this->SerializeWrapFields(ar);
}

template class OutlinedShape<CBasicObj>;
template class OutlinedShape<CFilledObj>;

void NamedFilledShape::SerializeOutlineWrapName(mirel::Archive& ar, uint32_t schema)
{
    SerializeOutline(ar);
    // Reading and writing follow this one order, so a 2000 record ends after the outline, and a
    // 2001 record leaves name_ untouched.
    if (schema > 2000)
        SerializeWrap(ar);
    if (schema > 2001)
        mirel::Field(ar, name_);
}
