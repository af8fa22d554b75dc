// Saving a file without ever destroying the previous one first.
//
// The usual way: the new content goes into a temporary beside the target,
// is flushed and renamed over it; the replaced file's mode and owner pass to
// the new one. A symbolic link is followed and the file it leads to is
// saved (the link stays a link). A file the user may not write is refused.
//
// When the rename would lose something — the folder may not be written, the
// file has several hard links, or its owner or group cannot be kept — the
// new content is written into the file itself, but only after the new
// content and a complete copy of the old one have both been flushed
// elsewhere: a failure part way puts the old content back, and where even
// that fails the copy stays and the message says where.
#include "model/archive.h"
#include "persist/native_file.h"
#include "persist/remote/temp_folder.h"
#include "persist/save_temporaries.h"
#include "platform/messages.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace mirel {

namespace fs = std::filesystem;

namespace {

// Thrown by the file sink when a write fails, to stop the writer.
struct WriteFailed {
    int err;
};

void WriteAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw WriteFailed { n < 0 ? errno : ENOSPC };
        done += static_cast<size_t>(n);
    }
}

// Copies everything of `from` over `to` from their starts, cuts `to` to the
// same length and flushes it. 0, or the error.
int CopyContent(int from, int to)
{
    std::vector<char> buffer(size_t(1) << 20);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::pwrite(to, buffer.data() + put, static_cast<size_t>(got - put), offset + put);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : ENOSPC;
            put += n;
        }
        offset += got;
    }
    if (::ftruncate(to, offset) != 0 || ::fsync(to) != 0)
        return errno;
    return 0;
}

// The file a save of `path` writes: `path` itself, or where its symbolic
// links lead (a link to a missing file creates that file).
std::optional<fs::path> FollowLinks(const fs::path& path, int& err)
{
    fs::path p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st { };
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        std::error_code ec;
        const fs::path next = fs::read_symlink(p, ec);
        if (ec) {
            err = ec.value();
            return std::nullopt;
        }
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    err = ELOOP;
    return std::nullopt;
}

bool MayWrite(const fs::path& p, int mode)
{
    return ::faccessat(AT_FDCWD, p.c_str(), mode, AT_EACCESS) == 0;
}

// Whether a file we create can be given this owner and group.
bool CanGive(const struct stat& st)
{
    const uid_t me = ::geteuid();
    if (me == 0)
        return true;
    if (st.st_uid != me)
        return false;
    if (st.st_gid == ::getegid())
        return true;
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(std::max(n, 0)));
    if (n > 0 && ::getgroups(n, groups.data()) == n)
        for (gid_t g : groups)
            if (g == st.st_gid)
                return true;
    return false;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

FileOutcome ProducerFailure(const fs::path& target, const ArchiveError& e)
{
    return { FileOutcome::Status::Failed,
        FormatText(Message(61698), std::array { MessageArg(target.filename().string()) }) + "\n" + e.what() };
}

// Runs the producer into `fd`; an empty outcome when it wrote everything.
std::optional<FileOutcome> Produce(int fd, const std::string& path, const fs::path& target, const FileProducer& produce)
{
    try {
        produce([fd](std::string_view bytes) { WriteAll(fd, bytes); });
    } catch (const WriteFailed& e) {
        return FileSystemFailure(e.err, path, true);
    } catch (const ArchiveError& e) {
        return ProducerFailure(target, e);
    }
    if (::fsync(fd) != 0)
        return FileSystemFailure(errno, path, true);
    return std::nullopt;
}

void SyncFolder(const fs::path& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

FileOutcome WriteAndRename(const std::string& path, const fs::path& target, const fs::path& dir, const struct stat* old,
    const FileProducer& produce)
{
    std::string tmp;
    const int fd = CreateSaveTemporary(dir, target, &tmp);
    if (fd < 0)
        return FileSystemFailure(errno, path, true);
    auto fail = [&](FileOutcome out) {
        ::unlink(tmp.c_str());
        ::close(fd);
        return out;
    };
    if (std::optional<FileOutcome> failed = Produce(fd, path, target, produce))
        return fail(*failed);
    // The replaced file's mode, owner and group; a new file gets the
    // ordinary mode (the temporary was made private).
    if (old) {
        ::fchmod(fd, old->st_mode & 07777);
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
            ::fchown(fd, old->st_uid, old->st_gid);
    } else {
        ::fchmod(fd, NewFileMode());
    }
    // Renamed while still locked, so no sweep can take it first.
    if (::rename(tmp.c_str(), target.c_str()) != 0)
        return fail(FileSystemFailure(errno, path, true));
    ::close(fd);
    SyncFolder(dir);
    return {};
}

// Where the copy of the old content goes when it cannot lie beside the
// file: a private folder of the user's state ($XDG_STATE_HOME/lanzhou/
// backups), else one in the system's temporary folder. Never swept.
std::optional<fs::path> BackupFolder()
{
    std::vector<fs::path> candidates;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        candidates.push_back(fs::path(state) / "lanzhou" / "backups");
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        candidates.push_back(fs::path(home) / ".local" / "state" / "lanzhou" / "backups");
    candidates.push_back(TempFolder::SystemTempDir() / ("lanzhou-backups-" + std::to_string(::geteuid())));
    for (const fs::path& dir : candidates) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        struct stat st { };
        if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
            ::chmod(dir.c_str(), 0700);
            if (MayWrite(dir, W_OK | X_OK))
                return dir;
        }
    }
    return std::nullopt;
}

