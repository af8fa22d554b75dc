#include "text/flow_geometry.h"

#include "model/page.h"
#include "text/sentence.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <algorithm>
#include <climits>

namespace mirel {

namespace {

// x of a byte offset inside a row, relative to the object (0.1 mm), and
// the run the caret stands in there.
int XInRow(const CTextRow& row, int local, const CSentence** in = nullptr)
{
    int at = 0;
    const int n = row.SentenceCount();
    for (int i = 0; i < n; ++i) {
        const CSentence& s = *row.GetSentence(i);
        const int len = s.GetTextLength();
        if (local <= at + len || i == n - 1) {
            if (in)
                *in = &s;
            return row.GetRect().left + s.GetRect().left + s.GetCaretX(std::clamp(local - at, 0, len));
        }
        at += len;
    }
    return row.GetRect().left;
}

// The byte offset of a place inside its row.
int OffsetInRow(const CTextRow& row, const TextPosition& pos)
{
    int local = 0;
    for (int i = 0; i < pos.sentence && i < row.SentenceCount(); ++i)
        local += row.GetSentence(i)->GetTextLength();
    return local + pos.offset;
}

} // namespace

const CSentence* SentenceAt(const FlowPlace& place)
{
    if (!place.obj)
        return nullptr;
    const CTextRow* row = place.obj->GetRow(place.pos.row);
    return row ? row->GetSentence(place.pos.sentence) : nullptr;
}

int OffsetInSentence(const FlowPlace& place)
{
    return place.pos.offset;
}

FlowPlace CaretPlace(const TextFlow& flow, int offset, bool atRowStart)
{
    FlowPlace place = flow.Place(offset);
    if (!place.obj)
        return place;
    // The end of an object followed by one that starts a paragraph lies
    // behind a paragraph mark: the caret stands at the top of the next one.
    const auto& objects = flow.Objects();
    const int following = place.index + 1;
    if (following < static_cast<int>(objects.size()) && offset == flow.ObjectStart(following)
        && objects[following]->RowCount() > 0 && objects[following]->GetRow(0)->StartsParagraph()
        && flow.ObjectStart(following) > flow.ObjectStart(place.index))
        return FlowPlace { objects[following], following, { 0, 0, 0 } };
    if (!atRowStart)
        return place;
    const CTextRow* row = place.obj->GetRow(place.pos.row);
    if (!row)
        return place;
    const bool atEnd = place.pos.sentence >= row->SentenceCount() - 1
        && (row->SentenceCount() == 0 || place.pos.offset >= row->GetSentence(place.pos.sentence)->GetTextLength());
    if (!atEnd)
        return place;
    if (place.pos.row + 1 < place.obj->RowCount()) {
        if (!place.obj->GetRow(place.pos.row + 1)->StartsParagraph())
            place.pos = { place.pos.row + 1, 0, 0 };
        return place;
    }
    // The last row of an object: the text goes on at the top of the next
    // object of the flow (the next column or page) unless a paragraph
    // starts there.
    if (following < static_cast<int>(objects.size()) && objects[following]->RowCount() > 0
        && !objects[following]->GetRow(0)->StartsParagraph())
        place = FlowPlace { objects[following], following, { 0, 0, 0 } };
    return place;
}

bool AtSoftRowBreak(const TextFlow& flow, int offset)
{
    const FlowPlace end = CaretPlace(flow, offset, false);
    const FlowPlace start = CaretPlace(flow, offset, true);
    return end.obj != start.obj || end.pos.row != start.pos.row;
}

std::optional<PageRect> CaretRect(const TextFlow& flow, int offset, bool atRowStart)
{
    const FlowPlace place = CaretPlace(flow, offset, atRowStart);
    if (!place.obj || place.obj->RowCount() == 0)
        return std::nullopt;
    const CTextRow* row = place.obj->GetRow(place.pos.row);
    if (!row)
        return std::nullopt;
    const Rect abs = place.obj->GetPageRect();
    const CSentence* in = nullptr;
    const int x = abs.left + XInRow(*row, OffsetInRow(*row, place.pos), &in);
    const Rect rr = row->GetRect();
    const int top = abs.top + place.obj->RowsOffsetY(); // a cell's text stands where it is drawn
    // As high as the run at the caret, not the whole row with its line
    // space; an empty run (an empty paragraph) gives the row's text height.
    if (in && in->GetRect().Height() > 0 && !in->FollowObj()) {
        const Rect sr = in->GetRect();
        return PageRect { place.obj->GetTopPage(), { x, top + rr.top + sr.top, x, top + rr.top + sr.bottom } };
    }
    const int content = std::max(0, rr.Height() - row->GetLineSpace());
    return PageRect { place.obj->GetTopPage(), { x, top + rr.bottom - content, x, top + rr.bottom } };
}

std::pair<int, int> RowTextSpan(const CTextRow& row)
{
    // The line space stands above the text; the sentences' rectangles say
    // where the text itself is. A row without them (an empty paragraph)
    // has its text height at the bottom.
    const Rect rr = row.GetRect();
    int top = INT_MAX, bottom = INT_MIN;
    for (const auto& s : row.Sentences()) {
        const Rect sr = s->GetRect();
        if (sr.Height() <= 0)
            continue;
        top = std::min(top, sr.top);
        bottom = std::max(bottom, sr.bottom);
    }
    if (top < bottom)
        return { rr.top + std::max(0, top), rr.top + std::min(bottom, rr.Height()) };
    const int content = std::max(0, rr.Height() - std::max(0, row.GetLineSpace()));
    return { rr.bottom - content, rr.bottom };
}

std::vector<PageRect> SelectionRects(
    const TextFlow& flow, int from, int to, const std::function<bool(const CTablePage*)>& shown)
{
    std::vector<PageRect> out;
    const auto& objects = flow.Objects();
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
        int at = flow.ObjectStart(i);
        if (at >= to)
            break;
        if (flow.ObjectStart(i + 1) <= from)
            continue;
        const CTextObj& obj = *objects[i];
        const CTablePage* page = obj.GetTopPage();
        if (!shown(page))
            continue;
        const Rect abs = obj.GetPageRect();
        const int top = abs.top + obj.RowsOffsetY();
        for (const auto& row : obj.Rows()) {
            const int len = row->TextLength();
            if (at + len > from && at < to) {
                const int x1 = XInRow(*row, std::max(from, at) - at);
                const int x2 = XInRow(*row, std::min(to, at + len) - at);
                const auto [textTop, textBottom] = RowTextSpan(*row);
                out.push_back(
                    { page, { abs.left + x1, top + textTop, abs.left + std::max(x2, x1 + 5), top + textBottom } });
            }
            at += len;
            if (at >= to)
                break;
        }
    }
    return out;
}

