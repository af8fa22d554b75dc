#pragma once
// Table cells as plain text on the clipboard, without any window: the block
// of selected cells written as tab/CR text, and pasted text split back into
// the cells it goes to.
//
// Copy: over the block from the top-left to the bottom-right selected cell,
// row by row, each position gives its cell's text (paragraphs separated by
// CR, the last paragraph mark dropped; nothing where no cell stands)
// followed by a tab, and each row ends with a CR (no LF).
//
// Paste: a tab ends the text of one cell and moves one column right; a CR
// on a line that had a tab moves to the next row at the starting column
// (text after the line's last tab is written first); a CR on a line
// without a tab stays in the text as a paragraph mark; the text left at the
// end goes into the position reached. Text from a spreadsheet ends its
// lines with CRLF or LF: both count as one CR.
#include "table/table_classes.h"

#include <string>
#include <string_view>
#include <vector>

namespace mirel {

// The grid rectangle spanned by the grid positions of some cells.
struct CellBlock {
    GridIndex first;
    GridIndex last;
    bool Empty() const { return first.row < 0 || first.column < 0; }
    int Rows() const { return Empty() ? 0 : last.row - first.row + 1; }
    int Columns() const { return Empty() ? 0 : last.column - first.column + 1; }
};

// The block of the cells (empty when none is in the table's grid).
CellBlock BlockOfCells(const CTableFrame& table, const std::vector<CTableCell*>& cells);

// A cell's text as it goes on the clipboard (GBK): its shown text with CR
// between paragraphs, a paragraph mark at its end dropped.
std::string ClipTextOfCell(const CTableCell& cell);

// The tab/CR text of a block (GBK).
std::string BlockClipText(const CTableFrame& table, const CellBlock& block);

// Clipboard text (GBK) as the paste reads it: CRLF and LF become CR, tabs
// stay, other control bytes go; a double-byte character is kept whole.
std::string PasteCharacters(std::string_view gbk);

// A piece of pasted text and the position it goes to, counted from the
// position the paste starts at.
struct PastePiece {
    int row = 0;
    int column = 0;
    std::string text; // GBK, CR between paragraphs
    friend bool operator==(const PastePiece&, const PastePiece&) = default;
};

// Splits text as read by PasteCharacters into pieces, in order (none for
// empty text).
std::vector<PastePiece> SplitPastedText(std::string_view text);

// Whether pasting, cutting or clearing may change the cell: not locked,
// and not a formula cell while the document is under fill-form protection
// (protection type 2).
bool CellTakesPaste(const CTableCell& cell, int protection);

// The cell at `start` moved by (row, column) when a paste may write it;
// null where no cell stands (beyond the table, covered by a merged cell)
// and for a cell that may not change.
CTableCell* PasteTargetCell(const CTableFrame& table, GridIndex start, int row, int column, int protection);

// The cell each piece lands in, from `start` on: positions where no cell
// stands (beyond the table, covered by a merged cell) and cells that may
// not change are left out. Positions never repeat, so neither do cells.
struct PasteTarget {
    CTableCell* cell = nullptr;
    std::string text;
};
std::vector<PasteTarget> PasteTargets(
    const CTableFrame& table, GridIndex start, const std::vector<PastePiece>& pieces, int protection);

// Where a paste into the table starts: the current cell when one cell is
// selected, else the top-left position of the selected block.
GridIndex PasteStart(const CTableFrame& table);

// Empties the cell and gives it the text (GBK, CR between paragraphs),
// through its display format when it has one; laid out again.
void WriteCellText(CTableCell& cell, std::string_view gbk, ViewContext* view);

} // namespace mirel
