// Scrolling a document of metafile bombs in the program's window under a
// real X server (Xvfb, started and stopped by the test) with the real
// mouse wheel (xdotool): the window shows the page and follows every
// scroll. How long each paint took (from the wheel to a changed picture of
// the window, which includes taking the picture) is written out; only a
// bound no healthy run comes near is asserted (a window that replayed the
// bombs took 30 to 60 seconds a paint).
#include "graphics/image.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/picture.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "support/metafile_bombs.h"
#include "support/x11_session.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <iostream>

namespace mirel::test {
namespace {

// Three pages, each with the two bombs and a dense drawing.
bool WriteBombs(const QString& path)
{
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    const std::string pictures[] = { BitmapBomb(), EllipseBomb(), EllipseBomb(40'000, 8) };
    for (int p = 0; p < 3; ++p) {
        CTablePage& page = p == 0 ? *wf.GetPage(0) : *wf.AddPage();
        int top = 200;
        for (const std::string& bytes : pictures) {
            auto frame = std::make_unique<CWMFFrame>();
            frame->MetaFile().SetData(bytes);
            frame->SetRect(Rect { 200, top, 1900, top + 800 });
            page.AddObject(std::move(frame));
            top += 900;
        }
    }
    return SaveNativeFile(path.toStdString(), doc).ok();
}

} // namespace

TEST(MetafileScrollEndToEnd, ScrollingBombsRepaintsPromptly)
{
    const QString missing = X11Session::Missing();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    X11Session x;
    ASSERT_TRUE(x.Start()) << "could not start Xvfb";
    const QString file = x.Path(QStringLiteral("bombs.qwd"));
    ASSERT_TRUE(WriteBombs(file));

    QElapsedTimer clock;
    clock.start();
    const QString window = x.StartWindow(QStringLiteral(LANZHOU_BINARY), { file }, QStringLiteral("bombs"));
    ASSERT_FALSE(window.isEmpty());
    x.Focus(window);
    QRect page;
    ASSERT_TRUE(WaitFor([&] { return !(page = PageOnPicture(x.Picture(window, QStringLiteral("open.png")))).isEmpty(); },
        300));
    std::cout << "opened and first page shown after " << clock.elapsed() << " ms\n";

    QImage before = x.Picture(window, QStringLiteral("before.png"));
    for (int step = 0; step < 8; ++step) {
        x.Xdo({ QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(page.center().x()),
            QString::number(page.center().y()) });
        clock.restart();
        x.Xdo({ QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"), QStringLiteral("5") });
        QImage after;
        const bool changed = WaitFor(
            [&] { return (after = x.Picture(window, QStringLiteral("step.png"))) != before; }, 200);
        const qint64 ms = clock.elapsed();
        std::cout << "scroll " << step + 1 << ": repainted after " << ms << " ms\n";
        ASSERT_TRUE(changed) << "the window did not follow the wheel";
        EXPECT_LT(ms, 5000);
        before = after;
    }
}

} // namespace mirel::test
