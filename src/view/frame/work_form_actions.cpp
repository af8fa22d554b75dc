/*
 * Builds and runs the undo steps for work forms that come, go or are renamed. Each factory fills a
 * different subset of the fields, and Execute picks its branch by which fields are set: a pending
 * name first, then whether a work form is held here for putting back. The renaming and
 * reinstatement branches record the opposite step themselves, while the removal branch passes
 * InverseMode() and both counters on to the frame's TakeOutWorkForm. Any step returns false and
 * changes nothing when there is no document or the document is protected.
 */
#include "view/frame/work_form_actions.h"

#include "model/mirel_data.h"
#include "model/work_form.h"
#include "view/frame/o_frame.h"
#include "view/page/work_form_view.h"

#include <algorithm>

namespace mirel {

WorkFormAction::WorkFormAction(COFrame& frame)
    : frame_(&frame)
{
}

WorkFormAction::~WorkFormAction() = default;

std::unique_ptr<WorkFormAction> WorkFormAction::Removal(
    COFrame& frame, CWorkForm* present, CWorkForm* returnTo, int counterAbsent, int counterPresent)
{
    // The constructor is private, so std::make_unique cannot reach it; each factory calls new
    // directly.
    std::unique_ptr<WorkFormAction> action(new WorkFormAction(frame));
    action->present_ = present;
    action->returnTo_ = returnTo;
    action->counterAbsent_ = counterAbsent;
    action->counterPresent_ = counterPresent;
    return action;
}

std::unique_ptr<WorkFormAction> WorkFormAction::Reinstatement(
    COFrame& frame, std::unique_ptr<CWorkForm> absent, int index, int counterAbsent, int counterPresent)
{
    std::unique_ptr<WorkFormAction> action(new WorkFormAction(frame));
    action->absent_ = std::move(absent);
    action->index_ = index;
    action->counterAbsent_ = counterAbsent;
    action->counterPresent_ = counterPresent;
    return action;
}

std::unique_ptr<WorkFormAction> WorkFormAction::Renaming(COFrame& frame, CWorkForm* present, std::string name)
{
    std::unique_ptr<WorkFormAction> action(new WorkFormAction(frame));
    action->present_ = present;
    action->name_ = std::move(name);
    return action;
}

bool WorkFormAction::Execute(UndoManager& manager)
{
    CMirelData* doc = frame_->GetDocumentData();
    if (!doc || doc->GetProtectType() != 0)
        return false;
    if (name_) {
        // The work form is looked up by pointer rather than by a stored index, so the step finds
        // it wherever it sits now; when it is no longer in the document the step fails.
        int index = -1;
        for (int i = 0; i < doc->WorkFormCount(); ++i)
            if (doc->GetWorkForm(i) == present_)
                index = i;
        if (index < 0)
            return false;
        // The old name is copied before renaming so the recorded inverse can give it back:
        // renaming "A" to "B" records a Renaming that holds "A".
        const std::string was = present_->name;
        if (!frame_->RenameWorkForm(index, *name_, false))
            return false;
        manager.Record(Renaming(*frame_, present_, was), InverseMode());
        return true;
    }
    if (!absent_)
        return frame_->TakeOutWorkForm(present_, returnTo_, InverseMode(), counterAbsent_, counterPresent_);

    // back keeps the raw pointer because absent_ is moved into the frame below; before is the form
    // active now, which the recorded Removal makes active again.
    CWorkForm* back = absent_.get();
    CWorkForm* before = frame_->ActiveWorkForm();
    // Clamping makes an index past the end append: with 3 work forms and index_ 5 the form goes
    // back at 3.
    const int index = std::clamp(index_, 0, doc->WorkFormCount());
    CTableView* view = frame_->PutBackWorkForm(index, std::move(absent_));
    // The counter is only restored while no other work form has taken a number since this one
    // left.
    if (doc->workFormCounter == counterAbsent_)
        doc->workFormCounter = counterPresent_;
    // The step that takes it out again belongs to its own view now.
    if (auto* undo = view ? dynamic_cast<UndoManager*>(view->UndoStack()) : nullptr)
        undo->Record(Removal(*frame_, back, before, counterAbsent_, counterPresent_), InverseMode());
    return true;
}

} // namespace mirel
