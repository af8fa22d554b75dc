// The progress dialog of the program: nothing for a short operation, a
// dialog after half a second with the operation's text, a Cancel button only
// where stopping loses nothing, and the window kept alive meanwhile.
#include "view/dialogs/qt_progress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

namespace mirel {
namespace {

class QtProgressTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "qt_progress_test";
            static char* argv[] = { name, nullptr };
            app_ = new QApplication(argc, argv);
        }
    }
    static void TearDownTestSuite()
    {
        delete app_;
        app_ = nullptr;
    }

    // Reports progress for `ms` milliseconds as an operation would.
    static bool Work(Progress& p, int ms, std::uint64_t total)
    {
        QElapsedTimer t;
        t.start();
        std::uint64_t done = 0;
        while (t.elapsed() < ms) {
            if (!p.Update(++done % (total + 1), total))
                return false;
            QThread::msleep(2);
        }
        return true;
    }

    static QApplication* app_;
};
QApplication* QtProgressTest::app_ = nullptr;

QAbstractButton* CancelButton(QProgressDialog* d)
{
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
        if (b->isVisible())
            return b;
    return nullptr;
}

TEST_F(QtProgressTest, ShortOperationsShowNothing)
{
    QWidget window;
    window.show();
    QtProgress progress(&window);
    progress.Begin("正在替换……", 100, true);
    EXPECT_TRUE(Work(progress, 200, 100));
    EXPECT_EQ(progress.Dialog(), nullptr);
    progress.End();
}

TEST_F(QtProgressTest, LongOperationShowsADialogThatCancels)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("岚舟文字"));
    window.show();
    QtProgress progress(&window);
    // Paint events of the window come through while the operation runs.
    int timerTicks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++timerTicks; });
    ticker.start(20);

    progress.Begin("正在下载 report.qwd……", 0, true);
    EXPECT_TRUE(Work(progress, QtProgress::kShowAfterMs + 200, 0));
    QProgressDialog* dialog = progress.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->labelText(), QStringLiteral("正在下载 report.qwd……"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("办公组件"));
    if (const char* shot = std::getenv("MIREL_PROGRESS_SHOT"))
        dialog->grab().save(QString::fromUtf8(shot));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->maximum(), 0); // busy: the size is not known
    EXPECT_GT(timerTicks, 10);

    // A nested step that cannot be stopped shows without Cancel.
    progress.Begin("正在打开文档……", 10, false);
    EXPECT_TRUE(Work(progress, 100, 10));
    EXPECT_EQ(dialog->labelText(), QStringLiteral("正在打开文档……"));
    EXPECT_EQ(CancelButton(dialog), nullptr);
    progress.End();

    // Back in the download: Cancel is there and stops it.
    EXPECT_TRUE(Work(progress, 60, 0));
    QAbstractButton* cancel = CancelButton(dialog);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
    cancel->click();
    EXPECT_FALSE(Work(progress, 100, 0));
    progress.End();
    EXPECT_EQ(progress.Dialog(), nullptr);

    // The next operation starts afresh.
    progress.Begin("正在导出PDF……", 5, true);
    EXPECT_TRUE(Work(progress, 50, 5));
    progress.End();
}

} // namespace
} // namespace mirel
