#pragma once
// Driving the real program under the test's own X server: Xvfb started and
// stopped by the test, real X11 input through xdotool, pictures of windows
// through ImageMagick's import. There is no window manager: a window is
// raised and given the focus directly before it gets input.
#include "support/xvfb_server.h"

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

namespace mirel::test {

class X11Session {
public:
    // What is missing to run (empty when all is there).
    static QString Missing()
    {
        for (const char* tool : { "Xvfb", "xdotool", "import" })
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
        return {};
    }

    bool Start()
    {
        if (!dir_.isValid() || !x_.Start())
            return false;
        // MIREL_E2E_KEEP=1 keeps the files and pictures of a run to look at.
        if (qEnvironmentVariableIsSet("MIREL_E2E_KEEP")) {
            dir_.setAutoRemove(false);
            qInfo("pictures and files stay in %s", qPrintable(dir_.path()));
        }
        env_ = ProgramEnvironment(x_.Display(), dir_.path());
        return true;
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Runs a program to its end (at most a minute); its standard output.
    QString Run(const QString& program, const QStringList& args, int* code = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(program, args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished(2000);
        }
        if (code)
            *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString Xdo(const QStringList& args)
    {
        return Run(QStandardPaths::findExecutable(QStringLiteral("xdotool")), args);
    }

    // Starts a program whose window is named with `caption`; the window's
    // id, empty when none showed within a minute. The process stays owned
    // by the session, which stops whatever still runs when it ends.
    QString StartWindow(const QString& program, const QStringList& args, const QString& caption)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env_);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(program, args);
        if (!p->waitForStarted())
            return {};
        processes_.push_back(std::move(p));
        QString id;
        WaitFor([&] { return !(id = FindWindow(caption)).isEmpty(); }, 600);
        return id;
    }
    QProcess& LastProcess() { return *processes_.back(); }

    QString FindWindow(const QString& pattern)
    {
        return Xdo({ QStringLiteral("search"), QStringLiteral("--name"), pattern }).section(QLatin1Char('\n'), 0, 0);
    }
    QString Caption(const QString& window) { return Xdo({ QStringLiteral("getwindowname"), window }); }

    // On top and with the keyboard.
    void Focus(const QString& window)
    {
        Xdo({ QStringLiteral("windowraise"), window });
        Xdo({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
        QThread::msleep(300);
    }

    void Key(const QString& keys, int pause = 400)
    {
        Xdo({ QStringLiteral("key"), keys });
        QThread::msleep(pause);
    }

    void Click(const QString& window, QPoint at, bool shift = false)
    {
        Xdo(Move(window, at));
        QThread::msleep(150);
        if (shift)
            Xdo({ QStringLiteral("keydown"), QStringLiteral("shift") });
        Xdo({ QStringLiteral("click"), QStringLiteral("1") });
        if (shift)
            Xdo({ QStringLiteral("keyup"), QStringLiteral("shift") });
        QThread::msleep(300);
    }

    // Presses at `from`, moves in steps to `to` and lets go there.
    void Drag(const QString& window, QPoint from, QPoint to)
    {
        Xdo(Move(window, from));
        QThread::msleep(150);
        Xdo({ QStringLiteral("mousedown"), QStringLiteral("1") });
        QThread::msleep(150);
        constexpr int kSteps = 5;
        for (int i = 1; i <= kSteps; ++i) {
            Xdo(Move(window, from + (to - from) * i / kSteps));
            QThread::msleep(80);
        }
        Xdo({ QStringLiteral("mouseup"), QStringLiteral("1") });
        QThread::msleep(300);
    }

    QImage Picture(const QString& window, const QString& file)
    {
        const QString path = Path(file);
        Run(QStandardPaths::findExecutable(QStringLiteral("import")), { QStringLiteral("-window"), window, path });
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // Ends every program it started that still runs, then the X server.
    ~X11Session()
    {
        for (auto& p : processes_)
            StopProcess(*p);
    }

private:
    static QStringList Move(const QString& window, QPoint at)
    {
        return { QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
            QString::number(at.y()) };
    }

    QTemporaryDir dir_;
    XServer x_; // declared after the folder and before the programs: it stops after them
    QProcessEnvironment env_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// A page as the view shows it: white paper on the grey around the pages.
// The page that covers the middle of the picture: the longest white run of
// the middle row, extended up and down.
inline QRect PageOnPicture(const QImage& image)
{
    const auto white = [&](int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); };
    const int mid = image.height() / 2;
    int bestLeft = -1, bestLength = 0;
    for (int x = 0, run = 0; x <= image.width(); ++x) {
        if (x < image.width() && white(x, mid)) {
            ++run;
            continue;
        }
        if (run > bestLength) {
            bestLength = run;
            bestLeft = x - run;
        }
        run = 0;
    }
    if (bestLength < 100)
        return {};
    const int column = bestLeft + 1;
    int top = mid, bottom = mid;
    while (top > 0 && white(column, top - 1))
        --top;
    while (bottom + 1 < image.height() && white(column, bottom + 1))
        ++bottom;
    return QRect(bestLeft, top, bestLength, bottom - top + 1);
}

// The box of the pixels of one colour (empty when none).
inline QRect ColourBox(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace mirel::test
