// CTextTool: formatting, auto commands and the quick menu, and the commands
// that text editing adds to a view.
#include "model/basic_obj.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "platform/prompt.h"
#include "platform/settings.h"
#include "text/sentence.h"
#include "text/text_edit.h"
#include "text/text_flow.h"
#include "text/text_frame.h"
#include "text/text_row.h"
#include "view/dialogs/paragraph_dialog.h"
#include "view/page/command_ids.h"
#include "view/page/view_command_host.h"
#include "view/page/work_form_view.h"
#include "view/text/find_dialog.h"
#include "view/text/text_clipboard.h"
#include "view/text/text_geometry.h"
#include "view/text/text_tool.h"
#include "view/undo/text_actions.h"
#include "view/undo/undo_manager.h"

#include <QMenu>
#include <climits>
#include <functional>
#include <optional>

using mirel::FlowPlace;
using mirel::TextFlow;

namespace {

bool IsParagraphCode(int code)
{
    return code == mirel::kAttrVerAlignment || code == mirel::kAttrAlignment || code == mirel::kAttrLineSpace
        || code == mirel::kAttrFirstLineIndent;
}

// Applies fn(obj, from, to) to each object's share of [a, b].
template <class Fn> void ForEachObjectPart(const TextFlow& flow, int a, int b, Fn&& fn)
{
    // The objects are walked in flow order. s and e are the flow offsets where object i and the
    // next object begin. Once an object starts after b, no later object can touch the range.
    const auto& objects = flow.Objects();
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
        const int s = flow.ObjectStart(i);
        const int e = flow.ObjectStart(i + 1);
        if (s > b)
            break;
        // An object that ends exactly where a non-empty range begins is skipped, so it never gets
        // an empty share. For a caret (a == b) on a boundary, the earlier object is kept. Example:
        // objects at 0 and 10 with a = b = 10 give object 0 the share (10, 10), and the break
        // below stops the walk there.
        if (e < a || (e == a && a != b))
            continue;
        CTextObj& obj = *objects[i];
        // The range is clamped to the object and made local by subtracting s. Example: objects
        // starting at 0, 10 and 25 with [8, 12] give object 0 local offsets 8..10 and object 1
        // local offsets 0..2. Object 2 starts at 25, which is past b, so the walk stops.
        fn(obj, obj.OffsetToPosition(std::max(a, s) - s), obj.OffsetToPosition(std::min(b, e) - s));
        if (a == b)
            break;
    }
}

} // namespace

// Returns false when there is no editable flow or when SentenceAttributes::Set rejects the code.
// Otherwise it returns true, even when there is no selection, in which case only the typing
// attributes change for character codes.
bool CTextTool::SetFormatByCode(CTableView& view, int code, const mirel::AttrValue& value)
{
    EndComposition(view);
    std::optional<TextFlow> formattable = EditableFlow(view);
    if (!formattable)
        return false;
    TextFlow& flow = *formattable;
    const int a = SelectionStart();
    const int b = SelectionEnd();
    mirel::UndoManager* undo = mirel::UndoManagerOf(view);
    // Paragraph codes are applied even when a == b, because ForEachObjectPart still hands the
    // caret's object an empty share. Only paragraph attributes are recorded for undo here, and
    // typing_ is left alone.
    if (IsParagraphCode(code)) {
        if (undo)
            mirel::RecordParagraphAttributes(*undo, mirel::kUndoNewAction, flow, a, b);
        ForEachObjectPart(flow, a, b, [&](CTextObj& obj, mirel::TextPosition from, mirel::TextPosition to) {
            mirel::SetParagraphFormat(obj, from, to, code, value);
        });
    } else {
        // Set is first tried on a copy, so a rejected code or value returns false before typing_
        // is touched.
        mirel::SentenceAttributes probe = typing_;
        if (!probe.Set(code, value))
            return false;
        mirel::AttrValue v = value;
        bool whiteToo = false;
        if (code == mirel::kAttrEffect) {
            // The effect already in place is taken off; 阳文1 on black text
            // turns the text white.
            const CSentence* s = mirel::SentenceAt(flow.Place(HasSelection() ? a + 2 : a));
            const int current = s ? s->Attributes().effect : typing_.effect;
            if (current == value.number)
                v = mirel::AttrValue(0);
            // Example: effect 4 is requested on text whose effect is 2 and whose colour is 0, so v
            // stays 4 and whiteToo is set. If the effect there is already 4, v becomes 0, whiteToo
            // is false and the colour is not changed.
            whiteToo = v.number == 4 && (s ? s->Attributes().color : typing_.color) == 0;
        }
        // typing_ is updated before the selection check, so a caret-only call still changes what
        // will be typed next.
        typing_.Set(code, v);
        if (whiteToo)
            typing_.Set(mirel::kAttrColor, 0xFFFFFF);
        // With no selection nothing in the flow changes, so undo recording, FinishFormatting and
        // the repaint are all skipped.
        if (!HasSelection())
            return true;
        // The undo record is taken before the loop below changes the characters.
        if (undo)
            mirel::RecordTextAttributes(*undo, mirel::kUndoNewAction, flow, a, b);
        ForEachObjectPart(flow, a, b, [&](CTextObj& obj, mirel::TextPosition from, mirel::TextPosition to) {
            mirel::SetCharFormat(obj, from, to, code, v);
            if (whiteToo)
                mirel::SetCharFormat(obj, from, to, mirel::kAttrColor, 0xFFFFFF);
        });
    }
    FinishFormatting(view, flow);
    return true;
}

