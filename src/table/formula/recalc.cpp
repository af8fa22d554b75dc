/*
 * Keeps formula cells current. An index of the document's formula cells maps every grid position a
 * formula names to the formulas naming it, and it is rebuilt whenever another document is used or
 * TouchTableStructure moves the stamp. When cells change, a depth-first walk over the index orders
 * the reached formulas so each follows what it depends on, and EvaluateOnly writes each result
 * into its cell; when the walk meets a cycle, a bounded chain of evaluations runs instead, with
 * one warning per outermost action. RecalcAction scopes the evaluation count and the warning,
 * ReaderNotice gathers changed cells for the chart readers, and EvaluationWatch sees each cell
 * before its text changes.
 */
#include "table/formula/recalc.h"

#include "model/mirel_data.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "platform/settings.h"
#include "table/cell_attributes.h"
#include "table/expression.h"
#include "table/formula/cell_readers.h"
#include "table/formula/cell_names.h"
#include "table/formula/table_lookup.h"
#include "table/number_text.h"
#include "table/table_classes.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <unordered_set>

namespace mirel {

// ---------------------------------------------------------------- state

namespace {
// Starts at 1 while a fresh index holds stamp 0, so the first IndexFor always builds.
std::atomic<uint64_t> g_stamp { 1 };
// While true, CellsChanged and RecalculateFormulas return 0 at once; EvaluateCell and
// RecalculateDocument do not check it.
bool g_held = false;
// The innermost live EvaluationWatch; each watch keeps the one it covered and restores it when it
// ends.
EvaluationWatch* g_watch = nullptr;

// The cells whose values one recalculation changed; when the outermost one
// ends, the charts that read them follow.
class ReaderNotice {
public:
    // Notices form a stack through outer_: each new one becomes current, so changes made while it
    // lives go to it.
    explicit ReaderNotice(std::vector<CTableCell*> changed, ViewContext* view)
        : cells_(std::move(changed))
        , view_(view)
        , outer_(current_)
    {
        current_ = this;
    }
    // An inner notice hands its cells to the outer one, so readers are refreshed once, when the
    // outermost ends; notices must end in reverse order of creation, as scoped objects do.
    ~ReaderNotice()
    {
        current_ = outer_;
        if (outer_)
            outer_->cells_.insert(outer_->cells_.end(), cells_.begin(), cells_.end());
        else
            RefreshCellReaders(cells_, view_);
    }
    ReaderNotice(const ReaderNotice&) = delete;
    ReaderNotice& operator=(const ReaderNotice&) = delete;
    static void Changed(CTableCell& cell)
    {
        // With no notice alive a change is not recorded, so an evaluation outside CellsChanged and
        // RecalculateFormulas reaches no reader this way.
        if (current_)
            current_->cells_.push_back(&cell);
    }

private:
    std::vector<CTableCell*> cells_;
    ViewContext* view_;
    ReaderNotice* outer_;
    static inline ReaderNotice* current_ = nullptr;
};

// Shared by nested RecalcActions: depth counts them, and only the outermost resets evaluations and
// warned and reads limit.
struct ActionState {
    int depth = 0;
    int evaluations = 0;
    bool warned = false;
    // The chain budget; this default holds until the first outermost action reads the profile.
    int limit = 200;
};
ActionState& Action()
{
    static ActionState state;
    return state;
}
} // namespace

void TouchTableStructure()
{
    g_stamp.fetch_add(1, std::memory_order_relaxed);
}
uint64_t TableStructureStamp()
{
    return g_stamp.load(std::memory_order_relaxed);
}

void SetRecalculationHeld(bool held)
{
    g_held = held;
}
bool RecalculationHeld()
{
    return g_held;
}

RecalcAction::RecalcAction()
{
    ActionState& a = Action();
    // Only the action that finds depth 0 resets the counters; nested actions share them, so a
    // circular reference warns once per outermost action.
    if (a.depth++ == 0) {
        a.evaluations = 0;
        a.warned = false;
        // Held to a sane range: a chain runs without recursion, but each
        // evaluation costs a parse.
        a.limit = std::clamp(Profile::Application().MaxIterriveCount(), 1, 1000000);
    }
}
RecalcAction::~RecalcAction()
{
    --Action().depth;
}
int RecalcAction::Evaluations()
{
    return Action().evaluations;
}
bool RecalcAction::Warned()
{
    return Action().warned;
}

// ---------------------------------------------------------------- references

namespace {

CMirelData* DocumentOf(const CTableFrame* table)
{
    // Null when the table is in no work form; the index then covers that table alone.
    CWorkForm* wf = WorkFormOf(table);
    return wf ? wf->GetDocument() : nullptr;
}

std::string_view FormulaBody(std::string_view formula)
{
    // Strips one leading '=': "=A1+1" gives "A1+1", and text without it is returned unchanged.
    return !formula.empty() && formula.front() == '=' ? formula.substr(1) : formula;
}

struct PositionRef {
    CTableFrame* table;
    int row, column;
};

// Every grid position a parsed formula names, in the order of its text.
template <class Fn> void ForEachReference(const FormulaTree& tree, CMirelData* doc, CTableFrame* own, Fn&& fn)
{
    // Corners are ordered and clipped to the grid, so B5:A1 equals A1:B5, and A1:Z100 on a 3-row,
    // 4-column table yields rows 0 to 2 and columns 0 to 3; a null table, one whose name did not
    // resolve, yields nothing.
    auto rectangle = [&](CTableFrame* t, CellName a, CellName b) {
        if (!t)
            return;
        const int r1 = std::max(0, std::min(a.row, b.row));
        const int r2 = std::min(t->RowCount() - 1, std::max(a.row, b.row));
        const int c1 = std::max(0, std::min(a.column, b.column));
        const int c2 = std::min(t->ColumnCount() - 1, std::max(a.column, b.column));
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                fn(PositionRef { t, r, c });
    };
    for (const FormulaNode& n : tree.nodes) {
        if (n.kind == kNodeCellName) {
            // A plain cell name refers to the formula's own table.
            if (auto name = ParseCellName(n.text))
                rectangle(own, *name, *name);
        } else if (n.kind == kNodeBracketRef) {
            const QualifiedName q = SplitQualifiedName(n.text);
            if (auto name = ParseCellName(q.cell))
                rectangle(ResolveTableName(doc, own, q), *name, *name);
        } else if (n.kind == kNodeRange) {
            const std::size_t bar = n.text.find('|');
            if (bar == std::string::npos) {
                const std::size_t colon = n.text.find(':');
                auto a = ParseCellName(std::string_view(n.text).substr(0, colon));
                auto b = ParseCellName(std::string_view(n.text).substr(colon + 1));
                if (a && b)
                    rectangle(own, *a, *b);
            } else {
                const QualifiedName qa = SplitQualifiedName(std::string_view(n.text).substr(0, bar));
                const QualifiedName qb = SplitQualifiedName(std::string_view(n.text).substr(bar + 1));
                auto a = ParseCellName(qa.cell);
                auto b = ParseCellName(qb.cell);
                // A bracketed range reports cells only when both ends name the same work form and
                // table; [T1@A1]:[T2@B2] names none.
                if (a && b && qa.workForm == qb.workForm && qa.table == qb.table)
                    rectangle(ResolveTableName(doc, own, qa), *a, *b);
            }
        }
    }
}

// Every table a parsed formula names, however far beyond its grid.
template <class Fn> void ForEachNamedTable(const FormulaTree& tree, CMirelData* doc, CTableFrame* own, Fn&& fn)
{
    // Unlike ForEachReference this reports a table even when the named cells lie outside its grid,
    // can report one table several times, and resolves a bracketed range by its first name only.
    for (const FormulaNode& n : tree.nodes) {
        if (n.kind == kNodeCellName || (n.kind == kNodeRange && n.text.find('|') == std::string::npos)) {
            if (own)
                fn(own);
        } else if (n.kind == kNodeBracketRef || n.kind == kNodeRange) {
            const std::string_view first = std::string_view(n.text).substr(0, n.text.find('|'));
            if (CTableFrame* t = ResolveTableName(doc, own, SplitQualifiedName(first)))
                fn(t);
        }
    }
}

// ---------------------------------------------------------------- the index

struct PositionKey {
    const CTableFrame* table;
    int row, column;
    bool operator==(const PositionKey&) const = default;
};
struct PositionHash {
    std::size_t operator()(const PositionKey& k) const
    {
        // Combines the pointer's hash with row and column scaled by different factors, so, for
        // example, A2 and B1 of one table hash differently.
        return std::hash<const void*>()(k.table) ^ (static_cast<std::size_t>(k.row) * 1000003u)
            ^ (static_cast<std::size_t>(k.column) * 131u);
    }
};

// The formula cells of a document in document order (work form, page,
// object, row, column) and, for every grid position, the formulas naming it.
struct FormulaIndex {
    // The document the index was built for, or the lone table when there is no document.
    const void* root = nullptr;
    // The TableStructureStamp at the last build; once it moves, the next IndexFor builds again.
    uint64_t stamp = 0;
    // A formula's position in this vector is the number every other member uses for it.
    std::vector<CTableCell*> formulas;
    std::unordered_map<const CTableCell*, int> order;
    // Each list holds ascending formula numbers, each formula at most once per position.
    std::unordered_map<PositionKey, std::vector<int>, PositionHash> dependents;
    // The dependents of each formula cell (null: none), found once per
    // build, so that walking a chain looks nothing up.
    std::vector<const std::vector<int>*> formulaDependents;
    // Each formula parsed once per build, with the text it was parsed from:
    // a formula edited without a structure change is parsed again.
    struct Parsed {
        std::string formula;
        ParseOutcome outcome;
    };
    std::vector<Parsed> parsed;
    // For every table, the formulas naming it (each once, in order).
    std::unordered_map<const CTableFrame*, std::vector<int>> referring;

