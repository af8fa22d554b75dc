// The program end to end under a real X server: Xvfb is started by the test
// on a free display and stopped by it; text is typed with real X11 input
// (xdotool), saved with Ctrl+S, the program quits with Ctrl+Q, and the text
// is found in the structure dump of the file. A second run opens the file
// from the recent-files list.
#include "support/silent_server.h"
#include "support/xvfb_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using mirel::test::WaitFor;
using mirel::test::XServer;

class WindowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xdotool.isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(x.Start()) << "could not start Xvfb";
        ASSERT_TRUE(dir.isValid());
        env = mirel::test::ProgramEnvironment(x.Display(), dir.path());
    }

    // Runs xdotool and returns its standard output.
    QString Xdo(const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(xdotool, args);
        p.waitForFinished(15000);
        xdoErrors = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    // The first window whose name matches the pattern (empty when none).
    QString FindWindow(const QString& pattern)
    {
        return Xdo({ QStringLiteral("search"), QStringLiteral("--name"), pattern }).section(QLatin1Char('\n'), 0, 0);
    }
    // Waits for such a window and returns it (empty when none came).
    QString WaitForWindowNamed(const QString& pattern, int tries = 100)
    {
        QString id;
        WaitFor([&] { return !(id = FindWindow(pattern)).isEmpty(); }, tries);
        return id;
    }
    QString WaitForWindow()
    {
        // A first start on a fresh machine builds the font caches.
        return WaitForWindowNamed(QStringLiteral("岚舟文字"), 600);
    }

    // Starts the program's window and returns its id. When no window shows
    // within a minute, what the X server has is written out and the
    // program is started once more (a first start on a fresh machine has
    // been seen to hang while the rest of the suite ran beside it).
    QString StartWindow(QProcess& p, const QStringList& args)
    {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            p.setProcessEnvironment(env);
            // Its output goes to the test's, never into a pipe nobody reads.
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QStringLiteral(LANZHOU_BINARY), args);
            if (!p.waitForStarted())
                return {};
            const QString id = WaitForWindow();
            if (!id.isEmpty())
                return id;
            std::cerr << "attempt " << attempt << ": no window; X windows: "
                      << Xdo({ QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral(".") }).toStdString()
                      << "\nxdotool: " << xdoErrors.toStdString() << "\nprogram state " << p.state() << std::endl;
            p.kill();
            p.waitForFinished(5000);
        }
        return {};
    }

    // Gives a window the keyboard (no click).
    void Focus(const QString& window)
    {
        Xdo({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
        Xdo({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window });
    }

    QString Caption(const QString& window) { return Xdo({ QStringLiteral("getwindowname"), window }); }
    // Waits until the caption names the file (it shows once the file is open).
    bool WaitForCaptionWith(const QString& window, const QString& text, int tries = 100)
    {
        return WaitFor([&] { return Caption(window).contains(text); }, tries);
    }
    // Waits until the caption shows the document changed ("*" in front) or saved.
    bool WaitForModified(const QString& window, bool modified)
    {
        return WaitFor([&] { return Caption(window).startsWith(QLatin1Char('*')) == modified; });
    }

    // Ctrl+S, the caption loses its "*", then Ctrl+Q ends the program.
    void SaveAndQuit(const QString& window, QProcess& app)
    {
        Xdo({ QStringLiteral("key"), QStringLiteral("ctrl+s") });
        EXPECT_TRUE(WaitForModified(window, false));
        Xdo({ QStringLiteral("key"), QStringLiteral("ctrl+q") });
        EXPECT_TRUE(app.waitForFinished(30000)) << "the program did not quit";
        if (app.state() != QProcess::NotRunning) {
            app.kill();
            app.waitForFinished(2000);
        }
    }

    // A new file made by the program, opened in its window, which gets the
    // keyboard once the caption names the file. Returns the window (empty
    // when it did not come or did not open the file).
    QString OpenNewFile(QProcess& app, const QString& file)
    {
        if (RunLanzhou({ QStringLiteral("--new"), file }) != 0)
            return {};
        const QString window = StartWindow(app, { file });
        if (window.isEmpty() || !WaitForCaptionWith(window, file))
            return {};
        Focus(window);
        QThread::msleep(500); // the first layout and paint, on a busy machine too
        return window;
    }

    int RunLanzhou(const QStringList& args, QString* output = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(LANZHOU_BINARY), args);
        p.waitForFinished(60000);
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString xdotool;
    QString xdoErrors; // what the last xdotool call said on standard error
    XServer x;
    QTemporaryDir dir;
    QProcessEnvironment env;
};

TEST_F(WindowEndToEnd, TypeSaveQuitAndReopenFromRecentFiles)
{
    const QString file = dir.filePath(QStringLiteral("端到端.qwd"));
    QProcess app;
    // The window shows first, then opens the file.
    const QString window = OpenNewFile(app, file);
    ASSERT_FALSE(window.isEmpty()) << "the main window did not open the file";
    // A click into the page's text column, then typing and saving.
    Xdo({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("400"), QStringLiteral("400"),
        QStringLiteral("click"), QStringLiteral("1") });
    Xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Lanzhou e2e 42") });
    // The caption shows the change before it is saved.
    EXPECT_TRUE(WaitForModified(window, true));
    SaveAndQuit(window, app);
    EXPECT_EQ(app.exitCode(), 0);

    QString dump;
    ASSERT_EQ(RunLanzhou({ QStringLiteral("--dump"), file }, &dump), 0);
    EXPECT_TRUE(dump.contains(QStringLiteral("\"Lanzhou e2e 42\""))) << dump.toStdString();

    // Second run without a file: 文件 > 最近的文件 > 1 opens it again.
    QProcess second;
    const QString window2 = StartWindow(second, {});
    ASSERT_FALSE(window2.isEmpty()) << "the main window did not appear";
    Focus(window2);
    EXPECT_FALSE(Caption(window2).contains(file));
    // The menu must be open before its keys arrive; on a busy machine that
    // can take longer, so a missed try is closed and made again, slower.
    bool opened = false;
    for (int attempt = 1; attempt <= 3 && !opened; ++attempt) {
        QThread::msleep(300 * attempt);
        Xdo({ QStringLiteral("key"), QStringLiteral("alt+f") });
        QThread::msleep(400 * attempt);
        Xdo({ QStringLiteral("key"), QStringLiteral("j") });
        QThread::msleep(400 * attempt);
        Xdo({ QStringLiteral("key"), QStringLiteral("1") });
        opened = WaitForCaptionWith(window2, file, 30 * attempt);
        if (!opened) {
            Xdo({ QStringLiteral("key"), QStringLiteral("Escape") });
            Xdo({ QStringLiteral("key"), QStringLiteral("Escape") });
        }
    }
    EXPECT_TRUE(opened) << Caption(window2).toStdString();
    Xdo({ QStringLiteral("key"), QStringLiteral("ctrl+q") });
    if (!second.waitForFinished(30000))
        second.kill();
    second.waitForFinished(2000);
}

// Typing goes to the page at once: right after the file opens, and right
// after a size is chosen in the size box from the keyboard (Ctrl+Shift+P,
// then the arrow key, or the list opened with Alt+Down and Return). No
// click anywhere.
TEST_F(WindowEndToEnd, TypingNeedsNoClickAfterOpeningOrTheSizeBox)
{
    const QString file = dir.filePath(QStringLiteral("不点击.qwd"));
    QProcess app;
    const QString window = OpenNewFile(app, file);
    ASSERT_FALSE(window.isEmpty()) << "the main window did not open the file";
    Xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("abc") });
    Xdo({ QStringLiteral("key"), QStringLiteral("ctrl+shift+p") });
    QThread::msleep(300);
    Xdo({ QStringLiteral("key"), QStringLiteral("Down") }); // 五号 -> 小五号 (9 points)
    QThread::msleep(300);
    Xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("def") });
    Xdo({ QStringLiteral("key"), QStringLiteral("ctrl+shift+p") });
    QThread::msleep(300);
    Xdo({ QStringLiteral("key"), QStringLiteral("alt+Down") }); // the list opens
    QThread::msleep(500);
    Xdo({ QStringLiteral("key"), QStringLiteral("Down") }); // 六号 (8 points)
    QThread::msleep(200);
    Xdo({ QStringLiteral("key"), QStringLiteral("Return") });
    QThread::msleep(400);
    Xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("ghi") });
    EXPECT_TRUE(WaitForModified(window, true));
    SaveAndQuit(window, app);

    QString dump;
    ASSERT_EQ(RunLanzhou({ QStringLiteral("--dump"), file }, &dump), 0);
    EXPECT_TRUE(dump.contains(QStringLiteral("size=-9 \"abc\""))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("size=9 \"def\""))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("size=8 \"ghi\""))) << dump.toStdString();
}

