/*
 * Pure arithmetic for printing, with no device involved. It covers a fixed paper table and lookups
 * into it, the printer's portrait paper for a work form, fit-to-paper and large-page scales with
 * their sheet counts, the grid and cut marks of tiled copies, and the parsing of page-range text
 * into 0-based pages and sheet orders. Page sizes come in 0.1 mm and sheet sizes in printer
 * pixels.
 */
#include "print/print_layout.h"

#include "platform/muldiv.h"
#include "surface/line_style_pen.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace mirel::print {

const std::array<PaperSize, kPaperCount>& PaperTable()
{
    static const std::array<PaperSize, kPaperCount> kTable = { {
        { "A3 297x420 毫米", 297, 420, 8 },
        { "A4 210x297 毫米", 210, 297, 9 },
        { "A5 148x210 毫米", 148, 210, 11 },
        { "B5 182x257 毫米", 182, 257, 13 },
        { "8开 26x36.8 厘米", 260, 368, 256 },
        { "16开 18.4x26 厘米", 184, 260, 256 },
        { "32开 13x18.4 厘米", 130, 184, 256 },
        { "大32开 14x20.3 厘米", 140, 203, 256 },
        { "普通信封(小)176x110 毫米", 176, 110, 256 },
        { "普通信封(中)220x110 毫米", 220, 110, 256 },
        { "普通信封(大)324x229 毫米", 324, 229, 256 },
        { "大信封 176x110 毫米", 176, 110, 256 },
        { "名片(水平) 90x55 毫米", 90, 55, 256 },
        { "名片(垂直) 55x90 毫米", 55, 90, 256 },
        { "自定义", 210, 297, 256 },
    } };
    return kTable;
}

int PaperIndexOf(int widthMm, int heightMm)
{
    const auto& table = PaperTable();
    // The last entry (kCustomPaper) is never matched. Duplicate sizes return the first entry, so
    // 176x110 gives index 8, never 11.
    for (int i = 0; i < kCustomPaper; ++i)
        if (table[i].widthMm == widthMm && table[i].heightMm == heightMm)
            return i;
    return kCustomPaper;
}

PrinterPaper PrinterPaperOf(int pageWidth, int pageHeight, int orientation)
{
    PrinterPaper paper;
    // Any orientation other than 2 counts as portrait.
    paper.orientation = orientation == 2 ? 2 : 1;
    // Landscape sides are swapped back to portrait paper. Example: a 2970 x 2100 landscape page
    // becomes width 2100 and length 2970, which matches A4 (code 9).
    paper.width = orientation == 2 ? pageHeight : pageWidth;
    paper.length = orientation == 2 ? pageWidth : pageHeight;
    for (const PaperSize& p : PaperTable()) {
        if (p.widthMm * 10 == paper.width && p.heightMm * 10 == paper.length) {
            paper.code = p.printerCode;
            break;
        }
    }
    return paper;
}

int ScaleToPaper(int index, int pageWidth, int pageHeight)
{
    // Only the first eight table entries can be fitted to; any other index or an empty page gives
    // 100 %.
    if (index < 0 || index > 7 || pageWidth <= 0 || pageHeight <= 0)
        return 100;
    const PaperSize& p = PaperTable()[static_cast<size_t>(index)];
    // The smaller ratio keeps both sides on the paper. Example: an A3 page (2970 x 4200) on A4
    // (index 1) gives 2100/2970 and 2970/4200, both about 71 %.
    return std::min(MulDiv(p.widthMm * 10, 100, pageWidth), MulDiv(p.heightMm * 10, 100, pageHeight));
}

namespace {

int CeilDiv(int64_t a, int64_t b)
{
    // Rounds up and never returns less than 1, also when b is 0 or negative.
    return b <= 0 ? 1 : static_cast<int>(std::max<int64_t>(1, (a + b - 1) / b));
}

// The print scale is kept where drawing stays sane: 1 % to 100 times.
int SaneScale(int scale)
{
    return std::clamp(scale, 1, 10000);
}

} // namespace

