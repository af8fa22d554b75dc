/*
 * Handles mouse, key and typed input for the tables of a view, keeping one active table by pointer
 * and checking on each lookup that the work form still holds it. Cell text is edited through the
 * view's text tool: EditCurrentCell hands it the current cell, FinishEditing cancels it back to
 * the body, and the text tool's leave hook calls TextLeft, which reapplies the cell format,
 * records undo, raises cell events and recalculates formulas. A left press decides the gesture
 * (drawing or erasing a line, dragging a row or column line, selecting a range, clicking a
 * control, asking about a formula, or placing the caret), and flags set there steer the moves and
 * the release. Line changes are gathered in a TableEdit and recorded as one undo step.
 * ShowLineDrag and ShowToolLine repaint the areas of the feedback lines, which DrawFeedback then
 * draws inverted.
 */
#include "view/table/table_tool.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/settings.h"
#include "surface/surface.h"
#include "table/cell_attributes.h"
#include "table/formula/recalc.h"
#include "table/table_append_row.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "table/table_lines.h"
#include "table/table_structure.h"
#include "text/flow_geometry.h"
#include "text/text_flow.h"
#include "view/page/key_codes.h"
#include "view/page/work_form_view.h"
#include "view/table/table_actions.h"
#include "view/table/table_edit_action.h"
#include "view/table/formula_cells.h"
#include "view/text/text_tool.h"
#include "view/undo/undo_manager.h"

#include <QCursor>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace mirel {

namespace {

// Gives the document's protection type, or 0 when there is no document. In this file 1 blocks all
// cell editing and control clicks, 2 also protects formula cells, and only 0 allows line tools,
// line drags and appending rows.
int ProtectionOf(const CTableView& view)
{
    const CMirelData* doc = view.GetDocumentData();
    return doc ? doc->GetProtectType() : 0;
}

// True when the flow has at least two cells and the first is '\r'. FilterKey then treats caret 2,
// not 0, as the left edge of the cell text.
bool StartsWithMark(const TextFlow& flow)
{
    return flow.Length() >= 2 && flow.Cells(0, 2)[0] == '\r';
}

} // namespace

// ---------------------------------------------------------------- lookups

CTableFrame* CTableTool::Table(const CTableView& view) const
{
    // table_ is only compared with the objects of every page, so a table removed from the work
    // form reads as none and is never dereferenced through this lookup.
    const CWorkForm* wf = view.GetWorkForm();
    if (!table_ || !wf)
        return nullptr;
    for (int p = 0; p < wf->PageCount(); ++p)
        for (const auto& obj : wf->GetPage(p)->Objects())
            if (obj.get() == table_)
                return table_;
    return nullptr;
}

// Gives the cell of the active table that the text tool is editing, or null when the text tool is
// on the body text or its target is not one of the table's cells.
CTableCell* CTableTool::EditingCell(const CTableView& view) const
{
    const CTextTool* text = TextToolOf(view);
    const CTableFrame* table = Table(view);
    if (!text || !table || text->Target().IsBody())
        return nullptr;
    // Pointers are only compared: the target may be a cell that is gone.
    const CBasicObj* target = text->Target().object;
    for (int i = 0; i < table->CellCount(); ++i)
        if (table->GetCell(i) == target)
            return table->GetCell(i);
    return nullptr;
}

// The grid point is made relative to its page's origin and converted to document units. inTable
// receives it relative to the table's normalized top-left: a document point (150, 90) in a table
// at left 100, top 50 gives (50, 40).
CTableFrame* CTableTool::TableAt(const CTableView& view, Point gridPoint, Point* inTable) const
{
    const CTablePage* page = view.PageAt(gridPoint.x, gridPoint.y);
    if (!page)
        return nullptr;
    const Point origin = view.PageOrigin(page);
    const Point doc = view.PixelsToDoc(Point { gridPoint.x - origin.x, gridPoint.y - origin.y });
    const auto& objects = page->Objects();
    // The topmost table under the point: objects are drawn in list order.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        auto* table = DynamicCast<CTableFrame>(it->get());
        if (!table)
            continue;
        const Rect r = table->GetRect().Normalized();
        if (r.Contains(doc)) {
            if (inTable)
                *inTable = Point { doc.x - r.left, doc.y - r.top };
            return table;
        }
    }
    return nullptr;
}

// A cell may be typed into only when the document is not fully protected, the cell is unlocked and
// it is a text cell rather than a control.
bool CTableTool::MayEdit(const CTableView& view, const CTableCell& cell) const
{
    const int protect = ProtectionOf(view);
    if (protect == 1 || cell.GetLock() != 0 || cell.controlType != CTableCell::kTextCell)
        return false;
    // In a fill-in form a formula cell is protected: it computes its text.
    return protect != 2 || cell.Attributes().formula.empty();
}

// Repaints the active table, doing nothing when there is none.
void CTableTool::Repaint(CTableView& view) const
{
    if (CTableFrame* table = Table(view))
        table->Invalidate(&view);
}

// ---------------------------------------------------------------- selection