// Replace all from the Replace dialog, Enter on "替换完毕!", then Ctrl+A and a
// word: they go to the dialog that still stands open, never to the document.
TEST_F(WindowEndToEnd, KeysAfterReplaceAllGoToTheReplaceDialog)
{
    const QString file = dir.filePath(QStringLiteral("替换.qwd"));
    QProcess app;
    const QString window = OpenNewFile(app, file);
    ASSERT_FALSE(window.isEmpty()) << "the main window did not open the file";
    Xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("abc xyz abc") });
    EXPECT_TRUE(WaitForModified(window, true));
    Xdo({ QStringLiteral("key"), QStringLiteral("ctrl+h") });
    const QString dialog = WaitForWindowNamed(QStringLiteral("^替换$"));
    ASSERT_FALSE(dialog.isEmpty()) << "no Replace dialog";
    Focus(dialog);
    // The pattern field has the focus; Tab … to the replacement.
    Xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("abc") });
    Xdo({ QStringLiteral("key"), QStringLiteral("Tab") });
    Xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("q") });
    Xdo({ QStringLiteral("key"), QStringLiteral("alt+a") }); // 全部替换(&A)
    const QString box = WaitForWindowNamed(QStringLiteral("^办公组件$"));
    ASSERT_FALSE(box.isEmpty()) << "no message after replacing";
    Focus(box);
    Xdo({ QStringLiteral("key"), QStringLiteral("Return") });
    QThread::msleep(500);
    // What a user types now is meant for the dialog.
    Xdo({ QStringLiteral("key"), QStringLiteral("ctrl+a") });
    Xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("word") });
    QThread::msleep(300);
    Xdo({ QStringLiteral("key"), QStringLiteral("Escape") }); // closes the dialog
    QThread::msleep(300);
    Focus(window);
    SaveAndQuit(window, app);

    QString dump;
    ASSERT_EQ(RunLanzhou({ QStringLiteral("--dump"), file }, &dump), 0);
    // Replaced, and nothing typed for the dialog in the document.
    EXPECT_TRUE(dump.contains(QStringLiteral("xyz"))) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("abc"))) << dump.toStdString();
    EXPECT_FALSE(dump.contains(QStringLiteral("word"))) << dump.toStdString();
}

