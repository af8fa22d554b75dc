// Opening a large plain-text file: 100 MB of GBK lines (Chinese with some
// Latin, as a log or a novel) read, converted in pieces and laid out into
// pages through the command line's open. The counters give the pages and
// the peak resident size of the opening alone (the process's high-water
// mark is reset before each run).
//
//   text_import_bench
//   text_import_bench --benchmark_filter=BM_OpenText/16   (16 MB)
//
// Target (measured, not asserted): 100 MB opens in under 15 s and under
// 1.5 GiB.
#include "bench_app.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/document_source.h"
#include "platform/gbk.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

using namespace mirel;

namespace {

// A file of about `megabytes` MB of numbered GBK lines.
std::string WriteTextFile(const QString& folder, long megabytes)
{
    const std::string path = (folder + "/large.txt").toStdString();
    std::ofstream out(path, std::ios::binary);
    const std::string sentence
        = Utf8ToGbk("岚舟文字打开大文本文件的测试，每一行都有中文和 Latin words 以及数字 ").text;
    std::string block;
    long line = 0;
    const long target = megabytes * 1000 * 1000;
    for (long written = 0; written < target;) {
        block.clear();
        while (block.size() < (1u << 20)) {
            block += sentence;
            block += std::to_string(++line);
            block += line % 7 == 0 ? "\r\n\r\n" : "\r\n";
        }
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
        written += static_cast<long>(block.size());
    }
    return path;
}

// The resident high-water mark in MiB; reset by ResetPeak.
double PeakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0;
            status >> kib;
            return kib / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_OpenText(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::string path = WriteTextFile(dir.path(), state.range(0));
    double peak = 0;
    int pages = 0;
    for (auto _ : state) {
        ResetPeak();
        LoadedDocument loaded = LoadDocumentFile(path);
        if (!loaded.document) {
            state.SkipWithError(loaded.error.c_str());
            return;
        }
        peak = std::max(peak, PeakMiB());
        pages = loaded.document->GetWorkForm(0)->PageCount();
        state.PauseTiming();
        loaded.document.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(state.range(0));
    state.counters["pages"] = pages;
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_OpenText)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return mirel::bench::RunBenchmarks(argc, argv);
}
