#pragma once
// CTextTool: the caret editor of a view. One per view. It edits one text at
// a time (text/text_flow.h): the work form's body text, which flows through
// the text columns of all its pages, or the text of any other text object —
// a text box, a header or footer, a table cell, a seal's text, a button's
// caption — with the same caret, selection, input method, formatting and
// undo (EditText).
//
// The caret, the selection anchor and the selection end are absolute
// offsets over the flow of the text edited; they hold across layout. Every
// edit is one undo step (view/undo/text_actions.h), ends with a layout of
// what it touched, invalidates what changed and marks the document
// modified.
#include "text/attributes.h"
#include "text/text_flow.h"
#include "view/page/view_hooks.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CTableView;
class CTextObj;
class CTablePage;

namespace mirel {
struct AttrValue;
class UndoManager;
} // namespace mirel

class CTextTool : public mirel::ViewTool {
public:
    using Point = mirel::Point;

    CTextTool();
    ~CTextTool() override;

    // --- ViewTool ---
    void OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnMouseMove(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnLButtonDblClk(CTableView& view, unsigned flags, Point gridPoint) override;
    bool OnKeyDown(CTableView& view, int key, unsigned flags) override;
    void Cancel(CTableView& view) override;
    // After Enter, Delete or Backspace in a text frame: its growth to the
    // text (and its shrinking when the component fits frames to text).
    void FitFrameAfterKey(CTableView& view, int key);
    void DrawFeedback(CTableView& view, mirel::Surface& dc) override;
    bool HasTextSelection() const override { return HasSelection(); }
    bool CaretFormat(std::string& faceGbk, int& sizeCode) const override;
    // A press lands in the text being edited.
    bool WantsClick(const CTableView& view, Point gridPoint) const override { return OffsetAt(view, gridPoint) >= 0; }
    bool TakesText() const override { return true; }
    // Text typed or committed by the input method: taken whole, converted to
    // GBK; a character GBK cannot hold becomes "?" and the user is told once.
    void TypeText(CTableView& view, const QString& text) override;
    // The input method's composition: put into the text at the caret,
    // underlined, as a layout-only insertion (no undo step, the document's
    // modified flag kept) so that the text after it moves aside and wraps;
    // taken out again before the next edit, key, click or command.
    void SetPreedit(CTableView& view, const QString& text, int cursor = -1) override;
    void EndComposition(CTableView& view) override;
    bool Composing() const override { return !preedit_.isEmpty(); }
    // The caret in client pixels (input-method placement).
    QRect CaretClientRect(const CTableView& view) const override;

    // --- the text edited ---
    // Edits `text` from now on, with the caret at `caret`: the body text
    // (the default) or the text of any text object of the view's work form.
    // Leaving the body text keeps its caret for the return; Esc (Cancel)
    // returns to the body text.
    void EditText(CTableView& view, const mirel::TextTarget& text, int caret = 0);
    const mirel::TextTarget& Target() const { return target_; }
    // The editor of the objects that hold such texts (the table tool for
    // cells) sees the keys first while a text other than the body text is
    // edited; true when it used the key.
    using KeyFilter = std::function<bool(CTableView&, int key, unsigned flags)>;
    void SetKeyFilter(KeyFilter filter) { keyFilter_ = std::move(filter); }
    // Told when the tool stops editing a text other than the body text
    // (another text is chosen, Esc, a click outside it).
    using LeaveHook = std::function<void(CTableView&, const mirel::TextTarget& left)>;
    void SetLeaveHook(LeaveHook hook) { leaveHook_ = std::move(hook); }
    // The flow of the text edited (nothing while the view shows no work form).
    std::optional<mirel::TextFlow> Flow(const CTableView& view) const;

    // --- where the tool stands ---
    int Caret() const { return caret_; }
    int Anchor() const { return anchor_; }
    bool HasSelection() const { return anchor_ >= 0 && anchor_ != caret_; }
    int SelectionStart() const { return HasSelection() ? std::min(anchor_, caret_) : caret_; }
    int SelectionEnd() const { return HasSelection() ? std::max(anchor_, caret_) : caret_; }
    // Puts the caret at a flow offset; with `extend` the anchor stays (or
    // is set to the old caret), else the selection goes.
    void SetCaret(CTableView& view, int offset, bool extend = false);
    // Edits the body text with the caret at the start of the page's first
    // text column (the top of that column, not the end of the one before).
    // False when the page has no column of the body text.
    bool PutCaretAtPageStart(CTableView& view, const CTablePage& page) override;
    // Selects [from, to) with the caret at `to`.
    void Select(CTableView& view, int from, int to);
    void SelectAll(CTableView& view);
    void ClearSelection(CTableView& view);
    // The selected cells (empty without a selection).
    std::string SelectedCells(CTableView& view) const;
    // The flow offset under a grid point, or -1 when the text edited is not
    // there; `atRowStart`: the point lies at the start of a row that a soft
    // break began.
    int OffsetAt(const CTableView& view, Point gridPoint, bool* atRowStart = nullptr) const;
    // Whether the caret shows at the start of its row (on a soft row break).
    bool CaretAtRowStart() const { return caretAtRowStart_; }

    // --- editing ---
    // Inserts cell text at the caret with the typing attributes, replacing
    // the selection (and in overwrite mode what follows the caret).
    void InsertText(CTableView& view, std::string_view cells);
    // A single character message (GBK byte): a lead byte waits for its trail.
    void OnChar(CTableView& view, unsigned char byte);
    void InsertParagraph(CTableView& view);
    // Backspace (forward = false) and Delete.
    void DeleteChar(CTableView& view, bool forward);
    void DeleteSelection(CTableView& view);
    // Replaces [from, to) with cells in the given attributes as one undo
    // step; the caret goes behind the new text. Returns the end offset.
    int ReplaceRange(
        CTableView& view, int from, int to, std::string_view cells, const mirel::SentenceAttributes& attrs);

    // The same with formatted runs (pasting, dropping).
    int ReplaceWithRuns(CTableView& view, int from, int to, const std::vector<mirel::FlowRun>& runs);

    // Character codes: to the typing attributes and the selection; paragraph
    // codes (6, 14, 15, 35): to the paragraphs the selection touches. Text
    // effects given twice are removed. False for a code that is not taken.
    bool SetFormatByCode(CTableView& view, int code, const mirel::AttrValue& value);
    const mirel::SentenceAttributes& TypingAttributes() const { return typing_; }
    // The attributes of the caret's paragraph.
    mirel::ParagraphAttributes CaretParagraph(CTableView& view) const;
    // Gives every paragraph the selection touches these attributes, as one
    // undo step.
    bool SetParagraph(CTableView& view, const mirel::ParagraphAttributes& para);

    const QString& Preedit() const { return preedit_; }
    // The composition's place in the flow while it is shown: [from, from + length).
    int PreeditStart() const { return preeditFrom_; }
    int PreeditLength() const { return preeditLength_; }
    // Scrolls the caret into view and updates its rectangle.
    void UpdateCaret(CTableView& view);
    void CaretBlinked(CTableView& view) override { InvalidateCaret(view); }

    // Overwrite mode, shared by all views (command 59140).
    static bool Overwrite();
    static void SetOverwrite(bool on);

    // Undo put text back: the tool edits that text again with the caret at
    // `caret`, and the view repaints (the undo manager's caret hook).
    void AfterUndo(CTableView& view, const mirel::TextTarget& text, int caret);

    // The text the quick menu of an auto command offers (the items of
    // "MENU(a|b|c)"), and choosing one: the whole run of sentences with that
    // command around the caret is replaced, attributes and command kept.
    static std::vector<std::string> QuickMenuItems(std::string_view command);
    bool ChooseQuickMenuItem(CTableView& view, int offset, std::string_view itemGbk);

    // The items of a text object's quick-input list "|a|b|c|" (GBK): the
    // fields between bars, a bar put in front and behind where missing; as
    // many as the stored list has bars less one, stopping at an empty field,
    // at most 30. None when the stored list has fewer than two bars.
    static std::vector<std::string> QuickInputItems(std::string_view listGbk);
    // A press at `gridPoint` on the drop-down button of the edited object's
    // quick-input list opens the list; true when it did.
    bool OpenQuickInput(CTableView& view, Point gridPoint);
    // Item `index` of the edited object's list replaces its whole text (when
    // the object replaces) or goes in at the caret, as one undo step.
    bool ChooseQuickInput(CTableView& view, int index);
    // The items of a quick-input menu of the menu file ("MenuData.ini",
    // section "MenuData", key = the menu's name, GBK): its fields between
    // bars up to the first empty one.
    static std::vector<std::string> QuickMenuFileItems(const std::string& menuNameGbk);
    // Item `index` of the named menu of a frame that is not being edited
    // replaces its text (or is appended) as one undo step; the frame is
    // then edited.
    bool ChooseQuickMenuFileItem(CTableView& view, CTextObj& frame, int index);

private:
    // The chosen quick-input text replaces the edited object's text (in
    // replace mode) or goes in at the caret, as one undo step.
    bool ApplyQuickInput(CTableView& view, const std::string& itemGbk);
    int Replace(CTableView& view, int from, int to, const std::vector<mirel::FlowRun>& runs, bool keepParagraphs);
    void AfterEdit(CTableView& view, mirel::TextFlow& flow, int caret);
    // After a format change: the document is modified, the text laid out
    // again and repainted, the selection kept.
    void FinishFormatting(CTableView& view, mirel::TextFlow& flow);
    // The flow when the document may be changed (not read-only).
    std::optional<mirel::TextFlow> EditableFlow(const CTableView& view) const;
    void TakeTypingAttributes(CTableView& view);
    void MoveVertical(CTableView& view, bool down);
    void MoveToRowEdge(CTableView& view, bool end, bool extend);
    void PlaceAfterPageScroll(CTableView& view);
    bool RunAutoCommand(CTableView& view, unsigned flags);
    void InvalidateCaret(CTableView& view);
    void InvalidateRange(CTableView& view, int from, int to);

    void TellLeft(CTableView& view, const mirel::TextTarget& left);

    mirel::TextTarget target_;
    KeyFilter keyFilter_;
    LeaveHook leaveHook_;
    int bodyCaret_ = 0; // the body text's caret while another text is edited
    int caret_ = 0;
    int anchor_ = -1;
    bool selecting_ = false; // the mouse is captured for selecting
    bool dragging_ = false; // the press landed in the selection: a drop moves it
    bool caretAtRowStart_ = false; // an offset on a soft row break shows on the later row
    int pendingLead_ = -1; // a lead byte waiting for its trail byte
    mirel::SentenceAttributes typing_;
    QString preedit_;
    int preeditFrom_ = -1; // where the composition stands in the flow
    int preeditLength_ = 0; // its cells, in bytes
    int preeditCursor_ = 0; // the input method's cursor inside it, in bytes
    // Takes the composition out of the text again (with `relayout`, lays
    // the text out and repaints).
    void RemovePreedit(CTableView& view, bool relayout);
    // The offset the caret shows at: inside the composition while composing.
    int ShownCaret() const { return preeditFrom_ >= 0 ? preeditFrom_ + preeditCursor_ : caret_; }
    int lastCaretClientX_ = -1;
    int lastCaretClientY_ = -1;
};

namespace mirel {

// Gives a view its text tool and undo manager and registers the commands
// of text editing in its command table. The view calls it once.
void InstallTextEditing(CTableView& view);

// How the quick menu of a "MENU(...)" command lets the user choose: the
// index of the item chosen, or -1 (a QMenu at the point by default; tests
// answer for the user).
void SetQuickMenuChooser(std::function<int(CTableView&, const std::vector<std::string>&, QPoint)> chooser);

// How the paragraph dialog asks: the attributes chosen, or nothing when the
// user cancels (the Qt dialog by default; tests answer for the user).
void SetParagraphDialogRunner(
    std::function<std::optional<ParagraphAttributes>(CTableView&, const ParagraphAttributes&)> runner);

// The text tool of a view (null when it has none).
CTextTool* TextToolOf(const CTableView& view);
UndoManager* UndoManagerOf(const CTableView& view);

// One named font size up or down from a size code: the code of the next
// named size (初号 0 … 小七号 -14) beyond its points; nothing at either end.
std::optional<int> NamedSizeStep(int sizeCode, bool larger);
inline constexpr int kCmdFontSizeSmaller = 41715;
inline constexpr int kCmdFontSizeLarger = 41716;

// The overwrite toggle and its status-bar texts.
inline constexpr int kCmdOverwrite = 59140;
inline constexpr char kOverwriteText[] = "改写";
inline constexpr char kInsertText[] = "插入";

} // namespace mirel