void CTableTool::SelectCell(CTableView& view, CTableFrame& table, CTableCell* cell)
{
    // `before` is read only when this table is already active and before LeaveTable runs, so
    // moving to another table always raises CellEntered for the new cell.
    const CTableCell* before = Table(view) == &table ? table.CurrentCell() : nullptr;
    if (Table(view) != &table) {
        LeaveTable(view);
        table_ = &table;
    }
    // Makes the table the view's only selected object, leaving the selection alone when it already
    // is.
    if (!view.IsSelected(&table) || view.Selection().size() != 1) {
        view.ClearSelection();
        view.Select(&table, false);
    }
    table.SetActive(&view, true);
    table.Invalidate(&view);
    table.SelectCell(cell);
    const GridIndex at = table.IndexOfCell(cell);
    table.currentRowIndex = at.row;
    table.currentColumnIndex = at.column;
    // A new current cell drops the Shift+arrow range corner, so the next extension starts from
    // this cell.
    rangeRow_ = rangeColumn_ = -1;
    table.Invalidate(&view);
    TellCurrent(view, table, before);
}

// Raises CellEntered with the current cell's name and plain text only when the current cell
// differs from `before`. A null `before` therefore reports any current cell.
void CTableTool::TellCurrent(CTableView& view, const CTableFrame& table, const CTableCell* before) const
{
    const CTableCell* now = table.CurrentCell();
    if (now && now != before)
        view.RaiseCellEvent(HostEventId::CellEntered, now->GetName(), now->PlainText());
}

void CTableTool::LeaveTable(CTableView& view)
{
    // Editing is finished while table_ is still set, because FinishEditing needs the active table
    // to make this tool current again.
    FinishEditing(view);
    if (CTableFrame* table = Table(view)) {
        table->Invalidate(&view);
        table->ClearSelection();
        table->SetActive(&view, false);
        view.Deselect(table);
    }
    table_ = nullptr;
    // The press flags are cleared so that moves or a release after leaving continue no gesture.
    pressing_ = textPress_ = rangeDrag_ = false;
}

// Returns false when there is no current cell, no text tool, or the cell may not be edited. It
// returns true at once when the cell is already being edited.
bool CTableTool::EditCurrentCell(CTableView& view, int caret)
{
    CTableFrame* table = Table(view);
    CTextTool* text = TextToolOf(view);
    CTableCell* cell = table ? table->CurrentCell() : nullptr;
    if (!cell || !text || !MayEdit(view, *cell))
        return false;
    if (EditingCell(view) == cell)
        return true;
    // The number as typed is edited, not the text its format shows.
    if (CCell_Attrib* format = cell->Format(); format && format->IsApplied())
        format->Restore(&view, *cell);
    // The cell and its text at the start are kept so that TextLeft can tell whether anything was
    // typed.
    startedCell_ = cell;
    textAtStart_ = cell->PlainText();
    // A negative caret puts the caret at the end (INT_MAX); TypeText and SetPreedit pass -1, and
    // clicks and Enter pass 0.
    text->EditText(view, TextTarget { cell }, caret < 0 ? INT_MAX : caret);
    cell->SetActiveFlag(true);
    table->Invalidate(&view);
    return true;
}

void CTableTool::FinishEditing(CTableView& view)
{
    CTextTool* text = TextToolOf(view);
    if (EditingCell(view) && text)
        text->Cancel(view); // back to the body text; the leave hook ends the cell
    // While a table stays active, the keys come back to this tool after the text tool is left.
    if (view.CurrentTool() == text && Table(view))
        view.SetCurrentTool(this);
}

void CTableTool::TextLeft(CTableView& view, const CTextObj* left)
{
    // Acts only for the cell EditCurrentCell started. startedCell_ is cleared first, so a second
    // leave of the same cell does nothing.
    CTableFrame* table = Table(view);
    CTableCell* cell = startedCell_;
    if (!cell || left != cell)
        return;
    startedCell_ = nullptr;
    // The cell may have been removed from the table while it was edited; then no format, event or
    // recalculation follows.
    if (!table || !table->ContainsChild(cell))
        return;
    cell->SetActiveFlag(false);
    const bool typed = cell->PlainText() != textAtStart_;
    if (CCell_Attrib* format = cell->Format()) {
        const bool changed = typed;
        // The format shows the text again; a changed text is one more undo
        // step, so that undoing the typing finds the text it typed.
        CellsChange change(changed ? UndoManagerOf(view) : nullptr, { cell });
        format->applied = 0;
        format->rawText.clear();
        format->Apply(&view, *cell);
        if (changed)
            change.Commit();
    }
    view.RaiseCellEvent(HostEventId::CellEditEnded, cell->GetName(), cell->PlainText());
    // When the typed text becomes a formula, CellEditEnded is raised a second time with the text
    // the formula now gives, and no recalculation follows here.
    if (typed && TakeTypedFormula(view, *table, *cell)) {
        // "=B2*C2" typed: the cell computes it from now on.
        view.RaiseCellEvent(HostEventId::CellEditEnded, cell->GetName(), cell->PlainText());
        table->Invalidate(&view);
        return;
    }
    if (typed) { // typing finished: the formulas that name the cell follow
        // Typed text replaces any formula the cell had. The recalculation action is kept alive
        // across CellChanged.
        DropFormulaUnderTypedText(view, *table, *cell);
        mirel::RecalcAction action;
        mirel::CellChanged(*cell, &view);
    }
    table->Invalidate(&view);
}

