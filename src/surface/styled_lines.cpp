/*
 * Draws single styled lines and banded frames on a Surface using only fillRect, moveTo and lineTo,
 * after clamping widths to 1..kMaxWidth. Solid axis-aligned lines become filled rectangles so
 * their pixels follow the straddle rule exactly; other lines go through the pen, and the caller's
 * pen and background mode are put back afterwards. Composite frames are a list of band widths,
 * outermost first, laid inward with a gap of one thin width between bands.
 */
#include "surface/styled_lines.h"

#include "surface/pen.h"
#include "surface/surface.h"

#include <algorithm>
#include <vector>

namespace mirel {

namespace {
// Wider lines than this are damage, not drawing.
constexpr int kMaxWidth = 1024;
} // namespace

void DrawStyledLine(Surface& dc, QPoint from, QPoint to, int style, int width, ColorRef color)
{
    const ResolvedPen resolved = resolvePen(Pen { style, std::clamp(width, 1, kMaxWidth), color });
    if (!resolved.visible)
        return;
    const int w = resolved.width;
    // Example: from (10,5) to (30,5) with w = 3 gives w/2 = 1 and the box 9,4,32,7, so rows 4..6
    // straddle y = 5 and columns 9..31 reach one pixel past each end.
    if (resolved.qtStyle == Qt::SolidLine && (from.x() == to.x() || from.y() == to.y())) {
        const int x1 = std::min(from.x(), to.x()) - w / 2;
        const int y1 = std::min(from.y(), to.y()) - w / 2;
        const int x2 = std::max(from.x(), to.x()) - w / 2 + w;
        const int y2 = std::max(from.y(), to.y()) - w / 2 + w;
        dc.fillRect({ x1, y1, x2, y2 }, Brush::solid(color));
        return;
    }
    // A style that resolves to a solid Qt line is drawn with LineStyle::Solid; any other keeps its
    // own code with the resolved width.
    const Pen pen = dc.setPen(Pen { resolved.qtStyle == Qt::SolidLine ? LineStyle::Solid : style, w, color });
    const BkMode mode = dc.setBkMode(BkMode::Transparent);
    dc.moveTo(from);
    dc.lineTo(to);
    dc.setBkMode(mode);
    dc.setPen(pen);
}

namespace {
// The widths of a composite frame's lines, outermost first.
std::vector<int> CompositeLines(int style, int thin, int thick)
{
    switch (style) {
    case LineStyle::DoubleThin:
        return { thin, thin };
    case LineStyle::DoubleFat:
        return { thick, thick };
    case LineStyle::FatOuterThinInner:
        return { thick, thin };
    case LineStyle::ThinOuterFatInner:
        return { thin, thick };
    case LineStyle::CompositeLast:
        return { thin, thick, thin };
    default:
        return { thin };
    }
}
} // namespace

int CompositeFrameThickness(int style, int thin, int thick)
{
    thin = std::clamp(thin, 1, kMaxWidth);
    thick = std::clamp(thick, 1, kMaxWidth);
    const std::vector<int> lines = CompositeLines(style, thin, thick);
    int total = 0;
    for (const int w : lines)
        total += w;
    // Bands plus one thin gap between each pair: style 106 with thin 1 and thick 3 gives 1 + 3 + 1
    // plus two gaps of 1, so 7.
    return total + thin * static_cast<int>(lines.size() - 1);
}

void DrawCompositeFrame(Surface& dc, const Box& box, int style, int thin, int thick, ColorRef color, unsigned sides)
{
    thin = std::clamp(thin, 1, kMaxWidth);
    thick = std::clamp(thick, 1, kMaxWidth);
    const std::vector<int> lines = CompositeLines(style, thin, thick);
    const Box b = box.normalized();
    const Brush brush = Brush::solid(color);
    int inset = 0;
    for (const int w : lines) {
        // One band per side, each the full length of its inset edge, so the
        // corners are covered once by two bands of the same colour.
        const Box in { b.left + inset, b.top + inset, b.right - inset, b.bottom - inset };
        // Once the insets meet, inner bands have no room left and the loop stops.
        if (in.isEmpty())
            break;
        if (sides & FrameSide::Left)
            dc.fillRect({ in.left, in.top, std::min(in.right, in.left + w), in.bottom }, brush);
        if (sides & FrameSide::Top)
            dc.fillRect({ in.left, in.top, in.right, std::min(in.bottom, in.top + w) }, brush);
        if (sides & FrameSide::Right)
            dc.fillRect({ std::max(in.left, in.right - w), in.top, in.right, in.bottom }, brush);
        if (sides & FrameSide::Bottom)
            dc.fillRect({ in.left, std::max(in.top, in.bottom - w), in.right, in.bottom }, brush);
        // The next band starts past this one and a thin-wide gap, the same sum
        // CompositeFrameThickness returns.
        inset += w + thin;
    }
}

} // namespace mirel