// Autosave: the program is killed (SIGKILL) while text is being typed; the
// user's file is untouched, and the next start offers the work ("恢复"),
// which is then saved into the file.
TEST_F(WindowEndToEnd, AutosaveSurvivesAKillAndIsOfferedAtTheNextStart)
{
    const QString state = dir.filePath(QStringLiteral("state"));
    env.insert(QStringLiteral("LANZHOU_AUTOSAVE_SECONDS"), QStringLiteral("1"));
    const QDir recovery(state + QStringLiteral("/lanzhou/recovery"));
    auto copies = [&] { return recovery.entryList({ QStringLiteral("session-*.qwd") }, QDir::Files); };

    const QString file = dir.filePath(QStringLiteral("恢复.qwd"));
    QProcess app;
    const QString window = OpenNewFile(app, file);
    ASSERT_FALSE(window.isEmpty()) << "the main window did not open the file";
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    Xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
        QStringLiteral("kept by autosave") });
    ASSERT_TRUE(WaitFor([&] { return !copies().isEmpty(); })) << "no recovery copy was written";
    QThread::msleep(1500); // the next copy holds all that was typed
    // More typing, and the program is killed in the middle of it.
    QProcess typing;
    typing.setProcessEnvironment(env);
    typing.start(xdotool,
        { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("150"),
            QStringLiteral(" and then killed") });
    QThread::msleep(600);
    app.kill();
    ASSERT_TRUE(app.waitForFinished(10000));
    typing.waitForFinished(15000);
    EXPECT_EQ(app.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before) << "autosave must never write the user's file";
    original.close();
    ASSERT_FALSE(copies().isEmpty()) << "the copy of a killed program must stay";

    // The next start offers it; Return chooses "恢复".
    QProcess second;
    const QString window2 = StartWindow(second, {});
    ASSERT_FALSE(window2.isEmpty()) << "the main window did not appear";
    const QString offer = WaitForWindowNamed(QStringLiteral("^恢复$"));
    ASSERT_FALSE(offer.isEmpty()) << "no recovery offer";
    Focus(offer);
    QThread::msleep(300);
    Xdo({ QStringLiteral("key"), QStringLiteral("Return") });
    // The recovered work is the document of that file, not yet saved.
    ASSERT_TRUE(WaitFor([&] {
        const QString name = Caption(window2);
        return name.startsWith(QLatin1Char('*')) && name.contains(file);
    })) << Caption(window2).toStdString();
    Focus(window2);
    SaveAndQuit(window2, second);
    EXPECT_TRUE(copies().isEmpty()) << "a clean close leaves no copy: " << copies().join(' ').toStdString();

    QString dump;
    ASSERT_EQ(RunLanzhou({ QStringLiteral("--dump"), file }, &dump), 0);
    EXPECT_TRUE(dump.contains(QStringLiteral("kept by autosave"))) << dump.toStdString();
}

} // namespace

