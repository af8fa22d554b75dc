/*
 * Implements the text object as an ordered list of owned rows, each holding sentences, with a
 * cached text length and a first-dirty-row mark that row insertion, removal and loading reset or
 * update. Position helpers walk rows and sentences to convert between row/sentence/offset
 * positions and flat byte offsets. Loading reads rows and attributes, then rebuilds the
 * hanging-space flags and dirty marks so the stored layout is drawn unchanged. Formatting setters
 * send character, paragraph and object codes to different targets, then lay out, invalidate and
 * mark the object modified, in that order.
 */
#include "text/text_obj.h"

#include "model/archive.h"
#include "platform/muldiv.h"
#include "text/attribute_list.h"
#include "text/sentence.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_measure.h"
#include "text/text_row.h"

#include <algorithm>

MIREL_IMPLEMENT_CLASS(CTextObj, &CFilledObj::kClass, 2000)

CTextObj::CTextObj()
{
    // Default attributes; InsertRow marks row 0 dirty only if the new row asks for layout.
    ResetContent();
}

CTextObj::~CTextObj() = default;

CTextRow* CTextObj::GetRow(int i) const
{
    if (i < 0 || i >= RowCount())
        return nullptr;
    return rows_[i].get();
}

CTextRow* CTextObj::InsertRow(int index, std::unique_ptr<CTextRow> row)
{
    // An out-of-range index is clamped, so -1 prepends and anything past the end appends.
    index = std::clamp(index, 0, RowCount());
    CTextRow* raw = row.get();
    raw->SetParent(this);
    rows_.insert(rows_.begin() + index, std::move(row));
    TextChanged();
    // Only a row that itself wants layout moves the dirty mark; an already laid-out row is
    // inserted without touching firstDirtyRow_.
    if (raw->NeedsLayout())
        MarkRowDirty(index);
    return raw;
}

std::vector<std::unique_ptr<CTextRow>> CTextObj::TakeAllRows()
{
    for (auto& row : rows_)
        row->SetParent(nullptr);
    std::vector<std::unique_ptr<CTextRow>> out = std::move(rows_);
    // A moved-from vector is valid but unspecified, so clear() makes it empty before the reserve
    // below.
    rows_.clear();
    TextChanged();
    // Layout takes the rows to put them back, mostly as many again.
    rows_.reserve(out.size());
    return out;
}

void CTextObj::ResetContent(const mirel::SentenceAttributes& attrs)
{
    rows_.clear();
    TextChanged();
    auto row = std::make_unique<CTextRow>();
    row->SetParagraph(defaultPara_);
    auto s = std::make_unique<CSentence>();
    s->SetAttributes(attrs);
    row->InsertSentence(0, std::move(s));
    InsertRow(0, std::move(row));
}

bool CTextObj::IsTextEmpty() const
{
    // Returns false at the first sentence with any cells or a following object; an object with no
    // rows counts as empty.
    for (const auto& row : rows_)
        for (const auto& s : row->Sentences())
            if (s->GetTextLength() > 0 || s->FollowObj())
                return false;
    return true;
}

void CTextObj::MarkRowDirty(int row)
{
    // Negative rows count as row 0, and the mark only moves earlier: marking 5, then 2, then 7
    // leaves 2.
    row = std::max(row, 0);
    if (firstDirtyRow_ < 0 || row < firstDirtyRow_)
        firstDirtyRow_ = row;
}

bool CTextObj::HasSelection() const
{
    // A selectionStart row of -1 means no selection; a start equal to the caret is an empty one
    // and also answers false.
    return selectionStart.row >= 0 && selectionStart != caret;
}

int CTextObj::TextLength() const
{
    // -1 means stale: the sum over rows is cached, e.g. rows of 10 and 4 cells give 14 until
    // TextChanged resets it.
    if (textLength_ < 0) {
        int n = 0;
        for (const auto& row : rows_)
            n += row->TextLength();
        textLength_ = n;
    }
    return textLength_;
}

std::unique_ptr<CTextRow> CTextObj::TakeRow(int index)
{
    // An out-of-range index returns null and leaves rows and cached length untouched.
    if (index < 0 || index >= RowCount())
        return nullptr;
    std::unique_ptr<CTextRow> row = std::move(rows_[index]);
    rows_.erase(rows_.begin() + index);
    row->SetParent(nullptr);
    TextChanged();
    return row;
}

