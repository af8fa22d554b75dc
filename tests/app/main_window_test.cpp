// The main window: its settings file, the least size, the boxes, the save
// prompt on new, open and close, saving and the recent-files list.
#include "app/app_settings.h"
#include "app/autosave.h"
#include "app/desktop_look.h"
#include "app/main_window.h"
#include "app/qt_texts.h"
#include "model/mirel_data.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/gbk.h"
#include "platform/ini_file.h"
#include "platform/prompt.h"
#include "platform/settings.h"
#include "table/table_classes.h"
#include "text/text_flow.h"
#include "view/dialogs/insert_table_dialog.h"
#include "view/frame/o_frame.h"
#include "view/page/page_grid.h"
#include "view/page/work_form_view.h"
#include "view/table/table_tool.h"
#include "view/text/text_tool.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFontInfo>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace fs = std::filesystem;

// Creates the one QApplication that every widget test in the process shares. A later call returns
// at once because an instance already exists, and Qt allows only one QApplication per process, so
// tests call this instead of making their own.
void EnsureApp()
{
    if (QApplication::instance())
        return;
    // The offscreen platform is chosen only when no platform is set, so a run that names one keeps
    // it. This has to happen before the QApplication below is constructed, because Qt reads the
    // platform at that moment.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because QApplication keeps references to them for its whole life;
    // locals would dangle once this function returns. The application itself is never deleted and
    // lives until the process exits.
    static int argc = 1;
    static char name[] = "main_window_tests";
    static char* argv[] = { name, nullptr };
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Each test gets its own settings folder, so "配置项.ini" starts absent.
class MainWindowTest : public ::testing::Test {
protected:
    // The order matters here: the application must exist before any widget, and MIREL_CONFIG_DIR
    // must point at this test's fresh folder before Window() first builds a MainWindow.
    void SetUp() override
    {
        EnsureApp();
        // QTemporaryDir reports a failed creation through isValid(); without a folder the settings
        // path would be meaningless, so the test stops here.
        ASSERT_TRUE(config.isValid());
        qputenv("MIREL_CONFIG_DIR", config.path().toUtf8());
        // From here until TearDown, the window's questions go to the scripted prompt. Each one is
        // answered from the queue that the tests fill with QueueAnswer, and is recorded in
        // Calls().
        scope = std::make_unique<mirel::ScopedPrompt>(prompt);
    }
    // The window is reset before the prompt scope, so it is destroyed while the scripted prompt is
    // still installed.
    void TearDown() override
    {
        window.reset();
        scope.reset();
    }
    // Builds the window lazily on first use, so a test can first write files or set environment
    // variables such as XDG_STATE_HOME. Later calls return the same window. After window.reset()
    // the next call builds a fresh one, which is how SettingsWrittenOnCloseAndReadAtStart sees the
    // saved settings read back at start.
    mirel::MainWindow& Window()
    {
        if (!window)
            window = std::make_unique<mirel::MainWindow>();
        return *window;
    }
    // Writes a native file into the test's files folder holding a default document plus one added
    // page. An opened copy can then be recognised by its page count of 2, as several tests assert.
    // Returns the full path.
    std::string SavedDocument(const QString& name)
    {
        const std::string path = files.filePath(name).toStdString();
        CMirelData doc;
        doc.GetWorkForm(0)->AddPage();
        EXPECT_TRUE(mirel::SaveNativeFile(path, doc).ok());
        return path;
    }
    // The document data the window's frame currently holds; Window() builds the window first if
    // needed.
    CMirelData* Doc() { return Window().Control()->Frame()->GetDocumentData(); }

    // Members are destroyed in reverse order, so even without TearDown the window would go before
    // scope and prompt.
    QTemporaryDir config;
    QTemporaryDir files;
    mirel::ScriptedPrompt prompt;
    std::unique_ptr<mirel::ScopedPrompt> scope;
    std::unique_ptr<mirel::MainWindow> window;
};

// Uses a 1280 x 800 screen. A rectangle passes only with a non-negative left and top, a width and
// height that fit the screen, and enough of it left on screen. For example, left 1110 (1280 − 170)
// passes but 1111 fails, and top 720 (800 − 80) passes but 721 fails.
TEST(AppSettings, WindowRectangleWorthSaving)
{
    struct Case {
        int left, top, width, height;
        bool ok;
    } const cases[] = {
        { 0, 0, 1024, 768, true },
        { 1280 - 170, 10, 400, 300, true },
        { 1280 - 169, 10, 400, 300, false }, // moved beyond the right edge
        { 10, 800 - 80, 400, 300, true },
        { 10, 800 - 79, 400, 300, false },
        { -1, 0, 400, 300, false },
        { 0, -1, 400, 300, false },
        { 0, 0, 1281, 300, false },
        { 0, 0, 400, 801, false },
    };
    // The failure message streams left and top so that a failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(mirel::RectWorthSaving(c.left, c.top, c.width, c.height, 1280, 800), c.ok) << c.left << "," << c.top;
}

// Adds /d/0 to /d/9 in turn. The list is newest first, so /d/9 ends at the front, and its length
// equals kMaxRecentFiles.
TEST(AppSettings, RecentFilesNewestFirstWithoutDuplicates)
{
    std::vector<std::string> list;
    for (int i = 0; i < 10; ++i)
        mirel::AddRecentFile(list, "/d/" + std::to_string(i) + ".qwd");
    ASSERT_EQ(list.size(), static_cast<size_t>(mirel::kMaxRecentFiles));
    EXPECT_EQ(list.front(), "/d/9.qwd");
    // Whether or not /d/5 is still in the capped list, adding it again puts it at the front
    // exactly once.
    mirel::AddRecentFile(list, "/d/5.qwd");
    EXPECT_EQ(list.front(), "/d/5.qwd");
    EXPECT_EQ(std::count(list.begin(), list.end(), "/d/5.qwd"), 1);
    // An empty name leaves the list's front unchanged.
    mirel::AddRecentFile(list, "");
    EXPECT_EQ(list.front(), "/d/5.qwd");
}

// With no file on disk the loader gives defaults. After a save and a load, every field comes back,
// and the raw file text is checked for the section name and key spellings.
TEST(AppSettings, FileRoundTripAndDamagedRectangle)
{
    QTemporaryDir dir;
    const fs::path file = dir.filePath(QStringLiteral("配置项.ini")).toStdString();
    // No file: every toolbar and ruler shown, no rectangle.
    mirel::AppSettings s = mirel::LoadAppSettings(file);
    EXPECT_FALSE(s.hasRect);
    for (bool shown : s.toolbarShown)
        EXPECT_TRUE(shown);

    s.toolbarShown[1] = false;
    s.vRulerShown = false;
    s.left = 30;
    s.top = 40;
    s.width = 900;
    s.height = 600;
    s.showState = 3;
    s.recentFiles = { "/文档/一.qwd", "/文档/二.qwd" };
    // The third argument true writes the rectangle too; RectangleNotWrittenKeepsTheOldOne covers
    // false.
    ASSERT_TRUE(mirel::SaveAppSettings(file, s, true));
    const mirel::AppSettings back = mirel::LoadAppSettings(file);
    EXPECT_TRUE(back.hasRect);
    EXPECT_FALSE(back.toolbarShown[1]);
    EXPECT_TRUE(back.toolbarShown[2]);
    EXPECT_FALSE(back.vRulerShown);
    EXPECT_EQ(back.left, 30);
    EXPECT_EQ(back.width, 900);
    EXPECT_EQ(back.showState, 3);
    EXPECT_EQ(back.recentFiles, s.recentFiles);
    {
        mirel::IniFile ini;
        // The raw text is read directly, not through the loader, so the key names and the section
        // exactly as stored on disk are checked.
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("[岚舟文字]"), std::string::npos);
        // toolbarShown[1] is stored under the key numbered 2 with value 0, so keys in the file
        // count toolbars from 1 while the array counts from 0.
        EXPECT_NE(text.find("工具条2状态=0"), std::string::npos);
    }

    // "工具条1状态" present but a width of 0: everything shown again.
    mirel::Profile(file).WriteInt(mirel::kAppSection, "宽度", 0);
    // A stored width of 0 makes the whole saved layout void, not only the size. The toolbar and
    // vertical ruler that were stored hidden come back shown.
    const mirel::AppSettings damaged = mirel::LoadAppSettings(file);
    EXPECT_FALSE(damaged.hasRect);
    EXPECT_TRUE(damaged.toolbarShown[1]);
    EXPECT_TRUE(damaged.vRulerShown);
}

