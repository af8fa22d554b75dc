// What a new user meets around the document: Qt's own file dialog in
// Chinese even when the program runs without a language (LANG=C), and the
// templates and help pages that come with the program.
#include "app/installed_data.h"
#include "app/qt_texts.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "table/table_classes.h"
#include "text/head_foot.h"
#include "text/text_edit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// The environment variable that marks the process as the child started by
// FileDialogSpeaksChineseUnderLangC; every other test returns at once when it is set, so the child
// does only the dialog check.
constexpr char kChildMark[] = "CHINESE_TEXTS_CHILD";

// Reads every cell of the text object, converts them from GBK to UTF-8 and returns a QString, so a
// body text can be searched with contains.
QString Utf8Of(const CTextObj& obj)
{
    return QString::fromStdString(mirel::GbkToUtf8(mirel::FromCells(mirel::GetAllCells(obj), false)).text);
}

QString ProgramFolder()
{
    // The folder of the binary named by LANZHOU_BINARY; InstalledDataFolder starts there to find
    // the templates and help pages.
    return QFileInfo(QStringLiteral(LANZHOU_BINARY)).absolutePath();
}

// Run in a child process started under LANG=C: the program's start-up
// choice of language, then Qt's file dialog over a folder with a sub-folder
// and a PNG file.
void CheckFileDialogInChild()
{
    // Runs before the QApplication is built, so any LC_ALL it sets is already in the environment
    // when Qt and QLocale::system() read it.
    mirel::SpeakChineseWithoutALanguage();
    static int argc = 1;
    static char name[] = "chinese_texts_test";
    static char* argv[] = { name, nullptr };
    QApplication app(argc, argv);
    // The streamed text names the translation file and its package, shown when loading fails.
    ASSERT_TRUE(mirel::InstallQtTexts(app, QLocale::system())) << "qtbase_zh_CN.qm (qt6-translations-l10n)";

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("公文")));
    QFile png(dir.filePath(QStringLiteral("印章.png")));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    // Eight bytes, which is why the size column below must read "8 字节".
    png.write("\x89PNG\r\n\x1a\n", 8);
    png.close();

    QFileDialog dialog(nullptr, QStringLiteral("打开"), dir.path(), QStringLiteral("图片 (*.png)"));
    // Qt's own widget dialog, whose labels and QFileSystemModel the test inspects; a native dialog
    // would have none of these children.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.resize(640, 360);
    dialog.show();
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(dir.path());
    // The model fills its rows asynchronously, so the test waits up to 5 s for both entries (the
    // sub-folder and the PNG) before reading them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(root) == 2; }, 5000));
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("查找范围："))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("文件类型："))) << labels.join(QLatin1Char('|')).toStdString();
    // Columns 0 to 3 of the detail view: name, size, type and modification date, each expected in
    // Chinese.
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(),
            (QStringList { QStringLiteral("名称"), QStringLiteral("体积"), QStringLiteral("类型"),
                QStringLiteral("修改日期") })[column]);
    const QModelIndex folder = model->index(dir.filePath(QStringLiteral("公文")));
    const QModelIndex picture = model->index(dir.filePath(QStringLiteral("印章.png")));
    EXPECT_EQ(model->data(folder.siblingAtColumn(2)).toString(), QStringLiteral("文件夹"));
    EXPECT_EQ(model->data(picture.siblingAtColumn(2)).toString(), QStringLiteral("PNG 图像"));
    EXPECT_EQ(model->data(picture.siblingAtColumn(1)).toString(), QStringLiteral("8 字节"));
    // A date as Chinese readers write it: 2026/12/14 05:10, no month names.
    const QString date = model->data(picture.siblingAtColumn(3)).toString();
    // The expected text comes from a zh_CN locale applied to the file's own modification time, so
    // the check holds whenever the test runs; the '/' check then rules out a long format with
    // month names.
    EXPECT_EQ(date,
        QLocale(QLocale::Chinese, QLocale::China)
            .toString(QFileInfo(png.fileName()).lastModified(), QLocale::ShortFormat));
    EXPECT_TRUE(date.contains(QLatin1Char('/'))) << date.toStdString();
    // A short wait lets the dialog finish painting before the screenshot is saved into the build
    // folder.
    QTest::qWait(200);
    const QString shot = QStringLiteral(MIREL_BINARY_DIR "/file-dialog-chinese.png");
    EXPECT_TRUE(dialog.grab().save(shot)) << shot.toStdString();
}

