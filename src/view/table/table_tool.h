#pragma once
// CTableTool: the mouse and keys inside tables. One per view. A press on a
// table makes the cell under it current and selected and hands the press to
// the text tool, which edits that cell's text (caret, selection, typing, the
// input method, the clipboard, undo) as it edits any text object. Dragging
// from one cell into another selects the cells the rectangle touches;
// Shift+click adds or removes a cell. While a cell is edited the text tool
// is current and this tool sees its keys first (Tab, Enter, Esc and the
// arrows at the edges of the text); while cells are only selected this tool
// is current: the arrows, Tab, Home and End move the current cell, Enter or
// typing starts editing it, Shift with the arrows extends the selection.
//
// Leaving a cell whose text was edited gives its display format the new
// text (one undo step of its own). The host hears of named cells: one
// becoming current (event 12) and its editing ending (event 9).
#include "model/geometry.h"
#include "table/table_classes.h"
#include "view/page/view_hooks.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <utility>

class CTableCell;
class CTableFrame;
class CTableView;
class CTextTool;
class CTextObj;

namespace mirel {

class CTableTool : public ViewTool {
public:
    // --- ViewTool ---
    bool WantsClick(const CTableView& view, Point gridPoint) const override;
    void OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnMouseMove(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint) override;
    void OnLButtonDblClk(CTableView& view, unsigned flags, Point gridPoint) override;
    // A right press on a cell: a cell outside the selection becomes the
    // current and only selected one, for the menu that follows (a cell
    // being edited keeps its text selection). True when a cell was hit.
    bool OnRButtonDown(CTableView& view, unsigned flags, Point gridPoint) override;
    bool OnKeyDown(CTableView& view, int key, unsigned flags) override;
    // Typing into a selected cell starts editing it, the caret after its text.
    bool TakesText() const override { return true; }
    void TypeText(CTableView& view, const QString& text) override;
    void SetPreedit(CTableView& view, const QString& text, int cursor) override;
    void Cancel(CTableView& view) override;
    // While a row or column line is dragged: a dotted line across the view
    // where the line would go.
    void DrawFeedback(CTableView& view, Surface& dc) override;

    // --- the table ---
    // The table whose cells are selected (null when none, or when it is no
    // longer on a page of the view's work form).
    CTableFrame* Table(const CTableView& view) const;
    // The cell whose text the text tool edits (null when none).
    CTableCell* EditingCell(const CTableView& view) const;
    // Makes the table the view's selected and active object with `cell`
    // current and selected.
    void SelectCell(CTableView& view, CTableFrame& table, CTableCell* cell);
    // Edits the text of the current cell with the caret at `caret` (-1: the
    // end); false when the cell may not be edited (locked, protected).
    bool EditCurrentCell(CTableView& view, int caret);
    // Ends the editing of a cell: the text tool returns to the body text,
    // the cell's format takes its new text; this tool stays current.
    void FinishEditing(CTableView& view);
    // Leaves the table: no cell selected, the table deselected.
    void LeaveTable(CTableView& view);
    // Moves the current cell (the keys); Tab appends a row from the last
    // cell of a table that is not locked.
    enum class Move { Next, Previous, Below, Above, RowStart, RowEnd, NextOrAppend };
    void MoveCurrent(CTableView& view, Move move);
    // Shift with an arrow: the selection grows or shrinks by one grid step
    // from the current cell, which stays.
    void ExtendSelection(CTableView& view, int dRow, int dColumn);
    // Called when the text tool stops editing a cell (its leave hook).
    // The object is only compared: it may be gone.
    void TextLeft(CTableView& view, const CTextObj* left);
    // The keys while the text tool edits a cell (its key filter).
    bool FilterKey(CTableView& view, int key, unsigned flags);

    // The topmost table under a grid point on a page of the view, and the
    // point within it in document units.
    CTableFrame* TableAt(const CTableView& view, Point gridPoint, Point* inTable) const;

