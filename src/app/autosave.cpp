#include "app/autosave.h"

#include "model/mirel_data.h"
#include "persist/native_file.h"
#include "platform/settings.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace mirel {

namespace fs = std::filesystem;

namespace {

constexpr char kNoteSection[] = "恢复";
constexpr char kOriginalKey[] = "原文件";
constexpr char kTimeKey[] = "时间";

fs::path LockPathOf(const fs::path& copyOrNote)
{
    fs::path lock = copyOrNote;
    return lock.replace_extension(".lock");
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
    const std::string id
        = "session-" + std::to_string(::getpid()) + "-" + std::to_string(QDateTime::currentMSecsSinceEpoch());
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
    // The copy goes through a temporary file and a rename, so a crash while
    // writing leaves the previous copy whole.
    const FileOutcome out = WriteFileAtomically(
        copy_.string(), [&doc](const std::function<void(std::string_view)>& write) { WriteNativeStream(doc, write); });
    if (!out.ok())
        return false;
    Profile note(note_);
    const bool noted = note.WriteString(kNoteSection, kOriginalKey, doc.GetPathName())
        && note.WriteString(kNoteSection, kTimeKey, std::to_string(QDateTime::currentSecsSinceEpoch()));
    return noted;
}

void AutoSave::Discard()
{
    std::error_code ec;
    fs::remove(note_, ec);
    fs::remove(copy_, ec);
}

bool AutoSave::HasCopy() const
{
    std::error_code ec;
    return fs::exists(copy_, ec) && fs::exists(note_, ec);
}

std::vector<RecoveryCopy> FindRecoveryCopies(const fs::path& folder)
{
    std::vector<RecoveryCopy> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const fs::path note = entry.path();
        if (note.extension() != ".ini" || note.filename().string().rfind("session-", 0) != 0)
            continue;
        fs::path copy = note;
        copy.replace_extension(".qwd");
        if (!fs::is_regular_file(copy, ec))
            continue;
        // A session that still runs holds its lock.
        QLockFile lock(QString::fromStdString(LockPathOf(note).string()));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        const Profile p(note);
        RecoveryCopy c;
        c.copy = copy;
        c.note = note;
        c.originalPath = p.GetString(kNoteSection, kOriginalKey);
        const std::string time = p.GetString(kNoteSection, kTimeKey);
        std::from_chars(time.data(), time.data() + time.size(), c.savedAtSeconds);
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
