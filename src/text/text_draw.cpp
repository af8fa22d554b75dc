// Drawing text objects, rows and sentences through the drawing surface.
// Positions come from the layout (0.1 mm) and the cell advances (0.01 mm),
// converted to device pixels from absolute page positions, so what is
// drawn matches what was laid out on every device and at every zoom.
#include "model/page.h"
#include "model/view_context.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "platform/muldiv.h"
#include "surface/surface.h"
#include "text/glyph_positions.h"
#include "text/sentence.h"
#include "text/text_frame.h"
#include "text/text_measure.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

namespace mirel {

namespace {

// 0.01 mm on the page to device pixels at the view's zoom.
int Px100(const ViewContext& view, long long hundredths)
{
    const long long num = hundredths * view.ZoomPercent() * view.DpiY();
    constexpr long long den = 254000;
    const long long q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    return static_cast<int>(std::clamp<long long>(q, INT_MIN / 2, INT_MAX / 2));
}

int Px(const ViewContext& view, long long tenths)
{
    return Px100(view, tenths * 10);
}

// One cell as the character drawn for it.
char16_t CellChar(unsigned char first, unsigned char second)
{
    if (first < 0x80)
        return (first < 0x20 || first == 0x7F) ? u' ' : static_cast<char16_t>(first);
    const char32_t c = GbkPairToCodePoint(first, second);
    return c > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(c);
}

// Face names as Qt strings, converted once: documents use a handful.
const QString& FaceName(const std::string& gbk)
{
    struct Entry {
        std::string gbk;
        QString name;
    };
    static std::vector<Entry> names;
    for (const Entry& e : names)
        if (e.gbk == gbk)
            return e.name;
    if (names.size() >= 64)
        names.erase(names.begin());
    names.push_back({ gbk, GbkToQString(gbk) });
    return names.back().name;
}

// Buffers of the sentence being drawn, kept to spare allocations.
// Where a document's symbol face (check boxes drawn with "Wingdings 2") is
// not installed, the symbols its letters stand for, drawn in an installed
// face; 0 for a letter that is no symbol there, or when the face is there.
char16_t SymbolStandIn(const std::string& face, unsigned char letter)
{
    if (face != "Wingdings 2")
        return 0;
    static const bool installed = [] {
        return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
            && QFontDatabase::families().contains(QStringLiteral("Wingdings 2"), Qt::CaseInsensitive);
    }();
    if (installed)
        return 0;
    switch (letter) {
    case 'O':
        return u'\u2717'; // ✗
    case 'P':
        return u'\u2713'; // ✓
    case 'Q':
    case 'S':
    case 'T':
        return u'\u2612'; // ☒
    case 'R':
        return u'\u2611'; // ☑
    default:
        return 0;
    }
}

struct SentenceBuffers {
    GlyphPositions positions;
    std::vector<int> advances;
    QString chars;
};

SentenceBuffers& Buffers()
{
    thread_local SentenceBuffers buffers;
    return buffers;
}

const CTablePage* PageOf(const CBasicObj& obj)
{
    const CBasicObj* top = &obj;
    while (top->GetParent())
        top = top->GetParent();
    if (const CTablePage* page = DynamicCast<CTablePage>(top))
        return page;
    return top->GetPage();
}

struct DrawContext {
    ViewContext& view;
    Surface& dc;
    Point origin; // the page's top-left in device pixels
    bool black = false;
};

// Everything of one sentence's drawing that depends on where it stands.
struct SentencePlace {
    long long left = 0; // absolute on the page, 0.1 mm
    long long top = 0;
    bool hangs = false; // trailing spaces count 0
};

int X(const DrawContext& c, long long tenths)
{
    return c.origin.x + Px(c.view, tenths);
}
int Y(const DrawContext& c, long long tenths)
{
    return c.origin.y + Px(c.view, tenths);
}

void DrawSentenceAt(const CSentence& s, const DrawContext& c, const SentencePlace& at)
{
    const std::string_view text = s.GetText();
    if (text.empty())
        return;
    const SentenceAttributes& a = s.Attributes();
    const Rect r = s.GetRect();
    const long long left = at.left;
    const long long top = at.top;
    const long long width = r.Width();
    const long long height = r.Height();
    if (a.backColor != 0xFFFFFF && !s.IsBareMark())
        c.dc.fillRect({ X(c, left), Y(c, top), X(c, left + width), Y(c, top + height) }, Brush::solid(a.backColor));
    if (CBasicObj* follow = s.FollowObj()) {
        follow->Draw(c.view, c.dc);
        return;
    }

    // The characters after a leading paragraph mark.
    const size_t begin = s.StartsParagraph() ? 2 : 0;
    const size_t count = (text.size() - begin) / 2;
    if (count == 0)
        return;
    const bool single = s.IsSingleByte();
    const bool script = a.senType == 1 || a.senType == 2;

    FontSpec font;
    int em = (ClampedSize(SizeToHundredthsMm(a.sizeCode)) + 5) / 10;
    if (script)
        em = MulDiv(em, 75, 100);
    const int pixels = std::max(3, Px(c.view, em));
    font.height = -pixels;
    font.weight = a.weight;
    font.italic = a.italic != 0;
    font.underline = a.underline != 0;
    font.strikeOut = a.strikeOut != 0;
    font.charSet = single ? CharSet::Ansi : CharSet::GB2312;
    font.faceName = FaceName(a.faceName);
    const bool standIns = single && SymbolStandIn(a.faceName, 'R') != 0;
    if (standIns)
        font.faceName = FaceName(kDefaultFace);
    const int scale = a.scale <= 0 ? 100 : std::min(a.scale, 1000);
    if (scale != 100) {
        if (single) {
            // The average width of the unstretched font, from the surface's
            // metrics of the current font.
            c.dc.setFont(font);
            font.width = std::max(1, MulDiv(c.dc.textMetrics().averageWidth, scale, 100));
        } else {
            font.width = std::max(1, MulDiv(pixels, scale, 200));
        }
    }
    c.dc.setFont(font);
    const ColorRef color = c.black ? 0 : a.color;

    // Advances from the run's glyph positions (the ones the caret and hit
    // testing use), spread over the gaps when layout widened the run.
    SentenceBuffers& b = Buffers();
    ComputeGlyphPositions(s, width, at.hangs, b.positions);
    const std::vector<long long>& edges = b.positions.edges;
    b.advances.resize(count);
    std::vector<int>& advances = b.advances;
    QString& chars = b.chars;
    chars.resize(static_cast<qsizetype>(count));
    QChar* out = chars.data();
    const long long base = left * 10;
    int previous = c.origin.x + Px100(c.view, base + edges[begin / 2]);
    const int x0 = previous;
    for (size_t i = 0; i < count; ++i) {
        const size_t k = begin / 2 + i;
        const auto first = static_cast<unsigned char>(text[2 * k]);
        // A tab is blank space of its width.
        out[i] = first == '\t' ? QChar(' ') : QChar(CellChar(first, static_cast<unsigned char>(text[2 * k + 1])));
        if (standIns)
            if (const char16_t symbol = SymbolStandIn(a.faceName, first))
                out[i] = QChar(symbol);
        const int next = c.origin.x + Px100(c.view, base + edges[k + 1]);
        advances[i] = next - previous;
        previous = next;
    }
    int y = Y(c, top);
    if (single)
        y -= c.dc.textMetrics().internalLeading;

    const int h = std::max(1, Px(c.view, height));
    auto plain = [&](int dx, int dy, ColorRef col) {
        c.dc.setTextColor(col);
        c.dc.textOut({ x0 + dx, y + dy }, chars, advances);
    };
    switch (a.effect) {
    case 1: { // shadow
        const int sh = std::max(2, h / 18);
        plain(sh, sh, 0xC0C0C0);
        plain(0, 0, color);
        break;
    }
    case 2: { // raised: each glyph in stepped layers, the top one white
        const int d = std::max(5, (pixels / 20) * 3);
        const Pen pen = c.dc.setPen(Pen { LineStyle::Solid, 1, color });
        const Brush brush = c.dc.brush();
        int x = x0;
        for (size_t i = 0; i < count; ++i) {
            const QStringView one = QStringView(chars).mid(static_cast<qsizetype>(i), 1);
            const int adv[] = { advances[i] };
            for (int k = d - 1; k >= 0; --k) {
                c.dc.setBrush(Brush::solid(k == 0 ? 0xFFFFFF : color));
                c.dc.beginPath();
                c.dc.textOut({ x + k, y + k }, one, adv);
                c.dc.endPath();
                c.dc.strokeAndFillPath();
            }
            x += advances[i];
        }
        c.dc.setBrush(brush);
        c.dc.setPen(pen);
        break;
    }
    case 3: { // hollow
        const Pen pen = c.dc.setPen(Pen { LineStyle::Solid, 1, color });
        c.dc.beginPath();
        c.dc.textOut({ x0, y }, chars, advances);
        c.dc.endPath();
        c.dc.strokePath();
        c.dc.setPen(pen);
        break;
    }
    case 4:
    case 5:
    case 6:
    case 7: { // embossed (down-right shade) and engraved (up-left shade)
        const int n = std::max(1, h / 50);
        const ColorRef shade = (a.effect == 4 || a.effect == 6) ? 0xAAAAAA : 0x000000;
        const int sign = a.effect <= 5 ? 1 : -1;
        for (int k = n; k >= 1; --k)
            plain(sign * k, sign * k, shade);
        plain(0, 0, color);
        break;
    }
    default:
        plain(0, 0, color);
        break;
    }
}

// Where the text object stands on its page, 0.1 mm.
Rect AbsoluteRect(const CBasicObj& obj)
{
    return obj.GetPageRect();
}

void DrawRowAt(const CTextRow& row, const DrawContext& c, long long objLeft, long long objTop)
{
    const Rect rr = row.GetRect();
    const bool hangs = (row.flag & CTextRow::kHangingSpaces) != 0;
    const int n = row.SentenceCount();
    for (int i = n - 1; i >= 0; --i) {
        const CSentence& s = *row.GetSentence(i);
        const Rect sr = s.GetRect();
        SentencePlace at;
        at.left = objLeft + rr.left + sr.left;
        at.top = objTop + rr.top + sr.top;
        at.hangs = hangs && i == n - 1;
        DrawSentenceAt(s, c, at);
    }
}

DrawContext MakeContext(const CBasicObj& obj, ViewContext& view, Surface& dc)
{
    const bool printing = dc.isPrinting() || view.IsPrinting() || view.IsPreviewing();
    return DrawContext { view, dc, view.PageOrigin(PageOf(obj)), printing && view.PrintsTextInBlack() };
}

} // namespace

void DrawSentenceOnPage(const CBasicObj& owner, const CSentence& s, ViewContext& view, Surface& dc, Point topLeft)
{
    const DrawContext c = MakeContext(owner, view, dc);
    DrawSentenceAt(s, c, SentencePlace { topLeft.x, topLeft.y, false });
}

} // namespace mirel