    // Whether the user may type into the cell: not locked, not a control
    // cell, not a formula cell of a fill-in form, the document not
    // read-only.
    bool MayEdit(const CTableView& view, const CTableCell& cell) const;

private:
    // Tells the host when a named cell became the current one (event 12).
    void TellCurrent(CTableView& view, const CTableFrame& table, const CTableCell* before) const;
    void Repaint(CTableView& view) const;
    // The row or column line under a press that may be dragged (kind 0
    // when none); with Shift a line of the current cell, for moving only
    // that cell's piece of it.
    TableLineHit DraggableLine(const CTableView& view, const CTableFrame& table, Point at, bool shift = false) const;
    // The release of a line drag: the row or column before the line takes
    // the offset (refused below the minimum sizes). A piece of a line (a
    // Shift drag) moves alone when the cells on its two sides allow it,
    // else the whole line moves.
    void FinishLineDrag(CTableView& view, const TableLineHit& drag, Point gridPoint);
    // Where the pointer of a line drag may go (table units, from the press
    // at lineDragFrom_): the line goes from the least place that
    // leaves the row or column before it its minimum size to the table's
    // far edge, over the table's full height (column lines) or width.
    Rect LineDragBand(const CTableFrame& table, const TableLineHit& drag, bool piece) const;
    // The pointer during a line drag in table units, held inside the band;
    // a pointer outside it is moved back to its edge.
    Point ConfinedLineDrag(CTableView& view, Point gridPoint) const;
    // Moves the feedback line to the grid pixel x (column line) or y (row
    // line) of a table point; nothing shown with `hide`.
    void ShowLineDrag(CTableView& view, Point at, bool hide = false);
    // The release of a line tool's drag: draws or erases the line.
    void FinishLine(CTableView& view, Point gridPoint);
    // The pointer of a line tool's drag in table units (clamped to the
    // table), and the line the release would make from the press to it.
    Point LineToolPoint(CTableView& view, Point gridPoint) const;
    // Moves the line tool's feedback line (grid pixels) to `line`; nothing
    // shown without one.
    void ShowToolLine(CTableView& view, std::optional<std::pair<Point, Point>> line);

    CTableFrame* table_ = nullptr;
    // The press: the cell it landed in, the point in table units, whether
    // the text tool has it and whether cells are being dragged over.
    CTableCell* pressCell_ = nullptr;
    Point pressPoint_;
    bool pressing_ = false;
    bool textPress_ = false;
    bool rangeDrag_ = false;
    // A drag of the line tools: its press in table units.
    bool linePress_ = false;
    Point lineStart_;
    // A row or column line being dragged, and where the press was.
    TableLineHit lineDrag_;
    Point lineDragFrom_;
    bool lineDragPiece_ = false;
    Rect lineDragBand_;
    // The grid pixel of the feedback line shown (x or y), when one is.
    std::optional<int> lineDragShown_;
    // The line tool's feedback line shown (grid pixels), when one is.
    std::optional<std::pair<Point, Point>> toolLineShown_;
    // The far corner of a keyboard range (grid position).
    int rangeRow_ = -1;
    int rangeColumn_ = -1;
    // A press on a formula cell whose release asks to change the formula.
    bool askFormula_ = false;
    // The text of the edited cell when editing started.
    std::string textAtStart_;
    CTableCell* startedCell_ = nullptr;
};

// Gives a view its table tool and registers the table commands: 33070
// "表格(&F)..." (insert a table), the number-format commands 209, 210, 211,
// 215 and 2991, 33158 on cells (the value page "数字"), and Delete, Shift
// with the arrows and the clipboard keys for selected cells.
void InstallTableEditing(CTableView& view);
// The table tool of a view (null when it has none).
CTableTool* TableToolOf(const CTableView& view);

struct NewTableSize;
struct CellFormatChoice;
// How the insert-table dialog and the value page of the cell sheet ask
// (the Qt dialogs by default; tests answer for the user): the values
// chosen, or nothing on Cancel. With a value-page runner 33158 asks it
// instead of showing the whole cell sheet.
void SetInsertTableDialogRunner(std::function<std::optional<NewTableSize>(CTableView&)> runner);
void SetNumberFormatDialogRunner(
    std::function<std::optional<CellFormatChoice>(CTableView&, const CellFormatChoice&)> runner);
// Instead of showing the insert-table dialog modally, hands it to `driver`,
// which fills it in and accepts or rejects it (tests).
class InsertTableDialog;
void SetInsertTableDialogDriver(std::function<void(InsertTableDialog&)> driver);

// Command ids.
inline constexpr int kCmdInsertTable = 33070;
inline constexpr int kCmdObjectProperties = 33158;

} // namespace mirel
