// CTextTool: caret, selection, typing and deleting in the text edited.
#include "view/text/text_tool.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "platform/prompt.h"
#include "surface/surface.h"
#include "text/sentence.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "text/text_obj.h"
#include "text/text_row.h"
#include "view/page/key_codes.h"
#include "view/page/work_form_view.h"
#include "view/text/text_geometry.h"
#include "view/undo/text_actions.h"
#include "view/undo/undo_manager.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <algorithm>
#include <string>

using mirel::FlowPlace;
using mirel::Point;
using mirel::Rect;
using mirel::TextFlow;

namespace {

// One overwrite mode shared by every CTextTool. The Insert key toggles it for all of them.
bool gOverwrite = false;

// The paragraph mark as a cell: CR followed by a zero byte. The length is given explicitly because
// the literal holds a NUL.
const std::string kMarkCell("\r\0", 2);

bool IsMarkAt(const TextFlow& flow, int offset)
{
    // At the end of the flow, Cells returns fewer than two bytes, so no mark is found there.
    return flow.Cells(offset, offset + 2) == kMarkCell;
}

// The lowest caret offset: after a paragraph mark that opens the first row
// of the flow. A mark at offset 0 that begins a later row (Enter at the very
// start left an empty first paragraph before it) leaves offset 0 to the
// caret, so the empty paragraph can be reached and deleted.
int MinCaret(const TextFlow& flow)
{
    if (!IsMarkAt(flow, 0))
        return 0;
    // This assumes at least one object; callers check for an empty flow first. An object with no
    // rows also keeps the caret after the mark.
    const CTextObj* first = flow.Objects().front();
    return first->RowCount() == 0 || first->GetRow(0)->StartsParagraph() ? 2 : 0;
}

// The text tool only edits the text of an editable document.
bool ReadOnly(const CTableView& view)
{
    const CMirelData* doc = view.GetDocumentData();
    // No document, or protect type 1, makes the text read-only.
    return !doc || doc->GetProtectType() == 1;
}

} // namespace

CTextTool::CTextTool() = default;
CTextTool::~CTextTool() = default;

// ---------------------------------------------------------------- the text edited

std::optional<TextFlow> CTextTool::Flow(const CTableView& view) const
{
    // Without a work form there is no text to edit.
    CWorkForm* wf = view.GetWorkForm();
    if (!wf)
        return std::nullopt;
    // The body text is the flow of the whole work form. Any other target is the flow of its one
    // object.
    if (target_.IsBody())
        return TextFlow(*wf);
    return TextFlow(*target_.object);
}

std::optional<TextFlow> CTextTool::EditableFlow(const CTableView& view) const
{
    if (ReadOnly(view))
        return std::nullopt;
    std::optional<TextFlow> flow = Flow(view);
    // An empty flow is treated as not editable, just like a read-only document.
    if (!flow || flow->Empty())
        return std::nullopt;
    return flow;
}

void CTextTool::EditText(CTableView& view, const mirel::TextTarget& text, int caret)
{
    EndComposition(view);
    // Entering the body while already in it only moves the caret. Entering the same object again
    // takes the full path below, which clears the selection and the pending lead byte.
    if (text == target_ && text.IsBody()) {
        SetCaret(view, caret);
        return;
    }
    const CWorkForm* wf = view.GetWorkForm();
    // An object the work form no longer holds is refused, and the current target stays.
    if (!wf || (!text.IsBody() && !mirel::HoldsTextObject(*wf, text.object)))
        return;
    InvalidateCaret(view);
    // The body's caret is saved so Cancel can put it back.
    if (target_.IsBody())
        bodyCaret_ = caret_;
    const mirel::TextTarget left = target_;
    target_ = text;
    if (text.object && !text.object->IsTableCell())
        text.object->SetEditing(true); // cells keep the table's own editing state
    anchor_ = -1;
    caret_ = 0;
    pendingLead_ = -1;
    selecting_ = dragging_ = false;
    view.Invalidate(CTableView::kInvalidateAll);
    // The caret given counts in the new text. It is clamped into that text, and never before
    // MinCaret.
    if (const std::optional<TextFlow> flow = Flow(view); flow && !flow->Empty())
        caret_ = flow->Clamp(caret, MinCaret(*flow));
    caretAtRowStart_ = false;
    TakeTypingAttributes(view);
    UpdateCaret(view);
    // The text left is told only when it differs from the one entered.
    if (!(left == text))
        TellLeft(view, left);
}

void CTextTool::TellLeft(CTableView& view, const mirel::TextTarget& left)
{
    if (left.IsBody())
        return;
    // The object learns that its edit ended (a rotated row rebuilds itself),
    // unless it has left the document meanwhile.
    if (const CWorkForm* wf = view.GetWorkForm(); wf && mirel::HoldsTextObject(*wf, left.object)) {
        if (!left.object->IsTableCell())
            left.object->SetEditing(false);
        // The redraw shows the object as it is out of editing. The leave hook runs even when the
        // object has left the document.
        left.object->Redraw(&view);
    }
    if (leaveHook_)
        leaveHook_(view, left);
}

bool CTextTool::Overwrite()
{
    return gOverwrite;
}

void CTextTool::SetOverwrite(bool on)
{
    gOverwrite = on;
}

