// An official document as offices lay it out: the issuer in red over a red
// rule in the header, body text over several pages and "— n —" page
// numbers at the bottom, odd pages on the right and even pages on the
// left. Drawn to PNG (kept in the build folder to be looked at) and to PDF,
// whose page numbers pdftotext reads back page by page.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "render/page_renderer.h"
#include "surface/gui_app.h"
#include "text/head_foot.h"
#include "text/text_frame.h"
#include "text_support.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirel;
using mirel::test::Cells;

namespace {

constexpr uint32_t kRed = 0x0000FF; // COLORREF

void Build(CMirelData& doc)
{
    CWorkForm& wf = *doc.GetWorkForm(0);
    wf.marginTop = 370;
    wf.headMargin = 300;
    wf.GetPage(0)->LayoutColumns(nullptr);

    CPageHeadFoot* header = InstallHeadFoot(wf, true);
    SentenceAttributes issuer;
    issuer.sizeCode = 26;
    issuer.weight = 700;
    issuer.color = kRed;
    header->ResetContent(issuer);
    ParagraphAttributes centred = header->DefaultParagraph();
    centred.alignment = 1;
    centred.lineSpace = 20;
    header->SetDefaultParagraph(centred);
    header->GetRow(0)->SetParagraph(centred);
    InsertCells(*header, {}, Cells("岚舟市人民政府文件"), issuer);
    header->SetLineColor(nullptr, kRed, 0);
    header->SetLineWidth(nullptr, 6, 0);
    header->SetNeedsLayout(true);

    CTextObj& body = *wf.GetPage(0)->TextColumn(0);
    ParagraphAttributes para;
    para.firstLineIndent = 2;
    para.lineSpace = 15;
    body.GetRow(0)->SetParagraph(para);
    SentenceAttributes text;
    text.sizeCode = 16;
    TextPosition at;
    for (int i = 0; i < 40; ++i) {
        if (i)
            at = InsertCells(body, at, Cells("\r"), text);
        at = InsertCells(body, at,
            Cells(
                "各区县人民政府，市政府各部门：为进一步做好本年度公文处理工作，现将有关事项通知如下，请认真贯彻执行。"),
            text);
    }
    wf.pageNumberFormat = 7;
    wf.pageNumberPosition = 9;
    LayoutPendingText(doc);
}

// The columns of an image that hold dark or red ink within rows [y0, y1).
std::pair<int, int> InkColumns(const QImage& image, int y0, int y1)
{
    int first = image.width(), last = -1;
    for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return { first, last };
}

TEST(OfficialDocument, RedHeaderAndAlternatingPageNumbers)
{
    test::ensureGuiApp();
    CMirelData doc;
    Build(doc);
    CWorkForm& wf = *doc.GetWorkForm(0);
    ASSERT_GE(wf.PageCount(), 3);

    constexpr int kDpi = 60;
    auto px = [&](int units) { return units * kDpi * 10 / 254 / 10; };
    QImage sheet;
    for (int p = 0; p < 2; ++p) {
        const QImage page = RenderPageImage(wf, p, kDpi);
        ASSERT_FALSE(page.isNull());
        if (sheet.isNull()) {
            sheet = QImage(page.width() * 2 + 30, page.height() + 20, QImage::Format_RGB32);
            sheet.fill(QColor(0x80, 0x80, 0x80));
        }
        QPainter(&sheet).drawImage(10 + p * (page.width() + 10), 10, page);

        // The issuer and the rule under it are red, above the head margin.
        int red = 0;
        for (int y = 0; y < px(wf.headMargin + 20); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb c = page.pixel(x, y);
                red += (qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90) ? 1 : 0;
            }
        EXPECT_GT(red, 200) << "page " << p + 1;

        // The number sits below the foot margin: right on page 1, left on 2.
        const int footY = px(wf.pageHeight - wf.footMargin);
        const auto [first, last] = InkColumns(page, footY, footY + px(300));
        ASSERT_LE(first, last) << "no page number drawn on page " << p + 1;
        if (p == 0)
            EXPECT_GT(first, page.width() / 2) << "odd page number on the right";
        else
            EXPECT_LT(last, page.width() / 2) << "even page number on the left";
    }
    sheet.save(QString(MIREL_BINARY_DIR) + "/official-document.png");

    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path pdf = (dir.path() + "/official.pdf").toStdString();
    std::string error;
    ASSERT_TRUE(WriteDocumentPdf(doc, pdf, &error)) << error;
    for (int p = 1; p <= wf.PageCount(); ++p) {
        QProcess proc;
        proc.start(pdftotext,
            { "-f", QString::number(p), "-l", QString::number(p), "-enc", "UTF-8", QString::fromStdString(pdf.string()),
                "-" });
        ASSERT_TRUE(proc.waitForFinished(60000));
        // Compared without blanks: pdftotext spaces glyphs as it sees fit.
        QString text = QString::fromUtf8(proc.readAllStandardOutput());
        text.remove(QRegularExpression("\\s"));
        EXPECT_TRUE(text.endsWith(QStringLiteral("—%1—").arg(p))) << "page " << p << ":\n" << text.toStdString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("岚舟市人民政府文件"))) << "page " << p;
    }
}

} // namespace
