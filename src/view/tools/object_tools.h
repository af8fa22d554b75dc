#pragma once
// The drawing tools and the object commands of every view: the tool
// commands, deleting, aligning, sizing, spacing, stacking and locking the
// selected objects.
class CTableView;

namespace mirel {

// Makes the selection tool the view's tool and adds the commands.
void InstallObjectTools(CTableView& view);

// Makes the tool of a kind current (nothing while the document is protected).
void ChooseTool(CTableView& view, int kind);
// Deletes the selected objects as one undo step (objects locked for good,
// headers and footers stay); false when nothing was deleted.
bool DeleteSelectedObjects(CTableView& view);
// Sets the lock of every selected object as one undo step.
void SetSelectionLock(CTableView& view, int lock);

} // namespace mirel
