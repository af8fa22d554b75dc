#pragma once
// UndoManager: a view's pair of bounded stacks of recorded actions.
//
// Every editing operation records one action. Executing an action (Undo or
// Redo) applies the state it holds and records its own inverse on the
// other stack. Recording modes: kUndoNewAction (a new user action: onto
// the undo stack, and the redo stack is emptied), kUndoOnly (onto the undo
// stack, redo untouched: the inverse of a redo) and kRedoOnly (the inverse
// of an undo). Each stack holds at most `capacity` actions; the oldest go.
//
// The document's modified flag follows a clean point: every state of the
// document reached through the stacks has a number; the state that was
// saved (or that was current when an edit started on an unmodified
// document) is the clean one, and after Undo or Redo the document counts
// as modified exactly when it stands elsewhere. So undoing past a save
// brings "modified" back, and redoing to the saved state clears it.
//
// Actions know no tool. An action that changed text tells the manager where
// the caret belongs afterwards (RestoreCaret); the feature that owns the
// caret (the text tool) installs the hook that puts it there.
#include "text/text_flow.h"
#include "view/page/view_hooks.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class CTableView;
class CMirelData;
class CBasicObj;

namespace mirel {

enum UndoMode : int { kRedoOnly = 0, kUndoOnly = 1, kUndoNewAction = 2 };

class UndoManager;

class UndoAction {
public:
    virtual ~UndoAction() = default;
    // 1 while on the undo stack, 0 on the redo stack.
    int GetSide() const { return side_; }
    // Applies the held state and records the inverse through the manager
    // (kRedoOnly from the undo side, kUndoOnly from the redo side). False
    // when the state cannot be applied.
    virtual bool Execute(UndoManager& manager) = 0;
    // The mode the inverse of this action is recorded with.
    int InverseMode() const { return side_ == 1 ? kRedoOnly : kUndoOnly; }

private:
    friend class UndoManager;
    int side_ = 1;
    uint64_t stateBefore_ = 0; // the document state the action leads back to
    uint64_t stateAfter_ = 0; // the state it was recorded in
};

class UndoManager : public UndoHistory {
public:
    // Capacity 0 or less: the profile's MaxUndoTimes.
    explicit UndoManager(CTableView* view, int capacity = 0);
    ~UndoManager() override;

    bool CanUndo() const override { return !undo_.empty(); }
    bool CanRedo() const override { return !redo_.empty(); }
    void Undo() override;
    void Redo() override;
    void Clear() override;

    // Puts a recorded action on its stack (see the modes above). Recording
    // is off while the view's document is being loaded (SetRecording).
    void Record(std::unique_ptr<UndoAction> action, int mode);
    void SetRecording(bool on) { recording_ = on; }
    bool IsRecording() const { return recording_; }

    // Everything recorded between BeginGroup and EndGroup is one user
    // action: undone and redone together (a replacement through the body
    // text and table cells). Groups nest; the outermost one records.
    void BeginGroup();
    void EndGroup();

    // The current state is the saved one.
    void MarkClean();
    bool AtCleanState() const { return state_ == clean_; }

    int Capacity() const { return capacity_; }
    void SetCapacity(int capacity);
    int UndoCount() const { return static_cast<int>(undo_.size()); }
    int RedoCount() const { return static_cast<int>(redo_.size()); }
    CTableView* View() const { return view_; }
    CMirelData* Document() const;

    // Where the caret goes after an action changed text: the text it
    // changed and the offset in that text's flow. Without a hook the view
    // is only repainted.
    using CaretRestorer = std::function<void(const TextTarget& text, int offset)>;
    void SetCaretRestorer(CaretRestorer restorer) { caretRestorer_ = std::move(restorer); }
    void RestoreCaret(const TextTarget& text, int offset);

private:
    friend class GroupAction;
    using Actions = std::vector<std::unique_ptr<UndoAction>>;
    // Executes a group's parts, last first, and records their inverses as
    // one group.
    bool ExecuteGroup(const UndoAction& group, Actions& parts);
    void Run(std::deque<std::unique_ptr<UndoAction>>& from);
    void Trim(std::deque<std::unique_ptr<UndoAction>>& stack);

    CTableView* view_;
    int capacity_;
    bool recording_ = true;
    std::deque<std::unique_ptr<UndoAction>> undo_; // oldest first
    std::deque<std::unique_ptr<UndoAction>> redo_;
    uint64_t state_ = 0; // the document state now
    // The saved state; none yet for a history that starts on a modified
    // document (a work form added to it), so that undoing its first step
    // does not call that document unmodified.
    uint64_t clean_ = UINT64_MAX;
    uint64_t nextState_ = 1;
    const UndoAction* executing_ = nullptr; // the action whose inverse is being recorded
    std::vector<Actions> groups_; // the groups open, outermost first
    bool groupFromClean_ = false; // the outermost group began on an unmodified document
    Actions* collecting_ = nullptr; // the inverses of the group being executed
    CaretRestorer caretRestorer_;
};

} // namespace mirel