// Marks the document modified, lets AfterEdit rebuild the editing state around the unchanged
// caret, and repaints the whole view.
void CTextTool::FinishFormatting(CTableView& view, TextFlow& flow)
{
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
    // AfterEdit may move anchor_, so it is saved and put back afterwards.
    const int anchor = anchor_;
    AfterEdit(view, flow, caret_);
    anchor_ = anchor; // the selection stays
    view.Invalidate(CTableView::kInvalidateAll);
}

// Reports the paragraph attributes of the row the caret stands in. A default-constructed
// ParagraphAttributes is returned when there is no flow, no object at the caret, or no row.
mirel::ParagraphAttributes CTextTool::CaretParagraph(CTableView& view) const
{
    const std::optional<TextFlow> flow = Flow(view);
    if (!flow)
        return {};
    const FlowPlace place = mirel::CaretPlace(*flow, caret_, caretAtRowStart_);
    const CTextRow* row = place.obj ? place.obj->GetRow(place.pos.row) : nullptr;
    return row ? row->Paragraph() : mirel::ParagraphAttributes {};
}

// Writes all four paragraph values from para onto every paragraph the selection touches, or onto
// the caret's paragraph, under a single undo record. typing_ is not changed.
bool CTextTool::SetParagraph(CTableView& view, const mirel::ParagraphAttributes& para)
{
    EndComposition(view);
    std::optional<TextFlow> formattable = EditableFlow(view);
    if (!formattable)
        return false;
    TextFlow& flow = *formattable;
    const int a = SelectionStart();
    const int b = SelectionEnd();
    if (mirel::UndoManager* undo = mirel::UndoManagerOf(view))
        mirel::RecordParagraphAttributes(*undo, mirel::kUndoNewAction, flow, a, b);
    const std::pair<int, int32_t> values[]
        = { { mirel::kAttrAlignment, para.alignment }, { mirel::kAttrVerAlignment, para.verAlignment },
              { mirel::kAttrLineSpace, para.lineSpace }, { mirel::kAttrFirstLineIndent, para.firstLineIndent } };
    ForEachObjectPart(flow, a, b, [&](CTextObj& obj, mirel::TextPosition from, mirel::TextPosition to) {
        // Each object's share gets all four codes in turn, through the same SetParagraphFormat
        // path as SetFormatByCode.
        for (const auto& [code, value] : values)
            mirel::SetParagraphFormat(obj, from, to, code, mirel::AttrValue(value));
    });
    FinishFormatting(view, flow);
    return true;
}

// ---------------------------------------------------------------- auto commands

std::vector<std::string> CTextTool::QuickMenuItems(std::string_view command)
{
    // "MENU(a|b|c)": split on cells, so that a trail byte equal to "|" or a
    // parenthesis inside a Chinese character never splits it.
    std::vector<std::string> items;
    // Returns no items unless the command has at least four bytes and its first four cells fold to
    // MENU. Example: "menu(a|b)" yields {"a", "b"}.
    if (command.size() < 4
        || mirel::FoldCase(mirel::ToCells(command.substr(0, 4), false)) != mirel::ToCells("MENU", true))
        return items;
    const std::string cells = mirel::ToCells(command.substr(4), false);
    std::string item;
    // Empty items are dropped, so "MENU(a||b)" gives {"a", "b"}. Text after the closing
    // parenthesis still forms an item, so "MENU(a)b" gives {"a", "b"}.
    auto flush = [&] {
        if (!item.empty())
            items.push_back(mirel::FromCells(item, false));
        item.clear();
    };
    mirel::ForEachCell(cells, [&](mirel::Cell c, size_t) {
        if (c.IsSingleByte() && (c.first == '|' || c.first == '(' || c.first == ')')) {
            flush();
            return;
        }
        // The item is collected as two-byte cells and turned back into GBK by FromCells when it is
        // flushed.
        item.push_back(static_cast<char>(c.first));
        item.push_back(static_cast<char>(c.second));
    });
    flush();
    return items;
}

