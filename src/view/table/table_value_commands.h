#pragma once
// The commands on table values in a view: row and column totals (横向求和
// and its siblings, 33101 … 33110), the fills (33165 … 33169), the series
// list (33171), sorting (33009), copying a formula (33157), Ctrl+Enter formula copy (2993), the
// formula dialog (2981) and the quick computations of the toolbar list
// (message 2992). Each command is one undo step.
class CTableView;
class CTableFrame;

namespace mirel {

void InstallTableValueCommands(CTableView& view);

// The table the commands work on: the view's current object when it is a table.
CTableFrame* SelectedTable(const CTableView& view);

// Message 2992: index 0 … 9 row or column computations, 10 descending and
// 11 ascending quick sort. False when nothing ran.
bool QuickTableCommand(CTableView& view, int index);

// 复制公式 (33157): the formula of the current table's current cell goes to
// the clipboard as plain text, replacing what was there. False without a
// current table or cell.
inline constexpr int kCopyFormulaCommand = 33157;
bool CopyCurrentFormula(CTableView& view);

} // namespace mirel
