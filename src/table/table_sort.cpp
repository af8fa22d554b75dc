/*
 * Reorders whole rows or columns of a table without merged cells by moving cell rectangles; cell
 * contents stay in their cells. Sort checks the table with IsRegularTable and orders line indices
 * with a stable multi-key comparison built on CompareCells. It then records the old-to-new index
 * map in a StructureChange and restacks each line's cells. SortRows, SortColumns, QuickSort and
 * SortByChoice choose the range and keys and all end in Sort, which first calls RebuildGrid so the
 * row and column lists match the rectangles. SortKeyNames builds the labels for a key list.
 */
#include "table/table_sort.h"

#include "platform/gbk.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "table/formula/cell_names.h"
#include "table/formula/recalc.h"
#include "table/number_text.h"
#include "table/table_classes.h"
#include "table/structure_change.h"
#include "table/table_compute.h"
#include "table/table_edit.h"

#include <algorithm>
#include <numeric>

namespace mirel {

int CompareCells(const CTableCell* a, const CTableCell* b, bool numeric, bool ignoreCase)
{
    if (numeric) {
        // A null cell counts as the value 0 or as an empty text.
        const double x = a ? a->GetValue() : 0, y = b ? b->GetValue() : 0;
        return x > y ? 1 : x < y ? -1 : 0;
    }
    std::string s = a ? a->PlainText() : std::string(), t = b ? b->PlainText() : std::string();
    if (ignoreCase) {
        s = UpperAscii(s);
        t = UpperAscii(t);
    }
    const int c = s.compare(t);
    // The result is folded to -1, 0 or 1 because std::string::compare may return any magnitude;
    // text is compared byte by byte.
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

bool HasTitleRow(const CTableFrame& table)
{
    if (table.RowCount() == 0)
        return false;
    // The first non-numeric cell in row 0 is enough; an empty table has no title row.
    for (const CTableCell* c : table.GetRowAt(0)->Cells())
        if (!IsNumber(c->PlainText()))
            return true;
    return false;
}

bool IsRegularTable(const CTableFrame& table)
{
    // The product is taken in 64 bits. After that, every row must list one cell per column and
    // every column one cell per row.
    if (1LL * table.RowCount() * table.ColumnCount() != table.CellCount())
        return false;
    for (int r = 0; r < table.RowCount(); ++r)
        if (table.GetRowAt(r)->CellCount() != table.ColumnCount())
            return false;
    for (int c = 0; c < table.ColumnCount(); ++c)
        if (table.GetColumnAt(c)->CellCount() != table.RowCount())
            return false;
    return true;
}

namespace {

int Sort(CTableFrame& table, ViewContext* view, int first, int last, const std::vector<SortKey>& keys, bool numeric,
    bool ignoreCase, TableEdit& edit, bool rows)
{
    // Rebuilt first so the regularity check and the line lists reflect the current rectangles.
    table.RebuildGrid();
    if (!IsRegularTable(table)) {
        ShowComponentMessage(Message(41514), PromptIcon::Information);
        return 41514;
    }
    const int count = rows ? table.RowCount() : table.ColumnCount();
    // A reversed range is accepted. A range of one line, or one reaching outside the table, does
    // nothing and returns 0.
    if (first > last)
        std::swap(first, last);
    if (first < 0 || last >= count || first == last)
        return 0;
    std::vector<SortKey> used;
    // Keys that point past the other axis are dropped, for example key column 5 in a 4-column
    // table. If no key is left, nothing happens.
    const int keyLimit = rows ? table.ColumnCount() : table.RowCount();
    for (const SortKey& k : keys)
        if (k.index >= 0 && k.index < keyLimit)
            used.push_back(k);
    if (used.empty())
        return 0;

    // The lines, with their cells in order and their band.
    struct Line {
        std::vector<CTableCell*> cells;
        int start = 0, size = 0;
    };
    // Each line's cells, start and size are captured before any rectangle moves. The size comes
    // from the line's first cell.
    std::vector<Line> lines(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const CTableRC* rc = rows ? table.GetRowAt(i) : table.GetColumnAt(i);
        Line& line = lines[static_cast<std::size_t>(i)];
        line.cells = rc->Cells();
        const CTableCell* c = line.cells.front();
        line.start = rows ? c->GetTop() : c->GetLeft();
        line.size = rows ? c->GetRect().Height() : c->GetRect().Width();
    }
    std::vector<int> order(static_cast<std::size_t>(last - first + 1));
    std::iota(order.begin(), order.end(), first);
    // One stable sort on the keys in turn is the same as sorting by key 1
    // and then each run of equal keys by the next key.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        for (const SortKey& k : used) {
            const auto& a = lines[static_cast<std::size_t>(x)].cells[static_cast<std::size_t>(k.index)];
            const auto& b = lines[static_cast<std::size_t>(y)].cells[static_cast<std::size_t>(k.index)];
            const int c = CompareCells(a, b, numeric, ignoreCase);
            // The first key that differs decides, and a descending key flips the comparison. When
            // all keys are equal the result is false, so stable_sort keeps those lines in their
            // old order.
            if (c != 0)
                return k.ascending ? c < 0 : c > 0;
        }
        return false;
    });
    bool moved = false;
    for (std::size_t i = 0; i < order.size(); ++i)
        moved = moved || order[i] != first + static_cast<int>(i);
    // If every line is already in place, nothing is changed or recorded.
    if (!moved)
        return 0;