void CTableTool::MoveCurrent(CTableView& view, Move move)
{
    CTableFrame* table = Table(view);
    CTableCell* current = table ? table->CurrentCell() : nullptr;
    if (!current)
        return;
    // Editing is finished first, so the text typed in the cell being left is ended through
    // TextLeft before the current cell changes.
    FinishEditing(view);
    // Next and NextOrAppend both step forward. RowStart and RowEnd give null here because they are
    // handled separately below.
    auto step = [&](const CTableCell* c) -> CTableCell* {
        switch (move) {
        case Move::Next:
        case Move::NextOrAppend:
            return table->NextCell(c);
        case Move::Previous:
            return table->PreviousCell(c);
        case Move::Below:
            return table->CellBelow(c);
        case Move::Above:
            return table->CellAbove(c);
        default:
            return nullptr;
        }
    };
    CTableCell* target = nullptr;
    // Home and End go to the first or last cell of the current cell's row, even when that cell is
    // locked; locked cells are skipped only when stepping.
    if (move == Move::RowStart || move == Move::RowEnd) {
        const CTableRC* row = current->Row();
        if (row && row->CellCount() > 0)
            target = move == Move::RowStart ? row->Cells().front() : row->Cells().back();
    } else {
        // Locked cells are passed over.
        target = step(current);
        // When every following cell is locked, target ends up null.
        while (target && target->GetLock() != 0)
            target = step(target);
    }
    // Only Tab with no unlocked cell ahead appends a row, and only in an unlocked table of an
    // unprotected document.
    if (!target && move == Move::NextOrAppend && table->GetLock() == 0 && ProtectionOf(view) == 0) {
        // Tab in the last cell: a new row like the last one.
        auto before = std::make_unique<TableAction>(*table);
        table->Invalidate(&view);
        target = AppendRow(*table, &view);
        if (target) {
            if (UndoManager* undo = UndoManagerOf(view))
                undo->Record(std::move(before), kUndoNewAction);
            if (CMirelData* doc = view.GetDocumentData())
                doc->SetModified(true);
        }
    }
    if (!target)
        return;
    SelectCell(view, *table, target);
}

void CTableTool::ExtendSelection(CTableView& view, int dRow, int dColumn)
{
    CTableFrame* table = Table(view);
    CTableCell* current = table ? table->CurrentCell() : nullptr;
    if (!current)
        return;
    FinishEditing(view);
    // The moving corner of the range starts at the current cell's grid index; later calls move it
    // from where it was left.
    if (rangeRow_ < 0) {
        const GridIndex at = table->IndexOfCell(current);
        rangeRow_ = at.row;
        rangeColumn_ = at.column;
    }
    // The corner is clamped to the grid, so in a 3-row table row 2 with dRow +1 stays at 2. A
    // current cell exists here, so the counts are at least 1.
    rangeRow_ = std::clamp(rangeRow_ + dRow, 0, table->RowCount() - 1);
    rangeColumn_ = std::clamp(rangeColumn_ + dColumn, 0, table->ColumnCount() - 1);
    // The band of the grid position, then the rectangle from the current cell.
    const int left = table->GetColumnAt(rangeColumn_)->GetLeft();
    const int top = table->GetRowAt(rangeRow_)->GetTop();
    const int right = rangeColumn_ + 1 < table->ColumnCount() ? table->GetColumnAt(rangeColumn_ + 1)->GetLeft()
                                                              : table->GetRect().Width();
    const int bottom
        = rangeRow_ + 1 < table->RowCount() ? table->GetRowAt(rangeRow_ + 1)->GetTop() : table->GetRect().Height();
    const Rect c = current->GetRect();
    // The right and bottom edges are made inclusive. With the current cell at (0, 0, 40, 20) and a
    // band of columns 80 to 120 and rows 20 to 40, the rectangle is (0, 0, 119, 39).
    const Rect r { std::min(c.left, left), std::min(c.top, top), std::max(c.right, right) - 1,
        std::max(c.bottom, bottom) - 1 };
    table->Invalidate(&view);
    table->SelectCellsInRect(r);
    table->Invalidate(&view);
}

// ---------------------------------------------------------------- mouse

bool CTableTool::WantsClick(const CTableView& view, Point gridPoint) const
{
    // A press on a table, or anywhere while a table has selected cells (it
    // leaves the table first).
    return TableAt(view, gridPoint, nullptr) != nullptr || Table(view) != nullptr;
}

