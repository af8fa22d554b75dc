#pragma once
// A helper program started with its standard output on a pipe, for tests
// that watch it work and kill it part way.
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace mirel::test {

struct PipedChild {
    pid_t pid = -1;
    FILE* out = nullptr; // the child's standard output

    // One line of its output; empty at its end.
    std::string ReadLine() const
    {
        char buf[512] = {};
        return out && std::fgets(buf, sizeof buf, out) ? std::string(buf) : std::string();
    }
};

// Runs `program` with `args`; pid -1 when no pipe could be made.
inline PipedChild StartPiped(const std::string& program, const std::vector<std::string>& args)
{
    int fd[2];
    if (::pipe(fd) != 0)
        return {};
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd[1], 1);
        ::close(fd[0]);
        ::close(fd[1]);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fd[1]);
    return { pid, ::fdopen(fd[0], "r") };
}

} // namespace mirel::test
