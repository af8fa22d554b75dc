// A page with 2,000 shapes of every kind (lines with arrows, polylines and
// curves, rectangles, rounded rectangles, ellipses, stars, crosses, bodies,
// circles and arcs, regular polygons; a third filled, some hatched).
//
//   shapes_bench
//   shapes_bench --benchmark_filter=HitTest
//
// Targets (measured, not asserted): painting the whole page at 100 % and
// painting what a dirty rectangle of 200 x 150 pixels needs, each under
// 16 ms; the object under a click found in under 0.1 ms.
#include "bench_app.h"
#include "graphics/shapes.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/view_context.h"
#include "model/work_form.h"
#include "render/page_renderer.h"
#include "surface/draw_surface.h"

#include <QImage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace mirel;

namespace {

constexpr int kShapes = 2000;

class PageView : public ViewContext {
public:
    explicit PageView(int zoom = 100)
        : zoom_(zoom)
    {
    }
    int ZoomPercent() const override { return zoom_; }
    int DpiY() const override { return 96; }
    Point PageOrigin(const CTablePage*) const override { return {}; }
    void InvalidatePixels(const Rect&) override { }

private:
    int zoom_;
};

std::unique_ptr<CBasicObj> RandomShape(std::mt19937& rng)
{
    std::uniform_int_distribution<int> x(0, 1900), y(0, 2800), size(40, 300), kind(0, 9), colour(0, 0xFFFFFF);
    const int l = x(rng), t = y(rng), w = size(rng), h = size(rng);
    std::unique_ptr<CBasicObj> obj;
    switch (kind(rng)) {
    case 0: {
        auto line = std::make_unique<CArrowLine>();
        line->SetRect(l, t, l + w, t + h);
        line->SetEndArrow(nullptr, 1 + static_cast<int>(rng() % 3));
        obj = std::move(line);
        break;
    }
    case 1: {
        auto poly = std::make_unique<CPolyLine>();
        poly->SetKind(static_cast<int>(rng() % 4));
        for (int i = 0; i < 6; ++i)
            poly->AddPoint({ l + static_cast<int>(rng() % w), t + static_cast<int>(rng() % h) });
        obj = std::move(poly);
        break;
    }
    case 2: {
        auto circle = std::make_unique<CCircle>();
        circle->SetCircle({ l, t }, w / 2);
        if (rng() % 3 == 0)
            circle->SetArc(30, 250, static_cast<int>(rng() % 3));
        obj = std::move(circle);
        break;
    }
    case 3: {
        auto poly = std::make_unique<COutCirPoly>();
        poly->SetCircle({ l, t }, w / 2);
        poly->SetSides(3 + static_cast<int>(rng() % 6));
        obj = std::move(poly);
        break;
    }
    case 4: {
        auto rect = std::make_unique<CRectangle>();
        rect->SetRect(l, t, l + w, t + h);
        obj = std::move(rect);
        break;
    }
    default: {
        auto fig = std::make_unique<CDrawRect>(static_cast<int>(rng() % 11));
        fig->SetRect(l, t, l + w, t + h);
        obj = std::move(fig);
        break;
    }
    }
    obj->SetLineColor(nullptr, static_cast<uint32_t>(colour(rng)), 0);
    obj->SetLineStyle(nullptr, static_cast<int>(rng() % 5), 0);
    if (rng() % 3 == 0) {
        obj->SetNoFill(nullptr, 0);
        obj->SetFillColor(nullptr, static_cast<uint32_t>(colour(rng)));
    }
    if (rng() % 8 == 0)
        obj->SetHatchStyle(nullptr, static_cast<int>(rng() % 6));
    return obj;
}

struct Page {
    CMirelData doc;
    CTablePage* page = nullptr;
    Page()
    {
        std::mt19937 rng(15);
        page = doc.GetWorkForm(0)->GetPage(0);
        for (int i = 0; i < kShapes; ++i)
            page->AddObject(RandomShape(rng));
    }
};

Page& Shared()
{
    static Page p;
    return p;
}

// The whole page at 100 %, every shape drawn.
void BM_PaintWholePage(benchmark::State& state)
{
    Page& p = Shared();
    PageView view(static_cast<int>(state.range(0)));
    QImage image(view.ToPixels(2100) + 1, view.ToPixels(2970) + 1, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        DrawSurface dc(image, 96, 96);
        DrawPageObjects(*p.page, view, dc);
        dc.end();
    }
}
BENCHMARK(BM_PaintWholePage)->Arg(100)->Unit(benchmark::kMillisecond);

// A repaint of a dirty rectangle of 200 x 150 pixels in the middle of the
// page: only the shapes that reach into it are drawn.
void BM_PaintDirtyRectangle(benchmark::State& state)
{
    Page& p = Shared();
    PageView view;
    QImage image(view.ToPixels(2100) + 1, view.ToPixels(2970) + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::mt19937 rng(7);
    for (auto _ : state) {
        const int x = static_cast<int>(rng() % 590), y = static_cast<int>(rng() % 970);
        DrawSurface dc(image, 96, 96);
        dc.intersectClipRect({ x, y, x + 200, y + 150 });
        DrawPageObjects(*p.page, view, dc);
        dc.end();
    }
}
BENCHMARK(BM_PaintDirtyRectangle)->Unit(benchmark::kMillisecond);

// The object under a click anywhere on the page (most clicks land on some
// shape: the page is crowded).
void BM_HitTestClick(benchmark::State& state)
{
    Page& p = Shared();
    PageView view;
    std::mt19937 rng(3);
    int hits = 0, clicks = 0;
    for (auto _ : state) {
        const Point at { static_cast<int>(rng() % 2100), static_cast<int>(rng() % 2970) };
        CBasicObj* hit = p.page->ObjectAt(at, &view);
        benchmark::DoNotOptimize(hit);
        hits += hit != nullptr;
        ++clicks;
    }
    state.counters["hit_share"] = clicks ? double(hits) / clicks : 0;
}
BENCHMARK(BM_HitTestClick)->Unit(benchmark::kMicrosecond);

// A click on empty paper tests every shape.
void BM_HitTestMiss(benchmark::State& state)
{
    Page& p = Shared();
    PageView view;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.page->ObjectAt({ 5000, 5000 }, &view));
}
BENCHMARK(BM_HitTestMiss)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks(argc, argv);
}
