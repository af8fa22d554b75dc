#pragma once
// The property sheets of a table ("表格属性") and of its selected cells
// ("表元属性") in the view: their values read from the table, and the page
// showing when OK was pressed applied as one undo step.
#include "view/dialogs/table_property_sheets.h"

#include <functional>
#include <optional>
#include <vector>

class CTableView;
class CTableFrame;
class CTableCell;

namespace mirel {

struct CellSheetChoice {
    CellSheetValues values;
    int page = kCellValuePage;
};

// The cell sheet for the selected cells of `table` (the current cell's
// values, the edge groups of the selection); nothing on Cancel.
std::optional<CellSheetChoice> AskCellSheet(CTableView& view, CTableFrame& table, const CellFormatChoice& format);
// Applies `page` of the sheet to the selected cells (not the value page,
// which the table commands apply); one undo step when something changed.
bool ApplyCellSheet(CTableView& view, CTableFrame& table, const CellSheetValues& values, int page);

// Places the text of `cells` of `table` at the top (0), middle (1) or
// bottom (2) of each cell; one undo step (none when no cell changes).
// False for another value, without cells, or under document protection.
bool SetCellsVerticalAlignment(CTableView& view, CTableFrame& table, const std::vector<CTableCell*>& cells, int value);

// The table sheet for a table selected as an object; refused with a
// message under any document protection.
void ShowTableSheet(CTableView& view, CTableFrame& table);
bool ApplyTableSheet(CTableView& view, CTableFrame& table, const TableSheetValues& values, int page);

// Instead of showing a sheet modally, hands it to `driver`, which sets its
// pages and accepts or rejects it (tests).
void SetCellPropertySheetDriver(std::function<void(CellPropertySheet&)> driver);
void SetTablePropertySheetDriver(std::function<void(TablePropertySheet&)> driver);

} // namespace mirel