// ---------------------------------------------------------------- caret and selection

void CTextTool::SetCaret(CTableView& view, int offset, bool extend)
{
    RemovePreedit(view, true);
    const std::optional<TextFlow> found = Flow(view);
    if (!found || found->Empty())
        return;
    const TextFlow& flow = *found;
    // The selection state is taken before the anchor changes. The view then repaints fully when a
    // selection appears or disappears.
    const bool hadSelection = HasSelection();
    InvalidateCaret(view);
    if (extend) {
        // The first extension anchors the selection at the old caret. Later ones keep that anchor.
        if (anchor_ < 0)
            anchor_ = caret_;
    } else {
        anchor_ = -1;
    }
    // Any row-start placement is dropped. Callers that need it set it after this call.
    caret_ = flow.Clamp(offset, MinCaret(flow));
    caretAtRowStart_ = false;
    if (hadSelection || HasSelection())
        view.Invalidate(CTableView::kInvalidateAll);
    TakeTypingAttributes(view);
    UpdateCaret(view);
}

bool CTextTool::PutCaretAtPageStart(CTableView& view, const CTablePage& page)
{
    // Switches to the body text. The caret passed here is overridden by the SetCaret below.
    EditText(view, {}, caret_);
    const std::optional<TextFlow> flow = Flow(view);
    if (!target_.IsBody() || !flow || flow->Empty())
        return false;
    // The indices of the body's objects (columns) on the page. A page without one leaves the caret
    // where it is.
    const std::vector<int> columns = flow->IndicesOnPage(&page);
    if (columns.empty())
        return false;
    SetCaret(view, flow->ObjectStart(columns.front()));
    // The column's first offset is also the end of the column before; the
    // caret shows at the top of this one when the text runs on into it.
    if (mirel::CaretPlace(*flow, caret_, true).index == columns.front()) {
        InvalidateCaret(view);
        caretAtRowStart_ = true;
        UpdateCaret(view);
    }
    return true;
}

void CTextTool::Select(CTableView& view, int from, int to)
{
    // The anchor goes to `from` and the caret to `to`. A `to` below `from` gives a backward
    // selection.
    SetCaret(view, from, false);
    SetCaret(view, to, true);
}

void CTextTool::SelectAll(CTableView& view)
{
    if (const std::optional<TextFlow> flow = Flow(view))
        Select(view, 0, flow->Length());
}

void CTextTool::ClearSelection(CTableView& view)
{
    if (HasSelection())
        view.Invalidate(CTableView::kInvalidateAll);
    // The caret stays where it is; only the anchor goes.
    anchor_ = -1;
}

std::string CTextTool::SelectedCells(CTableView& view) const
{
    const std::optional<TextFlow> flow = Flow(view);
    if (!flow || !HasSelection())
        return {};
    return flow->Cells(SelectionStart(), SelectionEnd());
}

void CTextTool::TakeTypingAttributes(CTableView& view)
{
    // Typing continues in the format of the character before the caret
    // (after a paragraph mark: of the text after it).
    const std::optional<TextFlow> flow = Flow(view);
    if (!flow)
        return;
    const FlowPlace place = flow->Place(caret_);
    // Where no sentence is found, the typing attributes stay as they were. The emend attribute is
    // never carried on to typing.
    if (const CSentence* s = mirel::SentenceAt(place)) {
        typing_ = s->Attributes();
        typing_.emend.reset();
    }
}

int CTextTool::OffsetAt(const CTableView& view, Point gridPoint, bool* atRowStart) const
{
    const std::optional<TextFlow> flow = Flow(view);
    if (!flow)
        return -1;
    // No `nearest`: a point outside every object of the flow gives -1.
    return mirel::HitFlow(view, *flow, gridPoint, false, atRowStart);
}

// ---------------------------------------------------------------- editing

int CTextTool::ReplaceRange(
    CTableView& view, int from, int to, std::string_view cells, const mirel::SentenceAttributes& attrs)
{
    std::vector<mirel::FlowRun> runs;
    // Empty cells give no run, so the call only deletes.
    if (!cells.empty())
        runs.push_back(mirel::FlowRun { std::string(cells), attrs, {} });
    return Replace(view, from, to, runs, false);
}

int CTextTool::ReplaceWithRuns(CTableView& view, int from, int to, const std::vector<mirel::FlowRun>& runs)
{
    return Replace(view, from, to, runs, true);
}

