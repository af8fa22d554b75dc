// Text layout speed on a long document: 500 A4 pages of body text (about
// 600,000 characters, Chinese with a fifth Latin, paragraphs of 50 to 400
// characters in several faces and sizes), measured with the installed fonts.
//
//   text_layout_bench                      all measurements
//   text_layout_bench --benchmark_filter=Insert
//
// Targets (measured, not asserted): a full layout under 200 ms; one typed
// character on page 1 laid out again under 1 ms (median); one dense page
// drawn into an image under 2 ms at 96 dpi.
#include "bench_app.h"
#include "corpus.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "render/page_renderer.h"
#include "surface/draw_surface.h"
#include "text/sentence.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace mirel;
using namespace mirel::bench;

namespace {

Corpus& Shared()
{
    static std::unique_ptr<Corpus> corpus = BuildCorpus(600000, true);
    return *corpus;
}

// A column and position on page 1, inside its second paragraph.
std::pair<CTextObj*, TextPosition> PlaceOnPageOne(Corpus& c)
{
    CTextObj* col = c.wf->GetPage(0)->TextColumn(0);
    for (int r = 1; r < col->RowCount(); ++r)
        if (col->GetRow(r)->StartsParagraph())
            return { col, TextPosition { r, 0, 6 } };
    return { col, TextPosition { 0, 0, 2 } };
}

class PageView : public ViewContext {
public:
    explicit PageView(int dpi)
        : dpi_(dpi)
    {
    }
    int ZoomPercent() const override { return 100; }
    int DpiY() const override { return dpi_; }
    Point PageOrigin(const CTablePage*) const override { return {}; }
    void InvalidatePixels(const Rect&) override { }

private:
    int dpi_;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Report(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = Median(ms);
    state.counters["p90_ms"] = ms.empty() ? 0 : ms[ms.size() * 9 / 10];
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
}

// ---------------------------------------------------------------- benchmarks

// The whole body text laid out again from its first row.
void BM_FullLayout(benchmark::State& state)
{
    Corpus& c = Shared();
    for (auto _ : state)
        LayoutBodyText(*c.wf, nullptr, true);
    state.counters["pages"] = c.wf->PageCount();
    state.counters["characters"] = static_cast<double>(c.characters);
    state.counters["paragraphs"] = c.paragraphs;
}
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond)->Iterations(5);

// Import: every paragraph inserted into an empty document, then one layout
// (pages created as the text needs them).
void BM_ImportAndLayout(benchmark::State& state)
{
    for (auto _ : state) {
        auto corpus = BuildCorpus(600000, true);
        benchmark::DoNotOptimize(corpus->wf->PageCount());
        state.PauseTiming();
        corpus.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportAndLayout)->Unit(benchmark::kMillisecond)->Iterations(2);

// One character typed into a paragraph on page 1, then layout; each
// measured insertion is taken out again (not measured).
void BM_InsertCharacterOnPageOne(benchmark::State& state)
{
    Corpus& c = Shared();
    const std::string cell = Utf8ToGbk("字").text;
    std::vector<double> ms;
    for (auto _ : state) {
        auto [col, at] = PlaceOnPageOne(c);
        const auto t0 = std::chrono::steady_clock::now();
        const TextPosition after = InsertCells(*col, at, cell, col->GetRow(at.row)->GetSentence(0)->Attributes());
        LayoutText(*col);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        state.PauseTiming();
        const int offset = col->PositionToOffset(at);
        (void)after;
        DeleteRange(*col, col->OffsetToPosition(offset), col->OffsetToPosition(offset + 2));
        LayoutText(*col);
        state.ResumeTiming();
    }
    Report(state, ms);
}
BENCHMARK(BM_InsertCharacterOnPageOne)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The worst single edit: a paragraph break on page 1 moves every later row
// of the document down (rows are moved, not broken again).
void BM_InsertParagraphBreakOnPageOne(benchmark::State& state)
{
    Corpus& c = Shared();
    std::vector<double> ms;
    int shifted = 0;
    for (auto _ : state) {
        auto [col, at] = PlaceOnPageOne(c);
        const auto t0 = std::chrono::steady_clock::now();
        InsertCells(*col, at, std::string("\r\0", 2), {});
        const LayoutStats stats = LayoutText(*col);
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        shifted = stats.rowsShifted;
        state.PauseTiming();
        const int offset = col->PositionToOffset(at);
        DeleteRange(*col, col->OffsetToPosition(offset), col->OffsetToPosition(offset + 2));
        LayoutText(*col);
        state.ResumeTiming();
    }
    Report(state, ms);
    state.counters["rows_moved"] = shifted;
}
BENCHMARK(BM_InsertParagraphBreakOnPageOne)->Unit(benchmark::kMillisecond)->Iterations(20);

// One dense page drawn into an image as the screen would (96 dpi) and as
// the PNG export does (150 dpi). Target: under 2 ms at 96 dpi (the CPU
// column and the median).
void BM_DrawDensePage(benchmark::State& state)
{
    Corpus& c = Shared();
    const int dpi = static_cast<int>(state.range(0));
    PageView view(dpi);
    QImage image(view.ToPixels(c.wf->pageWidth), view.ToPixels(c.wf->pageHeight), QImage::Format_RGB32);
    const CTablePage& page = *c.wf->GetPage(std::min(10, c.wf->PageCount() - 1));
    std::vector<double> ms;
    for (auto _ : state) {
        // The paper is part of the page's drawing; clearing the image is not.
        state.PauseTiming();
        image.fill(Qt::gray);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        DrawSurface dc(image, dpi, dpi);
        DrawPageContent(page, view, dc);
        dc.end();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    Report(state, ms);
    long cells = 0;
    for (const auto& col : page.TextColumns())
        cells += col->TextLength() / 2;
    state.counters["characters_on_page"] = static_cast<double>(cells);
}
BENCHMARK(BM_DrawDensePage)->Arg(96)->Arg(150)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks(argc, argv);
}
