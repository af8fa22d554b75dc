// A justified notice written to PDF reads back through pdftotext with no
// space that is not in the document: the rows spread their free width over
// the gaps between characters, and a reader must still see one word.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "render/page_renderer.h"
#include "surface/gui_app.h"
#include "text_support.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirel;
using mirel::test::Cells;

namespace {

// Paragraphs of a notice: Chinese with numbers, dates, a telephone number
// and Latin words, long enough that the numbers stand inside justified rows.
const char* const kNotice[] = {
    "各区县人民政府，市政府各部门：为进一步做好2026年度公文处理工作，经研究决定于2026年12月14日召开全市公文处理工作会议，"
    "现将有关事项通知如下，请认真贯彻执行。",
    "一、会议时间：2026年12月14日上午9时，会期一天，请参会人员提前15分钟到达会场签到，并将回执于12月10日前报送市政府办公室。",
    "二、联系方式：市政府办公室秘书科，联系人张明，联系电话010-12345678，传真010-87654321，电子邮箱 office@example.gov.cn，"
    "请各单位指定专人负责联络。",
    "三、参会人员：各区县政府分管负责同志，市政府各部门办公室主任，共计约120人；Word 2007 and PDF files 不再另行通知。",
};

std::string PdfText(const QString& pdf)
{
    QProcess proc;
    proc.start(QStandardPaths::findExecutable("pdftotext"), { "-enc", "UTF-8", pdf, "-" });
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0)
        return {};
    return proc.readAllStandardOutput().toStdString();
}

TEST(PdfWords, JustifiedNoticeReadsBackWithoutAddedSpaces)
{
    test::ensureGuiApp();
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    CTextObj& body = *wf.GetPage(0)->TextColumn(0);
    ParagraphAttributes para;
    para.firstLineIndent = 2;
    para.lineSpace = 10;
    para.alignment = 3; // justified
    body.GetRow(0)->SetParagraph(para);
    SentenceAttributes text;
    text.sizeCode = 16; // 三号
    std::string expected;
    TextPosition at;
    for (const char* paragraph : kNotice) {
        if (!expected.empty())
            at = InsertCells(body, at, Cells("\r"), text);
        at = InsertCells(body, at, Cells(paragraph), text);
        expected += paragraph;
    }
    LayoutPendingText(doc);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.path() + "/notice.pdf";
    std::string error;
    ASSERT_TRUE(WriteDocumentPdf(doc, pdf.toStdString(), &error)) << error;
    std::string got = PdfText(pdf);
    ASSERT_FALSE(got.empty());
    // Rows end in line breaks and the page in a form feed; nothing else may
    // come between the characters.
    std::erase_if(got, [](char c) { return c == '\n' || c == '\f'; });
    EXPECT_EQ(got, expected);
    // Kept in the build folder to be looked at.
    const QString kept = QString(MIREL_BINARY_DIR) + "/justified-notice.pdf";
    QFile::remove(kept);
    QFile::copy(pdf, kept);
}

} // namespace
