// Drawing text as glyph runs changes nothing a user sees: pages of a varied
// document render as the earlier character-by-character drawing did (kept
// here as the reference renderer), on images and on PDF pages rasterised
// with pdftoppm; and exported pages carry none of the screen's shadow and
// margin marks.
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "render/page_renderer.h"
#include "support/test_view.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"
#include "text/text_layout.h"
#include "varied_document.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace mirel;

namespace {

// The drawing of text before glyph runs: every character by its own
// QPainter::drawText at the offset layout gave.
class PerCharacterSurface : public DrawSurface {
public:
    using DrawSurface::DrawSurface;

protected:
    void renderText(const TextRun& run) override
    {
        if (!prepare())
            return;
        QPainter& p = painter();
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setBackgroundMode(Qt::TransparentMode);
        if (run.opaqueRect)
            p.fillRect(*run.opaqueRect, toQColor(run.opaqueColor));
        if (run.clipRect)
            p.setClipRect(*run.clipRect, Qt::IntersectClip);
        p.setWorldTransform(run.frame());
        if (run.background && run.width > 0)
            p.fillRect(QRectF(run.left, run.baseline - run.ascent, run.width, run.ascent + run.descent),
                toQColor(*run.background));
        p.setPen(toQColor(run.color));
        const QFont font = qtFont(*run.fontSpec);
        p.setFont(font);
        for (std::size_t i = 0; i < run.chars.size(); ++i) {
            const char32_t c = run.chars[i];
            const QString one = QString::fromUcs4(&c, 1);
            p.save();
            p.translate(run.offsets[i], run.baseline);
            p.scale(run.scaleX, 1.0);
            p.drawText(QPointF(0, 0), one);
            p.restore();
        }
        if ((run.underline || run.strikeOut) && run.width > 0) {
            const QFontMetricsF fm(font);
            const double thickness = std::max(1.0, std::round(fm.lineWidth()));
            if (run.underline)
                p.fillRect(
                    QRectF(run.left, run.baseline + std::max(1.0, std::round(fm.underlinePos())), run.width, thickness),
                    toQColor(run.color));
            if (run.strikeOut)
                p.fillRect(QRectF(run.left, run.baseline - std::round(fm.strikeOutPos()), run.width, thickness),
                    toQColor(run.color));
        }
        p.restore();
    }
};

// How far two renderings of a page are apart: the mean difference per
// pixel (0 … 255) and the share of pixels that differ by more than a
// quarter, over the part both cover.
struct Difference {
    double mean = 0;
    double strong = 0;
};

Difference Compare(const QImage& a, const QImage& b)
{
    const QSize size = a.size().boundedTo(b.size());
    const QImage x = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage y = b.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    long strong = 0;
    for (int row = 0; row < size.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int col = 0; col < size.width(); ++col) {
            const int d = std::abs(int(p[col]) - int(q[col]));
            sum += d;
            strong += d > 64;
        }
    }
    const double n = double(size.width()) * size.height();
    return { sum / n, strong / n };
}

// A view of exported output, as the exporters use.
class ExportedView : public test::TestView {
public:
    using TestView::TestView;
    bool IsPrinting() const override { return true; }
    bool PrintsBackground() const override { return true; }
};

QImage Rasterise(const QString& pdf, int dpi)
{
    QProcess proc;
    const QString prefix = pdf + "-page";
    proc.start(QStandardPaths::findExecutable("pdftoppm"),
        { "-r", QString::number(dpi), "-gray", "-singlefile", pdf, prefix });
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0)
        return {};
    return QImage(prefix + ".pgm");
}

// No screen decoration: the margin corner marks (60 units out from the
// content corners) and the shadow along the right and bottom edges.
void ExpectNoMarksOrShadow(const QImage& page, int dpi, const CWorkForm& wf, const char* what)
{
    const test::TestView view(100, dpi);
    const QImage gray = page.convertToFormat(QImage::Format_Grayscale8);
    const Rect c = wf.GetContentRect();
    int dark = 0;
    for (const int x : { c.left - 40, c.right + 40 })
        for (const int y : { c.top, c.bottom })
            dark += qGray(gray.pixel(view.ToPixels(x), view.ToPixels(y))) < 250;
    for (const int y : { c.top - 40, c.bottom + 40 })
        for (const int x : { c.left, c.right })
            dark += qGray(gray.pixel(view.ToPixels(x), view.ToPixels(y))) < 250;
    EXPECT_EQ(dark, 0) << what << ": margin marks";
    int shadow = 0;
    for (int y = 0; y < gray.height(); ++y)
        shadow += qGray(gray.pixel(gray.width() - 1, y)) < 128;
    for (int x = 0; x < gray.width(); ++x)
        shadow += qGray(gray.pixel(x, gray.height() - 1)) < 128;
    EXPECT_EQ(shadow, 0) << what << ": shadow";
}

} // namespace

