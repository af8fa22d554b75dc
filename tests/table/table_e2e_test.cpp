// A table made, filled and edited through the window under a real X
// server (Xvfb, started and stopped by the test) with real X11 input
// (xdotool): a 5 x 4 table inserted from the table menu, text typed into
// its cells, the header row merged from the menu, a line drawn down
// through the table with the line tool, the file saved; the structure
// dump of the saved file shows all of it.
#include "support/xvfb_server.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

namespace mirel::test {
namespace {

class TableEndToEnd : public ::testing::Test {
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

    // Starts the program on a new file, clicks into its page and inserts a
    // table of 5 rows (the default) and 4 columns from the 表格 menu; the
    // first cell is edited. The main window, empty on failure.
    QString StartWithTable(const QString& file)
    {
        int code = -1;
        Run(QStringLiteral(LANZHOU_BINARY), { QStringLiteral("--new"), file }, &code);
        EXPECT_EQ(code, 0);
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

    // Ctrl+S, Ctrl+Q, then the structure dump of the saved file (empty when
    // any step failed).
    QString SaveQuitAndDump(const QString& window, const QString& file)
    {
        Key(QStringLiteral("ctrl+s"));
        EXPECT_TRUE(WaitFor([&] { return !Name(window).startsWith(QLatin1Char('*')); })) << "not saved";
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

TEST_F(TableEndToEnd, InsertTypeMergeDrawSaveAndDump)
{
    const QString file = dir.filePath(QStringLiteral("表格.qwd"));
    const QString window = StartWithTable(file);
    ASSERT_FALSE(window.isEmpty());

    // The first cell is edited: the header, then the first cell of row 1.
    for (const char* text : { "H1", "H2", "H3", "H4" }) {
        Type(QString::fromLatin1(text));
        Key(QStringLiteral("Tab"));
    }
    Type(QStringLiteral("r1"));
    // Back to the header row, the selection over its four cells, merged.
    Key(QStringLiteral("Escape"));
    Key(QStringLiteral("Up"));
    for (int i = 0; i < 3; ++i)
        Key(QStringLiteral("shift+Right"));
    OpenTableMenu(window);
    ChooseInMenu({ QStringLiteral("u") });

    // 表格 > 绘制表格 (the item after 插入表格), then a stroke down through
    // the lower rows of the third column.
    OpenTableMenu(window);
    ChooseInMenu({ QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return") });
    const std::optional<QRect> table = TableOnScreen(window);
    ASSERT_TRUE(table.has_value()) << "the table was not found on the screen";
    const int xLine = table->left() + table->width() * 6 / 10;
    auto at = [&](int y) { return QStringList { QString::number(xLine), QString::number(y) }; };
    Xdo(QStringList { QStringLiteral("mousemove"), QStringLiteral("--window"), window }
        + at(table->top() + table->height() * 45 / 100));
    QThread::msleep(200);
    Xdo({ QStringLiteral("mousedown"), QStringLiteral("1") });
    QThread::msleep(200);
    Xdo(QStringList { QStringLiteral("mousemove"), QStringLiteral("--window"), window }
        + at(table->top() + table->height() * 70 / 100));
    QThread::msleep(200);
    Xdo(QStringList { QStringLiteral("mousemove"), QStringLiteral("--window"), window }
        + at(table->top() + table->height() * 95 / 100));
    QThread::msleep(200);
    Xdo({ QStringLiteral("mouseup"), QStringLiteral("1") });
    QThread::msleep(400);

    // Reopened by the dump: the merged header, the texts, the cut column.
    const QString dump = SaveQuitAndDump(window, file);
    ASSERT_FALSE(dump.isEmpty());
    const std::string text = dump.toStdString();
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("grid=5x5")))) << text;
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("cell \\[0,0\\] span=1x5 .*text=\"H1\"")))) << text;
    EXPECT_FALSE(dump.contains(QStringLiteral("text=\"H2\""))) << "merging keeps the top-left text only";
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("cell \\[1,0\\] .*text=\"r1\"")))) << text;
    EXPECT_EQ(dump.count(QStringLiteral("cell [")), 1 + 4 * 4 + 3) << text;
}