void CTextObj::ClearRows()
{
    rows_.clear();
    TextChanged();
}

void CTextObj::CopyRowLineFrom(const CTextObj& other)
{
    attrs_.rowLine = other.attrs_.rowLine;
    attrs_.rowLineColor = other.attrs_.rowLineColor;
}

// ---------------------------------------------------------------- positions

int CTextObj::PositionToOffset(const mirel::TextPosition& p) const
{
    // Sums the lengths of all sentences before p, then adds p.offset: with row 0 holding sentences
    // of 3 and 5 and row 1 one of 4, {1, 0, 2} gives 3 + 5 + 2 = 10. If p names a sentence past
    // its row's end, the total up to that row's end is returned.
    int offset = 0;
    for (int r = 0; r < RowCount() && r <= p.row; ++r) {
        const CTextRow* row = rows_[r].get();
        for (int s = 0; s < row->SentenceCount(); ++s) {
            if (r == p.row && s == p.sentence)
                return offset + p.offset;
            offset += row->GetSentence(s)->GetTextLength();
        }
    }
    return offset;
}

mirel::TextPosition CTextObj::OffsetToPosition(int offset) const
{
    int at = 0;
    for (int r = 0; r < RowCount(); ++r) {
        const CTextRow* row = rows_[r].get();
        for (int s = 0; s < row->SentenceCount(); ++s) {
            const int len = row->GetSentence(s)->GetTextLength();
            // The test is <=, so an offset on a boundary resolves to the end of the earlier
            // sentence: with lengths 3 and 5, offset 3 gives {0, 0, 3}, not {0, 1, 0}.
            if (offset <= at + len)
                return { r, s, offset - at };
            at += len;
        }
    }
    // An offset past all text lands on the end position.
    return EndPosition();
}

mirel::TextPosition CTextObj::EndPosition() const
{
    if (rows_.empty())
        return { 0, 0, 0 };
    const int r = RowCount() - 1;
    const CTextRow* row = rows_.back().get();
    if (row->SentenceCount() == 0)
        return { r, 0, 0 };
    const int s = row->SentenceCount() - 1;
    return { r, s, row->GetSentence(s)->GetTextLength() };
}

// ---------------------------------------------------------------- the record

void CTextObj::SerializeText(mirel::Archive& ar)
{
    if (ar.IsStoring()) {
        // The record is the row count, each row, then the text-object attributes; loading below
        // reads them in the same order.
        ar.WriteCount(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i) {
            // Two rows ahead, and the first run of the next row (whose row
            // came into the cache a row ago).
            if (i + 2 < rows_.size())
                mirel::PrefetchObject(rows_[i + 2].get());
            if (i + 1 < rows_.size() && !rows_[i + 1]->Sentences().empty())
                mirel::PrefetchObject(rows_[i + 1]->Sentences().front().get());
            ar.WriteObject(rows_[i].get());
        }
        mirel::WriteTextObjAttributes(ar, attrs_);
        return;
    }
    // Old rows go before reading so InsertRow appends loaded rows after nothing.
    rows_.clear();
    TextChanged();
    const uint32_t n = ar.ReadCount(2);
    ar.ExpectObjects(n, sizeof(CTextRow));
    rows_.reserve(std::min<uint32_t>(n, 4096)); // a damaged count reserves little
    for (uint32_t i = 0; i < n; ++i)
        if (std::unique_ptr<CTextRow> row = ar.ReadOwned<CTextRow>())
            InsertRow(RowCount(), std::move(row));
    mirel::ReadTextObjAttributes(ar, attrs_);
    // A text object always holds at least one row.
    if (rows_.empty()) {
        // The row and its run, and the two lists of one that hold them
        // (each the smallest heap block, 32 bytes).
        ar.Charge(mirel::SlotFootprint(sizeof(CTextRow)) + mirel::SlotFootprint(sizeof(CSentence)) + 2 * 32);
        ResetContent();
    }
    // The caret is reset to the start, since a stored caret could point past the loaded rows.
    caret = {};
    // The row flags are not stored: derive them as layout set them, so that
    // a reopened document draws what was saved. A row that does not end its
    // paragraph lets its trailing spaces hang; for the last row (whose
    // paragraph may go on in the next column) the stored width tells: it
    // leaves the hanging spaces out.
    for (int r = 0; r < RowCount(); ++r) {
        CTextRow& row = *rows_[r];
        // The flag is cleared first so a stale bit cannot survive; it is set only from the rules
        // below.
        row.flag &= ~CTextRow::kHangingSpaces;
        if (r + 1 < RowCount()) {
            if (!rows_[r + 1]->StartsParagraph())
                row.flag |= CTextRow::kHangingSpaces;
        } else if (row.SentenceCount() > 0) {
            const CSentence& last = *row.GetSentence(row.SentenceCount() - 1);
            const std::string_view t = last.GetText();
            // The last cell must be a space stored with a zero second byte, and the stored
            // rectangle narrower than the measured text, meaning layout left the trailing spaces
            // out of the width.
            if (t.size() >= 2 && t[t.size() - 2] == ' ' && t[t.size() - 1] == 0 && !last.FollowObj()
                && last.GetRect().Width() < mirel::TextMeasure(last.Attributes()).TextWidth(t))
                row.flag |= CTextRow::kHangingSpaces;
        }
    }
    // The stored layout is drawn as it is; edits lay out again.
    modified_ = 0;
    firstDirtyRow_ = -1;
    for (int r = 0; r < RowCount(); ++r)
        if (rows_[r]->NeedsLayout())
            MarkRowDirty(r);
}

