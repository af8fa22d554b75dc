// MainWindow: the four toolbars, the zoom, font-name and font-size boxes and
// keeping their states in step with the component.
#include "app/main_window.h"
#include "model/mirel_data.h"
#include "view/frame/o_frame.h"
#include "view/page/page_grid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <iterator>

namespace mirel {

namespace {

// The one constant the boxes are filled from: eight zoom entries, then the
// font sizes ("name|points" or a bare number).
constexpr char kBoxItems[]
    = "400%；300%；200%；100%；75%；50%；25%；10%；初号|42；小初号|36；一号|26；小一号|24；二号|22；"
      "小二号|18；三号|16；小三号|15；四号|14；小四号|12；五号|11；小五号|9；六号|8；小六号|7；"
      "七号|6；小七号|5；6；7；8；9；10；13；17；21；28；31；48；72；86；128；168；272；405；524；"
      "624；748";
// The first eight entries of kBoxItems are zoom percentages and every later entry is a font size.
// ZoomBoxItems reads indices 0 to 7, and SizeBoxItems starts at index 8.
constexpr int kZoomEntries = 8;

// Splits kBoxItems at the full-width semicolon. The result has one string per entry in the order
// written: eight zoom strings, then the size strings.
QStringList BoxEntries()
{
    return QString::fromUtf8(kBoxItems).split(QStringLiteral("；"));
}

// A theme icon, or a small painted one showing `glyph` when the theme has
// none.
QIcon ToolIcon(const char* themeName, const QString& glyph, QFont::Weight weight = QFont::Normal, bool italic = false,
    bool underline = false)
{
    // The fallback is a 22 by 22 transparent pixmap with a light rounded box and the glyph centred
    // on it.
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished painting before the pixmap
        // becomes an icon.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x40, 0x55, 0x80));
        p.setBrush(QColor(0xF4, 0xF7, 0xFC));
        p.drawRoundedRect(QRectF(1.5, 1.5, 19, 19), 3, 3);
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        // A glyph of more than one character gets a 10-pixel font so that it fits the box; a
        // single character gets 14 pixels.
        f.setPixelSize(glyph.size() > 1 ? 10 : 14);
        f.setWeight(weight);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.setPen(QColor(0x20, 0x30, 0x50));
        p.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, glyph);
    }
    const QIcon fallback(pixmap);
    // A null theme name skips the theme lookup and uses the painted icon alone.
    return themeName ? QIcon::fromTheme(QString::fromUtf8(themeName), fallback) : fallback;
}

} // namespace

// Each of the first eight strings keeps its full text for display. Its last character, the percent
// sign, is dropped to get the value, so "75%" becomes text "75%" with value 75. The check against
// entries.size() stops reading at the end of a shorter list.
std::vector<BoxItem> ZoomBoxItems()
{
    std::vector<BoxItem> items;
    const QStringList entries = BoxEntries();
    for (int i = 0; i < kZoomEntries && i < entries.size(); ++i) {
        QString number = entries[i];
        number.chop(1);
        items.push_back({ entries[i], number.toInt() });
    }
    return items;
}

// A "name|points" entry splits into two parts, so "小四号|12" gives text "小四号" and value 12. A bare
// number splits into one part that is both front and back, so "72" gives text "72" and value 72.
std::vector<BoxItem> SizeBoxItems()
{
    std::vector<BoxItem> items;
    const QStringList entries = BoxEntries();
    for (int i = kZoomEntries; i < entries.size(); ++i) {
        const QStringList parts = entries[i].split(QLatin1Char('|'));
        items.push_back({ parts.front(), parts.back().toInt() });
    }
    return items;
}

