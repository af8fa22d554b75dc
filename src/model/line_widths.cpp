#include "model/line_widths.h"

#include "model/view_context.h"
#include "surface/pen.h"

#include <algorithm>

namespace mirel {

namespace {
constexpr int kMaxPixels = 1024;
}

int LineWidthPixels(const ViewContext* view, int style, int widthUnits)
{
    if (style >= LineStyle::Dash && style <= LineStyle::DashDotDot)
        return 1;
    if (style == LineStyle::TwoPixelSolid)
        return view ? std::clamp(view->ToPixels(4), 1, kMaxPixels) : 2;
    if (style == LineStyle::ThreePixelSolid)
        return view ? std::clamp(view->ToPixels(8), 1, kMaxPixels) : 3;
    const int px = view ? view->ToPixels(widthUnits) : widthUnits;
    return std::clamp(px, 1, kMaxPixels);
}

CompositeWidths CompositeLineWidths(const ViewContext* view)
{
    if (!view)
        return {1, 2};
    return {std::clamp(view->ToPixels(2), 1, kMaxPixels), std::clamp(view->ToPixels(4), 2, kMaxPixels)};
}

}  // namespace mirel
