#pragma once
// The main of a benchmark program that needs Qt: the application object
// (QGuiApplication for the core, QApplication for widgets) on the offscreen
// platform unless QT_QPA_PLATFORM names another, then the benchmarks.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace mirel::bench {

template <class App = QGuiApplication> int RunBenchmarks(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace mirel::bench
