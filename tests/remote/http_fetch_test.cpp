/*
 * Exercises FetchHttp and ResolveRemoteFile against a python3 HTTP server that SetUp starts on
 * loopback for each test, with the tests filling its root folder through Serve. Each case passes a
 * URL built by Url, a TempFolder to download into and the fixture's TransferOptions. Some cases
 * also pass a progress callback; its first argument is the count of bytes done, and a false return
 * or a thrown exception cancels the transfer. A RemoteResult holds either a FetchedFile with its
 * name and local path, or an error kind, a user message from remote_msg and a detail text. Most
 * failure cases also use DownloadsEmpty to check that no partial file stayed in the download
 * folder.
 */
#include "local_server.h"
#include "persist/remote/http_fetch.h"
#include "persist/remote/remote_file.h"
#include "persist/remote/remote_messages.h"
#include "test_files.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace mirel {
namespace {

namespace fs = std::filesystem;

class HttpFetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both temporary folders must exist before the server is pointed at serverRoot_; a failed
        // ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(serverRoot_.ok());
        ASSERT_TRUE(downloads_.ok());
        std::string error;
        // The script gets the served folder as its only argument; error is filled when the script
        // cannot start, reports no port or does not accept connections.
        ASSERT_TRUE(
            server_.Start("http_test_server.py", { QString::fromStdString(serverRoot_.path().string()) }, &error))
            << error;
        options_.useEnvironmentProxy = false; // the server is on loopback
        // Each test can shorten these limits before fetching, as the failure and stall tests do.
        options_.connectTimeout = std::chrono::seconds(10);
        options_.totalTimeout = std::chrono::seconds(60);
    }
    // Stopping in TearDown kills the server after every test, so each test runs against its own
    // server process.
    void TearDown() override { server_.Stop(); }

    std::string Url(const std::string& path) const
    {
        // Always loopback IPv4 with the port the server printed; path is appended as given,
        // without escaping, so tests can pass raw non-ASCII text or control characters.
        return "http://127.0.0.1:" + std::to_string(server_.port()) + path;
    }
    // WriteFile creates missing parent folders and truncates, so serving the same name twice
    // replaces its content.
    void Serve(const std::string& name, const std::string& bytes) { test::WriteFile(serverRoot_.path() / name, bytes); }
    // The listing is recursive, so a stray file in a subfolder also makes this false.
    bool DownloadsEmpty() const { return test::ListFolder(downloads_.path()).empty(); }

    // The prefixes name the folders that each TempFolder creates under the system temp directory.
    TempFolder serverRoot_ { "http-root" };
    TempFolder downloads_ { "http-dl" };
    test::LocalServer server_;
    TransferOptions options_;
};