// Creates the four toolbars and fills them through the add helper. The helper records every action
// under its role name in toolButtons_, and it registers the action's enabled rule for SyncCommands
// to evaluate again. zoomBox_, fontBox_ and sizeBox_ are created here but left empty, and
// FillBoxes fills them afterwards. FillFormatMenu and SyncFormat look up actions by the role names
// given here, so this method must run before them.
void MainWindow::BuildToolBars()
{
    MirelControl* c = control_;
    static const char* kNames[4] = { "常用工具", "文本格式工具", "对齐/数据库工具", "表格工具" };
    for (int i = 0; i < 4; ++i) {
        toolBars_[i] = new QToolBar(QString::fromUtf8(kNames[i]), this);
        toolBars_[i]->setObjectName(QStringLiteral("toolbar%1").arg(i + 1));
        toolBars_[i]->setIconSize(QSize(18, 18));
        // One row each, as the four toolbars always stood.
        if (i > 0)
            addToolBarBreak();
        addToolBar(Qt::TopToolBarArea, toolBars_[i]);
        // The toggle follows a toolbar only when the user hid or showed it. Hiding caused by
        // minimising or by full-screen mode is ignored, so the toggles keep the user's choice, and
        // ToggleFullScreen reads them to restore the bars. The toggle may not exist yet, which is
        // why it is checked for null.
        connect(toolBars_[i], &QToolBar::visibilityChanged, this, [this, i](bool on) {
            if (toolbarToggles_[i] && !isMinimized() && !fullScreen_)
                toolbarToggles_[i]->setChecked(on);
        });
    }
    // A button: a theme icon (the glyph drawn when the theme has none), a
    // tip, what it runs and when it is enabled (none: always).
    auto add = [this](int bar, const char* role, const char* theme, const QString& glyph, const QString& tip,
                   std::function<void()> run, std::function<bool()> enabled, bool checkable = false) {
        QAction* a = toolBars_[bar]->addAction(ToolIcon(theme, glyph), tip);
        a->setCheckable(checkable);
        // With no run function, the action gets an enabler that returns false, so SyncCommands
        // keeps it disabled. With a run function but no rule, it gets no enabler and stays
        // enabled.
        if (run) {
            connect(a, &QAction::triggered, this, [run] { run(); });
            if (enabled)
                SetEnabler(a, std::move(enabled));
        } else {
            SetEnabler(a, [] { return false; });
        }
        // Later lookups such as toolButtons_["bold"] depend on these role names; a repeated role
        // would replace the earlier action in the map.
        toolButtons_[role] = a;
        return a;
    };
    // Wraps a named component operation as a run function. SyncCommands follows the operation so
    // that enabled states, caption and status bar show its result.
    auto opRun = [this, c](const char* op) {
        return [this, c, op] {
            c->RunCommandOperation(op);
            SyncCommands();
        };
    };
    // opEnabled asks the component whether that same named operation is enabled now. objectEnabled
    // asks about the insert command built from an object kind.
    auto opEnabled = [c](const char* op) { return [c, op] { return c->IsOperationEnabled(op); }; };
    auto objectEnabled
        = [c](int kind) { return [c, kind] { return c->IsCommandEnabled(MirelControl::InsertObjectCommand(kind)); }; };
    // canFormat is the rule for each formatting button of the second bar that has no more specific
    // check.
    auto canFormat = [c] { return c->CanFormatText(); };

    // 1 常用工具
    QToolBar* t1 = toolBars_[0];
    add(
        0, "new", "document-new", QStringLiteral("新"), QStringLiteral("新建"), [this] { New(); }, nullptr);
    add(
        0, "open", "document-open", QStringLiteral("开"), QStringLiteral("打开"), [this] { Open(); }, nullptr);
    add(
        0, "save", "document-save", QStringLiteral("存"), QStringLiteral("保存"), [this] { Save(); }, nullptr);
    add(
        0, "saveexit", "application-exit", QStringLiteral("退"), QStringLiteral("保存并退出"),
        [this] {
            // Closes only when Save reports success, so a cancelled Save As dialog or a failed
            // write leaves the window open.
            if (Save())
                close();
        },
        nullptr);
    add(
        0, "mail", "mail-send", QStringLiteral("邮"), QStringLiteral("发送邮件"),
        [this] {
            // Forwards to the menu action found by its menu text; if there is no such action, the
            // button does nothing.
            if (QAction* a = Action(QStringLiteral("发送邮件(I)...")))
                a->trigger();
        },
        nullptr);
    t1->addSeparator();
    add(0, "preview", "document-print-preview", QStringLiteral("览"), QStringLiteral("打印预览"),
        opRun("ShowPrintPreview"), opEnabled("ShowPrintPreview"));
    // Printing runs directly on the component, and its enabled state comes from a numeric command
    // id rather than an operation name.
    add(
        0, "print", "document-print", QStringLiteral("印"), QStringLiteral("打印"), [c] { c->Print(); },
        [c] { return c->IsCommandEnabled(57607); });
    t1->addSeparator();
    add(0, "find", "edit-find", QStringLiteral("查"), QStringLiteral("查找"), opRun("ShowFindDialog"),
        opEnabled("ShowFindDialog"));
    add(0, "cut", "edit-cut", QStringLiteral("剪"), QStringLiteral("剪切"), opRun("Cut"), opEnabled("Cut"));
    add(0, "copy", "edit-copy", QStringLiteral("复"), QStringLiteral("复制"), opRun("Copy"), opEnabled("Copy"));
    add(0, "paste", "edit-paste", QStringLiteral("贴"), QStringLiteral("粘贴"), opRun("Paste"), opEnabled("Paste"));
    t1->addSeparator();
    add(0, "undo", "edit-undo", QStringLiteral("撤"), QStringLiteral("撤消"), opRun("Undo"), opEnabled("Undo"));
    add(0, "redo", "edit-redo", QStringLiteral("恢"), QStringLiteral("恢复"), opRun("Redo"), opEnabled("Redo"));
    t1->addSeparator();
    // Each insert button passes the same object kind to InsertObject and to its enabled check, so
    // both refer to one object type.
    add(
        0, "textbox", "insert-text-frame", QStringLiteral("文"), QStringLiteral("文字框"), [c] { c->InsertObject(23); },
        objectEnabled(23));
    add(
        0, "table", "insert-table", QStringLiteral("表"), QStringLiteral("表格"), [c] { c->InsertObject(21); },
        objectEnabled(21));
    add(
        0, "picture", "insert-image", QStringLiteral("图"), QStringLiteral("图片"), [c] { c->InsertObject(11); },
        objectEnabled(11));
    add(
        0, "chart", "office-chart-bar", QStringLiteral("柱"), QStringLiteral("图表"), [c] { c->InsertObject(25); },
        objectEnabled(25));
    t1->addSeparator();
    zoomBox_ = new QComboBox(t1);
    zoomBox_->setEditable(true);
    // NoInsert keeps typed values out of the list, so it stays as the eight zooms plus the two
    // fitting modes that FillBoxes adds.
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    zoomBox_->setMinimumContentsLength(5);
    zoomBox_->setToolTip(QStringLiteral("显示比例"));
    t1->addWidget(zoomBox_);
    t1->addSeparator();
    // No run function is given, so this button stays disabled.
    add(0, "reload", "view-refresh", QStringLiteral("刷"), QStringLiteral("重新读入当前记录"), nullptr, nullptr);
    add(
        0, "fullscreen", "view-fullscreen", QStringLiteral("全"), QStringLiteral("全屏"),
        [this] { ToggleFullScreen(); }, nullptr);

    // 2 文本格式工具
    QToolBar* t2 = toolBars_[1];
    fontBox_ = new QComboBox(t2);
    // The face box is editable so that a face missing from the list can be typed or shown. The
    // size box further down is not editable, so only listed sizes can be picked.
    fontBox_->setEditable(true);
    fontBox_->setInsertPolicy(QComboBox::NoInsert);
    fontBox_->setMinimumContentsLength(10);
    fontBox_->setMaxVisibleItems(20);
    fontBox_->setToolTip(QStringLiteral("字体"));
    t2->addWidget(fontBox_);
    sizeBox_ = new QComboBox(t2);
    sizeBox_->setMinimumContentsLength(5);
    sizeBox_->setToolTip(QStringLiteral("字号"));
    t2->addWidget(sizeBox_);
    t2->addSeparator();
    QAction* bold = add(
        1, "bold", "format-text-bold", QStringLiteral("B"), QStringLiteral("粗体"),
        [this] { ToggleFormat(&TextFormat::bold); }, canFormat, true);
    bold->setIcon(ToolIcon("format-text-bold", QStringLiteral("B"), QFont::Bold));
    QAction* italic = add(
        1, "italic", "format-text-italic", QStringLiteral("I"), QStringLiteral("斜体"),
        [this] { ToggleFormat(&TextFormat::italic); }, canFormat, true);
    italic->setIcon(ToolIcon("format-text-italic", QStringLiteral("I"), QFont::Normal, true));
    QAction* underline = add(
        1, "underline", "format-text-underline", QStringLiteral("U"), QStringLiteral("下划线"),
        [this] { ToggleFormat(&TextFormat::underline); }, canFormat, true);
    underline->setIcon(ToolIcon("format-text-underline", QStringLiteral("U"), QFont::Normal, false, true));
    add(
        1, "shading", "format-fill-color", QStringLiteral("底"), QStringLiteral("底纹"),
        [this, c] {
            // The new shading state is the component's current state inverted, not the button's
            // checked state, so a press always flips what the text really has.
            c->SetShading(!c->GetShading());
            // AfterFormatButton updates the boxes and checked buttons from the component, then the
            // enabled states.
            AfterFormatButton();
        },
        canFormat, true);
    add(
        1, "color", "format-text-color", QStringLiteral("色"), QStringLiteral("文字颜色"),
        [this, c] {
            c->ChooseTextColor(1);
            AfterFormatButton();
        },
        canFormat);
    t2->addSeparator();
    // The fifth alignment has no theme name, so its button always uses the painted glyph.
    static const char* kAlignThemes[5]
        = { "format-justify-left", "format-justify-center", "format-justify-right", "format-justify-fill", nullptr };
    static const char* kAlignGlyphs[5] = { "左", "中", "右", "两", "散" };
    static const char* kAlignTips[5] = { "左对齐", "居中", "右对齐", "两端对齐", "分散对齐" };
    for (int a = 0; a < 5; ++a) {
        // Roles align0 to align4 match the value passed to SetAlignment. SyncFormat relies on this
        // when it checks the button whose index equals GetAlignment().
        const std::string role = "align" + std::to_string(a);
        add(
            1, role.c_str(), kAlignThemes[a], QString::fromUtf8(kAlignGlyphs[a]), QString::fromUtf8(kAlignTips[a]),
            [this, c, a] {
                c->SetAlignment(a);
                AfterFormatButton();
            },
            canFormat, true);
    }
    t2->addSeparator();
    add(
        1, "indent", "format-indent-more", QStringLiteral("缩"), QStringLiteral("首行缩进"),
        [this, c] {
            // First-line indent toggles the same way shading does: it reads the component's state
            // and writes back its opposite.
            c->SetFirstLineIndent(!c->GetFirstLineIndent());
            AfterFormatButton();
        },
        canFormat, true);
    add(
        1, "larger", "format-font-size-more", QStringLiteral("大"), QStringLiteral("增大字号"),
        [this, c] {
            c->FontSizeLarger();
            AfterFormatButton();
        },
        opEnabled("FontSizeLarger"));
    add(
        1, "smaller", "format-font-size-less", QStringLiteral("小"), QStringLiteral("减小字号"),
        [this, c] {
            c->FontSizeSmaller();
            AfterFormatButton();
        },
        opEnabled("FontSizeSmaller"));
    add(
        1, "superscript", "format-text-superscript", QStringLiteral("上"), QStringLiteral("上标"),
        [this, c] {
            const int p = c->GetScriptPosition();
            // Toggles position 1: from 0 or 2 it sets 1, and from 1 it sets 0. Text at position 2
            // therefore moves straight to 1 with one press.
            c->SetScriptPosition(p == 0 || p == 2 ? 1 : 0);
            AfterFormatButton();
        },
        canFormat);
    add(
        1, "subscript", "format-text-subscript", QStringLiteral("下"), QStringLiteral("下标"),
        [this, c] {
            const int p = c->GetScriptPosition();
            // Mirrors the button above for position 2: from 0 or 1 it sets 2, and from 2 it sets
            // 0.
            c->SetScriptPosition(p == 0 || p == 1 ? 2 : 0);
            AfterFormatButton();
        },
        canFormat);
    t2->addSeparator();
    add(
        1, "lock", "object-locked", QStringLiteral("锁"), QStringLiteral("锁定选中对象"),
        [this, c] {
            c->SetLockState(1);
            SyncCommands();
        },
        [c] { return c->HasSelection() && c->Frame()->GetDocumentData()->GetProtectType() == 0; });

    // 3 对齐/数据库工具: each button follows its selection rule and the
    // command behind it.
    QToolBar* t3 = toolBars_[2];
    // rule joins a selection condition with the component's own check for the operation; both must
    // hold.
    auto rule = [c](const char* op, std::function<bool()> when) {
        return [c, op, when] { return when() && c->IsOperationEnabled(op); };
    };
    auto multiple = [c] { return c->HasMultipleSelection(); };
    auto any = [c] { return c->HasSelection(); };
    auto three = [c] { return c->HasThreeOrMore(); };
    struct ObjectButton {
        const char* role;
        const char* theme;
        const char* glyph;
        const char* tip;
        const char* op;
        // when picks the enable condition in the switch below. Codes 3 and 4 map to the forward
        // and backward layer checks, and any value above 4 falls to the default case with code 5.
        int when; // 0 two or more, 1 one or more, 2 three or more, 3 forward, 4 backward, 5 backward (no chart)
        bool separatorBefore;
    };
    // The order of this table is the order on the toolbar, and separatorBefore starts a new group.
    static const ObjectButton kObjectButtons[] = {
        { "a_left", "align-horizontal-left", "左", "左对齐", "AlignLeft", 0, false },
        { "a_right", "align-horizontal-right", "右", "右对齐", "AlignRight", 0, false },
        { "a_top", "align-vertical-top", "顶", "顶对齐", "AlignTop", 0, false },
        { "a_bottom", "align-vertical-bottom", "底", "底对齐", "AlignBottom", 0, false },
        { "a_middle", "align-vertical-center", "垂", "垂直居中", "AlignMiddle", 1, true },
        { "a_center", "align-horizontal-center", "水", "水平居中", "AlignCenter", 1, false },
        { "a_across", "distribute-horizontal-equal", "横", "水平间距相同", "SpaceEvenlyAcross", 2, true },
        { "a_down", "distribute-vertical-equal", "纵", "垂直间距相同", "SpaceEvenlyDown", 2, false },
        { "a_width", nullptr, "宽", "宽度一致", "SameWidth", 0, true },
        { "a_height", nullptr, "高", "高度一致", "SameHeight", 0, false },
        { "a_size", nullptr, "同", "大小一致", "SameSize", 0, false },
        { "z_front", "go-top", "顶", "置于顶层", "BringToFront", 3, true },
        { "z_back", "go-bottom", "底", "置于底层", "SendToBack", 4, false },
        { "z_forward", "go-up", "上", "上移一层", "BringForward", 3, false },
        { "z_backward", "go-down", "下", "下移一层", "SendBackward", 5, false },
    };
    for (const ObjectButton& b : kObjectButtons) {
        if (b.separatorBefore)
            t3->addSeparator();
        std::function<bool()> when;
        switch (b.when) {
        case 0:
            when = multiple;
            break;
        case 1:
            when = any;
            break;
        case 2:
            when = three;
            break;
        case 3:
            when = [c] { return c->CanBringForward(); };
            break;
        case 4:
            when = [c] { return c->CanSendBackward(); };
            break;
        default:
            when = [c] { return c->CanSendBackwardNonChart(); };
            break;
        }
        // Each button runs and is enabled by the same operation name, b.op, so the action and its
        // check always match.
        add(2, b.role, b.theme, QString::fromUtf8(b.glyph), QString::fromUtf8(b.tip), opRun(b.op), rule(b.op, when));
    }
    t3->addSeparator();
    // The record database buttons wait for the companion database.
    add(2, "db_edit", "server-database", QStringLiteral("库"), QStringLiteral("建立/编辑数据库"), nullptr, nullptr);
    t3->addSeparator();
    // These record buttons have no run function, so add keeps them disabled.
    add(2, "db_first", "go-first", QStringLiteral("首"), QStringLiteral("首记录"), nullptr, nullptr);
    add(2, "db_prev", "go-previous", QStringLiteral("前"), QStringLiteral("前一记录"), nullptr, nullptr);
    add(2, "db_next", "go-next", QStringLiteral("后"), QStringLiteral("后一记录"), nullptr, nullptr);
    add(2, "db_last", "go-last", QStringLiteral("尾"), QStringLiteral("尾记录"), nullptr, nullptr);
    add(2, "db_add", "list-add", QStringLiteral("加"), QStringLiteral("加空记录"), nullptr, nullptr);
    add(2, "db_save", "document-save-as", QStringLiteral("存"), QStringLiteral("保存当前记录"), nullptr, nullptr);
    add(2, "db_delete", "list-remove", QStringLiteral("删"), QStringLiteral("删除当前记录"), nullptr, nullptr);
    t3->addSeparator();
    add(2, "db_browse", "view-list-details", QStringLiteral("浏"), QStringLiteral("浏览/编辑数据"), nullptr, nullptr);

    // 4 表格工具
    QToolBar* t4 = toolBars_[3];
    // A selection kind of 2 is what the drawing, erasing, formula and look buttons need.
    auto table = [c] { return c->GetSelectionKind() == 2; };
    // byId pairs a direct component call, followed by SyncCommands, with a rule that needs both
    // the given condition and the numbered command's enabled state.
    auto byId = [this, c](int id, std::function<bool()> when, std::function<void()> run) {
        return std::pair<std::function<void()>, std::function<bool()>> { [this, run] {
                                                                            run();
                                                                            SyncCommands();
                                                                        },
            [c, id, when] { return when() && c->IsCommandEnabled(id); } };
    };
    auto addTable = [&](const char* role, const char* theme, const char* glyph, const char* tip,
                        std::pair<std::function<void()>, std::function<bool()>> what) {
        add(3, role, theme, QString::fromUtf8(glyph), QString::fromUtf8(tip), what.first, what.second);
    };
    // opTable builds the same kind of pair from an operation name, using opRun and rule.
    auto opTable = [&](const char* op, std::function<bool()> when) {
        return std::pair<std::function<void()>, std::function<bool()>> { opRun(op), rule(op, when) };
    };
    addTable("t_draw", "draw-freehand", "绘", "绘制表格", opTable("DrawTableTool", table));
    addTable("t_erase", "draw-eraser", "擦", "擦表格线", opTable("EraseTableLineTool", table));
    addTable("t_merge", "edit-table-cell-merge", "合", "合并表元",
        opTable("MergeCells", [c] { return c->CanMergeCells(); }));
    addTable(
        "t_split", "edit-table-cell-split", "分", "分解表元", opTable("SplitCell", [c] { return c->CanSplitCell(); }));
    t4->addSeparator();
    addTable("t_hsplit", nullptr, "横", "水平分割",
        opTable("SplitTableHorizontally", [c] { return c->CanSplitTableHorizontally(); }));
    addTable("t_hmerge", nullptr, "并", "水平合并",
        byId(
            33119, [c] { return c->CanMergeTables(); }, [c] { c->MergeTablesHorizontally(); }));
    addTable("t_vsplit", nullptr, "竖", "垂直分割",
        opTable("SplitTableVertically", [c] { return c->CanSplitTableVertically(); }));
    addTable("t_vmerge", nullptr, "联", "垂直合并",
        byId(
            2983, [c] { return c->CanMergeTablesStrict(); }, [c] { c->MergeTablesVertically(); }));
    t4->addSeparator();
    // CanSplitCell is reused as the condition for inserting rows and columns.
    auto oneCell = [c] { return c->CanSplitCell(); };
    addTable(
        "t_rowbefore", "edit-table-insert-row-above", "行", "前插一行", byId(2918, oneCell, [c] { c->InsertRow(1); }));
    addTable(
        "t_rowafter", "edit-table-insert-row-below", "行", "后插一行", byId(2919, oneCell, [c] { c->InsertRow(2); }));
    addTable("t_rowdelete", "edit-table-delete-row", "删", "删除当前行",
        byId(
            2928, [c] { return c->CanDeleteRow(); }, [c] { c->DeleteCurrentRow(); }));
    t4->addSeparator();
    addTable("t_colbefore", "edit-table-insert-column-left", "列", "前插一列",
        byId(2926, oneCell, [c] { c->InsertColumn(1); }));
    addTable("t_colafter", "edit-table-insert-column-right", "列", "后插一列",
        byId(2927, oneCell, [c] { c->InsertColumn(2); }));
    addTable("t_coldelete", "edit-table-delete-column", "删", "删除当前列",
        byId(
            2929, [c] { return c->CanDeleteColumn(); }, [c] { c->DeleteCurrentColumn(); }));
    t4->addSeparator();
    static const char* kVAlign[3] = { "上", "中", "下" };
    static const char* kVAlignThemes[3]
        = { "format-align-vertical-top", "format-align-vertical-center", "format-align-vertical-bottom" };
    static const char* kVAlignTips[3] = { "表元内容靠上", "表元内容垂直居中", "表元内容靠下" };
    for (int v = 0; v < 3; ++v) {
        const std::string role = "t_valign" + std::to_string(v);
        // The selected cells of the current table, one undo step.
        add(
            3, role.c_str(), kVAlignThemes[v], QString::fromUtf8(kVAlign[v]), QString::fromUtf8(kVAlignTips[v]),
            [this, c, v] {
                c->SetCellVerticalAlignment({}, v);
                SyncCommands();
            },
            [c] { return c->IsTableCurrent(); });
    }
    t4->addSeparator();
    // Equal row heights and column widths need only a current table, a looser condition than the
    // selection kind used by table.
    addTable("t_rows", nullptr, "等", "各行等高", opTable("EqualRowHeights", [c] { return c->IsTableCurrent(); }));
    addTable("t_cols", nullptr, "齐", "各列等宽", opTable("EqualColumnWidths", [c] { return c->IsTableCurrent(); }));
    t4->addSeparator();
    addTable("t_formula", "formula", "式", "输入公式", opTable("InputFormula", table));
    addTable("t_look", nullptr, "样", "表格外观格式", opTable("TableLookFormat", table));
    // 框线: the quick border lines of the selected cells, chosen from the
    // button's list.
    static const char* kBorderChoices[] = { "无框线", "左框线", "右框线", "上框线", "下框线", "粗下框线", "所有框线",
        "外侧框线", "粗外侧框线", "斜线", "反斜线", "左上双斜线", "右下双斜线", "右上双斜线", "左下双斜线" };
    auto* borders = new QMenu(this);
    borders->setObjectName(QStringLiteral("borderLines"));
    // The index i passed to SetQuickBorderLines is the entry's position in kBorderChoices, so
    // reordering that list changes which lines each entry sets.
    for (int i = 0; i < static_cast<int>(std::size(kBorderChoices)); ++i)
        borders->addAction(QString::fromUtf8(kBorderChoices[i]), this, [this, c, i] {
            c->SetQuickBorderLines(i);
            SyncCommands();
        });
    // The empty run function matters. A null run would make add install an always-false enabler,
    // whereas this one lets CanSetQuickBorderLines decide.
    QAction* lines = add(
        3, "t_borders", nullptr, QStringLiteral("框"), QStringLiteral("框线"), [] {},
        [c] { return c->CanSetQuickBorderLines(); });
    lines->setMenu(borders);
    // InstantPopup makes a click open the list at once instead of triggering the empty action.
    if (auto* button = qobject_cast<QToolButton*>(t4->widgetForAction(lines)))
        button->setPopupMode(QToolButton::InstantPopup);
}

