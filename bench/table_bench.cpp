// Tables of formatted numbers: a document of 200 pages, each holding a
// 40 x 8 table (64,000 cells), opened, laid out, saved and drawn, with the
// installed fonts.
//
//   table_bench
//   table_bench --benchmark_filter=Draw
//
// Targets (measured, not asserted): open, lay out and save at 100 MB/s or
// better (file bytes per second); one page drawn into an image under 10 ms;
// a digit typed into a cell of the last page under 1 ms (median).
#include "bench_app.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "render/page_renderer.h"
#include "surface/draw_surface.h"
#include "table/cell_attributes.h"
#include "table/table_classes.h"
#include "text/text_edit.h"
#include "text/text_flow.h"

#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace mirel;

namespace {

constexpr int kPages = 200;
constexpr int kRows = 40;
constexpr int kColumns = 8;

// A number as an accountant types it: up to six digits, two decimals now
// and then, a minus sign in one cell of seven.
std::string Number(int page, int row, int column)
{
    const unsigned v = static_cast<unsigned>(page * 7919 + row * 104729 + column * 1299709) % 999999u;
    std::string s = std::to_string(v);
    if ((row + column) % 3 == 0)
        s.append(".").append(std::to_string(v % 100));
    if ((page + row * column) % 7 == 0)
        s.insert(0, 1, '-');
    return s;
}

std::unique_ptr<CMirelData> BuildDocument()
{
    auto doc = std::make_unique<CMirelData>();
    CWorkForm& wf = *doc->GetWorkForm(0);
    for (int p = 0; p < kPages; ++p) {
        CTablePage* page = p == 0 ? wf.GetPage(0) : wf.AddPage();
        std::unique_ptr<CTableFrame> t
            = CTableFrame::Create(kRows, kColumns, { 200, 200, 200 + kColumns * 212, 200 + kRows * 60 });
        t->tableNumber = static_cast<uint16_t>(p + 1);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                CTableCell& cell = *t->CellAt(r, c);
                if (c == 0) {
                    cell.ReplaceText(nullptr, std::to_string(p * kRows + r + 1));
                    continue;
                }
                cell.ReplaceText(nullptr, Number(p, r, c));
                if (c == kColumns - 1)
                    cell.SetFormat(nullptr, std::make_unique<CAttrib_Money>(1, 2, 3));
                else
                    cell.SetFormat(nullptr, std::make_unique<CAttrib_Amount>(1, 2, 1));
            }
        }
        page->AddObject(std::move(t));
    }
    wf.objectCounter = kPages;
    return doc;
}

struct Shared {
    std::unique_ptr<CMirelData> doc = BuildDocument();
    std::string bytes = NativeBytes(*doc);
};

Shared& Data()
{
    static Shared shared;
    return shared;
}

void Throughput(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["cells"] = kPages * kRows * kColumns;
}

void BM_Open(benchmark::State& state)
{
    const std::string& bytes = Data().bytes;
    for (auto _ : state) {
        auto doc = std::make_unique<CMirelData>();
        if (!ReadNativeBytes(bytes, *doc).ok())
            state.SkipWithError("the document did not read back");
        benchmark::DoNotOptimize(doc.get());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    Throughput(state, bytes.size());
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Every cell of the document laid out again (as after a change of font of
// the whole document), cell by cell.
void BM_LayOut(benchmark::State& state)
{
    CMirelData& doc = *Data().doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    for (auto _ : state) {
        state.PauseTiming();
        for (int p = 0; p < wf.PageCount(); ++p)
            for (const auto& obj : wf.GetPage(p)->Objects())
                if (auto* t = DynamicCast<CTableFrame>(obj.get()))
                    for (int i = 0; i < t->CellCount(); ++i)
                        t->GetCell(i)->SetNeedsLayout(true);
        state.ResumeTiming();
        LayoutPendingText(doc);
    }
    Throughput(state, Data().bytes.size());
}
BENCHMARK(BM_LayOut)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Save(benchmark::State& state)
{
    CMirelData& doc = *Data().doc;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        WriteNativeStream(doc, [&bytes](std::string_view block) {
            bytes += block.size();
            benchmark::DoNotOptimize(block.data());
        });
    }
    Throughput(state, bytes);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// One page (a table of 320 formatted numbers) drawn into an image as the
// screen shows it; the median and the slowest draw are reported.
void BM_DrawPage(benchmark::State& state)
{
    const CWorkForm& wf = *Data().doc->GetWorkForm(0);
    const int dpi = static_cast<int>(state.range(0));
    std::vector<double> ms;
    QImage image;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        image = RenderPageImage(wf, kPages / 2, dpi);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        benchmark::DoNotOptimize(image.constBits());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_DrawPage)->Arg(96)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(30);

// A digit typed at the end of a cell on the last page, as the text tool
// types it: inserted through the cell's text flow and laid out (the cell
// alone); then taken out again, untimed. Median and slowest in microseconds.
void BM_TypeDigit(benchmark::State& state)
{
    CWorkForm& wf = *Data().doc->GetWorkForm(0);
    CTableFrame* table = nullptr;
    for (const auto& obj : wf.GetPage(wf.PageCount() - 1)->Objects())
        if (auto* t = DynamicCast<CTableFrame>(obj.get()))
            table = t;
    if (!table) {
        state.SkipWithError("no table on the last page");
        return;
    }
    CTableCell& cell = *table->CellAt(kRows / 2, 3);
    static constexpr char kDigit[] = { '7', 0 };
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TextFlow flow(cell);
        const int at = flow.Length();
        const SentenceAttributes attrs = flow.Runs(at - 2, at).back().attrs;
        const int end = flow.Insert(at, std::string_view(kDigit, 2), attrs);
        flow.Relayout(nullptr);
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        flow.Delete(at, end);
        flow.Relayout(nullptr);
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["max_us"] = us.back();
}
BENCHMARK(BM_TypeDigit)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks(argc, argv);
}
