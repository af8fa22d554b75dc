#pragma once
// The main window of 岚舟文字: menu bar, the four toolbars with the zoom,
// font-name and font-size boxes, and the component control filling the
// rest. It keeps the file bookkeeping (current file, caption, save prompts,
// recent files), its window settings in "配置项.ini", and the toolbar
// states in step with the component.
#include "app/app_settings.h"
#include "host/mirel_control.h"

#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;

namespace mirel {

// The boxes' items: text and value, from the one constant the program
// always used (zoom items first, then the font sizes).
struct BoxItem {
    QString text;
    int value = 0;
};
std::vector<BoxItem> ZoomBoxItems();
std::vector<BoxItem> SizeBoxItems();

// A menu text as Action() finds it: without "&" and outer blanks.
QString PlainMenuText(QString text);
// The text on the clipboard when it is a web or FTP address (offered by
// 打开(URL)…), else empty.
QString OfferedAddress(const QString& clipboard);

// The main window's least size.
inline constexpr int kMinWindowWidth = 687;
inline constexpr int kMinWindowHeight = 228;

class AutoSave;

class MainWindow : public QMainWindow {
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    MirelControl* Control() const { return control_; }
    const std::string& CurrentFile() const { return currentFile_; }
    const std::vector<std::string>& RecentFiles() const { return settings_.recentFiles; }

    // Opens a file as the document (command line, drop, recent files);
    // false and a message when it failed (the open document stays).
    bool OpenDocumentFile(const std::string& path);
    // "文件已被修改，是否保存？": false when the user cancels or the save
    // failed, so that what asked must stop.
    bool AskToSave();
    // Files dropped on the window: the first becomes the document (after
    // the save prompt; Cancel stops), each further one opens in a window of
    // its own, started directly and never through a shell.
    void OpenDroppedFiles(const QList<QUrl>& urls);
    void New();
    void Open();
    bool Save();
    // The file dialog of a first save is titled 保存, that of 另存为 另存为.
    bool SaveAs(const QString& title = QStringLiteral("另存为"));
    bool ExportPdf(const std::string& path = {});
    // Saves a copy as a Word document (.docx); tells what it had to leave out.
    bool SaveAsDocx(const QString& path);

    // Named actions, for tests: the menu text without "&", e.g. "保存(S)".
    QAction* Action(const QString& text) const;
    QToolBar* ToolBar(int index) const { return toolBars_[index]; }
    QComboBox* ZoomBox() const { return zoomBox_; }
    QComboBox* FontBox() const { return fontBox_; }
    QComboBox* SizeBox() const { return sizeBox_; }
    // The status bar's texts: page, work form, zoom, insert/overwrite.
    QString StatusText() const;

    void SyncFormat();
    // Enables every menu item and toolbar button whose command would run
    // now, and only those.
    void SyncCommands();
    void SyncZoom();
    void UpdateCaption();
    void UpdateStatusBar();

    // Full-screen mode: F11 enters and leaves it, Esc leaves it, from any
    // part of the window; leaving restores the window as it was.
    bool InFullScreen() const { return fullScreen_; }
    void ToggleFullScreen();
    // "转到页" (Ctrl+G): asks for a page number.
    void GoToPage();

    // Autosave and recovery (app/autosave.h). The interval comes from the
    // settings ("自动保存分钟"); `seconds` > 0 overrides it.
    void StartAutoSave(int seconds = 0);
    // Writes the recovery copy now when the document changed since the
    // last one; true when one was written.
    bool AutoSaveNow();
    // Offers the newest copy left by a session that did not end cleanly
    // ("恢复"); true when one was restored.
    bool OfferRecovery();

    // How long a status text of the component stays in the status bar.
    static constexpr int kStatusMessageMs = 10000;

protected:
    // Status texts of the component (QStatusTipEvent) go to the status bar.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBars();
    void FillBoxes();
    void ConnectControl();
    void LoadSettings();
    void SaveSettings();
    void RebuildRecentMenu();
    void FillFormatMenu();
    void BuildStatusBar();
    // The face box or the size box was used: only that attribute changes.
    void ApplyFaceBox();
    void ApplySizeBox();
    void ToggleFormat(int32_t TextFormat::*field);
    void AfterFormatButton();
    void ShowReadMe();
    void ShowAbout();
    void OpenUrl();
    void AskAutoSaveInterval();
    // The boxes, buttons, caption and focus after a new document came in.
    void AfterDocumentReplaced();
    // The page gets the keys back (after a box, a dialog, a file opened).
    void FocusPage();
    QAction* AddAction(QMenu* menu, const QString& text, std::function<void()> run);
    // `enabled` decides the action's enabled state at every SyncCommands.
    void SetEnabler(QAction* action, std::function<bool()> enabled);

    MirelControl* control_ = nullptr;
    QToolBar* toolBars_[4] = {};
    QComboBox* zoomBox_ = nullptr;
    QComboBox* fontBox_ = nullptr;
    QComboBox* sizeBox_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QMenu* fillMenu_ = nullptr;
    QMenu* formatMenu_ = nullptr;
    std::map<QString, QAction*> actions_;
    std::map<std::string, QAction*> toolButtons_; // by role: "bold", "align0" …
    QAction* toolbarToggles_[4] = {};
    QAction* hRulerAction_ = nullptr;
    QAction* vRulerAction_ = nullptr;
    QAction* statusBarAction_ = nullptr;
    std::vector<std::pair<QAction*, std::function<bool()>>> enablers_;
    QLabel* pageLabel_ = nullptr;
    QLabel* workFormLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QLabel* overwriteLabel_ = nullptr;
    bool fullScreen_ = false;
    Qt::WindowStates savedState_;
    QRect savedRect_;
    QPushButton* fullScreenButton_ = nullptr;
    std::unique_ptr<AutoSave> autoSave_;
    QTimer* autoSaveTimer_ = nullptr;
    std::string currentFile_;
    std::string openedName_; // the name opened, for the title bar (a copy's too)
    TextFormat textFormat_;
    AppSettings settings_;
    bool syncing_ = false;
};

} // namespace mirel
