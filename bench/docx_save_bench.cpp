// Saving a long document as .docx: the generated Chinese document of
// corpus.h made 300 pages long, with 50 tables of 6 x 5 cells and 20
// photographs (1024 x 768) standing on its pages, written through the
// atomic save. The counters give the file size, the pages and the peak
// resident size of the process.
//
//   docx_save_bench
//
// Target (measured, not asserted): under 0.5 s.
#include "bench_app.h"
#include "corpus.h"
#include "export/docx/docx_export.h"
#include "graphics/image.h"
#include "model/picture.h"
#include "table/table_classes.h"
#include "text/text_edit.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <sys/resource.h>

using namespace mirel;
using namespace mirel::bench;

namespace {

std::unique_ptr<Corpus> DocumentOfPages(int pages)
{
    long characters = static_cast<long>(pages) * 1200;
    for (;;) {
        auto c = BuildCorpus(characters, true);
        if (c->wf->PageCount() >= pages)
            return c;
        characters = characters * pages / std::max(1, c->wf->PageCount()) + 2000;
    }
}

// A photograph-like picture: gradients and shapes, not one flat colour.
CDibmap Photo(int seed)
{
    QImage image(1024, 768, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + seed * 40) & 255, (y * 2 + seed) & 255, ((x ^ y) + seed * 7) & 255);
    }
    QPainter p(&image);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(100 + seed * 10, 100, 300, 200);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    LoadedPicture loaded = LoadDibFromBytes(std::string_view(bytes.constData(), bytes.size()), "jpg");
    return loaded.dib ? *loaded.dib : CDibmap {};
}

void AddTablesAndPictures(CWorkForm& wf, int tables, int pictures)
{
    const int pages = wf.PageCount();
    for (int n = 0; n < tables; ++n) {
        CTablePage& page = *wf.GetPage(n * pages / tables);
        auto t = CTableFrame::Create(6, 5, { 250, 1500, 250 + 5 * 320, 1500 + 6 * 90 });
        t->tableNumber = static_cast<uint16_t>(n + 1);
        CTableFrame& table = *static_cast<CTableFrame*>(page.AddObject(std::move(t)));
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 5; ++c)
                table.CellAt(r, c)->ReplaceText(
                    nullptr, Utf8ToGbk(r == 0 ? "项目名称" : std::to_string(r * 1000 + c * 37 + n)).text);
    }
    for (int n = 0; n < pictures; ++n) {
        CTablePage& page = *wf.GetPage((n * pages + pages / 2) / pictures);
        auto photo = std::make_unique<CFrameImage>();
        photo->SetPicture(nullptr, Photo(n));
        photo->SetRect(300, 300, 1100, 900);
        photo->SetWrapType(1);
        page.AddObject(std::move(photo));
    }
    LayoutPendingText(*wf.GetDocument());
}

double PeakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void BM_SaveDocx300Pages(benchmark::State& state)
{
    // Built once: with a fixed count of iterations the function runs once.
    const std::unique_ptr<Corpus> corpus = DocumentOfPages(300);
    AddTablesAndPictures(*corpus->wf, 50, 20);
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/out.docx").toStdString();
    DocxReport report;
    for (auto _ : state) {
        if (!SaveDocx(path, corpus->doc, &report).ok()) {
            state.SkipWithError("cannot write the .docx");
            return;
        }
    }
    state.counters["pages"] = corpus->wf->PageCount();
    state.counters["pictures"] = report.pictures;
    state.counters["docx_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    state.counters["peak_MiB"] = PeakMiB();
}
BENCHMARK(BM_SaveDocx300Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

// The package alone, without the file: what the writer itself costs.
void BM_DocxBytes300Pages(benchmark::State& state)
{
    const std::unique_ptr<Corpus> corpus = DocumentOfPages(300);
    AddTablesAndPictures(*corpus->wf, 50, 20);
    size_t size = 0;
    for (auto _ : state)
        size = DocxBytes(corpus->doc).size();
    state.counters["docx_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_DocxBytes300Pages)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
