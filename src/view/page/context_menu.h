#pragma once
// The view's built-in context menu: undo, redo and the clipboard commands,
// then entries by the selection (one object: alignment, stacking, text
// wrapping and the object's own entries, and for a table with selected
// cells the entries of its cells; several: alignment, grouping and
// their properties; none: text formats and page operations).
#include "model/basic_obj.h"

#include <QPoint>
#include <functional>
#include <vector>

class CTableView;

namespace mirel {

// The entries for the view's selection now; `borderHit` tells that the
// right click met the border of the one selected object.
std::vector<MenuEntry> BuiltInContextMenu(const CTableView& view, bool borderHit);

// Shows `entries` at a client point; the chosen command id goes to `run`
// when the user picks an entry (the menu does not hold up the caller).
// Entries whose command would not run now are disabled.
void ShowContextMenu(
    CTableView& view, const std::vector<MenuEntry>& entries, QPoint client, const std::function<void(int)>& run);
// Replaces the menu with a chooser (tests read the entries and answer an
// id); nullptr restores the menu.
void SetContextMenuChooser(std::function<int(CTableView&, const std::vector<MenuEntry>&, QPoint)> chooser);

// Tells whether cells of the table `obj` are selected in the view; the
// table editing sets it when a view is built (the menu sits below it).
void SetSelectedCellsQuery(std::function<bool(const CTableView&, const CBasicObj&)> query);

} // namespace mirel
