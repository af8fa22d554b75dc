/*
 * Turns a name the user gives into a checked local file of a known kind, then reads that file into
 * a new document. PrepareSource sorts the name into local, HTTP or FTP and picks the reader from
 * the file name the download will get. It refuses unreadable kinds before any fetch, downloads
 * into a TempFolder held by the PreparedSource, checks type, permission and size, and converts
 * Word files to RTF. BuildDocument then reads the file according to its kind. The RTF and XML
 * importers and the last transfer error are process-wide state shared by every open, and
 * LoadDocumentFile chains both steps without prompts.
 */
#include "persist/document_source.h"

#include "model/mirel_data.h"
#include "persist/open_messages.h"
#include "persist/remote/ftp_transfer.h"
#include "persist/remote/http_fetch.h"
#include "persist/remote/remote_messages.h"
#include "persist/remote/remote_name.h"
#include "persist/text_import.h"
#include "platform/messages.h"
#include "platform/progress.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace mirel {

namespace fs = std::filesystem;

namespace {

// Holds the message of the latest failed transfer until ClearLastTransferError; only
// TransferFailure writes it.
std::string g_lastTransferError;
// Empty until an importer is installed; CheckKind, ConvertWordSource and BuildDocument each test
// it before use.
DocumentImporter g_rtfImporter;
DocumentImporter g_xmlImporter;

FileOutcome Failure(std::string_view text)
{
    return { FileOutcome::Status::Failed, std::string(text) };
}

FileOutcome Failure(std::string_view format, const std::string& name)
{
    // Fills the one argument of `format` with the name, such as the file name shown in a
    // not-a-file message.
    const MessageArg arg(name);
    return { FileOutcome::Status::Failed, FormatText(format, std::span(&arg, 1)) };
}

FileOutcome BadName()
{
    return Failure(remote_msg::kBadFileName);
}

// A local name must end in a file name: not "", "." or "..", not a folder
// written with a trailing "/".
bool IsFileName(const std::string& name)
{
    if (name.empty() || name.back() == '/')
        return false;
    const std::string file = fs::path(name).filename().string();
    return !file.empty() && file != "." && file != "..";
}

// The file exists, is a regular file we may read, and is not larger than
// `maxBytes`. Nothing is read; a FIFO or device is never opened.
FileOutcome CheckLocalFile(
    const std::string& path, const std::string& displayName, std::uint64_t maxBytes, std::string_view tooLargeText)
{
    struct stat st { };
    // stat follows symbolic links, so a link to a regular file passes and is judged by its
    // target's size.
    if (::stat(path.c_str(), &st) != 0)
        return FileSystemFailure(errno, path, false);
    if (!S_ISREG(st.st_mode))
        return Failure(open_msg::kNotAFile, displayName);
    // A file exactly maxBytes long is accepted; only a larger one is refused.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return Failure(tooLargeText, displayName);
    // The open only proves read permission and is closed at once; O_NONBLOCK and O_NOCTTY keep it
    // from waiting or taking a controlling terminal if the path changed after stat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return FileSystemFailure(errno, path, false);
    ::close(fd);
    return {};
}

// Every kind of file is bounded by the native reader's limit.
std::uint64_t LimitOf(DocumentKind)
{
    return kMaxDocumentBytes;
}

std::string_view TooLargeTextOf(DocumentKind kind)
{
    // Kinds differ only in the message: a text file gets its own too-large text.
    return kind == DocumentKind::Text ? open_msg::kTextTooLarge : open_msg::kFileTooLarge;
}

// Refuses a kind nothing here can read, before anything is fetched.
FileOutcome CheckKind(DocumentKind kind, const std::string& displayName)
{
    // Word passes even without an RTF importer, because ConvertWordSource checks for one again
    // after conversion.
    switch (kind) {
    case DocumentKind::Unknown:
        return Failure(open_msg::kUnknownKind, displayName);
    case DocumentKind::Xml:
        return g_xmlImporter ? FileOutcome {} : Failure(open_msg::kNoXmlReader, displayName);
    case DocumentKind::Rtf:
        return g_rtfImporter ? FileOutcome {} : Failure(open_msg::kNoRtfReader, displayName);
    default:
        return {};
    }
}

FileOutcome TransferFailure(const RemoteError& error, bool* transfer)
{
    // Called for remote failures only (resolving the name, making the folder, fetching), so
    // *transfer separates these from bad names and files.
    g_lastTransferError = error.message;
    if (transfer)
        *transfer = true;
    return Failure(error.message);
}

// Copies the Word file into a folder of its own, converts the copy to RTF
// there and deletes the copy; the source then reads that RTF.
FileOutcome ConvertWordSource(PreparedSource& source, const SourceSettings& settings)
{
    // The folder is stored in source, so the converted RTF outlives this function and is deleted
    // along with the source.
    source.conversionFolder.emplace("word");
    TempFolder& folder = *source.conversionFolder;
    if (!folder.ok())
        return Failure(open_msg::kCopyTempFailed);
    // The copy keeps the extension: it tells LibreOffice the kind of file.
    const fs::path copy = folder.path() / ("~qwd." + LowerExtension(source.displayName));
    std::error_code ec;
    // A false result and a set error code both count as failure; the folder is new, so an existing
    // target does not arise.
    if (!fs::copy_file(source.localPath, copy, ec) || ec)
        return Failure(open_msg::kCopyTempFailed);
    RemoteResult<fs::path> rtf = ConvertWordToRtf(copy, folder.path(), settings.word);
    // The copy goes whether or not conversion worked; a removal error is ignored.
    fs::remove(copy, ec);
    if (!rtf)
        return Failure(rtf.error().message);
    // From here the source counts as RTF, so BuildDocument reads it with the RTF importer.
    source.localPath = rtf.value();
    source.kind = DocumentKind::Rtf;
    if (!g_rtfImporter)
        return Failure(open_msg::kNoRtfReader, source.displayName);
    return {};
}

} // namespace

