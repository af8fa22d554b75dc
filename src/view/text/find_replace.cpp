#include "view/text/find_replace.h"

#include "model/work_form.h"
#include "platform/cells.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/prompt.h"
#include "text/sentence.h"
#include "text/text_flow.h"
#include "view/page/work_form_view.h"
#include "view/text/text_geometry.h"
#include "view/text/text_tool.h"
#include "view/undo/undo_manager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace mirel {

namespace {

void ShowDone(int count)
{
    std::string text = Message(41544);
    if (count >= 0)
        text += "\n共替换 " + std::to_string(count) + " 处。";
    ShowComponentMessage(text, PromptIcon::Information);
}

bool SameText(std::string_view a, std::string_view b, bool matchCase)
{
    return a.size() == b.size() && FindCells(a, b, 0, matchCase) == 0;
}

FindTexts& Installed()
{
    static FindTexts texts;
    return texts;
}

// The texts the search goes through, in order: the body text, then what was
// installed; the text edited comes first when it is neither.
std::vector<FindText> SearchOrder(CTableView& view, CTextTool& tool, const FindOptions& options, size_t* current)
{
    std::vector<FindText> texts;
    if (CWorkForm* wf = view.GetWorkForm()) {
        const TextFlow body(*wf);
        texts.push_back(FindText { TextTarget {}, body.Cells(0, body.Length()) });
    }
    if (options.inTables && Installed().texts) {
        std::vector<FindText> more = Installed().texts(view, options);
        std::move(more.begin(), more.end(), std::back_inserter(texts));
    }
    const TextTarget edited = tool.Target();
    auto it = std::find_if(texts.begin(), texts.end(), [&](const FindText& t) { return t.target == edited; });
    if (it == texts.end()) {
        const std::optional<TextFlow> flow = tool.Flow(view);
        if (!flow)
            return {};
        it = texts.insert(texts.begin(), FindText { edited, flow->Cells(0, flow->Length()) });
    }
    *current = static_cast<size_t>(it - texts.begin());
    return texts;
}

// Makes the text the one edited (the body text, a text object, a cell).
bool Enter(CTableView& view, CTextTool& tool, const TextTarget& target)
{
    if (tool.Target() == target)
        return true;
    if (Installed().enter)
        return Installed().enter(view, tool, target);
    tool.EditText(view, target, 0);
    return tool.Target() == target;
}

// Selects the first match at or after `from` in the text edited (before
// `before` when that is not negative), makes its page current. `known` is
// the text's cells when they cannot have changed since they were read;
// otherwise the text is read as it stands now (entering a formatted cell
// shows the number as typed).
bool SelectMatch(CTableView& view, CTextTool& tool, const std::string& pattern, int from, int before,
    const FindOptions& options, const std::string* known)
{
    const std::optional<TextFlow> found = tool.Flow(view);
    if (!found)
        return false;
    const TextFlow& flow = *found;
    std::string read;
    if (!known)
        read = flow.Cells(0, flow.Length());
    const std::string& text = known ? *known : read;
    const size_t at = FindCells(text, pattern, static_cast<size_t>(std::max(0, from)), options.matchCase);
    if (at == kNoCell || (before >= 0 && at >= static_cast<size_t>(before)))
        return false;
    const int start = static_cast<int>(at);
    tool.Select(view, start, start + static_cast<int>(pattern.size()));
    const FlowPlace place = flow.Place(start + 2);
    if (place.obj && place.obj->GetTopPage())
        view.SetCurrentPage(place.obj->GetTopPage(), true);
    tool.UpdateCaret(view);
    view.Invalidate(CTableView::kInvalidateAll);
    return true;
}

// Replaces every match in the text edited as one undo step; the count, or
// -1 when the user stopped it (nothing changed then).
int ReplaceAllInText(CTableView& view, CTextTool& tool, const std::string& pattern, const std::string& replacement,
    const FindOptions& options, bool showProgress);

} // namespace

