#pragma once
// Runs a program to its end and reports its peak memory and exit status:
// memory bounds are checked in a child process, never by timing. The
// program runs under /usr/bin/time, which reports the peak of the program
// alone (a child spawned straight from the test would carry the test's own
// peak from before its exec).
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace mirel::test {

struct Measured {
    long peakKiB = -1;
    int status = -1;
};

// Runs `command` (the program's path first) with its standard output
// thrown away; `report` is a scratch file for the figure.
inline Measured RunMeasured(const std::vector<std::string>& command, const std::string& report)
{
    std::vector<std::string> args { "/usr/bin/time", "-f", "%M", "-o", report };
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Measured run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid)
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(report);
        in >> run.peakKiB;
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

} // namespace mirel::test
