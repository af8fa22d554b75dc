// Tables through the program's command line: the listing, PNG pages and a
// PDF whose text reads back, from a saved expense form.
#include "expense_form.h"
#include "persist/native_file.h"
#include "surface/gui_app.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

QString RunProgram(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(TableCommandLine, ListsDrawsAndPrintsTheExpenseForm)
{
    ensureGuiApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("报销单.qwd"));
    {
        CMirelData doc;
        BuildExpenseForm(doc);
        ASSERT_TRUE(SaveNativeFile(file.toStdString(), doc).ok());
    }
    const QString lanzhou = QStringLiteral(LANZHOU_BINARY);

    int code = -1;
    const QString dump = RunProgram(lanzhou, { QStringLiteral("--dump"), file }, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(dump.contains(QStringLiteral("table number=1 grid=10x5 border=101/2/0x0 sides=1111")))
        << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("cell [0,0] span=1x2 (0,0,500,90)")));
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\"叁仟伍佰玖拾捌元叁角整\" raw=\"3598.30\" format=special kind=2")));
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\"￥3,598.30\" raw=\"3598.3\" format=currency symbol=1")));

    // The page at 150 dpi: the table's thick frame stands just outside its
    // left edge (x = 200 units), black from top to bottom of the table.
    RunProgram(lanzhou,
        { QStringLiteral("--convert-to"), QStringLiteral("png"), QStringLiteral("--outdir"), dir.path(), file }, &code);
    EXPECT_EQ(code, 0);
    const QImage page(dir.filePath(QStringLiteral("报销单-1.png")));
    ASSERT_FALSE(page.isNull());
    const auto px = [](int units) { return (units * 150 + 127) / 254; };
    for (const int y : { px(360), px(800), px(1240) })
        EXPECT_EQ(qGray(page.pixel(px(200) - 1, y)), 0) << y;
    EXPECT_EQ(qGray(page.pixel(px(200) + 3, px(820))), 255); // inside the first cell

    // As text: each row of the table a line, its cells' shown texts
    // separated by tabs.
    RunProgram(lanzhou,
        { QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("--outdir"), dir.path(), file }, &code);
    EXPECT_EQ(code, 0);
    QFile txt(dir.filePath(QStringLiteral("报销单.txt")));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(txt.readAll());
    EXPECT_TRUE(lines.contains(QStringLiteral("\n序号\t费用项目\t摘要\t金额（元）\t备注\n"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("\n3\t业务招待费\t客户接待午餐\t856.50\t见发票\n")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\n合计（大写）\t\t叁仟伍佰玖拾捌元叁角整\t\t\n")));

    // Printed to PDF, the texts of the form read back.
    RunProgram(lanzhou,
        { QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), file }, &code);
    EXPECT_EQ(code, 0);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString text = RunProgram(
        pdftotext, { QStringLiteral("-layout"), dir.filePath(QStringLiteral("报销单.pdf")), QStringLiteral("-") });
    for (const char* expected :
        { "费用报销单", "客户接待午餐", "1,106.00", "856.50", "￥3,598.30", "叁仟伍佰玖拾捌元叁角整", "出纳" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

} // namespace
} // namespace mirel::test