// While cells are selected (not edited), Alt with a menu's letter opens
// that menu like anywhere else in the window, and the 表格 menu's "行高"
// item sets the height of the current row through its dialog.
TEST_F(TableEndToEnd, AltOpensTheMenusWhileCellsAreSelected)
{
    const QString file = dir.filePath(QStringLiteral("行高.qwd"));
    const QString window = StartWithTable(file);
    ASSERT_FALSE(window.isEmpty());
    Key(QStringLiteral("Escape")); // the first cell selected, not edited
    for (const char* keys : { "alt+g", "alt+f", "alt+e" }) {
        SCOPED_TRACE(keys);
        const int before = VisibleWindows();
        Key(QString::fromLatin1(keys), 300);
        EXPECT_TRUE(WaitFor([&] { return VisibleWindows() > before; })) << "the menu did not open";
        Key(QStringLiteral("Escape"), 200);
        Key(QStringLiteral("Escape"), 200);
        EXPECT_TRUE(WaitFor([&] { return VisibleWindows() == before; })) << "the menu did not close";
    }
    // 表格 > 行高: 12 millimetres for the first row.
    Key(QStringLiteral("alt+g"), 600);
    Key(QStringLiteral("r"), 300);
    ASSERT_TRUE(WaitFor([&] { return !FindWindow(QStringLiteral("^行高$")).isEmpty(); })) << "no row-height dialog";
    QThread::msleep(300);
    Key(QStringLiteral("ctrl+a"));
    Type(QStringLiteral("12"));
    Key(QStringLiteral("Return"), 600);
    ASSERT_TRUE(WaitFor([&] { return FindWindow(QStringLiteral("^行高$")).isEmpty(); }));
    const QString dump = SaveQuitAndDump(window, file);
    ASSERT_FALSE(dump.isEmpty());
    // The first row 120 high, the second still 80.
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("cell \\[0,0\\] span=1x1 \\(0,0,200,120\\)"))))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("cell \\[1,0\\] span=1x1 \\(0,120,200,200\\)"))))
        << dump.toStdString();
}

// A column line dragged with the real pointer: the pointer is held inside
// the range the line may move in (the table's right edge on one side, the
// column's least width on the other) and is free again after the release.
TEST_F(TableEndToEnd, ALineDragHoldsThePointerInItsRange)
{
    const QString file = dir.filePath(QStringLiteral("拖线.qwd"));
    const QString window = StartWithTable(file);
    ASSERT_FALSE(window.isEmpty());
    Key(QStringLiteral("Escape")); // the first cell selected, not edited
    const std::optional<QRect> table = TableOnScreen(window);
    ASSERT_TRUE(table.has_value()) << "the table was not found on the screen";
    // Where the window lies on the screen, to read the pointer in window
    // pixels.
    QPoint origin;
    for (const QString& line :
        Xdo({ QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window }).split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("X=")))
            origin.setX(line.mid(2).toInt());
        if (line.startsWith(QStringLiteral("Y=")))
            origin.setY(line.mid(2).toInt());
    }
    auto pointer = [&] {
        QPoint at;
        for (const QString& line :
            Xdo({ QStringLiteral("getmouselocation"), QStringLiteral("--shell") }).split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("X=")))
                at.setX(line.mid(2).toInt());
            if (line.startsWith(QStringLiteral("Y=")))
                at.setY(line.mid(2).toInt());
        }
        return at - origin;
    };
    auto moveTo = [&](int x, int y) {
        Xdo({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
            QString::number(y) });
        QThread::msleep(400);
    };
    // The line between the first two columns (a quarter of the width), a
    // pixel inside the first column, halfway down the second row.
    const int lineX = table->left() + table->width() / 4 - 1;
    const int y = table->top() + table->height() * 3 / 10;
    moveTo(lineX, y);
    Xdo({ QStringLiteral("mousedown"), QStringLiteral("1") });
    QThread::msleep(300);
    // Far left: held right of the table's left edge, left of the line.
    moveTo(5, y);
    QPoint held = pointer();
    EXPECT_GT(held.x(), table->left()) << "the pointer left the range";
    EXPECT_LT(held.x(), lineX);
    // Far right: held at the table's right edge (the outline found on the
    // screen includes the selection's corner handles, a few pixels wide).
    moveTo(table->right() + 150, y);
    held = pointer();
    EXPECT_LE(held.x(), table->right());
    EXPECT_GE(held.x(), table->right() - 7);
    Xdo({ QStringLiteral("mouseup"), QStringLiteral("1") });
    QThread::msleep(400);
    // Released: the pointer goes anywhere again.
    moveTo(5, y);
    EXPECT_EQ(pointer().x(), 5);
    // The first column was widened to where the line stopped.
    const QString dump = SaveQuitAndDump(window, file);
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_FALSE(dump.contains(QRegularExpression(QStringLiteral("cell \\[0,0\\] span=1x1 \\(0,0,200,"))))
        << dump.toStdString();
}

} // namespace
} // namespace mirel::test
