// The commands of the drawing tools and of the selection as a whole:
// choosing a tool, deleting, aligning, sizing and spacing, the stacking
// order and locks. Each change is one undo step.
#include "model/basic_obj.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/messages.h"
#include "platform/prompt.h"
#include "text/text_frame.h"
#include "view/page/command_ids.h"
#include "view/page/work_form_view.h"
#include "view/table/formula_input.h"
#include "view/tools/draw_tools.h"
#include "view/tools/object_tools.h"
#include "view/tools/rotate_char_tool.h"
#include "view/tools/seal_commands.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"

#include <algorithm>
#include <numeric>

namespace mirel {

namespace {

// One row of the table that registers each drawing-tool command.
struct ToolCommand {
    // Command id that is registered.
    int id;
    // Tool kind passed to ToolByKind and ChooseTool.
    int kind;
    // Menu text for the command.
    const char* text;
};

// Every row becomes one checkable command in InstallObjectTools.
constexpr ToolCommand kToolCommands[] = {
    { cmd::kSelectObjects, ToolKind::Select, "选择对象" },
    { cmd::kDrawLine, ToolKind::Line, "直线(&A)" },
    { cmd::kDrawRectangle, ToolKind::Rectangle, "矩形(&F)" },
    { cmd::kDrawRoundRect, ToolKind::RoundRect, "圆角矩形(&G)" },
    { cmd::kDrawEllipse, ToolKind::Ellipse, "椭圆(&H)" },
    { cmd::kDrawCircle, ToolKind::Circle, "圆(&E)" },
    { cmd::kDrawPolyLine, ToolKind::PolyLine, "连续直线(&B)" },
    { cmd::kDrawPolygon, ToolKind::Polygon, "多边形(&C)" },
    { cmd::kDrawCurve, ToolKind::Curve, "曲线(&D)" },
    { cmd::kDrawRegularPolygon, ToolKind::RegularPolygon, "正多边形(&I)" },
    { cmd::kDrawCross, ToolKind::Cross, "十字多边形(&J)" },
    { cmd::kDrawStar5, ToolKind::Star5, "五角星(&L)" },
    { cmd::kDrawStar4, ToolKind::Star4, "四角星(&K)" },
    { cmd::kDrawCylinder, ToolKind::Cylinder, "圆柱(&M)" },
    { cmd::kDrawCube, ToolKind::Cube, "立方体(&N)" },
    { cmd::kDrawCone, ToolKind::Cone, "圆锥(&P)" },
    { cmd::kDrawPyramid, ToolKind::Pyramid, "棱锥(&O)" },
    { cmd::kDrawTextBox, ToolKind::TextBox, "文字框(&W)" },
    { cmd::kDrawCircledText, ToolKind::CircledText, "文字圆(&Q)" },
    { cmd::kDrawButton, ToolKind::Button, "按钮(&B)" },
    { cmd::kDrawRotateChar, ToolKind::RotateChar, "旋转字(&R)" },
};

// The selected objects that stand directly on a page of the work form.
std::vector<CBasicObj*> OnPages(const CTableView& view)
{
    // Members of groups and objects missing from their page's list are left out, so only objects
    // on a page are moved, locked or deleted.
    std::vector<CBasicObj*> out;
    for (CBasicObj* obj : view.Selection())
        if (!obj->GetParent() && obj->GetPage() && obj->GetPage()->IndexOfObject(obj) >= 0)
            out.push_back(obj);
    return out;
}

// Applies a change of rectangles to the selection as one step: `change`
// gives every object its new rectangle (or leaves it).
template <class Change> void ChangeRects(CTableView& view, Change change)
{
    // Objects locked at any level keep their rectangles but are still counted by the callers that
    // measure the selection.
    if (ProtectionOf(view) != 0)
        return;
    std::vector<CBasicObj*> objects;
    std::vector<std::unique_ptr<CBasicObj>> before;
    for (CBasicObj* obj : OnPages(view)) {
        if (obj->GetLock() != 0)
            continue;
        objects.push_back(obj);
        // A clone of each object is kept before the change so the recorded snapshot can restore
        // it.
        before.push_back(obj->Clone());
    }
    if (objects.empty())
        return;
    bool any = false;
    for (CBasicObj* obj : objects) {
        const Rect old = obj->GetRect();
        const Rect wanted = change(*obj);
        // Unchanged objects are neither repainted nor counted as a change.
        if (wanted == old)
            continue;
        obj->Invalidate(&view);
        // If the size stays the same, the object is moved with Offset; otherwise it gets the new
        // rectangle through SetRect.
        if (wanted.Width() == old.Width() && wanted.Height() == old.Height())
            obj->Offset(wanted.left - old.left, wanted.top - old.top);
        else
            obj->SetRect(wanted);
        obj->Invalidate(&view);
        any = true;
    }
    // When nothing moved, no undo step is recorded and the document stays unmodified.
    if (!any)
        return;
    if (UndoManager* undo = ObjectUndo(view))
        RecordSnapshot(*undo, kUndoNewAction, objects, std::move(before));
    MarkDocumentModified(view);
}

// The caller must pass at least one object, since the first rectangle seeds the union.
Rect Bounds(const std::vector<CBasicObj*>& objects)
{
    Rect box = objects.front()->GetRect();
    for (const CBasicObj* obj : objects) {
        const Rect r = obj->GetRect();
        box = { std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
            std::max(box.bottom, r.bottom) };
    }
    return box;
}

void Align(CTableView& view, int which)
{
    const std::vector<CBasicObj*> objects = OnPages(view);
    if (objects.empty())
        return;
    // The box spans all on-page objects, locked ones included, even though locked objects do not
    // move.
    const Rect box = Bounds(objects);
    const CWorkForm* wf = view.GetWorkForm();
    const Size page = wf ? wf->GetPageSize() : Size {};
    ChangeRects(view, [&](const CBasicObj& obj) {
        const Rect r = obj.GetRect();
        switch (which) {
        case cmd::kAlignLeft:
            // Example: with left edges at 10 and 40, the second object moves by -30.
            return r.Offset(box.left - r.left, 0);
        case cmd::kAlignRight:
            return r.Offset(box.right - r.right, 0);
        case cmd::kAlignTop:
            return r.Offset(0, box.top - r.top);
        case cmd::kAlignBottom:
            return r.Offset(0, box.bottom - r.bottom);
        case cmd::kCentreHorizontally:
            // The whole set moves together, so the centre of its box meets the page centre.
            // Example: page width 2000 and a box from 100 to 500 give an offset of 1000 - 300 =
            // 700.
            return r.Offset(page.cx / 2 - (box.left + box.right) / 2, 0);
        case cmd::kCentreVertically:
            return r.Offset(0, page.cy / 2 - (box.top + box.bottom) / 2);
        default:
            return r;
        }
    });
}

void SameSize(CTableView& view, bool width, bool height)
{
    const std::vector<CBasicObj*> objects = OnPages(view);
    // At least two objects are needed, since there is nothing to match against with one.
    if (objects.size() < 2)
        return;
    int minW = INT32_MAX, maxW = 0, minH = INT32_MAX, maxH = 0;
    for (const CBasicObj* obj : objects) {
        const Rect r = obj->GetRect();
        minW = std::min(minW, r.Width());
        maxW = std::max(maxW, r.Width());
        minH = std::min(minH, r.Height());
        maxH = std::max(maxH, r.Height());
    }
    // Every object keeps its centre and gets the mean of the extremes.
    const int halfW = static_cast<int>((int64_t(maxW) + minW) / 4);
    const int halfH = static_cast<int>((int64_t(maxH) + minH) / 4);
    ChangeRects(view, [&](const CBasicObj& obj) {
        Rect r = obj.GetRect();
        if (width) {
            const int c = static_cast<int>((int64_t(r.left) + r.right) / 2);
            r.left = c - halfW;
            r.right = c + halfW;
        }
        if (height) {
            const int c = static_cast<int>((int64_t(r.top) + r.bottom) / 2);
            r.top = c - halfH;
            r.bottom = c + halfH;
        }
        return r;
    });
}

void SpaceEvenly(CTableView& view, bool across)
{
    std::vector<CBasicObj*> objects = OnPages(view);
    // Three objects are needed; with two there are no inner positions to adjust.
    if (objects.size() < 3)
        return;
    auto lo = [across](const CBasicObj* o) { return across ? o->GetRect().left : o->GetRect().top; };
    auto hi = [across](const CBasicObj* o) { return across ? o->GetRect().right : o->GetRect().bottom; };
    // Objects are ordered by their leading edge; stable_sort keeps the selection order when edges
    // tie.
    std::stable_sort(
        objects.begin(), objects.end(), [&](const CBasicObj* a, const CBasicObj* b) { return lo(a) < lo(b); });
    int64_t first = lo(objects.front());
    int64_t last = hi(objects.front());
    int64_t sizes = 0;
    for (const CBasicObj* o : objects) {
        last = std::max<int64_t>(last, hi(o));
        sizes += hi(o) - lo(o);
    }
    // The empty space of the span is split equally. Example: spans 0–10, 30–50 and 90–100 give a
    // span of 100, sizes 40 and a gap of 30, so the starts become 0, 40 and 90.
    const int64_t gap = (last - first - sizes) / static_cast<int64_t>(objects.size() - 1);
    std::vector<std::pair<const CBasicObj*, int>> starts;
    int64_t at = first;
    for (const CBasicObj* o : objects) {
        starts.emplace_back(o, static_cast<int>(at));
        at += hi(o) - lo(o) + gap;
    }
    // Each object is matched to its computed start by pointer, and only the axis being spaced
    // changes.
    ChangeRects(view, [&](const CBasicObj& obj) {
        const Rect r = obj.GetRect();
        for (const auto& [o, start] : starts)
            if (o == &obj)
                return across ? r.Offset(start - r.left, 0) : r.Offset(0, start - r.top);
        return r;
    });
}

// The one selected object's place among the objects of its page drawn on
// the same side of the text (above-text ones stay before below-text ones).
struct StackPlace {
    // Null when there is no valid single selection.
    CTablePage* page = nullptr;
    // Index of the object in its page's list.
    int index = -1;
    int first = 0; // of its side
    // Stays -1 until an object on the same side is found.
    int last = -1;
};

StackPlace PlaceOf(const CTableView& view)
{
    StackPlace s;
    // Every failing case returns a place with a null page, which disables the restack commands.
    if (view.Selection().size() != 1)
        return s;
    CBasicObj* obj = view.Selection().front();
    if (obj->GetParent() || !obj->GetPage())
        return s;
    s.page = obj->GetPage();
    s.index = s.page->IndexOfObject(obj);
    if (s.index < 0)
        return {};
    const auto& list = s.page->Objects();
    const bool above = obj->IsAboveText();
    // `first` and `last` bound the stretch of objects on the object's own side; restacking never
    // moves it past them.
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        if (list[static_cast<size_t>(i)]->IsAboveText() != above)
            continue;
        if (s.last < 0)
            s.first = i;
        s.last = i;
    }
    return s;
}

void Restack(CTableView& view, int which)
{
    if (ProtectionOf(view) != 0)
        return;
    const StackPlace s = PlaceOf(view);
    if (!s.page)
        return;
    std::vector<CBasicObj*> order;
    for (const auto& o : s.page->Objects())
        order.push_back(o.get());
    // Removing the object first means inserting it at `to` leaves it exactly at index `to`.
    // Example: five objects, index 1, to front: after the erase, insertion at 4 puts it last.
    CBasicObj* obj = order[static_cast<size_t>(s.index)];
    order.erase(order.begin() + s.index);
    int to = s.index;
    switch (which) {
    case cmd::kToFront:
        to = s.last;
        break;
    case cmd::kToBack:
        to = s.first;
        break;
    case cmd::kForward:
        to = std::min(s.index + 1, s.last);
        break;
    case cmd::kBackward:
        to = std::max(s.index - 1, s.first);
        break;
    default:
        break;
    }
    // An object already at the limit causes no change and no undo step.
    if (to == s.index)
        return;
    order.insert(order.begin() + to, obj);
    // The stacking is recorded before SetObjectOrder, so the recording holds the old order.
    if (UndoManager* undo = ObjectUndo(view))
        RecordStacking(*undo, kUndoNewAction, *s.page);
    s.page->SetObjectOrder(order);
    obj->Invalidate(&view);
    MarkDocumentModified(view);
}

void SetLocks(CTableView& view, int lock)
{
    const std::vector<CBasicObj*> objects = OnPages(view);
    if (objects.empty() || ProtectionOf(view) != 0)
        return;
    // The old locks are recorded before they are overwritten.
    if (UndoManager* undo = ObjectUndo(view))
        RecordLocks(*undo, kUndoNewAction, objects);
    for (CBasicObj* obj : objects) {
        // Per the commands using it, 0 unlocks, 1 locks and 2 locks for good.
        obj->SetLock(lock);
        obj->Invalidate(&view);
    }
    MarkDocumentModified(view);
}

} // namespace