int CTextTool::Replace(
    CTableView& view, int from, int to, const std::vector<mirel::FlowRun>& given, bool keepParagraphs)
{
    // The relayout waits for AfterEdit.
    RemovePreedit(view, false);
    std::optional<TextFlow> editable = EditableFlow(view);
    // A read-only document or an empty flow changes nothing; the caret comes back as it is.
    if (!editable)
        return caret_;
    TextFlow& flow = *editable;
    // Text kept in one row takes no paragraph marks: Enter does nothing and
    // pasted paragraphs are joined.
    std::vector<mirel::FlowRun> joined;
    // Only a single non-body object that keeps one row is joined.
    const bool oneRow = !flow.IsBody() && flow.Objects().size() == 1 && flow.Objects().front()->KeepsOneRow();
    if (oneRow) {
        for (const mirel::FlowRun& run : given) {
            mirel::FlowRun r = run;
            r.cells.clear();
            // Walks the runs cell by cell and drops each paragraph mark. For example, A, mark, B
            // becomes A, B. A trailing odd byte is also dropped.
            for (size_t i = 0; i + 1 < run.cells.size(); i += 2)
                if (!(run.cells[i] == '\r' && run.cells[i + 1] == 0))
                    r.cells.append(run.cells, i, 2);
            if (!r.cells.empty())
                joined.push_back(std::move(r));
        }
        // When the marks were all there was and nothing is selected, nothing changes. So Enter in
        // a one-row text does nothing.
        if (joined.empty() && from == to)
            return caret_;
    }
    const std::vector<mirel::FlowRun>& runs = oneRow ? joined : given;
    // The range is ordered and clamped into the flow, with `to` never below `from`.
    if (from > to)
        std::swap(from, to);
    from = flow.Clamp(from);
    to = flow.Clamp(to, from);
    if (from == to && runs.empty())
        return caret_;
    // The runs about to go are kept, so undo can restore them.
    std::vector<mirel::FlowRun> former = flow.Runs(from, to);
    flow.Delete(from, to);
    int end = from;
    // Typed text takes the paragraph it lands in; pasted runs keep theirs.
    if (!keepParagraphs && !runs.empty())
        end = flow.Insert(from, runs.front().cells, runs.front().attrs);
    else
        end = flow.InsertRuns(from, runs);
    if (mirel::UndoManager* undo = mirel::UndoManagerOf(view))
        mirel::RecordTextRange(*undo, mirel::kUndoNewAction, flow, from, end, std::move(former));
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    AfterEdit(view, flow, end);
    return end;
}

void CTextTool::AfterEdit(CTableView& view, TextFlow& flow, int caret)
{
    CWorkForm* wf = view.GetWorkForm();
    // The page count is taken before relayout. When an edit adds or removes pages, the whole view
    // is laid out again and repainted.
    const int pagesBefore = wf->PageCount();
    const FlowPlace before = flow.Place(caret);
    flow.Relayout(&view);
    anchor_ = -1;
    caret_ = flow.Clamp(caret);
    caretAtRowStart_ = false;
    if (wf->PageCount() != pagesBefore) {
        view.Relayout(false);
        view.Invalidate(CTableView::kInvalidateAll);
    } else if (!flow.IsBody()) {
        // The objects of the flow; one on no page shows on every page.
        for (const CTextObj* obj : flow.Objects()) {
            if (!obj->GetTopPage()) {
                view.Invalidate(CTableView::kInvalidateAll);
                break;
            }
            view.Invalidate(CTableView::kInvalidateObject, obj);
        }
    } else {
        // The edited column and the columns after it on the pages shown.
        const int first = std::max(0, before.index);
        const auto& objects = flow.Objects();
        const auto& visible = view.VisiblePages();
        for (int i = first; i < static_cast<int>(objects.size()); ++i) {
            const CTablePage* page = objects[i]->GetPage();
            if (i > first && std::find(visible.begin(), visible.end(), page) == visible.end())
                break;
            view.Invalidate(CTableView::kInvalidateObject, objects[i]);
        }
    }
    UpdateCaret(view);
}

void CTextTool::InsertText(CTableView& view, std::string_view cells)
{
    RemovePreedit(view, true);
    if (!view.GetWorkForm() || cells.empty())
        return;
    int from = SelectionStart();
    int to = SelectionEnd();
    if (Overwrite() && !HasSelection()) {
        // What follows the caret, as long as the new text, but never past
        // the end of the paragraph or of the text.
        const std::string after = Flow(view)->Cells(caret_, caret_ + static_cast<int>(cells.size()));
        size_t n = 0;
        while (n + 1 < after.size() && !(after[n] == '\r' && after[n + 1] == 0))
            n += 2;
        to = caret_ + static_cast<int>(n);
    }
    ReplaceRange(view, from, to, cells, typing_);
}

void CTextTool::OnChar(CTableView& view, unsigned char byte)
{
    EndComposition(view);
    // A lead byte is waiting. The next byte completes the double-byte character whatever its
    // value.
    if (pendingLead_ >= 0) {
        const char cell[2] = { static_cast<char>(pendingLead_), static_cast<char>(byte) };
        pendingLead_ = -1;
        InsertText(view, std::string_view(cell, 2));
        return;
    }
    // Control bytes are dropped, except the tab, which goes to the key handler.
    if (byte < 0x20 && byte != '\t')
        return;
    if (byte == '\t') {
        OnKeyDown(view, mirel::vk::Tab, 0);
        return;
    }
    // Any byte of 0x80 or above starts a double-byte character and is held until its trail byte
    // arrives.
    if (byte >= 0x7F && byte != 0x7F) {
        pendingLead_ = byte;
        return;
    }
    // A single-byte character is a cell of the byte and a zero.
    const char cell[2] = { static_cast<char>(byte), 0 };
    InsertText(view, std::string_view(cell, 2));
}

