#pragma once
// The command of a button or of clickable text, set through the command
// dialog ("设置自动指令(&M)...", 33059): while text is being edited, the
// command of the text run at the caret (or of the selected text), else that
// of the current object. One undo step; refused while the document is
// protected.
#include <functional>
#include <optional>
#include <string>

class CTableView;

namespace mirel {

// The command the dialog opens with (UTF-8).
std::string CurrentAutoCommand(CTableView& view);

// Stores the command (UTF-8; one trailing ";" is dropped) as one undo
// step: into the text run at the caret or the selected text, or into the
// current object, which is locked (live) with a command and unlocked
// without one. False when there is nothing to take it, a command of the
// text fails its check (the check says why), or the document is protected.
bool ApplyAutoCommand(CTableView& view, const std::string& utf8);

// Stands in for the dialog (tests): gets the current command, answers the
// chosen one or nothing for Cancel; empty: the Qt dialog.
using AutoCommandDialogRunner = std::function<std::optional<std::string>(CTableView&, const std::string&)>;
void SetAutoCommandDialogRunner(AutoCommandDialogRunner runner);

// The dialog, then ApplyAutoCommand with its answer.
void EditAutoCommand(CTableView& view);

// Whether the command has something to work on: text being edited or a
// current object, and no protection.
bool CanEditAutoCommand(CTableView& view);

} // namespace mirel
