#pragma once
// What the table tool does with formulas in cells: a click on a formula
// cell (the question "是否修改表元公式？" and the formula dialog, or, in a
// fill-in form, today's date again), and a typed text such as "=B2*C2"
// that becomes the cell's formula when the cell is left.
#include <optional>
#include <string>
#include <string_view>

class CTableCell;
class CTableFrame;
class CTableView;
class QString;

namespace mirel {

// The profile key (section "Settings") that turns typed formulas off (0);
// on when missing.
inline constexpr char kTypedFormulasKey[] = "TypedFormulas";
bool TypedFormulasOn();

// Whether a formula (GBK, with or without its "=") calls a function of
// today's date: YEAR, MONTH, DAY, CURDATE, CHNYEAR, CHNMONTH, CHNDAY.
bool UsesDateFunction(std::string_view formula);

// The formula a typed cell text stands for: one line starting with "="
// whose rest parses as a formula (GBK, with its "="); nothing otherwise.
std::optional<std::string> TypedFormula(std::string_view text);

// A press on a formula cell that is now current. Under fill-in protection a
// formula of today's date is evaluated again (one undo step when the text
// changes); true when the question is to follow on the release.
bool PressFormulaCell(CTableView& view, CTableFrame& table, CTableCell& cell);
// The release after such a press: "是否修改表元公式？", and Yes opens the
// formula dialog for the cell.
void AskToEditFormula(CTableView& view);

// The cell was left after its text was typed: when the text is a formula
// (and typed formulas are on), the cell takes it as its formula and shows
// its result, as one undo step that gives the typed text back, and the
// window's status bar says so. True when it did.
bool TakeTypedFormula(CTableView& view, CTableFrame& table, CTableCell& cell);

// The cell was left after a plain text was typed over its formula: the
// typed text is what the user wants to see, so the formula goes (else the
// next recalculation would put the old result back over the typing). One
// undo step that gives the formula back; the status bar says so. True when
// a formula was dropped.
bool DropFormulaUnderTypedText(CTableView& view, CTableFrame& table, CTableCell& cell);

// Shows a text in the status bar of the window that holds the view.
void ShowStatusText(CTableView& view, const QString& text);

} // namespace mirel
