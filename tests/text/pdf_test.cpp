// End to end: Chinese and Latin body text in two columns over several pages
// is laid out with the installed fonts, written to PDF, and pdftotext gives
// the text back in reading order. One page is also rendered to PNG.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/document_source.h"
#include "platform/progress.h"
#include "render/page_renderer.h"
#include "surface/gui_app.h"
#include "text_support.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

using namespace mirel;
using mirel::test::Cells;

namespace {

// Text compared without white space, character for character: every
// character drawn must come back as itself (Chinese fonts draw 文 and the
// radical ⽂ with one glyph, and the PDF must still say 文).
std::string Comparable(const std::string& utf8)
{
    QString text = QString::fromUtf8(utf8);
    text.remove(QRegularExpression("\\s"));
    return text.toStdString();
}

// The text pdftotext finds in a PDF, as UTF-8; empty when it cannot run.
std::string PdfText(const std::filesystem::path& pdf)
{
    QProcess proc;
    proc.start(
        QStandardPaths::findExecutable("pdftotext"), { "-enc", "UTF-8", QString::fromStdString(pdf.string()), "-" });
    if (!proc.waitForFinished(120000) || proc.exitCode() != 0)
        return {};
    return proc.readAllStandardOutput().toStdString();
}

// Where two texts part, for a failure message.
std::string WhereTheyPart(const std::string& got, const std::string& want)
{
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    at = at > 30 ? at - 30 : 0;
    return "near byte " + std::to_string(at) + "\n got: " + got.substr(at, 120) + "\nwant: " + want.substr(at, 120);
}

// The 3,755 characters of GB 2312's first level (rows 0xB0 … 0xD7), from
// the code table through iconv.
std::string Gb2312LevelOne()
{
    std::string gbk;
    for (int lead = 0xB0; lead <= 0xD7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
            if (lead != 0xD7 || trail <= 0xF9) // row 55 ends at 0xF9
                gbk += { static_cast<char>(lead), static_cast<char>(trail) };
    return gbk;
}

// A paragraph of mixed text, different each time.
std::string Paragraph(int i)
{
    static const char* const kPieces[] = {
        "岚舟文字排版测试，",
        "中文段落与",
        "Latin words ",
        "在两栏之间流动。",
        "第",
        "部分的文字",
        "reading order ",
        "必须保持正确；",
        "公文格式",
        "and justification ",
        "均匀分布。",
    };
    std::string out;
    for (int k = 0; k < 9 + i % 5; ++k)
        out += kPieces[(i * 3 + k) % 11];
    return out + std::to_string(i) + "。";
}

} // namespace

TEST(PdfOutput, TwoColumnsOverSeveralPagesReadBackInOrder)
{
    test::ensureGuiApp();
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    wf.columnCount = 2;
    wf.GetPage(0)->LayoutColumns(nullptr);
    CTextObj& body = *wf.GetPage(0)->TextColumn(0);
    // pdftotext keeps rows together as one block only while they are less
    // than 1.5 em apart: a line space of 1 mm (rows 4.7 mm apart).
    ParagraphAttributes para;
    para.firstLineIndent = 2;
    para.lineSpace = 10;
    body.GetRow(0)->SetParagraph(para);
    std::string expected;
    TextPosition at;
    for (int i = 0; i < 60; ++i) {
        const std::string text = Paragraph(i);
        if (i)
            at = InsertCells(body, at, Cells("\r"), {});
        at = InsertCells(body, at, Cells(text), {});
        expected += test::Gbk(text);
    }
    LayoutPendingText(doc);
    ASSERT_GE(wf.PageCount(), 3) << "the text should need several pages";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path pdf = (dir.path() + "/flow.pdf").toStdString();
    std::string error;
    ASSERT_TRUE(WriteDocumentPdf(doc, pdf, &error)) << error;

    QProcess info;
    info.start(QStandardPaths::findExecutable("pdfinfo"), { QString::fromStdString(pdf.string()) });
    if (info.waitForFinished(30000)) {
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(out.contains(QRegularExpression("Pages:\\s+" + QString::number(wf.PageCount()) + "\\n")))
            << out.toStdString();
    }

    const std::string text = PdfText(pdf);
    ASSERT_FALSE(text.empty());
    const std::string got = Comparable(text);
    const std::string want = Comparable(GbkToUtf8(expected).text);
    if (got != want) {
        // Written out for a look; the assertion shows where they part.
        std::filesystem::copy_file(
            pdf, std::string(MIREL_BINARY_DIR) + "/text-flow.pdf", std::filesystem::copy_options::overwrite_existing);
        size_t at = 0;
        while (at < got.size() && at < want.size() && got[at] == want[at])
            ++at;
        at = at > 60 ? at - 60 : 0;
        FAIL() << "extracted text differs near byte " << at << "\n got: " << got.substr(at, 240)
               << "\nwant: " << want.substr(at, 240);
    }

    // A page as an image, kept in the build folder to be looked at.
    const QImage image = RenderPageImage(wf, 1, 100);
    ASSERT_FALSE(image.isNull());
    image.save(QString(MIREL_BINARY_DIR) + "/text-flow-page2.png");
}

TEST(PdfOutput, ReportsFailuresAndWritesEmptyDocuments)
{
    test::ensureGuiApp();
    CMirelData doc;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::string error;
    EXPECT_FALSE(WriteDocumentPdf(doc, (dir.path() + "/missing/folder/x.pdf").toStdString(), &error));
    EXPECT_FALSE(error.empty());

    const std::filesystem::path target = (dir.path() + "/doc.pdf").toStdString();
    ASSERT_TRUE(WriteDocumentPdf(doc, target, &error)) << error;
    EXPECT_GT(std::filesystem::file_size(target), 100u);
}

// An export of many pages shows how far it is; stopped part way it leaves
// the file that was there untouched.
TEST(PdfOutput, LongExportShowsProgressAndCanBeStopped)
{
    test::ensureGuiApp();
    CMirelData doc;
    CTextObj& body = *doc.GetWorkForm(0)->GetPage(0)->TextColumn(0);
    TextPosition at;
    for (int i = 0; i < 400; ++i)
        at = InsertCells(body, at, Cells(i ? "\r" + Paragraph(i) : Paragraph(i)), {});
    LayoutPendingText(doc);
    const int pages = doc.GetWorkForm(0)->PageCount();
    ASSERT_GE(pages, 6);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path target = (dir.path() + "/doc.pdf").toStdString();
    {
        std::ofstream(target) << "the earlier export";
    }

    ScriptedProgress progress;
    ScopedProgress scope(progress);
    progress.CancelAtUpdate(5);
    std::string error;
    EXPECT_FALSE(WriteDocumentPdf(doc, target, &error));
    EXPECT_EQ(error, kExportCancelled);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the earlier export");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    ASSERT_EQ(progress.Operations().size(), 1u);
    EXPECT_EQ(progress.Operations()[0].total, static_cast<uint64_t>(pages));
    EXPECT_TRUE(progress.Operations()[0].cancellable);
    EXPECT_TRUE(progress.Operations()[0].ended);

    ASSERT_TRUE(WriteDocumentPdf(doc, target, &error)) << error;
    EXPECT_EQ(progress.Operations()[1].updates, static_cast<uint64_t>(pages));
}

TEST(PdfOutput, GivesBackEveryCharacterOfGb2312LevelOneInEveryChineseFace)
{
    test::ensureGuiApp();
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const std::string level1 = Gb2312LevelOne();
    ASSERT_EQ(level1.size(), 3755u * 2);
    const std::string want = GbkToUtf8(level1).text;
    ASSERT_EQ(QString::fromUtf8(want).size(), 3755);

    for (const char* face : { "宋体", "黑体", "楷体_GB2312", "仿宋_GB2312" }) {
        CMirelData doc;
        CTextObj& body = *doc.GetWorkForm(0)->GetPage(0)->TextColumn(0);
        SentenceAttributes a;
        a.faceName = test::Gbk(face);
        InsertCells(body, {}, ToCells(level1, false), a);
        LayoutPendingText(doc);

        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::filesystem::path pdf = (dir.path() + "/level1.pdf").toStdString();
        std::string error;
        ASSERT_TRUE(WriteDocumentPdf(doc, pdf, &error)) << error;
        const std::string got = Comparable(PdfText(pdf));
        EXPECT_EQ(got, want) << face << ": " << WhereTheyPart(got, want);
    }
}

TEST(PdfOutput, SampleDocumentTextComesBackExactly)
{
    test::ensureGuiApp();
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    LoadedDocument loaded = LoadDocumentFile(std::string(MIREL_SOURCE_DIR) + "/samples/welcome.qwd", {});
    ASSERT_TRUE(loaded.document) << loaded.error;
    CMirelData& doc = *loaded.document;
    std::string cells;
    for (int w = 0; w < doc.WorkFormCount(); ++w) {
        const CWorkForm& wf = *doc.GetWorkForm(w);
        for (int p = 0; p < wf.PageCount(); ++p)
            for (const auto& column : wf.GetPage(p)->TextColumns())
                cells += GetAllCells(*column);
    }
    std::string want;
    for (size_t i = 0; i + 1 < cells.size(); i += 2)
        if (cells[i] != '\r')
            want += cells.substr(i, 2);
    want = Comparable(GbkToUtf8(FromCells(want, false)).text);
    ASSERT_GT(want.size(), 100u);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path pdf = (dir.path() + "/welcome.pdf").toStdString();
    std::string error;
    ASSERT_TRUE(WriteDocumentPdf(doc, pdf, &error)) << error;
    const std::string got = Comparable(PdfText(pdf));
    EXPECT_EQ(got, want) << WhereTheyPart(got, want);
}
