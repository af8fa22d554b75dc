// MainWindow: the menu bar and its actions.
#include "app/main_window.h"
#include "app/installed_data.h"
#include "model/mirel_data.h"
#include "persist/file_dialogs.h"
#include "platform/prompt.h"
#include "view/frame/o_frame.h"
#include "view/page/page_grid.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace mirel {

namespace {

constexpr char kPasswordWarning[] = "注意：密码忘记将无法找回，请牢记您的密码！";
constexpr char kWarningTitle[] = "注意！";
constexpr char kProductPage[] = "https://lanzhou.example.org/";

// Every warning shares one title and a single OK button.
void Warn(const char* text)
{
    CurrentPrompt().MessageBox(kWarningTitle, text, PromptIcon::Warning, PromptButtons::Ok);
}

// Opens a folder or an address with the desktop's program; a failure is
// said, never silent.
void OpenWithDesktop(const QUrl& url)
{
    // openUrl reports failure by its return value, which is turned into a visible message.
    if (!QDesktopServices::openUrl(url))
        CurrentPrompt().MessageBox(
            "提示！", "无法打开：" + url.toDisplayString().toStdString(), PromptIcon::Warning, PromptButtons::Ok);
}

// A folder or page installed with the program; when it is missing the
// installation is incomplete, and the user is told which part.
void OpenInstalled(const QString& path, const char* what)
{
    // An empty path is how InstalledDataFolder and HelpPage say the data is missing.
    if (path.isEmpty()) {
        CurrentPrompt().MessageBox("提示！", std::string("找不到随程序安装的") + what + "，请重新安装岚舟文字。",
            PromptIcon::Warning, PromptButtons::Ok);
        return;
    }
    OpenWithDesktop(QUrl::fromLocalFile(path));
}

} // namespace

