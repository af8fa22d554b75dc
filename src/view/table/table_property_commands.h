#pragma once
// The property sheets of a table ("表格属性") and of its selected cells
// ("表元属性") in the view: their values read from the table, and the page
// showing when OK was pressed applied as one undo step.
#include "view/dialogs/table_property_sheets.h"

#include <functional>
#include <optional>

class CTableView;
class CTableFrame;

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

// The table sheet for a table selected as an object; refused with a
// message under any document protection.
void ShowTableSheet(CTableView& view, CTableFrame& table);
bool ApplyTableSheet(CTableView& view, CTableFrame& table, const TableSheetValues& values, int page);

// Instead of showing a sheet modally, hands it to `driver`, which sets its
// pages and accepts or rejects it (tests).
void SetCellPropertySheetDriver(std::function<void(CellPropertySheet&)> driver);
void SetTablePropertySheetDriver(std::function<void(TablePropertySheet&)> driver);

} // namespace mirel
