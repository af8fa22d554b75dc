#pragma once
// The page-number command ("页号(&N)...", 33124): the page-number dialog on
// the active work form; the chosen numbering is stored as one undo step,
// every page's number box follows and the pages are repainted. Refused
// while the document is protected.
#include "view/dialogs/page_number_dialog.h"

#include <functional>
#include <optional>

class CTableView;

namespace mirel {

// Stands in for the dialog (tests, scripted hosts); empty: the Qt dialog.
using PageNumberDialogRunner
    = std::function<std::optional<PageNumbering>(CTableView&, const CWorkForm&)>;
void SetPageNumberDialogRunner(PageNumberDialogRunner runner);

// Stores the numbering into the view's work form as one undo step. False
// when nothing changed (nothing is recorded then) or the document is
// protected.
bool ApplyPageNumbering(CTableView& view, const PageNumbering& numbering);

// Asks with the dialog, then applies the answer.
void ChoosePageNumbers(CTableView& view);

} // namespace mirel
