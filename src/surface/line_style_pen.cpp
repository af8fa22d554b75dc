#include "surface/line_style_pen.h"

#include "surface/brush.h"
#include "surface/surface.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace mirel {

int UnitScale::toPixels(int units) const
{
    // zoom x units x dpi can pass 32 bits on a damaged size: 64 bits, and
    // half away from zero as MulDiv rounds.
    const int64_t num = int64_t(zoomPercent) * units * dpi;
    const int64_t q = (num >= 0 ? num + 12700 : num - 12700) / 25400;
    return static_cast<int>(std::clamp<int64_t>(q, INT_MIN, INT_MAX));
}

namespace {
int widthPixels(int units, const UnitScale* scale, int withoutScale)
{
    return scale ? std::max(1, scale->toPixels(units)) : withoutScale;
}
}  // namespace

Pen lineStylePen(int style, int widthUnits, ColorRef color, const UnitScale* scale)
{
    switch (style) {
    case LineStyle::Dash:
    case LineStyle::Dot:
    case LineStyle::DashDot:
    case LineStyle::DashDotDot:
        return Pen{style, 1, color};
    case LineStyle::Null:
        return Pen::null();
    case LineStyle::TwoPixelSolid:
        return Pen{LineStyle::Solid, widthPixels(4, scale, 2), color};
    case LineStyle::ThreePixelSolid:
        return Pen{LineStyle::Solid, widthPixels(8, scale, 3), color};
    case LineStyle::InsideFrame:
        return Pen{LineStyle::InsideFrame, widthPixels(widthUnits, scale, std::max(1, widthUnits)), color};
    default:
        return Pen{LineStyle::Solid, widthPixels(widthUnits, scale, std::max(1, widthUnits)), color};
    }
}

CompositeLines compositeLines(int style, const UnitScale* scale)
{
    const int thin = scale ? std::max(1, scale->toPixels(2)) : 1;
    const int fat = scale ? std::max(2, scale->toPixels(4)) : 2;
    CompositeLines out;
    auto add = [&](int w) {
        if (out.count > 0)
            out.inset[out.count] = out.inset[out.count - 1] + out.width[out.count - 1] + thin;
        out.width[out.count++] = w;
    };
    switch (style) {
    case LineStyle::DoubleThin: add(thin); add(thin); break;
    case LineStyle::DoubleFat: add(fat); add(fat); break;
    case LineStyle::FatOuterThinInner: add(fat); add(thin); break;
    case LineStyle::ThinOuterFatInner: add(thin); add(fat); break;
    case LineStyle::CompositeLast: add(thin); add(fat); add(thin); break;
    default: break;
    }
    return out;
}

void drawCompositeFrame(Surface& dc, const Box& box, int style, ColorRef color, const UnitScale* scale,
                        unsigned sides)
{
    const Box b = box.normalized();
    const CompositeLines lines = compositeLines(style, scale);
    const Brush brush = Brush::solid(color);
    for (int i = 0; i < lines.count; ++i) {
        const int in = lines.inset[i];
        const int w = lines.width[i];
        // The ring of this line: its outer edge `in` pixels inside the box.
        const Box ring{b.left + in, b.top + in, b.right - in, b.bottom - in};
        if (ring.isEmpty())
            break;
        if (sides & FrameSide::Top)
            dc.fillRect({ring.left, ring.top, ring.right, std::min(ring.bottom, ring.top + w)}, brush);
        if (sides & FrameSide::Bottom)
            dc.fillRect({ring.left, std::max(ring.top, ring.bottom - w), ring.right, ring.bottom}, brush);
        if (sides & FrameSide::Left)
            dc.fillRect({ring.left, ring.top, std::min(ring.right, ring.left + w), ring.bottom}, brush);
        if (sides & FrameSide::Right)
            dc.fillRect({std::max(ring.left, ring.right - w), ring.top, ring.right, ring.bottom}, brush);
    }
}

}  // namespace mirel