namespace {

// Enabled only for an unprotected document (protect type 0) and only when NamedSizeStep finds a
// named size beyond the current typing size.
bool CanStepFontSize(CTableView& view, CTextTool& tool, bool larger)
{
    const CMirelData* doc = view.GetDocumentData();
    return doc && doc->GetProtectType() == 0
        && mirel::NamedSizeStep(tool.TypingAttributes().sizeCode, larger).has_value();
}

// Goes through SetFormatByCode, so a selection is resized too, and the step is taken from the
// typing size code.
void StepFontSize(CTableView& view, CTextTool& tool, bool larger)
{
    if (const std::optional<int> code = mirel::NamedSizeStep(tool.TypingAttributes().sizeCode, larger))
        tool.SetFormatByCode(view, mirel::kAttrSizeCode, *code);
}

// The stretch of neighbouring sentences in the caret's object that carry
// the same command as the sentence at `offset`; its paragraph mark stays.
bool CommandRun(const TextFlow& flow, int offset, int& from, int& to, mirel::SentenceAttributes& attrs)
{
    // Fails when the offset has no sentence or when that sentence carries no auto command. On
    // success, attrs holds that sentence's attributes so the caller can reuse them.
    const FlowPlace place = flow.Place(offset);
    const CSentence* s = mirel::SentenceAt(place);
    if (!s || s->Attributes().autoCommand.empty())
        return false;
    attrs = s->Attributes();
    const std::string& command = attrs.autoCommand;
    // Walk the object's sentences in order, tracking offsets.
    const int objStart = flow.ObjectStart(place.index);
    struct Item {
        const CSentence* s;
        int start;
    };
    std::vector<Item> items;
    int at = objStart;
    int here = -1;
    // Every sentence of every row in the object is listed with its flow offset. here records the
    // index of the sentence found at the offset.
    for (const auto& row : place.obj->Rows())
        for (const auto& sen : row->Sentences()) {
            if (sen.get() == s)
                here = static_cast<int>(items.size());
            items.push_back({ sen.get(), at });
            at += sen->GetTextLength();
        }
    if (here < 0)
        return false;
    int lo = here;
    int hi = here;
    // The run grows backwards while the earlier sentence has the same command. It stops as soon as
    // the current first sentence starts a paragraph, so a run never crosses a paragraph start.
    while (lo > 0 && items[lo - 1].s->Attributes().autoCommand == command && !items[lo].s->StartsParagraph())
        --lo;
    // The run grows forwards up to, but not into, a following sentence that starts a paragraph.
    while (hi + 1 < static_cast<int>(items.size()) && items[hi + 1].s->Attributes().autoCommand == command
        && !items[hi + 1].s->StartsParagraph())
        ++hi;
    // Example: sentence A starts at 0 with length 4, starts a paragraph and has TextStart 2, and
    // sentence B starts at 4 with length 6. Both carry the same command and the offset is in B.
    // The run is then A..B, from = 0 + 2 = 2 and to = 4 + 6 = 10.
    from = items[lo].start + items[lo].s->TextStart();
    to = items[hi].start + items[hi].s->GetTextLength();
    return true;
}

// The chooser is a function-local static shared by OpenQuickInput and RunAutoCommand.
// SetQuickMenuChooser can replace it. The default pops up a QMenu at the given client point and
// returns the chosen item's index, or -1 when the menu is dismissed.
std::function<int(CTableView&, const std::vector<std::string>&, QPoint)>& MenuChooser()
{
    static std::function<int(CTableView&, const std::vector<std::string>&, QPoint)> chooser
        = [](CTableView& view, const std::vector<std::string>& items, QPoint at) {
              QMenu menu(&view);
              for (size_t i = 0; i < items.size(); ++i)
                  menu.addAction(mirel::GbkToQString(items[i]))->setData(static_cast<int>(i));
              const QAction* chosen = menu.exec(view.mapToGlobal(at));
              return chosen ? chosen->data().toInt() : -1;
          };
    return chooser;
}

} // namespace

// Replaces the whole command run at offset with the chosen item. It keeps the run's attributes,
// including its auto command, so the new text is still a command run. The emend attribute is
// cleared, and the caret goes to the end of the new text.
bool CTextTool::ChooseQuickMenuItem(CTableView& view, int offset, std::string_view itemGbk)
{
    const std::optional<TextFlow> flow = Flow(view);
    if (!flow)
        return false;
    int from = 0;
    int to = 0;
    mirel::SentenceAttributes attrs;
    if (!CommandRun(*flow, offset, from, to, attrs))
        return false;
    attrs.emend.reset();
    const int end = ReplaceRange(view, from, to, mirel::ToCells(itemGbk, false), attrs);
    SetCaret(view, end, false);
    return true;
}

