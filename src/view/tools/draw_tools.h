#pragma once
// The mouse tools that act on objects: the selection tool (pick, move,
// copy with Control, resize by handles, rubber band), the creation tool
// that spans a new shape by dragging, and the polyline tool that collects
// points until a double click. They are single instances shared by every
// view, found by their kind; the drag state is shared too, since only one
// drag can happen at a time. Points reach them as grid pixels; they work in
// document units relative to the page the drag started on.
#include "model/geometry.h"
#include "view/page/view_hooks.h"

#include <QRect>

class CBasicObj;
class CTablePage;
class CPolyLine;

namespace mirel {

// Tool kinds: 0 selection; the creation kinds name what they draw.
namespace ToolKind {
inline constexpr int Select = 0;
inline constexpr int Line = 1;
inline constexpr int Rectangle = 2;
inline constexpr int RoundRect = 3;
inline constexpr int Ellipse = 4;
inline constexpr int TextBox = 8;
inline constexpr int Button = 10;
inline constexpr int CircledText = 12;
inline constexpr int Circle = 11;
inline constexpr int PolyLine = 13;
inline constexpr int Polygon = 14;
inline constexpr int Curve = 15;
inline constexpr int RegularPolygon = 16;
inline constexpr int Cross = 17;
inline constexpr int Star5 = 18;
inline constexpr int Star4 = 19;
inline constexpr int Cylinder = 20;
inline constexpr int Cube = 21;
inline constexpr int Cone = 22;
inline constexpr int Pyramid = 23;
inline constexpr int RotateChar = 24;
} // namespace ToolKind

// One drag, from button down to button up.
struct DragState {
    enum Mode { None = 0, Band = 1, Move = 2, Resize = 3 };
    CTablePage* page = nullptr; // the page the drag started on
    Point down; // page units
    Point last;
    Point move;
    bool dragging = false;
    int mode = None;
    int handle = 0;
    QRect shown; // the grid pixels the feedback covers now
};

class CDrawTool : public ViewTool {
public:
    explicit CDrawTool(int kind)
        : kind_(kind)
    {
    }
    int Kind() const { return kind_; }

    void OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnMouseMove(CTableView& view, unsigned flags, Point gridPoint) override;
    void Cancel(CTableView& view) override;

    static DragState& Drag();
    // Every drag variable and the chosen kind back to their start.
    static void Reset();

    // A grid point in units of the page (as if it lay on that page).
    static Point PagePoint(const CTableView& view, const CTablePage* page, Point gridPoint);

protected:
    // Repaints what the feedback covered and what it covers now.
    static void ShowFeedback(CTableView& view, const QRect& now);
    // Back to the selection tool.
    static void SelectToolCurrent(CTableView& view);

    int kind_;
};

class CSelectTool : public CDrawTool {
public:
    CSelectTool()
        : CDrawTool(ToolKind::Select)
    {
    }
    void OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnMouseMove(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnLButtonDblClk(CTableView& view, unsigned flags, Point gridPoint) override;
    bool OnRButtonDown(CTableView& view, unsigned flags, Point gridPoint) override;
    bool WantsClick(const CTableView& view, Point gridPoint) const override;
    bool OnKeyDown(CTableView& view, int key, unsigned flags) override;
    void DrawFeedback(CTableView& view, Surface& dc) override;

    // Moves the selection by (dx, dy) units as one undo step (the arrow keys).
    static void MoveSelection(CTableView& view, int dx, int dy);
    // Whether a rubber band starts on empty paper (object selection mode).
    static bool ObjectSelectMode(const CTableView& view);
    static void SetObjectSelectMode(CTableView& view, bool on);

private:
    // The feedback rectangle of the drag at `now` (page units).
    QRect FeedbackRect(const CTableView& view, Point now) const;
    void DuplicateSelection(CTableView& view);
};

class CRectTool : public CDrawTool {
public:
    using CDrawTool::CDrawTool;
    void OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnMouseMove(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint) override;
    void Cancel(CTableView& view) override;

private:
    // Gives the new object the geometry of a drag from `down` to `now`.
    void Span(CTableView& view, Point now);
    CBasicObj* creating_ = nullptr;
};

class CPolyLineTool : public CDrawTool {
public:
    using CDrawTool::CDrawTool;
    void OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnMouseMove(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnLButtonDblClk(CTableView& view, unsigned flags, Point gridPoint) override;
    void Cancel(CTableView& view) override;
    // The line being built (null when none).
    CPolyLine* Building() const { return building_; }

private:
    void Finish(CTableView& view, bool dropTrailing);
    CPolyLine* building_ = nullptr;
};

// The registered tool of a kind (null for none) and the kind the last tool
// command chose.
CDrawTool* ToolByKind(int kind);
int CurrentToolKind();
void SetCurrentToolKind(int kind);

// The document's protection (0 none, 1 read-only, 2 fill-in form; 1
// without a document), the view's undo manager, and marking the document
// modified: what every object command asks.
int ProtectionOf(const CTableView& view);
class UndoManager;
UndoManager* ObjectUndo(const CTableView& view);
void MarkDocumentModified(const CTableView& view);

// A new object for a creation kind, with the defaults of a drawn shape;
// null for a kind that draws none.
std::unique_ptr<CBasicObj> CreateObjectOfKind(int kind);
// The number of sides new regular polygons get (3 ... 100, initially 5).
int RegularPolygonSides();
void SetRegularPolygonSides(int sides);

} // namespace mirel
