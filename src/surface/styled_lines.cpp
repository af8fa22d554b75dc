#include "surface/styled_lines.h"

#include "surface/pen.h"
#include "surface/surface.h"

#include <algorithm>
#include <vector>

namespace mirel {

namespace {
// Wider lines than this are damage, not drawing.
constexpr int kMaxWidth = 1024;
}  // namespace

void DrawStyledLine(Surface& dc, QPoint from, QPoint to, int style, int width, ColorRef color)
{
    const ResolvedPen resolved = resolvePen(Pen{style, std::clamp(width, 1, kMaxWidth), color});
    if (!resolved.visible)
        return;
    const int w = resolved.width;
    if (resolved.qtStyle == Qt::SolidLine && (from.x() == to.x() || from.y() == to.y())) {
        const int x1 = std::min(from.x(), to.x()) - w / 2;
        const int y1 = std::min(from.y(), to.y()) - w / 2;
        const int x2 = std::max(from.x(), to.x()) - w / 2 + w;
        const int y2 = std::max(from.y(), to.y()) - w / 2 + w;
        dc.fillRect({x1, y1, x2, y2}, Brush::solid(color));
        return;
    }
    const Pen pen = dc.setPen(Pen{resolved.qtStyle == Qt::SolidLine ? LineStyle::Solid : style, w, color});
    const BkMode mode = dc.setBkMode(BkMode::Transparent);
    dc.moveTo(from);
    dc.lineTo(to);
    dc.setBkMode(mode);
    dc.setPen(pen);
}

void DrawCompositeFrame(Surface& dc, const Box& box, int style, int thin, int thick, ColorRef color, unsigned sides)
{
    thin = std::clamp(thin, 1, kMaxWidth);
    thick = std::clamp(thick, 1, kMaxWidth);
    std::vector<int> lines;   // widths, outermost first
    switch (style) {
    case LineStyle::DoubleThin: lines = {thin, thin}; break;
    case LineStyle::DoubleFat: lines = {thick, thick}; break;
    case LineStyle::FatOuterThinInner: lines = {thick, thin}; break;
    case LineStyle::ThinOuterFatInner: lines = {thin, thick}; break;
    case LineStyle::CompositeLast: lines = {thin, thick, thin}; break;
    default: lines = {thin}; break;
    }
    const Box b = box.normalized();
    const Brush brush = Brush::solid(color);
    int inset = 0;
    for (const int w : lines) {
        // One band per side, each the full length of its inset edge, so the
        // corners are covered once by two bands of the same colour.
        const Box in{b.left + inset, b.top + inset, b.right - inset, b.bottom - inset};
        if (in.isEmpty())
            break;
        if (sides & FrameSide::Left)
            dc.fillRect({in.left, in.top, std::min(in.right, in.left + w), in.bottom}, brush);
        if (sides & FrameSide::Top)
            dc.fillRect({in.left, in.top, in.right, std::min(in.bottom, in.top + w)}, brush);
        if (sides & FrameSide::Right)
            dc.fillRect({std::max(in.left, in.right - w), in.top, in.right, in.bottom}, brush);
        if (sides & FrameSide::Bottom)
            dc.fillRect({in.left, std::max(in.top, in.bottom - w), in.right, in.bottom}, brush);
        inset += w + thin;
    }
}

}  // namespace mirel
