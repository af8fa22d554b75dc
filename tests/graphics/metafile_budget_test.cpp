// What a metafile may cost: bitmaps that claim more pixels than their bytes
// hold are skipped, the others decode at the size they are shown at; a
// picture past the budget of records, drawing work or decoded pixels stops
// and shows its note; real drawings of many figures draw whole. On the
// screen a picture is drawn once at the size shown and blitted after that.
// Documents of such bombs open, draw and convert within a memory bound
// measured in a child process.
#include "graphics/image.h"
#include "model/metafile_player.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/picture.h"
#include "model/scaled_pictures.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "support/measured_run.h"
#include "support/metafile_bombs.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"

#include <QDir>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>

using namespace mirel;
using namespace mirel::test;

namespace {

struct Played {
    QImage image;
    MetafilePlayStats stats;
};

// Plays `bytes` over `dest` into a white bitmap of `size`.
Played PlayInto(const std::string& bytes, QSize size, Box dest)
{
    Played out;
    auto dc = DrawSurface::makeBitmap(size);
    EXPECT_TRUE(PlayMetafile(*dc, bytes, dest, &out.stats));
    dc->end();
    out.image = dc->image()->convertToFormat(QImage::Format_RGB32);
    return out;
}

bool Dark(QRgb c)
{
    return qGray(c) < 0x60;
}

int Count(const QImage& img, const QRect& area, const std::function<bool(QRgb)>& what)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += what(img.pixel(x, y));
    return n;
}

// Keeps a picture to look at when METAFILE_BUDGET_PNG names a folder.
void Keep(const QImage& img, const char* name)
{
    if (const char* dir = std::getenv("METAFILE_BUDGET_PNG"))
        img.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

} // namespace

TEST(MetafileBudget, BitmapsClaimingMorePixelsThanTheirBytesHoldAreSkipped)
{
    test::ensureGuiApp();
    struct Case {
        const char* name;
        int width, height;
    };
    // 100 megapixels (the most any reader takes), and 20 (under every
    // ceiling of size), both in a few bytes.
    for (const Case& c : { Case { "100 megapixels", 10'000, 10'000 }, Case { "20 megapixels", 5'000, 4'000 } }) {
        SCOPED_TRACE(c.name);
        const Played p = PlayInto(BitmapBomb(200, c.width, c.height), QSize(400, 400), Box { 0, 0, 400, 400 });
        EXPECT_EQ(p.stats.decodedPixels, 0u);
        EXPECT_GE(p.stats.skipped, 200u);
        EXPECT_FALSE(p.stats.overBudget);
        EXPECT_EQ(p.stats.records, 202u); // every record walked
    }
}

TEST(MetafileBudget, BitmapsDecodeAtTheSizeTheyAreShownAt)
{
    test::ensureGuiApp();
    // 20 bitmaps of 1000 x 1000, each on 100 x 100 of the frame's 1000:
    // over 400 pixels each is shown at 40 x 40.
    const Played p = PlayInto(HonestBitmaps(20), QSize(400, 400), Box { 0, 0, 400, 400 });
    EXPECT_FALSE(p.stats.overBudget);
    EXPECT_GT(p.stats.decodedPixels, 0u);
    EXPECT_LE(p.stats.decodedPixels, 20u * 41 * 41);
    // Each shows its runs: black on the left quarter, orange after it.
    for (int i : { 0, 9, 19 }) {
        const int x = (i % 10) * 40, y = (i / 10) * 40;
        EXPECT_TRUE(Dark(p.image.pixel(x + 4, y + 20))) << i;
        EXPECT_EQ(p.image.pixel(x + 16, y + 20) & 0xFFFFFF, 0xFF8000u) << i;
    }
    Keep(p.image, "honest-bitmaps.png");
}

TEST(MetafileBudget, TooManyDecodedPixelsStopThePictureWithItsNote)
{
    test::ensureGuiApp();
    // Over a 10000-pixel box every bitmap is shown at its full 1000 x 1000:
    // 100 of them pass the pixels one playing may decode.
    const Played p = PlayInto(HonestBitmaps(100), QSize(300, 300), Box { 0, 0, 10'000, 10'000 });
    EXPECT_TRUE(p.stats.overBudget);
    EXPECT_TRUE(p.stats.stopped);
    EXPECT_LE(p.stats.decodedPixels, kMetafileDecodeBudget);
    EXPECT_GT(p.stats.decodedPixels, kMetafileDecodeBudget / 2);
    EXPECT_LT(p.stats.records, 100u);
}