// Must run after BuildToolBars, as the constructor arranges, because each role looked up here must
// already name a toolbar action. Menu item and button are then one QAction, so their checked and
// enabled states cannot differ.
void MainWindow::FillFormatMenu()
{
    // The toolbar's own actions, so that menu and button show one state;
    // the shortcuts are the ones office programs use.
    struct Item {
        const char* role;
        const char* text;
        const char* keys;
    };
    static const Item kItems[] = {
        { "bold", "粗体(&B)", "Ctrl+B" },
        { "italic", "斜体(&I)", "Ctrl+I" },
        { "underline", "下划线(&U)", "Ctrl+U" },
        { nullptr, nullptr, nullptr },
        { "align0", "左对齐(&L)", "Ctrl+L" },
        { "align1", "居中(&E)", "Ctrl+E" },
        { "align2", "右对齐(&R)", "Ctrl+R" },
        { "align3", "两端对齐(&J)", "Ctrl+J" },
        { nullptr, nullptr, nullptr },
        { "larger", "增大字号(&G)", "Ctrl+]" },
        { "smaller", "减小字号(&S)", "Ctrl+[" },
    };
    formatMenu_->addSeparator();
    for (const Item& item : kItems) {
        // Entries with a null role stand for separators.
        if (!item.role) {
            formatMenu_->addSeparator();
            continue;
        }
        QAction* a = toolButtons_[item.role];
        a->setShortcut(QKeySequence(QString::fromUtf8(item.keys)));
        formatMenu_->addAction(a);
        // Also on the window, so that the keys work with the toolbars and
        // the menu bar hidden.
        addAction(a);
        // Recorded in actions_ under the text PlainMenuText makes from the menu label, so Action()
        // lookups by menu text find these shared actions too.
        actions_[PlainMenuText(QString::fromUtf8(item.text))] = a;
    }
}