// The first save writes left 5. The second save passes false, so left 5000 is not written and the
// stored 5 survives. A rectangle not worth saving can therefore be skipped without erasing the
// last good one.
TEST(AppSettings, RectangleNotWrittenKeepsTheOldOne)
{
    QTemporaryDir dir;
    const fs::path file = dir.filePath(QStringLiteral("配置项.ini")).toStdString();
    mirel::AppSettings s;
    s.left = 5, s.top = 6, s.width = 800, s.height = 500;
    ASSERT_TRUE(mirel::SaveAppSettings(file, s, true));
    s.left = 5000;
    ASSERT_TRUE(mirel::SaveAppSettings(file, s, false));
    EXPECT_EQ(mirel::LoadAppSettings(file).left, 5);
}

// Loads Qt's own Chinese translation so that standard message-box buttons speak Chinese. The
// assertion message names the package that provides the .qm file when it cannot be found.
TEST(QtTexts, MessageBoxButtonsSpeakChinese)
{
    EnsureApp();
    ASSERT_TRUE(mirel::InstallChineseQtTexts(*QCoreApplication::instance()))
        << "qtbase_zh_CN.qm is missing (package qt6-translations-l10n)";
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示！"), QStringLiteral("文件已被修改，是否保存？"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QStringList texts;
    // Mnemonic markers are stripped. A translated text such as 是(&Y) becomes 是(Y), which is why
    // the check below uses contains on the joined string rather than equality.
    for (QAbstractButton* b : box.buttons())
        texts << b->text().remove(QLatin1Char('&'));
    texts.sort();
    for (const QString& want : { QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消") })
        EXPECT_TRUE(texts.join(QLatin1Char(' ')).contains(want)) << texts.join(QLatin1Char(' ')).toStdString();
}

// The zoom box has 8 entries from 400% down to a value of 10, with 100 at index 3. The size box
// has 36 entries: named sizes at indices 0 to 15 (初号 = 42, 五号 = 11, index 15 = 5), then numbers
// starting with "6" at index 16, up to a last value of 748.
TEST(BoxItems, ZoomAndSizeEntries)
{
    const std::vector<mirel::BoxItem> zoom = mirel::ZoomBoxItems();
    ASSERT_EQ(zoom.size(), 8u);
    EXPECT_EQ(zoom[0].text, QStringLiteral("400%"));
    EXPECT_EQ(zoom[3].value, 100);
    EXPECT_EQ(zoom[7].value, 10);
    const std::vector<mirel::BoxItem> sizes = mirel::SizeBoxItems();
    ASSERT_EQ(sizes.size(), 36u);
    EXPECT_EQ(sizes[0].text, QStringLiteral("初号"));
    EXPECT_EQ(sizes[0].value, 42);
    EXPECT_EQ(sizes[10].text, QStringLiteral("五号"));
    EXPECT_EQ(sizes[10].value, 11);
    EXPECT_EQ(sizes[15].value, 5);
    EXPECT_EQ(sizes[16].text, QStringLiteral("6"));
    EXPECT_EQ(sizes.back().value, 748);
}

TEST_F(MainWindowTest, StartsWithBoxesToolbarsAndLeastSize)
{
    mirel::MainWindow& w = Window();
    w.show();
    EXPECT_EQ(w.ZoomBox()->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(w.SizeBox()->currentText(), QStringLiteral("五号"));
    EXPECT_EQ(w.FontBox()->currentText(), QStringLiteral("宋体"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(w.ToolBar(i)->isVisible()) << i;
    // 600 x 200 is below both minima, so the window ends at exactly kMinWindowWidth x
    // kMinWindowHeight.
    w.resize(600, 200);
    EXPECT_EQ(w.width(), mirel::kMinWindowWidth);
    EXPECT_EQ(w.height(), mirel::kMinWindowHeight);
    // An untitled window's caption carries no file name; compare the caption with a path in
    // OpensFilesInOrderAndCaptionsThem.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("岚舟文字 V1.1 "));
}

TEST_F(MainWindowTest, FormatBoxesAndButtonsFormatTheTextAndFollowTheCaret)
{
    mirel::MainWindow& w = Window();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    CTableView* view = w.Control()->Frame()->ActiveView();
    // A click at the page centre puts the caret into the body text. The two typed characters are
    // then selected so that the formatting below applies to both.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    QTest::keyClicks(view, "ab");
    CTextTool* tool = mirel::TextToolOf(*view);
    ASSERT_NE(tool, nullptr);
    tool->SelectAll(*view);
    // Finds an action on toolbar 1 by its text; it gives nullptr when none matches.
    auto button = [&](const QString& text) -> QAction* {
        for (QAction* a : w.ToolBar(1)->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    QAction* centre = button(QStringLiteral("居中"));
    QAction* bold = button(QStringLiteral("粗体"));
    ASSERT_TRUE(centre && bold);

    // The size box, the centre and bold buttons, as a user picks them.
    const int size = w.SizeBox()->findText(QStringLiteral("二号"));
    ASSERT_GE(size, 0);
    w.SizeBox()->setCurrentIndex(size);
    // setCurrentIndex alone does not emit activated, since Qt emits that signal only for a user's
    // choice. The test emits it by hand so the window reacts as it would to a pick.
    emit w.SizeBox()->activated(size);
    centre->trigger();
    bold->trigger();
    // The first run of the whole flow carries size code 22 for 二号 and weight 700 from bold. The
    // caret's paragraph has alignment 1 after 居中.
    const mirel::TextFlow flow(*view->GetWorkForm());
    const std::vector<mirel::FlowRun> runs = flow.Runs(0, flow.Length());
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().attrs.sizeCode, 22);
    EXPECT_EQ(runs.front().attrs.weight, 700);
    EXPECT_EQ(tool->CaretParagraph(*view).alignment, 1);

    // A click elsewhere and back: the boxes and buttons show the caret's
    // format.
    w.SizeBox()->setCurrentIndex(0);
    centre->setChecked(false);
    bold->setChecked(false);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    EXPECT_EQ(w.SizeBox()->currentText(), QStringLiteral("二号"));
    EXPECT_TRUE(centre->isChecked());
    EXPECT_TRUE(bold->isChecked());
}

TEST_F(MainWindowTest, ZoomBoxFollowsTheComponent)
{
    mirel::MainWindow& w = Window();
    w.show();
    // findData(200) gives the index of the 200% entry, and activating it sets the component's
    // zoom.
    emit w.ZoomBox()->activated(w.ZoomBox()->findData(200));
    EXPECT_EQ(w.Control()->GetZoom(), 200);
    w.Control()->SetZoomPercent(75);
    // SyncZoom is the path by which a zoom changed in the component reaches the box.
    w.SyncZoom();
    EXPECT_EQ(w.ZoomBox()->currentText(), QStringLiteral("75%"));
}

TEST_F(MainWindowTest, OpensFilesInOrderAndCaptionsThem)
{
    const std::string first = SavedDocument(QStringLiteral("一.qwd"));
    const std::string second = SavedDocument(QStringLiteral("二.qwd"));
    mirel::MainWindow& w = Window();
    ASSERT_TRUE(w.OpenDocumentFile(first));
    ASSERT_TRUE(w.OpenDocumentFile(second));
    EXPECT_EQ(w.CurrentFile(), second);
    // The caption is the product name, three spaces and the full path of the last opened file.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("岚舟文字 V1.1   ") + QString::fromStdString(second));
    ASSERT_GE(w.RecentFiles().size(), 2u);
    EXPECT_EQ(w.RecentFiles()[0], second);
    EXPECT_EQ(w.RecentFiles()[1], first);
    // The list is in the settings file for the next start.
    EXPECT_EQ(mirel::LoadAppSettings(mirel::AppSettingsFile()).recentFiles.front(), second);

    // A modified document shows a leading '*' once UpdateCaption is called.
    Doc()->SetModified(true);
    w.UpdateCaption();
    EXPECT_TRUE(w.windowTitle().startsWith(QLatin1Char('*')));
}

TEST_F(MainWindowTest, FailedOpenKeepsTheDocument)
{
    const std::string good = SavedDocument(QStringLiteral("好.qwd"));
    mirel::MainWindow& w = Window();
    ASSERT_TRUE(w.OpenDocumentFile(good));
    Doc()->SetModified(true);
    // Opening a missing file returns false and touches nothing: the current file, the modified
    // flag and the document's path all stay as they were.
    EXPECT_FALSE(w.OpenDocumentFile(files.filePath("缺.qwd").toStdString()));
    EXPECT_EQ(w.CurrentFile(), good);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(Doc()->GetPathName(), good);
}

TEST_F(MainWindowTest, CancelOnTheSavePromptStopsNewAndClose)
{
    const std::string path = SavedDocument(QStringLiteral("文.qwd"));
    mirel::MainWindow& w = Window();
    w.show();
    ASSERT_TRUE(w.OpenDocumentFile(path));
    Doc()->SetModified(true);

    // Cancel on the save question stops New: the open file and its unsaved changes stay. The
    // caption and text of that question are recorded in Calls().
    prompt.QueueAnswer(mirel::PromptAnswer::Cancel);
    w.New();
    EXPECT_EQ(w.CurrentFile(), path);
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_EQ(prompt.Calls().back().text, "文件已被修改，是否保存？");
    EXPECT_EQ(prompt.Calls().back().caption, "提示！");

    prompt.QueueAnswer(mirel::PromptAnswer::Cancel);
    // Cancel makes close() return false, and the window stays visible.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());

    // No: the document is dropped without a second question.
    prompt.ClearCalls();
    // No discards the changes. Exactly one question is asked, and New leaves an untitled,
    // unmodified document.
    prompt.QueueAnswer(mirel::PromptAnswer::No);
    w.New();
    EXPECT_EQ(prompt.Calls().size(), 1u);
    EXPECT_TRUE(w.CurrentFile().empty());
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(MainWindowTest, ADroppedFileOpensAsTheDocumentUnlessTheSaveIsCancelled)
{
    const std::string first = SavedDocument(QStringLiteral("甲.qwd"));
    const std::string second = SavedDocument(QStringLiteral("乙.qwd"));
    mirel::MainWindow& w = Window();
    w.show();
    // Drops a single local file URL on the window, the same path a drag from a file manager takes.
    auto drop
        = [&](const std::string& path) { w.OpenDroppedFiles({ QUrl::fromLocalFile(QString::fromStdString(path)) }); };
    drop(first);
    EXPECT_EQ(w.CurrentFile(), first);
    // A page count of 2 identifies the file written by SavedDocument, as opposed to a new
    // document.
    EXPECT_EQ(Doc()->GetWorkForm(0)->PageCount(), 2);

    // A modified document and Cancel on the save prompt: the drop stops.
    Doc()->SetModified(true);
    prompt.QueueAnswer(mirel::PromptAnswer::Cancel);
    drop(second);
    EXPECT_EQ(w.CurrentFile(), first);
    EXPECT_TRUE(Doc()->IsModified());
    // No: the dropped file replaces it.
    prompt.QueueAnswer(mirel::PromptAnswer::No);
    drop(second);
    EXPECT_EQ(w.CurrentFile(), second);
    EXPECT_FALSE(Doc()->IsModified());
}

TEST_F(MainWindowTest, YesSavesAndAFailedSaveStopsAndKeepsTheName)
{
    const std::string path = SavedDocument(QStringLiteral("存.qwd"));
    mirel::MainWindow& w = Window();
    ASSERT_TRUE(w.OpenDocumentFile(path));
    ASSERT_EQ(Doc()->GetWorkForm(0)->PageCount(), 2);
    Doc()->GetWorkForm(0)->AddPage();
    Doc()->SetModified(true);
    // Yes saves to the open path before New runs. Reading the file back gives 3 pages: the 2 from
    // SavedDocument plus the one added just above.
    prompt.QueueAnswer(mirel::PromptAnswer::Yes);
    w.New();
    CMirelData reread;
    ASSERT_TRUE(mirel::OpenNativeFile(path, reread).ok());
    EXPECT_EQ(reread.GetWorkForm(0)->PageCount(), 3);

    // Saving into a folder that went away fails: the error is shown, the
    // name kept, and New does not throw the document away.
    const std::string lost = files.filePath("gone/新.qwd").toStdString();
    // The folder exists while a file is saved into it and opened, and is then removed. The next
    // save to the same path therefore fails.
    QDir().mkpath(files.filePath("gone"));
    const std::string lostCopy = lost;
    {
        CMirelData doc;
        ASSERT_TRUE(mirel::SaveNativeFile(lostCopy, doc).ok());
    }
    ASSERT_TRUE(w.OpenDocumentFile(lost));
    QDir(files.filePath("gone")).removeRecursively();
    Doc()->SetModified(true);
    prompt.ClearCalls();
    prompt.QueueAnswer(mirel::PromptAnswer::Yes);
    w.New();
    // After the failed save, New keeps the old name and the unsaved changes.
    EXPECT_EQ(w.CurrentFile(), lost);
    EXPECT_TRUE(Doc()->IsModified());
    // Call 0 is the save question; the calls after it come from the failed save.
    ASSERT_GE(prompt.Calls().size(), 2u);
    EXPECT_NE(prompt.Calls()[1].text, "文件无法访问，请检查您是否有此目录的访问权限或请以管理员身份运行后重试！");
}

TEST_F(MainWindowTest, SaveWithoutChangesDoesNothing)
{
    mirel::MainWindow& w = Window();
    EXPECT_FALSE(Doc()->IsModified());
    // With nothing modified, Save succeeds at once without any question or dialog, and gives the
    // document no file name.
    EXPECT_TRUE(w.Save());
    EXPECT_TRUE(prompt.Calls().empty());
    EXPECT_TRUE(w.CurrentFile().empty());
}

TEST_F(MainWindowTest, SettingsWrittenOnCloseAndReadAtStart)
{
    {
        mirel::MainWindow& w = Window();
        w.show();
        // 700 x 500 at (40, 50) fits inside the 800 x 600 screen, so the rectangle is stored and
        // hasRect reads true.
        w.setGeometry(40, 50, 700, 500); // inside the offscreen screen (800 x 600)
        w.ToolBar(3)->hide();
        w.Control()->SetVerticalRulerShown(false);
        ASSERT_TRUE(w.close());
        // Destroying this window lets the next Window() call build a new one, which reads the
        // settings file at start.
        window.reset();
    }
    const mirel::AppSettings s = mirel::LoadAppSettings(mirel::AppSettingsFile());
    EXPECT_TRUE(s.hasRect);
    EXPECT_FALSE(s.toolbarShown[3]);
    EXPECT_TRUE(s.toolbarShown[0]);
    EXPECT_FALSE(s.vRulerShown);
    EXPECT_EQ(s.width, 700);
    mirel::MainWindow& again = Window();
    EXPECT_FALSE(again.Control()->VerticalRulerShown());
    EXPECT_TRUE(again.ToolBar(3)->isHidden());
    EXPECT_EQ(again.width(), 700);
}

TEST_F(MainWindowTest, ExportPdfWritesAFile)
{
    mirel::MainWindow& w = Window();
    const std::string pdf = files.filePath("导出.pdf").toStdString();
    ASSERT_TRUE(w.ExportPdf(pdf));
    QFile f(QString::fromStdString(pdf));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A PDF file starts with the "%PDF-" header.
    EXPECT_EQ(f.read(5), QByteArray("%PDF-"));
}

// ---------------------------------------------------------------- the keys reach the page

// The window shown and active, so that the focus is real.
void ShowActive(mirel::MainWindow& w)
{
    // Keys typed with TypeToFocus go to the application's focus widget, which is only set once the
    // window is really active, so this waits for activation.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Returns the raw cells of the whole body flow. The tests compare it with strings such as
// "a\0b\0": each ASCII character takes two bytes, with a zero second byte.
std::string BodyText(mirel::MainWindow& w)
{
    CTableView* view = w.Control()->Frame()->ActiveView();
    const mirel::TextFlow flow(*view->GetWorkForm());
    return flow.Cells(0, flow.Length());
}

// Keys as a user types them: to whatever has the focus now.
void TypeToFocus(const char* text)
{
    // Sends keys to whatever widget holds the focus, with no fallback. A test therefore fails if
    // focus stayed in a box instead of returning to the page.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, text);
}

TEST_F(MainWindowTest, KeysReachThePageAfterOpeningAndAfterTheBoxes)
{
    const std::string path = SavedDocument(QStringLiteral("键.qwd"));
    mirel::MainWindow& w = Window();
    ShowActive(w);
    ASSERT_TRUE(w.OpenDocumentFile(path));
    TypeToFocus("ab");
    // The expected string is given with an explicit length of 4, because the embedded zero bytes
    // would otherwise end the literal early.
    EXPECT_EQ(BodyText(w).substr(0, 4), std::string("a\0b\0", 4)) << "typing right after opening was lost";

    // The size box, chosen as a user does (the box has the focus).
    w.SizeBox()->setFocus();
    const int size = w.SizeBox()->findText(QStringLiteral("三号"));
    w.SizeBox()->setCurrentIndex(size);
    emit w.SizeBox()->activated(size);
    // After the size box is used, the typed c must still reach the page, so the box has to hand
    // focus back.
    TypeToFocus("c");
    // The face box, and a zoom typed into the zoom box.
    w.FontBox()->setFocus();
    w.FontBox()->setCurrentIndex(w.FontBox()->findText(QStringLiteral("黑体")));
    emit w.FontBox()->activated(w.FontBox()->currentIndex());
    TypeToFocus("d");
    w.ZoomBox()->setFocus();
    // Typing into the zoom box's line edit and pressing Return sets the zoom to the typed value,
    // here 150.
    w.ZoomBox()->lineEdit()->setText(QStringLiteral("150"));
    emit w.ZoomBox()->lineEdit()->returnPressed();
    EXPECT_EQ(w.Control()->GetZoom(), 150);
    TypeToFocus("e");
    // All five letters, typed after the open and after each box, land in order as a to e, ten
    // bytes in all.
    EXPECT_EQ(BodyText(w).substr(0, 10), std::string("a\0b\0c\0d\0e\0", 10));
}

TEST_F(MainWindowTest, TheSizeBoxKeepsTheFaceAndTheFaceBoxFollowsTheCaret)
{
    mirel::MainWindow& w = Window();
    ShowActive(w);
    CTableView* view = w.Control()->Frame()->ActiveView();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    for (const char* face : { "黑体", "楷体", "仿宋" }) {
        SCOPED_TRACE(face);
        CTextTool* tool = mirel::TextToolOf(*view);
        // Only the face is changed; the rest of the current format is kept.
        mirel::TextFormat f = w.Control()->GetTextFormat();
        f.faceName = face;
        ASSERT_TRUE(w.Control()->SetTextFormat(f));
        QTest::keyClicks(view, "x");
        const int end = tool->Caret();
        // The caret stands in that face: the box shows it.
        tool->Select(*view, end - 2, end);
        w.SyncFormat();
        EXPECT_EQ(w.FontBox()->currentText(), QString::fromUtf8(face));
        const int size = w.SizeBox()->findText(QStringLiteral("二号"));
        w.SizeBox()->setCurrentIndex(size);
        emit w.SizeBox()->activated(size);
        const mirel::TextFlow flow(*view->GetWorkForm());
        const std::vector<mirel::FlowRun> runs = flow.Runs(end - 2, end);
        ASSERT_EQ(runs.size(), 1u);
        // The stored face name is GBK, so it is converted to UTF-8 before comparison. A size
        // change must leave the face alone and set size code 22 for 二号.
        EXPECT_EQ(mirel::GbkToUtf8(runs.front().attrs.faceName).text, face) << "a size change changed the face";
        EXPECT_EQ(runs.front().attrs.sizeCode, 22);
        // Placing the caret at the end clears the selection, so the next face's x is typed after
        // the existing text.
        tool->SetCaret(*view, end);
    }
}

TEST_F(MainWindowTest, TheFaceListStartsWithTheChineseFaces)
{
    mirel::MainWindow& w = Window();
    QStringList faces;
    for (int i = 0; i < w.FontBox()->count(); ++i)
        faces << w.FontBox()->itemText(i);
    // The first five entries are the Chinese faces in this fixed order, whatever the system lists.
    ASSERT_GE(faces.size(), 5);
    EXPECT_EQ(faces.mid(0, 5),
        (QStringList { QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("仿宋"),
            QStringLiteral("隶书") }));
    // Qt can return family names with a foundry in brackets when families share a name; no such
    // entry may reach the box.
    for (const QString& f : faces)
        EXPECT_FALSE(f.contains(QStringLiteral("["))) << f.toStdString();
}

// ---------------------------------------------------------------- honest menus

TEST_F(MainWindowTest, ItemsAndButtonsAreEnabledOnlyWhenTheirCommandRuns)
{
    mirel::MainWindow& w = Window();
    ShowActive(w);
    MirelControl* c = w.Control();
    // Items and buttons and the command behind each: enabled exactly when
    // the component answers that command now (commands nobody answers in
    // this build stay disabled instead of doing nothing).
    const std::pair<const char*, int> items[]
        = { { "图表(E)...", 2852 }, { "页面设置(U)...", 2873 }, { "打印(P)...", 57607 }, { "打印预览(V)", 57609 },
              { "组合(G)", 33159 }, { "字体(F)...", 57696 }, { "段落(P)...", 2995 }, { "查找(F)", 57636 },
              { "撤消(U)", 57643 }, { "删除(D)", 57632 }, { "表格(F)...", 33070 }, { "页眉(H)", 33122 },
              { "保护文档(M)...", 33078 }, { "自动填充(A)", 33165 }, { "水印(M)...", 41704 } };
    // Toolbar buttons are matched by text on toolbars 0 and 1, each paired with the same command
    // number as its menu item.
    const std::pair<const char*, int> buttons[]
        = { { "图表", 2852 }, { "表格", 33070 }, { "打印", 57607 }, { "查找", 57636 }, { "撤消", 57643 } };
    // SyncCommands runs first so that every enabled state is current. Then every item and button
    // must be enabled exactly when IsCommandEnabled is true for its command number.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        w.SyncCommands();
        for (const auto& [text, id] : items) {
            QAction* a = w.Action(QString::fromUtf8(text));
            ASSERT_NE(a, nullptr) << text;
            EXPECT_EQ(a->isEnabled(), c->IsCommandEnabled(id)) << text;
        }
        for (const auto& [tip, id] : buttons) {
            QAction* a = nullptr;
            for (QToolBar* bar : { w.ToolBar(0), w.ToolBar(1) })
                for (QAction* b : bar->actions())
                    if (b->text() == QString::fromUtf8(tip))
                        a = b;
            ASSERT_NE(a, nullptr) << tip;
            EXPECT_EQ(a->isEnabled(), c->IsCommandEnabled(id)) << tip;
        }
    };
    check("a new document");
    // A new document has nothing to undo.
    EXPECT_FALSE(w.Action(QStringLiteral("撤消(U)"))->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("符号(S)..."))->isEnabled()) << "the symbol dialog is not built";
    CTableView* view = c->Frame()->ActiveView();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    QTest::keyClicks(view, "abc");
    check("after typing");
    // Typing makes undo available, but deleting needs a selection.
    EXPECT_TRUE(w.Action(QStringLiteral("撤消(U)"))->isEnabled());
    EXPECT_FALSE(w.Action(QStringLiteral("删除(D)"))->isEnabled()) << "nothing selected";

    // The watermark is offered while the document may change, not once it
    // is protected.
    EXPECT_TRUE(w.Action(QStringLiteral("水印(M)..."))->isEnabled());
    // The protection flag is set directly on the data and reset afterwards, so the later steps run
    // on an unprotected document.
    c->Frame()->GetDocumentData()->protectType = 1;
    check("on a protected document");
    EXPECT_FALSE(w.Action(QStringLiteral("水印(M)..."))->isEnabled());
    c->Frame()->GetDocumentData()->protectType = 0;

    // "删除" deletes the selection.
    mirel::TextToolOf(*view)->Select(*view, 0, 4);
    check("with a text selection");
    QAction* del = w.Action(QStringLiteral("删除(D)"));
    ASSERT_TRUE(del->isEnabled());
    del->trigger();
    // Deleting the range 0 to 4 removed "ab", so the body now starts with c.
    EXPECT_EQ(BodyText(w).substr(0, 2), std::string("c\0", 2));
}

// The table toolbar's "框线": its list of choices, enabled only with cells
// of a table selected; a choice sets the lines of the selected cells as one
// undo step.
TEST_F(MainWindowTest, TheBorderLinesButtonSetsTheLinesOfTheSelectedCells)
{
    mirel::MainWindow& w = Window();
    ShowActive(w);
    MirelControl* c = w.Control();
    CTableView* view = c->Frame()->ActiveView();
    QAction* lines = nullptr;
    // The 框线 button lives on toolbar 3, and its choices are the actions of its menu.
    for (QAction* a : w.ToolBar(3)->actions())
        if (a->text() == QStringLiteral("框线"))
            lines = a;
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(lines->menu(), nullptr);
    QStringList names;
    for (QAction* a : lines->menu()->actions())
        names << a->text();
    // The menu has 15 choices, with 无框线 first and 粗外侧框线 at index 8.
    EXPECT_EQ(names.size(), 15);
    EXPECT_EQ(names.value(0), QStringLiteral("无框线"));
    EXPECT_EQ(names.value(8), QStringLiteral("粗外侧框线"));
    w.SyncCommands();
    EXPECT_FALSE(lines->isEnabled()) << "no table";

    // The insert-table dialog is replaced by a lambda that returns a fixed 2 x 2 size, so command
    // 33070 inserts a table without a modal dialog. The runner is cleared right after so no later
    // test gets it.
    mirel::SetInsertTableDialogRunner([](CTableView&) {
        return std::optional<mirel::NewTableSize>(mirel::NewTableSize { 2, 2, 100, 300 });
    });
    ASSERT_TRUE(view->Commands().Execute(33070));
    mirel::SetInsertTableDialogRunner(nullptr);
    mirel::TableToolOf(*view)->FinishEditing(*view); // the first cell selected
    w.SyncCommands();
    // The button becomes enabled once a table cell is selected.
    ASSERT_TRUE(lines->isEnabled());
    auto* table = dynamic_cast<CTableFrame*>(view->CurrentObject());
    ASSERT_NE(table, nullptr);
    // 粗外侧框线 on the single selected cell (0, 0) sets its right and bottom lines to 100. Cell (1, 1)
    // was not selected and keeps 0.
    lines->menu()->actions().value(8)->trigger();
    EXPECT_EQ(table->CellAt(0, 0)->Attributes().rightLineStyle, 100);
    EXPECT_EQ(table->CellAt(0, 0)->Attributes().bottomLineStyle, 100);
    EXPECT_EQ(table->CellAt(1, 1)->Attributes().rightLineStyle, 0);
    // A single Undo brings (0, 0) back to 0.
    c->Undo();
    EXPECT_EQ(table->CellAt(0, 0)->Attributes().rightLineStyle, 0);
    // 无框线 then sets the bottom line of (0, 0) to the stored value 5.
    lines->menu()->actions().value(0)->trigger();
    EXPECT_EQ(table->CellAt(0, 0)->Attributes().bottomLineStyle, 5);
}

// A formula typed into a cell: the status bar says it was taken as the
// cell's formula. The 表格 menu's row and column items are offered for a
// selection of two cells.
TEST_F(MainWindowTest, TheStatusBarTellsOfATypedFormulaAndTheTableMenuServesTwoCells)
{
    mirel::MainWindow& w = Window();
    ShowActive(w);
    CTableView* view = w.Control()->Frame()->ActiveView();
    mirel::SetInsertTableDialogRunner([](CTableView&) {
        return std::optional<mirel::NewTableSize>(mirel::NewTableSize { 2, 2, 100, 300 });
    });
    // 33070 is the same table command that the 表格(F)... item and the 表格 button are checked against
    // above.
    ASSERT_TRUE(view->Commands().Execute(33070)); // the first cell takes the typing
    mirel::SetInsertTableDialogRunner(nullptr);
    auto* table = dynamic_cast<CTableFrame*>(view->CurrentObject());
    ASSERT_NE(table, nullptr);
    QTest::keyClicks(view, "=1+2");
    QTest::keyClick(view, Qt::Key_Return);
    // The cell shows the result of =1+2, which is 3, and the status bar reports that the typed
    // text was taken as a formula.
    EXPECT_EQ(table->CellAt(0, 0)->PlainText(), "3");
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("已将输入的文本作为公式：=1+2"));

    // Toggling cell (1, 0) adds it to the selection, so two cells of one column spanning both rows
    // are now selected.
    table->ToggleCell(table->CellAt(1, 0));
    w.SyncCommands();
    for (const char* item : { "前插一行(A)", "后插一行(B)", "前插一列(C)", "后插一列(D)", "删除当前列(F)" }) {
        QAction* a = w.Action(QString::fromUtf8(item));
        ASSERT_NE(a, nullptr) << item;
        EXPECT_TRUE(a->isEnabled()) << item;
    }
    EXPECT_FALSE(w.Action(QStringLiteral("删除当前行(E)"))->isEnabled()) << "both rows are selected";
    w.Action(QStringLiteral("后插一行(B)"))->trigger();
    // After 后插一行, the table has grown from 2 rows to 4: two rows were added for the two-row
    // selection.
    EXPECT_EQ(table->RowCount(), 4);
}

// ---------------------------------------------------------------- shortcuts and status

// Ctrl+S on a document never saved asks for a name in a dialog titled
// 保存; 另存为 keeps its own title. Cancel saves nothing.
TEST_F(MainWindowTest, TheFirstSaveAsksInADialogTitledSave)
{
    mirel::MainWindow& w = Window();
    ShowActive(w);
    QStringList titles;
    // A zero-delay timer fires inside the file dialog's own event loop, records the dialog's title
    // and rejects it. It must be queued before the action, because opening the dialog blocks until
    // the dialog is closed.
    auto cancelNextDialog = [&titles] {
        QTimer::singleShot(0, [&titles] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                titles << dialog->windowTitle();
                dialog->reject();
            }
        });
    };
    // The document is marked modified so that Ctrl+S does not return early, as
    // SaveWithoutChangesDoesNothing shows it does for an unchanged document.
    Doc()->SetModified(true);
    cancelNextDialog();
    CTableView* view = w.Control()->Frame()->ActiveView();
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    cancelNextDialog();
    w.Action(QStringLiteral("另存为(A)..."))->trigger();
    // Both dialogs appeared in order, and because both were cancelled the document stays untitled
    // and modified.
    EXPECT_EQ(titles, (QStringList { QStringLiteral("保存"), QStringLiteral("另存为") }));
    EXPECT_TRUE(w.CurrentFile().empty());
    EXPECT_TRUE(Doc()->IsModified());
}

TEST_F(MainWindowTest, FormattingShortcutsAreInTheMenuAndWork)
{
    mirel::MainWindow& w = Window();
    ShowActive(w);
    struct Key {
        const char* item;
        const char* keys;
    } const keys[] = { { "粗体(B)", "Ctrl+B" }, { "斜体(I)", "Ctrl+I" }, { "下划线(U)", "Ctrl+U" },
        { "居中(E)", "Ctrl+E" }, { "左对齐(L)", "Ctrl+L" }, { "右对齐(R)", "Ctrl+R" }, { "两端对齐(J)", "Ctrl+J" },
        { "增大字号(G)", "Ctrl+]" }, { "减小字号(S)", "Ctrl+[" } };
    // Each menu item must carry its shortcut, compared as a QKeySequence built from the portable
    // text form.
    for (const Key& k : keys) {
        QAction* a = w.Action(QString::fromUtf8(k.item));
        ASSERT_NE(a, nullptr) << k.item;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(k.keys))) << k.item;
    }
    CTableView* view = w.Control()->Frame()->ActiveView();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    // The three shortcuts come before any typing, so the x typed next takes on bold, centring and
    // the larger size.
    QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_BracketRight, Qt::ControlModifier);
    QTest::keyClicks(view, "x");
    const mirel::TextFlow flow(*view->GetWorkForm());
    const std::vector<mirel::FlowRun> runs = flow.Runs(0, 2);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front().attrs.weight, 700);
    // Ctrl+] moves one named size up from the default 五号.
    EXPECT_EQ(runs.front().attrs.sizeCode, -8) << "one named size above 五号 is 小四号";
    EXPECT_EQ(mirel::TextToolOf(*view)->CaretParagraph(*view).alignment, 1);
    EXPECT_TRUE(w.Action(QStringLiteral("粗体(B)"))->isChecked());
}

