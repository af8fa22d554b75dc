#pragma once
// Tables of other programs' documents into a table object: rows of cell
// definitions (boundaries, merges, vertical placement, lines, row height)
// and the cells' text, already written into CTableCell objects.
//
// Cells never overlap (the table keeps its cells a tiling): boundaries are
// made increasing along a row, a cell continuing a merge joins the cell it
// continues only when that one covers exactly its columns, otherwise it
// stands as a cell of its own. A cell reaching kSizeLimit is dropped.
#include <cstdint>
#include <memory>
#include <vector>

class CTableCell;
class CTableFrame;

namespace mirel::import {

// A line of a cell side: present or not, a line style code and its width
// and colour.
struct CellLine {
    bool present = false;
    int style = 0; // line style code
    int widthTwips = 0;
    uint32_t color = 0;
};

enum class Merge { None, First, Continued };

struct CellDefinition {
    int rightTwips = 0; // the cell's right boundary, from the row's origin
    Merge vertical = Merge::None;
    Merge horizontal = Merge::None;
    int verAlignment = 1; // 0 top, 1 centre, 2 bottom
    CellLine left, top, right, bottom;
};

struct RowDefinition {
    int leftTwips = 0; // where the first cell starts
    int heightTwips = 480;
    std::vector<CellDefinition> cells;
    // The cells' text in order; missing ones are empty cells, surplus ones
    // (more text cells than definitions) get definitions of the last width.
    std::vector<std::unique_ptr<CTableCell>> contents;
};

// Limits no real document reaches.
inline constexpr int kMaxCellsPerRow = 1000;
inline constexpr int kMaxCellsPerTable = 100000;

// The table of the rows (which give up their cells); null when no cell
// could be placed. The table's cells are laid out, so its size is final.
std::unique_ptr<CTableFrame> BuildTable(std::vector<RowDefinition>& rows, int tableNumber);

} // namespace mirel::import