void MainWindow::FillBoxes()
{
    for (const BoxItem& item : ZoomBoxItems())
        zoomBox_->addItem(item.text, item.value);
    // Fitting zooms, as negative mode numbers.
    zoomBox_->addItem(QStringLiteral("页宽"), -mirel::kZoomPageWidth);
    zoomBox_->addItem(QStringLiteral("整页"), -mirel::kZoomWholePage);
    // Index 3 is "100%", the fourth zoom entry.
    zoomBox_->setCurrentIndex(3);
    for (const BoxItem& item : SizeBoxItems())
        sizeBox_->addItem(item.text, item.value);
    const QStringList families
        = QString::fromStdString(control_->GetFontList()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    fontBox_->addItems(families);
    // 宋体 is added at the top if missing, so the selection below finds it; otherwise findText would
    // return -1 and leave no face selected.
    if (fontBox_->findText(QStringLiteral("宋体")) < 0)
        fontBox_->insertItem(0, QStringLiteral("宋体"));
    fontBox_->setCurrentIndex(fontBox_->findText(QStringLiteral("宋体")));

    connect(zoomBox_, &QComboBox::activated, this, [this](int index) {
        // Fitting modes carry negative data. The "页宽" item holds -kZoomPageWidth and goes to
        // SetZoomMode as a positive mode, while "50%" holds 50 and goes to SetZoomPercent.
        // SyncZoom then shows what the component actually took.
        const int value = zoomBox_->itemData(index).toInt();
        if (!syncing_) {
            if (value < 0)
                control_->SetZoomMode(-value);
            else
                control_->SetZoomPercent(value);
            SyncZoom();
        }
        FocusPage();
    });
    connect(zoomBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // A typed "150%" becomes "150" and then 150. Text that is not a number, or a percent the
        // component refuses, makes SyncZoom put the current zoom back in the box.
        QString text = zoomBox_->currentText().trimmed();
        if (text.endsWith(QLatin1Char('%')))
            text.chop(1);
        bool ok = false;
        const int percent = text.toInt(&ok);
        if (!ok || !control_->SetZoomPercent(percent))
            SyncZoom();
        FocusPage();
    });
    connect(fontBox_, &QComboBox::activated, this, [this](int) {
        if (!syncing_)
            ApplyFaceBox();
        FocusPage();
    });
    connect(fontBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        ApplyFaceBox();
        FocusPage();
    });
    connect(sizeBox_, &QComboBox::activated, this, [this](int) {
        if (!syncing_)
            ApplySizeBox();
        FocusPage();
    });
    // The boxes from the keyboard, as in other office programs; Esc there
    // goes back to the page.
    auto focusKey = [this](const char* keys, QComboBox* box) {
        auto* a = new QAction(this);
        a->setShortcut(QKeySequence(QString::fromUtf8(keys)));
        connect(a, &QAction::triggered, this, [box] {
            box->setFocus(Qt::ShortcutFocusReason);
            // Selecting all the text lets typing replace it. The size box has no line edit, so it
            // only takes the focus.
            if (box->lineEdit())
                box->lineEdit()->selectAll();
        });
        addAction(a);
    };
    focusKey("Ctrl+Shift+F", fontBox_);
    focusKey("Ctrl+Shift+P", sizeBox_);
}

