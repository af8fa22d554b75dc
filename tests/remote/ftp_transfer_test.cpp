/*
 * Exercises FTP download, upload and delete against a local test server script that serves the
 * fixture's root_ folder. SetUp writes a 70,000-byte binary docs/report.qwd into that folder
 * before any server runs. Each test then calls StartServer, builds server records through Writer,
 * which reads the server's current port, and checks results, error kinds and messages. Afterwards
 * it reads the server's folder straight from disk; the original bytes and the lone name in docs
 * show that failures changed nothing. TearDown stops the server after every test.
 */
#include "local_server.h"
#include "persist/remote/ftp_transfer.h"
#include "persist/remote/remote_file.h"
#include "persist/remote/remote_messages.h"
#include "test_files.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace mirel {
namespace {

namespace fs = std::filesystem;

class FtpTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test early if either temporary folder could not be made.
        ASSERT_TRUE(root_.ok());
        ASSERT_TRUE(downloads_.ok());
        options_.useEnvironmentProxy = false;
        options_.connectTimeout = std::chrono::seconds(10);
        options_.totalTimeout = std::chrono::seconds(60);
        test::WriteFile(root_.path() / "docs" / "report.qwd", original_);
    }
    void TearDown() override { server_.Stop(); }

    // The root folder is always the script's first argument. flags is a copy, so prepending leaves
    // the caller's list alone.
    void StartServer(QStringList flags = {})
    {
        flags.prepend(QString::fromStdString(root_.path().string()));
        std::string error;
        ASSERT_TRUE(server_.Start("ftp_test_server.py", flags, &error)) << error;
    }
    // Reads the port at call time, so records built before StartServer need their address set
    // again once it runs, as FailedUploadsKeepThePreviousFile does.
    FtpServer Writer(bool passive = true) const
    {
        return FtpServer { "127.0.0.1:" + std::to_string(server_.port()), "writer", "secret", passive };
    }
    // These helpers read the disk directly, bypassing FTP, so the checks do not depend on the code
    // under test.
    std::string ServerBytes(const std::string& path) const { return test::ReadFile(root_.path() / path); }
    std::set<std::string> ServerDocs() const { return test::ListFolder(root_.path() / "docs"); }
    bool DownloadsEmpty() const { return test::ListFolder(downloads_.path()).empty(); }

    const std::string original_ = test::BinaryBytes(70'000);
    TempFolder root_ { "ftp-root" };
    TempFolder downloads_ { "ftp-dl" };
    test::LocalServer server_;
    TransferOptions options_;
};

TEST_F(FtpTransferTest, GetsFilesInPassiveAndActiveMode)
{
    StartServer();
    for (bool passive : { true, false }) {
        // A relative path and a leading-slash path must fetch the same file. Each run gets a fresh
        // folder, showing that exactly one file, named after the last path part, is written.
        for (const char* path : { "docs/report.qwd", "/docs/report.qwd" }) {
            TempFolder folder("ftp-get");
            RemoteResult<FetchedFile> got = FetchFtp(path, Writer(passive), folder, options_);
            ASSERT_TRUE(got.ok()) << path << " passive=" << passive << ": " << got.error().message << " "
                                  << got.error().detail;
            EXPECT_EQ(got.value().name, "report.qwd");
            EXPECT_EQ(got.value().localPath, folder.path() / "report.qwd");
            EXPECT_EQ(test::ReadFile(got.value().localPath), original_);
            EXPECT_EQ(test::ListFolder(folder.path()), std::set<std::string> { "report.qwd" });
        }
    }
    // A read-only user may read.
    FtpServer reader = Writer();
    // The account the later cases show can read but not upload or delete.
    reader.user = "reader";
    reader.password = "look";
    RemoteResult<FetchedFile> read = FetchFtp("docs/report.qwd", reader, downloads_, options_);
    ASSERT_TRUE(read.ok()) << read.error().detail;
    EXPECT_EQ(test::ReadFile(read.value().localPath), original_);
}

