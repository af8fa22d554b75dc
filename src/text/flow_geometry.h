#pragma once
// Where the text of a flow stands, in document units relative to the page
// it is on: the caret's place and rectangle, the rectangles of a selection,
// the offset under a point and the row above or below the caret. The same
// for every kind of flow (body text, text boxes, headers, cells); the view
// turns the results into pixels (view/text/text_geometry.h).
#include "model/geometry.h"
#include "text/text_flow.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class CSentence;
class CTextRow;
class CTablePage;

namespace mirel {

// A rectangle on a page, in document units relative to the page. An object
// on no page (a header or footer) stands on every page: its page is null.
struct PageRect {
    const CTablePage* page = nullptr;
    Rect rect;
};

// The sentence a place lies in (null when the object has no rows).
const CSentence* SentenceAt(const FlowPlace& place);
// The place's offset inside its sentence.
int OffsetInSentence(const FlowPlace& place);
// The caret's place; an offset on a soft row break belongs to the end of
// the earlier row unless `atRowStart`.
FlowPlace CaretPlace(const TextFlow& flow, int offset, bool atRowStart);
// Whether an offset is a soft row break (the end of one row and the start
// of the next row of the same paragraph): the caret has two places there.
bool AtSoftRowBreak(const TextFlow& flow, int offset);
// The caret as a rectangle of no width (left == right) as high as its row.
std::optional<PageRect> CaretRect(const TextFlow& flow, int offset, bool atRowStart);
// Where a row's text stands, top and bottom relative to its object: the
// row without the line space above its text, so that the highlight of a
// selection never reaches into the row above.
std::pair<int, int> RowTextSpan(const CTextRow& row);
// One rectangle a row (its text's height, as RowTextSpan) for the range [from, to), on the pages `shown` lets
// through (at least 0.5 mm wide, so that a selected paragraph mark shows).
std::vector<PageRect> SelectionRects(
    const TextFlow& flow, int from, int to, const std::function<bool(const CTablePage*)>& shown);
// The flow offset under a point of a page: in the object of the flow that
// contains it, or, with `nearest`, in the nearest object of the flow on
// that page. -1 when there is none. `atRowStart` tells whether the point
// lies at the start of a row that a soft break began.
int HitTest(const TextFlow& flow, const CTablePage* page, Point docPoint, bool nearest, bool* atRowStart = nullptr);
// The offset one row up or down from the caret at the same x (into the
// neighbouring object of the flow at the first or last row); -1 at the ends.
int VerticalNeighbour(const TextFlow& flow, int offset, bool atRowStart, bool down);
// The position under a point of an object (0.1 mm, relative to the object).
TextPosition HitInObject(const CTextObj& obj, int x, int y);

} // namespace mirel