TEST(DrawingUnchanged, ImagesMatchCharacterByCharacterDrawing)
{
    test::ensureGuiApp();
    const auto doc = test::MakeVariedDocument();
    const CWorkForm& wf = *doc->GetWorkForm(0);
    wf.GetPage(0);
    for (const int dpi : { 96, 150 }) {
        const QImage drawn = RenderPageImage(wf, 0, dpi);
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(drawn.size(),
            QSize(test::TestView(100, dpi).ToPixels(wf.pageWidth), test::TestView(100, dpi).ToPixels(wf.pageHeight)));
        QImage reference(drawn.size(), QImage::Format_RGB32);
        reference.fill(Qt::white);
        {
            ExportedView view(100, dpi);
            PerCharacterSurface dc(reference, dpi, dpi);
            dc.setPrinting(true);
            DrawPageContent(*wf.GetPage(0), view, dc);
        }
        const Difference d = Compare(drawn, reference);
        EXPECT_LT(d.mean, 0.05) << dpi << " dpi";
        EXPECT_LT(d.strong, 0.0002) << dpi << " dpi";
        ExpectNoMarksOrShadow(drawn, dpi, wf, "image");
        if (d.mean >= 0.05)
            drawn.save(QString(MIREL_BINARY_DIR) + QString("/varied-%1.png").arg(dpi));
    }
}

TEST(DrawingUnchanged, PdfPagesMatchCharacterByCharacterDrawing)
{
    test::ensureGuiApp();
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    const auto doc = test::MakeVariedDocument();
    const CWorkForm& wf = *doc->GetWorkForm(0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    const QString drawnPdf = dir.path() + "/drawn.pdf";
    ASSERT_TRUE(WriteDocumentPdf(*doc, drawnPdf.toStdString()));

    // The reference: Qt's PDF writer with every character drawn alone, as
    // PDF export did before.
    const QString referencePdf = dir.path() + "/reference.pdf";
    {
        QPdfWriter writer(referencePdf);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QSizeF(wf.pageWidth / 10.0, wf.pageHeight / 10.0), QPageSize::Millimeter,
            QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        ExportedView view(100, 1200);
        PerCharacterSurface dc(writer, DeviceOptions::forPdfWriter(writer));
        dc.setPrinting(true);
        DrawPageContent(*wf.GetPage(0), view, dc);
    }

    for (const int dpi : { 100, 150 }) {
        const QImage drawn = Rasterise(drawnPdf, dpi);
        const QImage reference = Rasterise(referencePdf, dpi);
        ASSERT_FALSE(drawn.isNull());
        ASSERT_FALSE(reference.isNull());
        // Qt's writer rounds the page to whole points (595 x 842 for A4):
        // the pages may differ by a pixel in size; the common part counts.
        EXPECT_LE(std::abs(drawn.width() - reference.width()), 1);
        EXPECT_LE(std::abs(drawn.height() - reference.height()), 1);
        const Difference d = Compare(drawn, reference);
        EXPECT_LT(d.mean, 1.0) << dpi << " dpi";
        EXPECT_LT(d.strong, 0.003) << dpi << " dpi";
        ExpectNoMarksOrShadow(drawn, dpi, wf, "PDF");
        if (d.mean >= 1.0 || d.strong >= 0.003) {
            drawn.save(QString(MIREL_BINARY_DIR) + QString("/varied-pdf-%1.png").arg(dpi));
            reference.save(QString(MIREL_BINARY_DIR) + QString("/varied-pdf-reference-%1.png").arg(dpi));
        }
    }
}

// Saving and opening again draws the same pixels: what layout decides and
// the file does not hold (rows whose trailing spaces hang) is derived again
// on reading.
TEST(DrawingUnchanged, ASavedAndReopenedDocumentDrawsTheSamePixels)
{
    test::ensureGuiApp();
    const auto doc = test::MakeVariedDocument();
    CWorkForm& wf = *doc->GetWorkForm(0);
    LayoutBodyText(wf, nullptr, true);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("varied.qwd")).toStdString();
    ASSERT_TRUE(SaveNativeFile(path, *doc).ok());
    CMirelData reopened;
    ASSERT_TRUE(OpenNativeFile(path, reopened).ok());
    const CWorkForm& again = *reopened.GetWorkForm(0);
    for (const int dpi : { 96, 200 }) {
        const QImage before = RenderPageImage(wf, 0, dpi);
        const QImage after = RenderPageImage(again, 0, dpi);
        ASSERT_EQ(before.size(), after.size());
        long differing = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                differing += before.pixel(x, y) != after.pixel(x, y);
        EXPECT_EQ(differing, 0) << dpi << " dpi";
        if (differing > 0) {
            before.save(QString(MIREL_BINARY_DIR) + QString("/saved-%1.png").arg(dpi));
            after.save(QString(MIREL_BINARY_DIR) + QString("/reopened-%1.png").arg(dpi));
        }
    }
}
