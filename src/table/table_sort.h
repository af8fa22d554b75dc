#pragma once
// Sorting the rows (or columns) of a regular table by up to three keys.
// The sort is stable: rows with equal keys keep their order. The rows are
// stacked again from the top, each keeping its height. A table with a
// merged cell is refused with "不能对不规则表格进行排序!".
#include <string>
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

namespace mirel {
// What the sort dialog chose: up to three keys (index -1: none), whether the
// first row is a title, letter case, numbers or characters, rows or columns.
struct SortChoice {
    SortKey keys[3];
    bool titleRow = false;
    bool caseSensitive = false;
    bool numeric = true;
    bool byColumns = false;
};
// The items of the dialog's key lists after "无" (UTF-8): for rows, each
// column's title (the first cell's text with a title row), else
// "(按列A)"; for columns "按行1", "按行2", ….
std::vector<std::string> SortKeyNames(const CTableFrame& table, bool byColumns, bool titleRow);
// Runs the dialog's choice: the formulas of all cells go (their texts
// stay), then the rows from the first after a title row (or the columns)
// are sorted. Returns the message shown, or 0.
int SortByChoice(CTableFrame& table, ViewContext* view, const SortChoice& choice, TableEdit& edit);
} // namespace mirel
