// Opening documents by address and uploading them, against real HTTP and FTP
// servers on 127.0.0.1: the fetched copy never outlives the open, failures
// keep the open document, and an upload leaves no local copy behind.
#include "io_fixture.h"
#include "persist/document_source.h"
#include "persist/remote/remote_messages.h"
#include "persist/remote/temp_folder.h"
#include "platform/messages.h"
#include "remote/local_server.h"

#include <chrono>

namespace mirel::test {
namespace {

namespace fs = std::filesystem;

class RemoteOpenTest : public DocumentIoTest {
protected:
    void SetUp() override
    {
        DocumentIoTest::SetUp();
        root_ = dir_ / "served";
        fs::create_directories(root_);
        TransferOptions& options = files_.Settings().transfer;
        options.useEnvironmentProxy = false; // the servers are on loopback
        // The timeouts cap how long a stalled connection or transfer can hold up a test, and
        // LoadsDocumentsForTheCommandLine copies them along with the rest of the transfer options.
        options.connectTimeout = std::chrono::seconds(10);
        options.totalTimeout = std::chrono::seconds(60);
    }
    void TearDown() override
    {
        server_.Stop();
        DocumentIoTest::TearDown();
    }
    void StartHttp()
    {
        std::string error;
        // A failed ASSERT here returns only from this helper; a test calling it goes on running,
        // so its own later assertions report the missing server.
        ASSERT_TRUE(server_.Start("http_test_server.py", { QString::fromStdString(root_.string()) }, &error)) << error;
    }
    void StartFtp()
    {
        std::string error;
        ASSERT_TRUE(server_.Start("ftp_test_server.py", { QString::fromStdString(root_.string()) }, &error)) << error;
        // Every FTP test starts logged in as the writer account; tests that try other accounts set
        // their own server with SetFtpServer.
        files_.SetFtpServer(Ftp("writer", "secret"));
    }
    FtpServer Ftp(const std::string& user, const std::string& password) const
    {
        // The port is read from the running server, so this and Url only give a usable address
        // after StartHttp or StartFtp.
        return FtpServer { "127.0.0.1:" + std::to_string(server_.port()), user, password };
    }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(server_.port()) + path;
    }
    void Serve(const std::string& name, const std::string& bytes)
    {
        // Parent folders are made first so nested names such as "docs/b.qwd" can be served.
        fs::create_directories((root_ / name).parent_path());
        Write((root_ / name).string(), bytes);
    }