TEST_F(HttpFetchTest, FetchesTheBytesIntoThePrivateFolderOnly)
{
    // 300 000 bytes holding every byte value, so truncation or newline translation in the saved
    // copy would show in the comparison below.
    const std::string bytes = test::BinaryBytes(300'000);
    Serve("doc.qwd", bytes);
    // A UTF-8 file name for the loop further down that fetches it by escaped and by raw address.
    Serve("报告.qwd", "chinese name");

    std::uint64_t lastDone = 0;
    int calls = 0;
    fs::path fetchedPath;
    {
        // The folder lives only within this block; leaving the block must delete the fetched copy,
        // which is checked after it.
        TempFolder folder("fetch");
        // The scheme is written in upper case to check that the prefix is matched in any case.
        RemoteResult<FetchedFile> got
            = FetchHttp("HTTP://127.0.0.1:" + std::to_string(server_.port()) + "/files/doc.qwd", folder, options_,
                [&](std::uint64_t done, std::uint64_t) {
                    // The last value reported must equal the full size, so the final progress call
                    // covers every byte.
                    lastDone = done;
                    ++calls;
                    return true;
                });
        ASSERT_TRUE(got.ok()) << got.error().message << " " << got.error().detail;
        EXPECT_EQ(got.value().name, "doc.qwd");
        EXPECT_EQ(got.value().localPath, folder.path() / "doc.qwd");
        EXPECT_EQ(test::ReadFile(got.value().localPath), bytes);
        // Exactly one entry: no temporary or partial file is left beside the result.
        EXPECT_EQ(test::ListFolder(folder.path()), std::set<std::string> { "doc.qwd" });
        EXPECT_GT(calls, 0);
        EXPECT_EQ(lastDone, bytes.size());
        fetchedPath = got.value().localPath;

        // A second fetch of the same name replaces the first copy.
        Serve("doc.qwd", "changed");
        // The progress callback is optional; this call passes none.
        RemoteResult<FetchedFile> again = FetchHttp(Url("/files/doc.qwd"), folder, options_);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(test::ReadFile(again.value().localPath), "changed");
        EXPECT_EQ(test::ListFolder(folder.path()), std::set<std::string> { "doc.qwd" });

        // The percent-encoded and the raw UTF-8 form of the same name must both give the same
        // decoded local name.
        for (const char* path : { "/files/%E6%8A%A5%E5%91%8A.qwd", "/files/报告.qwd" }) {
            RemoteResult<FetchedFile> chinese = FetchHttp(Url(path), folder, options_);
            ASSERT_TRUE(chinese.ok()) << path << ": " << chinese.error().detail;
            EXPECT_EQ(chinese.value().name, "报告.qwd");
            EXPECT_EQ(test::ReadFile(chinese.value().localPath), "chinese name");
        }
    }
    // The TempFolder destructor removed the folder together with the fetched file.
    EXPECT_FALSE(fs::exists(fetchedPath));
}

TEST_F(HttpFetchTest, MissingFilesAndErrorStatusesGiveFileNotFound)
{
    // 600 spaces push a body past 512 bytes, so the title check is tried on both long and short
    // bodies.
    const std::string padding(600, ' ');
    Serve("upper.html", "<HTML><HEAD><TITLE>404 NOT FOUND</TITLE></HEAD><BODY>" + padding + "</BODY>");
    Serve("mixed.html", "<html><title>404 Not Found</title></html>"); // shorter than 512 bytes
    // Titles given as raw non-UTF-8 bytes and as UTF-8 text (next line) must also be recognised as
    // missing-page titles.
    Serve("gbk.html", "<title>\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA</title>" + padding);
    Serve("utf8.html", "<title>文件不存在</title>");

    struct Case {
        const char* path;
        RemoteErrorKind kind;
    } cases[] = {
        { "/status/404", RemoteErrorKind::NotFound },
        { "/status/403", RemoteErrorKind::NotFound },
        { "/status/410", RemoteErrorKind::NotFound },
        { "/files/absent.qwd", RemoteErrorKind::NotFound },
        { "/files/upper.html", RemoteErrorKind::NotFound },
        { "/files/mixed.html", RemoteErrorKind::NotFound },
        { "/files/gbk.html", RemoteErrorKind::NotFound },
        { "/files/utf8.html", RemoteErrorKind::NotFound },
    };
    // Error statuses 403, 404 and 410, a name the server root lacks, and pages whose title reads
    // as a missing page all map to NotFound with the file-not-found message.
    for (const Case& c : cases) {
        RemoteResult<FetchedFile> got = FetchHttp(Url(c.path), downloads_, options_);
        ASSERT_FALSE(got.ok()) << c.path;
        EXPECT_EQ(got.error().kind, c.kind) << c.path;
        EXPECT_EQ(got.error().message, remote_msg::kFileNotFound) << c.path;
        // Even when the server answered with a body, a page judged missing must leave nothing in
        // the download folder.
        EXPECT_TRUE(DownloadsEmpty()) << c.path;
    }

    // The title only counts in the first 512 bytes.
    const std::string late = padding + "<title>404 Not Found</title>";
    // The same title pushed past byte 512 by the padding, so the page counts as a real file and is
    // saved byte for byte.
    Serve("late.html", late);
    RemoteResult<FetchedFile> got = FetchHttp(Url("/files/late.html"), downloads_, options_);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(test::ReadFile(got.value().localPath), late);
}

// A server that fails, answers with something else than HTTP, keeps silent
// after taking the connection, or sends a byte now and then: each gets its
// own message, and nothing is left behind.
TEST_F(HttpFetchTest, ServerFailuresAndOddAnswersGetFittingMessages)
{
    // Short limits so the silent and trickle cases end within seconds: 1.5 s for the first byte,
    // and lowSpeedTime set to 3 s for the slow trickle.
    options_.firstByteTimeout = std::chrono::milliseconds(1500);
    options_.lowSpeedTime = std::chrono::seconds(3);
    struct Case {
        const char* path;
        RemoteErrorKind kind;
        std::string message;
    } cases[] = {
        { "/status/500", RemoteErrorKind::ServerError,
            std::string(remote_msg::kCannotOpenAddress) + "\n服务器出错：HTTP 500" },
        { "/status/503", RemoteErrorKind::ServerError,
            std::string(remote_msg::kCannotOpenAddress) + "\n服务器出错：HTTP 503" },
        { "/not-http", RemoteErrorKind::ServerError, std::string(remote_msg::kNotHttp) },
        { "/silent", RemoteErrorKind::TimedOut, std::string(remote_msg::kNoAnswer) },
        { "/trickle", RemoteErrorKind::TimedOut, std::string(remote_msg::kTooSlow) },
    };
    for (const Case& c : cases) {
        int calls = 0;
        const auto start = std::chrono::steady_clock::now();
        RemoteResult<FetchedFile> got
            = FetchHttp(Url(c.path), downloads_, options_, [&](std::uint64_t, std::uint64_t) { return ++calls > 0; });
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(got.ok()) << c.path;
        EXPECT_EQ(got.error().kind, c.kind) << c.path << ": " << got.error().detail;
        EXPECT_EQ(got.error().message, c.message) << c.path << ": " << got.error().detail;
        EXPECT_TRUE(DownloadsEmpty()) << c.path;
        if (std::string(c.path) == "/silent") {
            // The caller heard from the transfer all along (its window stays
            // alive), many times a second.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
            // At least one callback per 100 ms of waiting: for example, a 1500 ms wait needs 15
            // calls or more (integer division).
            EXPECT_GE(calls, ms / 100) << ms << " ms";
        }
    }
}

// The caller stops a download from a server that keeps silent.
TEST_F(HttpFetchTest, SilentServerCanBeCancelled)
{
    const auto start = std::chrono::steady_clock::now();
    // The callback returns false once 300 ms have passed; the default options are kept, and the
    // fetch must end within 5 s with Cancelled although no byte ever arrived.
    RemoteResult<FetchedFile> got = FetchHttp(Url("/silent"), downloads_, options_, [&](std::uint64_t, std::uint64_t) {
        return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300);
    });
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().kind, RemoteErrorKind::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(DownloadsEmpty());
}