void CTextTool::TypeText(CTableView& view, const QString& text)
{
    EndComposition(view);
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            kept.append(c);
    if (kept.isEmpty())
        return;
    const mirel::Converted<std::string> gbk = mirel::QStringToGbkCounted(kept);
    InsertText(view, mirel::ToCells(gbk.text, false));
    // The same message as TellLostCharacters, shown after the text is inserted.
    if (gbk.lost > 0) {
        std::string msg = "有 " + std::to_string(gbk.lost) + " 个字符无法保存为 GBK 文字，已换成“?”。";
        mirel::ShowComponentMessage(msg, mirel::PromptIcon::Information);
    }
}

void CTextTool::InsertParagraph(CTableView& view)
{
    const std::optional<TextFlow> flow = Flow(view);
    if (!flow)
        return;
    // The new paragraph takes the attributes of the text where it breaks.
    mirel::SentenceAttributes attrs = typing_;
    {
        // The attributes come from the sentence at the selection start, without emend. The typing
        // attributes serve only when no sentence is there.
        if (const CSentence* s = mirel::SentenceAt(flow->Place(SelectionStart()))) {
            attrs = s->Attributes();
            attrs.emend.reset();
        }
    }
    // In a one-row text, Replace drops this mark, so only a selection is deleted.
    ReplaceRange(view, SelectionStart(), SelectionEnd(), kMarkCell, attrs);
}

void CTextTool::DeleteSelection(CTableView& view)
{
    RemovePreedit(view, true);
    // Without a selection this does nothing.
    if (HasSelection())
        ReplaceRange(view, SelectionStart(), SelectionEnd(), {}, typing_);
}

void CTextTool::DeleteChar(CTableView& view, bool forward)
{
    if (HasSelection()) {
        DeleteSelection(view);
        return;
    }
    const std::optional<TextFlow> found = Flow(view);
    if (!found || found->Empty())
        return;
    const TextFlow& flow = *found;
    if (forward) {
        // One cell (two bytes) after the caret is deleted, and only when the flow goes on past the
        // caret.
        if (flow.Clamp(caret_ + 1) > caret_)
            ReplaceRange(view, caret_, caret_ + 2, {}, typing_);
    } else if (caret_ > MinCaret(flow)) {
        ReplaceRange(view, caret_ - 2, caret_, {}, typing_);
    }
}

void CTextTool::AfterUndo(CTableView& view, const mirel::TextTarget& text, int caret)
{
    // Undo has already rebuilt the text, so the composition is forgotten without being deleted
    // from the flow.
    preeditFrom_ = -1;
    preeditLength_ = 0;
    preedit_.clear();
    // Unlike EditText, the text left is not told and keeps its editing state.
    if (text != target_) {
        if (target_.IsBody())
            bodyCaret_ = caret_;
        target_ = text;
        if (text.object && !text.object->IsTableCell())
            text.object->SetEditing(true);
        pendingLead_ = -1;
    }
    anchor_ = -1;
    caret_ = caret;
    caretAtRowStart_ = false;
    view.Invalidate(CTableView::kInvalidateAll);
    // The caret is clamped again once the flow is known; it stays as given when there is no flow.
    if (const std::optional<TextFlow> flow = Flow(view))
        caret_ = flow->Clamp(caret, MinCaret(*flow));
    TakeTypingAttributes(view);
    UpdateCaret(view);
}

// ---------------------------------------------------------------- keys

namespace {

// A setting of the window that holds the view (the component sets it on
// itself): the nearest parent that has it answers.
QVariant InheritedProperty(const QWidget& view, const char* name)
{
    // Walks from the view up through its parents. The first valid value wins, and none gives an
    // invalid QVariant.
    for (const QWidget* w = &view; w; w = w->parentWidget())
        if (QVariant v = w->property(name); v.isValid())
            return v;
    return {};
}

} // namespace

void CTextTool::FitFrameAfterKey(CTableView& view, int key)
{
    namespace vk = mirel::vk;
    // Only a text frame that is not a page header or footer is fitted.
    auto* frame = target_.object ? mirel::DynamicCast<CTextFrame>(target_.object) : nullptr;
    if (!frame || frame->IsKindOf(CPageHeadFoot::kClass))
        return;
    // Enter grows a frame to its text; with the fit setting on, Enter,
    // Delete and Backspace also shrink it.
    const bool fit = InheritedProperty(view, "mirelFitToText").toInt() != 0;
    // Return always grows the frame. With the setting on, GrowToText is asked to fit, which lets
    // it shrink too.
    if (key == vk::Return || (fit && (key == vk::Delete || key == vk::Back)))
        frame->GrowToText(&view, fit);
}