TEST_F(MainWindowTest, StatusBarGoToPageAndZoomFollowTheView)
{
    const std::string path = SavedDocument(QStringLiteral("页.qwd"));
    mirel::MainWindow& w = Window();
    ShowActive(w);
    ASSERT_TRUE(w.OpenDocumentFile(path));
    // The status text fields are separated by '|': page of total, sheet name, zoom and typing
    // mode.
    EXPECT_EQ(w.StatusText(), QStringLiteral("第 1 页 / 共 2 页|工作表1|100%|插入"));
    ASSERT_TRUE(w.Control()->GoToPage(2));
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("第 2 页 / 共 2 页"))) << w.StatusText().toStdString();
    // A page beyond the last is refused.
    EXPECT_FALSE(w.Control()->GoToPage(3));

    // Ctrl+wheel over the page: the zoom box and the status bar follow.
    CTableView* view = w.Control()->Frame()->ActiveView();
    // A wheel event built by hand, with local (50, 50), its global position, one notch of 120
    // upward and Ctrl held. One notch raises the zoom from 100 to 110.
    QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120), Qt::NoButton,
        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_EQ(w.Control()->GetZoom(), 110);
    EXPECT_EQ(w.ZoomBox()->currentText(), QStringLiteral("110%"));
    EXPECT_TRUE(w.StatusText().contains(QStringLiteral("|110%|")));

    // Page width and whole page, from the menu.
    w.Action(QStringLiteral("页宽(W)"))->trigger();
    // In the page-width and whole-page modes the box shows the mode's name, while the status bar
    // still shows the numeric zoom those modes computed.
    EXPECT_EQ(w.Control()->GetZoomMode(), mirel::kZoomPageWidth);
    EXPECT_EQ(w.ZoomBox()->currentText(), QStringLiteral("页宽"));
    w.Action(QStringLiteral("整页(P)"))->trigger();
    EXPECT_EQ(w.Control()->GetZoomMode(), mirel::kZoomWholePage);
    EXPECT_EQ(w.ZoomBox()->currentText(), QStringLiteral("整页"));
    EXPECT_TRUE(w.StatusText().contains(QStringLiteral("|%1%|").arg(w.Control()->GetZoom())));
}

