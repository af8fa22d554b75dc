// Reading a large Chinese RTF document: 3,000 paragraphs with 50 tables
// (about 5 MB, written the way LibreOffice writes RTF), read and laid out;
// and ten times that document, to see that the cost grows linearly.
//
//   rtf_import_bench
//
// Targets (measured, not asserted): the 5 MB file read and laid out well
// under 1 s and 200 MiB peak; ten times the file at most eleven times the
// time. The whole-process comparison with other suites (the file converted
// to PDF) is bench/compare_rtf_convert.sh.
#include "bench_app.h"
#include "import/rtf/rtf_import.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "rtf_document.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace mirel;

namespace {

double PeakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_ReadRtf(benchmark::State& state)
{
    const int scale = static_cast<int>(state.range(0));
    const std::string rtf = bench::ChineseRtf(3000 * scale, 50 * scale);
    int pages = 0, tables = 0;
    for (auto _ : state) {
        CMirelData doc;
        const rtf::ImportResult result = rtf::ImportRtfBytes(rtf, doc);
        if (!result.outcome.ok()) {
            state.SkipWithError("the import failed");
            return;
        }
        pages = doc.GetWorkForm(0)->PageCount();
        tables = result.stats.tables;
    }
    state.counters["file_MB"] = static_cast<double>(rtf.size()) / 1e6;
    state.counters["pages"] = pages;
    state.counters["tables"] = tables;
    state.counters["peak_MiB"] = PeakMiB();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_ReadRtf)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks(argc, argv);
}