std::vector<std::string> CTextTool::QuickInputItems(std::string_view listGbk)
{
    // Bars are found on cell boundaries: a trail byte may equal "|".
    const std::string cells = mirel::ToCells(listGbk, false);
    // Example: "|a|b|" gives three bars and fields {a, b}. Text before the first bar, as in
    // "x|a|", becomes a field of its own, because leading is cleared by the first character.
    std::vector<std::string> fields; // between consecutive bars of "|list|"
    int storedBars = 0;
    bool leading = true; // no field seen before the first bar yet
    std::string field;
    mirel::ForEachCell(cells, [&](mirel::Cell c, size_t) {
        if (c.IsSingleByte() && c.first == '|') {
            ++storedBars;
            if (!leading)
                fields.push_back(mirel::FromCells(field, false));
            leading = false;
            field.clear();
            return;
        }
        leading = false;
        field.push_back(static_cast<char>(c.first));
        field.push_back(static_cast<char>(c.second));
    });
    // Text after the last bar is kept as a field, but the loop below never reaches it, because it
    // stops at storedBars - 1 items.
    if (!field.empty())
        fields.push_back(mirel::FromCells(field, false));
    std::vector<std::string> items;
    // Fewer than two bars yields no items.
    if (storedBars < 2)
        return items;
    // At most storedBars - 1 and at most 30 items are taken, which matches the 30 quick-input
    // commands, and the list stops at the first empty field. Example: "|a||b|" gives only {a}.
    for (size_t i = 1; i < static_cast<size_t>(storedBars) && i <= 30 && i <= fields.size(); ++i) {
        if (fields[i - 1].empty())
            break;
        items.push_back(fields[i - 1]);
    }
    return items;
}

// Only clicks inside the button band open the menu. It returns true once the button is hit and has
// items, whether or not an item is then chosen.
bool CTextTool::OpenQuickInput(CTableView& view, Point gridPoint)
{
    CTextObj* obj = target_.object;
    if (!obj || obj->TextAttributes().quickInputList.empty())
        return false;
    // The button stands 11 … 57 units left of the right edge, 46 units high
    // and centred.
    const mirel::Rect box = obj->GetClientRect(view).Normalized();
    const mirel::Rect r = obj->GetRect().Normalized();
    // The click is made relative to the client rectangle's top-left and converted to document
    // units, so it can be compared with the object's own width and height.
    const int x = view.PixelsToDoc(gridPoint.x - box.left);
    const int y = view.PixelsToDoc(gridPoint.y - box.top);
    const int w = r.Width();
    const int h = r.Height();
    // Example: for w = 1000 and h = 200, the click must fall at x 943..989 and y 77..123.
    if (x < w - 57 || x > w - 11 || y < h / 2 - 23 || y > h / 2 + 23)
        return false;
    const std::vector<std::string> items = QuickInputItems(obj->TextAttributes().quickInputList);
    if (items.empty())
        return false;
    const Point client = view.GridToClient(gridPoint);
    const int chosen = MenuChooser()(view, items, QPoint(client.x, client.y));
    if (chosen >= 0)
        ChooseQuickInput(view, chosen);
    return true;
}

// The profile file is looked up in section "MenuData" under the menu name. Text before the first
// bar is ignored. Each later bar closes a field, an empty field ends the list, and text after the
// last bar is dropped. Example: "|a|b||c|" yields {a, b}, and "x|a|b" yields {a}.
std::vector<std::string> CTextTool::QuickMenuFileItems(const std::string& menuNameGbk)
{
    std::vector<std::string> items;
    if (menuNameGbk.empty())
        return items;
    const mirel::Profile menus(mirel::ResolveProfileFile(mirel::profile::kQuickMenuFileName));
    // The file is UTF-8 text; the items go into the document as GBK.
    const std::string list = menus.GetString("MenuData", mirel::GbkToUtf8(menuNameGbk).text);
    const std::string cells = mirel::ToCells(mirel::Utf8ToGbk(list).text, false);
    std::string field;
    bool started = false;
    bool ended = false;
    mirel::ForEachCell(cells, [&](mirel::Cell c, size_t) {
        if (ended)
            return;
        if (c.IsSingleByte() && c.first == '|') {
            if (started) {
                // Two bars in a row end the list, and every later cell is skipped through ended.
                if (field.empty()) {
                    ended = true;
                    return;
                }
                items.push_back(mirel::FromCells(field, false));
            }
            started = true;
            field.clear();
            return;
        }
        field.push_back(static_cast<char>(c.first));
        field.push_back(static_cast<char>(c.second));
    });
    return items;
}

// The index is checked before anything changes. After that, the selection is cleared, this tool
// becomes current, editing of the frame starts with the caret at its end, and the item is inserted
// there.
bool CTextTool::ChooseQuickMenuFileItem(CTableView& view, CTextObj& frame, int index)
{
    const std::vector<std::string> items = QuickMenuFileItems(frame.TextAttributes().quickMenuName);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return false;
    view.ClearSelection();
    view.SetCurrentTool(this);
    EditText(view, mirel::TextTarget { &frame }, INT_MAX); // the caret at the end
    return ApplyQuickInput(view, items[static_cast<size_t>(index)]);
}

// The items are rebuilt from the list on each call, so index counts the same way as in the menu
// from OpenQuickInput and in commands 33190 onwards.
bool CTextTool::ChooseQuickInput(CTableView& view, int index)
{
    CTextObj* obj = target_.object;
    if (!obj)
        return false;
    const std::vector<std::string> items = QuickInputItems(obj->TextAttributes().quickInputList);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return false;
    return ApplyQuickInput(view, items[static_cast<size_t>(index)]);
}

