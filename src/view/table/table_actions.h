#pragma once
// The undo actions of tables. Each holds copies of what it changed and puts
// them back when executed, recording the state it replaces as its inverse
// first. An action whose table or cells are no longer part of the view's
// work form cannot be executed.
//  - CellsAction: the contents of some cells (text, format, formula, lines),
//    for the format commands, clearing cells and formats applied on leaving
//    a cell;
//  - TableAction: a whole table (rows appended, cells added);
//  - TablePlacedAction: a table put on a page (undo takes it off again);
//  - TwoTablesAction: a table split into two, or two tables joined.
#include "table/table_edit.h"
#include "view/undo/undo_manager.h"

#include <memory>
#include <vector>

class CBasicObj;
class CTableCell;
class CTableFrame;
class CTablePage;

namespace mirel {

class CellsAction : public UndoAction {
public:
    // Copies the cells as they are now: record the action after changing them.
    explicit CellsAction(const std::vector<CTableCell*>& cells);
    bool Execute(UndoManager& manager) override;
    bool Empty() const { return saved_.empty(); }

private:
    struct Saved {
        CTableCell* cell;
        std::unique_ptr<CBasicObj> copy;
    };
    std::vector<Saved> saved_;
};

class TableAction : public UndoAction {
public:
    // Copies the table as it is now.
    explicit TableAction(CTableFrame& table);
    bool Execute(UndoManager& manager) override;

private:
    CTableFrame* table_;
    std::unique_ptr<CBasicObj> copy_;
};

class TablePlacedAction : public UndoAction {
public:
    // The table stands on the page now; undo takes it off.
    TablePlacedAction(CTablePage& page, CBasicObj& table);
    bool Execute(UndoManager& manager) override;

private:
    TablePlacedAction(CTablePage& page, std::unique_ptr<CBasicObj> removed);
    CTablePage* page_;
    CBasicObj* placed_ = nullptr;
    std::unique_ptr<CBasicObj> removed_;
};

// A table split into two or two tables joined: `table` goes back to
// `copy`, and the other table leaves the page (`placed`) or comes back
// (`removed`); one undo step for both.
class TwoTablesAction : public UndoAction {
public:
    // `others`: cells of other tables whose formulas followed the cells.
    TwoTablesAction(CTablePage& page, CTableFrame& table, std::unique_ptr<CBasicObj> copy, CBasicObj* placed,
        std::unique_ptr<CBasicObj> removed, TableEdit others = TableEdit());
    bool Execute(UndoManager& manager) override;

private:
    CTablePage* page_;
    CTableFrame* table_;
    std::unique_ptr<CBasicObj> copy_;
    CBasicObj* placed_ = nullptr;
    std::unique_ptr<CBasicObj> removed_;
    TableEdit others_;
};

// Records the cells' state before a change: call Capture, change the cells,
// then Commit (nothing is recorded when the manager is null).
class CellsChange {
public:
    CellsChange(UndoManager* manager, const std::vector<CTableCell*>& cells);
    void Commit();

private:
    UndoManager* manager_;
    std::unique_ptr<CellsAction> before_;
};

} // namespace mirel
