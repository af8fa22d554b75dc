#pragma once
// Running cell formulas and keeping dependent cells up to date.
//
// When a cell changes, the formulas that name it are evaluated again, and
// so on down the chain. The cells a change reaches are found through an
// index of dependents (built on first use, rebuilt after the tables of the
// document change shape), never by scanning the document; each reached
// formula is evaluated once, after everything it depends on. References to
// other tables and work forms ([表格1@B3], [工作表2@表格1@D9]) are indexed
// as well, so a summary sheet follows the sheets it totals.
//
// A chain that comes back to itself (A1 = B1 + 1, B1 = A1 + 1) is run as
// the chain of evaluations it is, until the setting MaxIterriveCount is
// reached; the warning then shows once per user action.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CMirelData;
class CTableCell;
class CTableFrame;

namespace mirel {
class ViewContext;

// Every change of a table's shape, cells, names or formulas calls this:
// the index of dependents is built again before its next use.
void TouchTableStructure();
uint64_t TableStructureStamp();

// The component's state under which a change recalculates nothing.
void SetRecalculationHeld(bool held);
bool RecalculationHeld();

// One user action that changes cells: the evaluation counter starts at 0
// and the circular-reference warning shows at most once. Actions nest; the
// outermost one counts.
class RecalcAction {
public:
    RecalcAction();
    ~RecalcAction();
    RecalcAction(const RecalcAction&) = delete;
    RecalcAction& operator=(const RecalcAction&) = delete;
    // Evaluations so far in this action and whether the warning was shown.
    static int Evaluations();
    static bool Warned();
};

// Runs the cell's formula (nothing when it has none) and puts the result
// in the cell (through its format, if any; "0" empty under hideZero). On a
// parse error or a division by zero the message shows and the text is
// emptied. With `notify` the cells that depend on this one follow.
// Returns whether the formula evaluated.
bool EvaluateCell(CTableCell& cell, ViewContext* view, bool notify);

// The cell's content changed (typed, cleared, set by a command or by the
// host): the formulas depending on it are evaluated again, in order.
// Returns how many formulas were evaluated.
int CellChanged(CTableCell& cell, ViewContext* view);
// The same for several cells changed by one command.
int CellsChanged(const std::vector<CTableCell*>& cells, ViewContext* view);

// Evaluates the given formula cells and every formula depending on them,
// each once, after those of them it depends on (the formulas a structure
// change rewrote). Returns how many were evaluated.
int RecalculateFormulas(const std::vector<CTableCell*>& cells, ViewContext* view);

// Stores a formula ("" clears it; one without "=" gets one) and evaluates
// it, the dependents following.
void SetCellFormula(CTableCell& cell, std::string_view formula, ViewContext* view);

// The cells of the same table a formula names, in the order of its text
// (ranges name every position of their rectangle, clipped to the table).
std::vector<CTableCell*> PrecedentList(const CTableCell& cell);
// Their names, each followed by "|".
std::string PrecedentNames(const CTableCell& cell);

// Evaluates every formula of the document once, each after its
// precedents. Returns how many were evaluated.
int RecalculateDocument(CMirelData& doc, ViewContext* view);

// The formula cells that name a cell, a range or a position of `table`
// (plain names in the table's own formulas, [表格1@B3] from anywhere in its
// document), in document order; ranges count even when they lie beyond
// the grid. Found through the index, without scanning the document.
std::vector<CTableCell*> FormulasReferringTo(CTableFrame& table);

// While one lives, `before` is called with every cell whose text an
// evaluation is about to change (a structure change keeps the cell for its
// undo step). Watches nest; the innermost one is called.
class EvaluationWatch {
public:
    explicit EvaluationWatch(std::function<void(CTableCell&)> before);
    ~EvaluationWatch();
    EvaluationWatch(const EvaluationWatch&) = delete;
    EvaluationWatch& operator=(const EvaluationWatch&) = delete;
    void Before(CTableCell& cell) const
    {
        if (before_)
            before_(cell);
    }

private:
    std::function<void(CTableCell&)> before_;
    EvaluationWatch* outer_;
};

// The formula cells the index holds for a document (for tests and benches).
int IndexedFormulaCount(CMirelData& doc);

} // namespace mirel