void MainWindow::ApplyFaceBox()
{
    // Only the face changes: everything else stays as the caret has it.
    const QString face = fontBox_->currentText().trimmed();
    // An empty or blank entry is ignored and the format is left untouched.
    if (face.isEmpty())
        return;
    // Reading the current format first means only faceName differs from what the component already
    // has.
    textFormat_ = control_->GetTextFormat();
    textFormat_.faceName = face.toStdString();
    control_->SetTextFormat(textFormat_);
    SyncFormat();
}

void MainWindow::ApplySizeBox()
{
    // Only the size changes: 黑体 text stays 黑体.
    textFormat_ = control_->GetTextFormat();
    // The item's data holds the points, so picking "小四号" sets size 12.
    textFormat_.size = sizeBox_->currentData().toInt();
    control_->SetTextFormat(textFormat_);
    SyncFormat();
}

// field points at one flag member of TextFormat. Any nonzero value becomes 0 and 0 becomes 1,
// starting from the component's current format rather than the cached one.
void MainWindow::ToggleFormat(int32_t TextFormat::*field)
{
    textFormat_ = control_->GetTextFormat();
    textFormat_.*field = textFormat_.*field ? 0 : 1;
    control_->SetTextFormat(textFormat_);
    AfterFormatButton();
}

void MainWindow::AfterFormatButton()
{
    SyncFormat();
    SyncCommands();
}

