// PDF export of a long document: the generated Chinese document of
// corpus.h made 300 pages long, written to a PDF file; and a one-page
// document. The counters give the file size and pages; peak memory is the
// process's largest resident size.
//
//   pdf_export_bench
//
// Targets (measured, not asserted): 300 pages under 0.6 s and 80 MiB peak,
// the file under 2.5 MB. The whole-process comparison with other office
// suites is bench/compare_pdf_export.sh.
#include "bench_app.h"
#include "corpus.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "render/page_renderer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <sys/resource.h>

using namespace mirel;
using namespace mirel::bench;

namespace {

void WritePdf(benchmark::State& state, CMirelData& doc, int pages)
{
    QTemporaryDir dir;
    const std::filesystem::path path = (dir.path() + "/out.pdf").toStdString();
    for (auto _ : state) {
        if (!WriteDocumentPdf(doc, path)) {
            state.SkipWithError("cannot write the PDF");
            return;
        }
    }
    state.counters["pages"] = pages;
    state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_MiB"] = PeakMiB();
}

void BM_Pdf300Pages(benchmark::State& state)
{
    static std::unique_ptr<Corpus> corpus = CorpusOfPages(300);
    state.counters["characters"] = static_cast<double>(corpus->characters);
    state.counters["peak_before_MiB"] = PeakMiB(); // the document laid out, before any PDF
    WritePdf(state, corpus->doc, corpus->wf->PageCount());
}
BENCHMARK(BM_Pdf300Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PdfOnePage(benchmark::State& state)
{
    static std::unique_ptr<Corpus> corpus = CorpusOfPages(1);
    WritePdf(state, corpus->doc, corpus->wf->PageCount());
}
BENCHMARK(BM_PdfOnePage)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks(argc, argv);
}