int LargePageStartScale(const LargePageRequest& r)
{
    if (r.mode == kAtScale)
        return SaneScale(r.scale);
    // With paperBasis 0 the counts are taken against the page as on screen, so across 3 starts at
    // 300 %.
    if (r.paperBasis == 0)
        return SaneScale((r.mode == kAcross ? r.across : r.down) * 100);
    return SaneScale(r.scale);
}

LargePagePlan PlanLargePage(
    const LargePageRequest& r, int pageWidth, int pageHeight, int sheetWidth, int sheetHeight, int dpi)
{
    LargePagePlan plan;
    plan.scale = LargePageStartScale(r);
    sheetWidth = std::max(1, sheetWidth);
    sheetHeight = std::max(1, sheetHeight);
    pageWidth = std::max(1, pageWidth);
    pageHeight = std::max(1, pageHeight);
    const bool acrossByPaper = r.mode == kAcross && r.paperBasis == 1;
    const bool downByPaper = r.mode == kDown && r.paperBasis == 1;
    // Printer pixels to 0.1 mm at 100 %.
    auto units = [dpi](int64_t px) {
        // The pixel count is capped so that multiplying it by 254 stays within int before MulDiv
        // converts pixels to 0.1 mm at `dpi`.
        return MulDiv(static_cast<int>(std::min<int64_t>(px, INT32_MAX / 254)), 254, std::max(1, dpi));
    };
    if (acrossByPaper) {
        plan.tilesAcross = std::max(1, r.across);
        // The scale makes the asked-for number of sheets span the page width. Example: dpi 1200,
        // sheets 9000 px wide, across 2 gives 18000 px, which is 3810 (0.1 mm); for a page 2100
        // wide that is about 181 %.
        plan.scale = SaneScale(MulDiv(units(int64_t(plan.tilesAcross) * sheetWidth), 100, pageWidth));
    } else if (downByPaper) {
        plan.tilesDown = std::max(1, r.down);
        plan.scale = SaneScale(MulDiv(units(int64_t(plan.tilesDown) * sheetHeight), 100, pageHeight));
    }
    const UnitScale scale { plan.scale, dpi };
    const int wpx = scale.toPixels(pageWidth);
    const int hpx = scale.toPixels(pageHeight);
    // The side not fixed by paper count gets as many sheets as the scaled page needs, rounded up.
    if (!downByPaper)
        plan.tilesDown = CeilDiv(hpx, sheetHeight);
    if (!acrossByPaper)
        plan.tilesAcross = CeilDiv(wpx, sheetWidth);
    return plan;
}

namespace {

// ⌊area / step⌋, one more when the fraction reaches 0.9.
int CopiesAlong(int area, int step)
{
    if (step <= 0)
        return 0;
    // Example: with step 300, an area of 1170 gives 3 whole copies and a remainder of 270. Since
    // 2700 >= 2700, the result is 4; an area of 1000 stays at 3.
    const int64_t whole = area / step;
    const int64_t rest = area - whole * step;
    return static_cast<int>(whole + (rest * 10 >= int64_t(step) * 9 ? 1 : 0));
}

} // namespace

TileLayout PlanTiles(int areaWidth, int areaHeight, int pageWidth, int pageHeight, int gapX, int gapY)
{
    TileLayout t;
    t.gapX = std::max(0, gapX);
    t.gapY = std::max(0, gapY);
    t.stepX = std::max(1, pageWidth + t.gapX);
    t.stepY = std::max(1, pageHeight + t.gapY);
    const int columns = CopiesAlong(areaWidth, t.stepX);
    const int rows = CopiesAlong(areaHeight, t.stepY);
    t.columns = std::max(1, columns);
    t.rows = std::max(1, rows);
    // When no copy fits, one copy is still planned, placed at offset 0.
    if (columns >= 1 && rows >= 1) {
        // This centres the block, which is steps times columns minus the trailing gap wide.
        // Example: area 1000, page 280, gap 20 gives step 300 and 3 columns, so the offset is
        // (1000 - 900 - 20) / 2 = 40. The offset is negative when the 0.9 rule added a copy that
        // overhangs the area.
        t.offsetX = static_cast<int>((int64_t(areaWidth) - int64_t(t.stepX) * t.columns - t.gapX) / 2);
        t.offsetY = static_cast<int>((int64_t(areaHeight) - int64_t(t.stepY) * t.rows - t.gapY) / 2);
    }
    return t;
}

