#pragma once
// Appending a row below a table: what Tab does in the last cell of a table
// that is not locked.
class CTableFrame;
class CTableCell;

namespace mirel {

class ViewContext;

// Adds a row under the table as high as its last row: one empty cell under
// each cell that reaches the table's bottom, with that cell's width, lines,
// paragraph and character attributes and format (without its value). The
// new cells are laid out; returns the first of them (null for a table
// without cells).
CTableCell* AppendRow(CTableFrame& table, ViewContext* view);

} // namespace mirel
