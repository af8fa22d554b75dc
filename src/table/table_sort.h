#pragma once
// Sorting the rows (or columns) of a regular table by up to three keys.
// The sort is stable: rows with equal keys keep their order. The rows are
// stacked again from the top, each keeping its height. A table with a
// merged cell is refused with "不能对不规则表格进行排序!".
#include <vector>

class CTableFrame;
class CTableCell;

namespace mirel {
class ViewContext;
class TableEdit;

struct SortKey {
    int index = -1; // the key column (sorting rows) or key row (sorting columns)
    bool ascending = true;
};

// -1, 0 or 1: by value (GetValue) when numeric, else by text (GBK bytes,
// letter case ignored when asked).
int CompareCells(const CTableCell* a, const CTableCell* b, bool numeric, bool ignoreCase);

// At least one cell of the first row holds a text that is not a number.
bool HasTitleRow(const CTableFrame& table);
// Every grid position holds a cell of its own (no merged cells).
bool IsRegularTable(const CTableFrame& table);

// Returns the message shown (41514) or 0; nothing happens when first or
// last lies outside the table or first == last.
int SortRows(CTableFrame& table, ViewContext* view, int first, int last, const std::vector<SortKey>& keys, bool numeric,
    bool ignoreCase, TableEdit& edit);
int SortColumns(CTableFrame& table, ViewContext* view, int first, int last, const std::vector<SortKey>& keys,
    bool numeric, bool ignoreCase, TableEdit& edit);
// Message 2992's quick sort (index 10 descending, 11 ascending): key column
// = the selection's first column; numeric, case ignored, formulas kept.
int QuickSort(CTableFrame& table, ViewContext* view, bool ascending, TableEdit& edit);

} // namespace mirel