    // Formulas are first collected and numbered, table by table and row by row; then each is
    // parsed once and the positions and tables it names are recorded.
    void Build(CMirelData* doc, CTableFrame* lone)
    {
        formulas.clear();
        order.clear();
        dependents.clear();
        formulaDependents.clear();
        parsed.clear();
        referring.clear();
        auto addTable = [&](CTableFrame& t) {
            for (int r = 0; r < t.RowCount(); ++r)
                for (CTableCell* cell : t.GetRowAt(r)->Cells())
                    if (!cell->Attributes().formula.empty()) {
                        order.emplace(cell, static_cast<int>(formulas.size()));
                        formulas.push_back(cell);
                    }
        };
        if (doc)
            ForEachTable(*doc, addTable);
        else if (lone)
            addTable(*lone);
        for (int i = 0; i < static_cast<int>(formulas.size()); ++i) {
            CTableCell* cell = formulas[static_cast<std::size_t>(i)];
            const std::string& formula = cell->Attributes().formula;
            parsed.push_back({ formula, ParseFormula(FormulaBody(formula)) });
            ForEachReference(parsed.back().outcome.tree, doc, cell->Table(), [&](const PositionRef& p) {
                std::vector<int>& list = dependents[{ p.table, p.row, p.column }];
                // All entries for formula i are made during its own pass and i only grows, so
                // comparing with the last entry keeps "=A1+A1" listed once under A1.
                if (list.empty() || list.back() != i)
                    list.push_back(i);
            });
            ForEachNamedTable(parsed.back().outcome.tree, doc, cell->Table(), [&](const CTableFrame* t) {
                std::vector<int>& list = referring[t];
                if (list.empty() || list.back() != i)
                    list.push_back(i);
            });
        }
        // Filled only after every list exists, because a formula's position may be named only by a
        // later formula and would not yet be found. The pointers stay valid, because unordered_map
        // never moves its elements.
        formulaDependents.assign(formulas.size(), nullptr);
        for (std::size_t i = 0; i < formulas.size(); ++i)
            formulaDependents[i] = DependentsOf(*formulas[i]);
    }

