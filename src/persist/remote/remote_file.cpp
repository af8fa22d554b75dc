#include "persist/remote/remote_file.h"

#include "persist/remote/ftp_transfer.h"
#include "persist/remote/http_fetch.h"
#include "persist/remote/remote_name.h"

#include <string>

namespace mirel {

// Maps a document name to a local file: local names pass through untouched, while HTTP and FTP
// names are downloaded into the folder and flagged as downloaded. Failures come back as the
// fetcher's RemoteError.
RemoteResult<ResolvedFile> ResolveRemoteFile(std::string_view name, const FtpServer& ftp, const TempFolder& folder,
    const TransferOptions& options, const TransferProgress& progress)
{
    // RemoteResult has no default constructor, so it starts out as an error; each enum case below
    // either returns or assigns it.
    RemoteResult<FetchedFile> fetched = MakeRemoteError(RemoteErrorKind::BadName, "");
    switch (ClassifyRemoteName(name)) {
    case RemoteNameKind::Local:
        return ResolvedFile { std::filesystem::path(std::string(name)), false };
    case RemoteNameKind::Http:
        fetched = FetchHttp(name, folder, options, progress);
        break;
    case RemoteNameKind::Ftp:
        fetched = FetchFtp(StripFtpPrefix(name), ftp, folder, options, progress);
        break;
    }
    if (!fetched)
        return fetched.error();
    return ResolvedFile { std::move(fetched).value().localPath, true };
}

} // namespace mirel
