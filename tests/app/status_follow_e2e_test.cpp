// The status bar's page and the vertical ruler follow the caret and the
// mouse wheel without a click, in the program's window under a real X
// server (Xvfb, started and stopped by the test) with real keys and wheel
// (xdotool): Ctrl+End on a document of several pages changes the page label
// and the ruler, Ctrl+Home brings the first page's back, and the wheel
// changes them again.
#include "support/x11_session.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

// The part of a picture of the window where the status bar shows the page.
QImage PageLabel(const QImage& window)
{
    return window.copy(0, window.height() - 22, window.width() / 3, 20);
}

// The vertical ruler beside the page.
QImage VerticalRuler(const QImage& window)
{
    return window.copy(0, 120, 24, std::max(1, window.height() - 200));
}

} // namespace

TEST(StatusFollowEndToEnd, CtrlEndAndTheWheelChangeThePageShownWithoutAClick)
{
    const QString missing = X11Session::Missing();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    X11Session x;
    ASSERT_TRUE(x.Start()) << "could not start Xvfb";
    const QString file = x.Path(QStringLiteral("pages.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (int i = 0; i < 150; ++i)
            out.write(QStringLiteral("第%1段 各区县人民政府，市政府各部门：现将有关事项通知如下。\n").arg(i).toUtf8());
    }
    const QString window = x.StartWindow(QStringLiteral(LANZHOU_BINARY), { file }, QStringLiteral("pages"));
    ASSERT_FALSE(window.isEmpty());
    x.Focus(window);
    QImage start;
    ASSERT_TRUE(WaitFor([&] { return !PageOnPicture(start = x.Picture(window, QStringLiteral("start.png"))).isEmpty(); },
        300));

    // Ctrl+End: the caret on the last page; the label and the ruler change.
    x.Key(QStringLiteral("ctrl+End"));
    QImage end;
    EXPECT_TRUE(WaitFor(
        [&] { return PageLabel(end = x.Picture(window, QStringLiteral("end.png"))) != PageLabel(start); }, 100))
        << "the status bar kept the first page";
    EXPECT_NE(VerticalRuler(end), VerticalRuler(start)) << "the vertical ruler kept the first page";

    // Ctrl+Home: the first page's label again.
    x.Key(QStringLiteral("ctrl+Home"));
    QImage home;
    EXPECT_TRUE(WaitFor(
        [&] { return PageLabel(home = x.Picture(window, QStringLiteral("home.png"))) == PageLabel(start); }, 100))
        << "the status bar did not come back to the first page";

    // The wheel, down over the page, until the label changes.
    const QRect page = PageOnPicture(home);
    x.Xdo({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(page.center().x()),
        QString::number(page.center().y()) });
    bool changed = false;
    for (int step = 0; step < 30 && !changed; ++step) {
        x.Xdo({ QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("5"), QStringLiteral("5") });
        changed = PageLabel(x.Picture(window, QStringLiteral("wheel.png"))) != PageLabel(home);
    }
    EXPECT_TRUE(changed) << "the wheel did not change the page in the status bar";
    x.Picture(window, QStringLiteral("status-page-follows.png"))
        .save(QString(MIREL_BINARY_DIR) + "/status-page-follows.png");
}

} // namespace mirel::test
