#pragma once
// Rows that follow the text of their cells. Whatever gives a cell new text
// (typing, a formula result, a display format, a fill, the host) or a new
// width ends in a layout of the cell, and the layout moves the line under
// the cell: down when the text needs more room than the cell has, back up
// when it needs less, never above the height the row had of its own. The
// cells below, the table's height and text wrapped around the table
// follow; the undo step of the change that laid the text out covers it.
class CTableCell;

namespace mirel {

// The height a cell needs to show its laid-out text inside its lines: the
// text block with the cell's margin above and below it; text placed at the
// top counts from the cell's top edge (its rows start there).
int CellTextHeight(const CTableCell& cell);

} // namespace mirel
