#pragma once
// The commands of headers and footers, page numbers, groups and buttons:
// "页眉"/"页脚" (add or remove, one undo step each), "插入页码", "组合" and
// "取消组合" (one undo step each), "自动指令" (the command of a button or
// of the clickable text at the caret), and live buttons run on a click.
#include <string>

class CTableView;
class CBasicObj;
class TButton;

namespace mirel {

void InstallFrameCommands(CTableView& view);

// Adds the work form's header (footer) when it has none, else asks and
// removes it. False when nothing changed.
bool ToggleHeadFoot(CTableView& view, bool header);
// Groups the selected objects of the current page (at least two); false
// when there was nothing to group.
bool GroupSelection(CTableView& view);
bool UngroupSelection(CTableView& view);
// The live button a press at a page point meets, for the selection tool.
TButton* LiveButtonAt(CTableView& view, CBasicObj* hit);

} // namespace mirel