CutMarks CutMarksOf(const TileLayout& t, int column, int row)
{
    CutMarks m;
    const bool lastRow = row == t.rows - 1;
    const bool lastColumn = column == t.columns - 1;
    // Top-left and bottom-right marks stay on for every copy. With a vertical gap every copy also
    // gets bottom-left; without one, only the first copy of the last row does.
    m.bottomLeft = t.gapY != 0 || (lastRow && column == 0);
    m.topRight = t.gapX != 0 || (lastColumn && row == 0);
    return m;
}

namespace {

bool ParseNumber(std::string_view text, int* out)
{
    // Only spaces are trimmed. A sign, zero or any other character makes the number invalid.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size() && *out >= 1;
}

constexpr const char kBadRange[] = "页码范围无效：";
constexpr const char kNoPageInRange[] = "页码范围内没有可打印的页：";

} // namespace

PageSelection SelectPages(std::string_view range, int pageCount)
{
    PageSelection s;
    const std::string whole(range);
    // Blank text selects every page, and is an error only when there are no pages at all.
    if (range.find_first_not_of(' ') == std::string_view::npos) {
        for (int i = 0; i < pageCount; ++i)
            s.pages.push_back(i);
        if (s.pages.empty())
            s.error = std::string(kNoPageInRange) + whole;
        return s;
    }
    // Bounded: a range names at most this many pieces.
    constexpr size_t kMaxPieces = 1000;
    size_t pieces = 0;
    while (true) {
        const size_t comma = range.find(',');
        const std::string_view piece = range.substr(0, comma);
        if (++pieces > kMaxPieces) {
            s.error = kBadRange + whole;
            return s;
        }
        int from = 0, to = 0;
        const size_t dash = piece.find('-');
        if (dash == std::string_view::npos) {
            if (!ParseNumber(piece, &from)) {
                s.error = kBadRange + whole;
                return s;
            }
            to = from;
        } else {
            const std::string_view a = piece.substr(0, dash), b = piece.substr(dash + 1);
            const bool openStart = a.find_first_not_of(' ') == std::string_view::npos;
            const bool openEnd = b.find_first_not_of(' ') == std::string_view::npos;
            // A lone "-" is rejected, since it has neither an opening nor a closing number.
            if ((openStart && openEnd) || (!openStart && !ParseNumber(a, &from))
                || (!openEnd && !ParseNumber(b, &to))) {
                s.error = kBadRange + whole;
                return s;
            }
            if (openStart)
                from = 1;
            // Open ends run to the last page. Example: "6-" of 10 pages gives 6 to 10; "12-" gives
            // from = to = 12, which adds nothing below without being an error.
            if (openEnd)
                to = std::max(from, pageCount);
            if (to < from) {
                s.error = kBadRange + whole;
                return s;
            }
        }
        // Pages past pageCount are dropped silently, and repeated pages are kept, so "1,1" gives
        // 0, 0.
        for (int p = from; p <= std::min(to, pageCount); ++p)
            s.pages.push_back(p - 1);
        if (comma == std::string_view::npos)
            break;
        range.remove_prefix(comma + 1);
    }
    // Empty pieces such as "1,,2" or a trailing comma fail as bad ranges above. This catches a
    // valid range that lies entirely past the end.
    if (s.pages.empty())
        s.error = kNoPageInRange + whole;
    return s;
}

std::vector<int> SheetOrder(const std::vector<int>& pages, int copies, bool collate)
{
    std::vector<int> order;
    copies = std::clamp(copies, 1, 999);
    order.reserve(pages.size() * static_cast<size_t>(copies));
    // Example, pages {0,1} with 2 copies: collated gives 0,1,0,1 and uncollated gives 0,0,1,1.
    if (collate) {
        for (int c = 0; c < copies; ++c)
            order.insert(order.end(), pages.begin(), pages.end());
    } else {
        for (int p : pages)
            order.insert(order.end(), static_cast<size_t>(copies), p);
    }
    return order;
}

} // namespace mirel::print