// Inserts the item at the caret or over the selection, with the typing attributes and the emend
// attribute cleared. When the text's quickInputReplace is set, everything from the first caret
// place to the end of the flow is replaced instead.
bool CTextTool::ApplyQuickInput(CTableView& view, const std::string& itemGbk)
{
    CTextObj* obj = target_.object;
    if (!obj)
        return false;
    const std::optional<TextFlow> flow = EditableFlow(view);
    if (!flow)
        return false;
    int from = HasSelection() ? SelectionStart() : caret_;
    int to = HasSelection() ? SelectionEnd() : caret_;
    if (obj->TextAttributes().quickInputReplace) {
        SetCaret(view, 0, false); // the first place a caret may stand
        // caret_ is read after SetCaret, so from is wherever SetCaret actually placed the caret
        // for offset 0.
        from = caret_;
        to = flow->Length();
    }
    mirel::SentenceAttributes attrs = typing_;
    attrs.emend.reset();
    const int end = ReplaceRange(view, from, to, mirel::ToCells(itemGbk, false), attrs);
    SetCaret(view, end, false);
    UpdateCaret(view);
    return true;
}

bool CTextTool::RunAutoCommand(CTableView& view, unsigned flags)
{
    // A shift-click never runs a command, so the text under it can be clicked normally.
    if (flags & mirel::MouseFlags::Shift)
        return false;
    const std::optional<TextFlow> found = EditableFlow(view);
    if (!found)
        return false;
    const TextFlow& flow = *found;
    FlowPlace place = flow.Place(caret_);
    const CSentence* s = mirel::SentenceAt(place);
    if (!s)
        return false;
    // On the boundary of two sentences the later one is the one clicked.
    if (place.pos.offset >= s->GetTextLength() && (s->Attributes().autoCommand.empty() || s->IsBareMark())) {
        const CTextRow* row = place.obj->GetRow(place.pos.row);
        if (place.pos.sentence + 1 < row->SentenceCount()) {
            place.pos = { place.pos.row, place.pos.sentence + 1, 0 };
            s = row->GetSentence(place.pos.sentence);
        }
    }
    const std::string& command = s->Attributes().autoCommand;
    if (command.empty())
        return false;
    // A check box is ticked by a click anywhere on it, also when it opens
    // a paragraph; other commands not from the paragraph's start or end.
    const bool checkBox = mirel::FoldCase(mirel::ToCells(command, false)) == mirel::ToCells("CHECKBOX()", true);
    // Except for a check box, clicking within the first two bytes of a sentence that starts a
    // paragraph does nothing.
    if (!checkBox && s->StartsParagraph() && place.pos.offset <= 2)
        return false;
    // Except for a check box, a click at the very end of a sentence longer than two bytes does
    // nothing either. Example: with a sentence length of 10, offset 10 is ignored and offset 9
    // runs the command.
    if (!checkBox && place.pos.offset >= s->GetTextLength() && s->GetTextLength() > 2)
        return false;
    // sentenceStart is the flow offset of the sentence's first byte, which the check box and the
    // quick menu both build on.
    const int sentenceStart = flow.Offset(place.index, { place.pos.row, place.pos.sentence, 0 });
    if (checkBox) {
        // "□" and a ticked box ("R" in Wingdings 2) change places.
        const std::string_view text = s->GetText();
        const std::string box = "\xA1\xF5";
        mirel::SentenceAttributes attrs = s->Attributes();
        attrs.emend.reset();
        // The text is scanned in two-byte cells, and only the first box found is swapped. The face
        // name follows the new state and the caret goes after the swapped cell. When no box cell
        // is found, false is returned.
        for (size_t i = 0; i + 1 < text.size(); i += 2) {
            const std::string cell(text.substr(i, 2));
            if (cell == box || cell == std::string("R\0", 2)) {
                const bool tick = cell == box;
                attrs.faceName = tick ? "Wingdings 2" : "Times New Roman";
                const int at = sentenceStart + static_cast<int>(i);
                ReplaceRange(view, at, at + 2, tick ? std::string("R\0", 2) : box, attrs);
                SetCaret(view, at + 2, false);
                return true;
            }
        }
        return false;
    }
    if (!QuickMenuItems(command).empty()) {
        const std::vector<std::string> items = QuickMenuItems(command);
        const QRect caret = CaretClientRect(view);
        // The menu opens below the caret. ChooseQuickMenuItem is given an offset two bytes past
        // the sentence's TextStart, clamped to its length, so CommandRun finds this same sentence.
        const int chosen = MenuChooser()(view, items, caret.bottomLeft());
        if (chosen >= 0 && chosen < static_cast<int>(items.size()))
            ChooseQuickMenuItem(view, sentenceStart + std::min(s->GetTextLength(), s->TextStart() + 2),
                items[static_cast<size_t>(chosen)]);
        // true is returned even when the menu is dismissed, because the click was taken by the
        // command.
        return true;
    }
    // Other commands belong to the button command interpreter.
    mirel::ViewCommandHost host(view);
    // The command text is converted to UTF-8 for the interpreter, and true is returned whatever
    // the interpreter does.
    mirel::RunCommandList(host, mirel::GbkToUtf8(command).text);
    return true;
}

