// The headless command line, run as the real program: new documents,
// conversion to qwd and png, the structure dump, and files that fail.
#include "graphics/rectangle.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "support/crafted_documents.h"
#include "support/shell_run.h"
#include "support/silent_server.h"

#include <QImage>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using RunResult = mirel::test::ShellResult;

// Runs lanzhou with the arguments (arguments are quoted for the shell by
// single quotes, and test paths hold none).
RunResult Lanzhou(const std::vector<std::string>& args)
{
    std::string cmd = std::string("'") + LANZHOU_BINARY + "'";
    for (const std::string& a : args)
        cmd += " '" + a + "'";
    return mirel::test::RunShell(cmd);
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path()
            / ("mirel-cli-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

} // namespace

TEST_F(CommandLine, NewDocumentDumpsItsStructure)
{
    ASSERT_EQ(Lanzhou({ "--new", P("a.qwd") }).exitCode, 0);
    const RunResult dump = Lanzhou({ "--dump", P("a.qwd") });
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_NE(dump.out.find("workform \"工作表1\" id=0xe900 page=2100x2970"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("page 0 columns=1 objects=0"), std::string::npos);
    EXPECT_NE(dump.out.find("CTextObj (200,200,1900,2770) flow=0"), std::string::npos);
}

TEST_F(CommandLine, ConvertsEveryFileAndReportsTheOnesThatFail)
{
    ASSERT_EQ(Lanzhou({ "--new", P("good.qwd") }).exitCode, 0);
    std::ofstream(P("bad.qwd"), std::ios::binary) << std::string("\x01\x00\x03xyz", 6);

    // A missing output folder is made.
    const RunResult png = Lanzhou({ "--convert-to", "png", "--outdir", P("out/pages"), P("bad.qwd"), P("good.qwd") });
    EXPECT_EQ(png.exitCode, 1);
    EXPECT_NE(png.out.find("bad.qwd: 非预期的文件格式。"), std::string::npos) << png.out;
    const QImage page(QString::fromStdString(P("out/pages/good-1.png")));
    ASSERT_FALSE(page.isNull());
    // A4 at 150 dpi, without a shadow.
    EXPECT_EQ(page.width(), 1240);
    EXPECT_EQ(page.height(), 1754);
    EXPECT_EQ(page.pixelColor(600, 800), QColor(Qt::white));

    const RunResult qwd = Lanzhou({ "--convert-to", "qwd", "--outdir", P("out"), P("good.qwd") });
    EXPECT_EQ(qwd.exitCode, 0) << qwd.out;
    std::ifstream a(P("good.qwd"), std::ios::binary), b(P("out/good.qwd"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));

    // An output folder that cannot be made (a file stands in its path).
    const RunResult blocked = Lanzhou({ "--convert-to", "pdf", "--outdir", P("good.qwd/x"), P("good.qwd") });
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_NE(blocked.out.find("good.qwd/x"), std::string::npos) << blocked.out;
}

TEST_F(CommandLine, UsageErrors)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        { { "--convert-to" }, 2 },
        { { "--convert-to", "odt", "x.qwd" }, 2 },
        { { "--dump" }, 2 },
        { { "--bogus", "x" }, 2 },
        { { "--help" }, 0 },
        { { "--dump", "/no/such/file.qwd" }, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lanzhou(c.args).exitCode, c.exitCode) << c.args[0];
}

// A document with a file password opens headless when the password is
// given on the command line or on standard input, and says why otherwise.
TEST_F(CommandLine, PasswordFromTheCommandLineOrStandardInput)
{
    CMirelData doc;
    doc.filePassword = "s3cret";
    ASSERT_TRUE(mirel::SaveNativeFile(P("locked.qwd"), doc).ok());

    const RunResult none = Lanzhou({ "--dump", P("locked.qwd") });
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.out.find("locked.qwd: 文档设有密码，需要给出密码才能打开。"), std::string::npos) << none.out;

    const RunResult wrong = Lanzhou({ "--password", "guess", "--dump", P("locked.qwd") });
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.out.find("locked.qwd: 密码错误!"), std::string::npos) << wrong.out;

    const RunResult right
        = Lanzhou({ "--password", "s3cret", "--convert-to", "qwd", "--outdir", P("out"), P("locked.qwd") });
    EXPECT_EQ(right.exitCode, 0) << right.out;

    // From standard input (the first line; no shell quoting of the secret).
    const std::string cmd = std::string("printf 's3cret\\nrest\\n' | '") + LANZHOU_BINARY + "' --password - --dump '"
        + P("locked.qwd") + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// A server that takes the connection and never answers: the converter
