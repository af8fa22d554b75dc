// Thousands of random structure changes (rows and columns inserted and
// deleted, cells merged and split, lines cut and moved, rows sorted) and
// cell writes on a table that formulas of its own, of another table and of
// another work form refer to. Every cell holds a value of its own, so a
// reference is checked by the cell it reaches: after each change every
// reference reaches the cell it reached before (the merged cell for a
// swallowed one), or is "#REF!" when that cell was deleted; a range still
// covers the cells it covered that are left; every shown value is what
// evaluating its formula gives now; and sometimes undo and redo give back
// the exact bytes.
#include "persist/native_file.h"
#include "platform/prompt.h"
#include "table/expression.h"
#include "table/formula/cell_names.h"
#include "table/formula/recalc.h"
#include "table/table_sort.h"
#include "table/table_structure.h"
#include "table_support.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <regex>
#include <set>

namespace mirel::test {
namespace {

// One reference of a tracked formula, in the order of its text.
struct Tracked {
    bool range = false;
    CTableCell* cell = nullptr; // null: deleted, the text must say #REF!
    std::set<CTableCell*> cells; // a range's cells
    std::set<CTableCell*> touching; // the cells with a part in the range's area, before a change
};

class RandomStructureTest : public TableTest {
protected:
    void Build()
    {
        tracked.clear();
        doc.ResetDocument();
        t1 = AddTable(doc, 6, 5);
        t1->SetName(Gbk("表格1"));
        t2 = AddTable(doc, 3, 3, 200, 2000);
        t2->SetName(Gbk("表格2"));
        doc.AddWorkForm(doc.CreateWorkForm(doc.NextWorkFormId(), Gbk("工作表2")));
        std::unique_ptr<CTableFrame> made = CTableFrame::Create(2, 2, { 0, 0, 400, 160 });
        made->SetName(Gbk("表格3"));
        t3 = static_cast<CTableFrame*>(doc.GetWorkForm(1)->GetPage(0)->AddObject(std::move(made)));
        sheet = Utf8(doc.GetWorkForm(0)->name);
        for (int i = 0; i < t1->CellCount(); ++i)
            Mark(t1->GetCell(i));
        for (int k = 0; k < 3; ++k)
            NewOwnFormula();
        for (CTableFrame* t : { t2, t3 })
            for (int i = 0; i < t->CellCount(); ++i)
                NewOuterFormula(t->GetCell(i));
    }

    int Random(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng); }

    void Mark(CTableCell* cell)
    {
        SetText(*cell, std::to_string(++marker));
        RecalcAction action;
        CellChanged(*cell, nullptr);
    }

    bool Referenced(const CTableCell* cell) const
    {
        for (const auto& [f, refs] : tracked)
            for (const Tracked& r : refs)
                if (r.cell == cell || r.cells.count(const_cast<CTableCell*>(cell)))
                    return true;
        return false;
    }

    CTableCell* AnyCell(bool withoutFormula)
    {
        for (int tries = 0; tries < 20; ++tries) {
            CTableCell* c = t1->GetCell(Random(t1->CellCount()));
            if (!withoutFormula || c->Attributes().formula.empty())
                return c;
        }
        return nullptr;
    }

    std::string Name(const CTableCell* c) const { return GetCellName(*c, 0); }

    // A formula of table 1 over two of its cells without formulas (so that
    // no cycle can form).
    void NewOwnFormula()
    {
        CTableCell* at = AnyCell(true);
        CTableCell* a = AnyCell(true);
        CTableCell* b = AnyCell(true);
        if (!at || !a || !b || at == a || at == b || Referenced(at))
            return;
        tracked[at] = { { false, a, {} }, { false, b, {} } };
        SetCellFormula(*at, "=" + Name(a) + "+" + Name(b) + "*2", nullptr);
    }

