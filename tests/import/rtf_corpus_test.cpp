// Documents LibreOffice writes at test time (make_rtf_corpus.sh), opened as
// RTF, DOC, DOCX and ODT: the text LibreOffice itself reads from them is
// there (at least 99 % of its characters, in order), with the tables, cells,
// pictures and faces. Skipped where LibreOffice is not installed.
#include "persist/document_source.h"
#include "persist/remote/word_to_rtf.h"
#include "rtf_support.h"

#include <QString>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <unistd.h>

namespace mirel::test {
namespace {

namespace fs = std::filesystem;

// Characters other than white space, as code points.
std::u32string Letters(const std::string& utf8)
{
    std::u32string out;
    for (char32_t c : QString::fromStdString(utf8).toStdU32String())
        if (!QChar::isSpace(c) && c != 0xFEFF)
            out.push_back(c);
    return out;
}

// Share of `expected` found in `got` in order (longest common subsequence).
double Recovered(const std::u32string& expected, const std::u32string& got)
{
    if (expected.empty())
        return 1.0;
    std::vector<int> prev(got.size() + 1, 0), cur(got.size() + 1, 0);
    for (char32_t e : expected) {
        for (std::size_t j = 1; j <= got.size(); ++j)
            cur[j] = e == got[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
        std::swap(prev, cur);
    }
    return static_cast<double>(prev[got.size()]) / static_cast<double>(expected.size());
}

struct CorpusDocument {
    const char* name;
    int tables;
    int cells;
    int pictures;
};

const CorpusDocument kDocuments[] = {
    { "notice", 0, 0, 0 },
    { "report", 2, 56, 0 },
    { "form", 1, 19, 0 },
    { "pictures", 0, 0, 2 },
};

const char* const kKinds[] = { "rtf", "doc", "docx", "odt" };

// The corpus is made once for the build tree (each test runs in a process
// of its own): the first test makes it under a lock, the others find it.
class RtfCorpus : public ::testing::TestWithParam<std::tuple<CorpusDocument, const char*>> {
protected:
    static void SetUpTestSuite()
    {
        if (FindOfficeProgram().empty())
            return;
        const fs::path root = fs::path(MIREL_BINARY_DIR) / "test-data";
        fs::create_directories(root);
        dir_ = root / "rtf-corpus";
        const fs::path stamp = dir_ / "made";
        const int lock = ::open((root / "rtf-corpus.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        ASSERT_GE(lock, 0);
        ::flock(lock, LOCK_EX);
        std::error_code ec;
        const bool fresh
            = fs::exists(stamp, ec) && fs::last_write_time(stamp, ec) >= fs::last_write_time(RTF_CORPUS_SCRIPT, ec);
        if (!fresh) {
            fs::remove_all(dir_, ec);
            const std::string command = std::string("bash '") + RTF_CORPUS_SCRIPT + "' '" + dir_.string() + "'";
            if (std::system(command.c_str()) == 0)
                std::ofstream(stamp) << "made\n";
        }
        made_ = fs::exists(stamp, ec);
        ::flock(lock, LOCK_UN);
        ::close(lock);
    }
    static fs::path dir_;
    static bool made_;
};

fs::path RtfCorpus::dir_;
bool RtfCorpus::made_ = false;

TEST_P(RtfCorpus, OpensWithItsTextTablesAndPictures)
{
    if (dir_.empty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the corpus cannot be made";
    ASSERT_TRUE(made_) << "make_rtf_corpus.sh failed";
    const auto& [doc, kind] = GetParam();
    rtf::InstallRtfImporter();
    const fs::path file = dir_ / (std::string(doc.name) + "." + kind);
    LoadedDocument loaded = LoadDocumentFile(file.string());
    SetRtfImporter(nullptr);
    ASSERT_TRUE(loaded.document) << loaded.error;
    Imported in;
    in.doc = std::move(loaded.document);

    std::ifstream expectedFile(dir_ / (std::string(doc.name) + ".expected.txt"), std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(expectedFile)), {});
    ASSERT_FALSE(expected.empty());
    const double share = Recovered(Letters(expected), Letters(in.PlainText()));
    EXPECT_GE(share, 0.99) << in.PlainText();

    const auto tables = in.Tables();
    EXPECT_EQ(static_cast<int>(tables.size()), doc.tables);
    int cells = 0;
    for (const CTableFrame* t : tables)
        cells += t->CellCount();
    EXPECT_EQ(cells, doc.cells);
    EXPECT_EQ(in.Pictures(), doc.pictures);
    if (std::string_view(doc.name) == "notice") {
        const FlowRun title = in.RunWith("岚州市人民政府办公室文件");
        EXPECT_EQ(GbkToUtf8(title.attrs.faceName).text, "方正小标宋简体");
        EXPECT_EQ(title.attrs.color, 0x0000FFu);
        EXPECT_EQ(title.attrs.sizeCode, 22);
        EXPECT_EQ(title.para.alignment, 1);
        const FlowRun body = in.RunWith("各区县人民政府");
        EXPECT_EQ(GbkToUtf8(body.attrs.faceName).text, "仿宋_GB2312");
        EXPECT_EQ(body.attrs.sizeCode, 16);
        EXPECT_EQ(in.RunWith("2026年12月14日").para.alignment, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(LibreOffice, RtfCorpus,
    ::testing::Combine(::testing::ValuesIn(kDocuments), ::testing::ValuesIn(kKinds)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param); });

} // namespace
} // namespace mirel::test