bool DeleteSelectedObjects(CTableView& view)
{
    const int protection = ProtectionOf(view);
    // At protection level 1 the command is refused without a message.
    if (protection == 1)
        return false;
    if (view.Selection().empty())
        return false;
    if (protection == 2) {
        ShowComponentMessage("文档已设置了填表式保护，不能进行删除对象操作。", PromptIcon::Error);
        return false;
    }
    // Objects locked for good and headers or footers stay.
    std::vector<CBasicObj*> doomed;
    // Only objects directly on a page are considered. Locked-for-good objects and headers or
    // footers are deselected and kept.
    for (CBasicObj* obj : OnPages(view)) {
        if (obj->GetLock() == 2 || obj->IsKindOf(CPageHeadFoot::kClass))
            view.Deselect(obj);
        else
            doomed.push_back(obj);
    }
    // A formula being typed may name a cell of a table about to go.
    if (OpenFormulaDialog(view)) {
        ShowComponentMessage(Message(41487), PromptIcon::Information);
        return false;
    }
    // A seal with a password goes only when it is given.
    doomed = ConfirmCopies(view, doomed, "对象密码");
    // True when at least one object was removed.
    return RemoveObjects(view, doomed) > 0;
}

void SetSelectionLock(CTableView& view, int lock)
{
    SetLocks(view, lock);
}

