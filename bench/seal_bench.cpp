// A page with 10 round seals of 42 mm (14 characters of upper text, the
// star and a straight text each).
//
//   seal_bench
//
// Targets (measured, not asserted): drawing the page at 100 % into a
// screen image under 10 ms; writing it as PDF under 20 ms.
#include "bench_app.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "render/page_renderer.h"
#include "seal_notice.h"
#include "surface/draw_surface.h"

#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace mirel;

namespace {

constexpr int kSeals = 10;

class ScreenView : public ViewContext {
public:
    int ZoomPercent() const override { return 100; }
    int DpiY() const override { return 96; }
    Point PageOrigin(const CTablePage*) const override { return {}; }
    void InvalidatePixels(const Rect&) override { }
};

void BM_SealPageOnScreen(benchmark::State& state)
{
    auto doc = test::MakeSealSheet(kSeals);
    const CTablePage& page = *doc->GetWorkForm(0)->GetPage(0);
    ScreenView view;
    QImage image(view.ToPixels(2100) + 1, view.ToPixels(2970) + 1, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        DrawSurface dc(image, 96, 96);
        DrawPageObjects(page, view, dc);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_SealPageOnScreen)->Unit(benchmark::kMillisecond);

void BM_SealPageToPdf(benchmark::State& state)
{
    auto doc = test::MakeSealSheet(kSeals);
    QTemporaryDir dir;
    const std::string path = dir.filePath("seals.pdf").toStdString();
    for (auto _ : state) {
        if (!WriteDocumentPdf(*doc, path)) {
            state.SkipWithError("PDF not written");
            return;
        }
    }
}
BENCHMARK(BM_SealPageToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv);
}
