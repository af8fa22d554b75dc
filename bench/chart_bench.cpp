// Charts of budget tables.
//
//   chart_bench
//   chart_bench --benchmark_filter=Follow
//
// Targets (measured, not asserted): a page of 5 charts of 12 × 6 values
// (bars, 3-D columns, lines, scatter, pie) painted at 100 % into a raster
// image in under 10 ms and written as PDF in under 20 ms; one cell that a
// chart reads changed in a table of 1,000 formula cells, with its
// dependents evaluated and the chart updated, in under 5 ms.
#include "bench_app.h"
#include "graphics/chart_create.h"
#include "graphics/charts.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "render/page_renderer.h"
#include "surface/draw_surface.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"

#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using namespace mirel;

namespace {

class PageView : public ViewContext {
public:
    int ZoomPercent() const override { return 100; }
    int DpiY() const override { return 96; }
    Point PageOrigin(const CTablePage*) const override { return {}; }
    void InvalidatePixels(const Rect&) override { }
};

// A table of 13 rows (a header and 12 months) by 7 columns (the month and
// 6 items) with values, at (x, y).
CTableFrame* AddTable(CMirelData& doc, int number, int x, int y, int rows = 13, int columns = 7, int pageIndex = 0)
{
    CWorkForm& wf = *doc.GetWorkForm(0);
    while (wf.PageCount() <= pageIndex)
        wf.AddPage();
    CTablePage& page = *wf.GetPage(pageIndex);
    auto* t = static_cast<CTableFrame*>(
        page.AddObject(CTableFrame::Create(rows, columns, { x, y, x + columns * 100, y + rows * 40 })));
    t->tableNumber = static_cast<uint16_t>(number);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            t->CellAt(r, c)->ReplaceText(nullptr,
                r == 0 ? "I" + std::to_string(c) : c == 0 ? "M" + std::to_string(r) : std::to_string((r * 37 + c * 11) % 90));
    return t;
}

CTableChart* Chart(CMirelData& doc, CTableFrame& t, int type, int x, int y)
{
    t.SelectCellsInRect({ 0, 0, t.GetRect().Width(), t.GetRect().Height() });
    std::unique_ptr<CTableChart> chart = CreateChart(t, { false, type }, nullptr);
    chart->SetRect(x, y, x + 1000, y + 550);
    return static_cast<CTableChart*>(doc.GetWorkForm(0)->GetPage(0)->AddObject(std::move(chart)));
}

// Five charts on the first page; their tables stand on the second page
// (the PDF holds both pages).
std::unique_ptr<CMirelData> ChartPage()
{
    auto doc = std::make_unique<CMirelData>();
    const int types[5] = { kChartColumn, kChart3dColumn, kChartLine, kChartScatter, kChartChoicePie };
    for (int i = 0; i < 5; ++i) {
        CTableFrame* t = AddTable(*doc, i + 1, 200, 100 + i * 560, 13, 7, 1);
        Chart(*doc, *t, types[i], 50 + (i % 2) * 1030, 50 + (i / 2) * 600);
    }
    return doc;
}

void BM_PaintFiveCharts(benchmark::State& state)
{
    std::unique_ptr<CMirelData> doc = ChartPage();
    PageView view;
    QImage image(view.ToPixels(2100), view.ToPixels(2970), QImage::Format_RGB32);
    const CTablePage& page = *doc->GetWorkForm(0)->GetPage(0);
    for (auto _ : state) {
        image.fill(Qt::white);
        DrawSurface dc(image, 96, 96);
        for (const auto& obj : page.Objects())
            if (obj->IsKindOf(CTableChart::kClass))
                obj->Draw(view, dc);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintFiveCharts)->Unit(benchmark::kMillisecond);

void BM_PdfFiveCharts(benchmark::State& state)
{
    std::unique_ptr<CMirelData> doc = ChartPage();
    QTemporaryDir dir;
    const std::string path = dir.filePath("charts.pdf").toStdString();
    for (auto _ : state) {
        if (!WriteDocumentPdf(*doc, path)) {
            state.SkipWithError("the PDF was not written");
            break;
        }
    }
}
BENCHMARK(BM_PdfFiveCharts)->Unit(benchmark::kMillisecond);

// 1,000 formula cells: 100 rows of 10, each cell of a row the one before
// plus the value of the first column; the chart reads the row totals.
void BM_FollowOneCell(benchmark::State& state)
{
    CMirelData doc;
    CTableFrame* t = AddTable(doc, 1, 100, 100, 101, 12);
    for (int r = 1; r <= 100; ++r)
        for (int c = 2; c < 12; ++c) {
            const std::string left = std::string(1, static_cast<char>('A' + c - 1)) + std::to_string(r + 1);
            SetCellFormula(*t->CellAt(r, c), "=" + left + "+B" + std::to_string(r + 1), nullptr);
        }
    // The chart of the last two columns of the first 12 rows.
    t->SelectCellsInRect({ 1000, 40, 1200, 13 * 40 });
    CTablePage& page = *doc.GetWorkForm(0)->GetPage(0);
    page.AddObject(CreateChart(*t, { false, kChartColumn }, nullptr));
    CTableCell* cell = t->CellAt(5, 1);
    PageView view;
    int i = 0;
    for (auto _ : state) {
        cell->ReplaceText(nullptr, std::to_string(++i % 100));
        benchmark::DoNotOptimize(CellChanged(*cell, &view));
    }
}
BENCHMARK(BM_FollowOneCell)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks(argc, argv);
}
