// Documents saved as .docx by the real program and read back by real
// consumers: LibreOffice gives the same text and the same number of pages
// as our own PDF export, python-docx the same tables and cells.
#include "docx_documents.h"
#include "persist/native_file.h"
#include "support/scratch_dir.h"
#include "table/table_text.h"

#include <array>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <set>
#include <sys/wait.h>

using namespace mirel;
using namespace mirel::test;
namespace fs = std::filesystem;

namespace {

struct Ran {
    int exitCode = -1;
    std::string out;
};

// Runs a program through popen; arguments are single-quoted and test paths hold no quotes.
Ran Execute(const std::vector<std::string>& argv)
{
    std::string cmd;
    for (const std::string& a : argv)
        cmd += "'" + a + "' ";
    cmd += "2>&1";
    Ran run;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0)
        run.out.append(buf.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

int PdfPages(const std::string& pdf)
{
    const Ran info = Execute({ "pdfinfo", pdf });
    const size_t at = info.out.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.out.c_str() + at + 6);
}

// The characters of a text without any white space, as UTF-32.
std::u32string Visible(const std::string& utf8)
{
    std::u32string out;
    for (const char32_t c : QString::fromStdString(utf8).toStdU32String())
        if (!QChar::isSpace(c) && c != 0xFEFF)
            out.push_back(c);
    return out;
}

// How much of `ours` the other text holds in order (longest common subsequence).
double Kept(const std::u32string& ours, const std::u32string& theirs)
{
    if (ours.empty())
        return 1.0;
    std::vector<int> prev(theirs.size() + 1, 0), cur(theirs.size() + 1, 0);
    for (size_t i = 1; i <= ours.size(); ++i) {
        for (size_t j = 1; j <= theirs.size(); ++j)
            cur[j] = ours[i - 1] == theirs[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
        std::swap(prev, cur);
    }
    return double(prev[theirs.size()]) / double(ours.size());
}

// Our cells, each once, in reading order, as python-docx prints them.
std::string OurTables(CMirelData& doc)
{
    std::string out;
    int n = 0;
    const CWorkForm& wf = *doc.GetWorkForm(0);
    for (int p = 0; p < wf.PageCount(); ++p) {
        std::vector<const CTableFrame*> tables;
        for (const auto& obj : wf.GetPage(p)->Objects())
            if (const auto* t = DynamicCast<CTableFrame>(obj.get()))
                tables.push_back(t);
        std::stable_sort(tables.begin(), tables.end(),
            [](const CTableFrame* a, const CTableFrame* b) { return a->GetRect().top < b->GetRect().top; });
        for (const CTableFrame* t : tables) {
            out += "TABLE " + std::to_string(++n) + "\n";
            for (int r = 0; r < t->RowCount(); ++r)
                for (int c = 0; c < t->ColumnCount(); ++c)
                    if (const CTableCell* cell = t->CellAt(r, c)) {
                        std::string text = GbkToUtf8(cell->PlainText()).text;
                        for (size_t k; (k = text.find("\r\n")) != std::string::npos;)
                            text.replace(k, 2, " / ");
                        if (!text.empty())
                            out += text + "\n";
                    }
        }
    }
    return out;
}

// Chinese face names as our font mapper draws them (surface/font_mapper.cpp).
std::string FontConfig()
{
    std::string conf = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                       "<include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                       "<dir>/usr/local/share/lanzhou/fonts</dir>\n";
    const std::pair<const char*, const char*> faces[]
        = { { "宋体", "Noto Serif CJK SC" }, { "黑体", "Noto Sans CJK SC" }, { "楷体", "FandolKai" },
              { "楷体_GB2312", "FandolKai" }, { "仿宋", "FandolFang" }, { "仿宋_GB2312", "FandolFang" } };
    for (const auto& [name, font] : faces)
        conf += std::string("<alias binding=\"same\"><family>") + name + "</family><prefer><family>" + font
            + "</family></prefer></alias>\n";
    return conf + "</fontconfig>\n";
}

bool Available(const char* program)
{
    return Execute({ "sh", "-c", std::string("command -v ") + program }).exitCode == 0;
}

class DocxRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Available("soffice") || !Available("pdfinfo"))
            GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    }
};

} // namespace

