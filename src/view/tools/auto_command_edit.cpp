/*
 * Reads and writes the auto command of one target. While a text tool is editing, the target is the
 * selected text or the text run at the caret; otherwise it is the view's current object.
 * CurrentAutoCommand and ApplyAutoCommand choose that target the same way. EditAutoCommand checks
 * CanEditAutoCommand, reads the current command, asks the installed runner or the Qt dialog, and
 * applies the answer. Commands are UTF-8 at the dialog and are stored converted to GBK. A static
 * runner set by SetAutoCommandDialogRunner replaces the dialog while it is non-empty.
 */
#include "view/tools/auto_command_edit.h"

#include "graphics/auto_command.h"
#include "model/basic_obj.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "text/attributes.h"
#include "text/flow_geometry.h"
#include "text/sentence.h"
#include "text/text_flow.h"
#include "text/text_row.h"
#include "view/dialogs/auto_command_dialog.h"
#include "view/page/work_form_view.h"
#include "view/text/text_tool.h"
#include "view/tools/draw_tools.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"

namespace mirel {

namespace {

// The text tool while it edits text, else null.
CTextTool* EditingTool(CTableView& view)
{
    // Also null when a text tool exists but is not active, so callers fall back to the current
    // object.
    return view.TextToolActive() ? TextToolOf(view) : nullptr;
}

// The flow is built over the object the tool edits, else over the work form. It is nullopt when
// neither exists, which RunAtCaret treats as no run.
std::optional<TextFlow> FlowOf(CTableView& view, const CTextTool& tool)
{
    if (tool.Target().object)
        return TextFlow(*tool.Target().object);
    if (CWorkForm* wf = view.GetWorkForm())
        return TextFlow(*wf);
    return std::nullopt;
}

// The run of text at the caret: the sentence the caret stands in (the later
// one on the boundary of two), without its paragraph mark.
struct CaretRun {
    // Flow offsets, from inclusive and to exclusive. from is the sentence start plus its
    // TextStart; to is the sentence start plus its text length.
    int from = 0, to = 0;
    const CSentence* sentence = nullptr;
};

std::optional<CaretRun> RunAtCaret(CTableView& view, const CTextTool& tool)
{
    const std::optional<TextFlow> flow = FlowOf(view, tool);
    if (!flow || flow->Empty())
        return std::nullopt;
    FlowPlace place = flow->Place(tool.Caret());
    const CSentence* s = SentenceAt(place);
    if (!s)
        return std::nullopt;
    // An offset at or past the sentence text means the caret is at its end, and the run moves to
    // the next sentence of the same row at offset 0. For example, at the end of sentence 0 in a
    // row of two sentences, the run is sentence 1. On a row's last sentence the current sentence
    // stays.
    if (place.pos.offset >= s->GetTextLength()) {
        const CTextRow* row = place.obj->GetRow(place.pos.row);
        if (row && place.pos.sentence + 1 < row->SentenceCount()) {
            place.pos = { place.pos.row, place.pos.sentence + 1, 0 };
            s = row->GetSentence(place.pos.sentence);
        }
    }
    // The flow offset where the sentence begins. For example, start 40, TextStart 0 and length 12
    // give the run 40..52.
    const int start = flow->Offset(place.index, { place.pos.row, place.pos.sentence, 0 });
    return CaretRun { start + s->TextStart(), start + s->GetTextLength(), s };
}

bool CommandsAreValid(const std::string& utf8)
{
    // Each command runs in check mode (the true argument) against a local host. An empty list
    // passes because the loop never runs.
    AutoCommandHost checker;
    for (const std::string& command : SplitCommandList(utf8))
        if (!RunAutoCommand(checker, command, true))
            return false;
    return true;
}

AutoCommandDialogRunner& Runner()
{
    // Function-local static shared by every view. While it is empty, EditAutoCommand shows the Qt
    // dialog.
    static AutoCommandDialogRunner runner;
    return runner;
}

} // namespace

bool CanEditAutoCommand(CTableView& view)
{
    // Protection 0 means none. While a text tool edits, no current object is needed.
    return ProtectionOf(view) == 0 && (EditingTool(view) || view.CurrentObject());
}

std::string CurrentAutoCommand(CTableView& view)
{
    if (CTextTool* tool = EditingTool(view)) {
        const std::optional<CaretRun> run = RunAtCaret(view, *tool);
        // An empty string when there is no run, for example in an empty flow.
        return run ? GbkToUtf8(run->sentence->Attributes().autoCommand).text : std::string();
    }
    const CBasicObj* obj = view.CurrentObject();
    return obj ? GbkToUtf8(obj->GetCommand()).text : std::string();
}

bool ApplyAutoCommand(CTableView& view, const std::string& utf8)
{
    // Checked here too because this function can be called without going through EditAutoCommand.
    if (ProtectionOf(view) != 0)
        return false;
    std::string text = utf8;
    // Only one trailing semicolon goes: "a;b;;" is stored as "a;b;".
    if (!text.empty() && text.back() == ';')
        text.pop_back();
    // Checked in UTF-8 before the conversion. One failing command rejects the whole list and
    // nothing is stored.
    if (!CommandsAreValid(text))
        return false;
    const std::string gbk = Utf8ToGbk(text).text;
    if (CTextTool* tool = EditingTool(view)) {
        // The selected text, else the run at the caret; the caret and the
        // selection stay where they were.
        if (tool->HasSelection())
            return tool->SetFormatByCode(view, kAttrAutoCommand, gbk);
        // With no run, or an empty one (to <= from), the attribute is set on the typing format
        // instead.
        const std::optional<CaretRun> run = RunAtCaret(view, *tool);
        if (!run || run->to <= run->from)
            return tool->SetFormatByCode(view, kAttrAutoCommand, gbk); // what is typed next
        // Select moves the caret, so the caret is saved first and restored after formatting. The
        // run's selection is dropped again.
        const int caret = tool->Caret();
        tool->Select(view, run->from, run->to);
        const bool done = tool->SetFormatByCode(view, kAttrAutoCommand, gbk);
        tool->SetCaret(view, caret, false);
        return done;
    }
    CBasicObj* obj = view.CurrentObject();
    if (!obj)
        return false;
    // The snapshot is taken before SetCommand and SetLock, so undo brings back the old command and
    // lock state.
    if (UndoManager* undo = ObjectUndo(view))
        RecordSnapshot(*undo, kUndoNewAction, { obj });
    obj->SetCommand(gbk);
    // An object with a command is live: a click runs it.
    obj->SetLock(gbk.empty() ? 0 : 1);
    obj->Invalidate(&view);
    MarkDocumentModified(view);
    return true;
}

void SetAutoCommandDialogRunner(AutoCommandDialogRunner runner)
{
    Runner() = std::move(runner);
}

void EditAutoCommand(CTableView& view)
{
    if (!CanEditAutoCommand(view))
        return;
    const std::string current = CurrentAutoCommand(view);
    std::optional<std::string> chosen;
    // The runner answers nullopt for Cancel, just as a rejected dialog leaves chosen empty.
    if (Runner()) {
        chosen = Runner()(view, current);
    } else {
        AutoCommandDialog dialog(
            QString::fromStdString(current),
            [](const QString& text) { return CommandsAreValid(text.toStdString()); }, &view);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.Command().toStdString();
    }
    // The result is ignored; a refused answer leaves the document unchanged.
    if (chosen)
        ApplyAutoCommand(view, *chosen);
}

} // namespace mirel
