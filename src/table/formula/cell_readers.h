#pragma once
// Objects that show the value of table cells: the data marks and pie
// slices of charts. Each keeps a source, the reference of its cell with the
// table's name ("TAB1@B3", "工作表1@表格1@B3") or an expression naming
// cells in brackets.
//
// Readers register while they live. An index maps every grid position
// that a reader's source names to its readers; it is built on first use
// and again after a table changes shape, name or existence, or a reader
// comes, goes or changes its source. When recalculation changes cells, the
// readers of exactly those cells read their values again and the plot
// holding them is laid out again, once: no other chart is touched.
#include <optional>
#include <string_view>
#include <vector>

class CBasicObj;
class CMirelData;
class CTableCell;
class CTableFrame;

namespace mirel {
class ViewContext;

void AddCellReader(CBasicObj* reader);
void RemoveCellReader(CBasicObj* reader);
// A reader's source changed: the index is built again before its next use.
void CellReadersChanged();

// The cells changed their values: their readers read them again
// (RefreshData) and the plots whose readers changed are laid out again and
// shown. Returns how many readers changed their value.
int RefreshCellReaders(const std::vector<CTableCell*>& cells, ViewContext* view);
// Every reader standing in the document reads its value again.
int RefreshDocumentReaders(CMirelData& doc, ViewContext* view);
// The readers whose source names the cell (for tests and benches).
std::vector<CBasicObj*> ReadersOf(const CTableCell& cell);

// The value of a reader's source, resolved from the work form the reader
// stands in: a number (a text that is no number counts 0); nothing when the
// reader stands on no page or the source names no cell that exists.
std::optional<double> ReadSourceValue(const CBasicObj& reader, std::string_view source, ViewContext* view);

// The table that the source's first reference names, from the reader's
// work form; null when there is none.
CTableFrame* SourceTable(const CBasicObj& reader, std::string_view source);
// The reader stands on a page and has a source, but the table it names is
// not there (deleted, or the chart was pasted into another document).
bool SourceGone(const CBasicObj& reader);

} // namespace mirel
