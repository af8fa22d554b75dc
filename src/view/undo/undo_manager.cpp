#include "view/undo/undo_manager.h"

#include "model/mirel_data.h"
#include "platform/settings.h"
#include "view/page/work_form_view.h"

#include <algorithm>

namespace mirel {

// Several recorded actions undone and redone as one.
class GroupAction : public UndoAction {
public:
    explicit GroupAction(std::vector<std::unique_ptr<UndoAction>> parts)
        : parts_(std::move(parts))
    {
    }
    bool Execute(UndoManager& manager) override { return manager.ExecuteGroup(*this, parts_); }

private:
    std::vector<std::unique_ptr<UndoAction>> parts_;
};

UndoManager::UndoManager(CTableView* view, int capacity)
    : view_(view)
    , capacity_(capacity > 0 ? capacity : std::max(1, Profile::Application().MaxUndoTimes()))
{
}

UndoManager::~UndoManager() = default;

CMirelData* UndoManager::Document() const
{
    return view_ ? view_->GetDocumentData() : nullptr;
}

void UndoManager::SetCapacity(int capacity)
{
    capacity_ = std::max(1, capacity);
    Trim(undo_);
    Trim(redo_);
}

void UndoManager::Trim(std::deque<std::unique_ptr<UndoAction>>& stack)
{
    while (static_cast<int>(stack.size()) > capacity_)
        stack.pop_front();
}

void UndoManager::MarkClean()
{
    clean_ = state_;
}

void UndoManager::Record(std::unique_ptr<UndoAction> action, int mode)
{
    if (!action || !recording_)
        return;
    if (collecting_) { // an inverse part of the group being executed
        collecting_->push_back(std::move(action));
        return;
    }
    if (!groups_.empty() && !executing_) {
        groups_.back().push_back(std::move(action));
        return;
    }
    if (executing_) {
        // The inverse of the action being executed leads between the same
        // two states, the other way round.
        action->stateBefore_ = executing_->stateAfter_;
        action->stateAfter_ = executing_->stateBefore_;
    } else if (mode == kRedoOnly) {
        // A change undone under another view's history (a work form put
        // back) hands its redo to this one: redoing leads from here to a
        // state this history has not seen.
        action->stateAfter_ = state_;
        action->stateBefore_ = nextState_++;
    } else {
        // A new edit: an unmodified document stands at its clean state.
        if (const CMirelData* doc = Document(); doc && !doc->IsModified())
            clean_ = state_;
        action->stateBefore_ = state_;
        action->stateAfter_ = state_ = nextState_++;
    }
    if (mode == kRedoOnly) {
        action->side_ = 0;
        redo_.push_back(std::move(action));
        Trim(redo_);
        return;
    }
    action->side_ = 1;
    undo_.push_back(std::move(action));
    Trim(undo_);
    if (mode == kUndoNewAction)
        redo_.clear();
}

void UndoManager::BeginGroup()
{
    if (groups_.empty()) {
        const CMirelData* doc = Document();
        groupFromClean_ = doc && !doc->IsModified();
    }
    groups_.emplace_back();
}

void UndoManager::EndGroup()
{
    if (groups_.empty())
        return;
    Actions parts = std::move(groups_.back());
    groups_.pop_back();
    if (parts.empty())
        return;
    std::unique_ptr<UndoAction> action
        = parts.size() == 1 ? std::move(parts.front()) : std::make_unique<GroupAction>(std::move(parts));
    if (!groups_.empty()) {
        groups_.back().push_back(std::move(action));
        return;
    }
    // The parts have marked the document modified by now: the state the
    // group started from is the clean one when the document was unmodified.
    if (groupFromClean_)
        clean_ = state_;
    Record(std::move(action), kUndoNewAction);
}

bool UndoManager::ExecuteGroup(const UndoAction& group, Actions& parts)
{
    Actions inverses;
    Actions* outer = collecting_;
    collecting_ = &inverses;
    bool ok = true;
    for (auto it = parts.rbegin(); ok && it != parts.rend(); ++it) {
        (*it)->side_ = group.side_;
        ok = (*it)->Execute(*this);
    }
    collecting_ = outer;
    if (ok)
        Record(std::make_unique<GroupAction>(std::move(inverses)), group.InverseMode());
    return ok;
}

void UndoManager::Run(std::deque<std::unique_ptr<UndoAction>>& from)
{
    if (from.empty())
        return;
    std::unique_ptr<UndoAction> action = std::move(from.back());
    from.pop_back();
    // A document saved since the last edit: that state is the clean one.
    // (Taken now: an action that takes out this view's work form leaves
    // the view without a document.)
    CMirelData* doc = Document();
    if (doc && !doc->IsModified())
        clean_ = state_;
    executing_ = action.get();
    const bool ok = action->Execute(*this);
    executing_ = nullptr;
    if (!ok) {
        Clear();
        return;
    }
    state_ = action->stateBefore_;
    if (doc)
        doc->SetModified(state_ != clean_);
}

void UndoManager::Undo()
{
    Run(undo_);
}

void UndoManager::Redo()
{
    Run(redo_);
}

void UndoManager::RestoreCaret(const TextTarget& text, int offset)
{
    if (caretRestorer_)
        caretRestorer_(text, offset);
    else if (view_)
        view_->Invalidate(CTableView::kInvalidateAll);
}

void UndoManager::Clear()
{
    groups_.clear();
    undo_.clear();
    redo_.clear();
}

} // namespace mirel
