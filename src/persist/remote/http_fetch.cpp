/*
 * Fetches a document by address with curl into the caller's temporary folder. FetchHttp resolves
 * the local name and has NormalizeUrl check and rewrite the address. It then streams the body into
 * a DownloadSink with missing-page sniffing on, following redirects. Every failure goes through
 * MapFailure, including a Finish or CommitAs failure after a good transfer. MapFailure reads the
 * sink's stop reason for write errors and otherwise sorts curl's code and the HTTP status into
 * error kinds and messages.
 */
#include "persist/remote/http_fetch.h"

#include "persist/remote/curl_session.h"
#include "persist/remote/download_sink.h"
#include "persist/remote/remote_messages.h"
#include "persist/remote/remote_name.h"
#include "platform/messages.h"

#include <memory>
#include <string>

namespace mirel {
namespace {

using detail::CurlSession;
using detail::DownloadSink;

// Passed to Prepare as the protocols this request may use.
constexpr const char* kAllowedProtocols = "http,https,ftp";

RemoteError Refused(std::string detail)
{
    return MakeRemoteError(RemoteErrorKind::RefusedScheme, remote_msg::kRefusedAddress, std::move(detail));
}

// Lets unique_ptr free the curl URL handle on every return path of NormalizeUrl.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Checks the address and returns it in the form sent to the server: spaces
// and non-ASCII bytes percent-encoded; control characters refused; only
// http, https and ftp accepted.
RemoteResult<std::string> NormalizeUrl(std::string_view url)
{
    std::string escaped;
    escaped.reserve(url.size());
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return Refused("control character in address");
        if (u >= 0x80 || c == ' ') {
            // Each byte is encoded on its own, so a two-byte UTF-8 letter becomes two %XX escapes
            // and a space becomes %20.
            escaped += detail::UrlEncode(std::string_view(&c, 1), "");
        } else {
            escaped.push_back(c);
        }
    }
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle)
        return Refused("out of memory");
    // CURLU_NON_SUPPORT_SCHEME lets parsing succeed for any scheme, so the check below can name
    // the refused scheme instead of giving a generic parse error.
    const CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, escaped.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK)
        return Refused(curl_url_strerror(rc));
    char* scheme = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        return Refused("no scheme");
    }
    const std::string lower = scheme; // curl hands the scheme back in lower case
    curl_free(scheme);
    if (lower != "http" && lower != "https" && lower != "ftp") {
        return Refused("scheme not allowed: " + lower);
    }
    char* full = nullptr;
    // Reading the whole URL back yields curl's normalized form, which is the text that gets sent.
    if (curl_url_get(handle.get(), CURLUPART_URL, &full, 0) != CURLUE_OK) {
        return Refused("malformed address");
    }
    std::string result = full;
    curl_free(full);
    return result;
}

