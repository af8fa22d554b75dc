#include "persist/native_file.h"

#include "model/archive.h"
#include "model/mirel_data.h"
#include "persist/open_messages.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/prompt.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace mirel {

namespace {

std::string FileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace

// The message for a failed system call on `path`; the open or save fallback
// when the error has no text of its own.
FileOutcome FileSystemFailure(int err, const std::string& path, bool writing)
{
    FileOutcome out;
    out.status = FileOutcome::Status::Failed;
    const MessageArg name(FileNameOf(path));
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
        out.message = Message(61729);
        break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        out.message = FormatText(Message(writing ? 61732 : 61731), std::span(&name, 1));
        break;
    case ENOSPC:
    case EDQUOT:
        out.message = Message(61730);
        break;
    default:
        out.message = FormatText(Message(writing ? 61698 : 61697), std::span(&name, 1));
        if (err)
            out.message += std::string("\n") + std::strerror(err);
        break;
    }
    return out;
}

namespace {

FileOutcome FormatFailure()
{
    return { FileOutcome::Status::Failed, Message(61728) };
}

// A file whose objects would take more memory than the reader allows for its
// size: named when there is a name, so that the user learns it is too large
// rather than damaged.
FileOutcome ReadFailure(const ArchiveError& e, const std::string& name)
{
    if (e.kind() != ArchiveError::Kind::TooLarge || name.empty())
        return FormatFailure();
    const MessageArg arg(name);
    return { FileOutcome::Status::Failed, FormatText(open_msg::kFileTooLarge, std::span(&arg, 1)) };
}

// The file as the stream's source, read with pread: the stream holds a
// window of it, never the whole file.
class FileSource : public ByteSource {
public:
    FileSource(int fd, uint64_t size)
        : fd_(fd)
        , size_(size)
    {
    }
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, char* dst, size_t n) override
    {
        for (;;) {
            const ssize_t got = ::pread(fd_, dst, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            return got > 0 ? static_cast<size_t>(got) : 0;
        }
    }

private:
    int fd_;
    uint64_t size_;
};

// Opens a regular file for reading; its size in *size.
int OpenForReading(const std::string& path, uint64_t* size, int& err)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below as not a regular file (the flag means nothing for regular files).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return -1;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxDocumentBytes) {
        err = EFBIG;
        ::close(fd);
        return -1;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// Files from this size on report their progress while read.
constexpr uint64_t kProgressBytes = uint64_t(4) << 20;

// Thrown by the progress hook when the user stops a read.
struct ReadCancelled { };

// Reads a document from the stream into a new one and hands it over; `name`
// (the file's, or empty) is for the messages.
FileOutcome ReadDocument(
    Archive& ar, uint64_t size, CMirelData& doc, const std::string& password, bool ask, const std::string& name)
{
    auto fresh = std::make_unique<CMirelData>();
    if (size > 0) {
        // Progress for files that take a while; stopping loses nothing.
        std::optional<ProgressTask> task;
        if (size >= kProgressBytes) {
            task.emplace(open_msg::kOpeningDocument, size, true);
            ar.SetReadProgress(kProgressBytes / 8, [&task](size_t position) {
                if (!task->Update(position))
                    throw ReadCancelled {};
            });
        }
        try {
            if (!fresh->Serialize(ar, password, ask)) {
                // A newer program's file has been told to the user; for a
                // password not given (or given wrong) say which, for callers
                // that could not ask (the command line).
                if (fresh->fileVersion > CMirelData::kCurrentVersion || ask)
                    return { FileOutcome::Status::Refused, {} };
                return { FileOutcome::Status::Refused,
                    password.empty() ? std::string(open_msg::kPasswordNeeded) : std::string(Message(41668)) };
            }
        } catch (const ArchiveError& e) {
            return ReadFailure(e, name);
        } catch (const std::bad_alloc&) {
            return FormatFailure();
        } catch (const ReadCancelled&) {
            return { FileOutcome::Status::Cancelled, {} };
        }
    }
    doc.TakeContentsFrom(*fresh);
    return {};
}

} // namespace

FileOutcome ReadNativeBytes(std::string_view bytes, CMirelData& doc, const std::string& password, bool ask)
{
    Archive ar(bytes);
    return ReadDocument(ar, bytes.size(), doc, password, ask, {});
}

FileOutcome OpenNativeFile(const std::string& path, CMirelData& doc, const std::string& password, bool ask)
{
    int err = 0;
    uint64_t size = 0;
    const int fd = OpenForReading(path, &size, err);
    if (fd < 0)
        return FileSystemFailure(err, path, false);
    FileOutcome out;
    {
        FileSource source(fd, size);
        Archive ar(source);
        out = ReadDocument(ar, size, doc, password, ask, std::filesystem::path(path).filename().string());
    }
    ::close(fd);
    if (out.ok()) {
        doc.SetPathName(path);
        doc.SetModified(false);
    }
    return out;
}

std::string NativeBytes(CMirelData& doc)
{
    Archive ar;
    doc.Serialize(ar);
    return ar.TakeBuffer();
}

void WriteNativeStream(CMirelData& doc, const std::function<void(std::string_view)>& write)
{
    Archive ar(write);
    doc.Serialize(ar);
    ar.Flush();
}

FileOutcome SaveNativeFile(const std::string& path, CMirelData& doc)
{
    FileOutcome out = WriteFileAtomically(
        path, [&doc](const std::function<void(std::string_view)>& write) { WriteNativeStream(doc, write); });
    if (out.ok()) {
        doc.SetPathName(path);
        doc.SetModified(false);
    }
    return out;
}

void ReportFileOutcome(const FileOutcome& outcome)
{
    if (outcome.status != FileOutcome::Status::Failed)
        return;
    CurrentPrompt().MessageBox(kComponentCaption, outcome.message, PromptIcon::Warning, PromptButtons::Ok);
}

} // namespace mirel