bool CTextTool::OnKeyDown(CTableView& view, int key, unsigned flags)
{
    EndComposition(view);
    namespace vk = mirel::vk;
    const bool shift = flags & mirel::MouseFlags::Shift;
    const bool control = flags & mirel::MouseFlags::Control;
    // For a text other than the body, a key filter may take the key first; true means it was
    // handled.
    if (!target_.IsBody() && keyFilter_ && keyFilter_(view, key, flags))
        return true;
    const std::optional<TextFlow> found = Flow(view);
    // An empty flow leaves every key unhandled.
    if (!found || found->Empty())
        return false;
    const TextFlow& flow = *found;
    switch (key) {
    case vk::Back:
        DeleteChar(view, false);
        FitFrameAfterKey(view, key);
        break;
    case vk::Delete:
        DeleteChar(view, true);
        FitFrameAfterKey(view, key);
        break;
    case vk::Tab:
        InsertText(view, std::string_view(" \0 \0 \0 \0", 8)); // four single-byte spaces
        break;
    case vk::Return:
        InsertParagraph(view);
        FitFrameAfterKey(view, key);
        break;
    case vk::Insert:
        // The mode is shared, so the toggle holds for every text tool.
        SetOverwrite(!Overwrite());
        break;
    case vk::Shift:
        // Shift alone plants the anchor. Arrow keys that extend then keep it.
        if (!HasSelection())
            anchor_ = caret_;
        return true;
    case vk::Home:
    case vk::End:
        // Control with Home or End goes to the start or end of the whole text.
        if (control)
            SetCaret(view, key == vk::Home ? 0 : flow.Length(), shift);
        else
            MoveToRowEdge(view, key == vk::End, shift);
        break;
    case vk::Left:
    case vk::Right: {
        // A soft row break is two caret stops: the end of the upper row and
        // the start of the lower one.
        const bool right = key == vk::Right;
        // For example, Right at the end of an upper row whose break is soft only moves the caret
        // to the start of the next row. The offset stays the same.
        if (caretAtRowStart_ != right && mirel::AtSoftRowBreak(flow, caret_)) {
            SetCaret(view, caret_, shift);
            caretAtRowStart_ = right;
        } else {
            // One cell is two bytes.
            SetCaret(view, caret_ + (right ? 2 : -2), shift);
            // Coming from the right, a soft break is met at its row start.
            if (!right && mirel::AtSoftRowBreak(flow, caret_)) {
                caretAtRowStart_ = true;
                UpdateCaret(view);
            }
        }
        break;
    }
    case vk::Up:
    case vk::Down:
        // Without Shift, the selection goes before the move. MoveVertical extends only when an
        // anchor is already set.
        if (!shift)
            ClearSelection(view);
        MoveVertical(view, key == vk::Down);
        if (shift && anchor_ < 0)
            anchor_ = caret_;
        break;
    case vk::Prior:
    case vk::Next:
        // The caret follows the scroll to a row at its old height on screen.
        ClearSelection(view);
        PlaceAfterPageScroll(view);
        break;
    default:
        return false;
    }
    UpdateCaret(view);
    return true;
}

void CTextTool::MoveToRowEdge(CTableView& view, bool end, bool extend)
{
    const std::optional<TextFlow> found = Flow(view);
    if (!found)
        return;
    const TextFlow& flow = *found;
    // The row-start flag picks which row a soft break's offset belongs to.
    const FlowPlace place = mirel::CaretPlace(flow, caret_, caretAtRowStart_);
    if (!place.obj || place.obj->RowCount() == 0)
        return;
    // Home skips a paragraph mark at the row's start. For example, a row starting a paragraph at
    // offset 40 puts the caret at 42.
    const int rowStart = flow.Offset(place.index, { place.pos.row, 0, 0 });
    const CTextRow* row = place.obj->GetRow(place.pos.row);
    const int target = end ? rowStart + row->TextLength() : rowStart + (row->StartsParagraph() ? 2 : 0);
    SetCaret(view, target, extend);
    // A row that a soft break starts shows its caret at its own start.
    caretAtRowStart_ = !end;
}

void CTextTool::MoveVertical(CTableView& view, bool down)
{
    const std::optional<TextFlow> flow = Flow(view);
    if (!flow)
        return;
    // -1 means there is no row above or below.
    const int target = mirel::VerticalNeighbour(*flow, caret_, caretAtRowStart_, down);
    if (target < 0)
        return;
    const int anchor = anchor_;
    // The move extends only when an anchor is set, by Shift or by an earlier extension.
    const bool extending = anchor >= 0;
    SetCaret(view, target, extending);
}

void CTextTool::PlaceAfterPageScroll(CTableView& view)
{
    // The caret goes to the text row nearest the height it had on screen,
    // so that it stays on the page just scrolled to.
    if (lastCaretClientY_ < 0)
        return;
    // Tries the old height, then 6 and 12 pixels below and above it. The first hit on a text
    // object wins.
    for (int step = 0; step < 3; ++step) {
        for (int sign : { 1, -1 }) {
            const Point client { lastCaretClientX_, lastCaretClientY_ + sign * step * 6 };
            bool rowStart = false;
            const int at = OffsetAt(view, view.ClientToGrid(client), &rowStart);
            if (at >= 0) {
                SetCaret(view, at, false);
                caretAtRowStart_ = rowStart;
                return;
            }
        }
    }
    if (const std::optional<TextFlow> flow = Flow(view)) {
        // The last resort is the nearest offset on the page under the point, or on the current
        // page.
        const int at = mirel::HitFlow(view, *flow, view.ClientToGrid({ lastCaretClientX_, lastCaretClientY_ }), true);
        if (at >= 0)
            SetCaret(view, at, false);
    }
}