namespace {

// A download from a server that takes the connection and never answers:
// the window comes up and stays alive, the progress dialog shows after
// half a second, Esc on it (its Cancel) stops the download at once, the
// document stays as it was and the private download folder is gone.
TEST_F(WindowEndToEnd, SilentServerDownloadShowsProgressAndCancels)
{
    const mirel::test::SilentServer server;
    ASSERT_TRUE(server.ok());
    const QString url = QString::fromStdString(server.Url("/remote.qwd"));
    const QString tmp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    env.insert(QStringLiteral("TMPDIR"), tmp);

    QProcess app;
    QElapsedTimer clock;
    clock.start();
    const QString window = StartWindow(app, { url });
    ASSERT_FALSE(window.isEmpty()) << "the main window did not come up during the download";
    const QString dialog = WaitForWindowNamed(QStringLiteral("^办公组件$"));
    ASSERT_FALSE(dialog.isEmpty()) << "no progress dialog";
    // A download folder exists while it runs.
    EXPECT_EQ(QDir(tmp).entryList({ QStringLiteral("mirel-*") }, QDir::Dirs).size(), 1);
    const qint64 shownAfter = clock.elapsed();

    Xdo({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog });
    Xdo({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("^办公组件$")).isEmpty(); }, 50))
        << "Cancel did not stop the download";
    const qint64 cancelledAfter = clock.elapsed();
    // Stopped by the user, well before the program would have given up.
    EXPECT_LT(cancelledAfter, 14000);
    EXPECT_EQ(app.state(), QProcess::Running);
    EXPECT_FALSE(Caption(window).contains(url));
    EXPECT_TRUE(QDir(tmp).entryList({ QStringLiteral("mirel-*") }, QDir::Dirs).isEmpty());
    // Nothing asked about the cancelled download: the window takes keys.
    Focus(window);
    QThread::msleep(300);
    Xdo({ QStringLiteral("key"), QStringLiteral("ctrl+q") });
    EXPECT_TRUE(app.waitForFinished(30000))
        << "the program did not quit; X windows: "
        << Xdo({ QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral(".") }).toStdString();
    if (app.state() != QProcess::NotRunning)
        app.kill();
    std::cout << "progress dialog after " << shownAfter << " ms, cancelled after " << cancelledAfter << " ms"
              << std::endl;
}

} // namespace

namespace {

// A real input method beside the window: a private session bus and fcitx5
// with its pinyin engine, configured in the test's folder. Both are stopped
// by the destructor (an fcitx5 the bus may have started ends with the bus).
class PinyinInputMethod {
public:
    bool Start(QProcessEnvironment& env, const QString& folder)
    {
        const QString fcitx5 = QStandardPaths::findExecutable(QStringLiteral("fcitx5"));
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        dbusSend_ = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
        if (fcitx5.isEmpty() || daemon.isEmpty() || dbusSend_.isEmpty())
            return false;
        const QString config = folder + QStringLiteral("/xdg-config");
        QDir().mkpath(config + QStringLiteral("/fcitx5"));
        QFile profile(config + QStringLiteral("/fcitx5/profile"));
        if (!profile.open(QIODevice::WriteOnly))
            return false;
        profile.write("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
                      "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                      "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n[GroupOrder]\n0=Default\n");
        profile.close();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/xdg-data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), folder + QStringLiteral("/xdg-cache"));