TEST(MetafileBudget, EllipseBombStopsAndShowsItsNote)
{
    test::ensureGuiApp();
    const Played p = PlayInto(EllipseBomb(150'000, 1000), QSize(400, 300), Box { 20, 20, 380, 280 });
    EXPECT_TRUE(p.stats.overBudget);
    EXPECT_LT(p.stats.records, 150'000u);
    EXPECT_LE(p.stats.work, kMetafileWorkBudget + kMetafileFigureCost + 400 * 300);
    Keep(p.image, "ellipse-bomb.png");
    // The ellipses drawn before the stop fill the box; the note sits in its
    // top left corner on white, in dark letters, inside a grey frame.
    EXPECT_TRUE(Dark(p.image.pixel(200, 200)));
    EXPECT_EQ(p.image.pixel(22, 22) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_GT(Count(p.image, QRect(22, 22, 120, 14), Dark), 20);
    EXPECT_EQ(p.image.pixel(20, 150) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(p.image.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu); // nothing outside the box
}

TEST(MetafileBudget, DenseRealDrawingsDrawWhole)
{
    test::ensureGuiApp();
    struct Case {
        const char* name;
        std::string bytes;
        size_t records;
    };
    const Case cases[] = {
        // A map or plan: tens of thousands of small figures.
        { "40000 small ellipses", EllipseBomb(40'000, 8), 40'003 },
        // A few hundred figures each covering the picture (layers of fills).
        { "300 whole-picture ellipses", EllipseBomb(300, 1000), 303 },
        { "60 bitmaps of a megapixel", HonestBitmaps(60), 62 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played p = PlayInto(c.bytes, QSize(800, 800), Box { 0, 0, 800, 800 });
        EXPECT_FALSE(p.stats.overBudget);
        EXPECT_FALSE(p.stats.stopped);
        EXPECT_EQ(p.stats.records, c.records);
    }
}

// ---------------------------------------------------------------- drawn cache

namespace {

// A picture of figures only: its pixels do not depend on blending.
std::string Figures(int seed)
{
    EmfWriter e;
    e.u32(0x80000004).end(37);
    for (int i = 0; i < 50; ++i) {
        const int x = (i * 37 + seed * 11) % 900, y = (i * 53 + seed * 7) % 900;
        e.i32(x).i32(y).i32(x + 100).i32(y + 60).end(i % 2 ? 42 : 43);
    }
    return e.bytes();
}

// Records played by the metafile's Play on `dc` over `box`.
uint64_t RecordsOfPlay(const CMetaFile& mf, Surface& dc, const Box& box)
{
    const uint64_t before = MetafileRecordsPlayed();
    mf.Play(dc, box);
    return MetafileRecordsPlayed() - before;
}

} // namespace

TEST(DrawnMetafiles, ScreenRepaintsAtTheSameSizeBlitWithoutPlaying)
{
    test::ensureGuiApp();
    CMetaFile mf;
    mf.SetData(Figures(1));
    auto screen = DrawSurface::makeBitmap(QSize(400, 400));
    const Box box { 10, 10, 310, 310 };
    EXPECT_EQ(RecordsOfPlay(mf, *screen, box), 53u);
    EXPECT_EQ(RecordsOfPlay(mf, *screen, box), 0u) << "a repaint played the records again";
    // Scrolled: the same size elsewhere is the same picture.
    EXPECT_EQ(RecordsOfPlay(mf, *screen, Box { 50, 60, 350, 360 }), 0u);
    // A zoom changes the size: drawn again, then kept at that size too.
    EXPECT_EQ(RecordsOfPlay(mf, *screen, Box { 10, 10, 160, 160 }), 53u);
    EXPECT_EQ(RecordsOfPlay(mf, *screen, Box { 10, 10, 160, 160 }), 0u);
    // New bytes are drawn anew.
    mf.SetData(Figures(2));
    EXPECT_EQ(RecordsOfPlay(mf, *screen, box), 53u);
    // Printers and PDF always play the records.
    auto printer = DrawSurface::makeBitmap(QSize(400, 400));
    printer->setPrinting(true);
    EXPECT_EQ(RecordsOfPlay(mf, *printer, box), 53u);
    EXPECT_EQ(RecordsOfPlay(mf, *printer, box), 53u);
    ScaledPictures::Instance().Drop(&mf);
}

TEST(DrawnMetafiles, TheKeptPictureLooksLikeThePlayedOne)
{
    test::ensureGuiApp();
    for (int seed : { 1, 2, 3 }) {
        SCOPED_TRACE(seed);
        CMetaFile mf;
        mf.SetData(Figures(seed));
        const Box box { 7, 9, 290, 250 };
        auto played = DrawSurface::makeBitmap(QSize(300, 260), 96, 96, 0xC0E0FF);
        played->setPrinting(true);
        mf.Play(*played, box);
        played->end();
        auto kept = DrawSurface::makeBitmap(QSize(300, 260), 96, 96, 0xC0E0FF);
        mf.Play(*kept, box); // drawn and kept
        mf.Play(*kept, box); // blitted over it
        kept->end();
        const QImage a = played->image()->convertToFormat(QImage::Format_RGB32);
        const QImage b = kept->image()->convertToFormat(QImage::Format_RGB32);
        int differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differ += a.pixel(x, y) != b.pixel(x, y);
        EXPECT_EQ(differ, 0);
        if (seed == 1)
            Keep(b, "kept-figures.png");
    }
}

// ---------------------------------------------------------------- documents

TEST(MetafileBudget, DocumentsOfMetafileBombsOpenDrawAndConvertWithinBounds)
{
    test::ensureGuiApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const auto save = [&](const std::string& name, const std::vector<std::string>& pictures) {
        CMirelData doc;
        CTablePage& page = *doc.GetWorkForm(0)->GetPage(0);
        int top = 200;
        for (const std::string& bytes : pictures) {
            auto frame = std::make_unique<CWMFFrame>();
            frame->MetaFile().SetData(bytes);
            frame->SetRect(Rect { 200, top, 1900, top + 1200 });
            page.AddObject(std::move(frame));
            top += 1300;
        }
        const std::string path = folder + "/" + name + ".qwd";
        EXPECT_TRUE(SaveNativeFile(path, doc).ok());
        return path;
    };
    const std::string plain = save("plain", {});
    const std::string report = folder + "/peak.txt";
    const std::string bombs = save("bombs", { BitmapBomb(), EllipseBomb() });
    for (const char* format : { "png", "pdf" }) {
        SCOPED_TRACE(format);
        const Measured base = RunMeasured({ LANZHOU_BINARY, "--convert-to", format, "--outdir", folder, plain }, report);
        ASSERT_EQ(base.status, 0);
        const Measured run = RunMeasured({ LANZHOU_BINARY, "--convert-to", format, "--outdir", folder, bombs }, report);
        ASSERT_EQ(run.status, 0);
        const long fileKiB = static_cast<long>(std::filesystem::file_size(bombs) / 1024);
        EXPECT_LE(run.peakKiB, base.peakKiB + 4 * fileKiB + 64 * 1024)
            << "peak " << run.peakKiB << " KiB, without pictures " << base.peakKiB;
        std::cout << "metafile bombs to " << format << ": peak " << run.peakKiB / 1024 << " MiB (without them "
                  << base.peakKiB / 1024 << " MiB, file " << fileKiB << " KiB)\n";
    }
    // What the user sees: the ellipse bomb shows its note.
    const QImage page(QString::fromStdString(folder + "/bombs-1.png"));
    ASSERT_FALSE(page.isNull());
    Keep(page, "bombs-page.png");
    int ink = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ink += Dark(page.pixel(x, y));
    EXPECT_GT(ink, 1000);
}

// Every seed of the metafile fuzzer, the inputs it once stopped on among
// them, plays onto a small box and onto the page within its budget. A
// sanitizer build of the suite catches any overflow they reach again.
TEST(MetafileSeeds, EverySeedPlaysWithinItsBudget)
{
    test::ensureGuiApp();
    const std::filesystem::path seeds = std::filesystem::path(MIREL_SOURCE_DIR) / "fuzz/corpus/metafile";
    int played = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const Box& dest : { Box { 0, 0, 64, 48 }, Box { 0, 0, 800, 600 } }) {
            auto dc = DrawSurface::makeBitmap(QSize(dest.width(), dest.height()));
            MetafilePlayStats stats;
            PlayMetafile(*dc, bytes, dest, &stats); // damaged seeds may be refused
            dc->end();
            EXPECT_LE(stats.records, kMaxMetafileRecords + 1) << entry.path().filename();
        }
        ++played;
    }
    EXPECT_GT(played, 0) << "no seeds under " << seeds;
}