RemoteError MapFailure(CURLcode code, const CurlSession& session, const DownloadSink& sink)
{
    using K = RemoteErrorKind;
    std::string detail = session.Detail(code);
    // Write returning 0 reaches here as a write error, and the sink's stop reason tells which of
    // its checks caused it; None means the sink did not stop itself, so the failure counts as
    // local.
    if (code == CURLE_WRITE_ERROR) {
        switch (sink.stop()) {
        case DownloadSink::Stop::TooLarge:
            return MakeRemoteError(K::TooLarge, remote_msg::kTooLarge, std::move(detail));
        case DownloadSink::Stop::MissingPage:
            return MakeRemoteError(K::NotFound, remote_msg::kFileNotFound, "missing-file page");
        case DownloadSink::Stop::WriteFailed:
        case DownloadSink::Stop::None:
            return MakeRemoteError(K::LocalFileError, remote_msg::kLocalFileFailed, std::move(detail));
        }
    }
    if (std::optional<RemoteError> common
        = detail::CommonFailure(session, code, detail, remote_msg::kCannotOpenAddress))
        return std::move(*common);
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        // The address was checked before: here the server answered with
        // something else than HTTP (curl names it HTTP/0.9), or redirected to
        // an address of a kind we refuse.
        if (detail.find("HTTP/0.9") != std::string::npos)
            return MakeRemoteError(K::ServerError, remote_msg::kNotHttp, std::move(detail));
        return MakeRemoteError(K::RefusedScheme, remote_msg::kRefusedAddress, std::move(detail));
    case CURLE_URL_MALFORMAT:
        return MakeRemoteError(K::RefusedScheme, remote_msg::kRefusedAddress, std::move(detail));
    case CURLE_WEIRD_SERVER_REPLY:
        return MakeRemoteError(K::ServerError, remote_msg::kNotHttp, std::move(detail));
    // This code comes from FAILONERROR. Statuses below 500 count as a missing file: e.g. 403 gives
    // NotFound, while 503 gives ServerError with the status in the message.
    case CURLE_HTTP_RETURNED_ERROR: {
        long status = 0;
        curl_easy_getinfo(session.handle(), CURLINFO_RESPONSE_CODE, &status);
        if (status < 500)
            return MakeRemoteError(K::NotFound, remote_msg::kFileNotFound, std::move(detail));
        // The server failed: the file may well be there.
        const MessageArg code(std::to_string(status));
        return MakeRemoteError(K::ServerError,
            std::string(remote_msg::kCannotOpenAddress) + "\n"
                + FormatText(remote_msg::kServerErrorStatus, std::span(&code, 1)),
            std::move(detail));
    }
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return MakeRemoteError(K::NotFound, remote_msg::kFileNotFound, std::move(detail));
    default:
        return MakeRemoteError(K::ServerError, remote_msg::kCannotOpenAddress, std::move(detail));
    }
}

} // namespace

RemoteResult<FetchedFile> FetchHttp(
    std::string_view url, const TempFolder& folder, const TransferOptions& options, const TransferProgress& progress)
{
    RemoteResult<std::string> name = ResolveRemoteName(url);
    if (!name)
        return name.error();
    RemoteResult<std::string> normalized = NormalizeUrl(url);
    if (!normalized)
        return normalized.error();
    const std::optional<std::filesystem::path> target = folder.FilePath(name.value());
    if (!target) {
        return MakeRemoteError(RemoteErrorKind::LocalFileError, remote_msg::kLocalFileFailed, "no temporary folder");
    }

    CurlSession session;
    // On every failure return below, its destructor removes the partial file.
    DownloadSink sink(folder.path(), options.maxBytes, /*sniffMissingPage=*/true);
    if (!session.ok() || !sink.ok()) {
        return MakeRemoteError(
            RemoteErrorKind::LocalFileError, remote_msg::kLocalFileFailed, "cannot start the download");
    }

    detail::CurlList headers;
    // These two headers ask caches and proxies to pass the request through to the origin server.
    headers.Append("Cache-Control: no-cache");
    headers.Append("Pragma: no-cache");

    CURL* curl = session.handle();
    session.Prepare(options, &progress, kAllowedProtocols, /*upload=*/false);
    curl_easy_setopt(curl, CURLOPT_URL, normalized.value().c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Each fetch opens a new connection, so no reused connection serves the request.
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DownloadSink::Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    const CURLcode rc = session.Perform();
    if (rc != CURLE_OK)
        return MapFailure(rc, session, sink);
    // A transfer that succeeded can still be dropped here, e.g. a body shorter than the sniff
    // window that passes the missing-page test; mapping it as a write error routes it through the
    // sink's stop reason.
    if (!sink.Finish())
        return MapFailure(CURLE_WRITE_ERROR, session, sink);
    if (!sink.CommitAs(*target))
        return MapFailure(CURLE_WRITE_ERROR, session, sink);
    return FetchedFile { *target, std::move(name).value() };
}

} // namespace mirel
