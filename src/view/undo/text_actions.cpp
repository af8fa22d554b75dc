/*
 * Implements undo actions for text in a TextFlow, with positions as offsets into the flow. Each
 * action finds its flow again through the view's work form when executed. It refuses when the flow
 * is missing, empty or shorter than end_. Otherwise it records an inverse that captures the
 * range's current state, applies the stored state, relays out the text and puts the caret back.
 * There are three kinds: replacing a range's runs, character attributes per run, and paragraph
 * attributes.
 */
#include "view/undo/text_actions.h"

#include "model/work_form.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "text/sentence.h"
#include "text/text_edit.h"
#include "text/text_row.h"
#include "view/page/work_form_view.h"

#include <algorithm>

namespace mirel {

namespace {

// One entry per run, laid end to end from `a`: runs of 3 and 4 cells from a = 10 give [10,13) and
// [13,17).
std::vector<UndoSenAttribData> CaptureAttributes(const TextFlow& flow, int a, int b)
{
    std::vector<UndoSenAttribData> out;
    int at = a;
    for (const FlowRun& run : flow.Runs(a, b)) {
        const int len = static_cast<int>(run.cells.size());
        out.push_back({ at, at + len, run.attrs });
        at += len;
    }
    return out;
}

// The first row that meets [a,b] opens an entry even without a paragraph mark, and rows without a
// mark extend the previous entry's end.
std::vector<UndoRowAttribData> CaptureParagraphs(const TextFlow& flow, int a, int b)
{
    std::vector<UndoRowAttribData> out;
    const auto& objects = flow.Objects();
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
        int at = flow.ObjectStart(i);
        // Objects starting past `b` end the walk, and objects ending before `a` are skipped.
        if (at > b)
            break;
        if (flow.ObjectStart(i + 1) < a)
            continue;
        for (const auto& row : objects[i]->Rows()) {
            const int len = row->TextLength();
            const bool mark = row->StartsParagraph();
            const bool meets = at <= b && at + len >= a;
            if (meets && (mark || out.empty())) {
                // A row that starts a paragraph opens its entry two offsets after the row's start.
                const int start = at + (mark ? 2 : 0);
                out.push_back({ start, at + len, row->Paragraph() });
            } else if (meets) {
                out.back().end = at + len;
            }
            at += len;
            if (at > b)
                break;
        }
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- every text action

TextAction::TextAction(const TextTarget& text, int start, int end)
    : text_(text)
    , start_(std::min(start, end))
    , end_(std::max(start, end))
{
}

std::optional<TextFlow> TextAction::Flow(UndoManager& manager) const
{
    CWorkForm* wf = manager.View() ? manager.View()->GetWorkForm() : nullptr;
    if (!wf)
        return std::nullopt;
    std::optional<TextFlow> flow = FlowOf(*wf, text_);
    // A flow whose Clamp shortens end_ is too short for the recorded range, so the action is
    // refused.
    if (!flow || flow->Empty() || flow->Clamp(end_) < end_)
        return std::nullopt;
    return flow;
}

void TextAction::Finish(UndoManager& manager, TextFlow& flow, int caret) const
{
    flow.Relayout(manager.View());
    manager.RestoreCaret(text_, caret);
}

// ---------------------------------------------------------------- text range

TextRangeAction::TextRangeAction(const TextTarget& text, int start, int end, std::vector<FlowRun> former)
    : TextAction(text, start, end)
    , former_(std::move(former))
{
}

bool TextRangeAction::Execute(UndoManager& manager)
{
    std::optional<TextFlow> flow = Flow(manager);
    if (!flow)
        return false;
    // The runs now in the range are taken before deleting them; they become the inverse's former
    // runs.
    std::vector<FlowRun> now = flow->Runs(start_, end_);
    flow->Delete(start_, end_);
    const int end = flow->InsertRuns(start_, former_);
    // The inverse covers the inserted text: replacing [5,8) with 6 cells gives end 11, so the
    // inverse replaces [5,11) with the 3 cells removed.
    manager.Record(std::make_unique<TextRangeAction>(text_, start_, end, std::move(now)), InverseMode());
    Finish(manager, *flow, end);
    // A cell's text came back: the formulas that name it follow, as they
    // did when the typing finished.
    std::vector<CTableCell*> cells;
    for (CTextObj* obj : flow->Objects())
        if (auto* cell = DynamicCast<CTableCell>(obj))
            cells.push_back(cell);
    if (!cells.empty()) {
        // The RecalcAction lives until the end of this block, around the CellsChanged call.
        RecalcAction action;
        CellsChanged(cells, manager.View());
    }
    return true;
}

void RecordTextRange(
    UndoManager& manager, int mode, const TextFlow& flow, int start, int end, std::vector<FlowRun> former)
{
    // An empty range with nothing to restore records nothing.
    if (start == end && former.empty())
        return;
    manager.Record(std::make_unique<TextRangeAction>(flow.Target(), start, end, std::move(former)), mode);
}

// ---------------------------------------------------------------- character attributes

TextAttributesAction::TextAttributesAction(
    const TextTarget& text, int start, int end, std::vector<UndoSenAttribData> runs)
    : TextAction(text, start, end)
    , runs_(std::move(runs))
{
}

bool TextAttributesAction::Execute(UndoManager& manager)
{
    std::optional<TextFlow> flow = Flow(manager);
    if (!flow)
        return false;
    manager.Record(std::make_unique<TextAttributesAction>(text_, start_, end_, CaptureAttributes(*flow, start_, end_)),
        InverseMode());
    for (const UndoSenAttribData& run : runs_) {
        // A run lies inside one object or is cut at the objects' boundaries.
        for (int i = 0; i < static_cast<int>(flow->Objects().size()); ++i) {
            const int s = flow->ObjectStart(i);
            const int e = flow->ObjectStart(i + 1);
            // A run is applied to each object it overlaps, clipped to that object and converted to
            // offsets inside it. Example: run [8,14) on an object spanning [10,20) covers its
            // offsets 0 to 4.
            if (e <= run.start || s >= run.end)
                continue;
            CTextObj& obj = *flow->Objects()[i];
            SetCharAttributes(obj, obj.OffsetToPosition(std::max(run.start, s) - s),
                obj.OffsetToPosition(std::min(run.end, e) - s), run.attrs);
        }
    }
    Finish(manager, *flow, end_);
    return true;
}

void RecordTextAttributes(UndoManager& manager, int mode, const TextFlow& flow, int a, int b)
{
    // An empty range records nothing.
    if (a == b)
        return;
    const int start = std::min(a, b);
    const int end = std::max(a, b);
    manager.Record(
        std::make_unique<TextAttributesAction>(flow.Target(), start, end, CaptureAttributes(flow, start, end)), mode);
}

// ---------------------------------------------------------------- paragraph attributes

ParagraphAttributesAction::ParagraphAttributesAction(
    const TextTarget& text, int start, int end, std::vector<UndoRowAttribData> paragraphs)
    : TextAction(text, start, end)
    , paragraphs_(std::move(paragraphs))
{
}

bool ParagraphAttributesAction::Execute(UndoManager& manager)
{
    std::optional<TextFlow> flow = Flow(manager);
    if (!flow)
        return false;
    manager.Record(
        std::make_unique<ParagraphAttributesAction>(text_, start_, end_, CaptureParagraphs(*flow, start_, end_)),
        InverseMode());
    // Each paragraph is set at its stored start offset, so the offsets captured earlier must still
    // point into the same paragraphs.
    for (const UndoRowAttribData& p : paragraphs_)
        flow->SetParagraph(p.start, p.para);
    Finish(manager, *flow, end_);
    return true;
}

// Unlike character attributes, an empty range is still recorded, since the row holding that offset
// meets it.
void RecordParagraphAttributes(UndoManager& manager, int mode, const TextFlow& flow, int a, int b)
{
    const int start = std::min(a, b);
    const int end = std::max(a, b);
    manager.Record(
        std::make_unique<ParagraphAttributesAction>(flow.Target(), start, end, CaptureParagraphs(flow, start, end)),
        mode);
}

} // namespace mirel
