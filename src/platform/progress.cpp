/*
 * Keeps the process-wide Progress in an atomic pointer that falls back to a static SilentProgress,
 * and implements ProgressTask as a scope that calls Begin when built and End when destroyed.
 * ScriptedProgress appends each operation to a list and keeps a stack of indices to those still
 * open, so Update and End act on the innermost.
 */
#include "platform/progress.h"

#include <atomic>

namespace mirel {
namespace {

std::atomic<Progress*> g_current { nullptr };

SilentProgress& DefaultProgress()
{
    static SilentProgress silent;
    return silent;
}

} // namespace

Progress& CurrentProgress()
{
    Progress* p = g_current.load();
    return p ? *p : DefaultProgress();
}

Progress* SetCurrentProgress(Progress* progress)
{
    return g_current.exchange(progress);
}

ProgressTask::ProgressTask(std::string_view text, std::uint64_t total, bool cancellable)
    : progress_(CurrentProgress())
    , total_(total)
{
    // progress_ was bound at construction, so the task keeps reporting to the same Progress even
    // if another is installed meanwhile.
    progress_.Begin(text, total, cancellable);
}

ProgressTask::~ProgressTask()
{
    progress_.End();
}

bool ProgressTask::Update(std::uint64_t done)
{
    return Update(done, total_);
}

bool ProgressTask::Update(std::uint64_t done, std::uint64_t total)
{
    total_ = total;
    // Once cancelled, the task stops forwarding updates and keeps returning false.
    if (!cancelled_ && !progress_.Update(done, total))
        cancelled_ = true;
    return !cancelled_;
}

void ScriptedProgress::Begin(std::string_view text, std::uint64_t total, bool cancellable)
{
    open_.push_back(operations_.size());
    operations_.push_back({ std::string(text), total, cancellable });
    // Recomputed at every Begin from the operation just begun, so a non-cancellable operation
    // begun inside clears the arming.
    cancelArmed_ = cancellable && cancelAt_ > 0;
}

bool ScriptedProgress::Update(std::uint64_t done, std::uint64_t total)
{
    if (open_.empty())
        return true;
    Operation& op = operations_[open_.back()];
    ++op.updates;
    op.lastDone = done;
    op.total = total;
    if (cancelArmed_ && op.cancellable && op.updates >= cancelAt_) {
        // Clearing the count makes the cancel fire once: after CancelAtUpdate(3), the third Update
        // returns false and later ones true.
        cancelAt_ = 0;
        cancelArmed_ = false;
        return false;
    }
    return true;
}

void ScriptedProgress::End()
{
    if (open_.empty())
        return;
    operations_[open_.back()].ended = true;
    open_.pop_back();
}

} // namespace mirel