    // A formula of another table over two cells and a range of table 1.
    void NewOuterFormula(CTableCell* at)
    {
        CTableCell* a = AnyCell(false);
        CTableCell* b = AnyCell(false);
        const GridIndex p = t1->IndexOfCell(AnyCell(false));
        const GridIndex q = t1->IndexOfCell(AnyCell(false));
        const CellName lo { std::min(p.row, q.row), std::min(p.column, q.column) };
        const CellName hi { std::max(p.row, q.row), std::max(p.column, q.column) };
        const std::string prefix = at->Table() == t3 ? "[" + sheet + "@表格1@" : "[表格1@";
        const std::string formula = "=" + prefix + Name(a) + "]-" + prefix + Name(b) + "]+SUM(" + prefix
            + CellNameOf(lo.row, lo.column) + "]:" + prefix + CellNameOf(hi.row, hi.column) + "])";
        tracked[at] = { { false, a, {} }, { false, b, {} }, { true, nullptr, RangeCells(lo, hi) } };
        SetCellFormula(*at, Gbk(formula), nullptr);
    }

    std::set<CTableCell*> RangeCells(CellName lo, CellName hi) const
    {
        std::set<CTableCell*> cells;
        for (int r = lo.row; r <= hi.row; ++r)
            for (int c = lo.column; c <= hi.column; ++c)
                if (CTableCell* cell = t1->CellAt(r, c))
                    cells.insert(cell);
        return cells;
    }

    // Before a change: the cells having a part in each range's area (a
    // merged cell starting left of a range may come to start inside it).
    void NoteTouching()
    {
        rectsBefore.clear();
        for (int i = 0; i < t1->CellCount(); ++i)
            rectsBefore[t1->GetCell(i)] = t1->GetCell(i)->GetRect();
        auto line = [&](bool rows, int i) {
            const int count = rows ? t1->RowCount() : t1->ColumnCount();
            if (i >= count)
                return rows ? t1->GetRect().Height() : t1->GetRect().Width();
            return rows ? t1->GetRowAt(i)->GetTop() : t1->GetColumnAt(i)->GetLeft();
        };
        for (auto& [f, refs] : tracked)
            for (Tracked& r : refs) {
                r.touching.clear();
                // A range over positions a merged cell covers names no cell
                // of its own, yet the merged cell lies in its area.
                if (!r.range)
                    continue;
                const std::string formula = Utf8(f->Attributes().formula);
                Rect area { 1 << 30, 1 << 30, -1, -1 };
                for (const Token& tok : Tokens(formula))
                    if (tok.range && !tok.error) {
                        area = { line(false, std::min(tok.a.column, tok.b.column)), line(true, std::min(tok.a.row, tok.b.row)),
                            line(false, std::max(tok.a.column, tok.b.column) + 1),
                            line(true, std::max(tok.a.row, tok.b.row) + 1) };
                    }
                for (int i = 0; i < t1->CellCount(); ++i) {
                    CTableCell* c = t1->GetCell(i);
                    const Rect cr = c->GetRect();
                    if (cr.left < area.right && cr.right > area.left && cr.top < area.bottom && cr.bottom > area.top)
                        r.touching.insert(c);
                }
            }
    }