void SetFindTexts(FindTexts texts)
{
    Installed() = std::move(texts);
}

bool FindNext(CTableView& view, CTextTool& tool, std::string_view patternGbk, const FindOptions& options)
{
    const std::string pattern = ToCells(patternGbk, false);
    size_t current = 0;
    const std::vector<FindText> texts
        = pattern.empty() ? std::vector<FindText> {} : SearchOrder(view, tool, options, &current);
    if (texts.empty())
        return false;
    const int caret = tool.SelectionEnd();
    // From the caret to the end of the text edited, through the texts after
    // it and round, then its start up to the caret, without asking.
    for (size_t k = 0; k <= texts.size(); ++k) {
        const FindText& text = texts[(current + k) % texts.size()];
        const bool here = k == 0 || k == texts.size();
        const int from = k == 0 ? caret : 0;
        if (FindCells(text.cells, pattern, static_cast<size_t>(from), options.matchCase) == kNoCell)
            continue;
        const bool entered = tool.Target() == text.target;
        if (!Enter(view, tool, text.target))
            continue;
        if (SelectMatch(
                view, tool, pattern, from, here && k != 0 ? caret : -1, options, entered ? &text.cells : nullptr))
            return true;
    }
    return false;
}

bool Replace(CTableView& view, CTextTool& tool, std::string_view patternGbk, std::string_view replacementGbk,
    const FindOptions& options)
{
    const std::optional<TextFlow> flow = tool.Flow(view);
    const std::string pattern = ToCells(patternGbk, false);
    if (!flow || pattern.empty())
        return false;
    bool replaced = false;
    if (tool.HasSelection() && SameText(tool.SelectedCells(view), pattern, options.matchCase)) {
        SentenceAttributes attrs = tool.TypingAttributes();
        if (const CSentence* s = SentenceAt(flow->Place(tool.SelectionStart() + 2)))
            attrs = s->Attributes();
        attrs.emend.reset();
        tool.ReplaceRange(view, tool.SelectionStart(), tool.SelectionEnd(), ToCells(replacementGbk, false), attrs);
        replaced = true;
    }
    if (!FindNext(view, tool, patternGbk, options))
        ShowDone(-1);
    return replaced;
}

int ReplaceAll(CTableView& view, CTextTool& tool, std::string_view patternGbk, std::string_view replacementGbk,
    const FindOptions& options)
{
    const std::string pattern = ToCells(patternGbk, false);
    size_t current = 0;
    const std::vector<FindText> texts
        = pattern.empty() ? std::vector<FindText> {} : SearchOrder(view, tool, options, &current);
    std::vector<const FindText*> matching;
    for (const FindText& text : texts)
        if (FindCells(text.cells, pattern, 0, options.matchCase) != kNoCell)
            matching.push_back(&text);
    if (matching.empty()) {
        if (!pattern.empty())
            ShowDone(0);
        return 0;
    }
    const std::string replacement = ToCells(replacementGbk, false);
    const TextTarget edited = tool.Target();
    const int caret = tool.Caret();
    UndoManager* undo = UndoManagerOf(view);
    if (undo)
        undo->BeginGroup();
    int count = 0;
    bool stopped = false;
    for (const FindText* text : matching) {
        if (!Enter(view, tool, text->target))
            continue;
        const int n = ReplaceAllInText(view, tool, pattern, replacement, options, text->target.IsBody());
        if (n < 0) {
            stopped = true; // by the user: this text and those after it stay as they are
            break;
        }
        count += n;
    }
    // Back to the text the user was in, the caret where it was (as far as
    // the text still reaches); within that text alone the caret stays
    // behind the last replacement.
    const bool elsewhere = matching.size() > 1 || !(matching.front()->target == edited);
    if (elsewhere && Enter(view, tool, edited))
        tool.SetCaret(view, caret);
    if (undo)
        undo->EndGroup();
    if (!stopped)
        ShowDone(count);
    return count;
}