void CTableTool::OnLButtonDown(CTableView& view, unsigned flags, Point gridPoint)
{
    // The gesture flags are reset first, so nothing from an earlier press carries over. The cases
    // below are tried in order: outside any table, line tool, draggable line, the cell being
    // edited, Shift toggle, and then a plain cell press.
    Point at;
    CTableFrame* table = TableAt(view, gridPoint, &at);
    CTextTool* text = TextToolOf(view);
    pressing_ = textPress_ = rangeDrag_ = askFormula_ = false;
    if (!table) {
        // Outside every table: the table is left and the text takes the press.
        LeaveTable(view);
        // No tool is current when the text tool declines the press.
        view.SetCurrentTool(nullptr);
        if (text && text->WantsClick(view, gridPoint)) {
            view.SetCurrentTool(text);
            text->OnLButtonDown(view, flags, gridPoint);
        }
        return;
    }
    // The line tools act only on the table that is already active.
    if (Table(view) == table && table->lineTool != 0 && ProtectionOf(view) == 0) {
        // The line tools: the press starts a line (the eraser at a corner).
        FinishEditing(view);
        linePress_ = true;
        // With the eraser (line tool 2), the start is moved by EraserPoint.
        lineStart_ = table->lineTool == 2 ? EraserPoint(*table, at) : at;
        return;
    }
    const bool shift = (flags & MouseFlags::Shift) != 0;
    if (const TableLineHit hit = DraggableLine(view, *table, at, shift); hit.kind != 0) {
        // A row or column line, of this table or of one not yet active
        // (which becomes active with the cell by the line current):
        // dragged until the release.
        const bool piece = shift && hit.cell == table->CurrentCell();
        if (Table(view) != table) {
            LeaveTable(view);
            SelectCell(view, *table, hit.cell);
        }
        FinishEditing(view);
        lineDrag_ = hit;
        lineDragFrom_ = at;
        lineDragPiece_ = piece;
        // The band is worked out once, at the press; ConfinedLineDrag holds the pointer inside it
        // until the release.
        lineDragBand_ = LineDragBand(*table, hit, lineDragPiece_);
        ShowLineDrag(view, ConfinedLineDrag(view, gridPoint));
        return;
    }
    if (Table(view) != table)
        LeaveTable(view);
    CTableCell* cell = table->CellFromPoint(&view, at.x, at.y);
    if (!cell)
        return;
    pressing_ = true;
    pressCell_ = cell;
    pressPoint_ = at;
    CTableCell* editing = EditingCell(view);
    if (cell == editing) {
        // Inside the text being edited: the caret and the text selection.
        textPress_ = true;
        text->OnLButtonDown(view, flags, gridPoint);
        return;
    }
    // Shift+click adds or removes the cell from the selection without editing it. pressing_ is
    // cleared so that moving does not start a range drag.
    if ((flags & MouseFlags::Shift) && Table(view) == table && table->CurrentCell()) {
        FinishEditing(view);
        table->Invalidate(&view);
        const CTableCell* before = table->CurrentCell();
        table->ToggleCell(cell);
        table->Invalidate(&view);
        TellCurrent(view, *table, before);
        pressing_ = false;
        return;
    }
    FinishEditing(view);
    SelectCell(view, *table, cell);
    // The click on a control cell is passed in the cell's own coordinates, and is refused in a
    // fully protected document.
    if (cell->controlType != CTableCell::kTextCell) {
        if (ProtectionOf(view) != 1)
            cell->ClickControl(&view, Point { at.x - cell->GetLeft(), at.y - cell->GetTop() });
        return;
    }
    if (!cell->Attributes().formula.empty()) {
        // A formula cell is not edited by a click: the release asks whether
        // to change its formula (a fill-in form shows today's date again).
        askFormula_ = PressFormulaCell(view, *table, *cell);
        pressing_ = false;
        return;
    }
    // Editing starts with the caret at 0, and the text tool then takes the press to place the
    // caret; textPress_ sends the moves to it as well.
    if (EditCurrentCell(view, 0) && text->WantsClick(view, gridPoint)) {
        textPress_ = true;
        text->OnLButtonDown(view, flags, gridPoint);
    }
}

void CTableTool::OnMouseMove(CTableView& view, unsigned flags, Point gridPoint)
{
    Point at;
    CTableFrame* table = TableAt(view, gridPoint, &at);
    // While a line tool is on, the active table shows a cross for drawing (tool 1) or a pointing
    // hand otherwise, over the table or during a press.
    if (const CTableFrame* own = Table(view); own && own->lineTool != 0 && (linePress_ || table == own)) {
        view.setCursor(own->lineTool == 1 ? Qt::CrossCursor : Qt::PointingHandCursor);
        if (linePress_) {
            // The line follows the pointer as the release will shape it.
            const Point end = LineToolPoint(view, gridPoint);
            // The preview shape is in table coordinates; it is offset by the table's page
            // rectangle and then converted to grid points for ShowToolLine.
            const TableLineShape shape = own->lineTool == 2 ? ErasedLineShape(*own, lineStart_, EraserPoint(*own, end))
                                                            : DrawnLineShape(*own, lineStart_, end);
            const Rect r = own->GetPageRect();
            const CTablePage* page = own->GetTopPage();
            ShowToolLine(view,
                std::pair { view.PageToGrid(Point { r.left + shape.from.x, r.top + shape.from.y }, page),
                    view.PageToGrid(Point { r.left + shape.to.x, r.top + shape.to.y }, page) });
        }
        return;
    }
    if (lineDrag_.kind != 0) {
        ShowLineDrag(view, ConfinedLineDrag(view, gridPoint));
        return;
    }
    // Without a press in progress, only the cursor changes. Lines of kind 1 or 2 are row lines and
    // show the vertical split cursor.
    if (!(flags & MouseFlags::LeftButton) || !pressing_) {
        const CTableCell* cell = table ? table->CellFromPoint(&view, at.x, at.y) : nullptr;
        const TableLineHit line
            = table ? DraggableLine(view, *table, at, (flags & MouseFlags::Shift) != 0) : TableLineHit {};
        if (line.kind != 0)
            view.setCursor(line.kind <= 2 ? Qt::SplitVCursor : Qt::SplitHCursor);
        else if (!cell)
            view.setCursor(Qt::ArrowCursor);
        else if (cell->controlType != CTableCell::kTextCell)
            view.setCursor(Qt::ArrowCursor);
        else
            view.setCursor(Qt::IBeamCursor);
        return;
    }
    CTableFrame* pressed = Table(view);
    if (!pressed)
        return;
    // The pointer is clamped into the pressed table: 30 units right of a 200-wide table gives x =
    // 199.
    if (table != pressed) {
        // Beyond the table the rectangle stops at its edge.
        const Rect r = pressed->GetPageRect();
        const CTablePage* page = pressed->GetTopPage();
        const Point origin = view.PageOrigin(page);
        const Point doc = view.PixelsToDoc(Point { gridPoint.x - origin.x, gridPoint.y - origin.y });
        at = Point { std::clamp(doc.x - r.left, 0, r.Width() - 1), std::clamp(doc.y - r.top, 0, r.Height() - 1) };
    }
    // Inside the pressed cell, a text press keeps selecting text.
    if (textPress_ && !rangeDrag_ && pressCell_->GetRect().Contains(at)) {
        TextToolOf(view)->OnMouseMove(view, flags, gridPoint);
        return;
    }
    // The first move outside the pressed cell ends the text press with a release and turns the
    // gesture into a range drag for the rest of it.
    if (!rangeDrag_) {
        if (pressCell_->GetRect().Contains(at))
            return;
        // The drag left the cell: cells are selected from now on.
        if (textPress_)
            TextToolOf(view)->OnLButtonUp(view, flags, gridPoint);
        FinishEditing(view);
        rangeDrag_ = true;
        textPress_ = false;
    }
    pressed->Invalidate(&view);
    // The range runs from the press point to the pointer, both in table coordinates.
    pressed->SelectCellsInRect(Rect { pressPoint_.x, pressPoint_.y, at.x, at.y });
    pressed->Invalidate(&view);
    // Shift with the arrows goes on from the cell the drag ends in.
    if (const CTableCell* end = pressed->CellFromPoint(&view, at.x, at.y)) {
        const GridIndex corner = pressed->IndexOfCell(end);
        rangeRow_ = corner.row;
        rangeColumn_ = corner.column;
    }
}

