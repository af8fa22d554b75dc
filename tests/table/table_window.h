#pragma once
// The program's main window under a real X server (Xvfb, started and
// stopped by the fixture) driven with real X11 input (xdotool) and looked
// at with ImageMagick's import: starting it on a file, keys, typed text,
// the 表格 menu, the table's outline on a picture of the window, saving.
// Skips when Xvfb, xdotool or import are missing.
#include "support/xvfb_server.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace mirel::test {

class TableWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        importer = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (xdotool.isEmpty() || importer.isEmpty())
            GTEST_SKIP() << "xdotool or ImageMagick's import is not installed";
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(x.Start()) << "could not start Xvfb";
        ASSERT_TRUE(dir.isValid());
        env = ProgramEnvironment(x.Display(), dir.path());
    }
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(5000);
        }
    }

    QString Run(const QString& program, const QStringList& args, int* code = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(60000);
        if (code)
            *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString Xdo(const QStringList& args) { return Run(xdotool, args); }
    void Key(const QString& keys, int pause = 300)
    {
        Xdo({ QStringLiteral("key"), keys });
        QThread::msleep(pause);
    }
    void Type(const QString& text)
    {
        Xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text });
        QThread::msleep(200);
    }
    QString FindWindow(const QString& name)
    {
        return Xdo({ QStringLiteral("search"), QStringLiteral("--name"), name }).section(QLatin1Char('\n'), 0, 0);
    }
    QString Name(const QString& window) { return Xdo({ QStringLiteral("getwindowname"), window }); }

    // The table's outline in window pixels, found on a picture of the
    // window: the longest dark horizontal runs of equal extent are its
    // top and bottom lines.
    std::optional<QRect> TableOnScreen(const QString& window)
    {
        const QString shot = dir.filePath(QStringLiteral("window.png"));
        Run(importer, { QStringLiteral("-window"), window, shot });
        const QImage image(shot);
        if (image.isNull())
            return std::nullopt;
        // The table is 80 mm wide: about 300 pixels at 100 %, shorter than
        // the ruler's and the page's lines.
        int left = -1, right = -1, top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x <= image.width(); ++x) {
                if (x < image.width() && qGray(image.pixel(x, y)) < 80) {
                    ++run;
                    continue;
                }
                if (run >= 250 && run <= 400) {
                    if (top < 0) {
                        top = y;
                        left = x - run;
                        right = x - 1;
                    }
                    if (std::abs(x - run - left) <= 6)
                        bottom = y;
                }
                run = 0;
            }
        }
        if (top < 0 || bottom - top < 50)
            return std::nullopt;
        return QRect(QPoint(left, top), QPoint(right, bottom));
    }

    // Starts the program on `file` and waits for its main window to show
    // it, activated and focused. The window, empty on failure.
    QString StartOn(const QString& file)
    {
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(QStringLiteral(LANZHOU_BINARY), { file });
        if (!app.waitForStarted())
            return {};
        QString window;
        if (!WaitFor(
                [&] {
                    window = FindWindow(QStringLiteral("岚舟文字"));
                    return !window.isEmpty() && Name(window).contains(file);
                },
                600)) {
            ADD_FAILURE() << "the main window did not show the file";
            return {};
        }
        Xdo({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
        Xdo({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
        QThread::msleep(800);
        return window;
    }

    // Starts the program on a new file, clicks into its page and inserts a
    // table of 5 rows (the default) and 4 columns from the 表格 menu; the
    // first cell is edited. The main window, empty on failure.
    QString StartWithTable(const QString& file)
    {
        int code = -1;
        Run(QStringLiteral(LANZHOU_BINARY), { QStringLiteral("--new"), file }, &code);
        EXPECT_EQ(code, 0);
        const QString window = StartOn(file);
        if (window.isEmpty())
            return {};
        Xdo({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("400"),
            QStringLiteral("400"), QStringLiteral("click"), QStringLiteral("1") });
        QThread::msleep(300);
        Key(QStringLiteral("alt+g"), 600);
        Key(QStringLiteral("i"), 300);
        if (!WaitFor([&] { return !FindWindow(QStringLiteral("^定制表格$")).isEmpty(); })) {
            ADD_FAILURE() << "no insert-table dialog";
            return {};
        }
        QThread::msleep(400);
        Key(QStringLiteral("alt+c"));
        Key(QStringLiteral("ctrl+a"));
        Type(QStringLiteral("4"));
        Key(QStringLiteral("Return"), 800);
        if (!WaitFor([&] { return FindWindow(QStringLiteral("^定制表格$")).isEmpty(); })) {
            ADD_FAILURE() << "the insert-table dialog stayed";
            return {};
        }
        return window;
    }

    // Ctrl+S; true once the title no longer marks the document changed.
    bool Save(const QString& window)
    {
        Key(QStringLiteral("ctrl+s"));
        return WaitFor([&] { return !Name(window).startsWith(QLatin1Char('*')); });
    }
    // A left click at window pixel (x, y).
    void Click(const QString& window, int x, int y)
    {
        Xdo({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y),
            QStringLiteral("click"), QStringLiteral("1") });
        QThread::msleep(400);
    }

    // Ctrl+S, Ctrl+Q, then the structure dump of the saved file (empty when
    // any step failed).
    QString SaveQuitAndDump(const QString& window, const QString& file)
    {
        EXPECT_TRUE(Save(window)) << "not saved";
        Key(QStringLiteral("ctrl+q"));
        if (!app.waitForFinished(30000)) {
            ADD_FAILURE() << "the program did not quit";
            return {};
        }
        int code = -1;
        const QString dump = Run(QStringLiteral(LANZHOU_BINARY), { QStringLiteral("--dump"), file }, &code);
        EXPECT_EQ(code, 0);
        return code == 0 ? dump : QString();
    }

    // The program's windows on the screen (an open menu is one more).
    int VisibleWindows()
    {
        return Xdo({ QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                       QString::number(app.processId()) })
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .size();
    }
    // Opens 表格 with a click on its title in the menu bar (found by the
    // mouse pointer's place on the bar: the seventh of eight titles) and
    // waits until the menu shows, however slow the machine.
    void OpenTableMenu(const QString& window)
    {
        const int before = VisibleWindows();
        Xdo({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("444"),
            QStringLiteral("11"), QStringLiteral("click"), QStringLiteral("1") });
        EXPECT_TRUE(WaitFor([&] { return VisibleWindows() > before; })) << "the 表格 menu did not open";
        QThread::msleep(200);
    }
    // Keys for the open menu; waits until it has closed.
    void ChooseInMenu(const QStringList& keys)
    {
        const int open = VisibleWindows();
        for (const QString& k : keys)
            Key(k, 150);
        EXPECT_TRUE(WaitFor([&] { return VisibleWindows() < open; })) << "the menu did not close";
        QThread::msleep(300);
    }

    QString xdotool, importer;
    XServer x;
    QTemporaryDir dir;
    QProcessEnvironment env;
    QProcess app;
};

} // namespace mirel::test