// Removing '&' and outer spaces turns a menu text into its lookup key: " 文件(&F) " becomes "文件(F)".
QString PlainMenuText(QString text)
{
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// Registers every item under its plain text so that Action can find it later; an item with no work
// gets an enabler that keeps it disabled.
QAction* MainWindow::AddAction(QMenu* menu, const QString& text, std::function<void()> run)
{
    QAction* action = menu->addAction(text);
    if (run)
        connect(action, &QAction::triggered, this, [run] { run(); });
    else
        SetEnabler(action, [] { return false; }); // nothing answers it in this build
    // Two items with the same plain text share one key, and the later one replaces the earlier in
    // actions_.
    actions_[PlainMenuText(text)] = action;
    return action;
}

// Each action has at most one enabler; a second call replaces the function in place, which is how
// byId's rule can be narrowed later.
void MainWindow::SetEnabler(QAction* action, std::function<bool()> enabled)
{
    for (auto& entry : enablers_) {
        if (entry.first == action) {
            entry.second = std::move(enabled);
            return;
        }
    }
    enablers_.emplace_back(action, std::move(enabled));
    // Only a newly added enabler is evaluated at once to set the initial state; a replaced one is
    // not evaluated here.
    action->setEnabled(enablers_.back().second());
}

// Lookup uses the plain text produced by PlainMenuText; an unknown text gives nullptr.
QAction* MainWindow::Action(const QString& text) const
{
    const auto it = actions_.find(text);
    return it == actions_.end() ? nullptr : it->second;
}

// Builds every menu in menu-bar order, using four helper lambdas that differ in how an item is
// enabled; for op and byId, whether an item is enabled is decided by the control.
void MainWindow::BuildMenus()
{
    MirelControl* c = control_;
    // An item that runs one operation of the control: enabled only while
    // the command behind it would run.
    auto op = [this, c](QMenu* menu, const QString& text, const char* name) {
        // name points at a string literal, so capturing the pointer stays valid for as long as the
        // action lives.
        QAction* a = AddAction(menu, text, [c, name] { c->RunCommandOperation(name); });
        SetEnabler(a, [c, name] { return c->IsOperationEnabled(name); });
        return a;
    };
    // An item that runs `run`, enabled while command `id` would run.
    auto byId = [this, c](QMenu* menu, const QString& text, int id, std::function<void()> run) {
        QAction* a = AddAction(menu, text, std::move(run));
        SetEnabler(a, [c, id] { return c->IsCommandEnabled(id); });
        return a;
    };
    // An insert item's command id comes from InsertObjectCommand(kind), so the same kind both
    // enables it and creates the object.
    auto object = [byId, c](QMenu* menu, const QString& text, int kind) {
        return byId(menu, text, MirelControl::InsertObjectCommand(kind), [c, kind] { c->InsertObject(kind); });
    };
    // An item whose work is the host's own or waits for a part not built yet.
    auto waits = [this](QMenu* menu, const QString& text) { return AddAction(menu, text, nullptr); };

    // --- 文件 ---
    QMenu* file = menuBar()->addMenu(QStringLiteral(" 文件(&F) "));
    AddAction(file, QStringLiteral("新建(&N)..."), [this] { New(); })->setShortcut(QKeySequence::New);
    AddAction(file, QStringLiteral("打开(&O)..."), [this] { Open(); })->setShortcut(QKeySequence::Open);
    AddAction(file, QStringLiteral("打开(URL)..."), [this] { OpenUrl(); });
    // When the template folder is not installed, the user is told instead of nothing happening.
    AddAction(file, QStringLiteral("打开模板"), [] { OpenInstalled(TemplateFolder(), "模板文件夹"); });
    // The recent-files submenu is only created here; no items are added to it in this function.
    recentMenu_ = file->addMenu(QStringLiteral("最近的文件(&J)"));
    file->addSeparator();
    AddAction(file, QStringLiteral("保存(&S)"), [this] { Save(); })->setShortcut(QKeySequence::Save);
    AddAction(file, QStringLiteral("另存为(&A)..."), [this] { SaveAs(); });
    file->addSeparator();
    // The password warning is shown before the control asks for a password, and the caption is
    // refreshed afterwards.
    AddAction(file, QStringLiteral("设置文档密码(&M)..."), [this, c] {
        Warn(kPasswordWarning);
        c->SetFilePassword();
        UpdateCaption();
    });
    // After protecting, both the caption and the command states are refreshed, since protection
    // changes what may run.
    byId(file, QStringLiteral("保护文档(&M)..."), 33078, [this, c] {
        Warn(kPasswordWarning);
        c->ProtectDocument();
        UpdateCaption();
        SyncCommands();
    });
    AddAction(file, QStringLiteral("设置当前工作表密码(&W)..."), [c] {
        Warn(kPasswordWarning);
        c->Frame()->EditActiveWorkFormPassword();
    });
    QMenu* import = file->addMenu(QStringLiteral("导入"));
    waits(import, QStringLiteral("数码设备"));
    QMenu* exportMenu = file->addMenu(QStringLiteral("导出(&T)..."));
    AddAction(exportMenu, QStringLiteral("导出为PDF"), [this] { ExportPdf(); });
    waits(exportMenu, QStringLiteral("另存为文本文件"));
    waits(exportMenu, QStringLiteral("保存到FTP"));
    waits(exportMenu, QStringLiteral("导出本页面图像"));
    file->addSeparator();
    op(file, QStringLiteral("页面设置(&U)..."), "PageSetup");
    op(file, QStringLiteral("打印预览(&V)"), "ShowPrintPreview");
    byId(file, QStringLiteral("打印(&P)..."), 57607, [c] { c->Print(); })->setShortcut(QKeySequence::Print);
    AddAction(file, QStringLiteral("设置打印机(&R)..."), [c] { c->PrintSetup(); });
    file->addSeparator();
    AddAction(file, QStringLiteral("发送邮件(&I)..."), [] { OpenWithDesktop(QUrl(QString::fromUtf8(kProductPage))); });
    waits(file, QStringLiteral("文件信息(&I)..."));
    file->addSeparator();
    AddAction(file, QStringLiteral("退出(&X)"), [this] { close(); })->setShortcut(QKeySequence::Quit);

    // --- 编辑 ---
    QMenu* edit = menuBar()->addMenu(QStringLiteral(" 编辑(&E) "));
    op(edit, QStringLiteral("撤消(&U)"), "Undo")->setShortcut(QKeySequence::Undo);
    op(edit, QStringLiteral("恢复(&R)"), "Redo")->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
    edit->addSeparator();
    op(edit, QStringLiteral("剪切(&T)"), "Cut");
    op(edit, QStringLiteral("复制(&C)"), "Copy");
    op(edit, QStringLiteral("粘贴(&P)"), "Paste");
    op(edit, QStringLiteral("删除(&D)"), "Delete");
    op(edit, QStringLiteral("全选(&L)"), "SelectAll");
    edit->addSeparator();
    op(edit, QStringLiteral("组合(&G)"), "Group");
    op(edit, QStringLiteral("取消组合(&E)"), "Ungroup");
    QMenu* align = edit->addMenu(QStringLiteral("对齐(&L)"));
    op(align, QStringLiteral("左对齐(&L)"), "AlignLeft");
    op(align, QStringLiteral("水平居中(&C)"), "AlignCenter");
    op(align, QStringLiteral("右对齐(&R)"), "AlignRight");
    op(align, QStringLiteral("顶对齐(&T)"), "AlignTop");
    op(align, QStringLiteral("垂直居中(&M)"), "AlignMiddle");
    op(align, QStringLiteral("底对齐(&B)"), "AlignBottom");
    align->addSeparator();
    op(align, QStringLiteral("宽度一致(&W)"), "SameWidth");
    op(align, QStringLiteral("高度一致(&H)"), "SameHeight");
    op(align, QStringLiteral("大小一致(&S)"), "SameSize");
    align->addSeparator();
    op(align, QStringLiteral("水平间距相同(&H)"), "SpaceEvenlyAcross");
    op(align, QStringLiteral("垂直间距相同(&V)"), "SpaceEvenlyDown");
    QMenu* order = edit->addMenu(QStringLiteral("叠放层次(&R)"));
    op(order, QStringLiteral("置于顶层(&T)"), "BringToFront");
    op(order, QStringLiteral("置于底层(&K)"), "SendToBack");
    op(order, QStringLiteral("上移一层(&F)"), "BringForward");
    op(order, QStringLiteral("下移一层(&B)"), "SendBackward");
    op(edit, QStringLiteral("对象属性(&O)..."), "ObjectProperties");
    fillMenu_ = edit->addMenu(QStringLiteral("填充表元(&A)"));
    // The ids and texts are parallel arrays, and the index itself is passed to FillCells, so their
    // order must stay the same.
    static constexpr int kFillIds[] = { 33165, 33169, 33167, 33168 };
    static const char* kFillTexts[] = { "自动填充(&A)", "重复填充(&C)", "等差填充(&D)", "等比填充(&S)" };
    // The count 4 must match the length of both arrays.
    for (int kind = 0; kind < 4; ++kind)
        byId(fillMenu_, QString::fromUtf8(kFillTexts[kind]), kFillIds[kind], [c, kind] { c->FillCells(kind); });
    op(edit, QStringLiteral("查看顺序(&V)..."), "ShowFillSequence");
    edit->addSeparator();
    op(edit, QStringLiteral("查找(&F)"), "ShowFindDialog")->setShortcut(QKeySequence::Find);
    op(edit, QStringLiteral("替换(&H)"), "ShowReplaceDialog")->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
    AddAction(edit, QStringLiteral("转到页(&G)..."), [this] {
        GoToPage();
    })->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));

    // --- 视图 ---
    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral(" 视图(&V) "));
    QMenu* bars = viewMenu->addMenu(QStringLiteral("工具栏"));
    static const char* kBarNames[4] = { "常用工具", "文本格式工具", "对齐/数据库工具", "表格工具" };
    for (int i = 0; i < 4; ++i) {
        // The triggered slot does nothing; the work is done by the toggled connection below.
        QAction* toggle = AddAction(bars, QString::fromUtf8(kBarNames[i]), [] {});
        toggle->setCheckable(true);
        toggle->setChecked(true);
        // In full-screen mode the check state still changes, but the toolbar is left as it is.
        connect(toggle, &QAction::toggled, this, [this, i](bool on) {
            if (toolBars_[i] && !fullScreen_)
                toolBars_[i]->setVisible(on);
        });
        // toolbarToggles_ keeps each toggle at the same index as its toolbar in toolBars_.
        toolbarToggles_[i] = toggle;
    }
    // Like the toolbar toggles, the status bar item starts checked and is ignored while in full
    // screen.
    statusBarAction_ = AddAction(viewMenu, QStringLiteral("状态栏(&S)"), [] {});
    statusBarAction_->setCheckable(true);
    statusBarAction_->setChecked(true);
    connect(statusBarAction_, &QAction::toggled, this, [this](bool on) {
        if (!fullScreen_)
            statusBar()->setVisible(on);
    });
    // The rulers start unchecked, and toggled only fires on a change, so the control is not told
    // anything until the user checks one.
    hRulerAction_ = AddAction(viewMenu, QStringLiteral("水平标尺(&H)"), [] {});
    hRulerAction_->setCheckable(true);
    connect(hRulerAction_, &QAction::toggled, this, [c](bool on) { c->SetHorizontalRulerShown(on); });
    vRulerAction_ = AddAction(viewMenu, QStringLiteral("垂直标尺(&V)"), [] {});
    vRulerAction_->setCheckable(true);
    connect(vRulerAction_, &QAction::toggled, this, [c](bool on) { c->SetVerticalRulerShown(on); });
    viewMenu->addSeparator();
    // The zoom control is resynchronised after each mode change so that it shows the new zoom.
    AddAction(viewMenu, QStringLiteral("页宽(&W)"), [this, c] {
        c->SetZoomMode(mirel::kZoomPageWidth);
        SyncZoom();
    });
    AddAction(viewMenu, QStringLiteral("整页(&P)"), [this, c] {
        c->SetZoomMode(mirel::kZoomWholePage);
        SyncZoom();
    });
    viewMenu->addSeparator();
    // Full screen toggles on each trigger; F11 is its shortcut.
    QAction* full = AddAction(viewMenu, QStringLiteral("全屏(&U)"), [this] { ToggleFullScreen(); });
    full->setShortcut(QKeySequence(Qt::Key_F11));
    // Kept on the window itself, so that F11 also works while the menu
    // bar is hidden in full-screen mode.
    addAction(full);

    // --- 插入 ---
    QMenu* insert = menuBar()->addMenu(QStringLiteral(" 插入(&I) "));
    QMenu* page = insert->addMenu(QStringLiteral("页(&A)"));
    op(page, QStringLiteral("添加空白页"), "AppendPage");
    op(page, QStringLiteral("删除当前页(&D)"), "DeleteCurrentPage");
    QMenu* sheet = insert->addMenu(QStringLiteral("工作表(&D)"));
    QMenu* sheetInsert = sheet->addMenu(QStringLiteral("插入工作表(&I)"));
    // The argument selects the place: 0 at the end, 1 before, 2 after, matching the item texts;
    // the same values are used for pasting below.
    byId(sheetInsert, QStringLiteral("在最后插入(&L)"), 33357, [c] { c->AddWorkForm(0); });
    byId(sheetInsert, QStringLiteral("在前插入(&B)"), 33163, [c] { c->AddWorkForm(1); });
    byId(sheetInsert, QStringLiteral("在后插入(&A)"), 33164, [c] { c->AddWorkForm(2); });
    op(sheet, QStringLiteral("复制工作表(&C)"), "CopyWorkForm");
    QMenu* sheetPaste = sheet->addMenu(QStringLiteral("粘贴工作表(&P)"));
    byId(sheetPaste, QStringLiteral("在最后粘贴(&L)"), 33228, [c] { c->PasteWorkFormAt(0); });
    byId(sheetPaste, QStringLiteral("在前粘贴(&B)"), 33229, [c] { c->PasteWorkFormAt(1); });
    byId(sheetPaste, QStringLiteral("在后粘贴(&A)"), 33230, [c] { c->PasteWorkFormAt(2); });
    op(sheet, QStringLiteral("删除工作表(&D)"), "DeleteWorkForm");
    op(sheet, QStringLiteral("重命名(&R)"), "RenameWorkForm");
    object(insert, QStringLiteral("图表(&E)..."), 25);
    op(insert, QStringLiteral("插入表元批注(&N)"), "InsertCellNote");
    op(insert, QStringLiteral("页脚(&F)"), "EditFooter");
    op(insert, QStringLiteral("页眉(&H)"), "EditHeader");
    op(insert, QStringLiteral("页号(&N)..."), "InsertPageNumber");
    waits(insert, QStringLiteral("符号(&S)..."));
    op(insert, QStringLiteral("日期和时间(&T)..."), "InsertDateTime");
    QMenu* shapes = insert->addMenu(QStringLiteral("图形(&G)"));
    // Each entry pairs an item text with the kind passed to object, which uses it both for the
    // command id and for InsertObject.
    static const struct {
        const char* text;
        int kind;
    } kShapes[] = { { "直线(&A)", 12 }, { "多边形(&C)", 14 }, { "曲线(&D)", 4 }, { "圆(&E)", 1 }, { "矩形(&F)", 17 },
        { "圆角矩形(&G)", 20 }, { "椭圆(&H)", 9 }, { "正多边形(&I)", 15 }, { "十字多边形(&J)", 6 },
        { "四角星(&K)", 10 }, { "五角星(&L)", 13 }, { "圆柱(&M)", 8 }, { "立方体(&N)", 7 }, { "棱锥(&O)", 16 },
        { "圆锥(&P)", 3 }, { "文字圆(&Q)", 22 } };
    for (const auto& s : kShapes)
        object(shapes, QString::fromUtf8(s.text), s.kind);
    object(insert, QStringLiteral("文字框(&W)"), 23);
    object(insert, QStringLiteral("表格(&F)..."), 21);
    object(insert, QStringLiteral("旋转字(&R)"), 19);
    QMenu* seals = insert->addMenu(QStringLiteral("印章(&L)"));
    // kind = kind copies the structured binding into the lambda, because a structured binding
    // cannot be captured directly in C++17.
    for (const auto& [text, kind] : { std::pair { "圆形印章(&C)...", 2 }, std::pair { "方形印章(&R)...", 18 } })
        byId(seals, QString::fromUtf8(text), MirelControl::InsertObjectCommand(kind), [c, kind = kind] {
            // Seals show the password warning before the object is inserted.
            Warn(kPasswordWarning);
            c->InsertObject(kind);
        });
    object(insert, QStringLiteral("图片(&P)..."), 11);
    QMenu* controls = insert->addMenu(QStringLiteral("控件(&J)"));
    object(controls, QStringLiteral("按钮(&B)"), 0);
    object(insert, QStringLiteral("水印(&M)..."), 24);
    object(insert, QStringLiteral("OLE对象(&k)"), 26);

    // --- 格式 --- (the character and paragraph items follow with the
    // toolbar's buttons, FillFormatMenu)
    formatMenu_ = menuBar()->addMenu(QStringLiteral(" 格式(&O) "));
    op(formatMenu_, QStringLiteral("字体(&F)..."), "FontDialog");
    op(formatMenu_, QStringLiteral("段落(&P)..."), "Paragraph");

    // --- 工具 ---
    QMenu* tools = menuBar()->addMenu(QStringLiteral(" 工具(&T) "));
    AddAction(tools, QStringLiteral("删除尾空页"), [c] { c->DeleteTrailingEmptyPages(); });
    AddAction(tools, QStringLiteral("置底图"), [c] {
        // The filter uses "|" to separate the description from the patterns; a cancelled dialog
        // gives no file and leaves the background unchanged.
        if (const auto file = CurrentFileDialogs().AskOpenFileName("图片文件（*.jpg;*.bmp;*.gif）|*.jpg;*.bmp;*.gif||"))
            c->SetBackgroundPicture(*file, 0);
    });
    QMenu* revisions = tools->addMenu(QStringLiteral("修订(&T)"));
    // One item both starts and stops tracking; stopping also ends the tracking session in the
    // control.
    AddAction(revisions, QStringLiteral("标记修订"), [c] {
        if (c->IsTrackingRevisions()) {
            c->SetTrackRevisions(false);
            c->EndRevisionTracking();
        } else {
            c->SetTrackRevisions(true);
        }
    });
    op(revisions, QStringLiteral("接受或拒绝修订..."), "AcceptRejectRevisions");
    QMenu* protect = tools->addMenu(QStringLiteral("保护(&P)"));
    QAction* lock = AddAction(protect, QStringLiteral("锁定选中对象(&P)"), [c] { c->SetLockState(1); });
    // Locking is enabled only with a selection and a document whose protect type is 0.
    SetEnabler(lock, [c] { return c->HasSelection() && c->Frame()->GetDocumentData()->GetProtectType() == 0; });
    op(protect, QStringLiteral("绝对锁定选中对象(&A)"), "LockAbsolutely");
    QMenu* database = tools->addMenu(QStringLiteral("表格数据库(&D)"));
    for (const char* text : { "建立/编辑数据库(&R)", "设置字段名称(&M)", "首记录(&P)", "前一记录(&H)", "后一记录(&P)",
             "尾记录(&N)", "加空记录(&A)", "保存当前记录(&S)", "删除当前记录(&D)", "浏览/编辑数据(&O)..." })
        waits(database, QString::fromUtf8(text));
    tools->addSeparator();
    AddAction(tools, QStringLiteral("自动保存(&V)..."), [this] { AskAutoSaveInterval(); });

    // --- 数据 ---
    QMenu* data = menuBar()->addMenu(QStringLiteral(" 数据(&D) "));
    op(data, QStringLiteral("排序(&O)..."), "SortTable");
    op(data, QStringLiteral("输入公式(&G)..."), "InputFormula");
    op(data, QStringLiteral("导入数据(&I)..."), "ImportData");

    // --- 表格 ---
    QMenu* table = menuBar()->addMenu(QStringLiteral(" 表格(&G) "));
    object(table, QStringLiteral("插入表格(&I)..."), 21);
    op(table, QStringLiteral("绘制表格"), "DrawTableTool");
    op(table, QStringLiteral("擦表格线"), "EraseTableLineTool");
    op(table, QStringLiteral("合并表元(&U)"), "MergeCells");
    op(table, QStringLiteral("分解表元(&S)"), "SplitCell");
    QMenu* split = table->addMenu(QStringLiteral("分割表格(&P)"));
    op(split, QStringLiteral("水平分割(&H)"), "SplitTableHorizontally");
    op(split, QStringLiteral("垂直分割(&V)"), "SplitTableVertically");
    QMenu* merge = table->addMenu(QStringLiteral("合并表格(&M)"));
    byId(merge, QStringLiteral("水平合并(&H)"), 33119, [c] { c->MergeTablesHorizontally(); });
    byId(merge, QStringLiteral("垂直合并(&V)"), 2983, [c] { c->MergeTablesVertically(); });
    byId(table, QStringLiteral("前插一行(&A)"), 2918, [c] { c->InsertRow(1); });
    byId(table, QStringLiteral("后插一行(&B)"), 2919, [c] { c->InsertRow(2); });
    byId(table, QStringLiteral("前插一列(&C)"), 2926, [c] { c->InsertColumn(1); });
    byId(table, QStringLiteral("后插一列(&D)"), 2927, [c] { c->InsertColumn(2); });
    // This replaces the enabler that byId set with one that also requires CanDeleteRow, keeping
    // the command check.
    SetEnabler(byId(table, QStringLiteral("删除当前行(&E)"), 2928, [c] { c->DeleteCurrentRow(); }),
        [c] { return c->CanDeleteRow() && c->IsCommandEnabled(2928); });
    SetEnabler(byId(table, QStringLiteral("删除当前列(&F)"), 2929, [c] { c->DeleteCurrentColumn(); }),
        [c] { return c->CanDeleteColumn() && c->IsCommandEnabled(2929); });
    // Sizes and locks of the selected cells, as the component's own menu
    // has them.
    const std::pair<const char*, int> cellItems[]
        = { { "行高(&R)..", 2856 }, { "列宽(&C)...", 2857 }, { "锁定表元", 33121 } };
    // id = id copies the binding for the lambda; each of these items is passed to the view as its
    // command id.
    for (const auto& [text, id] : cellItems)
        byId(table, QString::fromUtf8(text), id, [c, id = id] { c->DeliverToView(id); });
    op(table, QStringLiteral("各行等高(&H)"), "EqualRowHeights");
    op(table, QStringLiteral("各列等宽(&W)"), "EqualColumnWidths");
    op(table, QStringLiteral("表格外观格式(&0)..."), "TableLookFormat");

    // --- 帮助 ---
    QMenu* help = menuBar()->addMenu(QStringLiteral(" 帮助(&H) "));
    AddAction(help, QStringLiteral("常见问题(&H)"), [] { OpenInstalled(HelpPage(), "帮助页"); });
    AddAction(help, QStringLiteral("自述文本"), [this] { ShowReadMe(); });
    AddAction(help, QStringLiteral("关于(&A)"), [this] { ShowAbout(); });

    // What a menu offers is decided when it opens.
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, [this] { SyncCommands(); });
}

