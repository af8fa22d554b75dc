/*
 * Turns a stored Pen into a ResolvedPen by applying the rules of its LineStyle code to width, Qt
 * style, inside-frame flag and visibility.
 */
#include "surface/pen.h"

#include <algorithm>

namespace mirel {

ResolvedPen resolvePen(const Pen& pen)
{
    ResolvedPen r;
    // A width of zero or below becomes 1 for the codes that keep the given width.
    const int given = std::max(1, pen.width);
    switch (pen.style) {
    case LineStyle::Solid:
        r.width = given;
        break;
    case LineStyle::Dash:
        // The dashed and dotted codes never set r.width, so it stays at its default of 1 whatever
        // the pen's width is.
        r.qtStyle = Qt::DashLine;
        break;
    case LineStyle::Dot:
        r.qtStyle = Qt::DotLine;
        break;
    case LineStyle::DashDot:
        r.qtStyle = Qt::DashDotLine;
        break;
    case LineStyle::DashDotDot:
        r.qtStyle = Qt::DashDotDotLine;
        break;
    case LineStyle::Null:
        r.qtStyle = Qt::NoPen;
        r.visible = false;
        break;
    case LineStyle::InsideFrame:
        r.width = given;
        r.insideFrame = true;
        break;
    case LineStyle::TwoPixelSolid:
        r.width = pen.width > 0 ? pen.width : 2;
        break;
    case LineStyle::ThreePixelSolid:
        r.width = pen.width > 0 ? pen.width : 3;
        break;
    default:
        r.width = given;
        break;
    }
    return r;
}

} // namespace mirel