TEST_F(MainWindowTest, TheStatusBarPageFollowsTheCaretAndTheWheelWithoutAClick)
{
    // A text file of four pages and more; its name shows in the title bar
    // though saving asks for a new one.
    const QString text = files.filePath(QStringLiteral("通知.txt"));
    {
        QFile out(text);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // 200 lines of this length fill several pages, and the test asserts at least 3 below.
        for (int i = 0; i < 200; ++i)
            out.write(QStringLiteral("第%1段 各区县人民政府，市政府各部门。\n").arg(i).toUtf8());
    }
    mirel::MainWindow& w = Window();
    ShowActive(w);
    ASSERT_TRUE(w.OpenDocumentFile(text.toStdString()));
    // A text file opens with no current file, so saving asks for a name, yet the caption still
    // shows its path.
    EXPECT_TRUE(w.CurrentFile().empty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("岚舟文字 V1.1   ") + text);
    const int pages = w.Control()->GetPageCount();
    ASSERT_GE(pages, 3);
    const QString total = QStringLiteral(" / 共 %1 页").arg(pages);

    // Ctrl+End: the caret on the last page, and the status bar says so.
    CTableView* view = w.Control()->Frame()->ActiveView();
    view->setFocus();
    // Ctrl+End moves the caret to the last page and the status page follows without any click;
    // Ctrl+Home goes back to page 1.
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("第 %1 页").arg(pages) + total))
        << w.StatusText().toStdString();
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("第 1 页") + total)) << w.StatusText().toStdString();

    // The wheel, down until the second page fills the most of the view.
    for (int step = 0; step < 200 && !w.StatusText().startsWith(QStringLiteral("第 2 页")); ++step) {
        QWheelEvent wheel(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    }
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("第 2 页") + total)) << w.StatusText().toStdString();
}

