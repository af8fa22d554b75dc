/*
 * Applies page-numbering settings to the view's work form as one undo step, and asks for them
 * through a dialog that an installed runner can replace. ApplyPageNumbering checks the input,
 * records a PageNumberingAction holding the old settings, and then Renumber stores the new ones.
 * Undoing runs that action, which first records the settings it replaces, so undo and redo
 * alternate through the same class.
 */
#include "view/tools/page_number_command.h"

#include "text/head_foot.h"
#include "view/page/work_form_view.h"
#include "view/tools/draw_tools.h"
#include "view/undo/undo_manager.h"

#include <memory>

namespace mirel {

namespace {

// Also updates every page's number box and repaints the whole view; the first change and each undo
// or redo all go through here.
void Renumber(CTableView& view, CWorkForm& wf, const PageNumbering& numbering)
{
    SetNumbering(wf, numbering);
    ApplyPageNumbers(wf, &view);
    view.Invalidate(CTableView::kInvalidateAll);
}

// Puts earlier numbering settings back (the number boxes follow); its
// inverse holds the ones it replaced.
class PageNumberingAction : public UndoAction {
public:
    explicit PageNumberingAction(const PageNumbering& held)
        : held_(held)
    {
    }
    bool Execute(UndoManager& manager) override
    {
        CTableView* view = manager.View();
        CWorkForm* wf = view ? view->GetWorkForm() : nullptr;
        if (!wf)
            return false;
        // Recorded under the inverse mode before the settings are overwritten, so the opposite
        // step can bring the current settings back.
        manager.Record(std::make_unique<PageNumberingAction>(NumberingOf(*wf)), InverseMode());
        Renumber(*view, *wf, held_);
        return true;
    }

private:
    PageNumbering held_;
};

PageNumberDialogRunner& Runner()
{
    static PageNumberDialogRunner runner;
    return runner;
}

std::optional<PageNumbering> Ask(CTableView& view, const CWorkForm& wf)
{
    if (Runner())
        return Runner()(view, wf);
    PageNumberDialog dialog(wf, &view);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Value();
}

} // namespace

void SetPageNumberDialogRunner(PageNumberDialogRunner runner)
{
    Runner() = std::move(runner);
}

bool ApplyPageNumbering(CTableView& view, const PageNumbering& numbering)
{
    CWorkForm* wf = view.GetWorkForm();
    // The format must lie in 0 to 7 and the position in 0 to 9.
    if (!wf || ProtectionOf(view) != 0 || numbering.format < 0 || numbering.format > 7 || numbering.position < 0
        || numbering.position > 9)
        return false;
    const PageNumbering before = NumberingOf(*wf);
    // Equal settings record nothing and leave the document unmarked.
    if (numbering == before)
        return false;
    if (UndoManager* undo = ObjectUndo(view))
        undo->Record(std::make_unique<PageNumberingAction>(before), kUndoNewAction);
    Renumber(view, *wf, numbering);
    MarkDocumentModified(view);
    return true;
}

void ChoosePageNumbers(CTableView& view)
{
    const CWorkForm* wf = view.GetWorkForm();
    if (!wf || ProtectionOf(view) != 0)
        return;
    if (const std::optional<PageNumbering> choice = Ask(view, *wf))
        ApplyPageNumbering(view, *choice);
}

} // namespace mirel
