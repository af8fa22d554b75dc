#pragma once
// Row and column computation on the selected cells of a table: 横向求和
// and its siblings write SUM, PRODUCT, AVERAGE, MAX or MIN formulas right
// of (or below) the selected block, appending a column (or row) when the
// block reaches the table's edge; Ctrl+Enter copies the first selected
// cell's formula into the other selected cells with its references moved.
//
// Each operation returns the number of the message it showed (0 when it
// ran) and records what it changed in `edit`, one undo step.
#include <string>
#include <string_view>

class CTableFrame;

namespace mirel {
class ViewContext;
class TableEdit;

// The selection's corners: the smallest and largest row and column of the
// selected cells' grid positions.
struct SelectionBox {
    int row1 = -1, column1 = -1, row2 = -1, column2 = -1;
};
SelectionBox SelectedBox(const CTableFrame& table);

// `function` is "sum", "product", "average", "max" or "min".
int ComputeAcross(CTableFrame& table, ViewContext* view, std::string_view function, TableEdit& edit);
int ComputeDown(CTableFrame& table, ViewContext* view, std::string_view function, TableEdit& edit);
// Message 2992's list: 0, 2, … across and 1, 3, … down for sum, product,
// average, max, min.
int QuickCompute(CTableFrame& table, ViewContext* view, int index, TableEdit& edit);

int CopySelectedFormula(CTableFrame& table, ViewContext* view, TableEdit& edit);

// A formula with its references moved: every whole reference to a cell of
// column `column` above row `beforeRow` moves by `columns` (across), or
// every whole reference to a cell of row `row` left of column
// `beforeColumn` moves by `rows` (down). Text in quotes stays. In capitals.
std::string MoveReferencesAcross(std::string_view formula, int column, int beforeRow, int columns);
std::string MoveReferencesDown(std::string_view formula, int row, int beforeColumn, int rows);

// Appends a column at the right (or a row at the bottom) of the table, its
// cells copying the attributes of their neighbours with empty text.
void AppendColumn(CTableFrame& table, ViewContext* view, TableEdit& edit);
void AppendRow(CTableFrame& table, ViewContext* view, TableEdit& edit);

} // namespace mirel
