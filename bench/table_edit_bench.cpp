// The structure operations on a 60 x 10 table of numbers: a row inserted
// and deleted, a 3 x 3 block merged, a cell split into 2 x 3, each with its
// undo and redo; an appearance format applied.
//
//   table_edit_bench
//
// Targets (measured, not asserted): each operation, undo and redo under
// 2 ms; a format under 5 ms. Each figure is the time of that one phase
// (manual timing); the CPU time column is the process's CPU time over the
// whole iteration, all phases.
#include "bench_app.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_formats.h"
#include "table/table_structure.h"
#include "text/text_layout.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

using namespace mirel;

namespace {

constexpr int kRows = 60;
constexpr int kColumns = 10;

struct Fixture {
    CMirelData doc;
    CTableFrame* table = nullptr;
    Fixture()
    {
        CTablePage* page = doc.GetWorkForm(0)->GetPage(0);
        table = static_cast<CTableFrame*>(page->AddObject(
            CTableFrame::Create(kRows, kColumns, { 100, 100, 100 + kColumns * 200, 100 + kRows * 80 })));
        for (int i = 0; i < table->CellCount(); ++i) {
            CTableCell* cell = table->GetCell(i);
            cell->ReplaceText(nullptr, std::to_string(i * 37 % 100000) + ".25");
            LayoutText(*cell, nullptr, true);
        }
    }
};

enum Phase { kDo, kUndo, kRedo };

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Each iteration does the operation, undoes it, redoes it and undoes it
// again (so the table is as before); the phase asked for is timed.
void Run(benchmark::State& state, Phase phase, const std::function<void(CTableFrame&)>& prepare,
    const std::function<bool(CTableFrame&, TableEdit&)>& op)
{
    Fixture f;
    for (auto _ : state) {
        prepare(*f.table);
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

void SelectBlock(CTableFrame& t, int r0, int c0, int r1, int c1)
{
    t.ClearSelection();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            t.ToggleCell(t.CellAt(r, c));
}

void Current(CTableFrame& t)
{
    t.SelectCell(t.CellAt(30, 4));
}

void BM_InsertRow(benchmark::State& state)
{
    Run(state, static_cast<Phase>(state.range(0)), Current,
        [](CTableFrame& t, TableEdit& e) { return InsertRowAfter(t, e, nullptr, 30); });
}
void BM_DeleteRow(benchmark::State& state)
{
    Run(state, static_cast<Phase>(state.range(0)), Current,
        [](CTableFrame& t, TableEdit& e) { return DeleteRow(t, e, nullptr, 30, 4); });
}
void BM_Merge3x3(benchmark::State& state)
{
    Run(
        state, static_cast<Phase>(state.range(0)), [](CTableFrame& t) { SelectBlock(t, 20, 3, 22, 5); },
        [](CTableFrame& t, TableEdit& e) { return MergeCells(t, e, nullptr); });
}
void BM_Split2x3(benchmark::State& state)
{
    Run(state, static_cast<Phase>(state.range(0)), Current,
        [](CTableFrame& t, TableEdit& e) { return SplitCell(t, e, nullptr, 2, 3); });
}
void BM_ApplyFormat(benchmark::State& state)
{
    Run(state, static_cast<Phase>(state.range(0)), Current,
        [](CTableFrame& t, TableEdit& e) { return ApplyTableFormat(t, e, nullptr, 21); });
}

#define PHASES ArgName("do_undo_redo")->Arg(kDo)->Arg(kUndo)->Arg(kRedo)->UseManualTime()->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_InsertRow)->PHASES;
BENCHMARK(BM_DeleteRow)->PHASES;
BENCHMARK(BM_Merge3x3)->PHASES;
BENCHMARK(BM_Split2x3)->PHASES;
BENCHMARK(BM_ApplyFormat)->PHASES;

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks(argc, argv);
}
