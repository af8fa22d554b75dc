#pragma once
// Internal: one libcurl easy handle with the settings every transfer shares
// (time-outs, allowed protocols, proxy, progress and cancelling).

#include "persist/remote/remote_result.h"
#include "persist/remote/transfer_options.h"

#include <curl/curl.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirel::detail {

// A curl string list, freed on destruction.
class CurlList {
public:
    CurlList() = default;
    ~CurlList();
    CurlList(const CurlList&) = delete;
    CurlList& operator=(const CurlList&) = delete;
    bool Append(const std::string& line);
    curl_slist* get() const { return list_; }

private:
    curl_slist* list_ = nullptr;
};

// One transfer handle driven by a multi handle of its own: Perform waits
// for the network at most 50 ms at a time and calls the progress callback
// in between, so the caller stays alive (its window repaints, a Cancel
// button works) while a server keeps silent. The multi handle keeps the
// connections for the next request of the session.
class CurlSession {
public:
    // Why a transfer ran out of time.
    enum class Timeout { None, Connect, NoAnswer, TooSlow, Total };

    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    bool ok() const { return curl_ != nullptr; }
    CURL* handle() const { return curl_; }

    // Clears the options of the previous request (the open connection stays)
    // and applies the shared ones. `protocols` is a curl protocol list such as
    // "http,https,ftp"; `upload` picks which byte counts reach the progress
    // callback.
    void Prepare(const TransferOptions& options, const TransferProgress* progress, const char* protocols, bool upload);

    CURLcode Perform();

    // The library's text for the last failure of `code`.
    std::string Detail(CURLcode code) const;
    // True when the progress callback asked to stop (or threw).
    bool cancelled() const { return cancelled_; }
    // After CURLE_OPERATION_TIMEDOUT: which time ran out.
    Timeout timeout() const { return timeout_; }

private:
    bool Report();

    CURL* curl_ = nullptr;
    CURLM* multi_ = nullptr;
    TransferOptions options_;
    Timeout timeout_ = Timeout::None;
    bool watchFirstByte_ = false; // HTTP: an answer must begin in time
    char errbuf_[CURL_ERROR_SIZE] = {};
    const TransferProgress* progress_ = nullptr;
    bool upload_ = false;
    bool cancelled_ = false;
};

// The failures every transfer reports alike: cancelled, timed out (told by
// which time ran out in `session`), too large, login refused, and a server
// that cannot be reached (told with `unreachable`, the protocol's own text).
// Nothing for the codes each protocol reads its own way.
std::optional<RemoteError> CommonFailure(
    const CurlSession& session, CURLcode code, std::string& detail, std::string_view unreachable);

// Percent-encodes every byte of `text` outside the URL's unreserved set,
// keeping the bytes listed in `keep` as they are.
std::string UrlEncode(std::string_view text, std::string_view keep);

} // namespace mirel::detail
