// Printing through a real print service: a private cupsd with a PDF queue
// (cups-pdf). A document with text, a table, shapes and a picture is
// printed by the program headless; the PDF the queue wrote is compared
// with the program's own page images, and three marks are measured on the
// sheet. A stopped queue, a queue that refuses jobs and a missing queue
// fail with the service's reason.
#include "graphics/circle.h"
#include "graphics/image.h"
#include "graphics/rectangle.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/picture.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "private_cups.h"
#include "support/scratch_dir.h"
#include "support/shell_run.h"
#include "support/text_cells.h"
#include "table/table_classes.h"
#include "text/text_edit.h"
#include "text/text_obj.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

using mirel::test::ShellResult;

ShellResult Shell(const std::string& command)
{
    return mirel::test::RunShell(command);
}

// Wraps the binary path in single quotes so a path with spaces stays one shell word; `args` are
// appended as they are, so every caller quotes its own file paths.
std::string Lanzhou(const std::string& args)
{
    return std::string("'") + LANZHOU_BINARY + "' " + args;
}

// The marks whose positions are measured: black squares of 4 mm in three
// corners of page 1, clear of everything else (0.1 mm).
constexpr std::array<mirel::Rect, 3> kMarks = { {
    { 100, 100, 140, 140 },
    { 1950, 120, 1990, 160 },
    { 110, 2820, 150, 2860 },
} };

// Paints a 64 x 48 picture whose left 32 columns are one colour and right 32 another, encodes it
// as BMP into an in-memory buffer and returns the raw bytes as a string.
std::string BmpOfColoredPicture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 32, 48, QColor(0xC0, 0x30, 0x30));
    p.fillRect(32, 0, 32, 48, QColor(0x30, 0x60, 0xC0));
    // The painter is ended before the image is saved, so the encoded BMP holds all of the
    // painting.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes.toStdString();
}

// Builds and saves a two-page document with coordinates in 0.1 mm. Page 1 gets a line of body
// text, a table frame, a filled rectangle, a circle, the two-colour picture and the three black
// marks. Page 2 gets one filled band. The pages are later compared sheet by sheet with the
// converter's PNGs, so both pages must carry ink.
void WriteSampleDocument(const fs::path& path)
{
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    CTablePage& page = *wf.GetPage(0);
    mirel::InsertCells(*page.TextColumn(0), {}, mirel::test::Cells("岚舟文字打印测试：正文一行，表格、图形和图片。"),
        mirel::SentenceAttributes {});
    page.AddObject(CTableFrame::Create(3, 4, { 300, 800, 1800, 1400 }));
    auto box = std::make_unique<CRectangle>();
    box->SetRect({ 300, 1600, 900, 2000 });
    box->SetNoFill(nullptr, 0);
    box->SetFillColor(nullptr, 0x30A030);
    page.AddObject(std::move(box));
    auto circle = std::make_unique<CCircle>();
    circle->SetRect({ 1100, 1600, 1500, 2000 });
    page.AddObject(std::move(circle));
    auto picture = std::make_unique<CFrameImage>();
    CDibmap dib;
    dib.SetData(BmpOfColoredPicture());
    picture->SetPicture(nullptr, dib);
    picture->SetRect({ 300, 2150, 1100, 2650 });
    page.AddObject(std::move(picture));
    // Each mark is a solid black 4 mm square. MarkCentre later averages every dark pixel within 5
    // mm of the mark's centre, so any other ink in that window would move the measured centre.
    for (const mirel::Rect& r : kMarks) {
        auto mark = std::make_unique<CRectangle>();
        mark->SetRect(r);
        mark->SetNoFill(nullptr, 0);
        mark->SetFillColor(nullptr, 0x000000);
        page.AddObject(std::move(mark));
    }
    // A second page with a shape of its own.
    CTablePage& second = *wf.AddPage();
    auto band = std::make_unique<CRectangle>();
    band->SetRect({ 300, 300, 1800, 700 });
    band->SetNoFill(nullptr, 0);
    band->SetFillColor(nullptr, 0xC06020);
    second.AddObject(std::move(band));
    // An ASSERT inside this void helper returns only from the helper; the calling test carries on,
    // and its own checks on the conversion or print then fail.
    ASSERT_TRUE(mirel::SaveNativeFile(path.string(), doc).ok());
}

// Converts to 8-bit grey so each pixel is one byte read through constScanLine. A file that does
// not load gives a null image, which the callers check for.
QImage Gray(const QString& file)
{
    return QImage(file).convertToFormat(QImage::Format_Grayscale8);
}