    // Looks the cell up by its grid position in its table; null when it has no table or no formula
    // names that position.
    const std::vector<int>* DependentsOf(const CTableCell& cell) const
    {
        const CTableFrame* t = cell.Table();
        if (!t)
            return nullptr;
        const GridIndex at = t->IndexOfCell(&cell);
        auto it = dependents.find({ t, at.row, at.column });
        return it == dependents.end() ? nullptr : &it->second;
    }
};

FormulaIndex& IndexFor(CTableFrame* table)
{
    // One index for the whole program: using a table of another document builds it anew, and a
    // reference returned earlier then describes that other document.
    static FormulaIndex index;
    CMirelData* doc = DocumentOf(table);
    const void* root = doc ? static_cast<const void*>(doc) : static_cast<const void*>(table);
    if (index.root != root || index.stamp != TableStructureStamp()) {
        index.root = root;
        index.stamp = TableStructureStamp();
        index.Build(doc, doc ? nullptr : table);
    }
    return index;
}

void WarnCircular()
{
    // Shows the message once per outermost RecalcAction, with the iteration limit as its figure.
    ActionState& a = Action();
    if (a.warned)
        return;
    a.warned = true;
    ShowComponentMessage(FormatMessage(41465, a.limit), PromptIcon::Information);
}

// Evaluates `cell` without telling its dependents; `parsed` is the tree the
// index keeps for it, if any.
bool EvaluateOnly(CTableCell& cell, ViewContext* view, const FormulaIndex::Parsed* parsed = nullptr)
{
    // Counted even when the value turns out unchanged.
    ++Action().evaluations;
    CTableFrame* table = cell.Table();
    CExpression expression;
    expression.SetContext(DocumentOf(table), view, table, &cell);
    FormulaValue value;
    const std::string& formula = cell.Attributes().formula;
    // The cached tree is used only while the cell's formula still equals the text it was parsed
    // from; otherwise the text is parsed again.
    const bool ok = parsed && parsed->formula == formula ? expression.Evaluate(parsed->outcome, value)
                                                         : expression.Evaluate(FormulaBody(formula), value);
    std::string result;
    // A failed evaluation leaves result empty, so the cell shows nothing; with hideZero a result
    // of "0" is blanked as well.
    if (ok) {
        result = value.ShownText();
        if (cell.hideZero && result == "0")
            result.clear();
    }
    CCell_Attrib* format = cell.Format();
    // A formatted cell compares and stores its raw text, and Apply rebuilds what it shows; a plain
    // cell compares its shown text directly.
    if (format) {
        // An unchanged value returns before the watch, the cell's text, named values or the reader
        // notice are touched.
        if (format->IsApplied() && format->rawText == result)
            return ok;
        // The watch sees a formatted cell before rawText changes, and a plain cell just below, so
        // it is called exactly once before any change.
        if (g_watch)
            g_watch->Before(cell);
        format->rawText = result;
    } else if (cell.PlainText() == result) {
        return ok;
    }
    if (g_watch && !format)
        g_watch->Before(cell);
    cell.ReplaceText(view, result);
    if (format) {
        // applied is reset so that Apply formats the new raw text; an empty result leaves the cell
        // unapplied.
        format->applied = 0;
        if (!result.empty())
            format->Apply(view, cell);
    }
    if (view && cell.HasName())
        view->NamedValueChanged(cell);
    ReaderNotice::Changed(cell);
    // Returns whether the evaluation succeeded, not whether the text changed.
    return ok;
}

// The chain of evaluations of a circular reference: depth first from the
// changed cells, as each evaluation reports its own change, until the
// chain has made MaxIterriveCount evaluations (the changed cell's own
// evaluation, when it is a formula, counting as the first).
int RunChain(FormulaIndex& index, const std::vector<CTableCell*>& changed, ViewContext* view)
{
    ActionState& a = Action();
    int evaluated = 0;
    struct Frame {
        const std::vector<int>* deps;
        std::size_t next;
    };
    for (CTableCell* start : changed) {
        // A budget per start cell: with a limit of 200, a changed formula cell leaves 199
        // evaluations for the chain and a changed plain cell all 200.
        int budget = a.limit - (start->Attributes().formula.empty() ? 0 : 1);
        std::vector<Frame> stack;
        // Only the start's dependents are walked; the start itself is not evaluated here.
        if (const auto* deps = index.DependentsOf(*start))
            stack.push_back({ deps, 0 });
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next >= top.deps->size()) {
                stack.pop_back();
                continue;
            }
            // Nothing marks a formula as visited, so one reached again is evaluated again, and a
            // cycle keeps going until the budget runs out.
            const auto d = static_cast<std::size_t>((*top.deps)[top.next++]);
            CTableCell* cell = index.formulas[d];
            // When a budget runs out the chain warns and returns at once, leaving any remaining
            // start cells unvisited.
            if (budget-- <= 0) {
                WarnCircular();
                return evaluated;
            }
            EvaluateOnly(*cell, view, &index.parsed[d]);
            ++evaluated;
            // The evaluated formula's dependents are walked next, depth first, whether or not its
            // value changed.
            if (const auto* deps = index.formulaDependents[d])
                stack.push_back({ deps, 0 });
        }
    }
    return evaluated;
}

