#pragma once
// Recovery copies of the open document, so that a crash or a killed
// program loses at most the last few minutes of work.
//
// Each running window has a session in the recovery folder
// ($XDG_STATE_HOME/lanzhou/recovery, by default ~/.local/state/…): a lock
// held while it runs (<id>.lock), the copy (<id>.qwd, written through a
// temporary file and a rename, never over the user's file) and a note of
// the document's own path and the time (<id>.ini), written before the copy
// and again after it. A clean close removes all three. A session whose
// lock is free (its program is gone) and whose copy is still there ended
// without closing: the next start offers it; what else such a session
// left (a copy's temporary cut short by a kill, its lock, a note without a
// copy) the next start sweeps away.
#include <QLockFile>
#include <filesystem>
#include <memory>
#include <optional>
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
    bool WriteNote(const std::string& originalPath);

    std::filesystem::path folder_;
    std::filesystem::path copy_;
    std::filesystem::path note_;
    std::unique_ptr<QLockFile> lock_;
    bool active_ = false;
    std::optional<std::string> notedPath_; // what the note names, once written
};

// A copy left by a session that did not end cleanly.
struct RecoveryCopy {
    std::filesystem::path copy;
    std::filesystem::path note;
    std::string originalPath; // UTF-8; empty for a document never saved
    std::string savedAt; // local time, "yyyy-MM-dd hh:mm"
    long long savedAtSeconds = 0; // for ordering
};

// At the start, before the offer: removes what sessions that are over left
// besides their copies (temporaries of copies being written when they
// were killed, their locks, notes without a copy). A copy and its note
// stay. Nothing of a session still running (its lock is held, its
// temporary locked) is touched, nor any file not of a session's name.
// Returns how many files went.
int SweepRecoveryFolder(const std::filesystem::path& folder = RecoveryFolder());

// The copies whose sessions are over, newest first. Sessions still running
// (their lock is held) are left alone. A copy without its note is offered
// as a document never saved, of the time the copy was written.
std::vector<RecoveryCopy> FindRecoveryCopies(const std::filesystem::path& folder = RecoveryFolder());
void RemoveRecoveryCopy(const RecoveryCopy& copy);

} // namespace mirel
