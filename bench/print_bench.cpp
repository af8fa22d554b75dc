// Printing a long document: the generated Chinese document of corpus.h
// made 300 pages long.
//   print_bench
// BM_Print300PagesToPdf: the program's part of a print job (layout done,
// every sheet drawn through the print loop over QPrinter into the PDF that
// would be handed to the print queue). BM_PreviewOnePage: one sheet drawn
// at the screen's resolution, as the preview window draws it when it opens
// on page 1 and for each page it pages to (it draws nothing else). Peak
// memory is the process's largest resident size.
//
// Targets (measured, not asserted): the job under 1 s and 120 MiB, one
// preview page under 50 ms, page 1 of the preview under 200 ms.
#include "bench_app.h"
#include "corpus.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "print/print_job.h"
#include "print/sheet_printer.h"
#include "surface/draw_surface.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace mirel;
using namespace mirel::bench;

namespace {

Corpus& Document300()
{
    static std::unique_ptr<Corpus> corpus = CorpusOfPages(300);
    return *corpus;
}

void BM_Print300PagesToPdf(benchmark::State& state)
{
    Corpus& c = Document300();
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/job.pdf").toStdString();
    state.counters["peak_before_MiB"] = PeakMiB();
    int sheets = 0;
    for (auto _ : state) {
        const print::PrintOutcome out = print::PrintToPdfFile(c.doc, print::QueueJob {}, path);
        if (!out.ok) {
            state.SkipWithError(out.message.c_str());
            return;
        }
        sheets = out.sheets;
    }
    state.counters["sheets"] = sheets;
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_Print300PagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PreviewOnePage(benchmark::State& state)
{
    Corpus& c = Document300();
    constexpr int dpi = 96;
    print::SheetGeometry sheet;
    sheet.dpi = dpi;
    sheet.paper = QRect(0, 0, 2100 * dpi / 254, 2970 * dpi / 254);
    sheet.printable = sheet.paper;
    print::SheetPrinter sheets(*c.wf, print::PrintOptions {}, sheet, true, &c.doc);
    print::PrintRun run;
    for (int i = 0; i < c.wf->PageCount(); ++i)
        run.pages.push_back(i);
    QImage image(sheet.paper.size(), QImage::Format_RGB32);
    int k = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        DrawSurface dc(image, dpi, dpi);
        dc.setPrinting(true);
        sheets.DrawSheet(dc, run, k);
        k = (k + 1) % c.wf->PageCount(); // paging on
    }
}
BENCHMARK(BM_PreviewOnePage)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks<QApplication>(argc, argv);
}