TEST_F(HttpFetchTest, AddressWithoutFileNameIsRefusedBeforeAnyTransfer)
{
    // The name is checked before connecting: an empty last segment, no path at all, an escaped
    // '..' and an escaped slash all give BadName, and nothing is written.
    for (const std::string& url : { Url("/files/"), Url(""), Url("/files/%2E%2E"), Url("/a%2Fb") }) {
        RemoteResult<FetchedFile> got = FetchHttp(url, downloads_, options_);
        ASSERT_FALSE(got.ok()) << url;
        EXPECT_EQ(got.error().kind, RemoteErrorKind::BadName) << url;
        EXPECT_EQ(got.error().message, remote_msg::kBadFileName) << url;
    }
    EXPECT_TRUE(DownloadsEmpty());
}

TEST_F(HttpFetchTest, OnlyHttpHttpsAndFtpAreFollowed)
{
    Serve("doc.qwd", "x");
    const std::string port = std::to_string(server_.port());
    // Schemes other than http, https and ftp, given directly or reached through the server's
    // redirect endpoint, must fail as RefusedScheme with the refused-address message.
    const std::string refused[] = {
        "file:///etc/hostname.txt",
        "gopher://127.0.0.1:" + port + "/files/doc.qwd",
        "dict://127.0.0.1:" + port + "/doc.qwd",
        "scp://127.0.0.1:" + port + "/doc.qwd",
        "unknown-scheme://127.0.0.1/doc.qwd",
        // A redirect may not lead off to a local file or another protocol.
        Url("/redirect-to?url=file:///etc/hostname.txt"),
        Url("/redirect-to?url=dict://127.0.0.1:" + port + "/x.qwd"),
    };
    for (const std::string& url : refused) {
        RemoteResult<FetchedFile> got = FetchHttp(url, downloads_, options_);
        ASSERT_FALSE(got.ok()) << url;
        EXPECT_EQ(got.error().kind, RemoteErrorKind::RefusedScheme) << url << " " << got.error().detail;
        EXPECT_EQ(got.error().message, remote_msg::kRefusedAddress) << url;
    }
    // A CR LF with a header-like tail inside the path must make the fetch fail; only the failure
    // is checked here, not its kind.
    RemoteResult<FetchedFile> control = FetchHttp(Url("/files/doc.qwd\r\nX: y"), downloads_, options_);
    EXPECT_FALSE(control.ok());
    EXPECT_TRUE(DownloadsEmpty());
}

