#pragma once
// A print service of the test's own: cupsd with its configuration, spool,
// cache, logs and socket in a private folder, and a PDF queue (cups-pdf)
// writing into that folder. The test process and the programs it starts
// reach it through CUPS_SERVER. Stopped (and the queue's settings file
// removed) when the object goes away.
//
// cups-pdf reads its settings only from /etc/cups: the queue gets a file
// "cups-pdf-<queue>.conf" of its own there, naming the private output and
// spool folders, removed again at the end. That needs root, as starting
// cupsd with its backends does; elsewhere the tests that need it skip.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace mirel::test {

class PrivateCups {
public:
    static bool Available(std::string* why)
    {
        if (::geteuid() != 0) {
            *why = "a private cupsd with the cups-pdf backend needs root";
            return false;
        }
        for (const char* f : { "/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/lib/cups/backend/cups-pdf",
                 "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd" }) {
            if (!std::filesystem::exists(f)) {
                *why = std::string("missing ") + f + " (scripts/setup.sh installs it)";
                return false;
            }
        }
        return true;
    }

    // Starts cupsd and adds the queue; Ok() tells whether both worked.
    PrivateCups()
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/lanzhou-cups-XXXXXX";
        if (!::mkdtemp(pattern))
            return;
        dir_ = pattern;
        ::chmod(dir_.c_str(), 0755);
        queue_ = "lanzhou_test_" + std::to_string(::getpid());
        for (const char* sub : { "conf", "spool", "cache", "state", "tmp", "log", "out", "pdfspool" })
            fs::create_directories(dir_ / sub);
        ::chmod((dir_ / "tmp").c_str(), 01777);
        ::chmod((dir_ / "out").c_str(), 01777);
        ::chmod((dir_ / "spool").c_str(), 0711);
        const std::string d = dir_.string();
        std::ofstream(dir_ / "conf/cupsd.conf") << "Listen " << d << "/cups.sock\n"
                                                << "LogLevel info\nBrowsing No\nWebInterface No\n"
                                                << "DefaultAuthType None\n"
                                                << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                                << "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n"
                                                << "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n"
                                                << "</Policy>\n";
        std::ofstream(dir_ / "conf/cups-files.conf")
            << "ServerRoot " << d << "/conf\nRequestRoot " << d << "/spool\nCacheDir " << d << "/cache\n"
            << "StateDir " << d << "/state\nTempDir " << d << "/tmp\nErrorLog " << d << "/log/error_log\n"
            << "AccessLog " << d << "/log/access_log\nPageLog " << d << "/log/page_log\n"
            << "Printcap " << d << "/printcap\nSystemGroup root\nFileDevice No\n";
        conf_ = "/etc/cups/cups-pdf-" + queue_ + ".conf";
        std::ofstream(conf_) << "Out " << d << "/out\nSpool " << d << "/pdfspool\nAnonDirName " << d << "/out\n"
                             << "Label 0\n";
        socket_ = d + "/cups.sock";
        ::setenv("CUPS_SERVER", socket_.c_str(), 1);

        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string c = d + "/conf/cupsd.conf", s = d + "/conf/cups-files.conf";
            const std::string log = d + "/log/stdout";
            std::FILE* out = std::freopen(log.c_str(), "w", stdout);
            (void)out;
            ::dup2(STDOUT_FILENO, STDERR_FILENO);
            ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", c.c_str(), "-s", s.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0)
            return;
        // Up when lpstat reaches it.
        for (int i = 0; i < 100 && !running_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            running_ = Run("lpstat -r >/dev/null 2>&1") == 0;
        }
        if (running_)
            running_ = Run("lpadmin -p " + queue_ + " -E -v cups-pdf:/" + queue_
                           + " -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >/dev/null 2>&1")
                == 0;
    }

    ~PrivateCups()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        ::unsetenv("CUPS_SERVER");
        std::error_code ec;
        if (!conf_.empty())
            std::filesystem::remove(conf_, ec);
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
    }
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    bool Ok() const { return running_; }
    const std::string& Queue() const { return queue_; }
    std::filesystem::path OutputFolder() const { return dir_ / "out"; }
    std::string ErrorLog() const
    {
        std::ifstream in(dir_ / "log/error_log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Runs a command of the print service's tools against this service.
    static int Run(const std::string& command)
    {
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The PDF the queue wrote for the next finished job, waiting up to
    // `seconds`; empty when none came.
    std::filesystem::path WaitForPdf(int seconds) const
    {
        namespace fs = std::filesystem;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            // cups-pdf writes its file and then ends the job: the queue is
            // idle again with nothing left once the file is complete.
            if (Run("lpstat -o " + queue_ + " 2>/dev/null | grep -q .") != 0) {
                std::error_code ec;
                for (const auto& e : fs::directory_iterator(OutputFolder(), ec))
                    if (e.path().extension() == ".pdf" && seen_.insert(e.path()).second)
                        return e.path();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return {};
    }

private:
    std::filesystem::path dir_;
    std::string queue_, conf_, socket_;
    pid_t pid_ = -1;
    bool running_ = false;
    mutable std::set<std::filesystem::path> seen_;
};

} // namespace mirel::test