void CTextTool::Cancel(CTableView& view)
{
    selecting_ = false;
    dragging_ = false;
    // An empty preedit ends the composition.
    SetPreedit(view, {});
    // In the body text, Cancel only ends dragging, selecting and composing.
    if (!target_.IsBody()) {
        // Back to the body text, with its caret where it was.
        const mirel::TextTarget left = target_;
        target_ = {};
        anchor_ = -1;
        caret_ = bodyCaret_;
        caretAtRowStart_ = false;
        pendingLead_ = -1;
        view.Invalidate(CTableView::kInvalidateAll);
        if (const std::optional<TextFlow> flow = Flow(view); flow && !flow->Empty())
            caret_ = flow->Clamp(caret_, MinCaret(*flow));
        TellLeft(view, left);
    }
}

// ---------------------------------------------------------------- mouse

void CTextTool::OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint)
{
    EndComposition(view);
    bool rowStart = false;
    int at = OffsetAt(view, gridPoint, &rowStart);
    if (at < 0 && !target_.IsBody()) {
        // A press outside the text box (or cell) being edited goes back to
        // the body text, and places its caret when it lands in it.
        Cancel(view);
        // The hit test is tried again in the body text.
        at = OffsetAt(view, gridPoint, &rowStart);
    }
    if (at < 0)
        return;
    pendingLead_ = -1;
    // A press strictly inside the selection, not at its edges, starts a drag, unless the document
    // is read-only.
    if (HasSelection() && at > SelectionStart() && at < SelectionEnd() && !ReadOnly(view)) {
        // A press inside the selection starts dragging it.
        dragging_ = true;
        view.setCursor(Qt::DragMoveCursor);
        return;
    }
    selecting_ = true;
    SetCaret(view, at, (flags & mirel::MouseFlags::Shift) != 0);
    caretAtRowStart_ = rowStart;
    // Without Shift, the anchor sits at the press, so a following drag selects from here.
    if (!(flags & mirel::MouseFlags::Shift))
        anchor_ = caret_;
    UpdateCaret(view);
    // The auto command runs only when OpenQuickInput returns false.
    if (!OpenQuickInput(view, gridPoint))
        RunAutoCommand(view, flags);
}

void CTextTool::OnMouseMove(CTableView& view, unsigned flags, Point gridPoint)
{
    // Without the left button, the move is only a hover.
    if (!(flags & mirel::MouseFlags::LeftButton)) {
        // Hovering over a command shows the hand and the command as a tip.
        const int at = OffsetAt(view, gridPoint);
        const CSentence* s = nullptr;
        if (at >= 0)
            if (const std::optional<TextFlow> flow = Flow(view))
                s = mirel::SentenceAt(flow->Place(at));
        if (s && !s->Attributes().autoCommand.empty()) {
            view.setCursor(Qt::PointingHandCursor);
            view.setToolTip(mirel::GbkToQString(s->Attributes().autoCommand));
        } else {
            view.setCursor(Qt::IBeamCursor);
            view.setToolTip({});
        }
        return;
    }
    if (dragging_) {
        // Control switches the drag to a copy, as the drop in OnLButtonUp also decides.
        view.setCursor((flags & mirel::MouseFlags::Control) ? Qt::DragCopyCursor : Qt::DragMoveCursor);
        return;
    }
    if (!selecting_)
        return;
    const std::optional<TextFlow> flow = Flow(view);
    if (!flow)
        return;
    bool rowStart = false;
    // `nearest` lets a drag outside the text still extend to the nearest offset.
    const int at = mirel::HitFlow(view, *flow, gridPoint, true, &rowStart);
    // No change in offset or row side means nothing to repaint.
    if (at < 0 || (at == caret_ && rowStart == caretAtRowStart_))
        return;
    if (anchor_ < 0)
        anchor_ = caret_;
    InvalidateCaret(view);
    caret_ = at;
    caretAtRowStart_ = rowStart;
    // The selection's rows change, so the whole view repaints.
    view.Invalidate(CTableView::kInvalidateAll);
}

void CTextTool::OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint)
{
    selecting_ = false;
    if (!dragging_)
        return;
    dragging_ = false;
    view.setCursor(Qt::IBeamCursor);
    const int at = OffsetAt(view, gridPoint);
    const int a = SelectionStart();
    const int b = SelectionEnd();
    // A drop outside the text, or within the selection, moves nothing and only places the caret.
    if (at < 0 || (at >= a && at <= b)) {
        SetCaret(view, at < 0 ? caret_ : at, false);
        return;
    }
    // Move (or copy with Control) the selected text to the drop point, as
    // one undo step over the whole stretch that changes.
    std::optional<TextFlow> editable = EditableFlow(view);
    if (!editable)
        return;
    TextFlow& flow = *editable;
    const std::vector<mirel::FlowRun> moved = flow.Runs(a, b);
    const bool copy = (flags & mirel::MouseFlags::Control) != 0;
    // The stretch [lo, hi) holds everything that changes. For example, with a=10, b=14, at=20: the
    // insert gives caret 24, the delete brings it to 20, the undo range is 10..20, and 16..20 is
    // selected.
    const int lo = std::min(a, at);
    const int hi = std::max(b, at);
    std::vector<mirel::FlowRun> former = flow.Runs(lo, hi);
    int end;
    int caret;
    if (at > b) {
        // Inserting after the selection first keeps a and b valid for the delete.
        caret = flow.InsertRuns(at, moved);
        if (!copy)
            flow.Delete(a, b);
        end = copy ? caret : hi;
        caret = copy ? caret : caret - (b - a);
    } else {
        if (!copy)
            flow.Delete(a, b);
        caret = flow.InsertRuns(at, moved);
        // For example, with a=10, b=14, at=4: the copy inserts at 4, giving caret 8 and an undo
        // range of 4..18; the move gives the range 4..14. Either way 4..8 ends up selected.
        end = copy ? hi + (b - a) : hi;
    }
    if (mirel::UndoManager* undo = mirel::UndoManagerOf(view))
        mirel::RecordTextRange(*undo, mirel::kUndoNewAction, flow, lo, end, std::move(former));
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    AfterEdit(view, flow, caret);
    // The text moved or copied ends up selected at its new place.
    Select(view, caret - (b - a), caret);
}

