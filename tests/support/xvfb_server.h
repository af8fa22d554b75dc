#pragma once
// A private X server for end-to-end tests: Xvfb on a free display, started
// by the test and stopped with it; and a bounded wait for a condition.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

namespace mirel::test {

// Waits for `done` to become true, checking every 100 ms, at most `tries`
// times (a bound, not a timing assertion).
template <class F> inline bool WaitFor(F done, int tries = 100)
{
    for (int i = 0; i < tries; ++i) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

// Ends a process the test started: asked first, then killed.
inline void StopProcess(QProcess& p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(5000))
        p.kill();
    p.waitForFinished(2000);
}

// The environment of the program under test on the test's X server: its
// settings and recovery copies in the test's folder, no desktop session (a
// bus address that fails at once keeps Qt from starting or waiting for one).
inline QProcessEnvironment ProgramEnvironment(const QString& display, const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("MIREL_CONFIG_DIR"), QDir(folder).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), QDir(folder).filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    return env;
}

class XServer {
public:
    bool Start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return false;
        for (int n = 93; n < 140; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
                || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            display_ = QStringLiteral(":%1").arg(n);
            process_.start(xvfb,
                { display_, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp") });
            if (!process_.waitForStarted())
                return false;
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (WaitFor([&] { return QFile::exists(socket) || process_.state() != QProcess::Running; })
                && process_.state() == QProcess::Running)
                return true;
            process_.waitForFinished(1000); // that number was taken: try the next
        }
        return false;
    }
    ~XServer() { StopProcess(process_); }
    const QString& Display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

} // namespace mirel::test
