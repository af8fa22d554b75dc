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

} // namespace

bool FindNext(CTableView& view, CTextTool& tool, std::string_view patternGbk, const FindOptions& options)
{
    const std::optional<TextFlow> found = tool.Flow(view);
    const std::string pattern = ToCells(patternGbk, false);
    if (!found || pattern.empty())
        return false;
    const TextFlow& flow = *found;
    const std::string text = flow.Cells(0, flow.Length());
    const size_t from = static_cast<size_t>(tool.SelectionEnd());
    size_t at = FindCells(text, pattern, from, options.matchCase);
    if (at == kNoCell) {
        // Round from the start up to the caret, without asking.
        at = FindCells(text, pattern, 0, options.matchCase);
        if (at != kNoCell && at >= from)
            at = kNoCell;
    }
    if (at == kNoCell)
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
    const std::optional<TextFlow> found = tool.Flow(view);
    const std::string pattern = ToCells(patternGbk, false);
    if (!found || pattern.empty())
        return 0;
    const TextFlow& flow = *found;
    const std::string text = flow.Cells(0, flow.Length());
    // Every match of the text as it stands, without overlaps.
    std::vector<int> matches;
    for (size_t at = FindCells(text, pattern, 0, options.matchCase); at != kNoCell;
         at = FindCells(text, pattern, at + pattern.size(), options.matchCase))
        matches.push_back(static_cast<int>(at));
    if (matches.empty()) {
        ShowDone(0);
        return 0;
    }
    const std::string replacement = ToCells(replacementGbk, false);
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
    ProgressTask task("正在替换……", matches.size(), true);
    for (size_t i = 0; i < matches.size(); ++i) {
        const int m = matches[i];
        if (i % 64 == 0 && !task.Update(i))
            return 0;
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
    ShowDone(static_cast<int>(matches.size()));
    return static_cast<int>(matches.size());
}

} // namespace mirel
