// What seals look like: pure red on white paper at 600 dpi with nothing
// cut off and the star centred, text under a seal showing through it, the
// drawing order of the parts, and the notice in PDF as vector paths.
#include "graphics/seals.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "render/page_renderer.h"
#include "seal_notice.h"
#include "support/test_view.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"
#include "surface/recording_surface.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirel;

namespace {

bool White(QRgb p)
{
    return (p & 0xFFFFFF) == 0xFFFFFF;
}

// The share of painted pixels that are not pure seal red over white: a red
// pixel may be lighter (edges blend with the paper) but never greyer or
// darker than red.
struct Ink {
    int painted = 0;
    int off = 0;
    QRect box;
    double cx = 0, cy = 0; // centroid of the painted pixels
};

Ink Measure(const QImage& img, const QRect& area)
{
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (White(p))
                continue;
            ++ink.painted;
            ink.box |= QRect(x, y, 1, 1);
            ink.cx += x;
            ink.cy += y;
            if (qRed(p) < 250 || std::abs(qGreen(p) - qBlue(p)) > 3)
                ++ink.off;
        }
    if (ink.painted) {
        ink.cx /= ink.painted;
        ink.cy /= ink.painted;
    }
    return ink;
}

} // namespace

TEST(SealDrawing, OfficeSealAt600DpiIsPureRedWholeAndCentred)
{
    test::ensureGuiApp();
    auto seal = test::MakeOfficeSeal(0, 0);
    const QImage image = RenderObjectsImage({ seal.get() }, 600);
    ASSERT_FALSE(image.isNull());
    // 42 mm at 600 dpi and what the ring's line reaches beyond.
    EXPECT_NEAR(image.width(), 992, 30);
    const Ink all = Measure(image, image.rect());
    ASSERT_GT(all.painted, 10000);
    EXPECT_EQ(all.off, 0) << "pixels that are not seal red over white";
    // Nothing is cut: no ink on the image's outermost pixels.
    EXPECT_GT(all.box.left(), 0);
    EXPECT_GT(all.box.top(), 0);
    EXPECT_LT(all.box.right(), image.width() - 1);
    EXPECT_LT(all.box.bottom(), image.height() - 1);
    // The star: the ink of the middle stands at the middle.
    const QPoint mid(image.width() / 2, image.height() / 2);
    const int r = image.width() / 6;
    const Ink star = Measure(image, QRect(mid.x() - r, mid.y() - r, 2 * r, 2 * r));
    ASSERT_GT(star.painted, 1000);
    EXPECT_NEAR(star.cx, mid.x(), 3);
    // A five-pointed star's area lies a little below its box's middle.
    EXPECT_NEAR(star.cy, mid.y(), r / 4);
    // The upper text is balanced about the vertical axis.
    const Ink upper = Measure(image, QRect(0, 0, image.width(), mid.y() - r));
    EXPECT_NEAR(upper.cx, mid.x(), image.width() / 50);
}

TEST(SealDrawing, TextUnderTheSealShowsThrough)
{
    test::ensureGuiApp();
    auto doc = test::MakeSealNotice();
    const CWorkForm& wf = *doc->GetWorkForm(0);
    const QImage page = RenderPageImage(wf, 0, 96);
    ASSERT_FALSE(page.isNull());
    const CSeal& seal = test::NoticeSeal(*doc);
    const Rect r = seal.GetRect();
    const auto px = [](int units) { return units * 96 / 254; };
    int dark = 0, red = 0;
    for (int y = px(r.top); y < px(r.bottom); ++y)
        for (int x = px(r.left); x < px(r.right); ++x) {
            const QRgb p = page.pixel(x, y);
            dark += qRed(p) < 120 && qGreen(p) < 120;
            red += qRed(p) > 200 && qGreen(p) < 120;
        }
    EXPECT_GT(red, 500) << "the seal is drawn";
    EXPECT_GT(dark, 50) << "the date and office under the seal are visible";
}

TEST(SealDrawing, PartsDrawInTheirOrderAndNoPrintLeavesItOut)
{
    test::ensureGuiApp();
    auto seal = CSeal::MakeNew(0, 0);
    seal->SetLowerText(nullptr, "AB");
    seal->SetBottomText(nullptr, 1, "C");
    test::TestView view(100, 254);
    RecordingSurface dc;
    dc.clear();
    seal->Draw(view, dc);
    const std::string text = dc.text();
    const size_t ring = text.find("ellipse");
    const size_t star = text.find("polygon");
    const size_t bottom = text.find("\"C\"");
    const size_t upper = text.find("\"\xE4\xBD\xA0\""); // 你
    const size_t lower = text.find("\"A\"");
    ASSERT_NE(ring, std::string::npos) << text;
    ASSERT_NE(star, std::string::npos) << text;
    ASSERT_NE(bottom, std::string::npos) << text;
    ASSERT_NE(upper, std::string::npos) << text;
    ASSERT_NE(lower, std::string::npos) << text;
    EXPECT_LT(ring, star);
    EXPECT_LT(star, bottom);
    EXPECT_LT(bottom, upper);
    EXPECT_LT(upper, lower);

    seal->SetNoPrint(1);
    RecordingSurface printed;
    printed.setPrinting(true);
    printed.clear();
    seal->Draw(view, printed);
    EXPECT_EQ(printed.text().find("ellipse"), std::string::npos);
}

TEST(SealDrawing, NoticeInPdfHasTheSealAsVectorPaths)
{
    test::ensureGuiApp();
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils are not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto doc = test::MakeSealNotice();
    const QString pdf = dir.filePath("notice.pdf");
    std::string error;
    ASSERT_TRUE(WriteDocumentPdf(*doc, pdf.toStdString(), &error)) << error;
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("/Subtype /Image")) << "the seal went out as a picture";

    QProcess run;
    run.start(pdftoppm, { "-r", "150", "-png", "-singlefile", pdf, dir.filePath("page") });
    ASSERT_TRUE(run.waitForFinished(60000));
    const QImage fromPdf(dir.filePath("page.png"));
    ASSERT_FALSE(fromPdf.isNull());
    // Red ink inside the seal's area, as on the screen.
    const Rect r = test::NoticeSeal(*doc).GetRect();
    const auto px = [](int units) { return units * 150 / 254; };
    int red = 0;
    for (int y = px(r.top); y < px(r.bottom); ++y)
        for (int x = px(r.left); x < px(r.right); ++x) {
            const QRgb p = fromPdf.pixel(x, y);
            red += qRed(p) > 200 && qGreen(p) < 100 && qBlue(p) < 100;
        }
    EXPECT_GT(red, 2000);
}
