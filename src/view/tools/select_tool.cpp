// The selection tool: picks objects, moves them (copies with Control),
// resizes one by its handles and selects with a rubber band.
#include "graphics/groups.h"
#include "graphics/seals.h"
#include "model/basic_obj.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "platform/settings.h"
#include "surface/surface.h"
#include "table/table_classes.h"
#include "text/text_frame.h"
#include "text/text_obj.h"
#include "view/page/key_codes.h"
#include "view/page/view_command_host.h"
#include "view/page/work_form_view.h"
#include "view/table/table_tool.h"
#include "view/text/text_tool.h"
#include "view/tools/draw_tools.h"
#include "view/tools/frame_commands.h"
#include "view/tools/rotate_char_tool.h"
#include "view/tools/seal_commands.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"

#include <QCursor>
#include <QGuiApplication>
#include <algorithm>
#include <utility>

namespace mirel {

namespace {

constexpr char kObjectSelectModeProperty[] = "mirelObjectSelectMode";

// The live button held down since the last press.
TButton*& PressedButton()
{
    static TButton* pressed = nullptr;
    return pressed;
}

// Objects whose text the text tool edits on a click: they keep clicks for it.
bool KeepsClicksForText(const CBasicObj& obj)
{
    // A square seal is selected by a click; a double click edits its text.
    return (obj.IsKindOf(CTextObj::kClass) && !obj.IsKindOf(CRectSeal::kClass)) || obj.IsKindOf(CTableFrame::kClass);
}

// The text frame the text tool edits (a free frame on a page, not a header,
// footer or cell), or null: its handles and border take presses. (The view
// makes this tool current before it passes the press on.)
CTextFrame* EditedFrame(const CTableView& view)
{
    const auto* tool = dynamic_cast<const CTextTool*>(view.TextTool());
    CTextObj* obj = tool ? tool->Target().object : nullptr;
    auto* frame = obj ? DynamicCast<CTextFrame>(obj) : nullptr;
    return frame && !frame->GetParent() && frame->GetHandleCount() > 0 && frame->GetPage() ? frame : nullptr;
}

// Whether a grid point lies on the border band of an object: no more than
// three pixels from one of its edges.
bool OnBorderBand(const CTableView& view, const CBasicObj& obj, Point gridPoint)
{
    constexpr int reach = 3;
    const Rect r = obj.GetClientRect(view).Normalized();
    const Point p = gridPoint;
    if (p.x < r.left - reach || p.x > r.right + reach || p.y < r.top - reach || p.y > r.bottom + reach)
        return false;
    return std::abs(p.x - r.left) <= reach || std::abs(p.x - r.right) <= reach || std::abs(p.y - r.top) <= reach
        || std::abs(p.y - r.bottom) <= reach;
}

// A press on a handle or the border of the frame being edited ends the
// editing and selects the frame, so that the press resizes or moves it.
bool TakeEditedFrame(CTableView& view, Point gridPoint)
{
    CTextFrame* frame = EditedFrame(view);
    if (!frame || (frame->HitTest(view, gridPoint, true) <= 0 && !OnBorderBand(view, *frame, gridPoint)))
        return false;
    if (ViewTool* text = view.TextTool())
        text->Cancel(view);
    view.ClearSelection();
    view.Select(frame, false);
    return true;
}

int PageIndex(const CTableView& view, const CTablePage* page)
{
    const CWorkForm* wf = view.GetWorkForm();
    return wf && page ? wf->IndexOfPage(page) : -1;
}

// The object under a page point: the selected ones first, then the topmost
// of the page.
CBasicObj* ObjectUnder(const CTableView& view, const CTablePage* page, Point p)
{
    if (!page)
        return nullptr;
    const Rect click { p.x, p.y, p.x + 1, p.y + 1 };
    for (CBasicObj* obj : view.Selection())
        if (!obj->GetParent() && obj->GetPage() == page && page->IndexOfObject(obj) >= 0
            && obj->IntersectsRect(click, &view))
            return obj;
    return page->ObjectAt(p, &view);
}

QRect ToQRect(const Rect& r)
{
    const Rect n = r.Normalized();
    return QRect(QPoint(n.left, n.top), QPoint(n.right, n.bottom));
}

Qt::CursorShape CursorOf(HandleCursor c)
{
    switch (c) {
    case HandleCursor::SizeWE:
        return Qt::SizeHorCursor;
    case HandleCursor::SizeNS:
        return Qt::SizeVerCursor;
    case HandleCursor::SizeNWSE:
        return Qt::SizeFDiagCursor;
    case HandleCursor::SizeNESW:
        return Qt::SizeBDiagCursor;
    case HandleCursor::SizeAll:
    case HandleCursor::Move:
        return Qt::SizeAllCursor;
    case HandleCursor::Rotate:
        return Qt::OpenHandCursor;
    case HandleCursor::Cross:
        return Qt::CrossCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The selected objects on the drag's page that a move takes along.
std::vector<CBasicObj*> Movable(const CTableView& view, const CTablePage* page)
{
    std::vector<CBasicObj*> out;
    for (CBasicObj* obj : view.Selection())
        if (!obj->GetParent() && obj->GetPage() == page && page->IndexOfObject(obj) >= 0)
            out.push_back(obj);
    return out;
}

} // namespace

bool CSelectTool::ObjectSelectMode(const CTableView& view)
{
    return view.property(kObjectSelectModeProperty).toBool();
}

void CSelectTool::SetObjectSelectMode(CTableView& view, bool on)
{
    view.setProperty(kObjectSelectModeProperty, on);
}

bool CSelectTool::WantsClick(const CTableView& view, Point gridPoint) const
{
    const CTablePage* page = view.PageAt(gridPoint.x, gridPoint.y);
    if (!page)
        return false;
    const CBasicObj* current = view.Selection().size() == 1 ? view.Selection().front() : nullptr;
    if (current && current->HitTest(view, gridPoint, true) > 0)
        return true;
    if (const CTextFrame* frame = EditedFrame(view))
        if (frame->HitTest(view, gridPoint, true) > 0 || OnBorderBand(view, *frame, gridPoint))
            return true;
    const CBasicObj* hit = ObjectUnder(view, page, PagePoint(view, page, gridPoint));
    if (!hit)
        return false;
    // A live button is pressed, never edited, also while text is edited.
    if (const auto* button = DynamicCast<TButton>(hit); button && button->IsLive())
        return true;
    // A text object other than the one being edited: the click starts
    // editing it (the text tool then places the caret in it).
    if (hit->IsKindOf(CTextObj::kClass)) {
        const auto* text = dynamic_cast<const CTextTool*>(view.TextTool());
        return !text || text->Target().object != hit;
    }
    return !KeepsClicksForText(*hit);
}

QRect CSelectTool::FeedbackRect(const CTableView& view, Point now) const
{
    const DragState& d = Drag();
    QRect r;
    if (d.mode == DragState::Band) {
        const Point a = view.PageToGrid(d.down, d.page);
        const Point b = view.PageToGrid(now, d.page);
        return ToQRect({ a.x, a.y, b.x, b.y });
    }
    if (d.mode == DragState::Move) {
        const int dx = view.DocToPixels(now.x - d.down.x);
        const int dy = view.DocToPixels(now.y - d.down.y);
        for (const CBasicObj* obj : Movable(view, d.page))
            if (obj->GetLock() == 0)
                r = r.united(ToQRect(obj->GetClientRect(view).Offset(dx, dy).Inflated(4)));
        return r;
    }
    if (d.mode == DragState::Resize && view.Selection().size() == 1) {
        const CBasicObj* obj = view.Selection().front();
        const Rect moved = obj->RectWithHandleAt(d.handle, now);
        const Point a = obj->ToViewPixels(view, { moved.left, moved.top });
        const Point b = obj->ToViewPixels(view, { moved.right, moved.bottom });
        r = ToQRect({ a.x, a.y, b.x, b.y });
        // Circles and polygons outline their own figure, which may reach
        // beyond the rectangle of the handle.
        const int reach = view.DocToPixels(std::max(std::abs(now.x - d.down.x), std::abs(now.y - d.down.y))) + 8;
        r = r.united(ToQRect(obj->GetClientRect(view).Inflated(reach)));
    }
    return r;
}

void CSelectTool::DuplicateSelection(CTableView& view)
{
    std::vector<CBasicObj*> copies;
    for (CBasicObj* obj : ConfirmCopies(view, Movable(view, Drag().page))) {
        std::unique_ptr<CBasicObj> copy = obj->Clone();
        copy->SetLock(-2);
        copies.push_back(Drag().page->AddObject(std::move(copy)));
    }
    if (copies.empty())
        return;
    view.ClearSelection();
    for (CBasicObj* copy : copies)
        view.Select(copy, true);
    if (UndoManager* undo = ObjectUndo(view))
        RecordInsertion(*undo, kUndoNewAction, copies);
    MarkDocumentModified(view);
}

void CSelectTool::OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint)
{
    DragState& d = Drag();
    d.mode = DragState::None;
    CTablePage* page = view.PageAt(gridPoint.x, gridPoint.y);
    if (!page)
        return;
    const Point p = PagePoint(view, page, gridPoint);
    const bool editable = ProtectionOf(view) == 0;
    // Every press is where pasted objects go, also one the text tool takes.
    d.page = page;
    d.down = d.last = d.move = p;
    TakeEditedFrame(view, gridPoint);

    // A handle of the one selected object starts a resize.
    if (view.Selection().size() == 1) {
        CBasicObj* current = view.Selection().front();
        const int handle = current->GetPage() == page ? current->HitTest(view, gridPoint, true) : 0;
        if (handle > 0) {
            if (editable && current->GetLock() == 0) {
                d.mode = DragState::Resize;
                d.handle = handle;
            }
            CDrawTool::OnLButtonDown(view, flags, gridPoint);
            return;
        }
    }

    if (CBasicObj* hit = ObjectUnder(view, page, p)) {
        const bool shift = flags & MouseFlags::Shift;
        // A live button is pressed, not selected; it runs on release.
        if (TButton* button = LiveButtonAt(view, hit); button && !shift) {
            if (button->Press(&view, p)) {
                PressedButton() = button;
                // The host hears of the press with the button's name.
                if (ViewHost* host = view.Host())
                    host->RaiseHostEvent(HostEvent {
                        HostEventId::ButtonObjectClicked, GbkToUtf8(button->GetName()).text, 0, false, {} });
            }
            return;
        }
        if (KeepsClicksForText(*hit) && !shift && !(flags & MouseFlags::Control) && !view.IsSelected(hit)) {
            // Text boxes and tables: the click goes into their text.
            view.ClearSelection();
            if (ViewTool* text = view.TextTool()) {
                view.SetCurrentTool(text);
                auto* tool = dynamic_cast<CTextTool*>(text);
                auto* object = DynamicCast<CTextObj>(hit);
                if (tool && object && tool->Target().object != object)
                    tool->EditText(view, TextTarget { object }, 0);
                text->OnLButtonDown(view, flags, gridPoint);
            }
            return;
        }
        d.mode = editable ? DragState::Move : DragState::None;
        if (!view.IsSelected(hit)) {
            view.Select(hit, shift);
        } else if (shift) {
            view.Deselect(hit);
            d.mode = DragState::None;
        }
        CDrawTool::OnLButtonDown(view, flags, gridPoint);
        if (editable && (flags & MouseFlags::Control) && d.mode == DragState::Move)
            DuplicateSelection(view);
        return;
    }

    if (!ObjectSelectMode(view)) {
        // Empty paper: the text tool takes the click (caret placement).
        view.ClearSelection();
        if (ViewTool* text = view.TextTool()) {
            view.SetCurrentTool(text);
            text->OnLButtonDown(view, flags, gridPoint);
        }
        return;
    }
    if (!(flags & MouseFlags::Shift))
        view.ClearSelection();
    CDrawTool::OnLButtonDown(view, flags, gridPoint);
    d.mode = DragState::Band;
}

bool CSelectTool::OnRButtonDown(CTableView& view, unsigned flags, Point gridPoint)
{
    CTablePage* page = view.PageAt(gridPoint.x, gridPoint.y);
    if (!page)
        return false;
    if (TakeEditedFrame(view, gridPoint))
        return true;
    if (EditedFrame(view) && EditedFrame(view)->GetClientRect(view).Normalized().Contains(gridPoint))
        return false; // inside the text being edited: the text's menu
    const Point p = PagePoint(view, page, gridPoint);
    CBasicObj* hit = ObjectUnder(view, page, p);
    if (hit && hit->IsKindOf(CTableFrame::kClass) && !OnBorderBand(view, *hit, gridPoint))
        if (ViewTool* cells = TableToolOf(view); cells && cells->OnRButtonDown(view, flags, gridPoint))
            return false; // a cell: the menu of the table's cells
    if (hit && view.IsSelected(hit))
        return view.Selection().size() == 1 && OnBorderBand(view, *hit, gridPoint);
    view.ClearSelection();
    if (!hit || hit->IsKindOf(CTableFrame::kClass))
        return false; // paper, body text and tables keep their own state
    if (ViewTool* text = view.TextTool(); text && view.TextToolActive())
        text->Cancel(view);
    view.Select(hit, false);
    return OnBorderBand(view, *hit, gridPoint);
}

void CSelectTool::OnMouseMove(CTableView& view, unsigned flags, Point gridPoint)
{
    DragState& d = Drag();
    if (!(flags & MouseFlags::LeftButton) || !d.dragging) {
        // Hovering: a handle shows its cursor, an unlocked object the move cursor.
        Qt::CursorShape shape = Qt::ArrowCursor;
        CTablePage* page = view.PageAt(gridPoint.x, gridPoint.y);
        if (view.Selection().size() == 1) {
            const CBasicObj* current = view.Selection().front();
            const int handle = current->HitTest(view, gridPoint, true);
            if (handle > 0 && current->GetLock() == 0)
                shape = CursorOf(current->GetHandleCursor(handle));
        }
        if (shape == Qt::ArrowCursor && page) {
            const CBasicObj* hit = ObjectUnder(view, page, PagePoint(view, page, gridPoint));
            if (hit && hit->GetLock() == 0 && !KeepsClicksForText(*hit))
                shape = Qt::SizeAllCursor;
        }
        view.setCursor(shape);
        return;
    }
    CDrawTool::OnMouseMove(view, flags, gridPoint);
    if (d.mode == DragState::None)
        return;
    if (d.mode == DragState::Move)
        view.setCursor((flags & MouseFlags::Control) ? Qt::DragCopyCursor : Qt::SizeAllCursor);
    else if (d.mode == DragState::Resize && view.Selection().size() == 1)
        view.setCursor(CursorOf(view.Selection().front()->GetHandleCursor(d.handle)));
    ShowFeedback(view, FeedbackRect(view, d.move));
}

void CSelectTool::DrawFeedback(CTableView& view, Surface& dc)
{
    const DragState& d = Drag();
    if (!d.dragging || !d.page)
        return;
    switch (d.mode) {
    case DragState::Band: {
        const Point a = view.PageToGrid(d.down, d.page);
        const Point b = view.PageToGrid(d.move, d.page);
        const RasterOp rop = dc.setRasterOp(RasterOp::Invert);
        const Pen pen = dc.setPen(Pen { LineStyle::Dot, 1, 0 });
        const Brush brush = dc.setBrush(Brush::hollow());
        dc.rectangle(Box { a.x, a.y, b.x, b.y }.normalized());
        dc.setBrush(brush);
        dc.setPen(pen);
        dc.setRasterOp(rop);
        break;
    }
    case DragState::Move:
        if (d.move.x == d.down.x && d.move.y == d.down.y)
            break;
        for (const CBasicObj* obj : Movable(view, d.page))
            if (obj->GetLock() == 0)
                obj->DrawMoveFeedback(view, dc, d.move.x - d.down.x, d.move.y - d.down.y);
        break;
    case DragState::Resize:
        if (view.Selection().size() == 1 && (d.move.x != d.down.x || d.move.y != d.down.y))
            view.Selection().front()->DrawResizeFeedback(view, dc, d.handle, d.move);
        break;
    default:
        break;
    }
}

void CSelectTool::OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint)
{
    if (TButton* button = std::exchange(PressedButton(), nullptr)) {
        ViewCommandHost host(view);
        button->Release(&view, host);
        return;
    }
    DragState& d = Drag();
    if (!d.dragging || !d.page) {
        CDrawTool::OnLButtonUp(view, flags, gridPoint);
        return;
    }
    const Point p = PagePoint(view, d.page, gridPoint);
    UndoManager* undo = ObjectUndo(view);
    switch (d.mode) {
    case DragState::Band: {
        const Rect band = Rect { d.down.x, d.down.y, p.x, p.y }.Normalized();
        const bool alt = QGuiApplication::keyboardModifiers() & Qt::AltModifier;
        const bool belowToo = alt || Profile::Application().AltSel() == 0;
        for (const auto& obj : d.page->Objects())
            if ((obj->IsAboveText() || belowToo) && obj->IntersectsRect(band, &view))
                view.Select(obj.get(), true);
        SetObjectSelectMode(view, false);
        break;
    }
    case DragState::Move: {
        if (p.x == d.down.x && p.y == d.down.y)
            break;
        std::vector<CBasicObj*> moving = Movable(view, d.page);
        CTablePage* target = view.PageAt(gridPoint.x, gridPoint.y);
        if (target && target != d.page) {
            // Dropped on another page: the objects go there, moved by the
            // distance measured on the new page.
            const Point q = PagePoint(view, target, gridPoint);
            const int dx = q.x - d.down.x;
            const int dy = q.y - d.down.y;
            std::vector<CBasicObj*> moved;
            TextReflow reflow;
            for (CBasicObj* obj : moving) {
                if (obj->GetLock() != 0)
                    continue;
                obj->Invalidate(&view);
                reflow.Note(*obj, d.page);
                target->AddObject(d.page->TakeObject(obj));
                obj->MoveBy(&view, dx, dy);
                reflow.Note(*obj);
                moved.push_back(obj);
            }
            reflow.Run(&view);
            if (!moved.empty()) {
                view.SetCurrentPage(target, true);
                if (undo)
                    RecordMove(*undo, kUndoNewAction, moved, dx, dy, PageIndex(view, d.page), PageIndex(view, target));
                MarkDocumentModified(view);
            }
            break;
        }
        const int dx = p.x - d.down.x;
        const int dy = p.y - d.down.y;
        std::vector<CBasicObj*> moved;
        TextReflow reflow;
        for (CBasicObj* obj : moving)
            if (obj->MoveBy(&view, dx, dy)) { // refuses locked objects and read-only documents
                moved.push_back(obj);
                reflow.Note(*obj);
            }
        reflow.Run(&view);
        if (!moved.empty()) {
            const int index = PageIndex(view, d.page);
            if (undo)
                RecordMove(*undo, kUndoNewAction, moved, dx, dy, index, index);
            MarkDocumentModified(view);
        }
        break;
    }
    case DragState::Resize: {
        if (view.Selection().size() != 1 || (p.x == d.down.x && p.y == d.down.y))
            break;
        CBasicObj* obj = view.Selection().front();
        if (obj->GetLock() != 0 || ProtectionOf(view) != 0)
            break;
        std::vector<std::unique_ptr<CBasicObj>> before;
        before.push_back(obj->Clone());
        if (!obj->MoveHandleTo(d.handle, p, &view))
            break;
        TextReflow reflow;
        reflow.Note(*obj);
        reflow.Run(&view);
        if (undo)
            RecordSnapshot(*undo, kUndoNewAction, { obj }, std::move(before));
        MarkDocumentModified(view);
        break;
    }
    default:
        break;
    }
    CDrawTool::OnLButtonUp(view, flags, gridPoint);
}

void CSelectTool::OnLButtonDblClk(CTableView& view, unsigned flags, Point gridPoint)
{
    CTablePage* page = view.PageAt(gridPoint.x, gridPoint.y);
    if (!page)
        return;
    const Point p = PagePoint(view, page, gridPoint);
    if (flags & MouseFlags::Shift) {
        if (CBasicObj* hit = ObjectUnder(view, page, p))
            view.Deselect(hit);
        return;
    }
    if (OpenSealOnDoubleClick(view, ObjectUnder(view, page, p), gridPoint))
        return;
    // A rotated character is edited through its entry.
    if (auto* rotated = DynamicCast<CRotateChar>(ObjectUnder(view, page, p))) {
        EditRotateChar(view, *rotated);
        return;
    }
    if (view.Selection().empty()) {
        // Nothing selected: the text under the click takes it.
        if (ViewTool* text = view.TextTool()) {
            view.SetCurrentTool(text);
            text->OnLButtonDblClk(view, flags, gridPoint);
        }
    }
}

bool CSelectTool::OnKeyDown(CTableView& view, int key, unsigned)
{
    int dx = 0;
    int dy = 0;
    const int step = Profile::Application().MoveStep();
    switch (key) {
    case vk::Left:
        dx = -step;
        break;
    case vk::Right:
        dx = step;
        break;
    case vk::Up:
        dy = -step;
        break;
    case vk::Down:
        dy = step;
        break;
    default:
        return false;
    }
    if (view.Selection().empty())
        return false;
    MoveSelection(view, dx, dy);
    return true;
}

void CSelectTool::MoveSelection(CTableView& view, int dx, int dy)
{
    std::vector<CBasicObj*> moved;
    TextReflow reflow;
    for (CBasicObj* obj : view.Selection())
        if (obj->MoveBy(&view, dx, dy)) { // refuses locked objects and read-only documents
            moved.push_back(obj);
            reflow.Note(*obj);
        }
    if (moved.empty())
        return;
    // The page flows its text around the objects where they stand now.
    reflow.Run(&view);
    if (UndoManager* undo = ObjectUndo(view)) {
        const int page = PageIndex(view, moved.front()->GetTopPage());
        RecordMove(*undo, kUndoNewAction, moved, dx, dy, page, page);
    }
    MarkDocumentModified(view);
    view.EnsureVisible();
}

} // namespace mirel
