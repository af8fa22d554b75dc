/*
 * Builds the view's right-click menu as a tree of MenuEntry values and shows it.
 * BuiltInContextMenu always starts with undo, redo and the clipboard entries, then appends entries
 * by how many objects are selected. When shown, an entry with a popup becomes a submenu, one with
 * id 0 and no popup becomes a separator, and any other becomes an action that carries its id.
 * ShowContextMenu either passes the tree to an installed chooser, which answers an id at once, or
 * builds a QMenu and reports the picked id later through run. The chooser and the selected-cells
 * query are function-local statics shared by every view.
 */
#include "view/page/context_menu.h"

#include "graphics/groups.h"
#include "platform/messages.h"
#include "table/table_classes.h"
#include "view/page/work_form_view.h"

#include <QMenu>

namespace mirel {

namespace {

using Entries = std::vector<MenuEntry>;

// Item leaves the popup empty, so the entry becomes a plain action; the {} entries in the lists
// below have id 0 and become separators.
MenuEntry Item(int id, const char* text)
{
    return { id, text, {} };
}

// A string-table text with its accelerator (and "..." for a dialog).
std::string Titled(int message, const char* accel, bool dialog = false)
{
    // The string-table text comes first, then the accelerator: Titled(41539, "(&O)", true) gives
    // that text followed by "(&O)...".
    return std::string(Message(message)) + accel + (dialog ? "..." : "");
}

MenuEntry LayoutMenu()
{
    // Leaf ids match mirel::cmd (33025 is kAlignLeft, 33341 kSameWidth); a submenu's own id is 0
    // and is never sent.
    return { 0, Titled(41557, "(&A)"),
        { Item(33025, "左对齐(&L)"), Item(33038, "水平居中(&C)"), Item(33044, "右对齐(&R)"), {},
            Item(33034, "顶对齐(&T)"), Item(33037, "垂直居中(&M)"), Item(33035, "底对齐(&B)"), {},
            Item(33341, "宽度一致(&W)"), Item(33342, "高度一致(&H)"), Item(33343, "大小一致(&S)"), {},
            Item(33339, "水平间距相等(&H)"), Item(33340, "垂直间距相等(&V)") } };
}

MenuEntry LayerMenu()
{
    return { 0, Titled(41558, "(&R)"),
        { Item(33045, "置于顶层(&T)"), Item(33046, "置于底层(&K)"), Item(33047, "上移一层(&F)"),
            Item(33048, "下移一层(&B)"), {}, Item(41717, "浮于文字上方(&R)"), Item(41718, "衬于文字下方(&H)") } };
}

MenuEntry TypesetMenu()
{
    return { 0, Titled(41683, "(&L)"), { Item(33288, "对象跟随文字(&F)"), Item(33289, "取消对象跟随(&C)") } };
}

MenuEntry WrapMenu()
{
    return { 0, Titled(41684, "(&N)"),
        { Item(33290, "取消绕排(&A)"), Item(33291, "两边绕排(&B)"), Item(33292, "两边不绕排(&C)"),
            Item(33293, "一边绕排(&D)"), Item(33294, "左边绕排(&E)"), Item(33295, "右边绕排(&F)") } };
}

MenuEntry TextStyleMenu()
{
    return { 0, Titled(41568, "(&S)"),
        { Item(181, "加粗(&B)"), Item(207, "倾斜(&I)"), Item(208, "下划线(&U)"), Item(205, "文字颜色(&C)"), {},
            Item(193, "左对齐(&L)"), Item(194, "居中(&M)"), Item(195, "右对齐(&R)"), Item(2951, "匀齐(&J)"),
            Item(2952, "全匀齐(&F)"), {},
            { 0, "其它修饰(&O)",
                { Item(33298, "阴影(&A)"), Item(33299, "立体(&B)"), Item(33300, "空心(&C)"), Item(33301, "阳文1(&D)"),
                    Item(33302, "阳文2(&E)"), Item(33303, "阴文1(&F)"), Item(33304, "阴文2(&G)") } } } };
}

MenuEntry PageMenu()
{
    return { 0, Titled(41530, "(&U)"),
        { Item(33058, "删除当前页(&F)"), Item(33053, "复制当前页(&D)"), Item(33054, "粘贴页(&E)") } };
}

// The entries of a table whose cells are selected: rows and columns, the
// cells' merging and splitting, their formula and their formats.
void AppendCellEntries(Entries& menu)
{
    menu.push_back({});
    menu.push_back(Item(2918, "前插一行(&A)"));
    menu.push_back(Item(2919, "后插一行(&B)"));
    menu.push_back(Item(2926, "前插一列(&C)"));
    menu.push_back(Item(2927, "后插一列(&D)"));
    menu.push_back(Item(2928, "删除当前行(&E)"));
    menu.push_back(Item(2929, "删除当前列(&F)"));
    menu.push_back({});
    menu.push_back(Item(2930, "合并表元(&U)"));
    menu.push_back(Item(2931, "分解表元(&S)..."));
    menu.push_back({});
    menu.push_back(Item(2981, "输入公式(&G)..."));
    menu.push_back({ 0, "数字格式(&N)",
        { Item(215, "货币样式"), Item(2991, "千位分隔样式"), Item(209, "百分比样式"), Item(210, "增加小数位数"),
            Item(211, "减少小数位数") } });
    // 33158 is kObjectProperties.
    menu.push_back({ 33158, Titled(41492, "(&O)", true), {} });
}

std::function<bool(const CTableView&, const CBasicObj&)>& SelectedCellsQuery()
{
    // As a function-local static, the query is initialised on first use, whatever order other
    // files' statics start in.
    static std::function<bool(const CTableView&, const CBasicObj&)> query;
    return query;
}

bool HasSelectedCells(const CTableView& view, const CBasicObj& obj)
{
    // When no query is set, no cells count as selected.
    return SelectedCellsQuery() && SelectedCellsQuery()(view, obj);
}

std::function<int(CTableView&, const Entries&, QPoint)>& Chooser()
{
    static std::function<int(CTableView&, const Entries&, QPoint)> chooser;
    return chooser;
}

void Fill(QMenu& menu, const CTableView& view, const Entries& entries)
{
    for (const MenuEntry& e : entries) {
        // A popup is checked before the id, so a submenu is never turned into a separator even
        // though its id is 0.
        if (!e.popup.empty()) {
            QMenu* sub = menu.addMenu(QString::fromStdString(e.text));
            Fill(*sub, view, e.popup);
        } else if (e.id == 0) {
            menu.addSeparator();
        } else {
            QAction* action = menu.addAction(QString::fromStdString(e.text));
            action->setData(e.id);
            // The enabled state is read from the view's command table when the menu is built, not
            // when an entry is picked.
            action->setEnabled(view.Commands().IsEnabled(e.id));
        }
    }
}

} // namespace

void SetSelectedCellsQuery(std::function<bool(const CTableView&, const CBasicObj&)> query)
{
    SelectedCellsQuery() = std::move(query);
}

Entries BuiltInContextMenu(const CTableView& view, bool borderHit)
{
    Entries menu { Item(57643, "撤消(&U)\tCtrl+Z"), Item(57644, "恢复(&R)\tCtrl+Y"), {},
        Item(57635, "剪切(&T)\tCtrl+X"), Item(57634, "复制(&C)\tCtrl+C"), Item(57637, "粘贴(&P)\tCtrl+V"),
        Item(57632, "删除(&D)\tDel") };
    const std::vector<CBasicObj*>& selected = view.Selection();
    // With exactly one object, the arrangement submenus appear only when the object is inactive or
    // its border was hit; the object then adds its own entries, and cell entries follow only for a
    // click inside it.
    if (selected.size() == 1) {
        const CBasicObj& obj = *selected.front();
        if (!obj.IsActive() || borderHit) {
            menu.push_back({});
            menu.push_back(LayoutMenu());
            menu.push_back(LayerMenu());
            menu.push_back(TypesetMenu());
            menu.push_back(WrapMenu());
            if (obj.IsKindOf(CGroupObj::kClass))
                menu.push_back({ 33160, Titled(41626, "(&G)"), {} });
        }
        obj.AppendContextMenu(menu, borderHit);
        if (!borderHit && HasSelectedCells(view, obj))
            AppendCellEntries(menu);
    } else if (selected.size() > 1) {
        menu.push_back({});
        menu.push_back(LayoutMenu());
        menu.push_back({ 33159, Titled(41625, "(&G)"), {} });
        menu.push_back({ 33158, Titled(41539, "(&O)", true), {} });
    } else {
        menu.push_back({});
        menu.push_back({ 57696, Titled(41491, "(&F)", true), {} });
        menu.push_back({ 2995, Titled(41528, "(&P)", true), {} });
        menu.push_back({ 33059, Titled(41532, "(&M)", true), {} });
        menu.push_back({});
        menu.push_back(TextStyleMenu());
        menu.push_back(PageMenu());
    }
    return menu;
}

void ShowContextMenu(CTableView& view, const Entries& entries, QPoint client, const std::function<void(int)>& run)
{
    if (Chooser()) {
        // An answer of 0 means nothing was chosen and run is not called; this path returns before
        // any QMenu is created.
        if (const int id = Chooser()(view, entries, client))
            run(id);
        return;
    }
    auto* menu = new QMenu(&view);
    // The menu is parented to the view and deletes itself when it closes, so popup() can return at
    // once with nothing here still holding it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    Fill(*menu, view, entries);
    // run is captured by value because this function returns before the user picks. The view is
    // the connection's context, so the connection ends with the view. Separators and submenus
    // carry no data, and 0 is ignored.
    QObject::connect(menu, &QMenu::triggered, &view, [run](QAction* chosen) {
        if (const int id = chosen->data().toInt())
            run(id);
    });
    // client is in view coordinates, while popup needs a global screen position.
    menu->popup(view.mapToGlobal(client));
}

void SetContextMenuChooser(std::function<int(CTableView&, const Entries&, QPoint)> chooser)
{
    Chooser() = std::move(chooser);
}

} // namespace mirel
