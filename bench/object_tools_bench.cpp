// The selection tool and object undo on a page with 2,000 shapes: a rubber
// band that selects 1,000 of them, one arrow-key move of those 1,000 (one
// undo step each), and undo plus redo of that move.
//
//   object_tools_bench
//
// Targets (measured, not asserted): the band and each key move under
// 16 ms; undo and redo of the move of 1,000 objects under 5 ms.
#include "graphics/draw_rect.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "view/page/key_codes.h"
#include "view/page/work_form_view.h"
#include "view/tools/draw_tools.h"
#include "view/undo/undo_manager.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace mirel;

namespace {

// A view on a page whose left half holds 1,000 shapes and right half 1,000.
struct Scene {
    Scene()
    {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> x(0, 800), y(0, 2700), size(20, 200), type(0, 10);
        CTablePage* page = doc.GetWorkForm(0)->GetPage(0);
        for (int i = 0; i < 2000; ++i) {
            auto shape = std::make_unique<CDrawRect>(type(rng));
            const int l = x(rng) + (i % 2 ? 1100 : 0);
            const int t = y(rng);
            shape->SetRect(Rect { l, t, l + size(rng) % 180, t + size(rng) });
            page->AddObject(std::move(shape));
        }
        view.resize(1200, 900);
        view.AttachDocument(&doc, doc.GetWorkForm(0));
        view.OnInitialUpdate();
        view.SetZoom(kZoomPercent, 25); // the whole page in the view
        undo = dynamic_cast<UndoManager*>(view.UndoStack());
        undo->SetCapacity(1000000);
    }
    Point Grid(Point units) const { return view.PageToGrid(units, doc.GetWorkForm(0)->GetPage(0)); }
    void Band()
    {
        CSelectTool::SetObjectSelectMode(view, true);
        CDrawTool* tool = ToolByKind(ToolKind::Select);
        tool->OnLButtonDown(view, MouseFlags::LeftButton, Grid({ -10, -10 }));
        tool->OnMouseMove(view, MouseFlags::LeftButton, Grid({ 1050, 3000 }));
        tool->OnLButtonUp(view, 0, Grid({ 1050, 3000 }));
    }

    CMirelData doc;
    CTableView view;
    UndoManager* undo = nullptr;
};

Scene& TheScene()
{
    static int argc = 1;
    static char name[] = "object_tools_bench";
    static char* argv[] = { name, nullptr };
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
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
}
BENCHMARK(BM_RubberBandSelectsHalfThePage)->Unit(benchmark::kMillisecond);

void BM_ArrowKeyMovesTheSelection(benchmark::State& state)
{
    Scene& s = TheScene();
    s.view.ClearSelection();
    s.Band();
    int key = vk::Right;
    for (auto _ : state) {
        s.view.HandleKey(key, false, false);
        key = key == vk::Right ? vk::Left : vk::Right;
    }
    state.counters["moved"] = static_cast<double>(s.view.Selection().size());
}
BENCHMARK(BM_ArrowKeyMovesTheSelection)->Unit(benchmark::kMillisecond);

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
}
BENCHMARK(BM_UndoAndRedoOfAMove)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
