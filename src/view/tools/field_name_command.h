#pragma once
// Command 33349: names the selected text object (a text box, a button …) or
// the current cell of the selected table after a field of the work form's
// record database, through the field-name dialog. Refused with a message
// under protection or when nothing that takes a name is selected.
#include <functional>

class CTableView;
class CTextObj;

namespace mirel {

class FieldNameDialog;

inline constexpr int kFieldNameCommand = 33349;

// The text object the command names: the one selected text object, or the
// current cell of the one selected table; null when there is none.
CTextObj* ObjectToName(const CTableView& view);

void InstallFieldNameCommand(CTableView& view);

// Tests answer the dialog here (true for OK) instead of showing it.
void SetFieldNameDialogRunner(std::function<bool(FieldNameDialog&)> runner);

} // namespace mirel
