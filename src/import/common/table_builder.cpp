/*
 * Builds a table object from row definitions, placing cells row by row from the top. Twip
 * boundaries are shifted by the leftmost row start and converted to document units. Within a row,
 * cells go left to right at the row's y. A horizontal continuation widens the cell on its left. A
 * vertical one lengthens a matching cell from the row above, found through the open list. Placed
 * cells count against kMaxCellsPerTable; the grid is then rebuilt and each cell's text laid out.
 */
#include "import/common/table_builder.h"

#include "import/common/import_units.h"
#include "table/table_classes.h"
#include "text/text_layout.h"

#include <algorithm>
#include <cstdlib>

namespace mirel::import {

namespace {

// The line a cell side draws: style 5 (none) without a line.
int LineStyleOf(const CellLine& line)
{
    return line.present ? line.style : 5;
}

int LineWidthOf(const CellLine& line)
{
    // Widths are clamped to 2..20 units; e.g. 15 twips is 15*254/1440 = 2 units, and 0 twips also
    // gives 2.
    return std::clamp(TwipsToUnits(line.widthTwips), 2, 20);
}

// A cell of the row above, kept with its left and right boundaries, so a cell below that continues
// a vertical merge can find and extend it.
struct OpenMerge {
    CTableCell* cell = nullptr;
    int left = 0, right = 0;
    CellLine bottom;
};

} // namespace

std::unique_ptr<CTableFrame> BuildTable(std::vector<RowDefinition>& rows, int tableNumber)
{
    auto table = std::make_unique<CTableFrame>();
    table->tableNumber = static_cast<uint16_t>(std::clamp(tableNumber, 0, 0xFFFF));
    table->borderStyle = 0;
    table->borderWidth = 2;

    // origin starts at 0, so only negative row starts move the cells; e.g. a row starting at -108
    // twips shifts every boundary right by 108 twips.
    int origin = 0; // the leftmost boundary of all rows, so no cell starts left of the table
    for (const RowDefinition& row : rows)
        origin = std::min(origin, row.leftTwips);

    std::vector<CTableCell*> placed;
    std::vector<OpenMerge> open; // cells a merge down may extend
    int y = 0;
    bool anyLine = false;
    int cellsLeft = kMaxCellsPerTable;
    for (RowDefinition& row : rows) {
        // Heights are taken as absolute values; under 10 units a row gets 480 twips, which is 84
        // units.
        int h = TwipsToUnits(std::abs(static_cast<int64_t>(row.heightTwips)));
        if (h < 10)
            h = TwipsToUnits(480);
        // Text cells beyond the definitions get definitions of the last width.
        while (row.cells.size() < row.contents.size() && row.cells.size() < kMaxCellsPerRow) {
            CellDefinition extra = row.cells.empty() ? CellDefinition {} : row.cells.back();
            const int prev = row.cells.empty() ? row.leftTwips : row.cells.back().rightTwips;
            // The added cell repeats the last width: the difference of the last two right
            // boundaries, or last right minus the row start, or 1440 twips with no definitions,
            // and at least 144; e.g. boundaries 1000 and 2500 give an added cell ending at 4000.
            const int width = row.cells.size() >= 2
                ? row.cells.back().rightTwips - row.cells[row.cells.size() - 2].rightTwips
                : (row.cells.empty() ? 1440 : row.cells.back().rightTwips - row.leftTwips);
            extra.rightTwips = prev + std::max(width, 144);
            // Added cells take part in no merge.
            extra.vertical = extra.horizontal = Merge::None;
            row.cells.push_back(extra);
        }
        const std::size_t n = std::min<std::size_t>(row.cells.size(), kMaxCellsPerRow);
        std::vector<OpenMerge> nextOpen;
        // Each cell index pushes at most one entry, so with n reserved nextOpen never reallocates
        // and previousMerge stays valid.
        nextOpen.reserve(n); // previousMerge points into it
        CTableCell* previousInRow = nullptr;
        OpenMerge* previousMerge = nullptr;
        int boundary = TwipsToUnits(static_cast<int64_t>(row.leftTwips) - origin);
        for (std::size_t i = 0; i < n; ++i) {
            const CellDefinition& def = row.cells[i];
            std::unique_ptr<CTableCell> content
                = i < row.contents.size() ? std::move(row.contents[i]) : std::unique_ptr<CTableCell>();
            const int left = boundary;
            // A right boundary at or left of the left one is moved 10 units past it, so boundaries
            // increase along the row.
            const int right = std::max(TwipsToUnits(static_cast<int64_t>(def.rightTwips) - origin), left + 10);
            boundary = right;
            if (right >= CTableFrame::kSizeLimit)
                continue;
            anyLine = anyLine || def.right.present || def.bottom.present || def.left.present || def.top.present;

            // A continuation at the row's start, or right after a vertically merged cell (which
            // clears previousInRow), falls through and is placed as a cell of its own.
            if (def.horizontal == Merge::Continued && previousInRow) {
                // Joins the cell on its left.
                const Rect r = previousInRow->GetRect();
                previousInRow->SetRect(r.left, r.top, right, r.bottom);
                previousInRow->MutableAttributes().rightLineStyle = LineStyleOf(def.right);
                if (previousMerge)
                    previousMerge->right = right;
                continue;
            }
            if (def.vertical == Merge::Continued) {
                // A match allows 2 units on each side for the rounding of twips. A matched cell
                // above is stretched down to this row's bottom and moves into nextOpen, so the
                // next row can extend it further; without a match, the cell is placed on its own.
                auto it = std::find_if(open.begin(), open.end(),
                    [&](const OpenMerge& m) { return std::abs(m.left - left) <= 2 && std::abs(m.right - right) <= 2; });
                if (it != open.end()) {
                    const Rect r = it->cell->GetRect();
                    it->cell->SetRect(r.left, r.top, r.right, y + h);
                    it->cell->MutableAttributes().bottomLineStyle = LineStyleOf(def.bottom);
                    nextOpen.push_back(*it);
                    open.erase(it);
                    previousInRow = nullptr;
                    previousMerge = nullptr;
                    continue;
                }
            }
            // Only newly placed cells spend the budget; once it is spent the row stops here, and
            // the check after the row stops the table.
            if (cellsLeft-- <= 0)
                break;
            if (!content)
                content = std::make_unique<CTableCell>();
            content->SetRect(left, y, right, y + h);
            CellAttributes& a = content->MutableAttributes();
            a.verAlignment = std::clamp(def.verAlignment, 0, 2);
            a.rightLineStyle = LineStyleOf(def.right);
            a.bottomLineStyle = LineStyleOf(def.bottom);
            a.rightLineColor = def.right.color;
            a.bottomLineColor = def.bottom.color;
            content->rightLineWidth = LineWidthOf(def.right);
            content->bottomLineWidth = LineWidthOf(def.bottom);
            CTableCell* cell = table->AddCell(std::move(content));
            placed.push_back(cell);
            previousInRow = cell;
            previousMerge = nullptr;
            nextOpen.push_back({ cell, left, right, def.bottom });
            previousMerge = &nextOpen.back();
        }
        // Cells of the row above that were not continued drop out; the next row can extend only
        // cells placed or extended in this row.
        open = std::move(nextOpen);
        y += h;
        if (cellsLeft <= 0)
            break;
    }
    // Null when nothing was placed, e.g. no row has cells or every cell reaches the size limit.
    if (placed.empty())
        return nullptr;
    // The outer border follows the cells' lines: none when the document
    // gave the table no lines at all.
    if (!anyLine)
        table->borderVisible = { 0, 0, 0, 0 };
    table->RebuildGrid();
    for (CTableCell* cell : placed)
        LayoutText(*cell);
    return table;
}

} // namespace mirel::import
