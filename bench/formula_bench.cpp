// Recalculation through the index of dependents, and sorting.
//
// The document: 50 pages, each holding a 40 x 8 table; columns C to G of
// every row are formulas (10,000 in all): C = A*B, D = C+B, E the row total
// SUM(A:D) times the rate in H1 of the first table ([TAB1@H1]), F = E*0.1,
// G a running total down the column (G(r) = G(r-1)+F(r)).
//
//   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMIREL_TESTS=OFF -DMIREL_BENCH=ON
//   cmake --build build-release --target formula_bench && build-release/bench/formula_bench
//
// Targets (measured, not asserted): a change that 10 formulas depend on
// under 1 ms; the rate every row total depends on under 20 ms; the whole
// document recomputed under 50 ms; a cycle of 10,000 cells stopped at the
// limit under 50 ms; a 1,000-row table sorted under 50 ms.
#include "bench_app.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/prompt.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_sort.h"
#include "text/text_edit.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using namespace mirel;

namespace {

constexpr int kPages = 50;
constexpr int kRows = 40;
constexpr int kColumns = 8;

std::string Name(char column, int row)
{
    return std::string(1, column) + std::to_string(row);
}

struct BudgetDocument {
    CMirelData doc;
    std::vector<CTableFrame*> tables;

    BudgetDocument()
    {
        CWorkForm& wf = *doc.GetWorkForm(0);
        while (wf.PageCount() < kPages)
            wf.AddPage();
        for (int p = 0; p < kPages; ++p) {
            auto t = CTableFrame::Create(kRows, kColumns, { 200, 200, 200 + kColumns * 200, 200 + kRows * 60 });
            t->tableNumber = static_cast<uint16_t>(p + 1);
            auto* table = static_cast<CTableFrame*>(wf.GetPage(p)->AddObject(std::move(t)));
            tables.push_back(table);
            for (int r = 1; r <= kRows; ++r) {
                table->CellAt(r - 1, 0)->ReplaceText(nullptr, std::to_string(r));
                table->CellAt(r - 1, 1)->ReplaceText(nullptr, std::to_string(100 + r));
                auto f = [&](int c) -> std::string& { return table->CellAt(r - 1, c)->MutableAttributes().formula; };
                f(2) = "=" + Name('A', r) + "*" + Name('B', r);
                f(3) = "=" + Name('C', r) + "+" + Name('B', r);
                f(4) = "=SUM(" + Name('A', r) + ":" + Name('D', r) + ")*[TAB1@H1]";
                f(5) = "=" + Name('E', r) + "*0.1";
                f(6) = r == 1 ? "=F1" : "=" + Name('G', r - 1) + "+" + Name('F', r);
            }
            if (p == 0)
                table->CellAt(0, 7)->ReplaceText(nullptr, "1");
        }
        TouchTableStructure();
        RecalculateDocument(doc, nullptr);
    }
};

BudgetDocument& Budget()
{
    static BudgetDocument budget;
    return budget;
}

void BM_ChangeOneCell(benchmark::State& state)
{
    BudgetDocument& b = Budget();
    CTableCell* cell = b.tables[25]->CellAt(34, 1); // B35: C, D, E, F, G of row 35, then G36 … G40
    int value = 0, evaluated = 0;
    for (auto _ : state) {
        cell->ReplaceText(nullptr, std::to_string(1000 + (value++ % 7)));
        RecalcAction action;
        evaluated = CellChanged(*cell, nullptr);
    }
    state.counters["formulas"] = evaluated;
}
BENCHMARK(BM_ChangeOneCell)->Unit(benchmark::kMicrosecond);

void BM_ChangeTheRate(benchmark::State& state)
{
    BudgetDocument& b = Budget();
    CTableCell* rate = b.tables[0]->CellAt(0, 7); // H1 of the first table: every row total
    int value = 0, evaluated = 0;
    for (auto _ : state) {
        rate->ReplaceText(nullptr, value++ % 2 ? "1.05" : "1.1");
        RecalcAction action;
        evaluated = CellChanged(*rate, nullptr);
    }
    state.counters["formulas"] = evaluated;
}
BENCHMARK(BM_ChangeTheRate)->Unit(benchmark::kMillisecond);

void BM_RecomputeDocument(benchmark::State& state)
{
    BudgetDocument& b = Budget();
    int evaluated = 0;
    for (auto _ : state)
        evaluated = RecalculateDocument(b.doc, nullptr);
    state.counters["formulas"] = evaluated;
}
BENCHMARK(BM_RecomputeDocument)->Unit(benchmark::kMillisecond);

void BM_IndexRebuild(benchmark::State& state)
{
    BudgetDocument& b = Budget();
    for (auto _ : state) {
        TouchTableStructure();
        benchmark::DoNotOptimize(IndexedFormulaCount(b.doc));
    }
}
BENCHMARK(BM_IndexRebuild)->Unit(benchmark::kMillisecond);

void BM_CycleStopsAtTheLimit(benchmark::State& state)
{
    // 10,000 cells, each naming the next, the last naming the first.
    CMirelData doc;
    constexpr int rows = 1250;
    auto t = CTableFrame::Create(rows, kColumns, { 0, 0, kColumns * 200, rows * 60 });
    auto* table = static_cast<CTableFrame*>(doc.GetWorkForm(0)->GetPage(0)->AddObject(std::move(t)));
    for (int i = 0; i < rows * kColumns; ++i) {
        const int next = (i + 1) % (rows * kColumns);
        table->CellAt(i / kColumns, i % kColumns)->MutableAttributes().formula = "="
            + std::string(1, static_cast<char>('A' + next % kColumns)) + std::to_string(next / kColumns + 1) + "+1";
    }
    TouchTableStructure();
    ScriptedPrompt prompt;
    prompt.SetRecording(false);
    ScopedPrompt scope(prompt);
    CTableCell* start = table->CellAt(0, 0);
    int evaluations = 0;
    for (auto _ : state) {
        RecalcAction action;
        CellChanged(*start, nullptr);
        evaluations = RecalcAction::Evaluations();
    }
    state.counters["evaluations"] = evaluations;
}
BENCHMARK(BM_CycleStopsAtTheLimit)->Unit(benchmark::kMillisecond);

void BM_SortThousandRows(benchmark::State& state)
{
    CMirelData doc;
    constexpr int rows = 1000;
    auto t = CTableFrame::Create(rows, kColumns, { 0, 0, kColumns * 200, rows * 60 });
    auto* table = static_cast<CTableFrame*>(doc.GetWorkForm(0)->GetPage(0)->AddObject(std::move(t)));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c)
            table->CellAt(r, c)->ReplaceText(nullptr, std::to_string((r * 7919 + c * 104729) % 10007));
    bool ascending = true;
    for (auto _ : state) {
        TableEdit edit(table);
        SortRows(*table, nullptr, 0, rows - 1, { { 2, ascending } }, true, true, edit);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortThousandRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks(argc, argv);
}