void CTableTool::OnLButtonUp(CTableView& view, unsigned flags, Point gridPoint)
{
    // A release finishes the gesture the press started, in this order: line tool, line drag,
    // formula question, text.
    if (linePress_) {
        linePress_ = false;
        ShowToolLine(view, std::nullopt);
        FinishLine(view, gridPoint);
        return;
    }
    if (lineDrag_.kind != 0) {
        const TableLineHit drag = lineDrag_;
        // The shown drag line is hidden before the change is applied. lineDrag_ is copied because
        // it is reset after the change.
        ShowLineDrag(view, {}, true);
        FinishLineDrag(view, drag, gridPoint);
        lineDrag_ = {};
        return;
    }
    if (askFormula_) {
        askFormula_ = false;
        AskToEditFormula(view);
        return;
    }
    pressing_ = false;
    CTextTool* text = TextToolOf(view);
    if (textPress_ && text) {
        text->OnLButtonUp(view, flags, gridPoint);
        // Keys, typing and the input method go to the cell's text now.
        if (EditingCell(view))
            view.SetCurrentTool(text);
    }
    textPress_ = rangeDrag_ = false;
}

// A double click goes to the text tool only while it is editing a cell.
void CTableTool::OnLButtonDblClk(CTableView& view, unsigned flags, Point gridPoint)
{
    if (CTextTool* text = TextToolOf(view); text && !text->Target().IsBody())
        text->OnLButtonDblClk(view, flags, gridPoint);
}

// Returns false when the press is not on a cell. A right press on a cell that is already selected
// returns true and leaves the selection as it is; any other cell becomes current and this tool
// takes the keys.
bool CTableTool::OnRButtonDown(CTableView& view, unsigned, Point gridPoint)
{
    Point at;
    CTableFrame* table = TableAt(view, gridPoint, &at);
    CTableCell* cell = table ? table->CellFromPoint(&view, at.x, at.y) : nullptr;
    if (!cell)
        return false;
    if (Table(view) == table) {
        const auto& selected = table->SelectedCells();
        if (std::find(selected.begin(), selected.end(), cell) != selected.end())
            return true;
        FinishEditing(view);
    }
    SelectCell(view, *table, cell);
    view.SetCurrentTool(this);
    return true;
}

TableLineHit CTableTool::DraggableLine(const CTableView& view, const CTableFrame& table, Point at, bool shift) const
{
    // In the table whose cells are selected, or in one with none selected
    // (it becomes active with the press); one cell at most, the table not
    // locked, no line tool, the document not protected.
    if (table.lineTool != 0 || table.GetLock() != 0 || ProtectionOf(view) != 0
        || table.SelectedCells().size() > 1 || view.Selection().size() > 1)
        return {};
    // An empty hit has kind 0. Kinds 1 and 2 are row lines and kinds 3 and 4 are column lines, as
    // the callers test.
    return table.LineAt(view, at.x, at.y, shift);
}