TEST_F(DocxRoundTrip, LibreOfficeAndPythonDocxReadWhatWeSaved)
{
    ScratchDir dir("docx-roundtrip");
    const std::vector<std::pair<std::string, std::function<std::unique_ptr<CMirelData>()>>> docs { { "notice",
                                                                                                       NoticeDocument },
        { "report", ReportDocument }, { "form", FormDocument }, { "pictures", PictureDocument } };
    std::map<std::string, std::string> tables;
    std::vector<std::string> docxFiles;
    for (const auto& [name, make] : docs) {
        auto doc = make();
        tables[name] = OurTables(*doc);
        ASSERT_TRUE(SaveNativeFile(dir.P(name + ".qwd"), *doc).ok());
        for (const char* format : { "docx", "pdf", "txt" }) {
            const Ran run
                = Execute({ LANZHOU_BINARY, "--convert-to", format, "--outdir", dir.P("ours"), dir.P(name + ".qwd") });
            ASSERT_EQ(run.exitCode, 0) << run.out;
        }
        docxFiles.push_back(dir.P("ours/" + name + ".docx"));
    }
    // One LibreOffice run for each target format, with a private profile
    // and the faces a Chinese office machine has under the names documents
    // use: here the fonts our own drawing maps those names to.
    const std::string profile = "-env:UserInstallation=file://" + dir.P("lo-profile");
    ScratchDir::Write(dir.P("fonts.conf"), FontConfig());
    for (const char* format : { "pdf", "txt:Text (encoded):UTF8" }) {
        std::vector<std::string> argv { "env", "FONTCONFIG_FILE=" + dir.P("fonts.conf"), "soffice", profile,
            "--headless", "--convert-to", format, "--outdir", dir.P("lo") };
        argv.insert(argv.end(), docxFiles.begin(), docxFiles.end());
        const Ran run = Execute(argv);
        ASSERT_EQ(run.exitCode, 0) << run.out;
    }
    for (const auto& [name, make] : docs) {
        SCOPED_TRACE(name);
        const std::u32string ours = Visible(ScratchDir::Read(dir.P("ours/" + name + ".txt")));
        const std::u32string theirs = Visible(ScratchDir::Read(dir.P("lo/" + name + ".txt")));
        ASSERT_GT(ours.size(), 20u);
        const double kept = Kept(ours, theirs);
        EXPECT_GE(kept, 0.99) << QString::fromStdU32String(theirs).toStdString();
        const int ourPages = PdfPages(dir.P("ours/" + name + ".pdf"));
        std::cout << name << ": " << ours.size() << " characters, " << kept * 100
                  << " % of them in LibreOffice's text, " << ourPages << " pages" << std::endl;
        EXPECT_GT(ourPages, 0);
        EXPECT_EQ(PdfPages(dir.P("lo/" + name + ".pdf")), ourPages);
        const Ran read = Execute({ "/usr/bin/python3", MIREL_SOURCE_DIR "/tests/export/read_docx_tables.py",
            dir.P("ours/" + name + ".docx") });
        ASSERT_EQ(read.exitCode, 0) << read.out;
        EXPECT_EQ(read.out, tables[name]);
    }
    if (const char* keep = std::getenv("DOCX_ROUNDTRIP_KEEP")) {
        // For looking at the pages side by side: the files are copied out.
        fs::create_directories(keep);
        for (const char* sub : { "ours", "lo" })
            fs::copy(dir.path() / sub, fs::path(keep) / sub,
                fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

TEST(DocxSave, AFailedSaveLeavesThePreviousFileIntact)
{
    ScratchDir dir("docx-save-fails");
    auto doc = NoticeDocument();
    ASSERT_TRUE(SaveNativeFile(dir.P("notice.qwd"), *doc).ok());
    const std::string previous = "the previous file, longer than nothing";
    ScratchDir::Write(dir.P("notice.docx"), previous);
    // Writes beyond 2 KB fail: the program is stopped in the middle of
    // writing the new package.
    const Ran run = Execute({ "bash", "-c",
        std::string("ulimit -f 2; exec '") + LANZHOU_BINARY + "' --convert-to docx '" + dir.P("notice.qwd") + "'" });
    EXPECT_NE(run.exitCode, 0) << run.out;
    EXPECT_EQ(ScratchDir::Read(dir.P("notice.docx")), previous);
    bool begun = false; // the stopped save had begun its temporary beside the file
    for (const auto& e : fs::directory_iterator(dir.path()))
        begun = begun || e.path().filename().string().starts_with(".notice.docx.~lz-");
    EXPECT_TRUE(begun);
    // Without the limit the same save replaces it with a package, and the
    // half-written temporary of the stopped save is gone.
    ASSERT_EQ(Execute({ LANZHOU_BINARY, "--convert-to", "docx", dir.P("notice.qwd") }).exitCode, 0);
    EXPECT_EQ(ScratchDir::Read(dir.P("notice.docx")).substr(0, 2), "PK");
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string> { "notice.docx", "notice.qwd" }));
}
