#pragma once
// The undo step of a work form that came or went (inserted, pasted,
// deleted). Each view keeps its own history and a work form's view goes
// with the work form, so the step lives in the history of the view that is
// active afterwards:
//  - a deleted work form is kept, whole, by a step of the neighbour's view
//    that became active; undoing it puts back the very same work form at
//    its place, makes it active, and hands the step that deletes it again
//    to the redo stack of that work form's new view;
//  - an inserted work form gets a step of its own view that takes it out
//    again, making the work form that was active before active again,
//    whose history then keeps the redo.
// A reinstated work form's view starts with an empty history: the steps of
// the view that went with it referred to that view and are gone.
#include "view/undo/undo_manager.h"

#include <memory>
#include <optional>
#include <string>

class COFrame;
class CWorkForm;

namespace mirel {

class WorkFormAction : public UndoAction {
public:
    // Takes `present` out of the document when executed; `returnTo` (may
    // be null: the neighbour) becomes active.
    static std::unique_ptr<WorkFormAction> Removal(
        COFrame& frame, CWorkForm* present, CWorkForm* returnTo, int counterAbsent, int counterPresent);
    // Puts `absent` back at `index` when executed.
    static std::unique_ptr<WorkFormAction> Reinstatement(
        COFrame& frame, std::unique_ptr<CWorkForm> absent, int index, int counterAbsent, int counterPresent);
    // Gives `present` the name `name` (GBK) again when executed.
    static std::unique_ptr<WorkFormAction> Renaming(COFrame& frame, CWorkForm* present, std::string name);
    ~WorkFormAction() override;

    bool Execute(UndoManager& manager) override;

private:
    explicit WorkFormAction(COFrame& frame);

    COFrame* frame_;
    CWorkForm* present_ = nullptr; // the work form to take out
    CWorkForm* returnTo_ = nullptr;
    std::unique_ptr<CWorkForm> absent_; // the work form to put back, kept here meanwhile
    int index_ = 0;
    // The document's running number of work-form names without and with
    // the work form: an insertion gave it a number, its undo gives the
    // number back (unless another work form took one since).
    int counterAbsent_ = 0;
    int counterPresent_ = 0;
    std::optional<std::string> name_; // a renaming: the name to give back
};

} // namespace mirel