void CTableTool::FinishLineDrag(CTableView& view, const TableLineHit& drag, Point gridPoint)
{
    CTableFrame* table = Table(view);
    if (!table || !drag.cell)
        return;
    // The release is held inside the band as the pointer was.
    const Point at = ConfinedLineDrag(view, gridPoint);
    const bool rowLine = drag.kind <= 2;
    // d is the move along the line's axis from the press point. With no move, or a cell no longer
    // in the table, nothing is changed.
    const int d = rowLine ? at.y - lineDragFrom_.y : at.x - lineDragFrom_.x;
    const GridIndex cell = table->IndexOfCell(drag.cell);
    if (d == 0 || cell.row < 0)
        return;
    // Kinds 1 and 3 are the cell's top and left lines: the row or column
    // before it changes; 2 and 4 its own bottom and right lines.
    const int index = rowLine
        ? (drag.kind == 1 ? cell.row - 1 : cell.row + table->SpanOfCell(drag.cell).rows - 1)
        : (drag.kind == 3 ? cell.column - 1 : cell.column + table->SpanOfCell(drag.cell).columns - 1);
    table->Invalidate(&view);
    TableEdit edit(table);
    bool moved = false;
    // The piece is tried first. When the segment cannot be moved, the whole row or column line is
    // moved instead.
    if (lineDragPiece_) {
        // Only the current cell's piece of the line, when the cells allow.
        const Rect c = drag.cell->GetRect();
        const int at = drag.kind == 1 ? c.top : drag.kind == 2 ? c.bottom : drag.kind == 3 ? c.left : c.right;
        moved = rowLine ? MoveRowLineSegment(*table, edit, &view, at, c.left, c.right - 1, d)
                        : MoveColumnLineSegment(*table, edit, &view, at, c.top, c.bottom - 1, d);
    }
    if (!moved)
        moved = (rowLine ? SetRowHeights(*table, edit, &view, index, index, RowHeight(*table, index) + d)
                         : SetColumnWidths(*table, edit, &view, index, index, ColumnWidth(*table, index) + d))
            != 0;
    // Undo and the modified flag follow only a change that actually went into the edit.
    if (moved && !edit.Empty()) {
        RecordTableEdit(UndoManagerOf(view), std::move(edit));
        if (CMirelData* docData = view.GetDocumentData())
            docData->SetModified(true);
    }
    table->Invalidate(&view);
    view.update();
}

// The lower bound keeps the shrinking row or column at least kMinCellHeight or kMinCellWidth, and
// the upper bound is the table's size. For kind 1 on row 0, the bound starts from 0.
Rect CTableTool::LineDragBand(const CTableFrame& table, const TableLineHit& drag, bool piece) const
{
    const Rect t = table.GetRect();
    const Rect c = drag.cell->GetRect();
    const GridIndex at = table.IndexOfCell(drag.cell);
    int low = 0;
    switch (drag.kind) {
    case 1: // the row above takes the change
        low = (at.row > 0 ? table.GetRowAt(at.row - 1)->GetTop() : 0) + kMinCellHeight;
        break;
    case 2:
        low = c.top + kMinCellHeight;
        break;
    case 3: // the column before it, or for a piece the cell left of it
        if (const CTableCell* left = piece ? table.CellFromPoint(nullptr, c.left - 1, c.top) : nullptr)
            low = left->GetLeft() + kMinCellWidth;
        else
            low = (at.column > 0 ? table.GetColumnAt(at.column - 1)->GetLeft() : 0) + kMinCellWidth;
        break;
    default:
        low = c.left + kMinCellWidth;
        break;
    }
    // The line moves by the pointer's offset from the press, which may lie
    // a little beside the line: the band is shifted by as much.
    const bool rowLine = drag.kind <= 2;
    const int line = drag.kind == 1 ? c.top : drag.kind == 2 ? c.bottom : drag.kind == 3 ? c.left : c.right;
    if (rowLine) {
        const int shift = lineDragFrom_.y - line;
        // For example, a line at y = 100 pressed at y = 102 shifts the band down by 2. min keeps
        // the band's start no further than the table's height.
        return Rect { 0, std::min(low, t.Height()) + shift, t.Width(), t.Height() + shift };
    }
    const int shift = lineDragFrom_.x - line;
    return Rect { std::min(low, t.Width()) + shift, 0, t.Width() + shift, t.Height() };
}

// Gives the pointer in table coordinates clamped to lineDragBand_. It gives (0, 0) when no table
// is active.
Point CTableTool::ConfinedLineDrag(CTableView& view, Point gridPoint) const
{
    const CTableFrame* table = Table(view);
    if (!table)
        return {};
    const CTablePage* page = table->GetTopPage();
    const Rect r = table->GetPageRect();
    const Point origin = view.PageOrigin(page);
    const Point doc = view.PixelsToDoc(Point { gridPoint.x - origin.x, gridPoint.y - origin.y });
    const Rect& band = lineDragBand_;
    const Point at { std::clamp(doc.x - r.left, band.left, band.right),
        std::clamp(doc.y - r.top, band.top, band.bottom) };
    if (at.x != doc.x - r.left || at.y != doc.y - r.top) {
        // The pointer goes back to the band's edge, so that it stays where
        // the line is drawn.
        const Point grid = view.PageToGrid(Point { r.left + at.x, r.top + at.y }, page);
        const Point client = view.GridToClient(grid);
        // The system cursor is moved only while the view is visible.
        if (view.isVisible())
            QCursor::setPos(view.mapToGlobal(QPoint(client.x, client.y)));
    }
    return at;
}