// The centre (mm) of the dark pixels within 5 mm of `expected` (mm).
bool MarkCentre(const QImage& image, double dpi, QPointF expected, QPointF* centre)
{
    // At 150 dpi this is about 5.906 px per mm. So r is 29 px, and the first mark's expected
    // centre of (12, 12) mm falls at pixel (70, 70).
    const double pxPerMm = dpi / 25.4;
    const int r = static_cast<int>(5 * pxPerMm);
    const int cx = static_cast<int>(expected.x() * pxPerMm), cy = static_cast<int>(expected.y() * pxPerMm);
    double sx = 0, sy = 0, n = 0;
    // The square window is clamped to the image, so a mark near an edge is still measured on the
    // part that lies inside.
    for (int y = std::max(0, cy - r); y < std::min(image.height(), cy + r); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = std::max(0, cx - r); x < std::min(image.width(), cx + r); ++x) {
            // Darkness runs from 0 for white to 1 for black. Pixels at or below half are ignored,
            // so the background adds nothing and the anti-aliased rim adds little. The +0.5
            // weights each pixel at its centre.
            const double dark = (255 - line[x]) / 255.0;
            if (dark > 0.5) {
                sx += (x + 0.5) * dark;
                sy += (y + 0.5) * dark;
                n += dark;
            }
        }
    }
    // Less than ten pixels' worth of darkness counts as no mark found. A whole 4 mm mark at 150
    // dpi covers about 23 x 23 px, over 500.
    if (n < 10)
        return false;
    *centre = QPointF(sx / n / pxPerMm, sy / n / pxPerMm);
    return true;
}

// The share of pixels of `a` that no pixel of `b` within one pixel matches
// within 64 grey levels: the same drawing rasterised by two renderers
// differs by rounding to a neighbouring pixel, not more.
double Unmatched(const QImage& a, const QImage& b)
{
    // Only the area both images cover is compared, so the one-pixel size difference the test
    // allows does not count as unmatched.
    const int w = std::min(a.width(), b.width()), h = std::min(a.height(), b.height());
    int64_t unmatched = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int v = a.constScanLine(y)[x];
            bool matched = false;
            // Searches the 3 x 3 neighbourhood, clipped to the shared area, and stops at the first
            // match.
            for (int dy = -1; dy <= 1 && !matched; ++dy)
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    const int ny = y + dy, nx = x + dx;
                    if (ny >= 0 && ny < h && nx >= 0 && nx < w)
                        matched = std::abs(b.constScanLine(ny)[nx] - v) <= 64;
                }
            unmatched += matched ? 0 : 1;
        }
    }
    // An empty overlap returns 1.0, as if every pixel were unmatched, so the caller's threshold
    // fails instead of passing on nothing.
    return w > 0 && h > 0 ? double(unmatched) / (double(w) * h) : 1.0;
}

class CupsPrint : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp skips the test body when no print service can be started; the reason
    // comes from Available. A service that starts but is not Ok fails the test with its error log.
    void SetUp() override
    {
        std::string why;
        if (!mirel::test::PrivateCups::Available(&why))
            GTEST_SKIP() << why;
        cups_ = std::make_unique<mirel::test::PrivateCups>();
        ASSERT_TRUE(cups_->Ok()) << cups_->ErrorLog();
    }
    std::unique_ptr<mirel::test::PrivateCups> cups_;
};