// Depth-first walk over the dependents graph. Each reached formula is
// appended after every formula reached from it, so the reversed list is an
// order in which each formula comes after all it depends on. A formula met
// again while still open closes a cycle; the walk stops there.
class DependentsWalk {
public:
    // Every formula starts as kNew and the states persist across From calls, so a formula finished
    // from one start is not walked again from the next.
    explicit DependentsWalk(const FormulaIndex& index)
        : index_(index)
        , state_(index.formulas.size(), kNew)
    {
    }

    // Walks from formula `node`, or from a changed plain cell (node < 0)
    // whose dependents are `deps`. False when a cycle was found.
    bool From(int node, const std::vector<int>* deps)
    {
        std::vector<Frame> stack;
        if (node >= 0) {
            // A formula already reached from an earlier start counts as success without a second
            // walk.
            if (state_[static_cast<std::size_t>(node)] != kNew)
                return true;
            state_[static_cast<std::size_t>(node)] = kOpen;
        }
        stack.push_back({ node, deps, 0 });
        while (!stack.empty()) {
            Frame& top = stack.back();
            // A node is marked done and appended only after all its dependents, which puts it
            // after them in the postorder.
            if (!top.deps || top.next >= top.deps->size()) {
                if (top.node >= 0) {
                    state_[static_cast<std::size_t>(top.node)] = kDone;
                    postorder_.push_back(top.node);
                }
                stack.pop_back();
                continue;
            }
            const int d = (*top.deps)[top.next++];
            uint8_t& s = state_[static_cast<std::size_t>(d)];
            // A formula still on the stack means a cycle; the walk stops at once, leaving the
            // states and the postorder incomplete, and the callers do not use them after that.
            if (s == kOpen)
                return false;
            if (s == kDone)
                continue;
            s = kOpen;
            stack.push_back({ d, index_.formulaDependents[static_cast<std::size_t>(d)], 0 });
        }
        return true;
    }

