// Picture bombs: a 20-page document with two run-length BMPs claiming
// 10000 x 10000 pixels in 220 bytes on every page and as the background
// picture, and one with a real run-length picture of 4000 x 4000 (16
// megapixels in 136 KB) on every page. Each benchmark reads the document
// and draws every page at 96 dpi, as converting it to PNG does; the peak
// resident memory of the process is reported with the time.
//
//   picture_bomb_bench
//
// Target (measured, not asserted): peak within the reading bound, 4 x the
// file + 64 MiB above the program itself.
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "render/page_renderer.h"
#include "support/picture_bombs.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace mirel;

namespace {

long PeakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void OpenAndDraw(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        CMirelData doc;
        if (!ReadNativeBytes(bytes, doc).ok()) {
            state.SkipWithError("the document was not read");
            return;
        }
        const CWorkForm& wf = *doc.GetWorkForm(0);
        for (int p = 0; p < wf.PageCount(); ++p)
            benchmark::DoNotOptimize(RenderPageImage(wf, p, 96, 100));
    }
    state.counters["file_KiB"] = double(bytes.size()) / 1024.0;
    state.counters["peak_MiB"] = double(PeakKiB()) / 1024.0;
}

void BM_OpenAndDraw20PagesOfBombs(benchmark::State& state)
{
    const std::string bomb = test::RleBombBmp();
    OpenAndDraw(state, NativeBytes(*test::PictureDocument(20, 2, bomb, bomb)));
}
BENCHMARK(BM_OpenAndDraw20PagesOfBombs)->Unit(benchmark::kMillisecond);

void BM_OpenAndDraw20PagesOf16MegapixelRle(benchmark::State& state)
{
    OpenAndDraw(state, NativeBytes(*test::PictureDocument(20, 1, test::RleQuartersBmp(4000, 4000), {})));
}
BENCHMARK(BM_OpenAndDraw20PagesOf16MegapixelRle)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
