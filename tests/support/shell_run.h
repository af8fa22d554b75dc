#pragma once
// Runs a command line through the shell and collects what it writes to
// standard output and standard error, with its exit status (-1 when it did
// not end normally). For tests that run the real program or system tools
// with arguments quoted by the test.
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace mirel::test {

struct ShellResult {
    int exitCode = -1;
    std::string out;
};

inline ShellResult RunShell(const std::string& command)
{
    ShellResult run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        run.out.append(buf.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace mirel::test