TextPosition HitInObject(const CTextObj& obj, int x, int y)
{
    const int rows = obj.RowCount();
    if (rows == 0)
        return {};
    int r = 0;
    while (r < rows - 1 && obj.GetRow(r)->GetRect().bottom <= y)
        ++r;
    const CTextRow& row = *obj.GetRow(r);
    const int n = row.SentenceCount();
    if (n == 0)
        return { r, 0, 0 };
    const int rx = x - row.GetRect().left;
    int s = 0;
    while (s < n - 1 && row.GetSentence(s)->GetRect().right <= rx)
        ++s;
    const CSentence& sen = *row.GetSentence(s);
    return { r, s, sen.HitTest(rx - sen.GetRect().left) };
}

int HitTest(const TextFlow& flow, const CTablePage* page, Point doc, bool nearest, bool* atRowStart)
{
    int hit = -1;
    long long best = LLONG_MAX;
    for (const int i : flow.IndicesOnPage(page)) {
        const Rect r = flow.Objects()[i]->GetPageRect();
        if (r.Contains(doc)) {
            hit = i;
            break;
        }
        if (nearest) {
            const long long dx = doc.x < r.left ? r.left - doc.x : doc.x >= r.right ? doc.x - r.right : 0;
            const long long dy = doc.y < r.top ? r.top - doc.y : doc.y >= r.bottom ? doc.y - r.bottom : 0;
            if (dx + dy < best) {
                best = dx + dy;
                hit = i;
            }
        }
    }
    if (hit < 0)
        return -1;
    const CTextObj& obj = *flow.Objects()[hit];
    const Rect r = obj.GetPageRect();
    const TextPosition pos = HitInObject(obj, doc.x - r.left, doc.y - r.top - obj.RowsOffsetY());
    const int offset = flow.Offset(hit, pos);
    if (atRowStart) {
        // A point at the start of a row that a soft break began shows the
        // caret there, not at the end of the row before.
        *atRowStart = pos.sentence == 0 && pos.offset == 0 && AtSoftRowBreak(flow, offset)
            && CaretPlace(flow, offset, true).obj == &obj;
    }
    return offset;
}

int VerticalNeighbour(const TextFlow& flow, int offset, bool atRowStart, bool down)
{
    const FlowPlace place = CaretPlace(flow, offset, atRowStart);
    if (!place.obj || place.obj->RowCount() == 0)
        return -1;
    const CTextRow* row = place.obj->GetRow(place.pos.row);
    const int x = XInRow(*row, OffsetInRow(*row, place.pos));
    // The row above or below, across to the neighbouring object of the flow.
    int index = place.index;
    int r = place.pos.row + (down ? 1 : -1);
    const auto& objects = flow.Objects();
    while (r < 0 || r >= objects[index]->RowCount()) {
        index += down ? 1 : -1;
        if (index < 0 || index >= static_cast<int>(objects.size()))
            return -1;
        r = down ? 0 : objects[index]->RowCount() - 1;
    }
    const CTextObj& obj = *objects[index];
    const Rect rr = obj.GetRow(r)->GetRect();
    return flow.Offset(index, HitInObject(obj, x, rr.top + rr.Height() / 2));
}

} // namespace mirel
