#include "table/cell_format_commands.h"

#include "table/cell_attributes.h"
#include "table/number_text.h"
#include "table/table_classes.h"

#include <algorithm>
#include <memory>

namespace mirel {

namespace {

// The decimal commands on a cell: a format takes one decimal more or fewer;
// a cell without one gets a number format with its own decimals +- 1 (and
// the negative style that leaves colours alone). Fewer than none stays none.
bool ChangeDecimals(CTableCell& cell, ViewContext* view, int step)
{
    if (CCell_Attrib* format = cell.Format()) {
        int n = format->GetDecimals();
        if (step > 0) {
            format->SetDecimals(view, cell, n < 0 ? 1 : n + 1);
            return true;
        }
        if (n < 0)
            n = DecimalCount(format->rawText);
        format->SetDecimals(view, cell, std::max(0, n - 1));
        return true;
    }
    const int d = DecimalCount(cell.PlainText());
    if (step < 0 && d < 0)
        return false;
    cell.SetFormat(view, std::make_unique<CAttrib_Amount>(1, std::max(0, d + step), 6));
    return true;
}

std::unique_ptr<CCell_Attrib> StyleFormat(int command)
{
    switch (command) {
    case kCurrencyStyle: return std::make_unique<CAttrib_Money>(1, 2, 0);
    case kThousandsStyle: return std::make_unique<CAttrib_Amount>(1, 2, 0);
    case kPercentStyle: return std::make_unique<CAttrib_Percent>(-1);
    default: return nullptr;
    }
}

}  // namespace

int ApplyCellFormatCommand(CTableFrame& table, ViewContext* view, int command)
{
    if (table.CurrentCell() && table.CurrentCell()->IsEditing())
        return 0;
    int changed = 0;
    // A copy: formats change cells, never the selection.
    const std::vector<CTableCell*> cells = table.SelectedCells();
    for (CTableCell* cell : cells) {
        if (command == kMoreDecimals || command == kFewerDecimals) {
            changed += ChangeDecimals(*cell, view, command == kMoreDecimals ? 1 : -1) ? 1 : 0;
            continue;
        }
        std::unique_ptr<CCell_Attrib> format = StyleFormat(command);
        if (!format || cell->GetLock() != 0)
            continue;
        cell->SetFormat(view, std::move(format));
        ++changed;
    }
    return changed;
}

}  // namespace mirel
