/*
 * ToUnits scales pixels by 25400 over dpi times zoom: 96 pixels at 96 dpi and 100 % zoom give 254
 * units.
 */
#include "model/view_context.h"

#include "platform/muldiv.h"

#include <algorithm>
#include <cstdint>

namespace mirel {

int ViewContext::ToUnits(int pixels) const
{
    return MulDiv(pixels, 25400, DpiY() * ZoomPercent());
}

Rect ViewContext::ToPixels(const Rect& r) const
{
    return { ToPixels(r.left), ToPixels(r.top), ToPixels(r.right), ToPixels(r.bottom) };
}

} // namespace mirel
