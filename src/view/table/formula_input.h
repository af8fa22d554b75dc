#pragma once
// The formula input of a table cell (command 2981, "表元公式输入"). The
// dialog opens beside the table, clear of its cells, with the typing in
// its formula, and stays open: while it is open, a press on a cell of
// a table in the view puts the cell's name into the formula at its caret
// ("B3" for a cell of the same table, "[表格2@B3]" for one of another table)
// instead of going to the table. Apply and OK store and evaluate the
// formula as one undo step each, for the cell the dialog was opened on.
class CTableView;
class QDialog;

namespace mirel {

// Opens the dialog for the current cell of the selected table (the message
// 41481 without one). A dialog already open for the view is closed first.
void InputFormula(CTableView& view);

// The formula dialog open for the view, or null.
QDialog* OpenFormulaDialog(const CTableView& view);

} // namespace mirel
