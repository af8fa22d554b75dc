// Structure changes of a big table that formulas refer to: a 1000 x 6
// table whose column E holds E = A * B + C on every row and whose last
// row totals column E, a second table of 100 formulas quoting cells of
// the first ([表格1@E500]) and, elsewhere in the document, a third table
// of 2000 formulas that name neither. A row inserted and deleted in the
// middle, each with its undo and redo: the formulas that follow their
// cells are rewritten and evaluated in the same step.
//
//   table_structure_bench
//
// Targets (measured, not asserted): a row inserted or deleted (about 1100
// formulas rewritten and evaluated) under 100 ms, its undo and redo under
// 50 ms; a column inserted (1000 cells cut and laid out) under 200 ms. Each figure is
// the time of that one phase (manual timing).
#include "bench_app.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_structure.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

using namespace mirel;

namespace {

constexpr int kRows = 1000;
constexpr int kColumns = 6;

// Rows 20 high, so that 1000 rows stay within a table's size limit.
CTableFrame* AddTable(CMirelData& doc, int rows, int columns, int top, const char* name)
{
    CTablePage* page = doc.GetWorkForm(0)->GetPage(0);
    auto* t = static_cast<CTableFrame*>(
        page->AddObject(CTableFrame::Create(rows, columns, { 100, top, 100 + columns * 200, top + rows * 20 })));
    t->SetName(name);
    return t;
}

struct Fixture {
    CMirelData doc;
    CTableFrame* table = nullptr;
    Fixture()
    {
        SetRecalculationHeld(true);
        table = AddTable(doc, kRows, kColumns, 100, "T1");
        for (int r = 0; r < kRows - 1; ++r) {
            const std::string n = std::to_string(r + 1);
            for (int c = 0; c < 3; ++c)
                table->CellAt(r, c)->ReplaceText(nullptr, std::to_string((r * 7 + c) % 100));
            table->CellAt(r, 4)->MutableAttributes().formula = "=A" + n + "*B" + n + "+C" + n;
        }
        table->CellAt(kRows - 1, 4)->MutableAttributes().formula = "=SUM(E1:E" + std::to_string(kRows - 1) + ")";
        CTableFrame* quoting = AddTable(doc, 10, 10, 100 + kRows * 20 + 100, "T2");
        for (int i = 0; i < quoting->CellCount(); ++i)
            quoting->GetCell(i)->MutableAttributes().formula = "=[T1@E" + std::to_string(i * 9 + 1) + "]*2";
        CTableFrame* apart = AddTable(doc, 200, 10, 100, "T3");
        for (int i = 0; i < apart->CellCount(); ++i)
            apart->GetCell(i)->MutableAttributes().formula = "=" + std::to_string(i) + "+1";
        SetRecalculationHeld(false);
        TouchTableStructure();
        RecalculateDocument(doc, nullptr);
        table->SelectCell(table->CellAt(kRows / 2, 2));
    }
};

enum Phase { kDo, kUndo, kRedo };

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void Run(benchmark::State& state, Phase phase, const std::function<bool(CTableFrame&, TableEdit&)>& op)
{
    static Fixture f;
    for (auto _ : state) {
        TableEdit edit(f.table);
        const auto t0 = std::chrono::steady_clock::now();
        if (!op(*f.table, edit)) {
            state.SkipWithError("refused");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        TableEdit redo = edit.Restore(nullptr);
        const auto t2 = std::chrono::steady_clock::now();
        TableEdit undo = redo.Restore(nullptr);
        const auto t3 = std::chrono::steady_clock::now();
        undo.Restore(nullptr);
        state.SetIterationTime(phase == kDo ? Seconds(t0, t1) : phase == kUndo ? Seconds(t1, t2) : Seconds(t2, t3));
    }
}

void BM_InsertRowUnderFormulas(benchmark::State& state)
{
    Run(state, static_cast<Phase>(state.range(0)),
        [](CTableFrame& t, TableEdit& e) { return InsertRowAfter(t, e, nullptr, kRows / 2); });
}
void BM_DeleteRowUnderFormulas(benchmark::State& state)
{
    Run(state, static_cast<Phase>(state.range(0)),
        [](CTableFrame& t, TableEdit& e) { return DeleteRow(t, e, nullptr, kRows / 2, 2); });
}
void BM_InsertColumnUnderFormulas(benchmark::State& state)
{
    Run(state, static_cast<Phase>(state.range(0)),
        [](CTableFrame& t, TableEdit& e) { return InsertColumnAfter(t, e, nullptr, 0); });
}

#define PHASES ArgName("do_undo_redo")->Arg(kDo)->Arg(kUndo)->Arg(kRedo)->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_InsertRowUnderFormulas)->PHASES;
BENCHMARK(BM_DeleteRowUnderFormulas)->PHASES;
BENCHMARK(BM_InsertColumnUnderFormulas)->PHASES;

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks(argc, argv);
}
