// The common behaviour of the mouse tools, the tool list and the objects
// the creation kinds draw.
#include "graphics/circle.h"
#include "graphics/draw_rect.h"
#include "graphics/groups.h"
#include "graphics/line_shapes.h"
#include "graphics/poly_line.h"
#include "graphics/rectangle.h"
#include "graphics/regular_polygon.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "text/text_edit.h"
#include "text/text_frame.h"
#include "view/page/work_form_view.h"
#include "view/tools/draw_tools.h"
#include "view/tools/rotate_char_tool.h"
#include "view/undo/undo_manager.h"

#include <algorithm>
#include <array>

namespace mirel {

namespace {

// The kind last chosen. Reset to Select when a tool finishes, cancels or is Reset.
int g_currentKind = ToolKind::Select;
// Starts at 5; SetRegularPolygonSides keeps it within 3..100.
int g_polygonSides = 5;

} // namespace

DragState& CDrawTool::Drag()
{
    // One drag state for every tool and every view.
    static DragState state;
    return state;
}

void CDrawTool::Reset()
{
    // Reassigns the whole struct, dropping the page pointer and the feedback rectangle too.
    Drag() = DragState {};
    g_currentKind = ToolKind::Select;
}

Point CDrawTool::PagePoint(const CTableView& view, const CTablePage* page, Point gridPoint)
{
    const Point origin = view.PageOrigin(page);
    // Subtracts the page's pixel origin, then converts to document units. For example, grid
    // (150,80) with origin (50,30) gives PixelsToDoc(100), PixelsToDoc(50).
    return { view.PixelsToDoc(gridPoint.x - origin.x), view.PixelsToDoc(gridPoint.y - origin.y) };
}

void CDrawTool::ShowFeedback(CTableView& view, const QRect& now)
{
    DragState& d = Drag();
    // Repaints the union of the old and new rectangles with a margin of 2 left and top and 3 right
    // and bottom. Both empty means no repaint. now is stored so that the next call erases it.
    const QRect both = d.shown.united(now);
    if (!both.isEmpty())
        view.InvalidatePixels({ both.left() - 2, both.top() - 2, both.right() + 3, both.bottom() + 3 });
    d.shown = now;
}

void CDrawTool::SelectToolCurrent(CTableView& view)
{
    g_currentKind = ToolKind::Select;
    view.SetCurrentTool(ToolByKind(ToolKind::Select));
}

void CDrawTool::OnLButtonDown(CTableView& view, unsigned, Point gridPoint)
{
    DragState& d = Drag();
    d.dragging = true;
    // Falls back to the current page when the press is between pages, so units are still relative
    // to a page.
    d.page = view.PageAt(gridPoint.x, gridPoint.y);
    if (!d.page)
        d.page = view.GetCurrentPage();
    // down, last and move all start at the press point.
    d.down = d.last = d.move = PagePoint(view, d.page, gridPoint);
    d.shown = {};
}

void CDrawTool::OnMouseMove(CTableView& view, unsigned flags, Point gridPoint)
{
    DragState& d = Drag();
    // Ignored without the left button or outside a drag.
    if (!(flags & MouseFlags::LeftButton) || !d.dragging)
        return;
    d.move = PagePoint(view, d.page, gridPoint);
}

void CDrawTool::OnLButtonUp(CTableView& view, unsigned, Point gridPoint)
{
    DragState& d = Drag();
    // down becomes the release point, so a tool comparing release with press must read down before
    // calling this.
    if (d.page)
        d.down = PagePoint(view, d.page, gridPoint);
    d.dragging = false;
    d.mode = DragState::None;
    ShowFeedback(view, {});
    // Every creation tool draws one object; then the selection tool returns.
    SelectToolCurrent(view);
}

void CDrawTool::Cancel(CTableView& view)
{
    DragState& d = Drag();
    ShowFeedback(view, {});
    d.dragging = false;
    d.mode = DragState::None;
    // Resets the kind but, unlike OnLButtonUp, does not switch the view's tool.
    g_currentKind = ToolKind::Select;
}

CDrawTool* ToolByKind(int kind)
{
    // Static tools are built on the first call and shared. Select and RotateChar are matched
    // first, then the 16 rectangle tools and 3 polyline tools are searched; any other kind gives
    // null.
    static CSelectTool select;
    static std::array<CRectTool, 16> rects { CRectTool(ToolKind::Line), CRectTool(ToolKind::Rectangle),
        CRectTool(ToolKind::RoundRect), CRectTool(ToolKind::Ellipse), CRectTool(ToolKind::Circle),
        CRectTool(ToolKind::RegularPolygon), CRectTool(ToolKind::Cross), CRectTool(ToolKind::Star5),
        CRectTool(ToolKind::Star4), CRectTool(ToolKind::Cylinder), CRectTool(ToolKind::Cube), CRectTool(ToolKind::Cone),
        CRectTool(ToolKind::Pyramid), CRectTool(ToolKind::TextBox), CRectTool(ToolKind::CircledText),
        CRectTool(ToolKind::Button) };
    static std::array<CPolyLineTool, 3> polys { CPolyLineTool(ToolKind::PolyLine), CPolyLineTool(ToolKind::Polygon),
        CPolyLineTool(ToolKind::Curve) };
    static CRotateCharTool rotateChar;
    if (kind == ToolKind::Select)
        return &select;
    if (kind == ToolKind::RotateChar)
        return &rotateChar;
    for (CRectTool& t : rects)
        if (t.Kind() == kind)
            return &t;
    for (CPolyLineTool& t : polys)
        if (t.Kind() == kind)
            return &t;
    return nullptr;
}

int ProtectionOf(const CTableView& view)
{
    const CMirelData* doc = view.GetDocumentData();
    // A view without document data reads as protection 1.
    return doc ? doc->GetProtectType() : 1;
}

UndoManager* ObjectUndo(const CTableView& view)
{
    // Null when the view's undo stack is not an UndoManager.
    return dynamic_cast<UndoManager*>(view.UndoStack());
}

void MarkDocumentModified(const CTableView& view)
{
    if (CMirelData* doc = view.GetDocumentData())
        doc->SetModified(true);
}

int CurrentToolKind()
{
    return g_currentKind;
}

void SetCurrentToolKind(int kind)
{
    g_currentKind = kind;
}

int RegularPolygonSides()
{
    return g_polygonSides;
}

void SetRegularPolygonSides(int sides)
{
    // Clamped, for example 2 becomes 3 and 150 becomes 100.
    g_polygonSides = std::clamp(sides, 3, 100);
}

std::unique_ptr<CBasicObj> CreateObjectOfKind(int kind)
{
    switch (kind) {
    case ToolKind::Line:
        return std::make_unique<CArrowLine>();
    case ToolKind::Rectangle:
        return std::make_unique<CRectangle>();
    case ToolKind::Circle:
        return std::make_unique<CCircle>();
    case ToolKind::RegularPolygon: {
        auto polygon = std::make_unique<COutCirPoly>();
        // The side count is read once, when the polygon is created.
        polygon->SetSides(g_polygonSides);
        return polygon;
    }
    case ToolKind::TextBox:
        return std::make_unique<CTextFrame>();
    case ToolKind::Button: {
        // A button starts unlocked (its caption is typed at once), with a
        // centred caption.
        auto button = std::make_unique<TButton>();
        ParagraphAttributes p = button->DefaultParagraph();
        p.alignment = 1;
        button->SetDefaultParagraph(p);
        button->ResetContent(button->TypingAttributes());
        button->SetNeedsLayout(true);
        return button;
    }
    case ToolKind::CircledText: {
        // A circled character: a round frame holding "1".
        auto frame = std::make_unique<CTextFrame>();
        // The string has length 2 and holds "1" plus a zero byte; the two-argument constructor
        // keeps the zero that a plain literal would drop.
        InsertCells(*frame, {}, std::string("1\0", 2), frame->TypingAttributes());
        frame->SetFrameShape(nullptr, CTextFrame::kCircle);
        frame->SetNeedsLayout(true);
        return frame;
    }
    case ToolKind::PolyLine:
    case ToolKind::Polygon:
    case ToolKind::Curve: {
        auto line = std::make_unique<CPolyLine>();
        // PolyLine, Polygon and Curve map to line kinds 0, 1 and 2.
        line->SetKind(kind == ToolKind::PolyLine ? 0 : kind == ToolKind::Polygon ? 1 : 2);
        return line;
    }
    default:
        break;
    }
    // The figures in a rectangle, by their shape type.
    static constexpr std::pair<int, int> kFigures[] = {
        { ToolKind::RoundRect, CDrawRect::RoundRect },
        { ToolKind::Ellipse, CDrawRect::Ellipse },
        { ToolKind::Cross, CDrawRect::Cross },
        { ToolKind::Star5, CDrawRect::Star5 },
        { ToolKind::Star4, CDrawRect::Star4 },
        { ToolKind::Cylinder, CDrawRect::Cylinder },
        { ToolKind::Cube, CDrawRect::Cube },
        { ToolKind::Cone, CDrawRect::Cone },
        { ToolKind::Pyramid, CDrawRect::Pyramid },
    };
    // Kinds in neither the switch nor this table, for example Select and RotateChar, give null.
    for (const auto& [k, shape] : kFigures)
        if (k == kind)
            return std::make_unique<CDrawRect>(shape);
    return nullptr;
}

} // namespace mirel
