/*
 * Wraps a libcurl easy handle driven by a private multi handle, so a transfer can be polled,
 * reported and stopped while it runs. Prepare must run before each Perform: it resets the handle,
 * stores the progress callback and options, and sets the shared limits. Perform loops over the
 * multi handle and calls Report between short waits. On a time-out it records which limit ran out,
 * so that CommonFailure can pick the message. libcurl's global setup runs once per process, on the
 * first construction.
 */
#include "persist/remote/curl_session.h"

#include "persist/remote/remote_messages.h"

#include <chrono>
#include <cstdio>
#include <mutex>

namespace mirel::detail {
namespace {

// Runs curl_global_init at most once per process, even when sessions are built on several threads.
void GlobalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlList::~CurlList()
{
    curl_slist_free_all(list_);
}

bool CurlList::Append(const std::string& line)
{
    // On failure curl_slist_append leaves the old list intact, so list_ is replaced only on
    // success and the earlier lines are still freed.
    curl_slist* grown = curl_slist_append(list_, line.c_str());
    if (grown == nullptr)
        return false;
    list_ = grown;
    return true;
}

CurlSession::CurlSession()
{
    GlobalInitOnce();
    curl_ = curl_easy_init();
    multi_ = curl_multi_init();
    // Without a multi handle Perform cannot run, so the easy handle is released too and ok()
    // reports false.
    if (multi_ == nullptr && curl_ != nullptr) {
        curl_easy_cleanup(curl_);
        curl_ = nullptr;
    }
}

CurlSession::~CurlSession()
{
    if (curl_ != nullptr)
        curl_easy_cleanup(curl_);
    if (multi_ != nullptr)
        curl_multi_cleanup(multi_);
}

void CurlSession::Prepare(
    const TransferOptions& options, const TransferProgress* progress, const char* protocols, bool upload)
{
    // The reset drops every option of the previous request but keeps the open connections. errbuf_
    // is cleared so that Detail never shows an older message.
    curl_easy_reset(curl_);
    errbuf_[0] = '\0';
    progress_ = progress;
    upload_ = upload;
    cancelled_ = false;
    timeout_ = Timeout::None;
    options_ = options;
    // Only HTTP transfers are watched for a first byte, since the check looks for header bytes.
    watchFirstByte_ = std::string_view(protocols).find("http") != std::string_view::npos;

    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, errbuf_);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedLimit);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.lowSpeedTime.count()));
    // FTP replies that never come are bounded by the overall time-out too.
    curl_easy_setopt(
        curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>((options.connectTimeout.count() + 999) / 1000));
    if (!options.useEnvironmentProxy)
        curl_easy_setopt(curl_, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, "Lanzhou/0.1");
}

