#pragma once
// The operations that change a table's structure: row heights and column
// widths, inserting and deleting rows and columns, merging and splitting
// cells, cutting cells along a line, making rows equally high or columns
// equally wide. Each works on the cell rectangles, records what it changes
// in a TableEdit (one undo step) and ends with RebuildGrid. An operation
// its size rules refuse changes nothing and records nothing: it returns
// false (or 0). Each costs what it moves: one pass over the cells, one
// rebuild, no rebuild per cell.
#include "model/geometry.h"

class CTableFrame;
class CTableCell;

namespace mirel {
class TableEdit;
class ViewContext;

// Size limits in document units (0.1 mm).
inline constexpr int kMinCellHeight = 12;
inline constexpr int kMinCellWidth = 13;
inline constexpr int kMaxKeyboardSize = 25000;

// Height of row i: to the next row's top, the last row to the table's
// bottom; widths likewise. 0 outside the grid.
int RowHeight(const CTableFrame& t, int i);
int ColumnWidth(const CTableFrame& t, int i);

// Moves the line at the top of row `index` (the bottom line when index is
// the row count) by delta: the cells ending on or spanning across it grow,
// the rows from index on move. Refused (0) when a cell would fall under 12
// high. Returns the applied delta. ResizeColumn likewise (13 wide).
int ResizeRow(CTableFrame& t, TableEdit& edit, ViewContext* view, int index, int delta);
int ResizeColumn(CTableFrame& t, TableEdit& edit, ViewContext* view, int index, int delta);
// Rows first..last (columns) to h (w) each; the sum of the applied deltas.
int SetRowHeights(CTableFrame& t, TableEdit& edit, ViewContext* view, int first, int last, int h);
int SetColumnWidths(CTableFrame& t, TableEdit& edit, ViewContext* view, int first, int last, int w);

// An empty row as high as row `index` under it (index clamped to the
// grid, so "before the first row" lands second). The cells of row index
// keep their content at their former height; cells spanning into the next
// row stay whole and span the new row too. InsertColumnAfter likewise.
bool InsertRowAfter(CTableFrame& t, TableEdit& edit, ViewContext* view, int index, int count = 1);
bool InsertColumnAfter(CTableFrame& t, TableEdit& edit, ViewContext* view, int index, int count = 1);
// Deletes row r: its cells go, cells spanning across it lose its height.
// Nothing for a one-row table. The current cell becomes the one at (r, c),
// or (r - 1, c). DeleteColumn likewise.
bool DeleteRow(CTableFrame& t, TableEdit& edit, ViewContext* view, int r, int c);
bool DeleteColumn(CTableFrame& t, TableEdit& edit, ViewContext* view, int r, int c);

// Merges the selected cells into the top-left one (the others' text goes).
// Refused when the snapped rectangle cuts through a cell or holds one cell.
bool CanMergeCells(const CTableFrame& t);
bool MergeCells(CTableFrame& t, TableEdit& edit, ViewContext* view);
// Splits the current cell into rows x columns parts of equal size (the
// last row and column take the remainder); the content stays top-left.
// Refused when a part would be under 12 high or 13 wide.
bool SplitCell(CTableFrame& t, TableEdit& edit, ViewContext* view, int rows, int columns);
// Largest counts the split-cell dialog allows for a cell: its height / 12
// and its width / (widest text row + margins).
int SplitRowLimit(const CTableCell& cell);
int SplitColumnLimit(const CTableCell& cell);

// Cuts every cell the vertical line at x crosses between y1 and y2 where
// both parts are at least 13 wide; the right parts are new empty cells.
// Returns whether a cell was cut. SplitCellsAlongHorizontal likewise with
// parts at least 12 high.
bool SplitCellsAlongVertical(CTableFrame& t, TableEdit& edit, ViewContext* view, int x, int y1, int y2);
bool SplitCellsAlongHorizontal(CTableFrame& t, TableEdit& edit, ViewContext* view, int y, int x1, int x2);

// Moves the piece of the column line at x between y1 and y2 by d: the
// cells left of it (which must all end at x) get their right edges moved,
// those right of it (covering the same stretch) their left edges. With one
// cell on each side the new place snaps to a column line within 6 units.
// Refused (false, nothing changed) when x is no column line, the sides do
// not match, or a cell would fall under 13 wide. MoveRowLineSegment
// likewise on the row line at y between x1 and x2 (12 high).
bool MoveColumnLineSegment(CTableFrame& t, TableEdit& edit, ViewContext* view, int x, int y1, int y2, int d);
bool MoveRowLineSegment(CTableFrame& t, TableEdit& edit, ViewContext* view, int y, int x1, int x2, int d);

// Every column (row) of n cells shares the table's height (width) equally,
// the last cell taking the remainder. False, changing nothing, for a table
// with an irregular column (row).
bool EqualizeRowHeights(CTableFrame& t, TableEdit& edit, ViewContext* view);
bool EqualizeColumnWidths(CTableFrame& t, TableEdit& edit, ViewContext* view);

// The least width the table's last column may take when the table is
// narrowed by its handles: the widest text row of its cells with margins,
// at least 12.
int LastColumnMinimumWidth(const CTableFrame& t);
// The table resized by its handles from `oldRect` to its present rectangle
// (both relative to the page): the change goes to the last column and the
// last row only, never below what their text and the minimum sizes need.
void NormalizeTableSize(CTableFrame& t, TableEdit& edit, ViewContext* view, const Rect& oldRect);

// Locks the selected cells, or unlocks them when the first is locked.
bool ToggleCellLock(CTableFrame& t, TableEdit& edit);

} // namespace mirel
