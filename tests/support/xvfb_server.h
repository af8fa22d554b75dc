#pragma once
// A private X server for end-to-end tests: Xvfb on a free display, started
// by the test and stopped with it; and a bounded wait for a condition.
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
    ~XServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000))
                process_.kill();
            process_.waitForFinished(2000);
        }
    }
    const QString& Display() const { return display_; }

private:
    QProcess process_;
    QString display_;
};

} // namespace mirel::test
