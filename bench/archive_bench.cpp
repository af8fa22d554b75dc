// Saving and loading large documents: pages with a full text column and
// twenty floating objects each. Figures vary with the state of the heap:
//   archive_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "big_document.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "text/sentence.h"
#include "text/text_obj.h"
#include "text/text_row.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using mirel::bench::BigDocument;

// Saving as a file is written: the stream hands blocks to the file, here a
// sink that only counts them, so the disk does not enter the figure.
void Save(benchmark::State& state, CMirelData& doc)
{
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        mirel::WriteNativeStream(doc, [&bytes](std::string_view block) {
            bytes += block.size();
            benchmark::DoNotOptimize(block.data());
        });
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}

// A document built in memory.
void BM_Save(benchmark::State& state)
{
    Save(state, *BigDocument(static_cast<int>(state.range(0))));
}

// A document read from a file, as the program saves it.
void BM_SaveLoaded(benchmark::State& state)
{
    const std::string file = mirel::NativeBytes(*BigDocument(static_cast<int>(state.range(0))));
    CMirelData doc;
    if (!mirel::ReadNativeBytes(file, doc).ok())
        state.SkipWithError("the document did not read back");
    Save(state, doc);
}

// Reads the file once an iteration as the program opens a file over the
// open one: the new document is read while the previous one is still in
// memory, and the previous one is freed afterwards (not timed; BM_Free
// measures it). The program has opened documents of this size before.
void BM_Load(benchmark::State& state)
{
    const std::string bytes = mirel::NativeBytes(*BigDocument(static_cast<int>(state.range(0))));
    // Two documents were open before: the memory they used is there to take.
    std::unique_ptr<CMirelData> open;
    for (int i = 0; i < 2; ++i) {
        auto doc = std::make_unique<CMirelData>();
        if (!mirel::ReadNativeBytes(bytes, *doc).ok())
            state.SkipWithError("the document did not read back");
        open = std::move(doc);
    }
    for (auto _ : state) {
        auto doc = std::make_unique<CMirelData>();
        if (!mirel::ReadNativeBytes(bytes, *doc).ok())
            state.SkipWithError("the document did not read back");
        benchmark::DoNotOptimize(doc.get());
        state.PauseTiming();
        open = std::move(doc);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// Runs fn in a child process and hands back what it wrote to the pipe.
template <class Fn> std::string FromChild(Fn&& fn)
{
    int fd[2];
    if (pipe(fd) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        const std::string out = fn();
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = write(fd[1], out.data() + done, out.size() - done);
            if (n <= 0)
                _exit(1);
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fd[1]);
    std::string in;
    char buf[65536];
    for (ssize_t n; (n = read(fd[0], buf, sizeof buf)) > 0;)
        in.append(buf, static_cast<size_t>(n));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? in : std::string();
}

// The first file a program opens: each read runs in a new child process, so
// every page of the model is fresh memory from the kernel. This process never
// makes a document itself (the file is built in a child too), so the children
// start with no memory of earlier documents. Registered first, so that it runs
// before the other benchmarks have made documents in this process.
void BM_LoadFreshProcess(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    const std::string bytes = FromChild([pages] { return mirel::NativeBytes(*BigDocument(pages)); });
    if (bytes.empty()) {
        state.SkipWithError("the file could not be built");
        return;
    }
    for (auto _ : state) {
        const std::string seconds = FromChild([&bytes] {
            const auto start = std::chrono::steady_clock::now();
            CMirelData doc;
            const bool ok = mirel::ReadNativeBytes(bytes, doc).ok();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            return ok ? std::to_string(took.count()) : std::string();
        });
        if (seconds.empty()) {
            state.SkipWithError("the document did not read back");
            return;
        }
        state.SetIterationTime(std::stod(seconds));
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

// Freeing a document read from a file (closing it, opening another).
void BM_Free(benchmark::State& state)
{
    const std::string bytes = mirel::NativeBytes(*BigDocument(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CMirelData>();
        if (!mirel::ReadNativeBytes(bytes, *doc).ok())
            state.SkipWithError("the document did not read back");
        state.ResumeTiming();
        doc.reset();
    }
}

} // namespace

BENCHMARK(BM_LoadFreshProcess)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_SaveLoaded)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Free)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_MAIN();