    fs::path root_; // what the servers serve
    LocalServer server_;
};

TEST_F(RemoteOpenTest, OpensANativeFileByHttpAndDeletesTheDownload)
{
    StartHttp();
    Serve("a.qwd", NativeFileBytes(3, "web"));
    doc_.SetModified(false);
    // The scheme is matched in either case, and the document keeps the address exactly as typed as
    // its path name.
    for (std::string url :
        { Url("/files/a.qwd"), "HTTP://127.0.0.1:" + std::to_string(server_.port()) + "/files/a.qwd" }) {
        ASSERT_TRUE(files_.OpenFile(url)) << url << ": " << LastMessage();
        EXPECT_EQ(doc_.GetWorkForm(0)->name, "web");
        EXPECT_EQ(doc_.GetWorkForm(0)->PageCount(), 3);
        EXPECT_EQ(doc_.GetPathName(), url);
        EXPECT_EQ(doc_.isTempCopy, 1); // its local copy is gone: saving asks for a name
        EXPECT_FALSE(doc_.IsModified());
        EXPECT_EQ(LastTransferError(), "");
        EXPECT_TRUE(TempLeftovers().empty());
    }
    // Saving under the address asks for a file name.
    prompt_.QueueText(Path("kept.qwd"));
    // The path name is the address, so SaveDocument asks for a local name, and the queued
    // "kept.qwd" becomes the new path name.
    ASSERT_TRUE(files_.SaveDocument(doc_.GetPathName()));
    EXPECT_EQ(doc_.GetPathName(), Path("kept.qwd"));
    EXPECT_EQ(Read(Path("kept.qwd")), NativeFileBytes(3, "web"));
}

TEST_F(RemoteOpenTest, HttpFailuresKeepTheDocument)
{
    StartHttp();
    // An HTML error page served under a .qwd name counts as a missing file, not as a damaged
    // document.
    Serve("fake.qwd", "<html><head><TITLE>404 Not FOUND</TITLE></head><body>gone</body></html>");
    // Only the first 40 bytes of a two-page file: the download succeeds and the reader refuses it,
    // so no transfer error is recorded for this case.
    Serve("damaged.qwd", NativeFileBytes(2).substr(0, 40));
    struct Case {
        std::string url;
        std::string message;
        bool transfer; // the last transfer error is set
    };
    // An address ending in a slash names no file and is refused with kBadFileName; page.html is
    // refused by its extension, again with no transfer error.
    const Case cases[] = {
        { Url("/files/"), std::string(remote_msg::kBadFileName), true },
        { Url("/files/missing.qwd"), std::string(remote_msg::kFileNotFound), true },
        { Url("/files/fake.qwd"), std::string(remote_msg::kFileNotFound), true },
        { Url("/files/page.html"), "不能打开这种类型的文件：page.html", false },
        { Url("/files/damaged.qwd"), Message(61728), false },
    };
    // One snapshot serves every case below: no failed open, redirect or dead server may change the
    // open document.
    const Snapshot before = Take();
    for (const Case& c : cases) {
        prompt_.ClearCalls();
        EXPECT_FALSE(files_.OpenFile(c.url)) << c.url;
        EXPECT_EQ(LastMessage(), c.message) << c.url;
        EXPECT_EQ(LastTransferError(), c.transfer ? c.message : "") << c.url;
        EXPECT_EQ(Take(), before) << c.url;
        EXPECT_TRUE(TempLeftovers().empty()) << c.url;
    }
    // The name comes from the address given, not from where it redirects to.
    prompt_.ClearCalls();
    EXPECT_FALSE(files_.OpenFile(Url("/redirect/1/missing.qwd")));
    EXPECT_EQ(LastMessage(), remote_msg::kFileNotFound);
    EXPECT_EQ(Take(), before);

    // Server down.
    server_.Stop();
    // The server is stopped before the port is chosen, so nothing listens on it and the connection
    // itself fails.
    const int port = UnusedPort();
    prompt_.ClearCalls();
    EXPECT_FALSE(files_.OpenFile("http://127.0.0.1:" + std::to_string(port) + "/files/a.qwd"));
    EXPECT_EQ(LastMessage(), remote_msg::kCannotOpenAddress);
    EXPECT_EQ(LastTransferError(), remote_msg::kCannotOpenAddress);
    EXPECT_EQ(Take(), before);
    // Checks that no failed open asked whether to save the open document.
    EXPECT_FALSE(SaveQuestionAsked());
}

TEST_F(RemoteOpenTest, OpensByFtpWithoutThePrefixAndDeletesTheDownload)
{
    StartFtp();
    Serve("docs/b.qwd", NativeFileBytes(2, "ftp"));
    // Both spellings, with and without a leading slash, name the same file under the served root,
    // and "FTP:" is matched in either case.
    for (const char* name : { "FTP:docs/b.qwd", "ftp:/docs/b.qwd" }) {
        // The document is marked unmodified before each open, so the open never stops to ask about
        // saving it.
        doc_.SetModified(false);
        ASSERT_TRUE(files_.OpenFile(name)) << name << ": " << LastMessage();
        EXPECT_EQ(doc_.GetWorkForm(0)->name, "ftp");
        EXPECT_EQ(doc_.GetWorkForm(0)->PageCount(), 2);
        EXPECT_EQ(doc_.GetPathName(), name);
        EXPECT_EQ(doc_.isTempCopy, 1);
        EXPECT_TRUE(TempLeftovers().empty());
    }

    // Missing file, wrong password, no server: the document stays.
    doc_.SetModified(true);
    const Snapshot before = Take();
    EXPECT_FALSE(files_.OpenFile("FTP:docs/none.qwd"));
    EXPECT_EQ(LastMessage(), remote_msg::kOpenFileFailed);
    files_.SetFtpServer(Ftp("writer", "wrong"));
    EXPECT_FALSE(files_.OpenFile("FTP:docs/b.qwd"));
    EXPECT_EQ(LastMessage(), remote_msg::kLoginFailed);
    EXPECT_EQ(LastTransferError(), remote_msg::kLoginFailed);
    // An empty FtpServer means no server is configured, which gives kNoServer.
    files_.SetFtpServer({});
    EXPECT_FALSE(files_.OpenFile("FTP:docs/b.qwd"));
    EXPECT_EQ(LastMessage(), remote_msg::kNoServer);
    EXPECT_EQ(Take(), before);
    EXPECT_FALSE(SaveQuestionAsked());
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(RemoteOpenTest, UploadsANeverSavedDocumentThroughAPrivateCopy)
{
    StartFtp();
    doc_.SetPathName({});
    // The expected bytes are taken before the upload, since the upload clears the modified flag.
    const std::string expected = NativeBytes(doc_);
    ASSERT_TRUE(files_.UploadDocument("report.qwd")) << LastMessage();
    EXPECT_TRUE(prompt_.Calls().empty());
    EXPECT_EQ(Read((root_ / "report.qwd").string()), expected);
    // The private copy gives the document no path: it stays unnamed but counts as saved.
    EXPECT_EQ(doc_.GetPathName(), "");
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_TRUE(TempLeftovers().empty()); // "mrltemp.mrl" went with its folder

    // The server has what a local save writes.
    ASSERT_TRUE(files_.SaveNativeFile(Path("local.qwd")));
    EXPECT_EQ(Read(Path("local.qwd")), Read((root_ / "report.qwd").string()));
}

TEST_F(RemoteOpenTest, UploadsASavedDocumentFromItsOwnPath)
{
    StartFtp();
    // The document already has a local path, so that file is written and uploaded, and it stays
    // the document's path name.
    ASSERT_TRUE(files_.UploadDocument("FTP:mine.qwd")) << LastMessage();
    EXPECT_EQ(doc_.GetPathName(), Path("report.qwd"));
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_EQ(Read(Path("report.qwd")), Read((root_ / "mine.qwd").string()));
    EXPECT_EQ(Read(Path("report.qwd")), NativeBytes(doc_));
}

TEST_F(RemoteOpenTest, AFailedUploadChangesNothing)
{
    StartFtp();
    // The file on the server holds known content, so each failed case can show it was not
    // overwritten.
    Serve("report.qwd", "previous");
    doc_.SetPathName({});
    const Snapshot before = Take();
    struct Case {
        FtpServer server;
        std::string remote, message;
    };
    // The reader account logs in, so it fails with kUploadFailed, not kLoginFailed; a missing
    // remote folder also gives kUploadFailed, and an empty remote name gives kBadFileName.
    const Case cases[] = {
        { Ftp("writer", "wrong"), "report.qwd", std::string(remote_msg::kLoginFailed) },
        { Ftp("reader", "look"), "report.qwd", std::string(remote_msg::kUploadFailed) },
        { Ftp("writer", "secret"), "no-folder/report.qwd", std::string(remote_msg::kUploadFailed) },
        { Ftp("writer", "secret"), "", std::string(remote_msg::kBadFileName) },
        { FtpServer {}, "report.qwd", std::string(remote_msg::kNoServer) },
    };
    for (const Case& c : cases) {
        files_.SetFtpServer(c.server);
        prompt_.ClearCalls();
        EXPECT_FALSE(files_.UploadDocument(c.remote)) << c.server.user << " " << c.remote;
        EXPECT_EQ(LastMessage(), c.message) << c.server.user << " " << c.remote;
        EXPECT_EQ(Take(), before);
        EXPECT_EQ(Read((root_ / "report.qwd").string()), "previous");
        EXPECT_TRUE(TempLeftovers().empty());
    }
}

TEST_F(RemoteOpenTest, LoadsDocumentsForTheCommandLine)
{
    StartHttp();
    Serve("c.qwd", NativeFileBytes(4, "cli"));
    // LoadDocumentFile does not use files_, so the transfer options are copied into its own
    // settings.
    SourceSettings settings;
    settings.transfer = files_.Settings().transfer;

    LoadedDocument got = LoadDocumentFile(Url("/files/c.qwd"), settings);
    // A null document means failure, and the reason is in got.error.
    ASSERT_TRUE(got.document) << got.error;
    EXPECT_EQ(got.document->GetWorkForm(0)->name, "cli");
    EXPECT_EQ(got.document->GetWorkForm(0)->PageCount(), 4);
    EXPECT_TRUE(TempLeftovers().empty());

    Write(Path("d.qwd"), NativeFileBytes(2, "local"));
    got = LoadDocumentFile(Path("d.qwd"), settings);
    ASSERT_TRUE(got.document) << got.error;
    EXPECT_EQ(got.document->GetPathName(), Path("d.qwd"));

    // Remote and local failures alike come back only as got.error; missing local files and unknown
    // extensions give the same messages as an interactive open.
    const std::pair<std::string, std::string> failures[] = {
        { Url("/files/none.qwd"), std::string(remote_msg::kFileNotFound) },
        { Url("/"), std::string(remote_msg::kBadFileName) },
        { "FTP:x.qwd", std::string(remote_msg::kNoServer) },
        { Path("none.qwd"), Message(61729) },
        { Path("d.bin"), "不能打开这种类型的文件：d.bin" },
    };
    for (const auto& [name, message] : failures) {
        got = LoadDocumentFile(name, settings);
        EXPECT_FALSE(got.document) << name;
        EXPECT_EQ(got.error, message) << name;
    }
    EXPECT_TRUE(prompt_.Calls().empty()); // nothing is asked or shown
}

} // namespace
} // namespace mirel::test
