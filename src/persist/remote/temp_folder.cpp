/*
 * Manages a private folder made by mkdtemp and holds an exclusive flock on it for as long as the
 * object lives. Create builds the name from the tag and retries when the new folder vanished
 * before it could be locked. Remove deletes the contents and only then drops the lock, and moves
 * hand over both the path and the lock descriptor. SweepStale uses the same lock to find folders
 * whose owner is gone.
 */
#include "persist/remote/temp_folder.h"

#include "persist/remote/remote_name.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace mirel {

TempFolder::TempFolder(std::string_view tag)
{
    Create(SystemTempDir(), tag);
}

TempFolder::TempFolder(const std::filesystem::path& parent, std::string_view tag)
{
    Create(parent, tag);
}

TempFolder::~TempFolder()
{
    Remove();
}

TempFolder::TempFolder(TempFolder&& other) noexcept
    : path_(std::move(other.path_))
    , lockFd_(other.lockFd_)
{
    // Clearing the source leaves its destructor nothing to remove or close.
    other.path_.clear();
    other.lockFd_ = -1;
}

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept
{
    if (this != &other) {
        // The folder held so far is deleted before this object takes over the other's.
        Remove();
        path_ = std::move(other.path_);
        lockFd_ = other.lockFd_;
        other.path_.clear();
        other.lockFd_ = -1;
    }
    return *this;
}

std::filesystem::path TempFolder::SystemTempDir()
{
    const char* env = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored.
    if (env != nullptr && env[0] == '/') {
        std::error_code ec;
        if (std::filesystem::is_directory(env, ec))
            return env;
    }
    return "/tmp";
}

void TempFolder::Create(const std::filesystem::path& parent, std::string_view tag)
{
    // Only letters, digits and '-' from the tag, so the template stays a plain name.
    std::string clean;
    // The tag is cut to 32 bytes before filtering, and a tag with no valid characters becomes
    // "tmp". Example: tag "my tag!" gives "mytag" and the template "mirel-mytag-XXXXXX".
    for (char c : tag.substr(0, 32)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (plain)
            clean.push_back(c);
    }
    if (clean.empty())
        clean = "tmp";
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string templ = (parent / ("mirel-" + clean + "-XXXXXX")).string();
        // When mkdtemp fails, the attempts end with path_ empty, so ok() is false.
        if (::mkdtemp(templ.data()) == nullptr)
            return;
        // The folder itself is locked while it lives. A sweep that came between
        // its making and the lock may have taken it: then make another.
        const int fd = ::open(templ.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st { };
        // A link count of 0 means the folder was removed after mkdtemp; after eight such losses
        // the object stays not ok.
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            path_ = templ;
            lockFd_ = fd;
            return;
        }
        if (fd >= 0)
            ::close(fd);
    }
}

std::optional<std::filesystem::path> TempFolder::FilePath(std::string_view name) const
{
    // Fails both for a folder that was never made and for names that could lead out of it.
    if (!ok() || !IsSafeLocalName(name))
        return std::nullopt;
    return path_ / std::filesystem::path(std::string(name));
}

void TempFolder::Remove()
{
    if (path_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec); // nothing more to do when it fails
    path_.clear();
    // The lock is dropped only after deletion, so a sweeper never finds this folder present and
    // unlocked.
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
}

namespace {

// "mirel-", a tag of letters, digits and '-', '-', six characters.
bool IsTempFolderName(const std::string& name)
{
    // The minimum length is 14: "mirel-", a one-character tag, '-' and six characters. Example:
    // "mirel-tmp-a1B2c3" has its '-' at index size - 7 = 9.
    if (name.size() < 6 + 1 + 1 + 6 || name.rfind("mirel-", 0) != 0 || name[name.size() - 7] != '-')
        return false;
    for (size_t i = 6; i < name.size(); ++i) {
        const char c = name[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

} // namespace

int TempFolder::SweepStale(const std::filesystem::path& parent)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(parent, ec);
    if (ec)
        return 0;
    int removed = 0;
    const uid_t me = ::geteuid();
    for (const fs::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (!IsTempFolderName(name))
            continue;
        struct stat st { };
        // lstat is used, so a symlink or a folder of another user is never followed or removed.
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me)
            continue;
        bool stale = false;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            // The non-blocking lock succeeds only when no other open descriptor holds it, that is,
            // when no living TempFolder owns the folder.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                stale = true; // its owner is gone
            } else if (errno != EWOULDBLOCK) {
                // No locks on this file system: only what is a day old.
                const auto age = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(st.st_mtime);
                // Example: a folder last modified 25 hours ago is stale, one modified 23 hours ago
                // is kept.
                stale = age > std::chrono::hours(24);
            }
        }
        if (stale) {
            fs::remove_all(entry.path(), ec);
            // Only complete removals are counted.
            if (!ec)
                ++removed;
        }
        if (fd >= 0)
            ::close(fd);
    }
    return removed;
}

} // namespace mirel
