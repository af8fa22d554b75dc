/*
 * Creates and sweeps the hidden temporaries a save writes beside its target. The shared state
 * between the two is the exclusive flock that `CreateSaveTemporary` takes and the saving code
 * keeps until it renames or unlinks the file. `SweepSaveTemporaries` only deletes a matching file
 * it can lock without waiting, so it leaves live saves alone. `SweepAtStart` runs that sweep once
 * for each distinct folder of the local files it is given.
 */
#include "persist/save_temporaries.h"

#include "persist/remote/remote_name.h"
#include "persist/remote/temp_folder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarker = ".~lz-";
constexpr size_t kRandomLength = 6;
// Without locks, a temporary this old can belong to no running save.
constexpr std::chrono::hours kUnlockedAge { 24 };

bool IsRandomPart(std::string_view s)
{
    if (s.size() != kRandomLength)
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool LocksUnsupported(int err)
{
    return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS;
}

} // namespace

bool IsSaveTemporaryName(std::string_view name)
{
    // The shortest valid name is 13 bytes: the dot, one byte of target name, the 5-byte marker and
    // 6 random characters, e.g. ".a.~lz-Ab3xY9".
    if (name.size() < 1 + 1 + kMarker.size() + kRandomLength || name.front() != '.')
        return false;
    // The marker is located counting back from the end, so a target name that itself contains
    // ".~lz-" does not mislead the check.
    const size_t marker = name.size() - kRandomLength - kMarker.size();
    return name.substr(marker, kMarker.size()) == kMarker && IsRandomPart(name.substr(name.size() - kRandomLength));
}

int CreateSaveTemporary(const fs::path& folder, const fs::path& target, std::string* path)
{
    // The target's name, cut so that the temporary's name stays within the
    // 255 bytes a file name may have.
    std::string base = target.filename().string();
    // 200 bytes of name plus the dot, the marker and the 6 random characters give 212 bytes, below
    // the 255-byte limit on a name.
    if (base.size() > 200)
        base.resize(200);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string tmpl = (folder / ("." + base + std::string(kMarker) + "XXXXXX")).string();
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        // A sweep that came between the creation and the lock may have
        // removed it: then the file has no name any more and we start over.
        struct stat st { };
        // A blocking LOCK_EX waits while a sweep holds its own lock on the new file; if that sweep
        // then unlinked it, st_nlink is 0 and the loop creates another. Where locks are
        // unsupported, the file is used unlocked.
        if ((::flock(fd, LOCK_EX) == 0 || LocksUnsupported(errno)) && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            *path = tmpl;
            return fd;
        }
        ::close(fd);
    }
    // After 8 attempts that each lost the file to a sweep, the caller gets -1 with EAGAIN.
    errno = EAGAIN;
    return -1;
}

int SweepSaveTemporaries(const fs::path& folder)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return 0;
    int removed = 0;
    const uid_t me = ::geteuid();
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (!IsSaveTemporaryName(name))
            continue;
        const std::string path = entry.path().string();
        struct stat before { };
        // lstat is used, so a symbolic link with a matching name is skipped; only this user's
        // regular files are considered.
        if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_uid != me)
            continue;
        // O_NONBLOCK keeps a FIFO that replaced the file after the lstat from holding the open up.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            continue;
        struct stat opened { };
        bool stale = false;
        if (::fstat(fd, &opened) == 0 && opened.st_ino == before.st_ino && opened.st_dev == before.st_dev) {
            // This non-blocking lock succeeds only when no save holds the file. While the sweep
            // holds it, a save that has just created this file waits in `CreateSaveTemporary` and,
            // after the unlink, starts over.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                stale = true; // no save holds it
            } else if (LocksUnsupported(errno)) {
                const auto age
                    = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(opened.st_mtime);
                // Age is measured from mtime: a file last written 25 hours ago is stale, one
                // written 23 hours ago stays.
                stale = age > kUnlockedAge;
            }
        }
        // Still the file we looked at, and locked by us: it goes.
        struct stat now { };
        // The name is checked again just before unlinking; a save that renamed the temporary away
        // leaves nothing here to remove.
        if (stale && ::lstat(path.c_str(), &now) == 0 && now.st_ino == opened.st_ino && now.st_dev == opened.st_dev
            && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace mirel

namespace mirel {

void SweepAtStart(const std::vector<std::string>& files)
{
    TempFolder::SweepStale();
    std::vector<fs::path> swept;
    for (const std::string& file : files) {
        if (ClassifyRemoteName(file) != RemoteNameKind::Local)
            continue;
        std::error_code ec;
        // Made absolute so that "a.txt" and "./b.txt" give the same folder, which is then swept
        // only once.
        const fs::path folder = fs::absolute(fs::path(file), ec).parent_path();
        if (ec || std::find(swept.begin(), swept.end(), folder) != swept.end())
            continue;
        swept.push_back(folder);
        SweepSaveTemporaries(folder);
    }
}

} // namespace mirel
