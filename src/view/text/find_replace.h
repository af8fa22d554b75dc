#pragma once
// Find and replace in a work form's body text and in the other texts the
// search is given (the cells of its tables). Pattern and replacement are
// GBK text; the search works on cells (platform/cells.h): a match starts on
// a cell boundary and case folds only in single-byte cells, never inside a
// Chinese character. The search runs from the caret to the end of the text
// edited, on through the texts that follow it (the body text first, then
// the others in order), round to the start and back to the caret; a match
// may span two columns of the body text, never two texts.
#include "text/text_flow.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CTableView;
class CTextTool;

namespace mirel {

struct FindOptions {
    bool matchCase = false; // 区分大小写
    bool inTables = true; // 在表格里查找: the cells of the tables too
    bool byColumns = false; // cells column by column (按列), else row by row (按行)
};

// A text the search goes through besides the body text, with its cells as
// the search sees them (what editing it will show).
struct FindText {
    TextTarget target;
    std::string cells;
};

// How the search reaches the texts other than the body text. `texts` lists
// them in search order; `enter` makes one of them (or the body text) the
// text edited, false when it may not be edited. The table feature installs
// them for the cells of the view's tables.
struct FindTexts {
    std::function<std::vector<FindText>(CTableView&, const FindOptions&)> texts;
    std::function<bool(CTableView&, CTextTool&, const TextTarget&)> enter;
};
void SetFindTexts(FindTexts texts);

// Selects the next match (anchor at its start, caret at its end) and makes
// its page current. False when there is none.
bool FindNext(CTableView& view, CTextTool& tool, std::string_view patternGbk, const FindOptions& options);

// Replaces the selection when it equals the pattern (as the search
// compares), then finds the next match. When none is left, "替换完毕!" is
// shown. Returns true when a replacement was made.
bool Replace(CTableView& view, CTextTool& tool, std::string_view patternGbk, std::string_view replacementGbk,
    const FindOptions& options);

// Replaces every match of the texts as they stand (a replacement that
// contains the pattern is not searched again), as one undo step, each text
// laid out once; reports the count with "替换完毕!" and returns it. The
// text edited before stays the text edited.
int ReplaceAll(CTableView& view, CTextTool& tool, std::string_view patternGbk, std::string_view replacementGbk,
    const FindOptions& options);

} // namespace mirel
