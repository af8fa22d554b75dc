/*
 * Undo actions for tables, each replaying a saved state onto objects of the view's work form.
 * Every Execute first checks that its objects still belong to the form and returns false
 * otherwise. It records its own inverse with the manager in InverseMode(), applies the saved
 * state, and ends in Finish, which marks the document modified and invalidates the view.
 * CellsAction restores cell contents and CellsChange snapshots cells before a change. TableAction
 * restores a whole table, TablePlacedAction toggles an object between placed and removed, and
 * TwoTablesAction does both for a table and another object together.
 */
#include "view/table/table_actions.h"

#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "text/text_flow.h"
#include "text/text_layout.h"
#include "view/page/work_form_view.h"
#include "view/table/table_tool.h"

#include <algorithm>

namespace mirel {

namespace {

// Without a view this is null, and every Execute then fails.
CWorkForm* WorkFormOf(UndoManager& manager)
{
    return manager.View() ? manager.View()->GetWorkForm() : nullptr;
}

// Only the objects each page lists directly are searched. The page found is reported only when the
// caller asks for it.
bool OnPageOf(const CWorkForm& wf, const CBasicObj* obj, const CTablePage** page = nullptr)
{
    for (int p = 0; p < wf.PageCount(); ++p)
        for (const auto& o : wf.GetPage(p)->Objects())
            if (o.get() == obj) {
                if (page)
                    *page = wf.GetPage(p);
                return true;
            }
    return false;
}

// The comparison is by identity, so a page no longer in the form fails the check.
bool IsPageOf(const CWorkForm& wf, const CTablePage* page)
{
    for (int p = 0; p < wf.PageCount(); ++p)
        if (wf.GetPage(p) == page)
            return true;
    return false;
}

// Cells about to be replaced are no longer edited or selected.
void LeaveTables(UndoManager& manager)
{
    if (CTableView* view = manager.View())
        if (CTableTool* tool = TableToolOf(*view))
            tool->LeaveTable(*view);
}

// changed may be null, as when an object was just taken off its page.
void Finish(UndoManager& manager, const CBasicObj* changed)
{
    if (CMirelData* doc = manager.Document())
        doc->SetModified(true);
    if (CTableView* view = manager.View())
        view->Invalidate(CTableView::kInvalidateAll, changed);
}

} // namespace

// ---------------------------------------------------------------- cells

CellsAction::CellsAction(const std::vector<CTableCell*>& cells)
{
    // The snapshot is taken at construction, pairing each cell with a clone of its state at that
    // moment.
    saved_.reserve(cells.size());
    for (CTableCell* cell : cells)
        saved_.push_back({ cell, cell->Clone() });
}

bool CellsAction::Execute(UndoManager& manager)
{
    CWorkForm* wf = WorkFormOf(manager);
    if (!wf)
        return false;
    std::vector<CTableCell*> cells;
    for (const Saved& s : saved_) {
        // One cell missing from the form fails the whole action before anything changes.
        if (!HoldsTextObject(*wf, s.cell))
            return false;
        cells.push_back(s.cell);
    }
    // Editing is finished first, so the inverse built next clones the cells with their typed text
    // included.
    if (CTableView* view = manager.View())
        if (CTableTool* tool = TableToolOf(*view))
            tool->FinishEditing(*view);
    manager.Record(std::make_unique<CellsAction>(cells), InverseMode());
    for (const Saved& s : saved_) {
        // Only the contents come back: the cell keeps its place in the grid.
        const Rect r = s.cell->GetRect();
        s.cell->CopyFrom(*s.copy);
        s.cell->SetRect(r);
        s.cell->SetNeedsLayout(true);
        LayoutText(*s.cell, manager.View());
    }
    {
        // The formulas that name the restored cells follow.
        RecalcAction action;
        CellsChanged(cells, manager.View());
    }
    // With no saved cells, nothing in particular is passed as changed.
    Finish(manager, saved_.empty() ? nullptr : saved_.front().cell->Table());
    return true;
}

CellsChange::CellsChange(UndoManager* manager, const std::vector<CTableCell*>& cells)
    : manager_(manager)
{
    // Without a manager or cells there is no snapshot, and Commit records nothing.
    if (manager_ && !cells.empty())
        before_ = std::make_unique<CellsAction>(cells);
}

void CellsChange::Commit()
{
    // before_ is moved out, so a second Commit records nothing.
    if (manager_ && before_)
        manager_->Record(std::move(before_), kUndoNewAction);
}

// ---------------------------------------------------------------- a table

TableAction::TableAction(CTableFrame& table)
    : table_(&table)
    , copy_(table.Clone())
{
}

bool TableAction::Execute(UndoManager& manager)
{
    CWorkForm* wf = WorkFormOf(manager);
    if (!wf || !OnPageOf(*wf, table_))
        return false;
    LeaveTables(manager);
    manager.Record(std::make_unique<TableAction>(*table_), InverseMode());
    const Rect r = table_->GetRect();
    // The old area is invalidated before the copy, since the table's size may change.
    table_->Invalidate(manager.View());
    table_->ClearSelection();
    table_->CopyFrom(*copy_);
    // The current top-left stays and the size comes from the copy. A table at (100,50) whose copy
    // is 200 by 80 ends at (100,50)-(300,130).
    table_->SetRect(r.left, r.top, r.left + copy_->GetRect().Width(), r.top + copy_->GetRect().Height());
    table_->RebuildGrid();
    table_->ForEachInner([&manager](CBasicObj& inner) {
        if (auto* cell = DynamicCast<CTableCell>(&inner)) {
            cell->SetNeedsLayout(true);
            LayoutText(*cell, manager.View());
        }
    });
    Finish(manager, table_);
    return true;
}

// ---------------------------------------------------------------- placing

TablePlacedAction::TablePlacedAction(CTablePage& page, CBasicObj& table)
    : page_(&page)
    , placed_(&table)
{
}

TablePlacedAction::TablePlacedAction(CTablePage& page, std::unique_ptr<CBasicObj> removed)
    : page_(&page)
    , removed_(std::move(removed))
{
}

bool TablePlacedAction::Execute(UndoManager& manager)
{
    CWorkForm* wf = WorkFormOf(manager);
    if (!wf || !IsPageOf(*wf, page_))
        return false;
    CTableView* view = manager.View();
    // A removed object goes back on its page, and the inverse records it as placed so that it can
    // be taken off again.
    if (removed_) {
        CBasicObj* back = page_->AddObject(std::move(removed_));
        manager.Record(std::unique_ptr<UndoAction>(new TablePlacedAction(*page_, *back)), InverseMode());
        Finish(manager, back);
        return true;
    }
    if (!OnPageOf(*wf, placed_))
        return false;
    LeaveTables(manager);
    // The object is deselected before it leaves the page.
    if (view) {
        view->Deselect(placed_);
        view->Invalidate(CTableView::kInvalidateAll);
    }
    std::unique_ptr<CBasicObj> taken = page_->TakeObject(placed_);
    if (!taken)
        return false;
    if (auto* table = DynamicCast<CTableFrame>(taken.get()))
        table->ClearSelection();
    // The taken object's ownership moves into the inverse, which puts it back when executed.
    manager.Record(std::unique_ptr<UndoAction>(new TablePlacedAction(*page_, std::move(taken))), InverseMode());
    Finish(manager, nullptr);
    return true;
}

// ---------------------------------------------------------------- two tables

TwoTablesAction::TwoTablesAction(CTablePage& page, CTableFrame& table, std::unique_ptr<CBasicObj> copy,
    CBasicObj* placed, std::unique_ptr<CBasicObj> removed, TableEdit others)
    : page_(&page)
    , table_(&table)
    , copy_(std::move(copy))
    , placed_(placed)
    , removed_(std::move(removed))
    , others_(std::move(others))
{
}

bool TwoTablesAction::Execute(UndoManager& manager)
{
    CWorkForm* wf = WorkFormOf(manager);
    // Every pointer is checked before any change is made.
    if (!wf || !IsPageOf(*wf, page_) || !OnPageOf(*wf, table_) || (placed_ && !OnPageOf(*wf, placed_)))
        return false;
    LeaveTables(manager);
    CTableView* view = manager.View();
    if (view) {
        view->ClearSelection();
        view->Invalidate(CTableView::kInvalidateAll);
    }
    // The table's current state is cloned before the copy overwrites it, and becomes the inverse's
    // copy.
    std::unique_ptr<CBasicObj> now = table_->Clone();
    table_->ClearSelection();
    table_->CopyFrom(*copy_);
    table_->RebuildGrid();
    CBasicObj* placed = nullptr;
    std::unique_ptr<CBasicObj> removed;
    // The inverse swaps roles: an object taken here becomes the inverse's removed object, and one
    // added here becomes its placed object.
    if (placed_) {
        removed = page_->TakeObject(placed_);
        if (auto* t = DynamicCast<CTableFrame>(removed.get()))
            t->ClearSelection();
    } else if (removed_)
        placed = page_->AddObject(std::move(removed_));
    TableEdit others = others_.Restore(view);
    TouchTableStructure();
    // Unlike the other actions, the inverse is recorded after the change, from the states gathered
    // along the way.
    manager.Record(std::make_unique<TwoTablesAction>(
                       *page_, *table_, std::move(now), placed, std::move(removed), std::move(others)),
        InverseMode());
    Finish(manager, table_);
    return true;
}

} // namespace mirel
