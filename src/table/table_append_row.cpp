/*
 * Builds a new bottom row for a table by cloning each cell that touches the table's bottom edge
 * and moving the clone down by the last row's height. Each clone loses its formula, note, inner
 * objects, check state, formatted value and text, then is added to the table. The grid is rebuilt
 * once every clone is in.
 */
#include "table/table_append_row.h"

#include "table/cell_attributes.h"
#include "table/table_classes.h"
#include "text/text_layout.h"

#include <memory>
#include <vector>

namespace mirel {

CTableCell* AppendRow(CTableFrame& table, ViewContext* view)
{
    const int rows = table.RowCount();
    if (rows == 0)
        return nullptr;
    // The new row copies the last row's height. For example, a table 300 high whose last row
    // starts at 240 gives height 60, so the new cells span 300 to 360.
    const int bottom = table.GetRect().Height();
    const int height = bottom - table.GetRowAt(rows - 1)->GetTop();
    // A row of no height, or one reaching kSizeLimit, leaves the table untouched and returns null.
    if (height <= 0 || bottom + height >= CTableFrame::kSizeLimit)
        return nullptr;
    // The cells along the bottom edge, left to right (a merged cell may
    // reach the bottom from a row above).
    std::vector<const CTableCell*> along;
    // Walking the columns in order gives the left-to-right order, so `first` is the leftmost new
    // cell.
    for (int c = 0; c < table.ColumnCount(); ++c)
        for (const CTableCell* cell : table.GetColumnAt(c)->Cells())
            if (cell->GetBottom() == bottom)
                along.push_back(cell);
    CTableCell* first = nullptr;
    for (const CTableCell* above : along) {
        std::unique_ptr<CBasicObj> copy = above->Clone();
        // The cast holds because cloning a CTableCell yields a CTableCell.
        auto cell = std::unique_ptr<CTableCell>(static_cast<CTableCell*>(copy.release()));
        cell->SetRect(above->GetLeft(), bottom, above->GetRight(), bottom + height);
        cell->MutableAttributes().formula.clear();
        cell->MutableAttributes().postil.clear();
        cell->ClearInnerObjects();
        cell->checkState = 0;
        if (CCell_Attrib* format = cell->Format()) {
            format->rawText.clear();
            format->applied = 0;
        }
        // An empty replacement keeps the first run's and first paragraph's attributes and lays the
        // cell out again.
        cell->ReplaceText(view, {});
        CTableCell* added = table.AddCell(std::move(cell));
        if (!first)
            first = added;
    }
    // The grid is rebuilt only after every clone is added, so it sees the whole new row at once.
    table.RebuildGrid();
    return first;
}

} // namespace mirel
