// Metafile bombs drawn as the screen draws them: 200 bitmap records each
// claiming 100 megapixels in a few bytes, 150 000 filled ellipses covering
// the picture, 150 000 small ones, and a dense real drawing of 40 000
// small ellipses, each over a 640 x 450 box
// (a picture half a page wide at 100 %). "FirstDraw" plays the records
// (what the first paint at a size costs: the budget bounds it); "Redraw"
// is every later paint at that size, from the kept bitmap.
//
//   QT_QPA_PLATFORM=offscreen build/bench/metafile_bench
//
// Target (measured, not asserted): a first draw well under a second, a
// redraw under a millisecond.
#include "model/metafile_player.h"
#include "model/picture.h"
#include "model/scaled_pictures.h"
#include "support/metafile_bombs.h"
#include "surface/draw_surface.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

using namespace mirel;

namespace {

const Box kBox { 0, 0, 640, 450 };

std::string Bomb(int which)
{
    switch (which) {
    case 0:
        return test::BitmapBomb();
    case 1:
        return test::EllipseBomb();
    case 2:
        return test::EllipseBomb(150'000, 8);
    default:
        return test::EllipseBomb(40'000, 8);
    }
}

const char* kNames[] = { "bitmaps", "ellipses", "small_ellipses", "dense_drawing" };

void BM_FirstDraw(benchmark::State& state)
{
    CMetaFile mf;
    mf.SetData(Bomb(static_cast<int>(state.range(0))));
    auto screen = DrawSurface::makeBitmap(QSize(kBox.width(), kBox.height()));
    for (auto _ : state) {
        ScaledPictures::Instance().Drop(&mf);
        mf.Play(*screen, kBox);
    }
    state.SetLabel(kNames[state.range(0)]);
    ScaledPictures::Instance().Drop(&mf);
}
BENCHMARK(BM_FirstDraw)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_Redraw(benchmark::State& state)
{
    CMetaFile mf;
    mf.SetData(Bomb(static_cast<int>(state.range(0))));
    auto screen = DrawSurface::makeBitmap(QSize(kBox.width(), kBox.height()));
    mf.Play(*screen, kBox);
    for (auto _ : state)
        mf.Play(*screen, kBox);
    state.SetLabel(kNames[state.range(0)]);
    ScaledPictures::Instance().Drop(&mf);
}
BENCHMARK(BM_Redraw)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