    // True for every formula opened or finished by any From call.
    bool Reached(int node) const { return state_[static_cast<std::size_t>(node)] != kNew; }
    const std::vector<int>& PostOrder() const { return postorder_; }

private:
    enum : uint8_t { kNew = 0, kOpen = 1, kDone = 2 };
    struct Frame {
        int node; // -1: a changed plain cell
        const std::vector<int>* deps;
        std::size_t next;
    };
    const FormulaIndex& index_;
    std::vector<uint8_t> state_;
    std::vector<int> postorder_;
};

// The formulas reached from the changed cells, each after all the reached
// formulas it depends on. False when the reached formulas form a cycle.
bool OrderReached(const FormulaIndex& index, const std::vector<CTableCell*>& changed, std::vector<int>& order)
{
    // With B1 = A1*2 and C1 = B1+A1, a change to A1 gives the dependents B1 and C1; the walk
    // finishes C1, then B1, and the reversed postorder evaluates B1 before C1, each once.
    DependentsWalk walk(index);
    for (CTableCell* start : changed) {
        if (const auto* deps = index.DependentsOf(*start); deps && !walk.From(-1, deps))
            return false;
    }
    // A changed formula cell that the walk reached again closes a cycle.
    for (CTableCell* start : changed) {
        auto it = index.order.find(start);
        if (it != index.order.end() && walk.Reached(it->second))
            return false;
    }
    // Reversing the postorder puts each formula after everything it depends on.
    order.assign(walk.PostOrder().rbegin(), walk.PostOrder().rend());
    return true;
}

} // namespace

// ---------------------------------------------------------------- operations

bool EvaluateCell(CTableCell& cell, ViewContext* view, bool notify)
{
    if (cell.Attributes().formula.empty())
        return false;
    RecalcAction action;
    const bool ok = EvaluateOnly(cell, view);
    if (notify)
        CellChanged(cell, view);
    return ok;
}