// gives up on its own within a minute and says so.
TEST_F(CommandLine, SilentServerIsGivenUp)
{
    const mirel::test::SilentServer server;
    ASSERT_TRUE(server.ok());
    const std::string url = server.Url("/report.qwd");

    const auto start = std::chrono::steady_clock::now();
    const RunResult run = Lanzhou({ "--convert-to", "pdf", "--outdir", P("out"), url });
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find(url + ": 服务器没有应答，已停止等待。"), std::string::npos) << run.out;
    EXPECT_LT(seconds.count(), 60);
    std::printf("gave up after %lld s\n", static_cast<long long>(seconds.count()));
}

// A converter killed during a download leaves its private folder; the next
// start of the program removes it.
TEST_F(CommandLine, DownloadFolderOfAKilledRunGoesAtTheNextStart)
{
    const mirel::test::SilentServer server;
    ASSERT_TRUE(server.ok());
    const std::string url = server.Url("/report.qwd");
    fs::create_directories(P("tmp"));
    auto folders = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(P("tmp")))
            n += e.path().filename().string().rfind("mirel-", 0) == 0;
        return n;
    };

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("TMPDIR", P("tmp").c_str(), 1);
        ::execl(LANZHOU_BINARY, LANZHOU_BINARY, "--convert-to", "pdf", "--outdir", P("out").c_str(), url.c_str(),
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 100 && folders() == 0; ++i)
        ::usleep(50000);
    EXPECT_EQ(folders(), 1);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(folders(), 1) << "the killed run could not clean up";

    ::setenv("TMPDIR", P("tmp").c_str(), 1);
    EXPECT_EQ(Lanzhou({ "--help" }).exitCode, 0);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(folders(), 0);
}

// The crafted file that once made the reader touch freed memory is refused
// by the dump and the converter alike.
TEST_F(CommandLine, CraftedFileIsRefused)
{
    std::ofstream(P("crafted.qwd"), std::ios::binary) << mirel::test::ReplacedInlineObjectDocument();
    for (const std::vector<std::string>& args : { std::vector<std::string> { "--dump", P("crafted.qwd") },
             std::vector<std::string> { "--convert-to", "pdf", "--outdir", P("out"), P("crafted.qwd") } }) {
        const RunResult run = Lanzhou(args);
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_NE(run.out.find("crafted.qwd: 非预期的文件格式。"), std::string::npos) << run.out;
    }
}

TEST_F(CommandLine, ConvertsToTheShownTextAsUtf8)
{
    // A GBK text file, as Chinese Windows programs write them.
    const std::string gbk = "\xB5\xDA\xD2\xBB\xB6\xCE\r\n\xB5\xDA\xB6\xFE\xB6\xCE ABC\r\n"; // 第一段 / 第二段 ABC
    {
        std::ofstream f(P("文本.txt"), std::ios::binary);
        f << gbk;
    }
    RunResult run = Lanzhou({ "--convert-to", "txt", "--outdir", P("out"), P("文本.txt") });
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::ifstream in(P("out/文本.txt"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "第一段\n第二段 ABC\n");

    // Through the native file too: the text a document holds.
    ASSERT_EQ(Lanzhou({ "--convert-to", "qwd", "--outdir", P("out"), P("文本.txt") }).exitCode, 0);
    run = Lanzhou({ "--convert-to", "txt", "--outdir", P("back"), P("out/文本.qwd") });
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::ifstream again(P("back/文本.txt"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), text);
}

TEST_F(CommandLine, MirrorPrintsPagesAsMirroredPictures)
{
    // A black block at the left edge of the page.
    {
        CMirelData doc;
        auto block = std::make_unique<CRectangle>();
        block->SetRect({ 0, 1000, 500, 2000 });
        block->SetNoFill(nullptr, 0);
        block->SetFillColor(nullptr, 0x000000);
        doc.GetWorkForm(0)->GetPage(0)->AddObject(std::move(block));
        ASSERT_TRUE(mirel::SaveNativeFile(P("left.qwd"), doc).ok());
    }
    struct Case {
        std::vector<std::string> options;
        bool blockOnTheRight;
    };
    const Case cases[] = { { {}, false }, { { "--mirror" }, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockOnTheRight);
        fs::remove_all(dir_ / "out");
        std::vector<std::string> args = { "--convert-to", "png", "--outdir", P("out") };
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(P("left.qwd"));
        const RunResult run = Lanzhou(args);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const QImage page(QString::fromStdString(P("out/left-1.png")));
        ASSERT_FALSE(page.isNull());
        const int y = page.height() / 2;
        const bool left = qGray(page.pixel(page.width() / 20, y)) < 64;
        const bool right = qGray(page.pixel(page.width() - 1 - page.width() / 20, y)) < 64;
        EXPECT_EQ(left, !c.blockOnTheRight);
        EXPECT_EQ(right, c.blockOnTheRight);
    }
}