TEST_F(CupsPrint, PrintedSheetsMatchThePageImagesAndMarksStandWithinHalfAMillimetre)
{
    mirel::test::ScratchDir dir("mirel-cups");
    const fs::path doc = dir.path() / "sample.qwd";
    WriteSampleDocument(doc);
    // The converter's PNGs are the reference images. The loop below reads them as sample-1.png and
    // sample-2.png.
    const ShellResult png = Shell(Lanzhou("--convert-to png --outdir '" + (dir.path() / "png").string() + "' '" + doc.string() + "'"));
    ASSERT_EQ(png.exitCode, 0) << png.out;

    const ShellResult printed = Shell(Lanzhou("--print " + cups_->Queue() + " '" + doc.string() + "'"));
    ASSERT_EQ(printed.exitCode, 0) << printed.out;
    // An empty path means no PDF arrived within the limit. The service's error log is then
    // printed.
    const fs::path pdf = cups_->WaitForPdf(90);
    ASSERT_FALSE(pdf.empty()) << cups_->ErrorLog();
    const ShellResult info = Shell("pdfinfo '" + pdf.string() + "'");
    // pdfinfo pads its field names to a fixed column, so the searched text includes the exact
    // spaces. Two pages and A4 portrait are expected.
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("595 x 842 pts (A4)"), std::string::npos) << info.out;
    const fs::path sheets = dir.path() / "sheet";
    // Renders at 150 dpi, the dpi later passed to MarkCentre, and writes sheet-1.png and
    // sheet-2.png.
    ASSERT_EQ(Shell("pdftoppm -r 150 -gray -png '" + pdf.string() + "' '" + sheets.string() + "'").exitCode, 0);

    for (int page = 1; page <= 2; ++page) {
        const QImage screen = Gray(QString::fromStdString((dir.path() / "png" / ("sample-" + std::to_string(page) + ".png")).string()));
        const QImage sheet = Gray(QString::fromStdString(sheets.string() + "-" + std::to_string(page) + ".png"));
        ASSERT_FALSE(screen.isNull());
        ASSERT_FALSE(sheet.isNull());
        EXPECT_LE(std::abs(screen.width() - sheet.width()), 1);
        EXPECT_LE(std::abs(screen.height() - sheet.height()), 1);
        // Both directions are checked, so ink missing from either image is caught. At 150 dpi an
        // A4 sheet is about 1240 x 1754 px, so 0.0005 allows roughly 1087 unmatched pixels.
        EXPECT_LT(Unmatched(screen, sheet), 0.0005) << "page " << page;
        EXPECT_LT(Unmatched(sheet, screen), 0.0005) << "page " << page;
        if (page == 1) {
            for (const mirel::Rect& r : kMarks) {
                // Rect values are in 0.1 mm, so halving the sum and dividing by 10 gives mm. The
                // first mark gives (100 + 140) / 20 = 12 mm.
                const QPointF expected((r.left + r.right) / 20.0, (r.top + r.bottom) / 20.0);
                QPointF onSheet, onScreen;
                ASSERT_TRUE(MarkCentre(sheet, 150, expected, &onSheet));
                ASSERT_TRUE(MarkCentre(screen, 150, expected, &onScreen));
                EXPECT_LT(std::hypot(onSheet.x() - expected.x(), onSheet.y() - expected.y()), 0.5)
                    << onSheet.x() << "," << onSheet.y();
                // Checks the printed mark against the converter's image as well as against the
                // document position.
                EXPECT_LT(std::hypot(onSheet.x() - onScreen.x(), onSheet.y() - onScreen.y()), 0.5);
            }
        }
    }

    // Only page 2.
    const ShellResult second = Shell(Lanzhou("--print " + cups_->Queue() + " --print-pages 2 '" + doc.string() + "'"));
    ASSERT_EQ(second.exitCode, 0) << second.out;
    // The second wait returns this job's PDF, which must have one page.
    const fs::path pdf2 = cups_->WaitForPdf(90);
    ASSERT_FALSE(pdf2.empty());
    EXPECT_NE(Shell("pdfinfo '" + pdf2.string() + "'").out.find("Pages:           1"), std::string::npos);
}

TEST_F(CupsPrint, QueuesThatCannotPrintFailWithTheServicesReason)
{
    mirel::test::ScratchDir dir("mirel-cups");
    const fs::path doc = dir.path() / "sample.qwd";
    WriteSampleDocument(doc);
    // Keeps the saved bytes so the end of the test can show that failed prints leave the file
    // unchanged.
    const std::string before = [&] {
        std::ifstream in(doc, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Case {
        std::string setUp, queue, expected, tearDown;
    };
    const std::string q = cups_->Queue();
    // The cases are a stopped queue, a queue that refuses jobs, an unknown queue, and a page range
    // beyond the document's two pages. The range rides in the queue field, so it lands on the
    // command line after the queue name.
    const Case cases[] = {
        { "cupsdisable -r 'paper jam in tray 2' " + q, q, "paper jam in tray 2", "cupsenable " + q },
        { "cupsreject -r 'closed for maintenance' " + q, q, "closed for maintenance", "cupsaccept " + q },
        { "true", "no_such_queue", "does not exist", "true" },
        { "true", q + " --print-pages 7-9", "7-9", "true" },
    };
    for (const Case& c : cases) {
        // The set-up command must succeed, or the case would test the wrong queue state.
        ASSERT_EQ(mirel::test::PrivateCups::Run(c.setUp), 0) << c.setUp;
        const ShellResult run = Shell(Lanzhou("--print " + c.queue + " '" + doc.string() + "'"));
        EXPECT_NE(run.exitCode, 0) << c.queue;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
        // Restores the queue, so the next case starts from a working queue.
        ASSERT_EQ(mirel::test::PrivateCups::Run(c.tearDown), 0);
    }
    // Nothing reached the queue, and the document is as it was.
    EXPECT_TRUE(cups_->WaitForPdf(2).empty());
    std::ifstream in(doc, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

} // namespace