int CellsChanged(const std::vector<CTableCell*>& cells, ViewContext* view)
{
    // The index is that of the first cell's document, and every other cell is looked up in it.
    if (g_held || cells.empty() || !cells.front()->Table())
        return 0;
    RecalcAction action;
    // The notice starts with the changed cells themselves, so their readers refresh even when no
    // formula names them.
    ReaderNotice notice(cells, view);
    FormulaIndex& index = IndexFor(cells.front()->Table());
    std::vector<int> order;
    // On a cycle no ordered pass runs: only the chain evaluates, and its count is returned.
    if (!OrderReached(index, cells, order))
        return RunChain(index, cells, view);
    // The changed cells are not evaluated themselves; only the formulas reached from them are,
    // each once.
    for (int i : order)
        EvaluateOnly(*index.formulas[static_cast<std::size_t>(i)], view, &index.parsed[static_cast<std::size_t>(i)]);
    return static_cast<int>(order.size());
}

// Unlike CellsChanged, the walk starts at each given formula cell itself, so it is evaluated along
// with everything depending on it; cells without an indexed formula are skipped.
int RecalculateFormulas(const std::vector<CTableCell*>& cells, ViewContext* view)
{
    if (g_held || cells.empty() || !cells.front()->Table())
        return 0;
    RecalcAction action;
    ReaderNotice notice({}, view);
    FormulaIndex& index = IndexFor(cells.front()->Table());
    DependentsWalk walk(index);
    bool cycle = false;
    std::vector<CTableCell*> starts;
    for (CTableCell* start : cells) {
        auto it = index.order.find(start);
        if (it == index.order.end())
            continue;
        starts.push_back(start);
        // After the first cycle no further walks run; the states the failed walk left behind are
        // not used.
        if (!cycle && !walk.From(it->second, index.formulaDependents[static_cast<std::size_t>(it->second)]))
            cycle = true;
    }
    if (cycle) {
        // A circular reference runs as the chain it is.
        for (CTableCell* start : starts)
            EvaluateOnly(*start, view);
        // The count is the starts plus the chain's evaluations; each start is evaluated without
        // the cached tree, so its text is parsed again.
        return static_cast<int>(starts.size()) + RunChain(index, starts, view);
    }
    const std::vector<int>& postorder = walk.PostOrder();
    for (auto it = postorder.rbegin(); it != postorder.rend(); ++it)
        EvaluateOnly(*index.formulas[static_cast<std::size_t>(*it)], view, &index.parsed[static_cast<std::size_t>(*it)]);
    return static_cast<int>(postorder.size());
}

int CellChanged(CTableCell& cell, ViewContext* view)
{
    return CellsChanged({ &cell }, view);
}

void SetCellFormula(CTableCell& cell, std::string_view formula, ViewContext* view)
{
    // Blanks are trimmed and a missing '=' is added, so " A1+1 " is stored as "=A1+1"; blank text
    // clears the formula.
    std::string text(TrimBlanks(formula));
    if (!text.empty() && text.front() != '=')
        text.insert(text.begin(), '=');
    cell.MutableAttributes().formula = text;
    // Adding, changing or clearing a formula changes which cells depend on which, so the index
    // must be built again.
    TouchTableStructure();
    if (!text.empty()) {
        // The outer action makes EvaluateCell and the CellsChanged it calls share one evaluation
        // count and one warning.
        RecalcAction action;
        EvaluateCell(cell, view, true);
    }
}

std::vector<CTableCell*> PrecedentList(const CTableCell& cell)
{
    // Parses the formula afresh instead of using the index, and keeps only cells of the formula's
    // own table, each once, in the order the tree names them; positions with no cell are left out.
    std::vector<CTableCell*> list;
    CTableFrame* table = cell.Table();
    if (!table || cell.Attributes().formula.empty())
        return list;
    const ParseOutcome parsed = ParseFormula(FormulaBody(cell.Attributes().formula));
    std::unordered_set<const CTableCell*> seen;
    ForEachReference(parsed.tree, DocumentOf(table), table, [&](const PositionRef& p) {
        if (p.table != table)
            return;
        CTableCell* c = table->CellAt(p.row, p.column);
        if (c && seen.insert(c).second)
            list.push_back(c);
    });
    return list;
}