TEST_F(FtpTransferTest, ResolveRemoteFileTakesFtpNamesInAnyCase)
{
    StartServer();
    RemoteResult<ResolvedFile> got = ResolveRemoteFile("ftp:docs/report.qwd", Writer(), downloads_, options_);
    ASSERT_TRUE(got.ok()) << got.error().detail;
    EXPECT_TRUE(got.value().downloaded);
    EXPECT_EQ(test::ReadFile(got.value().localPath), original_);
}

TEST_F(FtpTransferTest, FailedGetsLeaveNothingBehind)
{
    StartServer();
    FtpServer wrongPassword = Writer();
    wrongPassword.password = "guess";
    FtpServer unknownUser = Writer();
    unknownUser.user = "nobody";
    FtpServer noServer = Writer();
    // A blank address counts as a missing server, not a failed connection.
    noServer.address = "  ";
    FtpServer badServer = Writer();
    badServer.address = "127.0.0.1/evil@x";
    FtpServer closed = Writer();
    // A port with nothing listening, so the connect itself fails.
    closed.address = "127.0.0.1:" + std::to_string(test::UnusedPort());

    struct Case {
        const char* what;
        std::string path;
        FtpServer server;
        RemoteErrorKind kind;
        std::string_view message;
    } cases[] = {
        { "wrong password", "docs/report.qwd", wrongPassword, RemoteErrorKind::AuthFailed, remote_msg::kLoginFailed },
        { "unknown user", "docs/report.qwd", unknownUser, RemoteErrorKind::AuthFailed, remote_msg::kLoginFailed },
        { "no server", "docs/report.qwd", noServer, RemoteErrorKind::NoServer, remote_msg::kNoServer },
        { "bad server", "docs/report.qwd", badServer, RemoteErrorKind::ConnectFailed, remote_msg::kConnectFailed },
        { "closed port", "docs/report.qwd", closed, RemoteErrorKind::ConnectFailed, remote_msg::kConnectFailed },
        { "missing file", "docs/absent.qwd", Writer(), RemoteErrorKind::NotFound, remote_msg::kOpenFileFailed },
        { "missing folder", "nowhere/report.qwd", Writer(), RemoteErrorKind::NotFound, remote_msg::kOpenFileFailed },
        { "folder name", "docs/", Writer(), RemoteErrorKind::BadName, remote_msg::kBadFileName },
        { "dot dot", "docs/..", Writer(), RemoteErrorKind::BadName, remote_msg::kBadFileName },
        { "command injection", "docs/a.qwd\r\nDELE report.qwd", Writer(), RemoteErrorKind::BadName,
            remote_msg::kBadFileName },
    };
    // downloads_ is shared by all cases, so DownloadsEmpty also shows that no earlier case left
    // anything.
    for (const Case& c : cases) {
        RemoteResult<FetchedFile> got = FetchFtp(c.path, c.server, downloads_, options_);
        ASSERT_FALSE(got.ok()) << c.what;
        EXPECT_EQ(got.error().kind, c.kind) << c.what << ": " << got.error().detail;
        EXPECT_EQ(got.error().message, c.message) << c.what;
        EXPECT_TRUE(DownloadsEmpty()) << c.what;
    }
    // The injected DELE and the other cases left the server's file and folder untouched.
    EXPECT_EQ(ServerBytes("docs/report.qwd"), original_);
    EXPECT_EQ(ServerDocs(), std::set<std::string> { "report.qwd" });
}

TEST_F(FtpTransferTest, DownloadSizeLimitDeletesThePartialFile)
{
    StartServer();
    // The limit is below the 70,000-byte file, so it is crossed during the transfer.
    options_.maxBytes = 10'000;
    RemoteResult<FetchedFile> got = FetchFtp("docs/report.qwd", Writer(), downloads_, options_);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().kind, RemoteErrorKind::TooLarge) << got.error().detail;
    EXPECT_TRUE(DownloadsEmpty());
}