const std::string& LastTransferError()
{
    return g_lastTransferError;
}

void ClearLastTransferError()
{
    g_lastTransferError.clear();
}

DocumentKind KindOfFileName(std::string_view fileName)
{
    const std::string ext = LowerExtension(fileName);
    // Anything not listed, or a name without an extension, is Unknown; "doc", "docx", "odt" and
    // "wps" all lead to conversion.
    if (ext == "qwd" || ext == "mrl")
        return DocumentKind::Native;
    if (ext == "txt")
        return DocumentKind::Text;
    if (ext == "rtf")
        return DocumentKind::Rtf;
    if (ext == "doc" || ext == "docx" || ext == "odt" || ext == "wps")
        return DocumentKind::Word;
    if (ext == "xml" || ext == "xst")
        return DocumentKind::Xml;
    return DocumentKind::Unknown;
}

void SetRtfImporter(DocumentImporter importer)
{
    // Replaces any earlier importer; an empty function makes RTF files, and Word files after
    // conversion, refused again.
    g_rtfImporter = std::move(importer);
}

void SetXmlImporter(DocumentImporter importer)
{
    g_xmlImporter = std::move(importer);
}

bool HasRtfImporter()
{
    return static_cast<bool>(g_rtfImporter);
}

bool HasXmlImporter()
{
    return static_cast<bool>(g_xmlImporter);
}

FileOutcome CheckFileToOpen(const std::string& path)
{
    if (!IsFileName(path))
        return BadName();
    // Messages name the file by its last path part only.
    return CheckLocalFile(path, fs::path(path).filename().string(), kMaxDocumentBytes, open_msg::kFileTooLarge);
}

