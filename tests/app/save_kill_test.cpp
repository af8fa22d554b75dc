// A save killed at any moment (kill -9) never harms the file: after each of
// fifty kills during saves of a large document the file holds the old or
// the new document whole, and the next start of the program leaves no
// temporary beside it.
#include "support/piped_child.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The saving helper, with its standard output on a pipe.
mirel::test::PipedChild StartSaver(const fs::path& file, const fs::path& expect, int pages)
{
    return mirel::test::StartPiped(SAVE_HELPER, { "--loop", file.string(), expect.string(), std::to_string(pages) });
}

} // namespace

TEST(SaveKill, FiftyKillsDuringSavesLeaveTheFileWholeAndNoTemporary)
{
    const fs::path dir = fs::temp_directory_path() / ("mirel-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "docs");
    fs::create_directories(dir / "expect");
    const fs::path file = dir / "docs" / "report.qwd";
    std::mt19937 random(20);
    std::string a, b;
    int saveMs = 300;
    int killedWithTemporary = 0;

    for (int kill = 0; kill < 50; ++kill) {
        mirel::test::PipedChild saver = StartSaver(file, dir / "expect", 1200);
        ASSERT_GT(saver.pid, 0);
        ASSERT_EQ(saver.ReadLine(), "ready\n");
        if (a.empty()) {
            a = ReadAll(dir / "expect" / "A.qwd");
            b = ReadAll(dir / "expect" / "B.qwd");
            ASSERT_GT(a.size(), 10u << 20) << "a large document";
            // Learn how long one save takes, then kill at random moments
            // within the next two saves.
            const std::string first = saver.ReadLine();
            ASSERT_EQ(first.rfind("saved ", 0), 0u) << first;
            saveMs = std::max(20, std::stoi(first.substr(6)));
        }
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 2 * saveMs)(random)));
        ::kill(saver.pid, SIGKILL);
        ::waitpid(saver.pid, nullptr, 0);
        std::fclose(saver.out);

        if (fs::exists(file)) {
            const std::string now = ReadAll(file);
            EXPECT_TRUE(now == a || now == b) << "kill " << kill << ": " << now.size() << " bytes, neither document";
        }
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "docs"))
            names.insert(e.path().filename().string());
        if (names.size() > 1)
            ++killedWithTemporary;
    }
    EXPECT_TRUE(fs::exists(file));
    std::printf("kills that left a temporary: %d of 50 (one save: %d ms)\n", killedWithTemporary, saveMs);

    // The next start of the program sweeps the file's folder.
    const std::string cmd = std::string("'") + LANZHOU_BINARY + "' --dump '" + file.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir / "docs"))
        left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string> { "report.qwd" }));
    fs::remove_all(dir);
}
