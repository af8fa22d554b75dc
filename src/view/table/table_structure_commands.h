#pragma once
// The table structure and appearance commands of a view (see the .cpp):
// ids, installation, and how their dialogs ask (tests answer for the user).
#include <functional>
#include <optional>
#include <utility>

class CTableView;

namespace mirel {
class TableSizeDialog;

inline constexpr int kCmdInsertRowBefore = 2918;
inline constexpr int kCmdInsertRowAfter = 2919;
inline constexpr int kCmdInsertColumnBefore = 2926;
inline constexpr int kCmdInsertColumnAfter = 2927;
inline constexpr int kCmdDeleteRow = 2928;
inline constexpr int kCmdDeleteColumn = 2929;
inline constexpr int kCmdMergeCells = 2930;
inline constexpr int kCmdSplitCell = 2931;
inline constexpr int kCmdRowHigher = 2932;
inline constexpr int kCmdRowLower = 2933;
inline constexpr int kCmdColumnWider = 2935;
inline constexpr int kCmdColumnNarrower = 2936;
inline constexpr int kCmdRowHeight = 2856;
inline constexpr int kCmdColumnWidth = 2857;
inline constexpr int kCmdEqualRowHeights = 2978;
inline constexpr int kCmdEqualColumnWidths = 2979;
inline constexpr int kCmdTableFormat = 33073;
inline constexpr int kCmdLockCells = 33121;
inline constexpr int kCmdDrawTableLines = 2897;
inline constexpr int kCmdSplitTableRows = 2982;
inline constexpr int kCmdSplitTableColumns = 33118;
inline constexpr int kCmdJoinTablesStacked = 2983;
inline constexpr int kCmdJoinTablesSideBySide = 33119;
inline constexpr int kCmdEraseTableLines = 2898;

void InstallTableStructureCommands(CTableView& view);

// The quick border lines (command 33072 with its choice 0 … 14, the
// toolbar's "框线"): whether they may run, and running one as one undo step.
inline constexpr int kCmdQuickBorderLines = 33072;
bool CanSetQuickBorderLines(const CTableView& view);
bool SetQuickBorderLines(CTableView& view, int choice);

// The split-cell dialog: (rows, columns) within the two limits, or nothing.
void SetSplitCellDialogRunner(std::function<std::optional<std::pair<int, int>>(CTableView&, int, int)> runner);
// The format dialog: the chosen format (from the current one), or nothing.
void SetTableFormatDialogRunner(std::function<std::optional<int>(CTableView&, int)> runner);
// Instead of showing the row-height or column-width dialog modally, hands
// it to `driver`, which sets its box and accepts or rejects it (tests).
void SetTableSizeDialogDriver(std::function<void(TableSizeDialog&)> driver);

} // namespace mirel
