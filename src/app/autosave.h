#pragma once
// Recovery copies of the open document, so that a crash or a killed
// program loses at most the last few minutes of work.
//
// Each running window has a session in the recovery folder
// ($XDG_STATE_HOME/lanzhou/recovery, by default ~/.local/state/…): a lock
// held while it runs (<id>.lock), the copy (<id>.qwd, written through a
// temporary file and a rename, never over the user's file) and a note of
// the document's own path and the time (<id>.ini). A clean close removes
// all three. A session whose lock is free (its program is gone) and whose
// copy is still there ended without closing: the next start offers it.
#include <QLockFile>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CMirelData;

namespace mirel {

// $XDG_STATE_HOME/lanzhou/recovery (~/.local/state/lanzhou/recovery when the
// variable is unset or not an absolute path).
std::filesystem::path RecoveryFolder();

class AutoSave {
public:
    explicit AutoSave(std::filesystem::path folder = RecoveryFolder());
    ~AutoSave(); // keeps the copy: only Discard removes it

    // The folder exists and this session holds its lock.
    bool Active() const { return active_; }
    // Writes the document as this session's copy, leaving its path name and
    // its modified flags as they are. False (and no copy) when it failed.
    bool Write(CMirelData& doc);
    // Removes this session's copy (the document was saved, closed or
    // replaced).
    void Discard();
    bool HasCopy() const;
    const std::filesystem::path& CopyPath() const { return copy_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path copy_;
    std::filesystem::path note_;
    std::unique_ptr<QLockFile> lock_;
    bool active_ = false;
};

// A copy left by a session that did not end cleanly.
struct RecoveryCopy {
    std::filesystem::path copy;
    std::filesystem::path note;
    std::string originalPath; // UTF-8; empty for a document never saved
    std::string savedAt; // local time, "yyyy-MM-dd hh:mm"
    long long savedAtSeconds = 0; // for ordering
};

// The copies whose sessions are over, newest first. Sessions still running
// (their lock is held) are left alone.
std::vector<RecoveryCopy> FindRecoveryCopies(const std::filesystem::path& folder = RecoveryFolder());
void RemoveRecoveryCopy(const RecoveryCopy& copy);

} // namespace mirel