    // The references of a formula in order: a cell, a range or #REF!.
    struct Token {
        bool error = false;
        bool range = false;
        CellName a, b;
    };
    static std::vector<Token> Tokens(const std::string& utf8)
    {
        static const std::regex pattern(R"((#REF!)|\[([^\]]*)\](:\[([^\]]*)\])?|([A-Z]{1,2}[0-9]+))");
        std::vector<Token> tokens;
        auto cellOf = [](const std::string& inside) {
            const std::size_t at = inside.rfind('@');
            return *ParseCellName(at == std::string::npos ? inside : inside.substr(at + 1));
        };
        for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), pattern); it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            Token t;
            if (m[1].matched) {
                t.error = true;
            } else if (m[2].matched) {
                t.a = cellOf(m[2].str());
                t.range = m[3].matched;
                t.b = t.range ? cellOf(m[4].str()) : t.a;
            } else {
                t.a = t.b = *ParseCellName(m[5].str());
            }
            tokens.push_back(t);
        }
        return tokens;
    }

    // Checks every tracked formula against the change; `swallowedInto`
    // receives the cells a merge took out; `before` all cells of table 1
    // before the change; `sorted` leaves ranges unchecked (they keep their
    // rows).
    void CheckReferences(const std::string& step, CTableCell* swallowedInto, const std::set<CTableCell*>& before, bool sorted)
    {
        for (auto it = tracked.begin(); it != tracked.end();) {
            CTableCell* f = it->first;
            if (!f->Table()) { // the formula's own cell was deleted
                it = tracked.erase(it);
                continue;
            }
            const std::string formula = Utf8(f->Attributes().formula);
            const std::vector<Token> tokens = Tokens(formula);
            ASSERT_EQ(tokens.size(), it->second.size()) << step << " " << formula;
            for (std::size_t k = 0; k < tokens.size(); ++k) {
                Tracked& ref = it->second[k];
                const Token& tok = tokens[k];
                if (!ref.range) {
                    if (ref.cell && !ref.cell->Table())
                        ref.cell = swallowedInto;
                    if (!ref.cell) {
                        ASSERT_TRUE(tok.error) << step << " " << formula << " #" << k;
                        continue;
                    }
                    ASSERT_FALSE(tok.error) << step << " " << formula << " #" << k;
                    ASSERT_EQ(t1->CellAt(tok.a.row, tok.a.column), ref.cell)
                        << step << " " << formula << " #" << k << " at " << Name(ref.cell);
                    continue;
                }
                std::set<CTableCell*> now;
                if (!tok.error)
                    now = RangeCells({ std::min(tok.a.row, tok.b.row), std::min(tok.a.column, tok.b.column) },
                        { std::max(tok.a.row, tok.b.row), std::max(tok.a.column, tok.b.column) });
                if (!sorted) {
                    for (CTableCell* c : ref.cells) {
                        // A merged cell cut by a deletion may keep only a
                        // part outside the range.
                        const Rect was = rectsBefore.at(c);
                        if (c->Table() == t1 && was.Width() == c->GetRect().Width() && was.Height() == c->GetRect().Height()) {
                            ASSERT_TRUE(now.count(c)) << step << " " << formula << " lost " << Name(c);
                        }
                    }
                    for (CTableCell* c : now)
                        ASSERT_TRUE(ref.cells.count(c) || ref.touching.count(c) || !before.count(c) || c == swallowedInto)
                            << step << " " << formula << " gained " << Name(c);
                }
                ref.cells = std::move(now);
            }
            ++it;
        }
    }

    // Every formula of the document shows what it evaluates to now.
    void CheckValues(int step)
    {
        for (CTableFrame* t : { t1, t2, t3 })
            for (int i = 0; i < t->CellCount(); ++i) {
                CTableCell* cell = t->GetCell(i);
                const std::string& formula = cell->Attributes().formula;
                if (formula.empty())
                    continue;
                CExpression e;
                e.quiet = true;
                e.SetContext(&doc, nullptr, t, cell);
                FormulaValue v;
                const std::string fresh = e.Evaluate(std::string_view(formula).substr(1), v) ? v.ShownText() : "";
                ASSERT_EQ(cell->PlainText(), fresh) << step << " " << Utf8(formula);
            }
    }

    // One random change; returns what it was.
    std::string Change(TableEdit& edit, CTableCell*& swallowedInto, bool& sorted)
    {
        const int rows = t1->RowCount(), columns = t1->ColumnCount();
        CTableCell* some = t1->GetCell(Random(t1->CellCount()));
        const GridIndex at = t1->IndexOfCell(some);
        switch (Random(12)) {
        case 0:
        case 1:
            if (rows < 12)
                return InsertRowAfter(*t1, edit, nullptr, Random(rows)) ? "insert row" : "";
            [[fallthrough]];
        case 2:
            return rows > 2 && DeleteRow(*t1, edit, nullptr, Random(rows), 0) ? "delete row" : "";
        case 3:
            if (columns < 8)
                return InsertColumnAfter(*t1, edit, nullptr, Random(columns)) ? "insert column" : "";
            [[fallthrough]];
        case 4:
            return columns > 2 && DeleteColumn(*t1, edit, nullptr, 0, Random(columns)) ? "delete column" : "";
        case 5: {
            t1->SelectCell(some);
            if (CTableCell* next = t1->CellAt(at.row + Random(2), at.column + 1 - Random(2)); next && next != some)
                t1->ToggleCell(next);
            std::vector<CTableCell*> cells;
            for (int i = 0; i < t1->CellCount(); ++i)
                cells.push_back(t1->GetCell(i));
            if (!MergeCells(*t1, edit, nullptr))
                return "";
            // A formula cell swallowing a cell a formula names would make
            // a circular reference: not this merge.
            CTableCell* kept = t1->CurrentCell();
            if (!kept->Attributes().formula.empty())
                for (CTableCell* c : cells)
                    if (!c->Table() && Referenced(c)) {
                        edit.Restore(nullptr);
                        edit = TableEdit(t1);
                        return "";
                    }
            swallowedInto = kept;
            return "merge";
        }
        case 6:
            t1->SelectCell(some);
            return SplitCell(*t1, edit, nullptr, 1 + Random(2), 1 + Random(2)) ? "split" : "";
        case 7: {
            const Rect r = t1->GetRect();
            return Random(2) ? (SplitCellsAlongHorizontal(*t1, edit, nullptr, 13 + Random(r.Height() - 26), 0,
                                    Random(r.Width()))
                                       ? "cut across"
                                       : "")
                             : (SplitCellsAlongVertical(*t1, edit, nullptr, 14 + Random(r.Width() - 28), 0,
                                    Random(r.Height()))
                                       ? "cut down"
                                       : "");
        }
        case 8:
            if (columns > 1 && MoveColumnLineSegment(*t1, edit, nullptr, t1->GetColumnAt(1 + Random(columns - 1))->GetLeft(),
                    some->GetTop(), some->GetBottom() - 1, Random(2) ? 40 : -40))
                return "move line";
            return "";
        case 9:
        case 10: {
            sorted = true;
            const int first = Random(rows), last = Random(rows);
            return SortRows(*t1, nullptr, first, last, { { Random(columns), Random(2) == 0 } }, true, true, edit) == 0
                    && !edit.Empty()
                ? "sort"
                : "";
        }
        default:
            return EqualizeRowHeights(*t1, edit, nullptr) ? "equal heights" : "";
        }
    }

    std::mt19937 rng { 20261214 };
    int marker = 0;
    std::string sheet;
    CTableFrame* t1 = nullptr;
    CTableFrame* t2 = nullptr;
    CTableFrame* t3 = nullptr;
    std::map<CTableCell*, std::vector<Tracked>> tracked;
    std::map<CTableCell*, Rect> rectsBefore;
    ScriptedPrompt prompt;
    ScopedPrompt promptScope { prompt };
};

