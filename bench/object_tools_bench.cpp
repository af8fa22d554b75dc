// The selection tool and object undo on a page with 2,000 shapes, through
// the view as the mouse and keys drive it: a rubber band that selects the
// 1,000 shapes of the page's left half, one arrow-key move of those 1,000
// (one undo step each, also with the repaint it causes), undo plus redo of
// that move, painting the whole page at 100 %, and the hit test of the
// pointer over the page.
//
//   object_tools_bench
//
// Targets (measured, not asserted): the band, each key move and painting
// the page under 16 ms; the hit test under 0.1 ms; undo and redo of the
// move of 1,000 objects under 5 ms. The counters say how many objects each
// case handled, so a set-up that selects nothing shows at once.
#include "bench_app.h"
#include "graphics/draw_rect.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "view/page/key_codes.h"
#include "view/page/work_form_view.h"
#include "view/tools/draw_tools.h"
#include "view/undo/undo_manager.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

using namespace mirel;

namespace {

constexpr int kShapes = 2000;

// A view at 100 % on a page whose left half holds 1,000 shapes and right
// half 1,000. The view is as large as the page, so the whole page shows.
// Shapes keep 50 units off the top and left edges, so a press at (10, 10)
// lands on empty paper and starts a band.
struct Scene {
    Scene()
    {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> x(50, 850), y(50, 2550), size(20, 200), type(0, 10);
        CTablePage* page = Page();
        for (int i = 0; i < kShapes; ++i) {
            auto shape = std::make_unique<CDrawRect>(type(rng));
            const int l = x(rng) + (i % 2 ? 1100 : 0);
            const int t = y(rng);
            shape->SetRect(Rect { l, t, l + size(rng) % 180 + 10, t + size(rng) });
            page->AddObject(std::move(shape));
        }
        view.resize(860, 1180);
        view.AttachDocument(&doc, doc.GetWorkForm(0));
        view.OnInitialUpdate();
        view.SetZoom(kZoomPercent, 100);
        undo = dynamic_cast<UndoManager*>(view.UndoStack());
        undo->SetCapacity(1000000);
    }
    CTablePage* Page() { return doc.GetWorkForm(0)->GetPage(0); }
    Point Grid(Point units) { return view.PageToGrid(units, Page()); }
    // Press on empty paper at the top left, drag past the left half, release.
    void Band()
    {
        CSelectTool::SetObjectSelectMode(view, true);
        CDrawTool* tool = ToolByKind(ToolKind::Select);
        tool->OnLButtonDown(view, MouseFlags::LeftButton, Grid({ 10, 10 }));
        tool->OnMouseMove(view, MouseFlags::LeftButton, Grid({ 1050, 2900 }));
        tool->OnLButtonUp(view, 0, Grid({ 1050, 2900 }));
    }
    void Paint()
    {
        if (image.size() != view.size())
            image = QImage(view.size(), QImage::Format_RGB32);
        view.render(&image);
    }

    CMirelData doc;
    CTableView view;
    UndoManager* undo = nullptr;
    QImage image;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_RubberBandSelectsHalfThePage(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        s.view.ClearSelection();
        s.Band();
    }
    state.counters["selected"] = static_cast<double>(s.view.Selection().size());
    if (s.view.Selection().size() != kShapes / 2)
        state.SkipWithError("the band did not select the left half");
}
BENCHMARK(BM_RubberBandSelectsHalfThePage)->Unit(benchmark::kMillisecond);

// One arrow-key move of the 1,000 selected shapes (right and left in
// turn); with Arg 1 followed by the repaint of the page, which is what the
// user waits for after a key.
void BM_ArrowKeyMovesTheSelection(benchmark::State& state)
{
    Scene& s = TheScene();
    const bool repaint = state.range(0) != 0;
    s.view.ClearSelection();
    s.Band();
    int key = vk::Right;
    for (auto _ : state) {
        s.view.HandleKey(key, false, false);
        if (repaint)
            s.Paint();
        key = key == vk::Right ? vk::Left : vk::Right;
    }
    state.counters["moved"] = static_cast<double>(s.view.Selection().size());
}
BENCHMARK(BM_ArrowKeyMovesTheSelection)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole page with its 2,000 shapes painted at 100 % through the view's
// paint (paper, shapes, the selection's handles).
void BM_PaintThePage(benchmark::State& state)
{
    Scene& s = TheScene();
    s.view.ClearSelection();
    for (auto _ : state)
        s.Paint();
    state.counters["shapes"] = static_cast<double>(s.Page()->Objects().size());
}
BENCHMARK(BM_PaintThePage)->Unit(benchmark::kMillisecond);

// The pointer moving over the page without a button: the selection tool
// finds the object under it (handles of a single selection first) to choose
// the cursor, as it does for a click.
void BM_HitTestUnderThePointer(benchmark::State& state)
{
    Scene& s = TheScene();
    s.view.ClearSelection();
    s.view.Select(s.Page()->Objects().front().get(), false);
    CDrawTool* tool = ToolByKind(ToolKind::Select);
    std::mt19937 rng(3);
    std::vector<Point> points;
    for (int i = 0; i < 4096; ++i)
        points.push_back(s.Grid({ static_cast<int>(rng() % 2100), static_cast<int>(rng() % 2970) }));
    size_t i = 0;
    for (auto _ : state) {
        tool->OnMouseMove(s.view, 0, points[i++ % points.size()]);
    }
}
BENCHMARK(BM_HitTestUnderThePointer)->Unit(benchmark::kMicrosecond);

void BM_UndoAndRedoOfAMove(benchmark::State& state)
{
    Scene& s = TheScene();
    s.view.ClearSelection();
    s.Band();
    s.view.HandleKey(vk::Down, false, false);
    for (auto _ : state) {
        s.undo->Undo();
        s.undo->Redo();
    }
    state.counters["objects"] = static_cast<double>(s.view.Selection().size());
    if (s.view.Selection().size() != kShapes / 2)
        state.SkipWithError("the band did not select the left half");
}
BENCHMARK(BM_UndoAndRedoOfAMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks<QApplication>(argc, argv);
}
