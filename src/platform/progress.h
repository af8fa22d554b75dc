// The progress interface: how long operations (downloads, opening large
// files, exporting many pages, replacing in long documents) tell the user
// how far they are and learn whether the user wants them to stop, without
// knowing about widgets.
//
// The core reports through ProgressTask; the program installs a Qt
// implementation (a dialog shown once an operation has run half a second,
// with a Cancel button where stopping loses nothing); the converter and the
// tests use SilentProgress or ScriptedProgress. Updates may come at any
// rate: implementations keep their own pace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirel {

class Progress {
public:
    virtual ~Progress() = default;

    // An operation starts: what it does (UTF-8), how much work it is (0 when
    // not known) and whether the user may stop it. Operations may nest (a
    // download inside an open); the innermost one is shown.
    virtual void Begin(std::string_view text, std::uint64_t total, bool cancellable) = 0;
    // How far the innermost operation is (and, when it became known, how
    // much work it is). Also the moment for the program to keep its window
    // alive. False once the user asked to stop.
    virtual bool Update(std::uint64_t done, std::uint64_t total) = 0;
    // The innermost operation ended.
    virtual void End() = 0;
};

// The process-wide progress. Until one is installed this is a
// SilentProgress.
Progress& CurrentProgress();
// Installs `progress` (not owned; nullptr restores the default) and
// returns the previous one, or nullptr when the default was current.
Progress* SetCurrentProgress(Progress* progress);

class ScopedProgress {
public:
    explicit ScopedProgress(Progress& progress)
        : previous_(SetCurrentProgress(&progress))
    {
    }
    ~ScopedProgress() { SetCurrentProgress(previous_); }
    ScopedProgress(const ScopedProgress&) = delete;
    ScopedProgress& operator=(const ScopedProgress&) = delete;

private:
    Progress* previous_;
};

// One operation on the current progress for the life of a scope.
class ProgressTask {
public:
    ProgressTask(std::string_view text, std::uint64_t total, bool cancellable);
    ~ProgressTask();
    ProgressTask(const ProgressTask&) = delete;
    ProgressTask& operator=(const ProgressTask&) = delete;

    // False once the user asked to stop (and from then on).
    bool Update(std::uint64_t done);
    bool Update(std::uint64_t done, std::uint64_t total);
    bool Cancelled() const { return cancelled_; }

private:
    Progress& progress_;
    std::uint64_t total_;
    bool cancelled_ = false;
};

// Shows nothing and never stops anything.
class SilentProgress : public Progress {
public:
    void Begin(std::string_view, std::uint64_t, bool) override { }
    bool Update(std::uint64_t, std::uint64_t) override { return true; }
    void End() override { }
};

// Records what it was told and stops an operation when asked to: for tests.
class ScriptedProgress : public Progress {
public:
    struct Operation {
        std::string text;
        std::uint64_t total = 0;
        bool cancellable = false;
        std::uint64_t updates = 0;
        std::uint64_t lastDone = 0;
        bool ended = false;
    };

    void Begin(std::string_view text, std::uint64_t total, bool cancellable) override;
    bool Update(std::uint64_t done, std::uint64_t total) override;
    void End() override;

    // The user presses Cancel at the update number `n` (from 1) of the next
    // cancellable operation that begins.
    void CancelAtUpdate(std::uint64_t n) { cancelAt_ = n; }
    const std::vector<Operation>& Operations() const { return operations_; }
    int Depth() const { return static_cast<int>(open_.size()); }

private:
    std::vector<Operation> operations_;
    std::vector<std::size_t> open_;
    std::uint64_t cancelAt_ = 0;
    bool cancelArmed_ = false;
};

} // namespace mirel