TEST_F(HttpFetchTest, RedirectsAreFollowedUpToTheLimit)
{
    Serve("doc.qwd", "redirected bytes");
    // A limit of 5 allows exactly five hops: /redirect/5 succeeds and /redirect/6 fails as
    // ServerError.
    options_.maxRedirects = 5;
    RemoteResult<FetchedFile> within = FetchHttp(Url("/redirect/5/doc.qwd"), downloads_, options_);
    ASSERT_TRUE(within.ok()) << within.error().detail;
    EXPECT_EQ(within.value().name, "doc.qwd");
    EXPECT_EQ(test::ReadFile(within.value().localPath), "redirected bytes");

    // A fresh folder, so the emptiness check is not disturbed by the file fetched just before.
    TempFolder other("redirect");
    RemoteResult<FetchedFile> beyond = FetchHttp(Url("/redirect/6/doc.qwd"), other, options_);
    ASSERT_FALSE(beyond.ok());
    EXPECT_EQ(beyond.error().kind, RemoteErrorKind::ServerError);
    EXPECT_TRUE(test::ListFolder(other.path()).empty());
}

TEST_F(HttpFetchTest, SizeLimitAbortsAndDeletesThePartialFile)
{
    // maxBytes is inclusive: a file of exactly 1000 bytes passes, and one of 1001 must fail.
    options_.maxBytes = 1000;
    Serve("exact.bin", test::BinaryBytes(1000));
    Serve("over.bin", test::BinaryBytes(1001));
    RemoteResult<FetchedFile> exact = FetchHttp(Url("/files/exact.bin"), downloads_, options_);
    ASSERT_TRUE(exact.ok()) << exact.error().detail;
    EXPECT_EQ(fs::file_size(exact.value().localPath), 1000u);
    // Removed so that the DownloadsEmpty checks in the loop start from an empty folder.
    fs::remove(exact.value().localPath);

    struct Case {
        std::string url;
        std::uint64_t limit;
    } cases[] = {
        { Url("/files/over.bin"), 1000 }, { Url("/huge?declared=1"), 1 << 20 }, // refused on the announced length
        { Url("/huge?declared=0"), 1 << 20 }, // no length: stopped while arriving
    };
    for (const Case& c : cases) {
        // Each case sets its own limit; the huge endpoint is checked against 1 << 20, which is 1
        // 048 576 bytes.
        options_.maxBytes = c.limit;
        RemoteResult<FetchedFile> got = FetchHttp(c.url, downloads_, options_);
        ASSERT_FALSE(got.ok()) << c.url;
        EXPECT_EQ(got.error().kind, RemoteErrorKind::TooLarge) << c.url << " " << got.error().detail;
        EXPECT_EQ(got.error().message, remote_msg::kTooLarge);
        EXPECT_TRUE(DownloadsEmpty()) << c.url;
    }
}