void CTextTool::OnLButtonDblClk(CTableView& view, unsigned flags, Point gridPoint)
{
    EndComposition(view);
    (void)flags;
    const std::optional<TextFlow> found = Flow(view);
    if (!found)
        return;
    const int at = OffsetAt(view, gridPoint);
    if (at < 0)
        return;
    const TextFlow& flow = *found;
    const FlowPlace place = flow.Place(at);
    const CSentence* s = mirel::SentenceAt(place);
    // No sentence, a bare mark, or a command sentence gives no selection.
    if (!s || s->IsBareMark() || !s->Attributes().autoCommand.empty())
        return;
    // The flow offset of the sentence's start.
    const int sentenceStart = at - mirel::OffsetInSentence(place);
    const std::string_view text = s->GetText();
    // Double-byte text selects the whole text of the sentence.
    int from = sentenceStart + s->TextStart();
    int to = sentenceStart + s->GetTextLength();
    if (s->IsSingleByte()) {
        // The run of characters of one class around the point.
        auto classOf = [&](int off) {
            const unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(off)]);
            return std::isalpha(c) ? 0 : std::isdigit(c) ? 1 : c == ' ' ? 2 : 3;
        };
        int local = std::clamp(at - sentenceStart, s->TextStart(), s->GetTextLength() - 2);
        // A sentence without one whole cell of text selects nothing.
        if (local < s->TextStart())
            return;
        const int k = classOf(local);
        int lo = local;
        int hi = local + 2;
        while (lo - 2 >= s->TextStart() && classOf(lo - 2) == k)
            lo -= 2;
        while (hi + 2 <= s->GetTextLength() && classOf(hi) == k)
            hi += 2;
        from = sentenceStart + lo;
        to = sentenceStart + hi;
    }
    Select(view, from, to);
}

// ---------------------------------------------------------------- the caret on screen

QRect CTextTool::CaretClientRect(const CTableView& view) const
{
    const std::optional<TextFlow> flow = Flow(view);
    if (!flow)
        return {};
    Rect r;
    // While composing, the row-start reading is ignored.
    if (!mirel::CaretGridRect(view, *flow, ShownCaret(), caretAtRowStart_ && preeditFrom_ < 0, r))
        return {};
    const Point tl = view.GridToClient({ r.left, r.top });
    // Width and height are at least one pixel, so a caret with a rectangle never reads as empty.
    return QRect(tl.x, tl.y, std::max(1, r.Width()), std::max(1, r.Height()));
}

void CTextTool::InvalidateCaret(CTableView& view)
{
    const QRect r = CaretClientRect(view);
    if (r.isEmpty())
        return;
    const Point g = view.ClientToGrid({ r.left(), r.top() });
    // A margin of two to three pixels around the caret covers its drawn width of two pixels.
    view.InvalidatePixels(Rect { g.x - 2, g.y - 2, g.x + r.width() + 3, g.y + r.height() + 3 });
}

void CTextTool::UpdateCaret(CTableView& view)
{
    if (const std::optional<TextFlow> flow = Flow(view)) {
        // The caret and a little of the text around it come into view.
        Rect caret;
        if (mirel::CaretGridRect(view, *flow, ShownCaret(), caretAtRowStart_ && preeditFrom_ < 0, caret)) {
            // For example, a caret 20 pixels high keeps 20 pixels visible to each side and 10
            // above and below it. The margin never falls below 4.
            const int margin = std::max(4, caret.Height() / 2);
            view.ScrollToShow(
                { caret.left - 2 * margin, caret.top - margin, caret.right + 2 * margin, caret.bottom + margin });
        }
        // The caret's page is the current page (the status bar and the
        // vertical ruler follow it); a header or footer stands on none.
        const mirel::FlowPlace place = mirel::CaretPlace(*flow, ShownCaret(), caretAtRowStart_ && preeditFrom_ < 0);
        // A caret in a header or footer leaves the current page as it is.
        if (place.obj && place.obj->GetTopPage())
            view.SetCurrentPage(place.obj->GetTopPage(), true);
    }
    const QRect r = CaretClientRect(view);
    if (r.isEmpty())
        return;
    // The caret's middle is remembered for PlaceAfterPageScroll.
    lastCaretClientX_ = r.left();
    lastCaretClientY_ = r.top() + r.height() / 2;
    InvalidateCaret(view);
    // The input method is asked to reread the caret rectangle only while the view has focus.
    if (QInputMethod* im = QGuiApplication::inputMethod(); im && view.hasFocus())
        im->update(Qt::ImCursorRectangle);
}