void ChooseTool(CTableView& view, int kind)
{
    if (ProtectionOf(view) != 0)
        return;
    // Any tool other than the text tool is cancelled before the switch.
    if (ViewTool* current = view.CurrentTool(); current && current != view.TextTool())
        current->Cancel(view);
    CDrawTool* tool = ToolByKind(kind);
    // For an unknown kind, nothing more happens after the previous tool has been cancelled.
    if (!tool)
        return;
    SetCurrentToolKind(kind);
    view.SetCurrentTool(tool);
    // The selection tool turns on object-select mode; every drawing tool starts with nothing
    // selected.
    if (kind == ToolKind::Select)
        CSelectTool::SetObjectSelectMode(view, true);
    else
        view.ClearSelection();
}

void InstallObjectTools(CTableView& view)
{
    // The select tool serves both as the default tool and as the starting tool.
    CDrawTool* select = ToolByKind(ToolKind::Select);
    view.SetDefaultTool(select);
    view.SetCurrentTool(select);
    // Every press, whichever tool takes it, is where pasted objects go.
    view.SetPressListener([&view](CTablePage& page, Point gridPoint) {
        // The page and the point of the last press are stored in the drag state that all draw
        // tools share.
        DragState& d = CDrawTool::Drag();
        d.page = &page;
        d.down = CDrawTool::PagePoint(view, &page, gridPoint);
    });
    CommandTable& commands = view.Commands();
    auto editable = [&view] { return ProtectionOf(view) == 0; };
    // count(n) builds an enable test: no protection, and at least n selected objects on pages.
    auto count
        = [&view](size_t n) { return [&view, n] { return ProtectionOf(view) == 0 && OnPages(view).size() >= n; }; };

    for (const ToolCommand& t : kToolCommands) {
        const int kind = t.kind;
        commands.Add(Command { t.id, t.text,
            [&view, kind] {
                if (kind == ToolKind::RegularPolygon) {
                    // The number of sides, kept for every later polygon.
                    const std::optional<std::string> answer
                        = CurrentPrompt().AskText("多边形", "多边形边数：", std::to_string(5), false, 3);
                    if (answer) {
                        int sides = 0;
                        // Any character that is not a digit sets the count to -1000, and further
                        // digits only make it more negative, so the range check rejects it. An
                        // empty answer gives 0 and is rejected as well.
                        for (const char c : *answer)
                            sides = (c >= '0' && c <= '9') ? sides * 10 + (c - '0') : -1000;
                        if (sides >= 3 && sides <= 100)
                            SetRegularPolygonSides(sides);
                        else
                            ShowComponentMessage("请输入 3 到 100 之间的整数。", PromptIcon::Information);
                    }
                }
                // The tool is chosen even when the entered count was rejected; the previous side
                // count then stays in force.
                ChooseTool(view, kind);
            },
            editable, [&view, kind] { return view.CurrentTool() == ToolByKind(kind) && CurrentToolKind() == kind; } });
    }
    commands.Add(Command { cmd::kObjectSelectMode, {}, [&view] { ChooseTool(view, ToolKind::Select); }, editable,
        [&view] { return CSelectTool::ObjectSelectMode(view); } });

    commands.Add(Command { cmd::kDelete, "删除(&D)\tDel", [&view] { DeleteSelectedObjects(view); },
        [&view] { return ProtectionOf(view) != 1 && !view.Selection().empty(); }, nullptr });

    for (const int id : { cmd::kAlignLeft, cmd::kAlignRight, cmd::kAlignTop, cmd::kAlignBottom })
        commands.Add(Command { id, {}, [&view, id] { Align(view, id); }, count(2), nullptr });
    for (const int id : { cmd::kCentreHorizontally, cmd::kCentreVertically })
        commands.Add(Command { id, {}, [&view, id] { Align(view, id); }, count(1), nullptr });
    commands.Add(
        Command { cmd::kSameWidth, "宽度一致(&W)", [&view] { SameSize(view, true, false); }, count(2), nullptr });
    commands.Add(
        Command { cmd::kSameHeight, "高度一致(&H)", [&view] { SameSize(view, false, true); }, count(2), nullptr });
    commands.Add(
        Command { cmd::kSameSize, "大小一致(&S)", [&view] { SameSize(view, true, true); }, count(2), nullptr });
    commands.Add(
        Command { cmd::kSpaceAcross, "水平间距相同(&H)", [&view] { SpaceEvenly(view, true); }, count(3), nullptr });
    commands.Add(
        Command { cmd::kSpaceDown, "垂直间距相同(&V)", [&view] { SpaceEvenly(view, false); }, count(3), nullptr });

    for (const int id : { cmd::kToFront, cmd::kToBack, cmd::kForward, cmd::kBackward }) {
        // Forward moves are enabled below the top of the object's side, backward moves above its
        // bottom.
        const bool up = id == cmd::kToFront || id == cmd::kForward;
        commands.Add(Command { id, {}, [&view, id] { Restack(view, id); },
            [&view, up] {
                const StackPlace s = PlaceOf(view);
                return ProtectionOf(view) == 0 && s.page && (up ? s.index < s.last : s.index > s.first);
            },
            nullptr });
    }

    commands.Add(Command { cmd::kLock, "锁定选中对象(&P)",
        [&view] {
            const CBasicObj* current = view.Selection().empty() ? nullptr : view.Selection().front();
            // When the first selected object is unlocked, all on-page objects are locked at 1;
            // otherwise all are set to 0.
            SetLocks(view, current && current->GetLock() == 0 ? 1 : 0);
        },
        count(1), [&view] { return !view.Selection().empty() && view.Selection().front()->GetLock() == 1; } });
    commands.Add(Command { cmd::kLockForGood, "绝对锁定选中对象(&A)",
        [&view] {
            // Locking for good happens only after the user confirms with OK.
            if (CurrentPrompt().MessageBox(
                    "办公组件", "注意：绝对锁定后的对象不能再解锁!", PromptIcon::Question, PromptButtons::OkCancel)
                == PromptAnswer::Ok)
                SetLocks(view, 2);
        },
        count(1), [&view] { return !view.Selection().empty() && view.Selection().front()->GetLock() == 2; } });
    // The rotated-character commands are installed last, after all the tool commands.
    InstallRotateCharCommands(view);
}

} // namespace mirel
