/*
 * Downloads one file from the FTP server into the temporary folder and names it after the last
 * part of the remote path. The name, the URL and the local target are all checked before any
 * connection is made. The body then flows into a DownloadSink with missing-page sniffing off, and
 * the file is kept only when curl, Finish and CommitAs all succeed. Failures are sorted first by
 * the sink's stop reason and then by curl's code.
 */
#include "persist/remote/download_sink.h"
#include "persist/remote/ftp_session.h"
#include "persist/remote/ftp_transfer.h"
#include "persist/remote/ftp_url.h"
#include "persist/remote/remote_messages.h"
#include "persist/remote/remote_name.h"

namespace mirel {

RemoteResult<FetchedFile> FetchFtp(std::string_view remotePath, const FtpServer& server, const TempFolder& folder,
    const TransferOptions& options, const TransferProgress& progress)
{
    RemoteResult<std::string> name = ResolveRemotePathName(remotePath);
    if (!name)
        return name.error();
    RemoteResult<std::string> url = detail::BuildFtpUrl(server.address, remotePath);
    if (!url)
        return url.error();
    const std::optional<std::filesystem::path> target = folder.FilePath(name.value());
    if (!target) {
        return MakeRemoteError(RemoteErrorKind::LocalFileError, remote_msg::kLocalFileFailed, "no temporary folder");
    }

    detail::CurlSession session;
    detail::DownloadSink sink(folder.path(), options.maxBytes, /*sniffMissingPage=*/false);
    if (!session.ok() || !sink.ok()) {
        return MakeRemoteError(
            RemoteErrorKind::LocalFileError, remote_msg::kLocalFileFailed, "cannot start the download");
    }
    detail::PrepareFtp(session, url.value(), server, options, &progress, /*upload=*/false);
    CURL* curl = session.handle();
    // Lets curl refuse a file whose announced size is over the limit; the sink still counts every
    // byte it is handed.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &detail::DownloadSink::Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    const CURLcode rc = session.Perform();
    bool stored = rc == CURLE_OK && sink.Finish() && sink.CommitAs(*target);
    if (stored)
        return FetchedFile { *target, std::move(name).value() };

    if (sink.stop() == detail::DownloadSink::Stop::TooLarge) {
        return MakeRemoteError(RemoteErrorKind::TooLarge, remote_msg::kTooLarge, session.Detail(rc));
    }
    // An OK code here means Finish or CommitAs failed on the local side, so this is a local file
    // error, just like a write failure reported back through curl.
    if (rc == CURLE_OK || sink.stop() == detail::DownloadSink::Stop::WriteFailed) {
        return MakeRemoteError(RemoteErrorKind::LocalFileError, remote_msg::kLocalFileFailed, session.Detail(rc));
    }
    return detail::MapFtpFailure(rc, session, remote_msg::kOpenFileFailed);
}

} // namespace mirel
