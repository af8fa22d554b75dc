// The picture corpus: one drawing saved by ImageMagick in every kind and
// variant the readers take (scripts/make_picture_corpus.sh, run by the test
// into a private folder). Every file loads, is stored as a BMP file image,
// matches ImageMagick's own rendering of it within a tolerance (upright,
// transparency over white) and draws as a framed picture on a page.
// PICTURE_CORPUS_SHEET=FILE.png writes all of them side by side to look at.
#include "graphics/image.h"
#include "model/bmp_image.h"
#include "support/scratch_dir.h"
#include "support/test_view.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace mirel;
namespace fs = std::filesystem;

namespace {

// The mean difference per channel of two pictures of one size.
double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

QImage OverWhite(const QImage& img)
{
    QImage out(img.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, img);
    return out;
}

} // namespace

TEST(PictureCorpus, EveryKindLoadsMatchesItsReferenceAndDraws)
{
    test::ensureGuiApp();
    test::ScratchDir dir("picture-corpus");
    const std::string command = std::string("bash ") + PICTURE_CORPUS_SCRIPT + " " + dir.path().string();
    ASSERT_EQ(std::system(command.c_str()), 0) << "ImageMagick (scripts/setup.sh installs it) made no corpus";

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (!entry.path().string().ends_with(".ref.png"))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 30u);

    const int cell = 130;
    QImage sheet(cell * 8, cell * int((files.size() + 7) / 8), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    for (size_t i = 0; i < files.size(); ++i) {
        const fs::path& file = files[i];
        SCOPED_TRACE(file.filename().string());
        const LoadedPicture loaded = LoadDibFromFile(file);
        ASSERT_TRUE(loaded.dib) << loaded.error;
        ASSERT_EQ(loaded.dib->Data().substr(0, 2), "BM");
        const QImage ours = OverWhite(loaded.dib->Image());
        const QImage ref(QString::fromStdString(file.string() + ".ref.png"));
        ASSERT_FALSE(ref.isNull());
        ASSERT_EQ(ours.size(), ref.size());
        // Same decoder libraries on both sides for most kinds; CMYK and the
        // lossy kinds may round differently.
        EXPECT_LT(MeanDifference(ours, ref.convertToFormat(QImage::Format_RGB32)), 4.0);

        // On a page: a framed picture stretched over 120 x 80 units at one
        // unit a pixel, the middle of the drawing where the picture's is.
        CFrameImage frame;
        frame.SetPicture(nullptr, *loaded.dib);
        frame.SetRect(Rect { 5, 5, 125, 85 });
        test::TestView view(100, 254);
        QImage page(cell, cell, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            DrawSurface dc(page, 254, 254);
            frame.Draw(view, dc);
        }
        const QRgb drawn = page.pixel(5 + 60, 5 + 40);
        const QRgb source = ours.pixel(ours.width() / 2, ours.height() / 2);
        EXPECT_LT(std::abs(qRed(drawn) - qRed(source)) + std::abs(qBlue(drawn) - qBlue(source)), 60)
            << std::hex << drawn << " " << source;
        QPainter(&sheet).drawImage(int(i % 8) * cell, int(i / 8) * cell, page);
    }
    if (const char* out = std::getenv("PICTURE_CORPUS_SHEET"))
        sheet.save(QString::fromLocal8Bit(out));
}