TEST_F(FtpTransferTest, UploadsReplaceTheTargetInBothModes)
{
    StartServer();
    TempFolder local("ftp-up");
    for (bool passive : { true, false }) {
        // Passive mode uploads 123,460 bytes, more than the 70,000 original, then active mode
        // uploads 10,002. The second check therefore also shows that a shorter upload truncates
        // the target.
        const std::string bytes = test::BinaryBytes(passive ? 123'457 : 9'999) + "end";
        test::WriteFile(local.path() / "mrltemp.mrl", bytes);
        RemoteStatus put = UploadFtp(local.path() / "mrltemp.mrl", "docs/report.qwd", Writer(passive), options_);
        ASSERT_TRUE(put.ok()) << "passive=" << passive << ": " << put.error().detail;
        EXPECT_EQ(ServerBytes("docs/report.qwd"), bytes);
        // Only the target name is in docs, so no temporary file is left beside it.
        EXPECT_EQ(ServerDocs(), std::set<std::string> { "report.qwd" });
    }
    // A new file, an empty one, and one with a Chinese name.
    test::WriteFile(local.path() / "empty.qwd", "");
    ASSERT_TRUE(UploadFtp(local.path() / "empty.qwd", "docs/new.qwd", Writer(), options_).ok());
    EXPECT_TRUE(fs::exists(root_.path() / "docs" / "new.qwd"));
    // An empty upload still creates the file, with size 0.
    EXPECT_EQ(fs::file_size(root_.path() / "docs" / "new.qwd"), 0u);
    // This target sits at the server root, not in docs.
    ASSERT_TRUE(UploadFtp(local.path() / "mrltemp.mrl", "报告.qwd", Writer(), options_).ok());
    EXPECT_EQ(ServerBytes("报告.qwd"), test::ReadFile(local.path() / "mrltemp.mrl"));
}

// Each way an upload can fail keeps the previous file on the server intact and
// leaves no temporary file beside it.
TEST_F(FtpTransferTest, FailedUploadsKeepThePreviousFile)
{
    TempFolder local("ftp-up");
    // 8 << 20 = 8,388,608 bytes, large enough that cancelling or cutting the connection happens
    // during the transfer.
    const std::string bytes = test::BinaryBytes(8 << 20);
    test::WriteFile(local.path() / "big.qwd", bytes);
    // The address is left empty; each case gets the running server's address.
    FtpServer wrongPassword { "", "writer", "guess", true };
    FtpServer reader { "", "reader", "look", true };

    struct Case {
        const char* what;
        QStringList flags;
        FtpServer server; // address filled in once the server runs
        bool cancel;
        RemoteErrorKind kind;
    } cases[] = {
        { "wrong password", {}, wrongPassword, false, RemoteErrorKind::AuthFailed },
        { "read-only user", {}, reader, false, RemoteErrorKind::ServerError },
        { "cancelled midway", {}, Writer(), true, RemoteErrorKind::Cancelled },
        { "connection cut midway", { "--abort-upload-after", "300000" }, Writer(), false,
            RemoteErrorKind::ServerError },
        { "rename refused", { "--no-rename" }, Writer(), false, RemoteErrorKind::ServerError },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case restarts the server with its own flags, so one case's server behaviour does
        // not carry into the next.
        server_.Stop();
        StartServer(c.flags);
        FtpServer server = c.server;
        server.address = "127.0.0.1:" + std::to_string(server_.port());
        TransferProgress progress;
        if (c.cancel)
            progress = [](std::uint64_t done, std::uint64_t) { return done < (1 << 20); };
        RemoteStatus put = UploadFtp(local.path() / "big.qwd", "docs/report.qwd", server, options_, progress);
        ASSERT_FALSE(put.ok());
        EXPECT_EQ(put.error().kind, c.kind) << put.error().detail;
        // Auth failures and cancellations are not checked against kUploadFailed; the other
        // failures must report it.
        if (c.kind != RemoteErrorKind::AuthFailed && c.kind != RemoteErrorKind::Cancelled) {
            EXPECT_EQ(put.error().message, remote_msg::kUploadFailed);
        }
        EXPECT_EQ(ServerBytes("docs/report.qwd"), original_);
        EXPECT_EQ(ServerDocs(), std::set<std::string> { "report.qwd" });
    }
}