        bus_.setProcessEnvironment(env);
        bus_.start(
            daemon, { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        if (!bus_.waitForStarted() || !bus_.waitForReadyRead(10000))
            return false;
        const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
        if (address.isEmpty())
            return false;
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        env.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("fcitx"));
        env_ = env;

        im_.setProcessEnvironment(env);
        im_.setProcessChannelMode(QProcess::MergedChannels);
        im_.start(fcitx5, { QStringLiteral("--disable=wayland,notificationitem") });
        if (!im_.waitForStarted())
            return false;
        // Ready once it owns its name on the bus (asked without starting it).
        return WaitFor([&] { return NameOwned(); }, 150);
    }
    ~PinyinInputMethod()
    {
        for (QProcess* p : { &im_, &bus_ })
            mirel::test::StopProcess(*p);
    }

private:
    bool NameOwned()
    {
        QProcess ask;
        ask.setProcessEnvironment(env_);
        ask.start(dbusSend_,
            { QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.fcitx.Fcitx5") });
        ask.waitForFinished(5000);
        return QString::fromUtf8(ask.readAllStandardOutput()).contains(QStringLiteral("boolean true"));
    }

    QProcess bus_;
    QProcess im_;
    QProcessEnvironment env_;
    QString dbusSend_;
};

// The texts of a structure dump's runs, in order, joined.
QString DumpedText(const QString& dump)
{
    QString text;
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QStringLiteral("sentence")))
            continue;
        const qsizetype open = line.indexOf(QLatin1Char('"'));
        const qsizetype close = line.lastIndexOf(QLatin1Char('"'));
        if (open >= 0 && close > open)
            text += line.mid(open + 1, close - open - 1);
    }
    return text;
}

// Pinyin typed through fcitx5 into the middle of a justified paragraph:
// the composition stands in the text until it is chosen, then the chosen
// characters are in the document at the caret, and the file keeps them.
// A picture of the composition with its candidate window is left in the
// build folder (input-method-composing.png) when ImageMagick is there.
TEST_F(WindowEndToEnd, PinyinFromARealInputMethodLandsAtTheCaret)
{
    PinyinInputMethod im;
    if (QStandardPaths::findExecutable(QStringLiteral("fcitx5")).isEmpty())
        GTEST_SKIP() << "fcitx5 is not installed";
    ASSERT_TRUE(im.Start(env, dir.path())) << "fcitx5 did not come up";

    const QString paragraph = QStringLiteral("岚舟文字为办公室的公文写作而做，按中文排版的规则把段落两端对齐，"
                                             "标点符号不出现在行首，数字和单位不被拆开。");
    const QString text = dir.filePath(QStringLiteral("输入法.txt"));
    QFile source(text);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(paragraph.toUtf8() + "\r\n");
    source.close();
    ASSERT_EQ(RunLanzhou({ QStringLiteral("--convert-to"), QStringLiteral("qwd"), QStringLiteral("--outdir"),
                  dir.path(), text }),
        0);
    const QString file = dir.filePath(QStringLiteral("输入法.qwd"));
    ASSERT_TRUE(QFile::exists(file));

    QProcess app;
    const QString window = StartWindow(app, { file });
    ASSERT_FALSE(window.isEmpty()) << "the main window did not appear";
    EXPECT_TRUE(WaitFor([&] { return Xdo({ QStringLiteral("getwindowname"), window }).contains(file); }));
    Focus(window);
    QThread::msleep(500);
    // The caret after the tenth character, the input method switched on.
    Xdo({ QStringLiteral("key"), QStringLiteral("ctrl+Home") });
    Xdo({ QStringLiteral("key"), QStringLiteral("--repeat"), QStringLiteral("10"), QStringLiteral("Right") });
    Xdo({ QStringLiteral("key"), QStringLiteral("ctrl+space") });
    QThread::msleep(300);
    Xdo({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"),
        QStringLiteral("zhonghuarenmingongheguo") });
    QThread::msleep(1500);
    const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
    if (!import.isEmpty()) {
        QProcess shot;
        shot.setProcessEnvironment(env);
        shot.start(import,
            { QStringLiteral("-window"), QStringLiteral("root"),
                QStringLiteral(MIREL_BINARY_DIR "/input-method-composing.png") });
        shot.waitForFinished(20000);
    }
    // A composition is not part of the document yet.
    EXPECT_FALSE(Xdo({ QStringLiteral("getwindowname"), window }).startsWith(QLatin1Char('*')));
    Xdo({ QStringLiteral("key"), QStringLiteral("space") }); // the first candidate
    EXPECT_TRUE(WaitFor([&] { return Xdo({ QStringLiteral("getwindowname"), window }).startsWith(QLatin1Char('*')); }));
    SaveAndQuit(window, app);

    QString dump;
    ASSERT_EQ(RunLanzhou({ QStringLiteral("--dump"), file }, &dump), 0);
    const QString expected = paragraph.left(10) + QStringLiteral("中华人民共和国") + paragraph.mid(10);
    EXPECT_TRUE(DumpedText(dump).contains(expected)) << DumpedText(dump).toStdString();
}

} // namespace