std::string PrecedentNames(const CTableCell& cell)
{
    std::string names;
    for (const CTableCell* c : PrecedentList(cell))
        names += GetCellName(*c, 0) + "|";
    return names;
}

int RecalculateDocument(CMirelData& doc, ViewContext* view)
{
    // Any table of the document serves only to select the document's index; a document without
    // tables recalculates nothing.
    CTableFrame* any = nullptr;
    ForEachTable(doc, [&](CTableFrame& t) {
        if (!any)
            any = &t;
    });
    if (!any)
        return 0;
    RecalcAction action;
    FormulaIndex& index = IndexFor(any);
    // Every formula in dependency order: a depth-first walk from each
    // formula in document order, a formula after those it depends on. The
    // walk runs over precedents, found by reversing the index once.
    const int n = static_cast<int>(index.formulas.size());
    std::vector<std::vector<int>> precedents(static_cast<std::size_t>(n));
    // When the cell at a position is a formula, every formula naming that position gets it as a
    // precedent; positions holding plain cells add nothing.
    for (const auto& [key, deps] : index.dependents) {
        const CTableCell* cell = key.table->CellAt(key.row, key.column);
        auto it = cell ? index.order.find(cell) : index.order.end();
        if (it == index.order.end())
            continue;
        for (int d : deps)
            precedents[static_cast<std::size_t>(d)].push_back(it->second);
    }
    std::vector<uint8_t> state(static_cast<std::size_t>(n), 0);
    std::vector<int> order;
    bool cycle = false;
    // The walk goes over precedents, so each formula is appended after those it depends on and the
    // order needs no reversing: with formulas B1 = A1*2 and C1 = B1+1, C1's walk appends B1 first,
    // then C1.
    for (int i = 0; i < n; ++i) {
        if (state[static_cast<std::size_t>(i)])
            continue;
        std::vector<std::pair<int, std::size_t>> stack { { i, 0 } };
        state[static_cast<std::size_t>(i)] = 1;
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            const auto& pre = precedents[static_cast<std::size_t>(node)];
            if (next >= pre.size()) {
                state[static_cast<std::size_t>(node)] = 2;
                order.push_back(node);
                stack.pop_back();
                continue;
            }
            const int p = pre[next++];
            // A precedent that is still open closes a cycle; it is noted but the walk goes on, so
            // every formula still appears in the order exactly once.
            if (state[static_cast<std::size_t>(p)] == 1)
                cycle = true;
            if (state[static_cast<std::size_t>(p)] == 0) {
                state[static_cast<std::size_t>(p)] = 1;
                stack.push_back({ p, 0 });
            }
        }
    }
    // A cycle is evaluated once in walk order, not as a chain, and warned about afterwards.
    for (int i : order)
        EvaluateOnly(*index.formulas[static_cast<std::size_t>(i)], view, &index.parsed[static_cast<std::size_t>(i)]);
    if (cycle)
        WarnCircular();
    // Readers are refreshed for the whole document rather than per changed cell.
    RefreshDocumentReaders(doc, view);
    // The count is every indexed formula of the document.
    return static_cast<int>(order.size());
}

std::vector<CTableCell*> FormulasReferringTo(CTableFrame& table)
{
    std::vector<CTableCell*> cells;
    FormulaIndex& index = IndexFor(&table);
    auto it = index.referring.find(&table);
    if (it == index.referring.end())
        return cells;
    cells.reserve(it->second.size());
    for (int i : it->second)
        cells.push_back(index.formulas[static_cast<std::size_t>(i)]);
    return cells;
}

// Watches nest: the newest receives the Before calls until it ends and restores the one it
// covered.
EvaluationWatch::EvaluationWatch(std::function<void(CTableCell&)> before)
    : before_(std::move(before))
    , outer_(g_watch)
{
    g_watch = this;
}
EvaluationWatch::~EvaluationWatch()
{
    g_watch = outer_;
}

int IndexedFormulaCount(CMirelData& doc)
{
    // Builds the document's index if needed; a document without tables gives 0.
    CTableFrame* any = nullptr;
    ForEachTable(doc, [&](CTableFrame& t) {
        if (!any)
            any = &t;
    });
    return any ? static_cast<int>(IndexFor(any).formulas.size()) : 0;
}

} // namespace mirel
