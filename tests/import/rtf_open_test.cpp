// Opening RTF, Word, ODT and WPS files through the one open path: the
// document replaces the open one only when the import succeeds.
#include "import/rtf/rtf_import.h"
#include "persist/document_source.h"
#include "persist/io_fixture.h"
#include "persist/remote/word_to_rtf.h"
#include "platform/gbk.h"
#include "text/text_flow.h"

#include <chrono>
#include <sys/stat.h>

namespace mirel::test {
namespace {

namespace fs = std::filesystem;

// The importer is installed before each test and cleared after it, so every test starts without
// one left over.
class RtfOpenTest : public DocumentIoTest {
protected:
    void SetUp() override
    {
        DocumentIoTest::SetUp();
        rtf::InstallRtfImporter();
    }
    void TearDown() override
    {
        SetRtfImporter(nullptr);
        DocumentIoTest::TearDown();
    }
    std::string BodyText()
    {
        TextFlow flow(*doc_.GetWorkForm(0));
        std::string cells = flow.Cells(0, flow.Length());
        std::string gbk;
        // Flow text comes as two-byte cells. A nonzero second byte marks a GBK pair. Otherwise the
        // first byte is one character, and '\r' becomes '\n'. The `i + 1` bound drops a dangling
        // odd byte.
        for (std::size_t i = 0; i + 1 < cells.size(); i += 2)
            gbk += cells[i + 1] ? cells.substr(i, 2) : (cells[i] == '\r' ? std::string("\n") : cells.substr(i, 1));
        return GbkToUtf8(gbk).text;
    }
    // A stand-in "soffice" running `body` (a shell script).
    void InstallStandIn(const std::string& body)
    {
        fs::create_directories(dir_ / "bin");
        const fs::path program = dir_ / "bin" / "soffice";
        Write(program.string(), "#!/bin/sh\n" + body);
        ::chmod(program.c_str(), 0755);
        files_.Settings().word.searchPath = std::vector<fs::path> { dir_ / "bin" };
    }
};

TEST_F(RtfOpenTest, AnRtfFileBecomesTheDocument)
{
    Write(Path("letter.rtf"), "{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4\\par second}");
    ASSERT_TRUE(files_.OpenFile(Path("letter.rtf"))) << LastMessage();
    EXPECT_EQ(BodyText(), "中文\nsecond");
    EXPECT_EQ(doc_.GetPathName(), Path("letter.rtf"));
    EXPECT_FALSE(doc_.IsModified());
    EXPECT_EQ(doc_.isTempCopy, 1);
    EXPECT_EQ(doc_.GetWorkForm(0)->PageCount(), 1);
}

TEST_F(RtfOpenTest, AFailedImportLeavesTheOpenDocumentAsItWas)
{
    Write(Path("broken.rtf"), "this is not rich text");
    const Snapshot before = Take();
    // Comparing snapshots before and after shows that a refused import changes nothing in the open
    // document.
    EXPECT_FALSE(files_.OpenFile(Path("broken.rtf")));
    EXPECT_EQ(LastMessage(), "打开文档失败。");
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(doc_.GetWorkForm(0)->name, "mine");
}

TEST_F(RtfOpenTest, CharactersGbkCannotHoldAreReported)
{
    Write(Path("thai.rtf"), "{\\rtf1 a\\u3585?\\u3586?b}");
    ASSERT_TRUE(files_.OpenFile(Path("thai.rtf")));
    // Each of the two characters with no GBK form shows as '?', and the message reports a count of
    // 2.
    EXPECT_EQ(BodyText(), "a??b");
    EXPECT_EQ(LastMessage(), rtf::LostCharactersMessage(2));
}

TEST_F(RtfOpenTest, OtherSuitesFilesGoThroughTheConversion)
{
    for (const char* name : { "a.docx", "b.ODT", "c.wps", "d.doc" })
        EXPECT_EQ(KindOfFileName(name), DocumentKind::Word) << name;
    // The stand-in "converts" by copying; it is handed the copy with the
    // file's own extension.
    InstallStandIn("while [ $# -gt 1 ]; do\n"
                   "  if [ \"$1\" = --outdir ]; then out=\"$2\"; fi\n"
                   "  shift\n"
                   "done\n"
                   "echo \"$1\" > \""
        + (dir_ / "given").string()
        + "\"\n"
          "base=$(basename \"$1\"); cat \"$1\" > \"$out/${base%.*}.rtf\"\n");
    Write(Path("report.docx"), "{\\rtf1 from docx}");
    ASSERT_TRUE(files_.OpenFile(Path("report.docx"))) << LastMessage();
    EXPECT_EQ(BodyText(), "from docx");
    // `echo` ends "given" with a newline, which is cut off before the extension is taken.
    EXPECT_EQ(
        fs::path(Read((dir_ / "given").string()).substr(0, Read((dir_ / "given").string()).size() - 1)).extension(),
        ".docx");
    EXPECT_EQ(doc_.GetPathName(), Path("report.docx"));
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(RtfOpenTest, AConverterThatHangsIsKilledAndLeavesNothing)
{
    InstallStandIn("sleep 60\n");
    // The 1500 ms limit must end the 60-second sleep; the 30-second bound below shows it did.
    files_.Settings().word.timeout = std::chrono::milliseconds(1500);
    Write(Path("slow.odt"), "whatever");
    const Snapshot before = Take();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(files_.OpenFile(Path("slow.odt")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(LastMessage(), "Word文件转换失败！");
    EXPECT_EQ(Take(), before);
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(RtfOpenTest, AConversionThatGivesBrokenRtfLeavesTheDocument)
{
    InstallStandIn("while [ $# -gt 1 ]; do\n"
                   "  if [ \"$1\" = --outdir ]; then out=\"$2\"; fi\n"
                   "  shift\n"
                   "done\n"
                   "base=$(basename \"$1\"); echo garbage > \"$out/${base%.*}.rtf\"\n");
    Write(Path("odd.wps"), "whatever");
    const Snapshot before = Take();
    EXPECT_FALSE(files_.OpenFile(Path("odd.wps")));
    EXPECT_EQ(LastMessage(), "打开文档失败。");
    EXPECT_EQ(Take(), before);
    EXPECT_TRUE(TempLeftovers().empty());
}

TEST_F(RtfOpenTest, WithoutLibreOfficeTheMessageNamesThePackage)
{
    // An empty search path finds no converter, and the message must then name the package to
    // install.
    files_.Settings().word.searchPath = std::vector<fs::path> {};
    Write(Path("letter.docx"), "whatever");
    const Snapshot before = Take();
    EXPECT_FALSE(files_.OpenFile(Path("letter.docx")));
    EXPECT_NE(LastMessage().find("libreoffice-writer-nogui"), std::string::npos);
    EXPECT_EQ(Take(), before);
}

} // namespace
} // namespace mirel::test