void CTextObj::Serialize(mirel::Archive& ar)
{
    // The base record, fill record and text record must be read in the order they were written.
    SerializeBase(ar);
    SerializeFill(ar);
    SerializeText(ar);
}

// ---------------------------------------------------------------- layout

int CTextObj::Reflow(ViewContext* view, int fromRow, bool)
{
    // fromRow is clamped to existing rows; with no rows GetRow returns null, nothing is marked,
    // and LayoutText still runs.
    const int row = std::clamp(fromRow, 0, std::max(0, RowCount() - 1));
    if (CTextRow* changed = GetRow(row)) {
        changed->SetNeedsLayout(true);
        MarkRowDirty(row);
    }
    mirel::LayoutText(*this, view);
    Invalidate(view);
    int index = 0;
    const std::vector<CTextObj*> chain = mirel::FlowChain(*this, &index);
    // A free object answers -1; body text answers the flow index of the last object in its chain.
    return flowIndex_ < 0 ? -1 : chain.back()->GetFlowIndex();
}

// ---------------------------------------------------------------- formatting

const mirel::SentenceAttributes& CTextObj::FormatSource() const
{
    // While laying out or not editing, the first row that has a sentence answers; with none, the
    // typing attributes do.
    if (mirel::LayoutInProgress() || !IsEditing()) {
        for (const auto& row : rows_)
            if (row->SentenceCount() > 0)
                return row->GetSentence(0)->Attributes();
    }
    return typing_.get();
}

int CTextObj::GetFontHeight() const
{
    const mirel::SentenceAttributes& a = FormatSource();
    const int size = mirel::SizeToHundredthsMm(a.sizeCode);
    // Super- and subscripts report 75 %: a size of 500 gives 375. Unlike RunSize, no clamping is
    // applied here.
    return (a.senType == 1 || a.senType == 2) ? mirel::MulDiv(size, 75, 100) : size;
}

namespace {
const mirel::ParagraphAttributes& CaretParagraph(const CTextObj& obj, const mirel::ParagraphAttributes& fallback)
{
    // The caret row is clamped, so a caret past the end reads the last row; the fallback answers
    // only when there are no rows.
    if (const CTextRow* row = obj.GetRow(std::clamp(obj.caret.row, 0, std::max(0, obj.RowCount() - 1))))
        return row->Paragraph();
    return fallback;
}
} // namespace

int CTextObj::GetVerAlignment() const
{
    return CaretParagraph(*this, defaultPara_).verAlignment;
}
int CTextObj::GetAlignment() const
{
    return CaretParagraph(*this, defaultPara_).alignment;
}
int CTextObj::GetLineSpace() const
{
    return CaretParagraph(*this, defaultPara_).lineSpace;
}
int CTextObj::GetFirstLineIndent() const
{
    return CaretParagraph(*this, defaultPara_).firstLineIndent;
}

