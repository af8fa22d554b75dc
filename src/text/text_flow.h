#pragma once
// A text flow: the text objects one text runs through, in order, seen as one
// string of cells. The body text of a work form flows through the text
// columns of all its pages; every other text object (a text box, a header or
// footer, a table cell, a seal's text, a button's caption) is a flow of its
// own. Absolute offsets over the flow survive layout, positions do not, so
// the text tool and the undo actions keep offsets and convert when they need
// a place in an object.
//
// A new kind of text object needs nothing here: it is a CTextObj, so
// TextFlow(obj) edits it, lays it out and reaches its cells; it only has to
// be reachable from its work form (HoldsTextObject) for undo to find it.
#include "text/attributes.h"
#include "text/format_text.h"
#include "text/text_obj.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CWorkForm;
class CTablePage;

namespace mirel {

class ViewContext;

// A place in the flow: the object's index in flow order and the position
// inside it.
struct FlowPlace {
    CTextObj* obj = nullptr;
    int index = -1;
    TextPosition pos;
};

// A formatted piece of text as it is cut out for undo or the clipboard.
using FlowRun = FormatRun;

// Which text of a work form is meant: its body text (no object), or the
// text of one other text object. It names a flow across any edit and
// layout, where a TextFlow is rebuilt.
struct TextTarget {
    CTextObj* object = nullptr;

    bool IsBody() const { return object == nullptr; }
    friend bool operator==(const TextTarget&, const TextTarget&) = default;
};

class TextFlow {
public:
    // The body text of a work form.
    explicit TextFlow(CWorkForm& wf);
    // The flow the object belongs to: the body text of its work form for a
    // text column, the object alone for any other text object.
    explicit TextFlow(CTextObj& obj);

    const std::vector<CTextObj*>& Objects() const { return objects_; }
    bool Empty() const { return objects_.empty(); }
    // The work form whose body text this is (null for other flows).
    CWorkForm* Body() const { return body_; }
    bool IsBody() const { return body_ != nullptr; }
    TextTarget Target() const;

    // Offset of the first cell of object `index`.
    int ObjectStart(int index) const;
    int Length() const;
    // `offset` limited to [low, Length()], looking at the objects only as
    // far as the offset reaches: an edit near the start of a long document
    // does not count the cells of every page after it.
    int Clamp(int offset, int low = 0) const;
    // An offset past the end becomes the end; an offset on the boundary of
    // two objects stays at the end of the earlier one.
    FlowPlace Place(int offset) const;
    int Offset(int index, TextPosition pos) const;
    int IndexOf(const CTextObj* obj) const;
    // The objects of the flow that stand on the page (with their indices):
    // the page's columns for body text; an object on no page (a header or
    // footer) stands on every page.
    std::vector<int> IndicesOnPage(const CTablePage* page) const;

    std::string Cells(int from, int to) const;
    std::vector<FlowRun> Runs(int from, int to) const;
    // Deletes [from, to); returns from.
    int Delete(int from, int to);
    // Inserts cells with the attributes at `at`; returns the offset after them.
    int Insert(int at, std::string_view cells, const SentenceAttributes& attrs);
    // Inserts runs (paragraph attributes included) at `at`; returns the end.
    int InsertRuns(int at, const std::vector<FlowRun>& runs);
    // Gives the paragraph holding `at` these attributes.
    void SetParagraph(int at, const ParagraphAttributes& para);
    // Lays out what the edits left pending (body text may gain or lose
    // pages, and so columns).
    void Relayout(ViewContext* view);

private:
    void Refresh() const;

    CWorkForm* body_ = nullptr;
    std::vector<CTextObj*> objects_;
    mutable std::vector<int> starts_; // computed lazily, up to the object asked for
};

// Cell text of a run list, and its length.
std::string CellsOf(const std::vector<FlowRun>& runs);

// Whether the text object is part of the work form: a column, the header or
// footer, a page-number box, or an object on one of its pages or inside one
// (found through the containers' children). Only pointers are compared, so
// an object that is gone is simply not found.
bool HoldsTextObject(const CWorkForm& wf, const CTextObj* obj);

// The flow a target names in a work form; nothing when its object is no
// longer part of the work form.
std::optional<TextFlow> FlowOf(CWorkForm& wf, const TextTarget& target);

} // namespace mirel