TEST(OpenAddress, OnlyAnAddressOnTheClipboardIsOffered)
{
    // Leading and trailing whitespace is trimmed, and the scheme is matched without regard to
    // case. Text without http, https or ftp, text of several lines, and empty text are all
    // refused.
    EXPECT_EQ(mirel::OfferedAddress(QStringLiteral("  http://example.com/a.qwd \n")),
        QStringLiteral("http://example.com/a.qwd"));
    EXPECT_EQ(mirel::OfferedAddress(QStringLiteral("HTTPS://example.com/a")), QStringLiteral("HTTPS://example.com/a"));
    EXPECT_EQ(mirel::OfferedAddress(QStringLiteral("FTP:报表.qwd")), QStringLiteral("FTP:报表.qwd"));
    EXPECT_TRUE(mirel::OfferedAddress(QStringLiteral("各区县人民政府")).isEmpty());
    EXPECT_TRUE(mirel::OfferedAddress(QStringLiteral("http://a\nhttp://b")).isEmpty());
    EXPECT_TRUE(mirel::OfferedAddress(QString()).isEmpty());
}

// ---------------------------------------------------------------- full screen

TEST_F(MainWindowTest, FullScreenIsLeftWithF11OrEscFromAnywhereAsItWas)
{
    mirel::MainWindow& w = Window();
    ShowActive(w);
    w.setGeometry(30, 40, 720, 520);
    w.ToolBar(2)->hide();
    const QRect before = w.geometry();
    CTableView* view = w.Control()->Frame()->ActiveView();
    struct Leave {
        const char* how;
        Qt::Key key;
        bool fromTheFontBox;
    } const ways[] = { { "Esc in the page", Qt::Key_Escape, false }, { "F11 in the page", Qt::Key_F11, false },
        { "Esc in the face box", Qt::Key_Escape, true }, { "F11 in the face box", Qt::Key_F11, true } };
    // Each round enters full screen afresh with F11 in the page and then leaves one of the four
    // ways. Every round checks the same restored state: geometry, toolbars, the user-hidden
    // toolbar 2, and focus back on the page.
    for (const Leave& l : ways) {
        SCOPED_TRACE(l.how);
        QTest::keyClick(view, Qt::Key_F11);
        ASSERT_TRUE(w.InFullScreen());
        EXPECT_TRUE(w.isFullScreen());
        EXPECT_FALSE(w.menuBar()->isVisible());
        EXPECT_FALSE(w.ToolBar(0)->isVisible());
        QWidget* target = view;
        if (l.fromTheFontBox) {
            w.FontBox()->setFocus();
            // The key goes to the face box's line edit, since that widget holds the focus when the
            // box is focused.
            target = w.FontBox()->lineEdit();
        }
        QTest::keyClick(target, l.key);
        EXPECT_FALSE(w.InFullScreen());
        EXPECT_FALSE(w.isFullScreen());
        EXPECT_TRUE(w.menuBar()->isVisible());
        EXPECT_TRUE(w.ToolBar(0)->isVisible());
        EXPECT_FALSE(w.ToolBar(2)->isVisible()) << "a toolbar the user had hidden stays hidden";
        EXPECT_EQ(w.geometry(), before);
        EXPECT_EQ(QApplication::focusWidget(), view);
    }
    EXPECT_FALSE(w.Action(QStringLiteral("对齐/数据库工具"))->isChecked());
}