// The chosen minutes are saved to the settings file and autosave is then restarted so the new
// interval takes effect; 0 is accepted and kMaxAutosaveMinutes is the upper limit.
void MainWindow::AskAutoSaveInterval()
{
    bool ok = false;
    const int minutes = QInputDialog::getInt(this, QStringLiteral("自动保存"),
        QStringLiteral("每隔几分钟自动保存恢复副本（0 为不保存）:"), settings_.autosaveMinutes, 0, kMaxAutosaveMinutes,
        1, &ok);
    // Focus goes back to the page even when the dialog was cancelled.
    FocusPage();
    if (!ok)
        return;
    settings_.autosaveMinutes = minutes;
    SaveAppSettings(AppSettingsFile(), settings_, false);
    StartAutoSave();
}

void MainWindow::GoToPage()
{
    // With 0 pages the range is clamped to 1..1 by std::max, so the dialog always gets a valid
    // range and initial value, though its label shows "1 - 0".
    const int count = control_->GetPageCount();
    bool ok = false;
    const int page = QInputDialog::getInt(this, QStringLiteral("转到页"), QStringLiteral("页号（1 - %1）:").arg(count),
        std::max(1, control_->CurrentPageNumber()), 1, std::max(1, count), 1, &ok);
    if (ok)
        control_->GoToPage(page);
    // Focus, format controls and status bar are refreshed even after a cancel.
    FocusPage();
    SyncFormat();
    UpdateStatusBar();
}

