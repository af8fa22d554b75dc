#pragma once
// The lines around a selection of cells, in groups: the selection's left,
// right, top and bottom edges and its inner lines, as the quick border
// lines (the toolbar's "框线" choices) and the cells' outlook page set them.
// A cell owns only its right and bottom lines, so the left edge is the
// right lines of the cells left of the selection and the top edge the
// bottom lines of the cells above it.
#include "model/geometry.h"

#include <cstdint>
#include <vector>

class CTableFrame;
class CTableCell;

namespace mirel {
class TableEdit;

// One line of a cell: its right line, or its bottom line.
struct CellLine {
    CTableCell* cell = nullptr;
    bool right = false;
    friend bool operator==(const CellLine&, const CellLine&) = default;
};

struct SelectionEdges {
    std::vector<CellLine> left, right, top, bottom, inner;
};

// The groups of the selected cells (their bounding rectangle). A group
// whose edge lies on the table's border is empty on the left and top.
SelectionEdges EdgesOfSelection(const CTableFrame& t);
// Every line around each selected cell: its right and bottom lines and
// those of the cells left of and above it (each line once).
std::vector<CellLine> LinesAroundSelectedCells(const CTableFrame& t);

int LineStyleOf(const CellLine& line);
// Records the cell's look in `edit` first (nothing when the line already
// has that style and colour).
void SetCellLine(TableEdit& edit, const CellLine& line, int style, uint32_t color);

// The quick border lines, choice 0 … 14 (see the .cpp). Records the look
// (or, for the diagonals, the cell) of what it changes; false, changing
// nothing, without selected cells or for another choice.
bool QuickBorderLines(CTableFrame& t, TableEdit& edit, int choice);
inline constexpr int kQuickBorderChoices = 15;

} // namespace mirel