void CTextTool::SetPreedit(CTableView& view, const QString& text, int cursor)
{
    if (text.isEmpty()) {
        EndComposition(view);
        return;
    }
    // Only the first preedit of a composition deletes the selection. That step goes through the
    // undo manager.
    if (preeditFrom_ < 0 && HasSelection())
        DeleteSelection(view); // composing replaces the selection, as typing does
    CMirelData* doc = view.GetDocumentData();
    // The composition is only in the flow for display. The modified flag is saved so it can be
    // restored after the insert.
    const bool modified = doc && doc->IsModified();
    // No relayout here; the new text is laid out below.
    RemovePreedit(view, false);
    preedit_ = text;
    // The text is kept even when the document can't be edited, so EndComposition still clears it.
    std::optional<TextFlow> editable = EditableFlow(view);
    if (!editable)
        return;
    TextFlow& flow = *editable;
    // The composition in the typing format, underlined.
    mirel::SentenceAttributes attrs = typing_;
    attrs.underline = 1;
    // Characters GBK cannot hold are not reported here.
    const std::string cells = mirel::ToCells(mirel::QStringToGbkCounted(text).text, false);
    const int at = flow.Clamp(caret_, MinCaret(flow));
    preeditFrom_ = at;
    preeditLength_ = flow.Insert(at, cells, attrs) - at;
    // The input method's cursor counts characters; each is one cell.
    const int chars = static_cast<int>(text.toUcs4().size());
    // A negative cursor means the end. toUcs4 counts a surrogate pair as one character; for
    // example, a cursor of 1 in a two-character text puts the cursor at cell offset 2.
    const int before
        = cursor < 0 ? chars : static_cast<int>(text.left(std::min<int>(cursor, text.size())).toUcs4().size());
    preeditCursor_ = std::clamp(2 * before, 0, preeditLength_);
    // No undo step is recorded for the composition.
    flow.Relayout(&view);
    if (doc)
        doc->SetModified(modified);
    view.Invalidate(CTableView::kInvalidateAll);
    UpdateCaret(view);
}

void CTextTool::RemovePreedit(CTableView& view, bool relayout)
{
    if (preeditFrom_ < 0)
        return;
    const int from = preeditFrom_;
    const int length = preeditLength_;
    // The state is cleared before the flow is checked, so a lost flow leaves no composition
    // behind.
    preeditFrom_ = -1;
    preeditLength_ = 0;
    preeditCursor_ = 0;
    std::optional<TextFlow> flow = Flow(view);
    if (!flow || flow->Empty())
        return;
    CMirelData* doc = view.GetDocumentData();
    const bool modified = doc && doc->IsModified();
    flow->Delete(from, from + length);
    // The caret goes back to where the composition began.
    caret_ = flow->Clamp(from, MinCaret(*flow));
    // Callers that lay out again afterwards pass false.
    if (relayout) {
        flow->Relayout(&view);
        view.Invalidate(CTableView::kInvalidateAll);
    }
    if (doc)
        doc->SetModified(modified);
}

void CTextTool::EndComposition(CTableView& view)
{
    const bool shown = preeditFrom_ >= 0;
    RemovePreedit(view, true);
    // The text can be set with nothing in the flow, as when the document is read-only.
    if (!preedit_.isEmpty()) {
        preedit_.clear();
        view.Invalidate(CTableView::kInvalidateAll);
    }
    if (shown)
        UpdateCaret(view);
}

void CTextTool::DrawFeedback(CTableView& view, mirel::Surface& dc)
{
    // A free text frame shows its handles while its text is edited.
    if (const auto* frame = target_.object ? mirel::DynamicCast<CTextFrame>(target_.object) : nullptr;
        frame && !frame->GetParent() && frame->GetPage() && frame->GetHandleCount() > 0 && view.TextTool() == this)
        frame->DrawTracker(view, dc, 0);
    const std::optional<TextFlow> found = Flow(view);
    if (!found || view.TextTool() != this)
        return;
    const TextFlow& flow = *found;
    if (HasSelection()) {
        for (const Rect& r : mirel::SelectionGridRects(view, flow, SelectionStart(), SelectionEnd()))
            dc.patBlt({ r.left, r.top, r.right, r.bottom }, mirel::BltOp::InvertDest);
        return; // the caret is hidden while a selection shows
    }
    Rect caret;
    if (!mirel::CaretGridRect(view, flow, ShownCaret(), caretAtRowStart_ && preeditFrom_ < 0, caret))
        return;
    // While composing, the caret shows inside the composition steadily.
    if (!view.CaretOn() && preeditFrom_ < 0)
        return;
    // The caret is drawn two pixels wide and at least four high, inverted like the selection.
    dc.patBlt(
        { caret.left, caret.top, caret.left + 2, std::max(caret.bottom, caret.top + 4) }, mirel::BltOp::InvertDest);
}

bool CTextTool::CaretFormat(std::string& faceGbk, int& sizeCode) const
{
    // The format always comes from the typing attributes, so the result is always true.
    faceGbk = typing_.faceName;
    sizeCode = typing_.sizeCode;
    return true;
}