FileOutcome PrepareSource(
    const std::string& name, const SourceSettings& settings, PreparedSource& source, bool* transfer)
{
    // Reset first, so nothing from earlier use, such as old temporary folders, survives a failure
    // here.
    source = PreparedSource {};
    source.givenName = name;
    if (transfer)
        *transfer = false;

    const RemoteNameKind remote = ClassifyRemoteName(name);
    if (remote == RemoteNameKind::Local) {
        if (!IsFileName(name))
            return BadName();
        source.displayName = fs::path(name).filename().string();
        source.localPath = name;
    } else {
        // The name a download will get decides the reader, so a file nothing
        // can read is refused before it is fetched.
        RemoteResult<std::string> local
            = remote == RemoteNameKind::Http ? ResolveRemoteName(name) : ResolveRemotePathName(StripFtpPrefix(name));
        if (!local)
            return TransferFailure(local.error(), transfer);
        source.displayName = local.value();
    }

    // Checked after naming but before any download, so for example an XML address with no XML
    // importer fails without network traffic.
    source.kind = KindOfFileName(source.displayName);
    if (FileOutcome refused = CheckKind(source.kind, source.displayName); !refused.ok())
        return refused;

    if (remote != RemoteNameKind::Local) {
        source.downloadFolder.emplace("open");
        if (!source.downloadFolder->ok())
            return TransferFailure(
                MakeRemoteError(RemoteErrorKind::LocalFileError, remote_msg::kLocalFileFailed), transfer);
        TransferOptions options = settings.transfer;
        // The download limit is the smaller of the configured limit and the reader's limit.
        options.maxBytes = std::min<std::uint64_t>(options.maxBytes, LimitOf(source.kind));
        // The user sees the download and may stop it: nothing is lost, the
        // open document is not touched yet and the folder goes with the source.
        const MessageArg shown(source.displayName);
        ProgressTask task(FormatText(open_msg::kDownloading, std::span(&shown, 1)), 0, true);
        const TransferProgress progress = [&](std::uint64_t done, std::uint64_t total) {
            // The caller's callback is asked first; a false from it or from the progress task
            // stops the fetch.
            if (settings.progress && !settings.progress(done, total))
                return false;
            return task.Update(done, total);
        };
        RemoteResult<FetchedFile> fetched = remote == RemoteNameKind::Http
            ? FetchHttp(name, *source.downloadFolder, options, progress)
            : FetchFtp(StripFtpPrefix(name), settings.ftp, *source.downloadFolder, options, progress);
        // A stopped fetch drops its folder at once and returns Cancelled without a message,
        // leaving the last transfer error untouched.
        if (!fetched && fetched.error().kind == RemoteErrorKind::Cancelled) {
            source.downloadFolder.reset();
            return { FileOutcome::Status::Cancelled, {} };
        }
        if (!fetched)
            return TransferFailure(fetched.error(), transfer);
        source.localPath = fetched.value().localPath;
        source.downloaded = true;
    }

    // Applied to local and downloaded files alike, with the kind's own too-large text.
    if (FileOutcome checked = CheckLocalFile(
            source.localPath.string(), source.displayName, LimitOf(source.kind), TooLargeTextOf(source.kind));
        !checked.ok())
        return checked;

    if (source.kind == DocumentKind::Word)
        return ConvertWordSource(source, settings);
    return {};
}

FileOutcome BuildDocument(
    const PreparedSource& source, CMirelData& fresh, const std::string& password, bool askForPassword)
{
    const std::string path = source.localPath.string();
    switch (source.kind) {
    case DocumentKind::Native: {
        // The password and askForPassword reach only the native reader; text and the importers
        // ignore them.
        FileOutcome out = OpenNativeFile(path, fresh, password, askForPassword);
        if (out.ok() && source.downloaded) {
            // Its local copy goes with the download folder: saving must ask for a name.
            fresh.SetPathName(source.givenName);
            fresh.isTempCopy = 1;
        }
        return out;
    }
    case DocumentKind::Text: {
        // Text goes into the new document's first text column; a document without one fails with a
        // fixed message.
        CTextObj* column = FirstTextColumn(fresh);
        if (!column)
            return Failure(Message(41550));
        if (FileOutcome out = ImportText(*column, path); !out.ok())
            return out;
        break;
    }
    case DocumentKind::Rtf:
    case DocumentKind::Xml: {
        const DocumentImporter& importer = source.kind == DocumentKind::Rtf ? g_rtfImporter : g_xmlImporter;
        // Checked again, since importers are process-wide and may change between preparing and
        // building; CheckKind then gives the usual refusal.
        if (!importer)
            return CheckKind(source.kind, source.displayName);
        if (FileOutcome out = importer(path, fresh); !out.ok())
            return out;
        break;
    }
    case DocumentKind::Word:
    // PrepareSource turns Word into Rtf before returning success, so this branch only refuses
    // sources that were never prepared.
    case DocumentKind::Unknown:
        return Failure(open_msg::kUnknownKind, source.displayName);
    }
    // Common to text, RTF and XML: the document takes the given name, such as "notes.txt", and is
    // marked as a temporary copy, so SaveDocument asks for a new name rather than overwriting the
    // imported file.
    fresh.SetPathName(source.givenName);
    fresh.SetModified(false);
    fresh.isTempCopy = 1;
    return {};
}

LoadedDocument LoadDocumentFile(const std::string& name, const SourceSettings& settings, const std::string& password)
{
    // Cleared so the last transfer error reflects this load only; askForPassword is false, so
    // nothing is asked.
    ClearLastTransferError();
    LoadedDocument result;
    PreparedSource source;
    FileOutcome out = PrepareSource(name, settings, source);
    if (out.ok()) {
        auto doc = std::make_unique<CMirelData>();
        out = BuildDocument(source, *doc, password, false);
        if (out.ok()) {
            result.document = std::move(doc);
            return result;
        }
    }
    // A failure without text gets a general message, so the caller has something to report.
    result.error = out.message.empty() ? std::string(Message(61697)) : out.message;
    return result;
}

} // namespace mirel