// now is the shown line's grid coordinate along its axis (y for row lines, x for column lines), or
// empty when hiding. When it is unchanged nothing is repainted.
void CTableTool::ShowLineDrag(CTableView& view, Point at, bool hide)
{
    const CTableFrame* table = Table(view);
    std::optional<int> now;
    const bool rowLine = lineDrag_.kind <= 2;
    if (table && !hide) {
        const Rect r = table->GetPageRect();
        const Point grid = view.PageToGrid(Point { r.left + at.x, r.top + at.y }, table->GetTopPage());
        now = rowLine ? grid.y : grid.x;
    }
    if (now == lineDragShown_)
        return;
    // Repaints the band of the view the old and the new line cover.
    const Point a = view.ClientToGrid(Point { 0, 0 });
    const Point b = view.ClientToGrid(Point { view.width(), view.height() });
    for (const std::optional<int>& line : { lineDragShown_, now })
        if (line)
            view.InvalidatePixels(
                rowLine ? Rect { a.x, *line - 1, b.x, *line + 2 } : Rect { *line - 1, a.y, *line + 2, b.y });
    lineDragShown_ = now;
}

// Does nothing when the line is unchanged. Otherwise it repaints the bounding boxes of the old and
// new lines, from 2 pixels before to 6 after, which covers the four parallel strokes DrawFeedback
// offsets by 0 to 3.
void CTableTool::ShowToolLine(CTableView& view, std::optional<std::pair<Point, Point>> line)
{
    if (line == toolLineShown_)
        return;
    // Repaints what the old and the new line cover (the eraser's is 4
    // pixels wide).
    for (const auto& shown : { toolLineShown_, line })
        if (shown)
            view.InvalidatePixels(
                Rect { std::min(shown->first.x, shown->second.x) - 2, std::min(shown->first.y, shown->second.y) - 2,
                    std::max(shown->first.x, shown->second.x) + 6, std::max(shown->first.y, shown->second.y) + 6 });
    toolLineShown_ = line;
}

void CTableTool::DrawFeedback(CTableView& view, Surface& dc)
{
    if (toolLineShown_) {
        // The line tools: a dotted line inverted over what lies below, one
        // pixel for drawing, four side by side for the eraser.
        const CTableFrame* table = Table(view);
        const int width = table && table->lineTool == 2 ? 4 : 1;
        const auto [from, to] = *toolLineShown_;
        // The strokes are set side by side across the line: a line that runs mostly vertically
        // gets x offsets, any other gets y offsets.
        const bool vertical = std::abs(to.x - from.x) < std::abs(to.y - from.y);
        const RasterOp rop = dc.setRasterOp(RasterOp::Invert);
        const Pen pen = dc.setPen(Pen { LineStyle::Dot, 1, 0 });
        for (int i = 0; i < width; ++i) {
            const int dx = vertical ? i : 0, dy = vertical ? 0 : i;
            dc.moveTo(QPoint(from.x + dx, from.y + dy));
            dc.lineTo(QPoint(to.x + dx, to.y + dy));
        }
        // The pen and raster operation in use before are restored after each feedback line.
        dc.setPen(pen);
        dc.setRasterOp(rop);
    }
    // The drag line spans the visible part of the view, at the position ShowLineDrag recorded.
    if (lineDrag_.kind == 0 || !lineDragShown_)
        return;
    const Point a = view.ClientToGrid(Point { 0, 0 });
    const Point b = view.ClientToGrid(Point { view.width(), view.height() });
    const int at = *lineDragShown_;
    const RasterOp rop = dc.setRasterOp(RasterOp::Invert);
    const Pen pen = dc.setPen(Pen { LineStyle::Dot, 1, 0 });
    if (lineDrag_.kind <= 2) {
        dc.moveTo(QPoint(a.x, at));
        dc.lineTo(QPoint(b.x, at));
    } else {
        dc.moveTo(QPoint(at, a.y));
        dc.lineTo(QPoint(at, b.y));
    }
    dc.setPen(pen);
    dc.setRasterOp(rop);
}

Point CTableTool::LineToolPoint(CTableView& view, Point gridPoint) const
{
    const CTableFrame* table = Table(view);
    if (!table)
        return {};
    const Rect r = table->GetPageRect();
    const Point origin = view.PageOrigin(table->GetTopPage());
    const Point doc = view.PixelsToDoc(Point { gridPoint.x - origin.x, gridPoint.y - origin.y });
    // std::max keeps the clamp range valid for a table of zero width or height, which std::clamp
    // requires.
    return { std::clamp(doc.x - r.left, 0, std::max(r.Width() - 1, 0)),
        std::clamp(doc.y - r.top, 0, std::max(r.Height() - 1, 0)) };
}

void CTableTool::FinishLine(CTableView& view, Point gridPoint)
{
    CTableFrame* table = Table(view);
    if (!table)
        return;
    // The release in table coordinates (clamped to the table).
    const Point at = LineToolPoint(view, gridPoint);
    table->Invalidate(&view);
    TableEdit edit(table);
    // Line tool 2 erases between the two eraser points; any other tool draws from the press point
    // to the release.
    const bool changed = table->lineTool == 2 ? EraseTableLine(*table, edit, lineStart_, EraserPoint(*table, at))
                                              : DrawTableLine(*table, edit, &view, lineStart_, at);
    if (changed && !edit.Empty()) {
        RecordTableEdit(UndoManagerOf(view), std::move(edit));
        if (CMirelData* doc = view.GetDocumentData())
            doc->SetModified(true);
    }
    // After a line edit leaves no current cell, the first cell becomes current, since the key
    // handling below needs one.
    if (table->CurrentCell() == nullptr && table->CellCount() > 0)
        table->SelectCell(table->GetCell(0));
    table->Invalidate(&view);
    view.update();
}