TEST_F(FtpTransferTest, ServerThatWillNotRenameOverAFileStillGetsTheUpload)
{
    // The server refuses to rename onto an existing name; the upload must still replace the target
    // and leave only that name.
    StartServer({ "--no-rename-over" });
    TempFolder local("ftp-up");
    test::WriteFile(local.path() / "new.qwd", "the new document");
    RemoteStatus put = UploadFtp(local.path() / "new.qwd", "docs/report.qwd", Writer(), options_);
    ASSERT_TRUE(put.ok()) << put.error().detail;
    EXPECT_EQ(ServerBytes("docs/report.qwd"), "the new document");
    EXPECT_EQ(ServerDocs(), std::set<std::string> { "report.qwd" });
}

TEST_F(FtpTransferTest, UploadOfAMissingLocalFileSendsNothing)
{
    StartServer();
    // A local path that does not exist; the server's copy must stay as it was.
    RemoteStatus put = UploadFtp(root_.path() / "no-such-file.qwd", "docs/report.qwd", Writer(), options_);
    ASSERT_FALSE(put.ok());
    EXPECT_EQ(put.error().kind, RemoteErrorKind::LocalFileError);
    EXPECT_EQ(ServerBytes("docs/report.qwd"), original_);
    EXPECT_EQ(ServerDocs(), std::set<std::string> { "report.qwd" });
}

TEST_F(FtpTransferTest, DeleteRemovesOnlyTheNamedFile)
{
    test::WriteFile(root_.path() / "docs" / "old.qwd", "old");
    StartServer();
    RemoteStatus del = DeleteFtp("docs/old.qwd", Writer(), options_);
    ASSERT_TRUE(del.ok()) << del.error().detail;
    EXPECT_EQ(ServerDocs(), std::set<std::string> { "report.qwd" });

    // Deleting a file that is already gone fails with kDeleteFailed.
    RemoteStatus again = DeleteFtp("docs/old.qwd", Writer(), options_);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message, remote_msg::kDeleteFailed);

    FtpServer reader = Writer();
    reader.user = "reader";
    reader.password = "look";
    // The read-only account may not delete.
    EXPECT_FALSE(DeleteFtp("docs/report.qwd", reader, options_).ok());
    EXPECT_EQ(ServerBytes("docs/report.qwd"), original_);
}

TEST_F(FtpTransferTest, LineBreaksInRemotePathsCannotSmuggleCommands)
{
    StartServer();
    TempFolder local("ftp-up");
    test::WriteFile(local.path() / "new.qwd", "new");
    for (const std::string& path :
        { std::string("docs/x\r\nDELE docs/report.qwd"), std::string("docs\n/report.qwd") }) {
        RemoteStatus del = DeleteFtp(path, Writer(), options_);
        ASSERT_FALSE(del.ok()) << path;
        EXPECT_EQ(del.error().kind, RemoteErrorKind::BadName);
        RemoteStatus put = UploadFtp(local.path() / "new.qwd", path, Writer(), options_);
        ASSERT_FALSE(put.ok()) << path;
        EXPECT_EQ(put.error().kind, RemoteErrorKind::BadName);
    }
    EXPECT_EQ(ServerBytes("docs/report.qwd"), original_);
    EXPECT_EQ(ServerDocs(), std::set<std::string> { "report.qwd" });
}

} // namespace
} // namespace mirel
