#pragma once
// The undo action of the table commands on values (totals, fill, formula
// copy, sort, formula input): the TableEdit the command recorded. Executing
// it puts the cells back and records the edit that does the command again.
#include "table/table_edit.h"
#include "view/undo/undo_manager.h"

namespace mirel {

class TableEditAction : public UndoAction {
public:
    explicit TableEditAction(TableEdit edit)
        : edit_(std::move(edit))
    {
    }
    bool Execute(UndoManager& manager) override;

private:
    TableEdit edit_;
};

// Records the edit as a new user action (nothing when it changed nothing).
void RecordTableEdit(UndoManager* manager, TableEdit edit);

} // namespace mirel