bool CTextObj::SetFaceName(ViewContext* view, const std::string& name)
{
    return SetFormatByCode(view, mirel::kAttrFaceName, name) != 0;
}

bool CTextObj::SetAutoCommand(ViewContext* view, const std::string& command)
{
    return SetFormatByCode(view, mirel::kAttrAutoCommand, command) != 0;
}

void CTextObj::SetTextMargins(ViewContext* view, int left, int top, int right, int)
{
    attrs_.leftMargin = left;
    attrs_.topMargin = top;
    attrs_.rightMargin = right;
    // New margins change the available width, so the whole object is laid out, not just dirty
    // rows.
    SetNeedsLayout(true);
    mirel::LayoutText(*this, view);
    Invalidate(view);
    MarkModified();
}

int CTextObj::SetFormatByCode(ViewContext* view, int code, const mirel::AttrValue& value)
{
    using namespace mirel;
    TextPosition from { 0, 0, 0 };
    // Outside editing the range is the whole text; while editing it runs from selectionStart to
    // the caret, in either order.
    TextPosition to = EndPosition();
    const bool ranged = IsEditing();
    if (ranged) {
        from = selectionStart;
        to = caret;
    }
    int done = 0;
    switch (code) {
    case kAttrVerAlignment:
    case kAttrAlignment:
    case kAttrLineSpace:
    case kAttrFirstLineIndent:
        // With no selection, paragraph codes take effect at the caret's paragraph alone.
        if (ranged && selectionStart.row < 0)
            from = caret;
        done = SetParagraphFormat(*this, from, to, code, value);
        break;
    case kAttrLeftMargin:
    case kAttrTopMargin:
    case kAttrRightMargin:
        done = attrs_.Set(code, value) ? 1 : 0;
        // Margin codes ask for a full layout; the object codes below set no layout mark, so
        // LayoutText only handles what was already pending.
        SetNeedsLayout(true);
        break;
    case kAttrQuickMenuName:
    case kAttrQuickInputReplace:
    case kAttrObjName:
    case kAttrRowLine:
    case kAttrRowLineColor:
    case kAttrQuickInputList:
        done = attrs_.Set(code, value) ? 1 : 0;
        break;
    default:
        if (ranged) {
            // The value goes to the typing attributes first, then to the
            // selection when there is one.
            SentenceAttributes probe = typing_.get();
            // A value the attributes refuse returns 0 before anything has changed.
            if (!probe.Set(code, value))
                return 0;
            // The auto command is not carried in the typing attributes.
            if (code != kAttrAutoCommand)
                typing_ = SharedSentenceAttributes(probe);
            done = 1;
            // Without a selection only the typing attributes change, yet done is 1 so layout and
            // the modified mark still follow.
            if (HasSelection())
                done = SetCharFormat(*this, from, to, code, value);
        } else {
            // Every sentence, empty ones too (an empty box keeps the format
            // for the text typed into it).
            SentenceAttributes probe = typing_.get();
            if (!probe.Set(code, value))
                return 0;
            if (code != kAttrAutoCommand)
                typing_ = SharedSentenceAttributes(probe);
            bool refused = false;
            for (int r = 0; r < RowCount() && !refused; ++r) {
                CTextRow* row = rows_[r].get();
                for (const auto& sentence : row->Sentences()) {
                    // A refused command is refused once, with one message.
                    if (code == kAttrAutoCommand) {
                        refused = !sentence->SetAutoCommand(view, value.text);
                        // A refused command breaks the sentence loop; the current row is still
                        // marked, and the outer condition stops the remaining rows.
                        if (refused)
                            break;
                        continue;
                    }
                    sentence->SetFormatByCode(view, code, value);
                }
                row->SetNeedsLayout(true);
                // Every visited row is marked, so the dirty mark ends at row 0 and layout covers
                // the whole text.
                MarkRowDirty(r);
            }
            done = 1;
        }
        break;
    }
    // 0 means nothing took the value: no layout, redraw or modified mark.
    if (!done)
        return 0;
    LayoutText(*this, view);
    Invalidate(view);
    MarkModified();
    return 1;
}
