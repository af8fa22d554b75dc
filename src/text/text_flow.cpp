/*
 * Treats the text objects of one flow as a single string of cells addressed by absolute offsets. A
 * TextFlow holds the object chain and a lazily filled table of object start offsets. Place and
 * Offset convert between flow offsets and positions inside an object. Cells, Runs, Delete, Insert
 * and InsertRuns work on offset ranges by handing each object its share through the text_edit
 * functions. Every edit that changes a length clears the start table through Refresh, and Relayout
 * rebuilds the chain for body text. HoldsTextObject and FlowOf decide whether a remembered target
 * still belongs to a work form.
 */
#include "text/text_flow.h"

#include "model/basic_obj.h"
#include "model/page.h"
#include "model/work_form.h"
#include "text/sentence.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "text/text_layout.h"
#include "text/text_row.h"

#include <algorithm>

namespace mirel {

TextFlow::TextFlow(CWorkForm& wf)
    : body_(&wf)
    , objects_(FlowChain(wf))
{
}

// body_ is whatever BodyWorkForm returns for the object; when it is not null, the flow behaves as
// body text in Target, IndexOf, IndicesOnPage and Relayout.
TextFlow::TextFlow(CTextObj& obj)
    : body_(BodyWorkForm(obj))
    , objects_(FlowChain(obj))
{
}

TextTarget TextFlow::Target() const
{
    // Body text and an empty flow both give the empty target, which IsBody reports as body text;
    // any other flow is named by its first object.
    if (body_ || objects_.empty())
        return {};
    return { objects_.front() };
}

void TextFlow::Refresh() const
{
    // Dropping the table makes the next ObjectStart recount lengths, so every method that changes
    // an object's text length calls this before offsets are used again.
    starts_.clear();
}

int TextFlow::ObjectStart(int index) const
{
    index = std::clamp(index, 0, static_cast<int>(objects_.size()));
    if (starts_.empty())
        starts_.push_back(0);
    // starts_[k] is the sum of the lengths of objects 0..k-1, filled only up to the index asked
    // for: with lengths 10 and 6 the full table is {0, 10, 16}, while asking for index 1 stops at
    // {0, 10}.
    while (static_cast<int>(starts_.size()) <= index) {
        const int i = static_cast<int>(starts_.size()) - 1;
        starts_.push_back(starts_.back() + objects_[i]->TextLength());
    }
    return starts_[index];
}

int TextFlow::Length() const
{
    return ObjectStart(static_cast<int>(objects_.size()));
}

int TextFlow::Clamp(int offset, int low) const
{
    // Any offset at or below low gives low, a negative one included.
    if (offset <= low)
        return low;
    const int n = static_cast<int>(objects_.size());
    // Stops at the first object whose start reaches the offset, so an offset inside the text
    // counts only the objects up to it; only an offset past the end makes every length be counted.
    for (int i = 1; i <= n; ++i)
        if (ObjectStart(i) >= offset)
            return offset;
    return std::max(low, ObjectStart(n));
}

FlowPlace TextFlow::Place(int offset) const
{
    FlowPlace place;
    if (objects_.empty())
        return place;
    offset = std::max(0, offset);
    const int n = static_cast<int>(objects_.size());
    for (int i = 0; i < n; ++i) {
        const int end = ObjectStart(i + 1);
        // Using <= end keeps an offset on a boundary in the earlier object, and the last object
        // takes any offset beyond it at its end: with lengths 10 and 6, offset 10 is the end of
        // object 0, offset 12 is offset 2 of object 1, and offset 40 is the end of object 1.
        if (offset <= end || i == n - 1) {
            place.obj = objects_[i];
            place.index = i;
            place.pos
                = offset <= end ? objects_[i]->OffsetToPosition(offset - ObjectStart(i)) : objects_[i]->EndPosition();
            return place;
        }
    }
    return place;
}

int TextFlow::Offset(int index, TextPosition pos) const
{
    // An index outside the chain gives 0 without touching objects_.
    if (index < 0 || index >= static_cast<int>(objects_.size()))
        return 0;
    return ObjectStart(index) + objects_[index]->PositionToOffset(pos);
}

int TextFlow::IndexOf(const CTextObj* obj) const
{
    // Body columns are numbered in flow order: try the number first.
    if (obj && body_) {
        const int i = obj->GetFlowIndex();
        if (i >= 0 && i < static_cast<int>(objects_.size()) && objects_[i] == obj)
            return i;
    }
    // This is the fallback for other flows and for a column whose number does not match; it
    // returns -1 when the object is not in the chain.
    const auto it = std::find(objects_.begin(), objects_.end(), obj);
    return it == objects_.end() ? -1 : static_cast<int>(it - objects_.begin());
}

std::vector<int> TextFlow::IndicesOnPage(const CTablePage* page) const
{
    std::vector<int> out;
    if (!page)
        return out;
    if (body_) {
        for (const auto& col : page->TextColumns())
            if (const int i = IndexOf(col.get()); i >= 0)
                out.push_back(i);
        return out;
    }
    // Outside body text, an object on no page is listed for every page.
    for (int i = 0; i < static_cast<int>(objects_.size()); ++i) {
        const CTablePage* on = objects_[i]->GetTopPage();
        if (!on || on == page)
            out.push_back(i);
    }
    return out;
}

namespace {

// Calls fn(sentence, row, sentenceStart) for every sentence that meets
// [from, to) (offsets over the flow), in order.
template <class Fn> void ForEachSentence(const TextFlow& flow, int from, int to, Fn&& fn)
{
    const auto& objects = flow.Objects();
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
        const int objStart = flow.ObjectStart(i);
        if (objStart >= to)
            break;
        // Objects that lie wholly before the range are skipped without reading their rows, and the
        // first object starting at or after to ends the walk.
        if (flow.ObjectStart(i + 1) <= from)
            continue;
        int at = objStart;
        for (const auto& row : objects[i]->Rows()) {
            for (const auto& s : row->Sentences()) {
                const int len = s->GetTextLength();
                // A sentence is passed on when it overlaps [from, to): with from 10 and to 12, a
                // sentence at 8 of length 6 is passed. Once the running offset reaches to, nothing
                // after it can meet the range.
                if (at + len > from && at < to)
                    fn(*s, *row, at);
                at += len;
                if (at >= to)
                    return;
            }
        }
    }
}

} // namespace