    StructureChange change(table, edit, view);
    change.KeepRanges();
    // map sends each old line index to its new one, and lines outside the range map to themselves.
    // For range 1..3 with order {3,1,2}: map[3]=1, map[1]=2, map[2]=3.
    std::vector<int> map(static_cast<std::size_t>(count));
    std::iota(map.begin(), map.end(), 0);
    for (std::size_t i = 0; i < order.size(); ++i)
        map[static_cast<std::size_t>(order[i])] = first + static_cast<int>(i);
    if (rows) {
        change.MapRows(std::move(map));
        change.SameColumns();
    } else {
        change.SameRows();
        change.MapColumns(std::move(map));
    }
    edit.KeepRectangles();
    table.Invalidate(view);
    // Stacked again from where the range starts, each line keeping its size.
    int at = lines[static_cast<std::size_t>(first)].start;
    for (int index : order) {
        const Line& line = lines[static_cast<std::size_t>(index)];
        // Take rows at 20 (height 10), 30 (height 30) and 60 (height 15), sorted as third, first,
        // second. The third moves to 20, the first to 35 and the second to 45.
        const int shift = at - line.start;
        for (CTableCell* c : line.cells) {
            const Rect r = c->GetRect();
            c->SetRect(rows ? r.Offset(0, shift) : r.Offset(shift, 0));
        }
        at += line.size;
    }
    // The grid is rebuilt from the moved rectangles before change.Finish, and the table is
    // invalidated again in its new layout.
    table.RebuildGrid();
    change.Finish();
    table.Invalidate(view);
    return 0;
}

} // namespace

int SortRows(CTableFrame& table, ViewContext* view, int first, int last, const std::vector<SortKey>& keys, bool numeric,
    bool ignoreCase, TableEdit& edit)
{
    return Sort(table, view, first, last, keys, numeric, ignoreCase, edit, true);
}

int SortColumns(CTableFrame& table, ViewContext* view, int first, int last, const std::vector<SortKey>& keys,
    bool numeric, bool ignoreCase, TableEdit& edit)
{
    return Sort(table, view, first, last, keys, numeric, ignoreCase, edit, false);
}

int QuickSort(CTableFrame& table, ViewContext* view, bool ascending, TableEdit& edit)
{
    if (table.SelectedCells().empty())
        return 0;
    const SelectionBox b = SelectedBox(table);
    const int start = HasTitleRow(table) ? 1 : 0;
    int first = b.row1, last = b.row2;
    // A one-row selection sorts every row below any title row. A selection starting at row 0 skips
    // the title row. Otherwise only the selected rows are sorted.
    if (first == last) {
        first = start;
        last = table.RowCount() - 1;
    } else if (first == 0) {
        first = start;
    }
    return SortRows(table, view, first, last, { { b.column1, ascending } }, true, true, edit);
}

} // namespace mirel

namespace mirel {

std::vector<std::string> SortKeyNames(const CTableFrame& table, bool byColumns, bool titleRow)
{
    std::vector<std::string> names;
    if (byColumns) {
        // Column sorting labels its keys by a message text followed by the row number, counted
        // from 1.
        for (int r = 0; r < table.RowCount(); ++r)
            names.push_back(std::string(Message(41542)) + std::to_string(r + 1));
        return names;
    }
    for (int c = 0; c < table.ColumnCount(); ++c) {
        const CTableCell* first = table.CellAt(0, c);
        // The first row's text, trimmed and converted from GBK to UTF-8, is used only with a title
        // row. An empty result falls back to the message text and the column letters in
        // parentheses.
        std::string title = titleRow && first ? GbkToUtf8(TrimBlanks(first->PlainText())).text : std::string();
        if (title.empty()) {
            title = "(";
            title.append(Message(41515));
            title.append(ColumnLetters(c));
            title.push_back(')');
        }
        names.push_back(title);
    }
    return names;
}

int SortByChoice(CTableFrame& table, ViewContext* view, const SortChoice& choice, TableEdit& edit)
{
    std::vector<SortKey> keys;
    // Unset keys (index below 0) are dropped; if none is left, 41516 is returned and the table is
    // not touched.
    for (const SortKey& k : choice.keys)
        if (k.index >= 0)
            keys.push_back(k);
    if (keys.empty())
        return 41516;
    table.RebuildGrid();
    if (!IsRegularTable(table)) {
        ShowComponentMessage(Message(41514), PromptIcon::Information);
        return 41514;
    }
    // The regularity check comes first, so a refused table keeps its formulas. Each cell with a
    // formula is recorded for undo before the formula is cleared.
    for (int i = 0; i < table.CellCount(); ++i) {
        CTableCell* cell = table.GetCell(i);
        if (!cell->Attributes().formula.empty()) {
            edit.KeepCell(cell);
            cell->MutableAttributes().formula.clear();
        }
    }
    TouchTableStructure();
    // Columns are sorted across the whole width. Rows start after the title row when the choice
    // marks one.
    if (choice.byColumns)
        return SortColumns(table, view, 0, table.ColumnCount() - 1, keys, choice.numeric, !choice.caseSensitive, edit);
    return SortRows(
        table, view, choice.titleRow ? 1 : 0, table.RowCount() - 1, keys, choice.numeric, !choice.caseSensitive, edit);
}

} // namespace mirel
