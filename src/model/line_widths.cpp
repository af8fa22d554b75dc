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
    // The pen of the style says the width; a line that is not drawn (5)
    // still takes the width its field says.
    const UnitScale scale = view ? view->Scale() : UnitScale {};
    const int penStyle = style == LineStyle::Null ? LineStyle::Solid : style;
    return std::clamp(lineStylePen(penStyle, widthUnits, ColorRef {}, view ? &scale : nullptr).width, 1, kMaxPixels);
}

CompositeWidths CompositeLineWidths(const ViewContext* view)
{
    const UnitScale scale = view ? view->Scale() : UnitScale {};
    const CompositeWidths w = compositeLineWidths(view ? &scale : nullptr);
    return { std::min(w.thin, kMaxPixels), std::min(w.thick, kMaxPixels) };
}

} // namespace mirel
