// Tables through the program's command line: the listing, PNG pages and a
// PDF whose text reads back, from a saved expense form.
#include "expense_form.h"
#include "persist/native_file.h"
#include "table/formula/recalc.h"
#include "table/table_edit.h"
#include "table/table_structure.h"
#include "surface/gui_app.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

// Waits up to 60000 ms. The exit code is -1 when the process did not end normally, e.g. after a
// crash. Only standard output is returned, decoded as UTF-8, so the program's error output never
// appears in a failure message.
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
    // Path of the program under test, taken from the LANZHOU_BINARY macro.
    const QString lanzhou = QStringLiteral(LANZHOU_BINARY);

    int code = -1;
    // The listing is checked only by substrings, so its line order and anything else it prints do
    // not matter.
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
    // Converts document units to pixels at 150 dpi, rounding to nearest; the formula means 254
    // units per inch. For example, x = 200 gives (30000 + 127) / 254 = 118, so the frame is looked
    // for in pixel column 117.
    const auto px = [](int units) { return (units * 150 + 127) / 254; };
    for (const int y : { px(360), px(800), px(1240) })
        EXPECT_EQ(qGray(page.pixel(px(200) - 1, y)), 0) << y;
    // Three pixels right of the table's left edge, inside the first cell, the page must be white.
    EXPECT_EQ(qGray(page.pixel(px(200) + 3, px(820))), 255); // inside the first cell

    // As text: each row of the table a line, its cells' shown texts
    // separated by tabs.
    RunProgram(lanzhou,
        { QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("--outdir"), dir.path(), file }, &code);
    EXPECT_EQ(code, 0);
    // The text output is named after the file with .txt, while the PNG pages carry a "-1" page
    // suffix.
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
    // Only the PDF read-back needs pdftotext; the listing, PNG and text checks above have already
    // run.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // -layout keeps the page layout and "-" sends the text to standard output, which RunProgram
    // returns.
    const QString text = RunProgram(
        pdftotext, { QStringLiteral("-layout"), dir.filePath(QStringLiteral("报销单.pdf")), QStringLiteral("-") });
    for (const char* expected :
        { "费用报销单", "客户接待午餐", "1,106.00", "856.50", "￥3,598.30", "叁仟伍佰玖拾捌元叁角整", "出纳" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// The figures a saved document shows after rows were inserted and deleted
// under formulas, as the program prints them as text.
TEST(TableCommandLine, TotalsFollowInsertedAndDeletedRows)
{
    ensureGuiApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lanzhou = QStringLiteral(LANZHOU_BINARY);
    // Cell texts are stored in GBK, so UTF-8 literals with Chinese go through Utf8ToGbk. The ASCII
    // numbers below are written as they are, since ASCII is the same in both encodings.
    auto gbk = [](std::string_view utf8) { return Utf8ToGbk(utf8).text; };
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions
    // returning void. Each call saves the document under a new name, converts it to text and
    // returns that text.
    auto shownLines = [&](CMirelData& doc, const QString& name) {
        const QString file = dir.filePath(name + QStringLiteral(".qwd"));
        EXPECT_TRUE(SaveNativeFile(file.toStdString(), doc).ok());
        int code = -1;
        RunProgram(lanzhou,
            { QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("--outdir"), dir.path(), file },
            &code);
        EXPECT_EQ(code, 0);
        QFile txt(dir.filePath(name + QStringLiteral(".txt")));
        EXPECT_TRUE(txt.open(QIODevice::ReadOnly));
        return QString::fromUtf8(txt.readAll());
    };

    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    std::unique_ptr<CTableFrame> made = CTableFrame::Create(5, 4, { 200, 300, 1000, 700 });
    made->tableNumber = static_cast<uint16_t>(NextTableNumber(wf));
    CTableFrame& t = *static_cast<CTableFrame*>(wf.GetPage(0)->AddObject(std::move(made)));
    const char* rows[][3]
        = { { "项目", "单价", "数量" }, { "钢笔", "12.5", "4" }, { "笔记本", "8", "10" }, { "文件袋", "2.5", "100" } };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            t.CellAt(r, c)->ReplaceText(nullptr, gbk(rows[r][c]));
    t.CellAt(0, 3)->ReplaceText(nullptr, gbk("金额"));
    t.CellAt(4, 0)->ReplaceText(nullptr, gbk("合计"));
    // D2 to D4 hold B*C using 1-based row names: 12.5 × 4 = 50, 8 × 10 = 80 and 2.5 × 100 = 250,
    // so the SUM in D5 is 380.
    for (int r = 1; r <= 3; ++r)
        SetCellFormula(*t.CellAt(r, 3), "=B" + std::to_string(r + 1) + "*C" + std::to_string(r + 1), nullptr);
    SetCellFormula(*t.CellAt(4, 3), "=SUM(D2:D4)", nullptr);

    // 后插一行 below row 3, filled with 文件夹 6.8 × 150.
    TableEdit insert(&t);
    // Index 2 is the third row. The new row becomes index 3, 文件袋 moves to index 4 and the total to
    // index 5, so the SUM must widen to D2:D5 to reach 50 + 80 + 1020 + 250 = 1400.
    ASSERT_TRUE(InsertRowAfter(t, insert, nullptr, 2));
    t.CellAt(3, 0)->ReplaceText(nullptr, gbk("文件夹"));
    t.CellAt(3, 1)->ReplaceText(nullptr, "6.8");
    t.CellAt(3, 2)->ReplaceText(nullptr, "150");
    // The new row's formula is written by hand with its own 1-based row number 4: 6.8 × 150 =
    // 1020.
    SetCellFormula(*t.CellAt(3, 3), "=B4*C4", nullptr);
    const QString inserted = shownLines(doc, QStringLiteral("inserted"));
    EXPECT_TRUE(inserted.contains(QStringLiteral("\n文件夹\t6.8\t150\t1020\n"))) << inserted.toStdString();
    EXPECT_TRUE(inserted.contains(QStringLiteral("\n文件袋\t2.5\t100\t250\n"))) << inserted.toStdString();
    EXPECT_TRUE(inserted.contains(QStringLiteral("\n合计\t\t\t1400"))) << inserted.toStdString();

    // The row deleted again: the total drops it, nothing stale is left.
    TableEdit remove(&t);
    // Index 3 is the row inserted above; with it gone, the total is 50 + 80 + 250 = 380 again.
    ASSERT_TRUE(DeleteRow(t, remove, nullptr, 3, 0));
    const QString deleted = shownLines(doc, QStringLiteral("deleted"));
    EXPECT_FALSE(deleted.contains(QStringLiteral("1020"))) << deleted.toStdString();
    EXPECT_FALSE(deleted.contains(QStringLiteral("1400"))) << deleted.toStdString();
    EXPECT_TRUE(deleted.contains(QStringLiteral("\n文件袋\t2.5\t100\t250\n"))) << deleted.toStdString();
    EXPECT_TRUE(deleted.contains(QStringLiteral("\n合计\t\t\t380"))) << deleted.toStdString();
}

} // namespace
} // namespace mirel::test
