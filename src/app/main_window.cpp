// MainWindow: the file bookkeeping, settings, events of the component and
// the drop target.
#include "app/main_window.h"

#include "app/autosave.h"
#include "export/docx/docx_export.h"
#include "model/mirel_data.h"
#include "platform/prompt.h"
#include "render/page_renderer.h"
#include "view/frame/o_frame.h"
#include "view/page/page_grid.h"
#include "view/text/text_tool.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace mirel {

namespace {

constexpr char kTitle[] = "岚舟文字 V1.1 ";
// Holds extra spaces so that a file name appended to it stands apart from the program name.
constexpr char kTitleWithFile[] = "岚舟文字 V1.1   ";
constexpr char kAskSave[] = "文件已被修改，是否保存？";
constexpr char kHint[] = "提示！";
constexpr char kOpenFilter[] = "岚舟文字（*.qwd;*.rtf;*.txt） (*.qwd *.rtf *.txt);;"
                               "Word文件 (*.doc *.docx);;其他文字处理文件（*.odt;*.wps） (*.odt *.wps);;"
                               "Mirel文件 (*.mrl);;所有文件 (*)";
constexpr char kSaveFilter[] = "岚舟文字（*.qwd） (*.qwd);;Word文档（*.docx） (*.docx)";
constexpr char kDocxFilter[] = "Word文档（*.docx） (*.docx)";

} // namespace

// The order of these calls matters. BuildToolBars creates the boxes and roles that FillFormatMenu
// and FillBoxes use. LoadSettings then sets toolbar visibility and toggles, and the final syncs
// show the component's starting state.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setAcceptDrops(true);
    control_ = new MirelControl(this);
    setCentralWidget(control_);
    setMinimumSize(kMinWindowWidth, kMinWindowHeight);
    BuildMenus();
    BuildToolBars();
    FillFormatMenu();
    BuildStatusBar();
    FillBoxes();
    ConnectControl();
    LoadSettings();
    SyncFormat();
    SyncCommands();
    UpdateCaption();
    // Esc leaves full-screen mode wherever the focus is in this window.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // Removes the application-wide filter installed in the constructor, so no event reaches a
    // destroyed window.
    qApp->removeEventFilter(this);
}

