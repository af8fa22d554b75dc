#include "app/autosave.h"

#include "model/mirel_data.h"
#include "persist/native_file.h"
#include "persist/save_temporaries.h"
#include "platform/settings.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <system_error>
#include <unistd.h>

namespace mirel {

namespace fs = std::filesystem;

namespace {

constexpr char kNoteSection[] = "恢复";
constexpr char kOriginalKey[] = "原文件";
constexpr char kTimeKey[] = "时间";

constexpr std::string_view kSessionPrefix = "session-";

fs::path LockPathOf(const fs::path& copyOrNote)
{
    fs::path lock = copyOrNote;
    return lock.replace_extension(".lock");
}

// The lock of a session whose program is gone (the process its lock file
// names no longer runs, or there is no lock file), now held by us; null
// while the session runs. The lock is never taken for stale by its age:
// a session may run for weeks.
std::unique_ptr<QLockFile> TakeEndedSession(const fs::path& lockPath)
{
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(lockPath.string()));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

// The session a file of the recovery folder belongs to: "session-…" up to
// the first dot, for "<id>.qwd", "<id>.ini", "<id>.lock" and the copy's
// save temporaries ".<id>.qwd.~lz-XXXXXX"; empty for any other name.
std::string SessionOf(std::string_view name)
{
    if (name.starts_with('.'))
        name.remove_prefix(1);
    const size_t dot = name.find('.');
    if (!name.starts_with(kSessionPrefix) || dot == std::string_view::npos || dot == kSessionPrefix.size())
        return {};
    return std::string(name.substr(0, dot));
}

long long ModifiedSeconds(const fs::path& file)
{
    return QFileInfo(QString::fromStdString(file.string())).lastModified().toSecsSinceEpoch();
}

} // namespace

fs::path RecoveryFolder()
{
    fs::path base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && fs::path(state).is_absolute())
        base = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "state";
    else
        base = fs::temp_directory_path();
    return base / "lanzhou" / "recovery";
}

AutoSave::AutoSave(fs::path folder)
    : folder_(std::move(folder))
{
    std::error_code ec;
    fs::create_directories(folder_, ec);
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
    const std::string id = std::string(kSessionPrefix) + std::to_string(::getpid()) + "-"
        + std::to_string(QDateTime::currentMSecsSinceEpoch());
    copy_ = folder_ / (id + ".qwd");
    note_ = folder_ / (id + ".ini");
    lock_ = std::make_unique<QLockFile>(QString::fromStdString(LockPathOf(copy_).string()));
    // Held for the whole session, however long: never taken for stale
    // while this process lives.
    lock_->setStaleLockTime(0);
    active_ = fs::is_directory(folder_) && lock_->tryLock(0);
}

AutoSave::~AutoSave() = default;

bool AutoSave::Write(CMirelData& doc)
{
    if (!active_)
        return false;
    // The note goes first, so that a copy never stands without the name of
    // its document; a note without a copy (a first copy cut short) is swept
    // at the next start.
    if (notedPath_ != doc.GetPathName() && !WriteNote(doc.GetPathName()))
        return false;
    // The copy goes through a temporary file and a rename, so a crash while
    // writing leaves the previous copy whole.
    const FileOutcome out = WriteFileAtomically(
        copy_.string(), [&doc](const std::function<void(std::string_view)>& write) { WriteNativeStream(doc, write); });
    if (!out.ok())
        return false;
    // Again with the time of this copy.
    return WriteNote(doc.GetPathName());
}

bool AutoSave::WriteNote(const std::string& originalPath)
{
    Profile note(note_);
    const bool noted = note.WriteString(kNoteSection, kOriginalKey, originalPath)
        && note.WriteString(kNoteSection, kTimeKey, std::to_string(QDateTime::currentSecsSinceEpoch()));
    if (noted)
        notedPath_ = originalPath;
    return noted;
}

void AutoSave::Discard()
{
    // The copy first: a note left alone by a kill in between is swept.
    std::error_code ec;
    fs::remove(copy_, ec);
    fs::remove(note_, ec);
    notedPath_.reset();
}

bool AutoSave::HasCopy() const
{
    std::error_code ec;
    return fs::exists(copy_, ec) && fs::exists(note_, ec);
}

int SweepRecoveryFolder(const fs::path& folder)
{
    // Temporaries no running save holds (their own locks tell), whoever
    // left them.
    int removed = SweepSaveTemporaries(folder);
    std::map<std::string, std::vector<fs::path>> sessions;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string id = SessionOf(entry.path().filename().string());
        if (!id.empty() && entry.is_regular_file(ec) && !entry.is_symlink(ec))
            sessions[id].push_back(entry.path());
    }
    for (const auto& [id, files] : sessions) {
        const fs::path lockPath = folder / (id + ".lock");
        const std::unique_ptr<QLockFile> lock = TakeEndedSession(lockPath);
        if (!lock)
            continue; // still running
        const fs::path copy = folder / (id + ".qwd");
        const fs::path note = folder / (id + ".ini");
        const bool hasCopy = fs::is_regular_file(copy, ec);
        for (const fs::path& file : files) {
            if (file == lockPath || file == copy || (file == note && hasCopy))
                continue;
            if (fs::remove(file, ec))
                ++removed;
        }
        // Letting go removes the lock file (the dead program's, which
        // taking it replaced).
        lock->unlock();
        if (std::find(files.begin(), files.end(), lockPath) != files.end())
            ++removed;
    }
    return removed;
}

std::vector<RecoveryCopy> FindRecoveryCopies(const fs::path& folder)
{
    std::vector<RecoveryCopy> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const fs::path copy = entry.path();
        const std::string name = copy.filename().string();
        if (copy.extension() != ".qwd" || !name.starts_with(kSessionPrefix) || !entry.is_regular_file(ec))
            continue;
        // A session that still runs holds its lock.
        if (!TakeEndedSession(LockPathOf(copy)))
            continue;
        RecoveryCopy c;
        c.copy = copy;
        c.note = copy;
        c.note.replace_extension(".ini");
        if (fs::is_regular_file(c.note, ec)) {
            const Profile p(c.note);
            c.originalPath = p.GetString(kNoteSection, kOriginalKey);
            const std::string time = p.GetString(kNoteSection, kTimeKey);
            std::from_chars(time.data(), time.data() + time.size(), c.savedAtSeconds);
        }
        if (c.savedAtSeconds <= 0)
            c.savedAtSeconds = ModifiedSeconds(copy);
        c.savedAt = QDateTime::fromSecsSinceEpoch(c.savedAtSeconds)
                        .toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                        .toStdString();
        found.push_back(std::move(c));
    }
    std::sort(found.begin(), found.end(),
        [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.savedAtSeconds > b.savedAtSeconds; });
    return found;
}

void RemoveRecoveryCopy(const RecoveryCopy& c)
{
    std::error_code ec;
    fs::remove(c.note, ec);
    fs::remove(c.copy, ec);
    fs::remove(LockPathOf(c.note), ec);
}

} // namespace mirel
