/*
 * Turns line style codes and widths stored in document units into device pens and composite frame
 * widths, with every scaled width going through UnitScale::toPixels. With a null scale,
 * lineStylePen and compositeLineWidths use fixed pixel widths instead, and drawCompositeFrame
 * hands the composite widths to DrawCompositeFrame.
 */
#include "surface/line_style_pen.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace mirel {

int UnitScale::toPixels(int units) const
{
    // zoom x units x dpi can pass 32 bits on a damaged size: 64 bits, and
    // half away from zero as MulDiv rounds.
    const int64_t num = int64_t(zoomPercent) * units * dpi;
    // 25400 is 100 (percent) times 254 tenths of a millimetre per inch: 4 units at 100% and 96 dpi
    // give 38400, plus 12700 is 51100, and 51100 / 25400 is 2.
    const int64_t q = (num >= 0 ? num + 12700 : num - 12700) / 25400;
    return static_cast<int>(std::clamp<int64_t>(q, INT_MIN, INT_MAX));
}

namespace {
int widthPixels(int units, const UnitScale* scale, int withoutScale)
{
    // A scaled width never drops below 1 pixel, even when the width is zero.
    return scale ? std::max(1, scale->toPixels(units)) : withoutScale;
}
} // namespace

Pen lineStylePen(int style, int widthUnits, ColorRef color, const UnitScale* scale)
{
    switch (style) {
    case LineStyle::Dash:
    case LineStyle::Dot:
    case LineStyle::DashDot:
    case LineStyle::DashDotDot:
        return Pen { style, 1, color };
    case LineStyle::Null:
        return Pen::null();
    case LineStyle::TwoPixelSolid:
        return Pen { LineStyle::Solid, widthPixels(4, scale, 2), color };
    case LineStyle::ThreePixelSolid:
        return Pen { LineStyle::Solid, widthPixels(8, scale, 3), color };
    case LineStyle::InsideFrame:
        return Pen { LineStyle::InsideFrame, widthPixels(widthUnits, scale, std::max(1, widthUnits)), color };
    default:
        return Pen { LineStyle::Solid, widthPixels(widthUnits, scale, std::max(1, widthUnits)), color };
    }
}

CompositeWidths compositeLineWidths(const UnitScale* scale)
{
    if (!scale)
        return {};
    return { std::max(1, scale->toPixels(2)), std::max(2, scale->toPixels(4)) };
}

void drawCompositeFrame(Surface& dc, const Box& box, int style, ColorRef color, const UnitScale* scale, unsigned sides)
{
    if (!isCompositeLineStyle(style))
        return;
    const CompositeWidths w = compositeLineWidths(scale);
    DrawCompositeFrame(dc, box, style, w.thin, w.thick, color, sides);
}

} // namespace mirel
