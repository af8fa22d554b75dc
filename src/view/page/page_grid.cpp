/*
 * Lays out a document's pages as a grid of equal page rectangles and maps that grid onto a
 * scrolled client area. ResolveZoom and ZoomListItem turn a zoom choice into a mode and a clamped
 * percent. Layout sizes the pages and the grid and adjusts the origin; PlaceVisible must follow
 * it, since it sets first and last, which PageRect and PageAt use. ComputeScrollScale sets the
 * vertical unit that Vertical and ScrollVertical use. When the grid is larger than the client
 * area, its origin lies between client − grid and 0, and the scroll methods return how far it
 * moved.
 */
#include "view/page/page_grid.h"

#include "platform/muldiv.h"

#include <algorithm>
#include <cstdint>

namespace mirel {

ZoomSetting ResolveZoom(int mode, int percent, int currentZoom, int clientW, int clientH, int pageW100, int pageH100)
{
    // A page size of 0 is lifted to 1 so the divisions below cannot divide by zero.
    pageW100 = std::max(1, pageW100);
    pageH100 = std::max(1, pageH100);
    // 9 pixels of the client are left as margin: a client 609 wide with pageW100 300 gives byWidth
    // = 600 × 100 / 300 = 200.
    const int byWidth = MulDiv(clientW - 9, 100, pageW100);
    const int byHeight = MulDiv(clientH - 9, 100, pageH100);
    int result = percent;
    switch (mode) {
    case kZoomStep:
        // A step is relative to the current zoom: 100 with percent −25 gives 75, stored afterwards
        // as a plain percent.
        result = currentZoom + percent;
        mode = kZoomPercent;
        break;
    case kZoomPercent:
        result = percent;
        break;
    case kZoomPageWidth:
        result = byWidth;
        break;
    case kZoomPageHeight:
        result = byHeight;
        break;
    case kZoomWholePage:
        result = std::min(byWidth, byHeight);
        break;
    case kZoomTwoPages:
        // Fits two page widths plus 3 pixels across, but no more than the height fit allows.
        result = std::min(MulDiv(clientW - 9, 100, 2 * pageW100 + 3), byHeight);
        break;
    case kZoomManyPages:
        // percent 0 sizes the zoom so five page widths fit across 15 pixels less than the client,
        // minus one percent; any other percent is used as given.
        result = percent == 0 ? MulDiv(clientW - 15, 100, 5 * pageW100) - 1 : percent;
        break;
    default:
        mode = kZoomPercent;
        break;
    }
    // Every result is clamped to kMinZoom..kMaxZoom; an unknown mode has already fallen back to a
    // plain percent.
    return { mode, std::clamp(result, kMinZoom, kMaxZoom) };
}

std::optional<ZoomSetting> ZoomListItem(int item)
{
    static constexpr int kPercents[] = { 400, 300, 200, 100, 75, 50, 25, 10 };
    // Items 0 to 7 are fixed percents and 8 to 10 select fit modes; any other item yields nothing.
    if (item >= 0 && item < 8)
        return ZoomSetting { kZoomPercent, kPercents[item] };
    switch (item) {
    case 8:
        return ZoomSetting { kZoomPageWidth, 100 };
    case 9:
        return ZoomSetting { kZoomWholePage, 100 };
    case 10:
        return ZoomSetting { kZoomTwoPages, 100 };
    default:
        return std::nullopt;
    }
}

int PageGrid::ToPixels(int units) const
{
    // MulDiv(zoom x units, dpiY, 25400), with the product kept in 64 bits so
    // that a page size read from a damaged file cannot overflow.
    const long long num = static_cast<long long>(zoom) * units * dpiY;
    // Adding half the divisor (12700 of 25400) before dividing rounds half away from zero: zoom
    // 100, 254 units and 96 dpi give 2438400, and then 96.
    const long long q = (num >= 0 ? num + 12700 : num - 12700) / 25400;
    return static_cast<int>(std::clamp<long long>(q, INT32_MIN, INT32_MAX));
}

int PageGrid::ToUnits(int pixels) const
{
    return MulDiv(pixels, 25400, dpiY * zoom);
}

int PageGrid::Layout(Size pageSize, int pageCount, int currentIndex)
{
    const int oldOriginY = gridOriginY;
    pageW = std::clamp(ToPixels(pageSize.cx), 1, kMaxPagePixels);
    pageH = std::clamp(ToPixels(pageSize.cy), 1, kMaxPagePixels);

    // Pages that fit across is (client − gap) / (page + gap), at least 1.
    const int fit = std::max(1, (clientW - kPageGap) / (pageW + kPageGap));
    // Percent and many-pages modes turn into each other as the fit crosses one column, so a zoom
    // small enough for several pages shows them side by side.
    switch (zoomMode) {
    case kZoomPercent:
        columns = fit;
        if (columns != 1)
            zoomMode = kZoomManyPages;
        break;
    case kZoomTwoPages:
        columns = 2;
        break;
    case kZoomManyPages:
        columns = fit;
        if (columns == 1)
            zoomMode = kZoomPercent;
        break;
    default:
        columns = 1;
        break;
    }

    // Grid sizes are computed in 64 bits and capped at a quarter of INT32_MAX, so later sums with
    // origins and client sizes stay within int.
    constexpr long long kLimit = INT32_MAX / 4;
    gridW = static_cast<int>(
        std::min<long long>(static_cast<long long>(columns) * (pageW + kPageGap) + kPageGap, kLimit));
    // Rows round up: 7 pages in 3 columns need 3 rows.
    rows = pageCount > 0 ? (pageCount + columns - 1) / columns : 0;
    gridH = static_cast<int>(std::min<long long>(static_cast<long long>(rows) * (pageH + kPageGap) + kPageGap, kLimit));

    // A grid narrower than the client is centred, except in many-pages mode, where it is pinned
    // left; a wider grid keeps its scroll, clamped to the new size.
    if (gridW <= clientW)
        gridOriginX = zoomMode == kZoomManyPages ? 0 : (clientW - gridW) / 2;
    else
        gridOriginX = std::clamp(gridOriginX, clientW - gridW, 0);

    if (gridH <= clientH) {
        gridOriginY = zoomMode == kZoomManyPages ? 0 : (clientH - gridH) / 2;
    } else {
        // Bring the current page's row back when it lies wholly outside.
        const int current = std::clamp(currentIndex, 0, std::max(0, pageCount - 1));
        const int rowTop = (current / columns) * (pageH + kPageGap);
        const int top = rowTop + gridOriginY;
        // The row counts as outside when its bottom plus gap is at or above the client top, or its
        // top is at or below the client bottom.
        if (top + pageH + kPageGap <= 0 || top >= clientH)
            gridOriginY = -rowTop;
        // The 9 extra pixels let the last row scroll slightly past the client bottom.
        gridOriginY = std::clamp(gridOriginY, clientH - gridH - 9, 0);
    }
    return gridOriginY - oldOriginY;
}

void PageGrid::PlaceVisible(int pageCount)
{
    const int step = pageH + kPageGap;
    const int lastPage = pageCount - 1;
    if (pageCount <= 0) {
        first = 0;
        last = -1;
    } else {
        // first is the first page of the topmost visible row: an origin of −2.5 steps with 3
        // columns gives row 2, so page 6.
        first = gridOriginY < 0 ? (-gridOriginY / step) * columns : 0;
        // first never goes past the start of the last row.
        first = std::min(first, lastPage - lastPage % columns);
        last = std::min(((clientH - gridOriginY) / step + 1) * columns - 1, lastPage);
        if (last < first)
            last = first;
    }
    viewOriginX = gridOriginX;
    // viewOriginY is the top of the first visible row, and PageRect counts its rows from that row.
    viewOriginY = gridOriginY + (first / columns) * step;
}

void PageGrid::ComputeScrollScale()
{
    // A tall grid scrolls in units of vScrollScale pixels, so the bar's range stays within
    // kMaxScrollPosition.
    const int room = kMaxScrollPosition - clientH;
    vScrollScale = room > 0 ? std::max(1, (gridH - clientH + 8) / room + 1) : std::max(1, gridH);
}

ScrollBarState PageGrid::Horizontal() const
{
    ScrollBarState s;
    s.range = gridW;
    s.page = clientW;
    s.shown = gridW > clientW;
    s.position = s.shown ? std::clamp(-gridOriginX, 0, s.MaxPosition()) : 0;
    return s;
}

ScrollBarState PageGrid::Vertical() const
{
    ScrollBarState s;
    s.page = clientH;
    s.shown = gridH > clientH;
    s.range = s.shown ? clientH + (gridH - clientH + 9) / vScrollScale : gridH;
    s.position = s.shown ? std::clamp(-gridOriginY / vScrollScale, 0, s.MaxPosition()) : 0;
    return s;
}

Rect PageGrid::PageRect(int index) const
{
    const int col = index % columns;
    const int row = index / columns - first / columns;
    const int left = kPageGap + col * (pageW + kPageGap);
    const int top = kPageGap + row * (pageH + kPageGap);
    return { left, top, left + pageW, top + pageH };
}

int PageGrid::PageAt(Point gridPoint) const
{
    for (int i = first; i <= last; ++i)
        if (PageRect(i).Contains(gridPoint))
            return i;
    return -1;
}

namespace {
// Where a scroll action moves a bar's position, by a line or a page of
// scroll units (not yet clamped to the bar).
int ScrolledPosition(ScrollAction action, const ScrollBarState& bar, int line, int page, int thumb)
{
    switch (action) {
    case ScrollAction::LineBack:
        return bar.position - line;
    case ScrollAction::LineForward:
        return bar.position + line;
    case ScrollAction::PageBack:
        return bar.position - page;
    case ScrollAction::PageForward:
        return bar.position + page;
    case ScrollAction::ToStart:
        return 0;
    case ScrollAction::ToEnd:
        return bar.MaxPosition();
    case ScrollAction::Thumb:
        return thumb;
    }
    return bar.position;
}
} // namespace

int PageGrid::ScrollVertical(ScrollAction action, int thumb)
{
    const ScrollBarState bar = Vertical();
    if (!bar.shown)
        return 0;
    const int scale = vScrollScale;
    // Pixels become scroll units, at least one: with scale 4, a line of 50 pixels is 48 / 4 = 12
    // units.
    auto steps = [scale](int pixels) { return std::max(scale, pixels / scale * scale) / scale; };
    int pos = ScrolledPosition(action, bar, steps(clientH / 10), steps(clientH - 6), thumb);
    pos = std::clamp(pos, 0, bar.MaxPosition());
    const int old = gridOriginY;
    // The ends are set exactly because scaled positions lose up to scale − 1 pixels; in between,
    // the origin moves by the change in units times scale.
    if (pos == 0)
        gridOriginY = 0;
    else if (pos == bar.MaxPosition() && gridH > clientH + 6)
        gridOriginY = clientH - gridH - 6; // the grid ends 6 pixels above the client bottom
    else
        gridOriginY -= (pos - bar.position) * scale;
    return gridOriginY - old;
}

int PageGrid::ScrollHorizontal(ScrollAction action, int thumb)
{
    const ScrollBarState bar = Horizontal();
    if (!bar.shown)
        return 0;
    int pos = ScrolledPosition(action, bar, std::max(1, clientW / 10), std::max(1, clientW - 6), thumb);
    pos = std::clamp(pos, 0, bar.MaxPosition());
    const int old = gridOriginX;
    gridOriginX -= pos - bar.position;
    return gridOriginX - old;
}

Point PageGrid::ScrollIntoView(const Rect& r)
{
    // A rectangle that fits is brought wholly inside; one larger than the
    // client area counts as shown while any part of it is, and otherwise
    // comes in with its top (left) edge first.
    auto axis = [](int& origin, int lo, int hi, int client, int grid, int slack) {
        if (grid <= client)
            return;
        if (hi - lo <= client) {
            // A rectangle that fits is shifted by the least amount needed, but never so far that
            // its top or left edge passes above 0.
            if (lo < 0)
                origin -= lo;
            else if (hi > client)
                origin -= std::min(hi - client, lo);
        } else if (hi <= 0 || lo >= client) {
            origin -= lo;
        }
        origin = std::clamp(origin, client - grid - slack, 0);
    };
    const int oldX = gridOriginX, oldY = gridOriginY;
    // The vertical axis gets 9 pixels of slack below the grid, matching Layout; the horizontal
    // axis gets none.
    axis(gridOriginY, r.top, r.bottom, clientH, gridH, 9);
    axis(gridOriginX, r.left, r.right, clientW, gridW, 0);
    return { gridOriginX - oldX, gridOriginY - oldY };
}

} // namespace mirel