TEST(ChineseTexts, FileDialogSpeaksChineseUnderLangC)
{
    // In the child, the check runs in this process; in the parent, the test starts itself again
    // under LANG=C and judges only the child's exit code and output.
    if (qEnvironmentVariableIsSet(kChildMark)) {
        CheckFileDialogInChild();
        return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removes the variables that would override LANG, so the child's environment names no
    // language.
    for (const char* var : { "LC_ALL", "LC_MESSAGES", "LC_TIME", "LANGUAGE" })
        env.remove(QString::fromLatin1(var));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.insert(QString::fromLatin1(kChildMark), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The test program itself, before any application object exists.
    const QString self = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
    // The filter runs only this test in the child, which then takes the kChildMark branch.
    child.start(self,
        { QStringLiteral("--gtest_filter=ChineseTexts.FileDialogSpeaksChineseUnderLangC") });
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // An exit code of 0 would also follow a run that matched no test; the summary line shows that
    // the one test ran and passed.
    EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
}

TEST(ChineseTexts, ALanguageTheUserChoseIsKept)
{
    if (qEnvironmentVariableIsSet(kChildMark))
        return;
    // Each case sets LC_ALL and LANG (null unsets it) and says whether that environment names no
    // language: C, POSIX and C.UTF-8 count as none, and an LC_ALL of C hides a Chinese LANG.
    struct Case {
        const char* lcAll;
        const char* lang;
        bool none;
    } const cases[] = {
        { nullptr, nullptr, true },
        { nullptr, "C", true },
        { nullptr, "POSIX", true },
        { nullptr, "C.UTF-8", true },
        { "C", "zh_CN.UTF-8", true },
        { nullptr, "en_US.UTF-8", false },
        { "zh_TW.UTF-8", "C", false },
    };
    // Saved here and restored below, because SpeakChineseWithoutALanguage changes LC_ALL for the
    // whole test process; LC_MESSAGES is unset so that only the two variables of each case decide.
    const QByteArray savedAll = qgetenv("LC_ALL"), savedMessages = qgetenv("LC_MESSAGES"),
                     savedLang = qgetenv("LANG");
    qunsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        c.lcAll ? qputenv("LC_ALL", c.lcAll) : qunsetenv("LC_ALL");
        c.lang ? qputenv("LANG", c.lang) : qunsetenv("LANG");
        EXPECT_EQ(mirel::EnvironmentNamesNoLanguage(), c.none) << (c.lcAll ? c.lcAll : "-") << " " << (c.lang ? c.lang : "-");
        const QByteArray before = qgetenv("LC_ALL");
        mirel::SpeakChineseWithoutALanguage();
        // With no language named, LC_ALL must become zh_CN.UTF-8; otherwise it must stay as it
        // was.
        EXPECT_EQ(qgetenv("LC_ALL"), c.none ? QByteArray("zh_CN.UTF-8") : before);
    }
    auto restore = [](const char* var, const QByteArray& value) {
        // A null value means the variable was unset before, so it is unset again rather than set
        // to an empty value.
        value.isNull() ? qunsetenv(var) : qputenv(var, value);
    };
    restore("LC_ALL", savedAll);
    restore("LC_MESSAGES", savedMessages);
    restore("LANG", savedLang);
}

// The five templates are documents the program opens: the notice and the
// request with their red header and page numbers, the minutes, the expense
// form and the budget with its tables.
TEST(ChineseTexts, TemplatesComeWithTheProgram)
{
    if (qEnvironmentVariableIsSet(kChildMark))
        return;
    // The 模板 folder found from the binary's folder; the assertion prints that folder when none is
    // found.
    const QString folder = mirel::InstalledDataFolder(ProgramFolder(), QStringLiteral("模板"));
    ASSERT_FALSE(folder.isEmpty()) << ProgramFolder().toStdString();
    struct Case {
        const char* file;
        const char* inBody;
        bool header;
        int tables;
    } const cases[] = {
        { "通知.qwd", "关于××××的通知", true, 0 },
        { "请示.qwd", "妥否，请批示。", true, 0 },
        { "会议纪要.qwd", "议定事项如下", false, 0 },
        { "费用报销单.qwd", "", false, 1 },
        { "预算表.qwd", "", false, 1 },
    };
    // The two forms have an empty inBody, which every body contains, so they are checked by their
    // table count instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CMirelData doc;
        const std::string path = (folder + QLatin1Char('/') + QString::fromUtf8(c.file)).toStdString();
        ASSERT_TRUE(mirel::OpenNativeFile(path, doc).ok());
        CWorkForm& wf = *doc.GetWorkForm(0);
        // Only the first text column of the first page is searched.
        EXPECT_TRUE(Utf8Of(*wf.GetPage(0)->TextColumn(0)).contains(QString::fromUtf8(c.inBody)));
        EXPECT_EQ(wf.GetHeader() != nullptr, c.header);
        int tables = 0;
        // Counts the table frames among the objects of the first page.
        for (const auto& object : wf.GetPage(0)->Objects())
            tables += dynamic_cast<const CTableFrame*>(object.get()) != nullptr;
        EXPECT_EQ(tables, c.tables);
    }
    // The budget adds up what is typed into it.
    CMirelData budget;
    ASSERT_TRUE(mirel::OpenNativeFile((folder + QStringLiteral("/预算表.qwd")).toStdString(), budget).ok());
    const CTableFrame* table = nullptr;
    // Keeps the first table frame on the page and ignores any later one.
    for (const auto& object : budget.GetWorkForm(0)->GetPage(0)->Objects())
        if (!table)
            table = dynamic_cast<const CTableFrame*>(object.get());
    ASSERT_NE(table, nullptr);
    // The bottom-right cell holds the total, so its formula must start with "=sum(".
    EXPECT_EQ(table->CellAt(table->RowCount() - 1, table->ColumnCount() - 1)->Attributes().formula.substr(0, 5),
        "=sum(");
}

TEST(ChineseTexts, HelpPagesAndTheInstalledLayout)
{
    if (qEnvironmentVariableIsSet(kChildMark))
        return;
    const QString help = mirel::InstalledDataFolder(ProgramFolder(), QStringLiteral("help"));
    ASSERT_FALSE(help.isEmpty());
    QFile page(help + QStringLiteral("/常见问题.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("打开模板")));
    // Any "http" in the page would point to a network resource.
    EXPECT_FALSE(html.contains(QStringLiteral("http"))) << "the help works without the network";

    // Installed: the program in bin/, its data in share/lanzhou/.
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    // Before share/lanzhou/模板 exists, the lookup from bin/ finds nothing and returns empty; once
    // the folder is made, it resolves to that folder beside bin.
    EXPECT_TRUE(mirel::InstalledDataFolder(prefix.filePath(QStringLiteral("bin")), QStringLiteral("模板")).isEmpty());
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/lanzhou/模板")));
    EXPECT_EQ(mirel::InstalledDataFolder(prefix.filePath(QStringLiteral("bin")), QStringLiteral("模板")),
        prefix.filePath(QStringLiteral("share/lanzhou/模板")));
}

} // namespace