using namespace mirel;

void CSentence::Draw(ViewContext& view, Surface& dc) const
{
    const DrawContext c = MakeContext(*this, view, dc);
    const Rect abs = AbsoluteRect(*this);
    SentencePlace at { abs.left, abs.top, HangsInRow(*this) };
    const BkMode mode = dc.setBkMode(BkMode::Transparent);
    DrawSentenceAt(*this, c, at);
    dc.setBkMode(mode);
}

void CTextRow::Draw(ViewContext& view, Surface& dc) const
{
    const DrawContext c = MakeContext(*this, view, dc);
    const Rect abs = AbsoluteRect(*this);
    const BkMode mode = dc.setBkMode(BkMode::Transparent);
    DrawRowAt(*this, c, static_cast<long long>(abs.left) - GetRect().left, static_cast<long long>(abs.top) - GetRect().top);
    dc.setBkMode(mode);
}

void CTextObj::Draw(ViewContext& view, Surface& dc) const
{
    const DrawContext c = MakeContext(*this, view, dc);
    const Rect abs = AbsoluteRect(*this);
    const bool screen = !dc.isPrinting() && !view.IsPrinting() && !view.IsPreviewing();

    if (!attrs_.objName.empty() && view.ShowsObjectNames() && screen && IsTextEmpty()) {
        // An empty named object shows its name in grey, and nothing else.
        FontSpec font;
        font.height = -std::max(3, Px(view, 43));
        font.faceName = FaceName(kDefaultFace);
        const FontSpec old = dc.setFont(font);
        const ColorRef color = dc.setTextColor(0xC0C0C0);
        const BkMode mode = dc.setBkMode(BkMode::Transparent);
        const unsigned align = dc.setTextAlign(TextAlign::Center | TextAlign::Top);
        const QString name = GbkToQString(attrs_.objName);
        const int h = dc.textMetrics().height;
        dc.textOut({ X(c, abs.left + abs.Width() / 2), Y(c, abs.top + abs.Height() / 2) - h / 2 }, name);
        dc.setTextAlign(align);
        dc.setBkMode(mode);
        dc.setTextColor(color);
        dc.setFont(old);
        CBasicObj::Draw(view, dc);
        return;
    }

    // Rows are clipped to the inner width; body text to its column, cells
    // to themselves, other text objects to their height or the last row,
    // whichever is lower.
    const int width = abs.Width();
    const int height = abs.Height();
    int clipBottom = height;
    if (flowIndex_ < 0 && !rows_.empty() && !IsTableCell())
        clipBottom = std::max(height, rows_.back()->GetBottom());
    const int dy = RowsOffsetY();
    const Box clip { X(c, abs.left + attrs_.leftMargin), Y(c, abs.top), X(c, abs.left + width - attrs_.rightMargin),
        Y(c, abs.top + clipBottom) };
    dc.saveState();
    dc.intersectClipRect(clip);
    dc.setBkMode(BkMode::Transparent);
    const Box visible = dc.clipBox();
    // In 64 bits: a row read from a crafted file may span more than int.
    const long long left = abs.left, top = static_cast<long long>(abs.top) + dy;
    for (const auto& row : rows_) {
        const Rect rr = row->GetRect();
        const long long h = static_cast<long long>(rr.bottom) - rr.top;
        const Box box { X(c, left + rr.left - h), Y(c, top + rr.top - h), X(c, left + rr.right + h),
            Y(c, top + rr.bottom + h) };
        if (box.bottom < visible.top || box.top > visible.bottom)
            continue;
        DrawRowAt(*row, c, left, top);
    }
    if (attrs_.rowLine) {
        const Pen pen = dc.setPen(Pen { LineStyle::Solid, 1, attrs_.rowLineColor });
        const int x0 = X(c, abs.left + attrs_.leftMargin);
        const int x1 = X(c, abs.left + width - attrs_.rightMargin);
        int last = -1;
        for (const auto& row : rows_) {
            const int b = row->GetBottom();
            if (b > height)
                continue;
            const int y = Y(c, abs.top + b) + 1;
            dc.moveTo({ x0, y });
            dc.lineTo({ x1, y });
            last = std::max(last, b);
        }
        const int pitch = (ClampedSize(SizeToHundredthsMm(typing_.get().sizeCode)) + 5) / 10 + defaultPara_.lineSpace;
        if (pitch > 0) {
            for (long long b = (last < 0 ? attrs_.topMargin : last) + pitch; b <= height; b += pitch) {
                const int y = Y(c, abs.top + b) + 1;
                dc.moveTo({ x0, y });
                dc.lineTo({ x1, y });
            }
        }
        dc.setPen(pen);
    }
    dc.restoreState();
    CBasicObj::Draw(view, dc);
}