namespace mirel {

namespace {

std::function<std::optional<ParagraphAttributes>(CTableView&, const ParagraphAttributes&)>& ParagraphRunner()
{
    // Empty by default, in which case AskParagraph shows ParagraphDialog.
    static std::function<std::optional<ParagraphAttributes>(CTableView&, const ParagraphAttributes&)> runner;
    return runner;
}

// Returns the new attributes, or nullopt when the dialog is cancelled. When a runner has been set,
// it answers instead of the dialog.
std::optional<ParagraphAttributes> AskParagraph(CTableView& view, const ParagraphAttributes& current)
{
    if (ParagraphRunner())
        return ParagraphRunner()(view, current);
    ParagraphDialog dialog(current, &view);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Value();
}

} // namespace

void SetParagraphDialogRunner(
    std::function<std::optional<ParagraphAttributes>(CTableView&, const ParagraphAttributes&)> runner)
{
    // Passing an empty function makes AskParagraph fall back to the dialog.
    ParagraphRunner() = std::move(runner);
}

void SetQuickMenuChooser(std::function<int(CTableView&, const std::vector<std::string>&, QPoint)> chooser)
{
    // Replaces the chooser used by OpenQuickInput and RunAutoCommand.
    MenuChooser() = std::move(chooser);
}

CTextTool* TextToolOf(const CTableView& view)
{
    // Null when the view's text tool is not a CTextTool.
    return dynamic_cast<CTextTool*>(view.TextTool());
}

std::optional<int> NamedSizeStep(int sizeCode, bool larger)
{
    // Size codes 0 (初号, 42 pt) to -14 (小七号, 5 pt).
    const int points = SizeCodeToPoints(sizeCode);
    // Larger scans from the smallest code upwards and smaller scans from the largest code
    // downwards. Each returns the first named size whose points lie beyond the current size's
    // points. nullopt means no named size lies beyond, and CanStepFontSize then disables the
    // command.
    if (larger) {
        for (int code = -14; code <= 0; ++code)
            if (SizeCodeToPoints(code) > points)
                return code;
    } else {
        for (int code = 0; code >= -14; --code)
            if (SizeCodeToPoints(code) < points)
                return code;
    }
    return std::nullopt;
}

UndoManager* UndoManagerOf(const CTableView& view)
{
    // Null when the view's undo stack is not an UndoManager. The formatting code then skips
    // recording.
    return dynamic_cast<UndoManager*>(view.UndoStack());
}

void InstallTextEditing(CTableView& view)
{
    ViewTool* current = view.CurrentTool();
    view.SetTextTool(std::make_unique<CTextTool>());
    view.SetCurrentTool(current); // the text tool starts with a click into the text or with typing
    // Undo puts the caret back into the text it changed, through the text tool.
    auto undo = std::make_unique<UndoManager>(&view);
    // The restorer captures the view by reference. The view takes ownership of the undo manager
    // below, and the restorer does nothing when there is no CTextTool.
    undo->SetCaretRestorer([&view](const TextTarget& text, int offset) {
        if (CTextTool* t = TextToolOf(view))
            t->AfterUndo(view, text, offset);
    });
    view.SetUndoHistory(std::move(undo));
    CommandTable& commands = view.Commands();
    // tool and active look the tool up on every call rather than holding a pointer. active is true
    // only while the text tool is active and the view's text tool is a CTextTool.
    auto tool = [&view] { return TextToolOf(view); };
    auto active = [&view] { return view.TextToolActive() && TextToolOf(view); };

    // Select all, copy, cut, paste: the text tool's own while it is current,
    // else whatever the view had for them.
    struct Chained {
        // The id of the view command being chained.
        int id;
        // A null text keeps the label of the view's existing command.
        const char* text;
        std::function<void(CTableView&, CTextTool&)> run;
        // A null enabled means the text tool's action is always taken while the tool is active.
        std::function<bool(CTableView&, CTextTool&)> enabled;
    };
    const Chained chained[] = {
        { cmd::kSelectAll, nullptr, [](CTableView& v, CTextTool& t) { t.SelectAll(v); }, nullptr },
        { cmd::kCopy, "复制(&C)\tCtrl+C", [](CTableView& v, CTextTool& t) { CopyText(v, t); },
            [](CTableView&, CTextTool& t) { return t.HasSelection(); } },
        { cmd::kCut, "剪切(&T)\tCtrl+X", [](CTableView& v, CTextTool& t) { CutText(v, t); },
            [](CTableView& v, CTextTool& t) {
                return t.HasSelection() && v.GetDocumentData() && v.GetDocumentData()->GetProtectType() == 0;
            } },
        { cmd::kDelete, "删除(&D)\tDel", [](CTableView& v, CTextTool& t) { t.DeleteSelection(v); },
            [](CTableView& v, CTextTool& t) {
                return t.HasSelection() && v.GetDocumentData() && v.GetDocumentData()->GetProtectType() == 0;
            } },
        { cmd::kPaste, "粘贴(&P)\tCtrl+V", [](CTableView& v, CTextTool& t) { PasteText(v, t); },
            [](CTableView& v, CTextTool&) {
                return ClipboardOffersText() && v.GetDocumentData() && v.GetDocumentData()->GetProtectType() == 0;
            } },
        // One named size up or down (the sizes of the host's size box from
        // 小七号 to 初号): the next named size beyond the caret's points.
        // Selected objects that have a size of their own take it otherwise.
        { kCmdFontSizeSmaller, "减小字号\tCtrl+[", [](CTableView& v, CTextTool& t) { StepFontSize(v, t, false); },
            [](CTableView& v, CTextTool& t) { return CanStepFontSize(v, t, false); } },
        { kCmdFontSizeLarger, "增大字号\tCtrl+]", [](CTableView& v, CTextTool& t) { StepFontSize(v, t, true); },
            [](CTableView& v, CTextTool& t) { return CanStepFontSize(v, t, true); } },
    };
    // The existing command's run, enabled and text are copied into locals, so the new lambdas hold
    // their own copies rather than the pointer from Find.
    for (const Chained& c : chained) {
        const Command* old = commands.Find(c.id);
        std::function<void()> oldRun = old ? old->run : nullptr;
        std::function<bool()> oldEnabled = old ? old->enabled : nullptr;
        const bool hadOld = old != nullptr;
        std::string text = c.text ? c.text : (old ? old->text : std::string());
        auto run = c.run;
        auto enabled = c.enabled;
        // While the text tool has nothing to act on (no text selection, no
        // text on the clipboard), the command the view had acts instead
        // (objects on the clipboard are pasted at the caret).
        commands.Add(Command { c.id, text,
            [&view, active, tool, run, enabled, oldRun, oldEnabled] {
                // Example: Copy with the text tool active but nothing selected fails the text
                // check, so the view's own copy runs if it is enabled.
                if (active() && (!enabled || enabled(view, *tool())))
                    run(view, *tool());
                else if (oldRun && (!oldEnabled || oldEnabled()))
                    oldRun();
            },
            [&view, active, tool, enabled, oldEnabled, hadOld] {
                // Enabled when either the text tool can act or the view's own command existed and
                // is enabled.
                if (active() && (!enabled || enabled(view, *tool())))
                    return true;
                return hadOld && (!oldEnabled || oldEnabled());
            },
            nullptr });
    }

    // Flips the overwrite setting held in CTextTool, and the last field shows it as checked.
    commands.Add(Command { kCmdOverwrite, {}, [] { CTextTool::SetOverwrite(!CTextTool::Overwrite()); }, nullptr,
        [] { return CTextTool::Overwrite(); } });

    // Bold, italic, underline and the text effects on the selection.
    auto toggle = [&view, tool](int code, int on, int off, auto current) {
        return [&view, tool, code, on, off, current] {
            if (CTextTool* t = tool())
                t->SetFormatByCode(view, code, current(t->TypingAttributes()) == on ? off : on);
        };
    };
    commands.Add(Command { 181, "加粗(&B)",
        toggle(kAttrWeight, 700, 400, [](const SentenceAttributes& a) { return a.weight >= 700 ? 700 : 400; }), active,
        nullptr });
    commands.Add(Command { 207, "倾斜(&I)",
        toggle(kAttrItalic, 1, 0, [](const SentenceAttributes& a) { return a.italic ? 1 : 0; }), active, nullptr });
    commands.Add(Command { 208, "下划线(&U)",
        toggle(kAttrUnderline, 1, 0, [](const SentenceAttributes& a) { return a.underline ? 1 : 0; }), active,
        nullptr });
    // Enabled only while the text tool is active and the document is unprotected (protect type 0).
    auto editable = [&view, active] {
        const CMirelData* doc = view.GetDocumentData();
        return active() && doc && doc->GetProtectType() == 0;
    };

    // Alignment of the paragraphs the selection touches; the caret's
    // paragraph shows its own as checked.
    const std::pair<int, int> alignments[] = { { 193, 0 }, { 194, 1 }, { 195, 2 }, { 2951, 3 }, { 2952, 4 } };
    // These labels line up with alignments by index, and the loop below pairs them.
    const char* const alignmentTexts[] = { "左对齐(&L)", "居中(&M)", "右对齐(&R)", "匀齐(&J)", "全匀齐(&F)" };
    for (int k = 0; k < 5; ++k) {
        const int alignment = alignments[k].second;
        commands.Add(Command { alignments[k].first, alignmentTexts[k],
            [&view, tool, alignment] {
                if (CTextTool* t = tool())
                    t->SetFormatByCode(view, kAttrAlignment, alignment);
            },
            editable,
            [&view, active, tool, alignment] {
                // active() is checked first, so tool() is not null when it is dereferenced.
                return active() && tool()->CaretParagraph(view).alignment == alignment;
            } });
    }

    // Text colour: the colour chooser, starting from the typing colour.
    commands.Add(Command { 205, "文字颜色(&C)",
        [&view, tool] {
            CTextTool* t = tool();
            if (!t)
                return;
            // The colour chooser starts from the typing colour. A cancelled prompt changes
            // nothing, and the answer is masked to its low 24 bits.
            if (const std::optional<uint32_t> color = CurrentPrompt().AskColor("文字颜色", t->TypingAttributes().color))
                t->SetFormatByCode(view, kAttrColor, static_cast<int32_t>(*color & 0xFFFFFF));
        },
        editable, nullptr });

    // The find and replace dialog. (Enabling runs after every key: it asks
    // only whether there is a text column, not for the whole flow.)
    auto hasText = [&view] {
        // True when any page of the work form has a text column. It runs whenever enabling is
        // checked, so it stops at the first column found.
        const CWorkForm* wf = view.GetWorkForm();
        for (int p = 0; wf && p < wf->PageCount(); ++p)
            if (!wf->GetPage(p)->TextColumns().empty())
                return true;
        return false;
    };
    commands.Add(Command { 57636, "查找(&F)\tCtrl+F", [&view] { ShowFindDialog(view, false); }, hasText, nullptr });
    commands.Add(Command { 57641, "替换(&H)\tCtrl+H", [&view] { ShowFindDialog(view, true); },
        [&view, hasText] {
            const CMirelData* doc = view.GetDocumentData();
            // Replace also needs an unprotected document, whereas find needs only text.
            return hasText() && doc && doc->GetProtectType() == 0;
        },
        nullptr });

    // The paragraph dialog.
    commands.Add(Command { 2995, "段落(&P)...",
        [&view, tool] {
            CTextTool* t = tool();
            if (!t)
                return;
            // The dialog starts from the caret's paragraph, and a cancel leaves the text
            // unchanged.
            if (const std::optional<ParagraphAttributes> chosen = AskParagraph(view, t->CaretParagraph(view)))
                t->SetParagraph(view, *chosen);
        },
        editable, nullptr });

    // Each of effects 1 to 7 gets its own command. Choosing the effect already in place removes
    // it, through SetFormatByCode.
    for (int effect = 1; effect <= 7; ++effect) {
        commands.Add(Command { 33297 + effect, {},
            [&view, tool, effect] {
                if (CTextTool* t = tool())
                    t->SetFormatByCode(view, kAttrEffect, effect);
            },
            [&view, active] {
                const CMirelData* doc = view.GetDocumentData();
                return active() && doc && doc->GetProtectType() == 0;
            },
            nullptr });
    }

    // Items of the quick-input list of the text being edited (33190 is the
    // first item).
    for (int index = 0; index < 30; ++index) {
        // A frame that is selected, not edited, takes its items from the
        // menu file by its menu name.
        auto selectedFrame = [&view]() -> CTextObj* {
            // Used only when exactly one object is selected and it is a CTextFrame with a menu
            // name.
            CBasicObj* obj = view.Selection().size() == 1 ? view.Selection().front() : nullptr;
            auto* frame = obj ? DynamicCast<CTextFrame>(obj) : nullptr;
            return frame && !frame->TextAttributes().quickMenuName.empty() ? frame : nullptr;
        };
        commands.Add(Command { 33190 + index, {},
            [&view, tool, active, selectedFrame, index] {
                CTextTool* t = tool();
                if (!t)
                    return;
                // The text being edited takes precedence. The selected frame's menu file items are
                // used only when nothing is being edited.
                if (active() && t->Target().object)
                    t->ChooseQuickInput(view, index);
                else if (CTextObj* frame = selectedFrame())
                    t->ChooseQuickMenuFileItem(view, *frame, index);
            },
            [&view, tool, active, selectedFrame, index] {
                const CTextTool* t = tool();
                const CMirelData* doc = view.GetDocumentData();
                // Only protect type 1 disables these commands here.
                if (!t || !doc || doc->GetProtectType() == 1)
                    return false;
                // While editing, the command is enabled when index lies within the quick-input
                // items. Otherwise it is enabled when index lies within the selected frame's menu
                // file items.
                if (const CTextObj* obj = active() ? t->Target().object : nullptr)
                    return index
                        < static_cast<int>(CTextTool::QuickInputItems(obj->TextAttributes().quickInputList).size());
                const CTextObj* frame = selectedFrame();
                return frame
                    && index
                    < static_cast<int>(CTextTool::QuickMenuFileItems(frame->TextAttributes().quickMenuName).size());
            },
            nullptr });
    }
}

} // namespace mirel