std::string TextFlow::Cells(int from, int to) const
{
    std::string out;
    if (from >= to)
        return out;
    ForEachSentence(*this, from, to, [&](const CSentence& s, const CTextRow&, int at) {
        // a and b clip the range to the sentence: for that sentence at 8 of length 6 with [10,
        // 12), a is 2 and b is 4, so two bytes are appended.
        const int a = std::max(from, at) - at;
        const int b = std::min(to, at + s.GetTextLength()) - at;
        out.append(s.GetText(), a, b - a);
    });
    return out;
}

std::vector<FlowRun> TextFlow::Runs(int from, int to) const
{
    std::vector<FlowRun> runs;
    if (from >= to)
        return runs;
    ForEachSentence(*this, from, to, [&](const CSentence& s, const CTextRow& row, int at) {
        const int a = std::max(from, at) - at;
        const int b = std::min(to, at + s.GetTextLength()) - at;
        const std::string piece(s.GetText().substr(a, b - a));
        const bool startsParagraph = a == 0 && s.StartsParagraph();
        // Each inline object becomes a run of its own that carries a clone, independent of the
        // object left in the text.
        if (s.FollowObj()) {
            runs.push_back(FlowRun {
                piece, s.Attributes(), row.Paragraph(), std::shared_ptr<const CBasicObj>(s.FollowObj()->Clone()) });
            return;
        }
        // A sentence joins the previous run only when it does not start a paragraph inside the
        // range, the previous run holds no object and the formats match. A paragraph start keeps a
        // run of its own, so that run carries its row's paragraph attributes.
        if (!runs.empty() && !startsParagraph && !runs.back().object && runs.back().attrs.SameFormat(s.Attributes())) {
            runs.back().cells += piece;
            return;
        }
        runs.push_back(FlowRun { piece, s.Attributes(), row.Paragraph() });
    });
    return runs;
}

int TextFlow::Delete(int from, int to)
{
    if (from > to)
        std::swap(from, to);
    from = std::max(0, from);
    to = Clamp(to);
    if (from >= to)
        return from;
    // From the last object backwards, so that earlier offsets hold.
    for (int i = static_cast<int>(objects_.size()) - 1; i >= 0; --i) {
        // Start and end come from the table built before any deletion; going backwards, the start
        // of object i depends only on earlier objects, which are still unchanged.
        const int start = ObjectStart(i);
        const int end = ObjectStart(i + 1);
        if (end <= from || start >= to)
            continue;
        CTextObj& obj = *objects_[i];
        // Each object gets only its share of the range, converted into its own offsets.
        DeleteRange(
            obj, obj.OffsetToPosition(std::max(from, start) - start), obj.OffsetToPosition(std::min(to, end) - start));
    }
    Refresh();
    return from;
}