CURLcode CurlSession::Perform()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // The handle is added on each call and removed before returning, so the multi handle drives
    // only this one transfer.
    if (curl_multi_add_handle(multi_, curl_) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    bool finished = false;
    while (!finished) {
        int running = 0;
        if (curl_multi_perform(multi_, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            // Only the DONE message for this handle ends the loop, and its result becomes the
            // transfer's result.
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl_) {
                result = msg->data.result;
                finished = true;
            }
        }
        if (finished)
            break;
        // A false from the progress callback, or an exception it threw, stops the transfer as
        // cancelled.
        if (!Report()) {
            cancelled_ = true;
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // A server that took the connection and has said nothing since.
        curl_off_t connected = 0, headers = 0, received = 0;
        curl_easy_getinfo(curl_, CURLINFO_CONNECT_TIME_T, &connected);
        long headerBytes = 0;
        curl_easy_getinfo(curl_, CURLINFO_HEADER_SIZE, &headerBytes);
        headers = headerBytes;
        curl_easy_getinfo(curl_, CURLINFO_SIZE_DOWNLOAD_T, &received);
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        // Connect time and elapsed time are both in microseconds. With a connect at 200000 and a
        // 10 s first-byte limit, this fires once 10200000 have passed with no header or body byte.
        if (watchFirstByte_ && connected > 0 && headers == 0 && received == 0
            && elapsed.count() - connected > std::chrono::microseconds(options_.firstByteTimeout).count()) {
            timeout_ = Timeout::NoAnswer;
            result = CURLE_OPERATION_TIMEDOUT;
            std::snprintf(errbuf_, sizeof errbuf_, "no answer within %lld ms of connecting",
                static_cast<long long>(options_.firstByteTimeout.count()));
            break;
        }
        // Waits at most 50 ms for socket activity, so Report runs often enough while the server is
        // silent.
        curl_multi_poll(multi_, nullptr, 0, 50, nullptr);
    }
    // The caller hears of the last bytes too.
    if (finished && result == CURLE_OK)
        Report();
    curl_multi_remove_handle(multi_, curl_);
    // A time-out raised by libcurl itself is classed here. No connect time means the connection
    // never came up, the low-speed text means the transfer was too slow, and anything else means
    // the overall limit.
    if (result == CURLE_OPERATION_TIMEDOUT && timeout_ == Timeout::None) {
        curl_off_t connected = 0;
        curl_easy_getinfo(curl_, CURLINFO_CONNECT_TIME_T, &connected);
        const std::string text = errbuf_;
        if (connected == 0)
            timeout_ = Timeout::Connect;
        else if (text.find("too slow") != std::string::npos)
            timeout_ = Timeout::TooSlow;
        else
            timeout_ = Timeout::Total;
    }
    return result;
}

std::string CurlSession::Detail(CURLcode code) const
{
    // The error buffer holds the more specific text, including the first-byte message that Perform
    // writes.
    if (errbuf_[0] != '\0')
        return std::string(errbuf_);
    return curl_easy_strerror(code);
}

bool CurlSession::Report()
{
    // No callback, or an empty one, never stops a transfer.
    if (progress_ == nullptr || !*progress_)
        return true;
    curl_off_t done = 0, total = 0;
    curl_easy_getinfo(curl_, upload_ ? CURLINFO_SIZE_UPLOAD_T : CURLINFO_SIZE_DOWNLOAD_T, &done);
    curl_easy_getinfo(curl_, upload_ ? CURLINFO_CONTENT_LENGTH_UPLOAD_T : CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    try {
        // libcurl reports unknown sizes as -1, and they reach the callback as 0.
        return (*progress_)(
            static_cast<std::uint64_t>(done < 0 ? 0 : done), static_cast<std::uint64_t>(total < 0 ? 0 : total));
    } catch (...) {
        return false; // an exception must not cross the transfer
    }
}

namespace {
// The error for a transfer that ran out of time, by which time it was.
RemoteError TimeoutError(CurlSession::Timeout timeout, std::string detail)
{
    switch (timeout) {
    case CurlSession::Timeout::NoAnswer:
        return MakeRemoteError(RemoteErrorKind::TimedOut, remote_msg::kNoAnswer, std::move(detail));
    case CurlSession::Timeout::TooSlow:
        return MakeRemoteError(RemoteErrorKind::TimedOut, remote_msg::kTooSlow, std::move(detail));
    default:
        return MakeRemoteError(RemoteErrorKind::TimedOut, remote_msg::kTimedOut, std::move(detail));
    }
}

} // namespace

std::optional<RemoteError> CommonFailure(
    const CurlSession& session, CURLcode code, std::string& detail, std::string_view unreachable)
{
    using K = RemoteErrorKind;
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return MakeRemoteError(K::Cancelled, remote_msg::kCancelled, std::move(detail));
    case CURLE_OPERATION_TIMEDOUT:
        return TimeoutError(session.timeout(), std::move(detail));
    case CURLE_FILESIZE_EXCEEDED:
        return MakeRemoteError(K::TooLarge, remote_msg::kTooLarge, std::move(detail));
    case CURLE_LOGIN_DENIED:
        return MakeRemoteError(K::AuthFailed, remote_msg::kLoginFailed, std::move(detail));
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        // Resolve and connect failures share the caller's protocol-specific text.
        return MakeRemoteError(K::ConnectFailed, unreachable, std::move(detail));
    default:
        return std::nullopt;
    }
}

std::string UrlEncode(std::string_view text, std::string_view keep)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        // With keep "/", "a b/c" becomes "a%20b/c", and the byte 0xE4 becomes "%E4" from its high
        // and low four bits.
        if (unreserved || keep.find(c) != std::string_view::npos) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 0x0F]);
        }
    }
    return out;
}

} // namespace mirel::detail
