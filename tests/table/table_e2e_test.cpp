// A table made, filled and edited through the window under a real X
// server (Xvfb, started and stopped by the test) with real X11 input
// (xdotool): a 5 x 4 table inserted from the table menu, text typed into
// its cells, the header row merged from the menu, a line drawn down
// through the table with the line tool, the file saved; the structure
// dump of the saved file shows all of it.
#include "table_window.h"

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

using TableEndToEnd = TableWindowTest;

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