// ---------------------------------------------------------------- keys

bool CTableTool::OnKeyDown(CTableView& view, int key, unsigned flags)
{
    // Handles keys while a cell is selected but not being edited. Without an active table and
    // current cell the key is left unhandled.
    CTableFrame* table = Table(view);
    if (!table || !table->CurrentCell())
        return false;

    const bool shift = flags & MouseFlags::Shift;
    switch (key) {
    case vk::Tab:
        MoveCurrent(view, shift ? Move::Previous : Move::NextOrAppend);
        return true;
    case vk::Right:
        MoveCurrent(view, Move::Next);
        return true;
    case vk::Left:
        MoveCurrent(view, Move::Previous);
        return true;
    case vk::Down:
        MoveCurrent(view, Move::Below);
        return true;
    case vk::Up:
        MoveCurrent(view, Move::Above);
        return true;
    case vk::Home:
        MoveCurrent(view, Move::RowStart);
        return true;
    case vk::End:
        MoveCurrent(view, Move::RowEnd);
        return true;
    case vk::Return:
        if (flags & MouseFlags::Control) { // Ctrl+Enter copies the first cell's formula
            view.Commands().Execute(2993);
            return true;
        }
        // A cell with enterJumps moves down on Enter; any other cell starts editing with the caret
        // at 0, and the text tool then takes the keys.
        if (table->CurrentCell()->enterJumps) {
            MoveCurrent(view, Move::Below);
            return true;
        }
        if (EditCurrentCell(view, 0))
            view.SetCurrentTool(TextToolOf(view));
        return true;
    default:
        return false;
    }
}

bool CTableTool::FilterKey(CTableView& view, int key, unsigned flags)
{
    // Sees keys before the text tool while a cell is edited; returning true keeps the key from the
    // text tool.
    CTableCell* cell = EditingCell(view);
    CTextTool* text = TextToolOf(view);
    if (!cell || !text)
        return false;

    const bool shift = flags & MouseFlags::Shift;
    switch (key) {
    case vk::Tab:
        MoveCurrent(view, shift ? Move::Previous : Move::NextOrAppend);
        return true;
    case vk::Escape:
        FinishEditing(view);
        return true;
    case vk::Return:
        // Enter moves down for a cell with enterJumps or when JumeToNextCell is not 0.
        if (cell->enterJumps || Profile::Application().JumeToNextCell() != 0) {
            MoveCurrent(view, Move::Below);
            return true;
        }
        // Only without Shift, in an unprotected document, with typed formulas on; otherwise Enter
        // goes on to the text tool.
        if (!shift && ProtectionOf(view) == 0 && TypedFormulasOn() && TypedFormula(cell->PlainText())) {
            // Enter after "=B2*C2": the cell is left and takes the formula.
            FinishEditing(view);
            return true;
        }
        return false;
    case vk::Left:
    case vk::Right:
    case vk::Up:
    case vk::Down: {
        // With Shift or a text selection, the arrows stay in the text.
        if (shift || text->HasSelection())
            return false;
        const std::optional<TextFlow> flow = text->Flow(view);
        if (!flow)
            return false;
        const int caret = text->Caret();
        bool atEdge = false;
        // For example, caret 0 in a text not starting with the mark moves Left to the previous
        // cell. A vertical neighbour below 0 means there is no line above or below the caret.
        if (key == vk::Left)
            atEdge = caret <= (StartsWithMark(*flow) ? 2 : 0);
        else if (key == vk::Right)
            atEdge = caret >= flow->Length();
        else
            atEdge = VerticalNeighbour(*flow, caret, false, key == vk::Down) < 0;
        if (!atEdge)
            return false;
        MoveCurrent(view,
            key == vk::Left        ? Move::Previous
                : key == vk::Right ? Move::Next
                : key == vk::Down  ? Move::Below
                                   : Move::Above);
        return true;
    }
    default:
        return false;
    }
}

void CTableTool::TypeText(CTableView& view, const QString& text)
{
    // Typing on a selected cell starts editing with the caret at the end, and the text tool then
    // takes the typed text and the keys after it.
    if (!EditCurrentCell(view, -1))
        return;
    CTextTool* tool = TextToolOf(view);
    view.SetCurrentTool(tool);
    tool->TypeText(view, text);
}

void CTableTool::SetPreedit(CTableView& view, const QString& text, int cursor)
{
    // An empty preedit does not start editing.
    if (text.isEmpty() || !EditCurrentCell(view, -1))
        return;
    CTextTool* tool = TextToolOf(view);
    view.SetCurrentTool(tool);
    tool->SetPreedit(view, text, cursor);
}

void CTableTool::Cancel(CTableView& view)
{
    // A line drag in progress is hidden and dropped without changing the table, and the table is
    // then left.
    askFormula_ = false;
    if (lineDrag_.kind != 0) {
        ShowLineDrag(view, {}, true);
        lineDrag_ = {};
    }
    LeaveTable(view);
}

} // namespace mirel
