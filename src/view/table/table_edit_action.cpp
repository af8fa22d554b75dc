/*
 * Turns a TableEdit into an undo step: Execute puts the cells back and records the opposite edit
 * that Restore returns, and RecordTableEdit records a fresh edit as a new user action.
 */
#include "view/table/table_edit_action.h"

#include "model/mirel_data.h"
#include "table/formula/table_lookup.h"
#include "table/table_classes.h"
#include "view/page/work_form_view.h"

namespace mirel {

bool TableEditAction::Execute(UndoManager& manager)
{
    // The table must still be part of the document (not deleted with its page).
    CMirelData* doc = manager.Document();
    bool present = false;
    // A missing table, or a manager with no document, leaves present false, so the step fails and
    // records nothing.
    if (doc && edit_.Table())
        ForEachTable(*doc, [&](CTableFrame& t) { present = present || &t == edit_.Table(); });
    if (!present)
        return false;
    CTableView* view = manager.View();
    TableEdit redo = edit_.Restore(view);
    if (view)
        view->update();
    manager.Record(std::make_unique<TableEditAction>(std::move(redo)), InverseMode());
    return true;
}

void RecordTableEdit(UndoManager* manager, TableEdit edit)
{
    if (manager && !edit.Empty())
        manager->Record(std::make_unique<TableEditAction>(std::move(edit)), kUndoNewAction);
}

} // namespace mirel
