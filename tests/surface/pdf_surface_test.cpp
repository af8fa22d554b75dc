// The PDF surface: figures, fills, hatches, clips, pictures and text land
// where the coordinates say, as poppler renders the file; the file is well
// formed (pdfinfo reads its pages and sizes).
#include "gui_app.h"
#include "surface/pdf_surface.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirel;

namespace {

class PdfSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureGuiApp();
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
            GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
        ASSERT_TRUE(dir.isValid());
    }

    // Writes the document and renders page `page` (from 1) at 72 dpi, so
    // one point is one pixel.
    QImage Render(PdfDocument& doc, int page = 1)
    {
        const QString path = dir.path() + "/out.pdf";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(doc.finish());
        file.close();
        QProcess proc;
        proc.start(QStandardPaths::findExecutable("pdftoppm"),
            { "-r", "72", "-f", QString::number(page), "-l", QString::number(page), "-singlefile", path,
                dir.path() + "/page" });
        EXPECT_TRUE(proc.waitForFinished(30000));
        EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
        return QImage(dir.path() + "/page.ppm").convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir dir;
};

QColor At(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

} // namespace

// At 72 dpi one device pixel is one point, so positions read back directly.
TEST_F(PdfSurfaceTest, FiguresFillsAndClipsLandWhereTheCoordinatesSay)
{
    PdfDocument doc;
    PdfSurface dc(doc, 72, QSize(200, 150));
    dc.setPrinting(true);
    dc.beginPage(200, 150);
    dc.fillRect({ 10, 10, 60, 40 }, Brush::solid(0x0000FF)); // red
    dc.setPen(Pen { LineStyle::Solid, 4, 0xFF0000 }); // blue, 4 wide
    dc.setBrush(Brush::solid(0x00FF00)); // green
    dc.rectangle({ 80, 10, 140, 60 });
    dc.saveState();
    dc.intersectClipRect({ 10, 80, 40, 140 });
    dc.fillRect({ 0, 70, 200, 150 }, Brush::solid(0x000000)); // clipped to 10..40
    dc.restoreState();
    dc.setBkMode(BkMode::Transparent);
    dc.setBrush(Brush::hatched(Hatch::Cross, 0x000000));
    dc.setPen(Pen::null());
    dc.rectangle({ 150, 80, 190, 140 });
    dc.beginPage(100, 50); // a second page of another size
    dc.fillRect({ 0, 0, 100, 50 }, Brush::solid(0x00FFFF));

    const QImage page = Render(doc);
    ASSERT_EQ(page.size(), QSize(200, 150));
    EXPECT_EQ(At(page, 35, 25), QColor(255, 0, 0));
    EXPECT_EQ(At(page, 5, 5), QColor(Qt::white));
    EXPECT_EQ(At(page, 110, 35), QColor(0, 255, 0)) << "filled inside";
    EXPECT_EQ(At(page, 81, 35), QColor(0, 0, 255)) << "outlined";
    EXPECT_EQ(At(page, 25, 110), QColor(Qt::black)) << "inside the clip";
    EXPECT_EQ(At(page, 60, 110), QColor(Qt::white)) << "outside the clip";
    // The hatch leaves white between its lines.
    int black = 0, white = 0;
    for (int y = 90; y < 130; ++y)
        for (int x = 160; x < 180; ++x)
            (At(page, x, y).lightness() < 128 ? black : white) += 1;
    EXPECT_GT(black, 20);
    EXPECT_GT(white, 200);

    const QImage second = Render(doc, 2);
    EXPECT_EQ(second.size(), QSize(100, 50));
    EXPECT_EQ(At(second, 50, 25), QColor(255, 255, 0));
}

TEST_F(PdfSurfaceTest, PicturesAreDrawnOnceAndWhereAsked)
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x)
            picture.setPixelColor(x, y, Qt::blue);
    PdfDocument doc;
    PdfSurface dc(doc, 72, QSize(200, 100));
    dc.beginPage(200, 100);
    dc.drawImage({ 20, 20, 100, 60 }, picture);
    dc.drawImage({ 120, 20, 160, 60 }, picture, Box { 2, 0, 4, 2 }); // the blue half
    dc.beginPage(200, 100);
    dc.drawImage({ 20, 20, 100, 60 }, picture);
    const QImage page = Render(doc);
    EXPECT_EQ(At(page, 30, 40), QColor(255, 0, 0));
    EXPECT_EQ(At(page, 90, 40), QColor(0, 0, 255));
    EXPECT_EQ(At(page, 140, 40), QColor(0, 0, 255));
    EXPECT_EQ(At(page, 110, 40), QColor(Qt::white));
    // The same picture on the second page is the same image object.
    const QByteArray bytes = doc.finish();
    EXPECT_EQ(bytes.count("/Subtype/Image"), 2) << "the whole picture and its blue half";
}

TEST_F(PdfSurfaceTest, TextSitsOnItsBaselineAtTheGivenAdvances)
{
    PdfDocument doc;
    PdfSurface dc(doc, 72, QSize(300, 100));
    dc.beginPage(300, 100);
    FontSpec font;
    font.height = -40;
    font.faceName = QStringLiteral(u"黑体");
    dc.setFont(font);
    dc.setBkMode(BkMode::Transparent);
    dc.setTextAlign(TextAlign::Left | TextAlign::Baseline);
    const int advances[] = { 100, 100 };
    dc.textOut({ 20, 70 }, u"一一", advances); // two bars 100 points apart
    const QImage page = Render(doc);
    // Ink of each 一 lies in its own 40-point cell, around the middle height.
    auto inkIn = [&](int left, int right) {
        int n = 0;
        for (int y = 30; y < 75; ++y)
            for (int x = left; x < right; ++x)
                n += At(page, x, y).lightness() < 128;
        return n;
    };
    EXPECT_GT(inkIn(20, 60), 20);
    EXPECT_EQ(inkIn(62, 118), 0);
    EXPECT_GT(inkIn(120, 160), 20);
    EXPECT_EQ(inkIn(162, 255), 0);
}
