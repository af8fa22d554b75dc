#pragma once
// The undo actions of text editing. Each names the text it changed (the
// body text of the view's work form or one text object, text/text_flow.h)
// and holds absolute offsets over that text's flow, never positions, so it
// stays valid across layout.
//  - TextRangeAction: a range and the formatted text it replaced (typing,
//    deleting, Enter, pasting, moving text, replacing);
//  - TextAttributesAction: a range and the character attributes of each
//    run in it (character formatting);
//  - ParagraphAttributesAction: the paragraphs a range touches and their
//    attributes (paragraph formatting).
// Executing one records the current state of the same range first, then
// puts back the held one, lays the flow out and has the manager restore the
// caret at the end of the range (UndoManager::RestoreCaret). An action whose
// text object is no longer part of the work form cannot be executed.
#include "text/text_flow.h"
#include "view/undo/undo_manager.h"

#include <vector>

namespace mirel {

// What every text action holds: the text and the range [start, end).
class TextAction : public UndoAction {
protected:
    TextAction(const TextTarget& text, int start, int end);
    // The flow of the text when it can still be edited as recorded (the
    // range lies inside it); nothing otherwise.
    std::optional<TextFlow> Flow(UndoManager& manager) const;
    // After the flow changed: layout, the caret, the screen.
    void Finish(UndoManager& manager, TextFlow& flow, int caret) const;

    TextTarget text_;
    int start_;
    int end_;
};

class TextRangeAction : public TextAction {
public:
    // [start, end) holds now what `former` held before the edit.
    TextRangeAction(const TextTarget& text, int start, int end, std::vector<FlowRun> former);
    bool Execute(UndoManager& manager) override;
    int Start() const { return start_; }
    int End() const { return end_; }
    const std::vector<FlowRun>& Former() const { return former_; }

private:
    std::vector<FlowRun> former_;
};

// One run's character attributes (start and end as flow offsets).
struct UndoSenAttribData {
    int start = 0;
    int end = 0;
    SentenceAttributes attrs;
};

// One paragraph's attributes; start is the offset just after its mark (or 0).
struct UndoRowAttribData {
    int start = 0;
    int end = 0;
    ParagraphAttributes para;
};

class TextAttributesAction : public TextAction {
public:
    TextAttributesAction(const TextTarget& text, int start, int end, std::vector<UndoSenAttribData> runs);
    bool Execute(UndoManager& manager) override;

private:
    std::vector<UndoSenAttribData> runs_;
};

class ParagraphAttributesAction : public TextAction {
public:
    ParagraphAttributesAction(const TextTarget& text, int start, int end, std::vector<UndoRowAttribData> paragraphs);
    bool Execute(UndoManager& manager) override;

private:
    std::vector<UndoRowAttribData> paragraphs_;
};

// The recording operations, on the flow the edit changed (offsets in either
// order; the smaller is the start). RecordTextRange takes the former content
// the caller cut out before its edit; the other two read the current state
// of the range.
void RecordTextRange(
    UndoManager& manager, int mode, const TextFlow& flow, int start, int end, std::vector<FlowRun> former);
void RecordTextAttributes(UndoManager& manager, int mode, const TextFlow& flow, int a, int b);
void RecordParagraphAttributes(UndoManager& manager, int mode, const TextFlow& flow, int a, int b);

} // namespace mirel
