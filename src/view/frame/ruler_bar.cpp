/*
 * Paints a ruler strip from a span its owner supplies on every paint. The page's extent is filled
 * with the window colour over a shadow background, ticks and numbers from RulerTicks are clipped
 * away from the corner box, and an inset corner box and a dark edge toward the view finish it. The
 * thickness comes from the small font, so the frame can lay the bar out before any paint.
 * Double-click and context-menu events only forward to callbacks the owner sets.
 */
#include "view/frame/ruler_bar.h"

#include "surface/colorref.h"
#include "surface/system_colors.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace mirel {

namespace {
QColor Color(ColorRef c)
{
    // Red is the low byte, then green, then blue. For example, 0x00FF8040 gives red 0x40, green
    // 0x80 and blue 0xFF.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
} // namespace

RulerBar::RulerBar(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , orientation_(orientation)
    , smallFont_("Arial")
    , largeFont_("Arial")
{
    smallFont_.setPointSize(7);
    largeFont_.setPointSize(10);
    // paintEvent fills the whole rectangle first, so Qt need not erase the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RulerBar::SetUnit(int unit)
{
    // Out-of-range units go to the nearest end: 5 becomes 3 and -1 becomes 0.
    unit_ = std::clamp(unit, 0, 3);
    update();
}

int RulerBar::CharHeight() const
{
    const QFontMetrics fm(smallFont_, this);
    // The cell height less the internal leading: the em of the font.
    const int em = static_cast<int>(std::lround(smallFont_.pointSizeF() * logicalDpiY() / 72.0));
    const int leading = std::max(0, fm.height() - em);
    // The result is the smaller of the cell height and the em, and never less than 1. For example,
    // a cell height of 11 with an em of 9 gives 9, so Thickness is 20.
    return std::max(1, fm.height() - leading);
}

int RulerBar::Thickness() const
{
    return 2 * CharHeight() + 2;
}

void RulerBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool horizontal = orientation_ == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    const int thick = horizontal ? height() : width();
    p.fillRect(rect(), Color(SysColor::ButtonShadow));
    // With no source, the default span is invalid, and only the corner, background and edge are
    // drawn.
    const RulerSpan span = source_ ? source_() : RulerSpan {};

    // Swapping the axes lets one set of code draw both orientations.
    auto along = [&](int a, int b, int from, int to) { // a rectangle: a..b along, from..to across
        return horizontal ? QRect(a, from, b - a, to - from) : QRect(from, a, to - from, b - a);
    };
    if (span.valid) {
        const int pageLen = RulerPixels(span.pageUnits, span.dpi, span.zoom);
        // The page fill is cut to the part between the corner box and the ruler's end, since the
        // page may be scrolled partly out of view.
        const int start = std::max(span.pageStart, span.cornerSize);
        const int end = std::min(span.pageStart + pageLen, length);
        if (end > start)
            p.fillRect(along(start, end, 2, thick - 2), Color(SysColor::Window));

        // Ticks and numbers, clipped to the part beside the corner box.
        p.save();
        p.setClipRect(along(span.cornerSize, length, 0, thick));
        p.setPen(Color(SysColor::WindowText));
        p.setFont(smallFont_);
        const QFontMetrics fm(smallFont_, this);
        const int ch = CharHeight();
        // Horizontal numbers need the width of three digits plus half a character apart. Vertical
        // ones stack, so they need two character heights. Ticks need 1.5 character heights.
        const int minLabel = fm.horizontalAdvance(QStringLiteral("000")) + ch / 2;
        const std::vector<RulerTick> ticks
            = RulerTicks(unit_, span.pageUnits, span.dpi, span.zoom, ch * 3 / 2, horizontal ? minLabel : ch * 2);
        for (const RulerTick& t : ticks) {
            const int at = span.pageStart + t.pixel;
            // Ticks more than one pixel before the corner box, or past the ruler's end, are
            // skipped.
            if (at < span.cornerSize - 1 || at > length)
                continue;
            // For example, a thickness of 20 gives numbered, half and small ticks of 10, 6 and 4
            // pixels, all standing on the edge 2 pixels in.
            const int len = t.level == 0 ? thick / 2 : t.level == 1 ? thick / 3 : thick / 5;
            if (horizontal)
                p.drawLine(at, thick - 2 - len, at, thick - 2);
            else
                p.drawLine(thick - 2 - len, at, thick - 2, at);
            // The number 0 at the page edge is never drawn.
            if (t.label > 0) {
                const QString text = QString::number(t.label);
                if (horizontal)
                    p.drawText(
                        QRect(at + 2, 1, fm.horizontalAdvance(text) + 2, ch + 1), Qt::AlignLeft | Qt::AlignTop, text);
                else
                    p.drawText(QRect(1, at + 1, thick - 2, ch + 1), Qt::AlignLeft | Qt::AlignTop, text);
            }
        }
        p.restore();
    }
    // The inset box at the corner where both rulers meet.
    if (span.cornerSize > 0) {
        // Shadow along the top and left with highlight along the bottom and right makes the box
        // look sunken.
        const QRect box = along(0, span.cornerSize, 0, thick).adjusted(1, 1, -2, -2);
        p.fillRect(box, Color(SysColor::ButtonFace));
        p.setPen(Color(SysColor::ButtonShadow));
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(Color(SysColor::ButtonHighlight));
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    }
    // A dark edge against the view.
    p.setPen(Color(SysColor::WindowText));
    if (horizontal)
        p.drawLine(0, thick - 1, length, thick - 1);
    else
        p.drawLine(thick - 1, 0, thick - 1, length);
}

void RulerBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only a left-button double-click triggers the callback.
    if (event->button() == Qt::LeftButton && onDoubleClick_)
        onDoubleClick_();
}

void RulerBar::contextMenuEvent(QContextMenuEvent* event)
{
    if (onContextMenu_)
        onContextMenu_(event->globalPos());
}

} // namespace mirel