TEST_F(HttpFetchTest, CancelStallAndRefusedConnectionLeaveNothing)
{
    // Returning false once 100 000 bytes have arrived cancels a transfer that announces its
    // length.
    RemoteResult<FetchedFile> cancelled = FetchHttp(Url("/huge?declared=1"), downloads_, options_,
        [](std::uint64_t done, std::uint64_t) { return done < 100'000; });
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error().kind, RemoteErrorKind::Cancelled);
    EXPECT_TRUE(DownloadsEmpty());

    // An exception from the callback does not leave FetchHttp: it comes back as a failed result of
    // kind Cancelled.
    RemoteResult<FetchedFile> thrown = FetchHttp(Url("/huge?declared=1"), downloads_, options_,
        [](std::uint64_t, std::uint64_t) -> bool { throw std::runtime_error("x"); });
    ASSERT_FALSE(thrown.ok());
    EXPECT_EQ(thrown.error().kind, RemoteErrorKind::Cancelled);

    // A one-second total limit against an endpoint that stalls must give TimedOut with the
    // time-out message.
    options_.totalTimeout = std::chrono::seconds(1);
    RemoteResult<FetchedFile> stalled = FetchHttp(Url("/stall"), downloads_, options_);
    ASSERT_FALSE(stalled.ok());
    EXPECT_EQ(stalled.error().kind, RemoteErrorKind::TimedOut);
    EXPECT_EQ(stalled.error().message, remote_msg::kTimedOut);
    EXPECT_TRUE(DownloadsEmpty());

    // UnusedPort bound this port once and released it, so nothing should be listening and the
    // connect must fail as ConnectFailed.
    const int closed = test::UnusedPort();
    RemoteResult<FetchedFile> refused
        = FetchHttp("http://127.0.0.1:" + std::to_string(closed) + "/doc.qwd", downloads_, options_);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, RemoteErrorKind::ConnectFailed);
    EXPECT_EQ(refused.error().message, remote_msg::kCannotOpenAddress);
    EXPECT_TRUE(DownloadsEmpty());
}

TEST_F(HttpFetchTest, ResolveRemoteFileFetchesAddressesAndPassesLocalNames)
{
    Serve("pic.bmp", "BM fake picture bytes");
    // The mixed-case http prefix is still recognised as an address: the file is fetched straight
    // into downloads_ and flagged as downloaded.
    RemoteResult<ResolvedFile> remote = ResolveRemoteFile(
        "hTtP://127.0.0.1:" + std::to_string(server_.port()) + "/files/pic.bmp", FtpServer {}, downloads_, options_);
    ASSERT_TRUE(remote.ok()) << remote.error().detail;
    EXPECT_TRUE(remote.value().downloaded);
    EXPECT_EQ(remote.value().localPath.parent_path(), downloads_.path());
    EXPECT_EQ(test::ReadFile(remote.value().localPath), "BM fake picture bytes");

    // A plain path is returned unchanged and not flagged as downloaded.
    RemoteResult<ResolvedFile> local = ResolveRemoteFile("/home/someone/pic.bmp", FtpServer {}, downloads_, options_);
    ASSERT_TRUE(local.ok());
    EXPECT_FALSE(local.value().downloaded);
    EXPECT_EQ(local.value().localPath, fs::path("/home/someone/pic.bmp"));

    // An HTTP error status comes through ResolveRemoteFile with the same file-not-found message as
    // FetchHttp gives.
    RemoteResult<ResolvedFile> missing = ResolveRemoteFile(Url("/status/404"), FtpServer {}, downloads_, options_);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, remote_msg::kFileNotFound);
}

} // namespace
} // namespace mirel
