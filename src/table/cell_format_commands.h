#pragma once
// The number-format commands on the selected cells of a table: currency
// style, thousands style, percentage style, one decimal more or less.
// Model operations: the view records them for undo and calls them.
class CTableFrame;

namespace mirel {

class ViewContext;

enum CellFormatCommand : int {
    kCurrencyStyle = 215,     // 货币样式: ￥, two decimals
    kPercentStyle = 209,      // 百分比样式
    kMoreDecimals = 210,      // 增加小数位数
    kFewerDecimals = 211,     // 减少小数位数
    kThousandsStyle = 2991,   // thousands separators, two decimals
};

// Applies the command to every selected cell (locked cells are left out of
// the three styles; the decimal commands do not look at locks). Nothing
// happens while the current cell is being edited. Returns how many cells
// were given a format or new decimals.
int ApplyCellFormatCommand(CTableFrame& table, ViewContext* view, int command);

}  // namespace mirel
