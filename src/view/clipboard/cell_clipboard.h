#pragma once
// The clipboard of table cells: copy, cut and paste while a table has
// selected cells and none of them is being edited. One selected cell goes
// out as its whole formatted text ("Mirel FormatText" and plain text, as
// the text tool copies); several as the tab/CR text of their block
// (table/cell_clip_text.h). Both also carry the cells with their text
// formatting (application/x-mirel-tablecells, table/cell_clip_cells.h), so
// that a paste into a table of this program keeps it. Cut clears the
// selected cells that may change; paste writes the clipboard's cells or
// text from the current cell on. Each is one undo step, and the formulas
// depending on the changed cells follow.
//
// While a cell is being edited the three commands are that cell's own
// text operations, and Delete (57632) is the Delete key in its text; they
// never reach the object commands, so the table itself is never copied,
// cut or deleted by them.
class CTableFrame;
class CTableView;
class QMimeData;

namespace mirel {

inline constexpr char kTableCellsMime[] = "application/x-mirel-tablecells";

// The table whose cells are selected while none is being edited (null
// otherwise).
CTableFrame* TableWithSelectedCells(const CTableView& view);

bool CopyCells(CTableView& view);
// False when nothing could be copied or the document is read-only.
bool CutCells(CTableView& view);
// False when nothing was written.
bool PasteIntoCells(CTableView& view, const QMimeData& data);
// Plain text or cells on the clipboard.
bool ClipboardOffersCells();

// Routes copy, cut and paste (57634, 57635, 57637) to the cells, and
// Delete (57632) to an edited cell.
void InstallCellClipboard(CTableView& view);

} // namespace mirel