// ---------------------------------------------------------------- look

TEST(DesktopLook, ChineseUiFontAndIconTheme)
{
    EnsureApp();
    // The assertion message names the font package when the face cannot be installed.
    ASSERT_TRUE(mirel::InstallUiFont()) << "Noto Sans CJK SC is missing (fonts-noto-cjk)";
    QMenu menu;
    menu.addAction(QStringLiteral("打开(&O)..."));
    EXPECT_EQ(QFontInfo(menu.font()).family(), QStringLiteral("Noto Sans CJK SC"));
    // Every Chinese character of the menus is in the face.
    EXPECT_TRUE(QFontMetrics(menu.font()).inFont(QChar(u'岚')));

    // With the breeze theme chosen, the open button's icon must be taken from the theme by its
    // name.
    ASSERT_TRUE(mirel::ChooseIconTheme()) << "the breeze icon theme is missing (breeze-icon-theme)";
    EXPECT_FALSE(QIcon::fromTheme(QStringLiteral("document-open")).isNull());
    // A directly built MainWindow also needs a prompt installed. prompt and scope are declared
    // before w, so they outlive the window.
    mirel::ScriptedPrompt prompt;
    mirel::ScopedPrompt scope(prompt);
    mirel::MainWindow w;
    QAction* open = nullptr;
    for (QAction* a : w.ToolBar(0)->actions())
        if (a->text() == QStringLiteral("打开"))
            open = a;
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->icon().name(), QStringLiteral("document-open")) << "drawn from the theme, not the glyph";
}