int TextFlow::Insert(int at, std::string_view cells, const SentenceAttributes& attrs)
{
    if (objects_.empty() || cells.empty())
        return at;
    const FlowPlace place = Place(at);
    // The number of cells added is measured rather than taken from cells.size(), because
    // InsertCells pads odd-length text with a 0 byte: three bytes add four cells.
    const int before = place.obj->TextLength();
    InsertCells(*place.obj, place.pos, cells, attrs);
    const int added = place.obj->TextLength() - before;
    Refresh();
    return at + added;
}

int TextFlow::InsertRuns(int at, const std::vector<FlowRun>& runs)
{
    struct Mark {
        int offset;
        ParagraphAttributes para;
    };
    // Paragraph attributes are applied only after all runs are in, because InsertCells gives each
    // new paragraph the attributes of the row it goes into.
    std::vector<Mark> marks;
    for (const FlowRun& run : runs) {
        // A run that starts with the "\r",0 cell begins a paragraph, and at + 2 is the first
        // offset inside it. Marks recorded earlier stay valid because every later run is inserted
        // after them.
        const bool mark = run.cells.size() >= 2 && run.cells[0] == '\r' && run.cells[1] == 0;
        if (mark)
            marks.push_back({ at + 2, run.para });
        if (run.object) {
            const FlowPlace place = Place(at);
            if (!place.obj)
                continue;
            std::unique_ptr<CBasicObj> copy = run.object->Clone();
            const int before = place.obj->TextLength();
            InsertInlineObject(*place.obj, place.pos, copy, run.attrs);
            // Objects are inserted directly rather than through Insert, so their length is
            // measured and the table cleared here.
            at += place.obj->TextLength() - before;
            Refresh();
            continue;
        }
        at = Insert(at, run.cells, run.attrs);
    }
    // Each restored paragraph gets back its own attributes.
    for (const Mark& m : marks)
        SetParagraph(m.offset, m.para);
    return at;
}

void TextFlow::SetParagraph(int at, const ParagraphAttributes& para)
{
    const FlowPlace place = Place(at);
    if (!place.obj)
        return;
    // An empty range at the position touches only the paragraph that holds it; the four attributes
    // are set one code at a time.
    SetParagraphFormat(*place.obj, place.pos, place.pos, kAttrLineSpace, para.lineSpace);
    SetParagraphFormat(*place.obj, place.pos, place.pos, kAttrAlignment, para.alignment);
    SetParagraphFormat(*place.obj, place.pos, place.pos, kAttrVerAlignment, para.verAlignment);
    SetParagraphFormat(*place.obj, place.pos, place.pos, kAttrFirstLineIndent, para.firstLineIndent);
}

void TextFlow::Relayout(ViewContext* view)
{
    if (objects_.empty())
        return;
    if (body_) {
        LayoutBodyText(*body_, view);
        // Layout may add or remove pages, and with them columns, so the chain is rebuilt from the
        // work form.
        objects_ = FlowChain(*body_);
    } else {
        // Any other flow lays out through its single object.
        LayoutText(*objects_.front(), view);
    }
    Refresh();
}

std::string CellsOf(const std::vector<FlowRun>& runs)
{
    std::string out;
    for (const FlowRun& r : runs)
        out += r.cells;
    return out;
}

namespace {

bool Holds(const CBasicObj& container, const CBasicObj* obj)
{
    // The container counts if it is the object itself, if ContainsChild reports the object, or if
    // the object is found recursively through its children.
    if (&container == obj || container.ContainsChild(obj))
        return true;
    for (int i = 0; i < container.ChildCount(); ++i)
        if (Holds(*container.GetChild(i), obj))
            return true;
    return false;
}

} // namespace

bool HoldsTextObject(const CWorkForm& wf, const CTextObj* obj)
{
    if (!obj)
        return false;
    // Header and footer are searched together with their children; columns are matched by pointer
    // only, while number frames and page objects are searched recursively.
    for (const CBasicObj* frame :
        { static_cast<const CBasicObj*>(wf.GetHeader()), static_cast<const CBasicObj*>(wf.GetFooter()) })
        if (frame && Holds(*frame, obj))
            return true;
    for (int p = 0; p < wf.PageCount(); ++p) {
        const CTablePage& page = *wf.GetPage(p);
        for (const auto& col : page.TextColumns())
            if (col.get() == obj)
                return true;
        if (page.NumberFrame() && Holds(*page.NumberFrame(), obj))
            return true;
        for (const auto& o : page.Objects())
            if (Holds(*o, obj))
                return true;
    }
    return false;
}

std::optional<TextFlow> FlowOf(CWorkForm& wf, const TextTarget& target)
{
    // Body text always gets a flow, whose chain may be empty.
    if (target.IsBody())
        return TextFlow(wf);
    if (!HoldsTextObject(wf, target.object))
        return std::nullopt;
    return TextFlow(*target.object);
}

} // namespace mirel
