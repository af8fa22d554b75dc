/*
 * Moves byte strings out of memory into one nameless temporary file shared by the process. Put
 * reserves a page-aligned range at the file's end under the lock, writes outside the lock, and
 * returns a shared handle. The handle's destructor punches a hole over its range, and ReadAt and
 * Read fetch bytes back with pread. The file end only grows, so freed ranges are not reused. A
 * global counter holds the bytes currently spilled.
 */
#include "model/spilled_bytes.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace mirel {

namespace {

std::atomic<uint64_t> gInUse { 0 };

std::string TempDir()
{
    const char* dir = std::getenv("TMPDIR");
    struct stat st { };
    // TMPDIR is used only when it names an existing directory.
    if (dir && *dir && ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode))
        return dir;
    return "/tmp";
}

// The process's spill file: opened on first use, appended to under the lock.
struct SpillFile {
    std::mutex lock;
    int fd = -1;
    bool tried = false;
    uint64_t end = 0;

    int Open()
    {
        // The open is tried once: a failure is remembered, and every later Put returns null.
        if (tried)
            return fd;
        tried = true;
        const std::string dir = TempDir();
#ifdef O_TMPFILE
        // O_TMPFILE makes a file with no name. The fallback unlinks its name at once, so the file
        // also disappears when closed.
        fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
        if (fd < 0) {
            std::string name = dir + "/mirel-spill-XXXXXX";
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0)
                ::unlink(name.c_str());
        }
        return fd;
    }
};

// Never destroyed: blocks held by objects that outlive main's statics still
// give their space back through it.
SpillFile& File()
{
    static SpillFile* file = new SpillFile;
    return *file;
}

bool WriteAll(int fd, const char* p, size_t n, uint64_t at)
{
    while (n > 0) {
        const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(at));
        // Interrupted writes are retried, and writing zero bytes counts as failure so the loop
        // cannot spin.
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
        at += static_cast<uint64_t>(w);
    }
    return true;
}

} // namespace

std::shared_ptr<const SpilledBytes> SpilledBytes::Put(std::string_view bytes)
{
    if (bytes.empty())
        return nullptr;
    SpillFile& file = File();
    uint64_t at = 0;
    int fd = -1;
    {
        std::lock_guard<std::mutex> hold(file.lock);
        fd = file.Open();
        if (fd < 0)
            return nullptr;
        // Example: 5000 bytes with end at 8192 give at = 8192 and move end to 16384.
        at = file.end;
        // Blocks start on 4 KiB pages so that giving one back frees whole pages.
        file.end += (bytes.size() + 4095) & ~uint64_t(4095);
    }
    // Ranges never overlap, so writing outside the lock is sound. On failure the written part is
    // punched out, but the reserved range stays reserved.
    if (!WriteAll(fd, bytes.data(), bytes.size(), at)) {
#ifdef FALLOC_FL_PUNCH_HOLE
        ::fallocate(
            fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at), static_cast<off_t>(bytes.size()));
#endif
        return nullptr;
    }
    gInUse += bytes.size();
    return std::shared_ptr<const SpilledBytes>(new SpilledBytes(at, bytes.size()));
}

SpilledBytes::~SpilledBytes()
{
    // The hole spans the whole page-rounded range reserved by Put.
    gInUse -= size_;
#ifdef FALLOC_FL_PUNCH_HOLE
    // Best effort: a file system without holes keeps the space until exit.
    ::fallocate(File().fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset_),
        static_cast<off_t>((size_ + 4095) & ~size_t(4095)));
#endif
}

bool SpilledBytes::ReadAt(size_t offset, char* dst, size_t n) const
{
    // Written as a subtraction so that offset + n cannot overflow.
    if (offset > size_ || n > size_ - offset)
        return false;
    const int fd = File().fd;
    uint64_t at = offset_ + offset;
    while (n > 0) {
        const ssize_t r = ::pread(fd, dst, n, static_cast<off_t>(at));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        dst += r;
        n -= static_cast<size_t>(r);
        at += static_cast<uint64_t>(r);
    }
    return true;
}

bool SpilledBytes::Read(std::string& out) const
{
    out.resize(size_);
    if (ReadAt(0, out.data(), size_))
        return true;
    // On failure out is left empty rather than partly filled.
    out.clear();
    return false;
}

uint64_t SpilledBytes::InUse()
{
    return gInUse.load();
}

} // namespace mirel