// ---------------------------------------------------------------- autosave

TEST(AutoSave, CopyIsKeptUntilDiscardedAndOfferedOnlyWhenItsSessionIsGone)
{
    EnsureApp();
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.filePath(QStringLiteral("recovery")).toStdString();
    CMirelData doc;
    doc.GetWorkForm(0)->AddPage();
    doc.SetPathName("/文档/原文件.qwd");
    doc.SetModified(true);
    {
        // Within a live session the written copy exists, but FindRecoveryCopies does not list it.
        // The document's name and modified flag stay untouched.
        mirel::AutoSave session(folder);
        ASSERT_TRUE(session.Active());
        ASSERT_TRUE(session.Write(doc));
        EXPECT_TRUE(session.HasCopy());
        // The document itself is untouched: its name and its changes.
        EXPECT_EQ(doc.GetPathName(), "/文档/原文件.qwd");
        EXPECT_TRUE(doc.IsModified());
        // While the session runs its copy is not offered.
        EXPECT_TRUE(mirel::FindRecoveryCopies(folder).empty());
        // A session that ends without discarding (a crash) leaves it.
    }
    // Once the session ends without Discard, its copy is found with the original path recorded.
    // Its contents open as the 2-page document that was written.
    const std::vector<mirel::RecoveryCopy> copies = mirel::FindRecoveryCopies(folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies.front().originalPath, "/文档/原文件.qwd");
    CMirelData back;
    ASSERT_TRUE(mirel::OpenNativeFile(copies.front().copy.string(), back).ok());
    EXPECT_EQ(back.GetWorkForm(0)->PageCount(), 2);
    mirel::RemoveRecoveryCopy(copies.front());
    EXPECT_TRUE(mirel::FindRecoveryCopies(folder).empty());

    // A clean end discards.
    {
        mirel::AutoSave session(folder);
        ASSERT_TRUE(session.Write(doc));
        // Discard removes the copy, so nothing is left to offer after the session ends.
        session.Discard();
        EXPECT_FALSE(session.HasCopy());
    }
    EXPECT_TRUE(mirel::FindRecoveryCopies(folder).empty());
}

