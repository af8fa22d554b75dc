// The creation tools: a shape spanned by one drag, and the polyline built
// click by click.
#include "graphics/centred_shape.h"
#include "graphics/poly_line.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "text/text_layout.h"
#include "text/text_obj.h"
#include "view/page/work_form_view.h"
#include "view/text/text_tool.h"
#include "view/tools/draw_tools.h"
#include "view/undo/object_actions.h"
#include "view/undo/undo_manager.h"

#include <cmath>

namespace mirel {

namespace {

// Records an undo step only when the view has an UndoManager, but always marks the document
// modified.
void RecordNew(CTableView& view, CBasicObj* obj)
{
    if (UndoManager* undo = ObjectUndo(view))
        RecordInsertion(*undo, kUndoNewAction, { obj });
    MarkDocumentModified(view);
}

// Takes an unfinished object off its page and deletes it.
void Discard(CTableView& view, CBasicObj* obj)
{
    // Deselected and invalidated before TakeObject, since TakeObject deletes it and no selection
    // may keep pointing at it.
    view.Deselect(obj);
    obj->Invalidate(&view);
    if (CTablePage* page = obj->GetPage())
        page->TakeObject(obj); // deleted here
}

int Distance(Point a, Point b)
{
    // Computed in double so large coordinate differences cannot overflow, and capped at 1e9 before
    // the int cast. For example, (0,0) to (3,4) gives 5.
    const double d = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    return static_cast<int>(std::min(d, 1e9));
}

} // namespace

// ---------------------------------------------------------------- shapes

void CRectTool::OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint)
{
    // One creation at a time: a press while creating_ is set does nothing.
    if (ProtectionOf(view) != 0 || creating_)
        return;
    std::unique_ptr<CBasicObj> obj = CreateObjectOfKind(kind_);
    CTablePage* page = view.PageAt(gridPoint.x, gridPoint.y);
    // A kind that makes no object, or a press off every page, returns before the base drag starts.
    if (!obj || !page)
        return;
    // The base handler sets Drag().page and Drag().down in page units, which Span reads.
    CDrawTool::OnLButtonDown(view, flags, gridPoint);
    DragState& d = Drag();
    d.mode = DragState::Resize;
    d.handle = 5;
    creating_ = page->AddObject(std::move(obj));
    // Spanning at the press point gives a zero-size start; a centred shape gets radius 1 through
    // the max.
    Span(view, d.down);
    view.Select(creating_, false);
}

void CRectTool::Span(CTableView& view, Point now)
{
    const Point down = Drag().down;
    // Invalidated before and after the change, so both the old and the new area repaint.
    creating_->Invalidate(&view);
    if (auto* centred = dynamic_cast<CentredShape*>(creating_)) {
        // Circles and regular polygons grow from the press point outwards.
        centred->SetCircle(down, std::max(1, Distance(down, now)));
    } else {
        // A line keeps its direction; figures take the normalised rectangle.
        creating_->SetRect(Rect { down.x, down.y, now.x, now.y });
    }
    creating_->Invalidate(&view);
}

void CRectTool::OnMouseMove(CTableView& view, unsigned flags, Point gridPoint)
{
    view.setCursor(Qt::CrossCursor);
    // A move without the left button only sets the cursor.
    if (!creating_ || !(flags & MouseFlags::LeftButton))
        return;
    CDrawTool::OnMouseMove(view, flags, gridPoint);
    Span(view, Drag().move);
}

void CRectTool::OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint)
{
    CBasicObj* obj = creating_;
    // Cleared at once so the tool never stays in creation after the release. It is set again
    // briefly below only because Span works on creating_.
    creating_ = nullptr;
    if (!obj) {
        CDrawTool::OnLButtonUp(view, flags, gridPoint);
        return;
    }
    const DragState& d = Drag();
    const Point p = PagePoint(view, d.page, gridPoint);
    // Must run before the base OnLButtonUp, which overwrites d.down with the release point. Press
    // and release on the same unit count as a click.
    if (p.x == d.down.x && p.y == d.down.y) {
        // A click without a drag creates nothing.
        Discard(view, obj);
        view.ClearSelection();
    } else {
        creating_ = obj;
        Span(view, p);
        creating_ = nullptr;
        view.Select(obj, false);
        RecordNew(view, obj);
        // A new text box or circled character is typed into at once.
        if (auto* text = DynamicCast<CTextObj>(obj)) {
            CDrawTool::OnLButtonUp(view, flags, gridPoint);
            view.ClearSelection();
            LayoutText(*text, &view);
            // Only when the view's text tool is a CTextTool; otherwise the select tool stays
            // current.
            if (auto* tool = dynamic_cast<CTextTool*>(view.TextTool())) {
                view.SetCurrentTool(tool);
                tool->EditText(view, TextTarget { text }, text->TextLength());
            }
            return;
        }
    }
    CDrawTool::OnLButtonUp(view, flags, gridPoint);
}