void MainWindow::FocusPage()
{
    // The control hands the focus on to the active page (its focus proxy).
    control_->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- caption

void MainWindow::UpdateCaption()
{
    // A text file or a web address is named too, though saving asks for a
    // new name (the document is a copy).
    const std::string& name = currentFile_.empty() ? openedName_ : currentFile_;
    // An unnamed, unmodified document gets kTitle. A modified document opened as "a.qwd" gets "*",
    // then kTitleWithFile, then "a.qwd".
    QString caption = name.empty() ? QString::fromUtf8(kTitle)
                                   : QString::fromUtf8(kTitleWithFile) + QString::fromStdString(name);
    if (control_->IsModified())
        caption = QStringLiteral("*") + caption;
    // The title is set only when it changes, to avoid needless window-title updates.
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

// ---------------------------------------------------------------- files

bool MainWindow::AskToSave()
{
    // A true result means the caller may go on: the document is unmodified, the user answered No,
    // or the save succeeded. Cancel or a failed save gives false.
    if (!control_->IsModified())
        return true;
    const PromptAnswer answer
        = CurrentPrompt().MessageBox(kHint, kAskSave, PromptIcon::Information, PromptButtons::YesNoCancel);
    if (answer == PromptAnswer::Cancel)
        return false;
    if (answer == PromptAnswer::No)
        return true;
    // A save that fails or is cancelled keeps the document open.
    return Save();
}

void MainWindow::New()
{
    if (!AskToSave())
        return;
    // The question is answered: the component must not ask it again.
    CMirelData* doc = control_->Frame()->GetDocumentData();
    const bool wasModified = doc->IsModified();
    doc->SetModified(false);
    if (!control_->NewFile()) {
        // On failure the old modified flag returns, so the unsaved changes still count.
        doc->SetModified(wasModified);
        return;
    }
    currentFile_.clear();
    openedName_.clear();
    if (autoSave_)
        autoSave_->Discard(); // the old document was given up
    UpdateCaption();
    SyncFormat();
    SyncCommands();
    FocusPage();
}

void MainWindow::Open()
{
    if (!AskToSave())
        return;
    const QString chosen
        = QFileDialog::getOpenFileName(this, QStringLiteral("打开"), {}, QString::fromUtf8(kOpenFilter));
    if (!chosen.isEmpty())
        OpenDocumentFile(chosen.toStdString());
    // The page gets the focus back even when the dialog was cancelled.
    FocusPage();
}

// Callers ask about saving before this. On failure the document's modified flag is restored and
// false is returned; on success the window's names, recent list and views follow the new document.
bool MainWindow::OpenDocumentFile(const std::string& path)
{
    CMirelData* doc = control_->Frame()->GetDocumentData();
    const bool wasModified = doc->IsModified();
    // The caller has asked about saving already.
    doc->SetModified(false);
    const bool ok = control_->OpenFile(path);
    if (!ok) {
        doc->SetModified(wasModified);
        UpdateCaption();
        FocusPage();
        return false;
    }
    if (autoSave_)
        autoSave_->Discard(); // the copy belonged to the document replaced
    // For a temporary copy currentFile_ stays empty, so the next Save goes through Save As, while
    // openedName_ keeps the path for the caption.
    currentFile_ = doc->isTempCopy ? std::string() : path;
    openedName_ = path;
    // Only real files enter the recent list, and the settings file is written at once so the list
    // survives a crash.
    if (!doc->isTempCopy) {
        AddRecentFile(settings_.recentFiles, path);
        SaveAppSettings(AppSettingsFile(), settings_, false);
        RebuildRecentMenu();
    }
    AfterDocumentReplaced();
    return true;
}

void MainWindow::AfterDocumentReplaced()
{
    UpdateCaption();
    SyncZoom();
    SyncFormat();
    SyncCommands();
    FocusPage();
}

bool MainWindow::Save()
{
    // An unmodified document counts as saved without writing, so AskToSave and save-and-exit go
    // ahead.
    if (!control_->IsModified())
        return true;
    if (currentFile_.empty())
        return SaveAs(QStringLiteral("保存"));
    // A failure has been reported with its real reason; the file name stays.
    const bool ok = control_->SaveFile(currentFile_);
    if (ok && autoSave_)
        autoSave_->Discard(); // the file itself holds the work now
    UpdateCaption();
    return ok;
}

bool MainWindow::SaveAs(const QString& title)
{
    QString type;
    QString chosen = QFileDialog::getSaveFileName(
        this, title, QString::fromStdString(currentFile_), QString::fromUtf8(kSaveFilter), &type);
    if (chosen.isEmpty())
        return false;
    // The Word format is chosen by the selected filter or by the extension. With the Word filter,
    // "report" becomes "report.docx".
    if (type == QString::fromUtf8(kDocxFilter) || chosen.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive))
        return SaveAsDocx(
            chosen.endsWith(QStringLiteral(".docx"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".docx"));
    // Any other name gets ".qwd" unless it already ends in .qwd or .mrl, so "notes" becomes
    // "notes.qwd" and "a.txt" becomes "a.txt.qwd".
    if (!chosen.endsWith(QStringLiteral(".qwd"), Qt::CaseInsensitive)
        && !chosen.endsWith(QStringLiteral(".mrl"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".qwd");
    const std::string path = chosen.toStdString();
    if (!control_->SaveFile(path)) {
        UpdateCaption();
        return false;
    }
    if (autoSave_)
        autoSave_->Discard();
    // The document takes the new name only after the write succeeded.
    currentFile_ = path;
    AddRecentFile(settings_.recentFiles, path);
    SaveAppSettings(AppSettingsFile(), settings_, false);
    RebuildRecentMenu();
    UpdateCaption();
    return true;
}

// A Word document is an export: the document keeps its own name and
// stays modified until it is saved as itself.
bool MainWindow::SaveAsDocx(const QString& path)
{
    DocxReport report;
    const FileOutcome saved = SaveDocx(path.toStdString(), *control_->Frame()->GetDocumentData(), &report);
    if (!saved.ok()) {
        CurrentPrompt().MessageBox(kHint, saved.message, PromptIcon::Error, PromptButtons::Ok);
        return false;
    }
    // After a successful export, a non-empty summary from the report is shown as information.
    if (const std::string left = report.Summary(); !left.empty())
        CurrentPrompt().MessageBox(kHint, left, PromptIcon::Information, PromptButtons::Ok);
    return true;
}

bool MainWindow::ExportPdf(const std::string& path)
{
    std::string target = path;
    if (target.empty()) {
        // A current file "d/x.qwd" suggests "d/x.pdf"; with no current file, "文档.pdf" is
        // suggested.
        QString suggested = QString::fromStdString(currentFile_);
        if (suggested.isEmpty())
            suggested = QStringLiteral("文档.pdf");
        else
            suggested = suggested.left(suggested.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".pdf");
        const QString chosen = QFileDialog::getSaveFileName(
            this, QStringLiteral("导出为PDF"), suggested, QStringLiteral("PDF文件 (*.pdf)"));
        if (chosen.isEmpty())
            return false;
        target = chosen.toStdString();
    }
    std::string error;
    if (!WriteDocumentPdf(*control_->Frame()->GetDocumentData(), target, &error)) {
        if (error == kExportCancelled)
            return false; // the user stopped it: nothing to say
        CurrentPrompt().MessageBox(
            kHint, error.empty() ? target + " : Write file error!" : error, PromptIcon::Error, PromptButtons::Ok);
        return false;
    }
    return true;
}

QString OfferedAddress(const QString& clipboard)
{
    const QString text = clipboard.trimmed();
    if (text.isEmpty() || text.size() > 2048 || text.contains(QLatin1Char('\n')))
        return {};
    for (const char* scheme : { "http://", "https://", "ftp:" })
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return text;
    return {};
}

void MainWindow::OpenUrl()
{
    if (!AskToSave())
        return;
    bool ok = false;
    // An address the user copied is offered.
    const QString entry = QInputDialog::getText(this, QStringLiteral("打开URL"),
        QStringLiteral("请输入全球广域网地址(URL)或指定您要打开的本地文件"), QLineEdit::Normal,
        OfferedAddress(QApplication::clipboard()->text()), &ok);
    // The entry is passed on trimmed; an empty entry or a cancelled dialog opens nothing.
    if (ok && !entry.trimmed().isEmpty())
        OpenDocumentFile(entry.trimmed().toStdString());
    FocusPage();
}

// ---------------------------------------------------------------- closing

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!AskToSave()) {
        event->ignore();
        return;
    }
    // Leaving full screen first restores the toolbars and status bar from their toggles and the
    // window's normal state. Without it, SaveSettings would store the toolbars as hidden.
    if (fullScreen_)
        ToggleFullScreen(); // the settings keep the window as it was
    SaveSettings();
    // A clean close: nothing is left to recover.
    if (autoSave_)
        autoSave_->Discard();
    event->accept();
}

// ---------------------------------------------------------------- drop

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag that carries URLs is accepted; the files are only checked when they are opened.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // A drop with no URLs is left unaccepted.
    if (urls.isEmpty())
        return;
    event->acceptProposedAction();
    OpenDroppedFiles(urls);
}

void MainWindow::OpenDroppedFiles(const QList<QUrl>& urls)
{
    // One save question covers the whole drop; Cancel opens none of the files.
    if (urls.isEmpty() || !AskToSave())
        return;
    bool first = true;
    for (const QUrl& url : urls) {
        // A local file URL becomes a path; any other URL is passed on as its full text.
        const std::string name = url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString().toStdString();
        if (first) {
            OpenDocumentFile(name);
            first = false;
        } else {
            // Further files open as documents of their own windows: this
            // program again, started directly (never through a shell).
            QProcess::startDetached(QCoreApplication::applicationFilePath(), { QString::fromStdString(name) });
        }
    }
}

// ---------------------------------------------------------------- settings

void MainWindow::LoadSettings()
{
    settings_ = LoadAppSettings(AppSettingsFile());
    for (int i = 0; i < 4; ++i) {
        toolBars_[i]->setVisible(settings_.toolbarShown[i]);
        toolbarToggles_[i]->setChecked(settings_.toolbarShown[i]);
    }
    statusBarAction_->setChecked(settings_.statusBarShown);
    statusBar()->setVisible(settings_.statusBarShown);
    control_->SetHorizontalRulerShown(settings_.hRulerShown);
    control_->SetVerticalRulerShown(settings_.vRulerShown);
    hRulerAction_->setChecked(settings_.hRulerShown);
    vRulerAction_->setChecked(settings_.vRulerShown);
    if (settings_.hasRect) {
        // A stored size below the minimum is raised to it, so a width smaller than kMinWindowWidth
        // opens at kMinWindowWidth.
        setGeometry(settings_.left, settings_.top, std::max(settings_.width, kMinWindowWidth),
            std::max(settings_.height, kMinWindowHeight));
        // showState 3 is the maximised value that SaveSettings writes.
        if (settings_.showState == 3)
            setWindowState(Qt::WindowMaximized);
    } else {
        // With no stored rectangle, the window opens at 1024 by 720.
        resize(1024, 720);
    }
    RebuildRecentMenu();
}

void MainWindow::SaveSettings()
{
    for (int i = 0; i < 4; ++i)
        settings_.toolbarShown[i] = !toolBars_[i]->isHidden();
    settings_.statusBarShown = statusBarAction_->isChecked();
    settings_.hRulerShown = control_->HorizontalRulerShown();
    settings_.vRulerShown = control_->VerticalRulerShown();
    // A maximised or full-screen window stores its normal rectangle, so the next start has a
    // sensible restore size.
    const QRect r = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    settings_.left = r.x();
    settings_.top = r.y();
    settings_.width = r.width();
    settings_.height = r.height();
    // 3 for maximised, 2 for minimised, 1 otherwise; LoadSettings acts only on 3.
    settings_.showState = isMaximized() ? 3 : (isMinimized() ? 2 : 1);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With no screen known, a 1920 by 1080 screen is assumed for the check below.
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    // The flag tells SaveAppSettings whether to store the rectangle; a minimised window's
    // rectangle is not stored.
    const bool rectOk = !isMinimized() && RectWorthSaving(r.x(), r.y(), r.width(), r.height(), s.width(), s.height());
    SaveAppSettings(AppSettingsFile(), settings_, rectOk);
}

void MainWindow::RebuildRecentMenu()
{
    if (!recentMenu_)
        return;
    recentMenu_->clear();
    int n = 0;
    for (const std::string& path : settings_.recentFiles) {
        ++n;
        // Entries read "&1 path", "&2 path" and so on, so the digit is the entry's menu
        // accelerator.
        const QString text = QStringLiteral("&%1 %2").arg(n).arg(QString::fromStdString(path));
        // The path is captured by value, since clear() on the next rebuild deletes these actions.
        recentMenu_->addAction(text, this, [this, path] {
            if (AskToSave())
                OpenDocumentFile(path);
        });
    }
    recentMenu_->setEnabled(n > 0);
}

// ---------------------------------------------------------------- events of the component

void MainWindow::ConnectControl()
{
    // A press updates the format display and a release updates the enabled states.
    connect(control_, &MirelControl::buttonPressed, this, [this] { SyncFormat(); });
    connect(control_, &MirelControl::buttonReleased, this, [this] { SyncCommands(); });
    connect(control_, &MirelControl::faceNameChanged, this, [this](const QString& face) {
        syncing_ = true;
        // A face the list lacks is still shown as edit text, as in SyncFormat.
        const int i = fontBox_->findText(face);
        if (i >= 0)
            fontBox_->setCurrentIndex(i);
        else
            fontBox_->setEditText(face);
        syncing_ = false;
    });
    connect(control_, &MirelControl::fontSizeChanged, this, [this](int code) {
        syncing_ = true;
        // The component reports a size code, which is turned into points before the lookup; with
        // no matching item the box is left unchanged.
        const int i = sizeBox_->findData(SizeCodeToPoints(code));
        if (i >= 0)
            sizeBox_->setCurrentIndex(i);
        syncing_ = false;
    });
    connect(control_, &MirelControl::commandStatesChanged, this, [this] {
        SyncZoom();
        SyncCommands();
    });
    connect(control_, &MirelControl::viewChanged, this, [this] {
        SyncZoom();
        UpdateStatusBar();
    });
    // A file the component could not show was closed: no file is open.
    connect(control_, &MirelControl::documentClosed, this, [this] {
        currentFile_.clear();
        openedName_.clear();
        AfterDocumentReplaced();
    });
}

void MainWindow::SyncZoom()
{
    const int mode = control_->GetZoomMode();
    const int zoom = control_->GetZoom();
    int i = -1;
    // A fitting mode is looked up by its negative data first. Otherwise the percent is looked up,
    // and a zoom of 150, which no item holds, appears as the edit text "150%".
    if (mode == mirel::kZoomPageWidth || mode == mirel::kZoomWholePage)
        i = zoomBox_->findData(-mode);
    if (i < 0)
        i = zoomBox_->findData(zoom);
    syncing_ = true;
    if (i >= 0)
        zoomBox_->setCurrentIndex(i);
    else
        zoomBox_->setEditText(QStringLiteral("%1%").arg(zoom));
    syncing_ = false;
}

// ---------------------------------------------------------------- status bar

void MainWindow::BuildStatusBar()
{
    pageLabel_ = new QLabel(this);
    workFormLabel_ = new QLabel(this);
    zoomLabel_ = new QLabel(this);
    overwriteLabel_ = new QLabel(this);
    for (QLabel* label : { pageLabel_, workFormLabel_, zoomLabel_, overwriteLabel_ })
        label->setContentsMargins(6, 0, 6, 0);
    // addWidget puts the page and work-form labels on the left, where a temporary message covers
    // them. The permanent zoom and overwrite labels stay visible on the right.
    statusBar()->addWidget(pageLabel_);
    statusBar()->addWidget(workFormLabel_);
    statusBar()->addPermanentWidget(zoomLabel_);
    statusBar()->addPermanentWidget(overwriteLabel_);
}

void MainWindow::UpdateStatusBar()
{
    // Returns early until BuildStatusBar has created the labels.
    if (!pageLabel_)
        return;
    pageLabel_->setText(
        QStringLiteral("第 %1 页 / 共 %2 页").arg(control_->CurrentPageNumber()).arg(control_->GetPageCount()));
    workFormLabel_->setText(QString::fromStdString(control_->ActiveWorkFormName()));
    zoomLabel_->setText(QStringLiteral("%1%").arg(control_->GetZoom()));
    overwriteLabel_->setText(QString::fromUtf8(CTextTool::Overwrite() ? kOverwriteText : kInsertText));
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        // A text the component reports (a typed formula taken, a menu
        // item's tip): shown for a while, then the page labels return.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // An empty tip gets no timeout, which clears the current message at once.
        statusBar()->showMessage(tip, tip.isEmpty() ? 0 : kStatusMessageMs);
        return true;
    }
    return QMainWindow::event(event);
}

