/*
 * Implements the test helper that runs a python3 server script as a child process and learns its
 * port. Start launches the interpreter with the script from the test directory and reads standard
 * output until a newline arrives or 30 seconds pass. It parses that line as the port, then polls
 * the port with PortAcceptsConnections until a connection succeeds; on any failure it stops the
 * process and fills error. Stop closes the child's stdin, kills it, waits for it and resets port_;
 * when no process is running it only resets port_.
 */
#include "local_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace mirel::test {
namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

} // namespace

bool PortAcceptsConnections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const sockaddr_in addr = Loopback(port);
    // A single blocking connect; the socket is closed right after, whatever the result.
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

int UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = Loopback(0);
    socklen_t len = sizeof addr;
    int port = 0;
    // port stays 0 when bind or getsockname fails; closing the socket frees the port again without
    // keeping it reserved.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

bool LocalServer::Start(const std::string& script, const QStringList& args, std::string* error)
{
    QStringList all;
    // The script path is the compiled-in test directory joined with script; args follow it.
    all << QString::fromStdString(std::string(MIREL_REMOTE_TEST_DIR) + "/" + script) << args;
    process_.setProgram(QStringLiteral(MIREL_TEST_PYTHON3));
    process_.setArguments(all);
    // The server's stderr goes to the test's own stderr, so stdout carries only the port line.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(10'000)) {
        *error = "cannot start " + script + ": " + process_.errorString().toStdString();
        return false;
    }
    // The first line is the port; bounded wait.
    QByteArray line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Reads in waits of 200 ms until a newline arrives, the process stops running or the deadline
    // passes.
    while (!line.contains('\n') && std::chrono::steady_clock::now() < deadline) {
        if (process_.state() != QProcess::Running)
            break;
        process_.waitForReadyRead(200);
        line += process_.readAllStandardOutput();
    }
    bool numeric = false;
    // trimmed drops the newline; a line that is not a number, or a number of zero or less, counts
    // as no port.
    port_ = line.trimmed().toInt(&numeric);
    if (!numeric || port_ <= 0) {
        *error = script + " did not report its port: " + line.toStdString();
        Stop();
        return false;
    }
    // Up to 100 tries 50 ms apart, about 5 s in all, followed by one last check.
    for (int i = 0; i < 100 && !PortAcceptsConnections(port_); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!PortAcceptsConnections(port_)) {
        *error = script + " does not accept connections on its port";
        Stop();
        return false;
    }
    return true;
}

void LocalServer::Stop()
{
    if (process_.state() != QProcess::NotRunning) {
        // kill follows right after, so Stop does not wait for the server to notice the closed
        // stdin.
        process_.closeWriteChannel(); // the server also leaves when its stdin closes
        process_.kill();
        process_.waitForFinished(10'000);
    }
    port_ = 0;
}

} // namespace mirel::test