namespace {

int ReplaceAllInText(CTableView& view, CTextTool& tool, const std::string& pattern, const std::string& replacement,
    const FindOptions& options, bool showProgress)
{
    const std::optional<TextFlow> found = tool.Flow(view);
    if (!found)
        return 0;
    const TextFlow& flow = *found;
    const std::string text = flow.Cells(0, flow.Length());
    // Every match of the text as it stands, without overlaps.
    std::vector<int> matches;
    for (size_t at = FindCells(text, pattern, 0, options.matchCase); at != kNoCell;
         at = FindCells(text, pattern, at + pattern.size(), options.matchCase))
        matches.push_back(static_cast<int>(at));
    if (matches.empty())
        return 0;
    const int first = matches.front();
    const int last = matches.back() + static_cast<int>(pattern.size());
    // One range, one undo step: the stretch from the first match to the end
    // of the last, as it was.
    std::vector<FlowRun> runs = flow.Runs(first, last);
    std::vector<FlowRun> rebuilt;
    int cursor = first;
    size_t runIndex = 0;
    int runStart = first;
    // Walk the old runs, copying text between matches and putting the
    // replacement (in the attributes of the match's first cell) in place of
    // each match.
    auto attrsAt = [&](int offset) -> const FlowRun& {
        while (runIndex + 1 < runs.size() && runStart + static_cast<int>(runs[runIndex].cells.size()) <= offset) {
            runStart += static_cast<int>(runs[runIndex].cells.size());
            ++runIndex;
        }
        return runs[runIndex];
    };
    // Copies [from, to) of the old text with its runs. Calls come in order,
    // so the walk over the runs goes on where the last one stopped: one
    // pass over the document, however many matches.
    size_t copyRun = 0;
    int copyStart = first;
    auto copy = [&](int from, int to) {
        while (copyRun < runs.size() && copyStart + static_cast<int>(runs[copyRun].cells.size()) <= from) {
            copyStart += static_cast<int>(runs[copyRun].cells.size());
            ++copyRun;
        }
        int s = copyStart;
        for (size_t k = copyRun; k < runs.size() && s < to; ++k) {
            const FlowRun& r = runs[k];
            const int e = s + static_cast<int>(r.cells.size());
            const int a = std::max(s, from);
            const int b = std::min(e, to);
            if (a < b) {
                FlowRun piece { r.cells.substr(static_cast<size_t>(a - s), static_cast<size_t>(b - a)), r.attrs, r.para,
                    r.object };
                const bool mark = piece.cells.size() >= 2 && piece.cells[0] == '\r' && piece.cells[1] == 0;
                if (!rebuilt.empty() && !mark && !piece.object && !rebuilt.back().object
                    && rebuilt.back().attrs.SameFormat(piece.attrs))
                    rebuilt.back().cells += piece.cells;
                else
                    rebuilt.push_back(std::move(piece));
            }
            s = e;
        }
    };
    // Nothing changes until the new text is complete: until then the user
    // may stop a replacement in a long document.
    std::optional<ProgressTask> task;
    if (showProgress)
        task.emplace("正在替换……", matches.size(), true);
    for (size_t i = 0; i < matches.size(); ++i) {
        const int m = matches[i];
        if (task && i % 64 == 0 && !task->Update(i))
            return -1;
        copy(cursor, m);
        if (!replacement.empty()) {
            FlowRun rep { replacement, attrsAt(m).attrs, attrsAt(m).para };
            rep.attrs.emend.reset();
            if (!rebuilt.empty() && !rebuilt.back().object && rebuilt.back().attrs.SameFormat(rep.attrs))
                rebuilt.back().cells += rep.cells;
            else
                rebuilt.push_back(std::move(rep));
        }
        cursor = m + static_cast<int>(pattern.size());
    }
    copy(cursor, last);
    tool.ReplaceWithRuns(view, first, last, rebuilt);
    return static_cast<int>(matches.size());
}

} // namespace

} // namespace mirel