// The dialog lives on the stack; the layout and text box are parented to it, so they are destroyed
// when this function returns.
void MainWindow::ShowReadMe()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("自述文本 "));
    dialog.resize(580, 405);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QPlainTextEdit(&dialog);
    text->setReadOnly(true);
    text->setPlainText(QStringLiteral("岚舟文字 V1.1\n\n"
                                      "岚舟文字是处理中文公文、表单和财务表格的文字处理程序。\n"
                                      "一个文档由若干工作表组成，每个工作表有自己的页面设置和页面；\n"
                                      "页面上可以放文字、表格、图形、图片和印章。\n\n"
                                      "文件：*.qwd（旧版为 *.mrl）。也可以打开 RTF 和文本文件。\n"
                                      "命令行：lanzhou [文件…] 打开主窗口；\n"
                                      "lanzhou --convert-to pdf 文件 把文档转换为 PDF，不打开窗口。\n\n"
                                      "窗口设置和最近打开的文件保存在设置文件夹中的“配置项.ini”。"));
    layout->addWidget(text);
    dialog.exec();
}

void MainWindow::ShowAbout()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("关于 岚舟文字"));
    dialog.resize(485, 290);
    auto* layout = new QVBoxLayout(&dialog);
    auto* name = new QLabel(QStringLiteral("岚舟文字"), &dialog);
    QFont big = name->font();
    // The product name is drawn at three times the label's point size, in bold.
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    auto* version = new QLabel(QStringLiteral("V1.1\n中文公文、表单和财务表格的文字处理程序"), &dialog);
    version->setAlignment(Qt::AlignCenter);
    layout->addWidget(version);
    dialog.exec();
}

} // namespace mirel