// Refreshes the cached textFormat_ from the component and shows it. syncing_ is set while the
// boxes change, and the boxes' activated handlers skip applying while it is set.
void MainWindow::SyncFormat()
{
    textFormat_ = control_->GetTextFormat();
    syncing_ = true;
    const QString face = QString::fromStdString(textFormat_.faceName);
    const int faceIndex = fontBox_->findText(face);
    if (faceIndex >= 0)
        fontBox_->setCurrentIndex(faceIndex);
    else
        fontBox_->setEditText(face); // a face the list lacks still shows
    // A size that no item holds as data leaves the size box as it was.
    const int size = sizeBox_->findData(textFormat_.size);
    if (size >= 0)
        sizeBox_->setCurrentIndex(size);
    syncing_ = false;
    // Checked states come from the format and from the component's own getters, so buttons and
    // menu items follow the caret.
    toolButtons_["bold"]->setChecked(textFormat_.bold != 0);
    toolButtons_["italic"]->setChecked(textFormat_.italic != 0);
    toolButtons_["underline"]->setChecked(textFormat_.underline != 0);
    toolButtons_["shading"]->setChecked(control_->GetShading());
    toolButtons_["indent"]->setChecked(control_->GetFirstLineIndent());
    const int alignment = control_->GetAlignment();
    for (int a = 0; a < 5; ++a)
        toolButtons_["align" + std::to_string(a)]->setChecked(alignment == a);
}

void MainWindow::SyncCommands()
{
    // Every action that add gave a rule is enabled or disabled by evaluating that rule now. The
    // fill menu, caption and status bar are refreshed with it.
    for (const auto& [action, enabled] : enablers_)
        action->setEnabled(enabled());
    fillMenu_->setEnabled(control_->CanFill());
    UpdateCaption();
    UpdateStatusBar();
}

} // namespace mirel