TEST_F(RandomStructureTest, ReferencesFollowAndValuesStayCurrent)
{
#if defined(__SANITIZE_ADDRESS__)
    const int steps = 400;
#else
    const int steps = 2000;
#endif
    int changes = 0;
    for (int step = 0; step < steps; ++step) {
        if (step % 100 == 0)
            Build();
        const int kind = Random(10);
        if (kind == 0) {
            if (CTableCell* c = AnyCell(true))
                Mark(c);
        } else if (kind == 1) {
            if (CTableCell* c = AnyCell(true)) {
                c->ClearCell(nullptr);
                RecalcAction action;
                CellChanged(*c, nullptr);
            }
        } else if (kind == 2) {
            NewOwnFormula();
            NewOuterFormula(t2->GetCell(Random(t2->CellCount())));
        } else {
            std::set<CTableCell*> before;
            for (int i = 0; i < t1->CellCount(); ++i)
                before.insert(t1->GetCell(i));
            const std::string beforeBytes = step % 7 == 0 ? NativeBytes(doc) : std::string();
            NoteTouching();
            TableEdit edit(t1);
            CTableCell* swallowedInto = nullptr;
            bool sorted = false;
            const std::string what = Change(edit, swallowedInto, sorted);
            if (what.empty()) {
                ASSERT_TRUE(edit.Empty()) << step;
                continue;
            }
            ++changes;
            CheckReferences(std::to_string(step) + " " + what, swallowedInto, before, sorted);
            if (HasFatalFailure())
                return;
            if (!beforeBytes.empty()) {
                const std::string after = NativeBytes(doc);
                TableEdit redo = edit.Restore(nullptr);
                ASSERT_EQ(FirstDifference(beforeBytes, NativeBytes(doc)), "") << step << " undo " << what;
                edit = redo.Restore(nullptr);
                ASSERT_EQ(FirstDifference(after, NativeBytes(doc)), "") << step << " redo " << what;
            }
            // New cells get values of their own.
            for (int i = 0; i < t1->CellCount(); ++i)
                if (!before.count(t1->GetCell(i)))
                    Mark(t1->GetCell(i));
        }
        CheckValues(step);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(changes, steps / 3);
}

} // namespace
} // namespace mirel::test
