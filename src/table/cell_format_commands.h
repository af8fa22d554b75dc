#pragma once
// The number-format commands on the selected cells of a table: currency
// style, thousands style, percentage style, one decimal more or less.
// Model operations: the view records them for undo and calls them.
#include <memory>

class CTableFrame;
class CCell_Attrib;

namespace mirel {

class ViewContext;

enum CellFormatCommand : int {
    kCurrencyStyle = 215, // 货币样式: ￥, two decimals
    kPercentStyle = 209, // 百分比样式
    kMoreDecimals = 210, // 增加小数位数
    kFewerDecimals = 211, // 减少小数位数
    kThousandsStyle = 2991, // thousands separators, two decimals
};

// Applies the command to every selected cell (locked cells are left out of
// the three styles; the decimal commands do not look at locks). Nothing
// happens while the current cell is being edited. Returns how many cells
// were given a format or new decimals.
int ApplyCellFormatCommand(CTableFrame& table, ViewContext* view, int command);

// What the value page ("数字") of the cell properties chooses: a category
// (100 general … 106 text, the format types) and the values its controls
// show for it.
struct CellFormatChoice {
    int category = 100;
    int decimals = 2;
    bool thousands = false;
    int negativeStyle = 0; // 0 -1, 1 red -1, 2 (-1), 3 red (-1)
    int currency = 1; // index into the currency symbols
    int numeralKind = 0; // 0 capitals, 1 lowercase, 2 amount in capitals
    friend bool operator==(const CellFormatChoice&, const CellFormatChoice&) = default;
};

// The choice that shows a format (general for none).
CellFormatChoice ChoiceOf(const CCell_Attrib* format);
// The format a choice makes; null for general.
std::unique_ptr<CCell_Attrib> MakeCellFormat(const CellFormatChoice& choice);

} // namespace mirel