TEST_F(MainWindowTest, AutoSaveWritesOnlyChangesAndACleanCloseRemovesTheCopy)
{
    QTemporaryDir state;
    // XDG_STATE_HOME is set before Window() builds the window, so the recovery folder lies under
    // this temporary state folder, in lanzhou/recovery.
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    const std::string path = SavedDocument(QStringLiteral("自动.qwd"));
    const auto sizeBefore = std::filesystem::file_size(path);
    mirel::MainWindow& w = Window();
    ShowActive(w);
    ASSERT_TRUE(w.OpenDocumentFile(path));
    // The interval of 3600 is long enough that the timer does not fire during the test;
    // AutoSaveNow is called by hand instead.
    w.StartAutoSave(3600);
    // AutoSaveNow writes only when the document changed since the last copy: false before typing,
    // true after, false again straight away.
    EXPECT_FALSE(w.AutoSaveNow()) << "nothing changed yet";
    TypeToFocus("autosave");
    EXPECT_TRUE(w.AutoSaveNow());
    EXPECT_FALSE(w.AutoSaveNow()) << "no change since the last copy";
    // Autosave writes its copy into the recovery folder, so the opened file keeps its size.
    EXPECT_EQ(std::filesystem::file_size(path), sizeBefore) << "the user's file is never written by autosave";
    const std::filesystem::path folder = mirel::RecoveryFolder();
    EXPECT_EQ(folder, std::filesystem::path(state.path().toStdString()) / "lanzhou" / "recovery");
    // Counts the .qwd copies in the recovery folder.
    auto copies = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            n += e.path().extension() == ".qwd";
        return n;
    };
    EXPECT_EQ(copies(), 1);
    // No answers the save question on close; the clean close then removes the copy.
    prompt.QueueAnswer(mirel::PromptAnswer::No);
    ASSERT_TRUE(w.close());
    EXPECT_EQ(copies(), 0);
    window.reset();
    // The variable is unset only after the window is gone, so later tests use the default state
    // folder.
    qunsetenv("XDG_STATE_HOME");
}

} // namespace
