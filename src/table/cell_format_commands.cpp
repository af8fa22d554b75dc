/*
 * Carries out the table's number-format commands over the selected cells, and converts between a
 * cell's format and the choice shown in the format dialog. ApplyCellFormatCommand does nothing
 * while the current cell is being edited. The decimal commands go through ChangeDecimals, which
 * may give an unformatted cell a number format; the style commands give each unlocked cell a fresh
 * format from StyleFormat. ChoiceOf and MakeCellFormat work in opposite directions, and
 * MakeCellFormat clamps the decimals and returns null for categories it does not build.
 */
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
            // A format without stored decimals (-1, as a percentage read back) goes to 1.
            format->SetDecimals(view, cell, n < 0 ? 1 : n + 1);
            return true;
        }
        if (n < 0)
            n = DecimalCount(format->rawText);
        format->SetDecimals(view, cell, std::max(0, n - 1));
        return true;
    }
    const int d = DecimalCount(cell.PlainText());
    // When the decimals cannot be counted, the fewer command adds no format; the more command
    // turns d = -1 into 0 decimals.
    if (step < 0 && d < 0)
        return false;
    // Style 6 is none of the four styles NegativeStyle handles, so the colour and text are left
    // alone.
    cell.SetFormat(view, std::make_unique<CAttrib_Amount>(1, std::max(0, d + step), 6));
    return true;
}

std::unique_ptr<CCell_Attrib> StyleFormat(int command)
{
    switch (command) {
    case kCurrencyStyle:
        // Symbol 1, two decimals and negative style 0 (black).
        return std::make_unique<CAttrib_Money>(1, 2, 0);
    case kThousandsStyle:
        return std::make_unique<CAttrib_Amount>(1, 2, 0);
    case kPercentStyle:
        return std::make_unique<CAttrib_Percent>(-1);
    default:
        return nullptr;
    }
}

} // namespace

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
        // A new format is built for each cell because SetFormat takes ownership of it.
        std::unique_ptr<CCell_Attrib> format = StyleFormat(command);
        if (!format || cell->GetLock() != 0)
            continue;
        cell->SetFormat(view, std::move(format));
        ++changed;
    }
    return changed;
}

CellFormatChoice ChoiceOf(const CCell_Attrib* format)
{
    CellFormatChoice choice;
    // With no format, the choice keeps its defaults.
    if (!format)
        return choice;
    choice.category = format->formatType;
    if (const auto* f = DynamicCast<CAttrib_Amount>(format)) {
        choice.decimals = f->decimals;
        choice.thousands = f->thousands != 0;
        choice.negativeStyle = f->negativeStyle;
    } else if (const auto* m = DynamicCast<CAttrib_Money>(format)) {
        choice.decimals = m->decimals;
        choice.currency = m->currency;
        choice.negativeStyle = m->negativeStyle;
    } else if (const auto* a = DynamicCast<CAttrib_Accountant>(format)) {
        choice.decimals = a->decimals;
        choice.currency = a->currency;
    } else if (const auto* p = DynamicCast<CAttrib_Percent>(format)) {
        choice.decimals = p->decimals;
    } else if (const auto* s = DynamicCast<CAttrib_Special>(format)) {
        choice.numeralKind = s->numeralKind;
    }
    // Styles the page cannot show (the decimal commands' 6) show as the first.
    if (choice.negativeStyle < 0 || choice.negativeStyle > 3)
        choice.negativeStyle = 0;
    return choice;
}

std::unique_ptr<CCell_Attrib> MakeCellFormat(const CellFormatChoice& c)
{
    // Out-of-range decimals are pulled in: 45 becomes 30, and -3 becomes -1.
    const int decimals = std::clamp(c.decimals, -1, static_cast<int>(CCell_Attrib::kMaxDecimals));
    switch (c.category) {
    case CCell_Attrib::kNumber:
        return std::make_unique<CAttrib_Amount>(c.thousands ? 1 : 0, decimals, c.negativeStyle);
    case CCell_Attrib::kCurrency:
        return std::make_unique<CAttrib_Money>(c.currency, decimals, c.negativeStyle);
    case CCell_Attrib::kAccounting:
        return std::make_unique<CAttrib_Accountant>(c.currency, decimals);
    case CCell_Attrib::kPercentage:
        return std::make_unique<CAttrib_Percent>(decimals);
    case CCell_Attrib::kSpecial:
        return std::make_unique<CAttrib_Special>(c.numeralKind);
    case CCell_Attrib::kText:
        return std::make_unique<CAttrib_Text>();
    // General (100) and unknown categories give null, meaning no format.
    default:
        return nullptr;
    }
}

} // namespace mirel