// A file made with a unique name from `tmpl` (ending in XXXXXX), or -1.
int CreateUnique(std::string& tmpl)
{
    return ::mkostemp(tmpl.data(), O_CLOEXEC);
}

FileOutcome WriteInPlace(const std::string& path, const fs::path& target, const fs::path& dir, bool folderWritable,
    const FileProducer& produce)
{
    // 1. The new content, complete and flushed, apart from the file.
    std::optional<TempFolder> privateFolder;
    std::string fresh;
    int freshFd = -1;
    if (folderWritable) {
        freshFd = CreateSaveTemporary(dir, target, &fresh);
    } else {
        privateFolder.emplace("save");
        if (privateFolder->ok()) {
            fresh = (privateFolder->path() / "new-XXXXXX").string();
            freshFd = CreateUnique(fresh);
        }
    }
    if (freshFd < 0)
        return FileSystemFailure(errno ? errno : EACCES, path, true);
    auto dropFresh = [&] {
        ::unlink(fresh.c_str());
        ::close(freshFd);
    };
    if (std::optional<FileOutcome> failed = Produce(freshFd, path, target, produce)) {
        dropFresh();
        return *failed;
    }

    // 2. A complete, flushed copy of the old content.
    const int fileFd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fileFd < 0) {
        const int err = errno;
        dropFresh();
        return FileSystemFailure(err, path, true);
    }
    std::optional<fs::path> backupDir = folderWritable ? std::optional<fs::path>(dir) : BackupFolder();
    std::string backup;
    int backupFd = -1;
    if (backupDir) {
        backup = (*backupDir / (target.filename().string() + ".lanzhou-backup-XXXXXX")).string();
        backupFd = CreateUnique(backup);
    }
    int err = backupFd < 0 ? (errno ? errno : EACCES) : CopyContent(fileFd, backupFd);
    if (err != 0) {
        if (backupFd >= 0) {
            ::unlink(backup.c_str());
            ::close(backupFd);
        }
        ::close(fileFd);
        dropFresh();
        return FileSystemFailure(err, path, true);
    }

    // 3. The new content into the file itself; on failure the old back.
    err = CopyContent(freshFd, fileFd);
    dropFresh();
    FileOutcome out;
    if (err != 0) {
        out = FileSystemFailure(err, path, true);
        if (CopyContent(backupFd, fileFd) != 0) {
            out.message += "\n";
            out.message += FormatText("原来的内容保存在：%1", std::array { MessageArg(backup) });
            ::close(backupFd);
            ::close(fileFd);
            return out;
        }
    }
    ::unlink(backup.c_str());
    ::close(backupFd);
    ::close(fileFd);
    return out;
}

} // namespace

FileOutcome WriteFileAtomically(const std::string& path, const FileProducer& produce)
{
    int err = 0;
    const std::optional<fs::path> followed = FollowLinks(path, err);
    if (!followed)
        return FileSystemFailure(err, path, true);
    const fs::path& target = *followed;
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");

    struct stat st { };
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode))
            return FileSystemFailure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, path, true);
        // A file the user may not write is not replaced behind its back.
        if (!MayWrite(target, W_OK))
            return FileSystemFailure(errno == EROFS ? EROFS : EACCES, path, true);
    }
    SweepSaveTemporaries(dir);
    const bool folderWritable = MayWrite(dir, W_OK | X_OK);
    if (exists && (!folderWritable || st.st_nlink > 1 || !CanGive(st)))
        return WriteInPlace(path, target, dir, folderWritable, produce);
    return WriteAndRename(path, target, dir, exists ? &st : nullptr, produce);
}

FileOutcome WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    return WriteFileAtomically(path, [bytes](const std::function<void(std::string_view)>& write) { write(bytes); });
}

} // namespace mirel