void CRectTool::Cancel(CTableView& view)
{
    // Cancelling mid-drag deletes the half-made object.
    if (creating_)
        Discard(view, creating_);
    creating_ = nullptr;
    CDrawTool::Cancel(view);
}

// ---------------------------------------------------------------- polylines

void CPolyLineTool::OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint)
{
    if (ProtectionOf(view) != 0)
        return;
    DragState& d = Drag();
    // The first click creates the line with two points: the press point and a moving end one unit
    // to the right, which OnMouseMove keeps under the pointer.
    if (!building_) {
        CTablePage* page = view.PageAt(gridPoint.x, gridPoint.y);
        std::unique_ptr<CBasicObj> obj = CreateObjectOfKind(kind_);
        if (!page || !obj)
            return;
        CDrawTool::OnLButtonDown(view, flags, gridPoint);
        building_ = static_cast<CPolyLine*>(page->AddObject(std::move(obj)));
        building_->AddPoint(d.down);
        building_->AddPoint({ d.down.x + 1, d.down.y });
        view.Select(building_, false);
        d.mode = DragState::Resize;
        // The handle is the point count, 2 after the first click, so it numbers the moving end.
        d.handle = building_->PointCount();
        building_->Invalidate(&view);
        return;
    }
    const Point p = PagePoint(view, d.page, gridPoint);
    // A click on the first point closes the line.
    Point first = building_->GetPoint(0);
    const Point firstPixel = building_->ToViewPixels(view, first);
    // Compared in view pixels with a tolerance of 3 on each axis, so the closing click need not
    // hit the exact unit.
    if (std::abs(firstPixel.x - gridPoint.x) <= 3 && std::abs(firstPixel.y - gridPoint.y) <= 3) {
        // true drops the moving end, so the line ends on its last fixed point.
        Finish(view, true);
        return;
    }
    building_->Invalidate(&view);
    // The click fixes the moving end at p and appends a new end one unit to the right. The handle
    // follows only when AddPoint succeeds.
    building_->SetPoint(building_->PointCount() - 1, p);
    if (building_->AddPoint({ p.x + 1, p.y }))
        d.handle = building_->PointCount();
    building_->Invalidate(&view);
}

void CPolyLineTool::OnMouseMove(CTableView& view, unsigned flags, Point gridPoint)
{
    view.setCursor(Qt::CrossCursor);
    if (!building_)
        return;
    const Point p = PagePoint(view, Drag().page, gridPoint);
    building_->Invalidate(&view);
    building_->SetPoint(building_->PointCount() - 1, p);
    building_->Invalidate(&view);
}

// Does not call the base handler, so the shared drag state and this tool stay active between
// clicks until Finish.
void CPolyLineTool::OnLButtonUp(CTableView&, unsigned, Point)
{
    // The line goes on until a double click or a click on its first point.
}

void CPolyLineTool::OnLButtonDblClk(CTableView& view, unsigned, Point)
{
    // The moving end is dropped only when more than two points exist; with just the starting two,
    // Finish keeps both.
    if (building_)
        Finish(view, building_->PointCount() > 2);
}

void CPolyLineTool::Finish(CTableView& view, bool dropTrailing)
{
    CPolyLine* line = building_;
    building_ = nullptr;
    line->Invalidate(&view);
    if (dropTrailing)
        line->RemoveLastPoint();
    // With fewer than two points there is no line: it is deleted instead of recorded.
    if (line->PointCount() < 2) {
        Discard(view, line);
        view.ClearSelection();
    } else {
        line->Invalidate(&view);
        view.Select(line, false);
        RecordNew(view, line);
    }
    DragState& d = Drag();
    d.dragging = false;
    d.mode = DragState::None;
    // Ends like the base OnLButtonUp: the drag is cleared and the select tool becomes current.
    SelectToolCurrent(view);
}

void CPolyLineTool::Cancel(CTableView& view)
{
    // Cancelling deletes the unfinished line from its page.
    if (building_)
        Discard(view, building_);
    building_ = nullptr;
    CDrawTool::Cancel(view);
}

} // namespace mirel