QString MainWindow::StatusText() const
{
    QStringList parts;
    // Joins the four labels' texts with '|', in the order they were created.
    for (const QLabel* label : { pageLabel_, workFormLabel_, zoomLabel_, overwriteLabel_ })
        parts << label->text();
    return parts.join(QLatin1Char('|'));
}

// ---------------------------------------------------------------- full screen

void MainWindow::ToggleFullScreen()
{
    if (!fullScreen_) {
        // What is restored on leaving: the state (normal or maximised) and
        // the rectangle of a normal window.
        savedState_ = windowState() & ~Qt::WindowFullScreen;
        savedRect_ = isMaximized() ? normalGeometry() : geometry();
        fullScreen_ = true;
        menuBar()->hide();
        for (QToolBar* bar : toolBars_)
            bar->hide();
        statusBar()->hide();
        showFullScreen();
        // The exit button is created on first use and reused afterwards.
        if (!fullScreenButton_) {
            fullScreenButton_ = new QPushButton(QStringLiteral("关闭全屏\n或Esc键"), this);
            fullScreenButton_->setFocusPolicy(Qt::NoFocus);
            fullScreenButton_->setFixedSize(74, 58);
            connect(fullScreenButton_, &QPushButton::clicked, this, [this] {
                if (fullScreen_)
                    ToggleFullScreen();
            });
        }
        // Placed 24 pixels from the right edge and 8 from the top; resizeEvent keeps it there.
        fullScreenButton_->move(width() - fullScreenButton_->width() - 24, 8);
        fullScreenButton_->show();
        fullScreenButton_->raise();
    } else {
        fullScreen_ = false;
        if (fullScreenButton_)
            fullScreenButton_->hide();
        setWindowState(savedState_);
        // A maximised window gets its size from the window state, so only a normal window has its
        // rectangle restored.
        if (!(savedState_ & Qt::WindowMaximized))
            setGeometry(savedRect_);
        menuBar()->show();
        for (int i = 0; i < 4; ++i)
            toolBars_[i]->setVisible(toolbarToggles_[i]->isChecked());
        statusBar()->setVisible(statusBarAction_->isChecked());
    }
    FocusPage();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (fullScreen_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only keys meant for this window; the key still goes on (a tool
        // in the page cancels what it was doing, as Esc always does).
        if (widget && widget->window() == this)
            ToggleFullScreen();
    }
    if (event->type() == QEvent::Hide) {
        // A dialog closed: the window takes the keyboard back itself. Where
        // no window manager hands it back (or one hands it elsewhere) the
        // window would get typed keys but no Alt letters of its menus and
        // no shortcuts, as these answer only in the active window.
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow())
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && !isMinimized() && QApplication::activeModalWidget() == nullptr
                    && QApplication::activeWindow() != this)
                    activateWindow();
            });
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Keeps the exit button in the top-right corner after the full-screen resize and any later
    // resize.
    if (fullScreenButton_ && fullScreenButton_->isVisible())
        fullScreenButton_->move(width() - fullScreenButton_->width() - 24, 8);
}

} // namespace mirel
