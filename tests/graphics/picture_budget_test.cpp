// Pictures cost what they are drawn at: pictures claiming more pixels than
// their bytes hold are refused (and draw a crossed box with a note, their
// bytes kept), the others decode at the size drawn, averaging rows down as
// they are read, into one cache with a budget; documents full of bombs
// stay within the reading bound when opened, drawn and converted.
#include "graphics/image.h"
#include "model/bmp_image.h"
#include "model/jpeg_decode.h"
#include "model/picture.h"
#include "model/scaled_pictures.h"
#include "model/slot_pool.h"
#include "persist/native_file.h"
#include "support/measured_run.h"
#include "support/picture_bombs.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"

#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace mirel;
using namespace mirel::test;

namespace {

// A gradient with a sharp bar: smooth parts and an edge.
QImage Pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x > w / 3 && x < w / 2 ? qRgb(0, 0, 0) : qRgb(x * 255 / w, y * 255 / h, 90));
    return img;
}

// The same picture as an 8-bit BMP with a grey colour table, top-down when asked.
std::string GreyBmp(const QImage& img, bool topDown)
{
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = i << 16 | i << 8 | i;
    const int w = img.width(), h = img.height();
    const int stride = (w + 3) / 4 * 4;
    std::string bits(size_t(stride) * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[size_t(topDown ? y : h - 1 - y) * stride + x] = char(qGray(img.pixel(x, y)));
    std::string file = BmpFile(w, topDown ? -h : h, 8, 0, palette, bits);
    return file;
}

QImage GreyOf(const QImage& img)
{
    QImage g(img.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int v = qGray(img.pixel(x, y));
            g.setPixel(x, y, qRgb(v, v, v));
        }
    return g;
}

// Whether a pixel around (x, y) is darker than the box's fill: lines fall
// a pixel either way of the exact one.
bool DarkNear(const QImage& img, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(img.pixel(x + dx, y + dy)) < 0xC0)
                return true;
    return false;
}

// A budget for the test, put back afterwards; the copies stored go too.
class CacheBudget {
public:
    explicit CacheBudget(size_t bytes)
        : saved_(ScaledPictures::Instance().Budget())
    {
        ScaledPictures::Instance().SetBudget(0);
        ScaledPictures::Instance().SetBudget(bytes);
    }
    ~CacheBudget()
    {
        ScaledPictures::Instance().SetBudget(0);
        ScaledPictures::Instance().SetBudget(saved_);
    }

private:
    size_t saved_;
};

} // namespace

TEST(PictureBudget, PicturesClaimingMorePixelsThanTheirBytesHoldAreRefused)
{
    test::ensureGuiApp();
    struct Case {
        const char* name;
        std::string bytes;
        bool refused;
    };
    const Case cases[] = {
        { "run-length bomb, 10000 x 10000 in 220 bytes", RleBombBmp(), true },
        { "run-length bomb just past the floor", RleBombBmp(1100, 1000), true },
        { "run-length, small enough to pass whatever its bytes", RleBombBmp(1000, 1000), false },
        { "real run-length picture, 3000 x 2000", RleQuartersBmp(3000, 2000), false },
        { "uncompressed", EncodeBmp(Pattern(300, 200)), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), size_t(1) << 20);
        const CDibmap dib = DibOf(c.bytes);
        EXPECT_TRUE(dib.IsBitmap());
        EXPECT_EQ(dib.IsRefused(), c.refused);
        EXPECT_EQ(dib.Image(QSize(100, 100)).isNull(), c.refused);
        std::string error;
        EXPECT_EQ(DecodeBmpScaled(c.bytes, QSize(100, 100), &error).isNull(), c.refused) << error;
        // Pasted or inserted: refused with the reason, nothing decoded.
        const LoadedPicture pasted = LoadDibFromBytes(c.bytes, "bmp");
        EXPECT_EQ(pasted.dib == nullptr, c.refused);
        if (c.refused)
            EXPECT_NE(pasted.error.find("图片过大"), std::string::npos) << pasted.error;
    }

    // A JPEG claiming 10000 x 10000 in a few kilobytes is refused before
    // decoding; the same file unpatched is taken.
    const std::string real = JpegBomb(64, 64);
    const std::string bomb = JpegBomb();
    ASSERT_FALSE(bomb.empty()) << "Qt has no JPEG writer";
    EXPECT_TRUE(LoadDibFromBytes(real, "jpg").dib);
    const LoadedPicture pasted = LoadDibFromBytes(bomb, "jpg");
    EXPECT_FALSE(pasted.dib);
    EXPECT_NE(pasted.error.find("图片过大"), std::string::npos) << pasted.error;
    // A large real one in few bytes (a flat picture) is taken.
    QImage flat(2000, 2000, QImage::Format_RGB32);
    flat.fill(qRgb(200, 200, 200));
    QByteArray flatJpeg;
    QBuffer buffer(&flatJpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(flat.save(&buffer, "JPG", 75));
    EXPECT_TRUE(JpegPixelsPlausible(2000 * 2000, size_t(flatJpeg.size()))) << flatJpeg.size() << " bytes";
    EXPECT_TRUE(LoadDibFromBytes(flatJpeg.toStdString(), "jpg").dib);
}

TEST(PictureBudget, JpegDecodesAtTheSmallestScaleThatKeepsTheWantedSize)
{
    test::ensureGuiApp();
    QImage photo = Pattern(512, 384);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "JPG", 90));
    struct Case {
        QSize wanted;
        QSize decoded;
    };
    const Case cases[] = {
        { QSize(100, 40), QSize(128, 96) }, // 2/8: 1/8 would be 64 wide
        { QSize(60, 40), QSize(64, 48) }, // 1/8
        { QSize(300, 300), QSize(448, 336) }, // 7/8: the first at least 300 high
        { QSize(), QSize(512, 384) },
    };
    for (const Case& c : cases) {
        std::string error;
        const std::string bmp = DecodeJpegToBmp(jpeg.toStdString(), &error, c.wanted);
        BmpHeader h;
        ASSERT_TRUE(ParseBmpHeader(bmp, h)) << error;
        EXPECT_EQ(QSize(h.width, h.height), c.decoded) << c.wanted.width() << "x" << c.wanted.height();
    }
}

// Pixels differing by more than `tolerance` in some channel.
int CountDiffering(const QImage& a, const QImage& b, int tolerance)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            count += std::max({ std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                         std::abs(qBlue(p[col]) - qBlue(q[col])) })
                > tolerance;
    }
    return count;
}

TEST(PictureBudget, ScaledDecodingLooksLikeTheWholePictureSmoothed)
{
    test::ensureGuiApp();
    // Ordinary pictures are smoothed from the whole as they always were
    // (the same pixels); larger ones, averaged while read, stay within a few
    // steps of that (the black bar's edges move by less than a pixel).
    struct Picture {
        QSize size;
        bool same;
        std::vector<QSize> wanted;
    };
    const Picture pictures[] = {
        { QSize(301, 203), true, { QSize(100, 50), QSize(150, 101), QSize(30, 200), QSize(301, 203), QSize(500, 500) } },
        { QSize(2100, 2050), false, { QSize(700, 400), QSize(1000, 1025), QSize(333, 2000), QSize(5000, 5000) } },
    };
    for (const Picture& picture : pictures) {
        const QImage pattern = Pattern(picture.size.width(), picture.size.height());
        struct Format {
            const char* name;
            std::string bytes;
            QImage expected; // the whole picture
        };
        const Format formats[] = {
            { "24 bits", EncodeBmp(pattern), pattern },
            { "8 bits bottom-up", GreyBmp(pattern, false), GreyOf(pattern) },
            { "8 bits top-down", GreyBmp(pattern, true), GreyOf(pattern) },
        };
        for (const Format& f : formats) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(picture.size.width()));
            const QImage whole = DecodeBmp(f.bytes);
            ASSERT_EQ(whole.size(), pattern.size());
            EXPECT_EQ(CountDiffering(whole, f.expected, 0), 0);
            for (const QSize wanted : picture.wanted) {
                SCOPED_TRACE(std::to_string(wanted.width()) + "x" + std::to_string(wanted.height()));
                const QSize size = DecodedSize(pattern.size(), wanted);
                const QImage scaled = DecodeBmpScaled(f.bytes, wanted);
                ASSERT_EQ(scaled.size(), size);
                const QImage reference = whole.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                if (picture.same)
                    EXPECT_EQ(CountDiffering(scaled, reference, 0), 0);
                else
                    EXPECT_LE(CountDiffering(scaled, reference, 24), (size.width() + size.height()) * 2);
            }
            // A device-independent bitmap in two parts decodes the same.
            BmpHeader h;
            ASSERT_TRUE(ParseBmpHeader(f.bytes, h));
            const std::string_view all(f.bytes);
            const QImage parts
                = DecodeDibScaled(all.substr(14, h.bitsOffset - 14), all.substr(h.bitsOffset), QSize(77, 55));
            EXPECT_EQ(parts, DecodeBmpScaled(f.bytes, QSize(77, 55)));
        }
    }

    // Run-length rows (bottom-up) land in the right quarters at any size:
    // red top left, green top right, blue bottom left, yellow bottom right.
    const std::string rle = RleQuartersBmp(1000, 600);
    for (const QSize wanted : { QSize(1000, 600), QSize(100, 60), QSize(333, 77) }) {
        const QImage img = DecodeBmpScaled(rle, wanted);
        ASSERT_EQ(img.size(), wanted);
        const int w = img.width(), h = img.height();
        EXPECT_EQ(img.pixel(w / 4, h / 4), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(3 * w / 4, h / 4), qRgb(0, 255, 0));
        EXPECT_EQ(img.pixel(w / 4, 3 * h / 4), qRgb(0, 0, 255));
        EXPECT_EQ(img.pixel(3 * w / 4, 3 * h / 4), qRgb(255, 255, 0));
    }
    // The bomb's few runs and the colour 0 it leaves elsewhere, whole and
    // reduced (at the floor: 1000 x 1000).
    const std::string small = RleBombBmp(1000, 1000);
    const QImage whole = DecodeBmp(small);
    const QImage reduced = DecodeBmpScaled(small, QSize(100, 100));
    ASSERT_EQ(whole.size(), QSize(1000, 1000));
    EXPECT_EQ(whole.pixel(0, 999), qRgb(255, 255, 255)); // run 0: colour 0
    EXPECT_EQ(whole.pixel(255, 999), qRgb(0xC0, 0x20, 0x20)); // run 1: colour 1
    EXPECT_EQ(whole.pixel(500, 500), qRgb(255, 255, 255));
    EXPECT_EQ(reduced.pixel(50, 50), qRgb(255, 255, 255));
}

TEST(PictureBudget, PicturesDecodeAtTheDrawnSizeIntoOneCacheWithABudget)
{
    test::ensureGuiApp();
    ScaledPictures& cache = ScaledPictures::Instance();
    const CacheBudget budget(2 * 200 * 200 * 4 + 1000); // two pictures drawn at 200 x 200
    const QRgb colours[] = { qRgb(200, 0, 0), qRgb(0, 150, 0), qRgb(0, 0, 220) };
    std::vector<CDibmap> dibs;
    for (const QRgb c : colours) {
        QImage img(2000, 1500, QImage::Format_RGB32);
        img.fill(c);
        dibs.push_back(DibOf(EncodeBmp(img)));
    }
    QImage target(800, 300, QImage::Format_RGB32);
    const auto draw = [&](int i) {
        target.fill(Qt::white);
        DrawSurface dc(target, 96, 96);
        dibs[size_t(i)].Paint(dc, Box { 10, 10, 210, 210 }, Box { 0, 0, 2000, 1500 });
        return target.pixel(110, 110);
    };
    struct Step {
        int drawn;
        std::vector<int> kept;
    };
    const Step steps[] = {
        { 0, { 0 } },
        { 1, { 0, 1 } },
        { 0, { 0, 1 } }, // drawn again: 1 is now the least recently drawn
        { 2, { 0, 2 } },
        { 1, { 1, 2 } }, // dropped, drawn again: decoded anew
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.drawn);
        EXPECT_EQ(draw(s.drawn), colours[s.drawn]);
        std::vector<int> kept;
        for (int i = 0; i < 3; ++i)
            if (cache.Has(&dibs[size_t(i)]))
                kept.push_back(i);
        EXPECT_EQ(kept, s.kept);
        // Only the drawn size is ever kept, never the 2000 x 1500 pixels.
        EXPECT_EQ(cache.InUse(), kept.size() * 200 * 200 * 4);
        EXPECT_FALSE(cache.Find(&dibs[size_t(s.drawn)], QSize(200, 200)).isNull());
    }

    // On a printer or PDF at 1200 dpi a picture is decoded at 300 dpi:
    // drawn 1000 device pixels wide, 250 of its pixels.
    {
        const CacheBudget big(ScaledPictures::kDefaultBudget);
        QImage page(1100, 900, QImage::Format_RGB32);
        DrawSurface dc(page, 1200, 1200);
        dc.setPrinting(true);
        dibs[0].Paint(dc, Box { 0, 0, 1000, 750 }, Box { 0, 0, 2000, 1500 });
        EXPECT_FALSE(cache.Find(&dibs[0], QSize(250, 188)).isNull());
        EXPECT_EQ(page.pixel(500, 300), colours[0]);
    }
}

TEST(PictureBudget, RefusedPictureDrawsACrossedBoxWithANoteAndKeepsItsBytes)
{
    test::ensureGuiApp();
    const std::string bomb = RleBombBmp();
    auto doc = PictureDocument(1, 1, bomb, bomb);
    const CWorkForm& wf = *doc->GetWorkForm(0);
    const auto* framed = dynamic_cast<const CFrameImage*>(wf.GetPage(0)->Objects().front().get());
    ASSERT_TRUE(framed);
    EXPECT_TRUE(framed->Dib().IsRefused());

    // Drawn: the box outlined and crossed in grey, the note in dark text
    // in its middle; nothing decoded.
    QImage shot(400, 300, QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
        DrawSurface dc(shot, 96, 96);
        framed->Dib().Paint(dc, Box { 20, 20, 380, 280 }, Box { 0, 0, 10000, 10000 });
    }
    shot.save(QDir::temp().filePath("refused-picture.png"));
    EXPECT_EQ(shot.pixel(20, 150), qRgb(0x80, 0x80, 0x80)); // left edge
    // On the diagonals: (20, 20) to (379, 279) passes (56, 46), the other
    // one (379, 20) to (20, 279) passes (343, 46).
    EXPECT_TRUE(DarkNear(shot, 56, 46));
    EXPECT_TRUE(DarkNear(shot, 343, 46));
    EXPECT_EQ(shot.pixel(56, 60), qRgb(0xF4, 0xF4, 0xF4)); // the box's fill beside it
    EXPECT_EQ(shot.pixel(10, 10), qRgb(255, 255, 255)); // outside
    int ink = 0;
    for (int y = 130; y < 170; ++y)
        for (int x = 120; x < 280; ++x)
            ink += qGray(shot.pixel(x, y)) < 0x60;
    EXPECT_GT(ink, 40) << "no note drawn";
    EXPECT_FALSE(ScaledPictures::Instance().Has(&framed->Dib()));

    // Saved and read again: the bytes verbatim, in the frame and the background.
    const std::string saved = NativeBytes(*doc);
    CMirelData again;
    ASSERT_TRUE(ReadNativeBytes(saved, again).ok());
    const CWorkForm& wf2 = *again.GetWorkForm(0);
    const auto* framed2 = dynamic_cast<const CFrameImage*>(wf2.GetPage(0)->Objects().front().get());
    ASSERT_TRUE(framed2);
    EXPECT_EQ(framed2->Dib().Data(), bomb);
    ASSERT_TRUE(wf2.GetBackgroundPicture());
    EXPECT_EQ(wf2.GetBackgroundPicture()->Dib().Data(), bomb);
}

// Opening, drawing every page to PNG and converting to PDF in a program of
// its own: the peak memory over that of a document without pictures stays
// within the reading bound (4 x the file + 64 MiB).
TEST(PictureBudget, DocumentsOfBombsStayWithinTheReadingBound)
{
    test::ensureGuiApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const auto save = [&](const std::string& name, CMirelData& doc) {
        const std::string path = folder + "/" + name + ".qwd";
        EXPECT_TRUE(SaveNativeFile(path, doc).ok());
        return path;
    };
    const std::string plain = save("plain", *PictureDocument(20, 0, {}, {}));
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        { "bombs", save("bombs", *PictureDocument(20, 2, RleBombBmp(), RleBombBmp())) },
        // Real run-length pictures of 16 megapixels in 136 KB each: taken,
        // and decoded at the size drawn only.
        { "large", save("large", *PictureDocument(20, 1, RleQuartersBmp(4000, 4000), {})) },
    };
    for (const char* format : { "png", "pdf" }) {
        const std::string report = folder + "/peak.txt";
        const Measured base
            = RunMeasured({ LANZHOU_BINARY, "--convert-to", format, "--outdir", folder, plain }, report);
        ASSERT_EQ(base.status, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " to " + format);
            const Measured run
                = RunMeasured({ LANZHOU_BINARY, "--convert-to", format, "--outdir", folder, c.path }, report);
            ASSERT_EQ(run.status, 0);
            const long fileKiB = static_cast<long>(std::filesystem::file_size(c.path) / 1024);
            const long bound = base.peakKiB + 4 * fileKiB + 64 * 1024;
            // The address sanitizer keeps freed blocks in quarantine and
            // adds shadow memory: the bound holds for the real program only.
            if (SlotPoolActive())
                EXPECT_LE(run.peakKiB, bound) << "peak " << run.peakKiB << " KiB, without pictures " << base.peakKiB;
            std::cout << c.name << " to " << format << ": peak " << run.peakKiB / 1024 << " MiB (without pictures "
                      << base.peakKiB / 1024 << " MiB, file " << fileKiB << " KiB)\n";
        }
    }
    // What the user sees: the first page of the bombs shows the note, the
    // large pictures their quarters.
    const QImage bombs(QString::fromStdString(folder + "/bombs-1.png"));
    const QImage large(QString::fromStdString(folder + "/large-1.png"));
    ASSERT_FALSE(bombs.isNull());
    ASSERT_FALSE(large.isNull());
    bombs.save(QDir::temp().filePath("bombs-page.png"));
    large.save(QDir::temp().filePath("large-page.png"));
    EXPECT_EQ(large.pixel(large.width() / 3, large.height() / 5), qRgb(255, 0, 0));
    int ink = 0;
    for (int y = 0; y < bombs.height(); ++y)
        for (int x = 0; x < bombs.width(); ++x)
            ink += qGray(bombs.pixel(x, y)) < 0x60;
    EXPECT_GT(ink, 100) << "no note on the page";
}

TEST(PictureBudget, PastingAJpegBombTakesNoMemory)
{
    test::ensureGuiApp();
    const std::string bomb = JpegBomb();
    ASSERT_FALSE(bomb.empty());
    // In a child of its own, against a child that does nothing.
    const auto peak = [&](bool paste) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (paste)
                (void)LoadDibFromBytes(bomb, "jpg");
            _exit(0);
        }
        int status = 0;
        rusage usage {};
        wait4(pid, &status, 0, &usage);
        return usage.ru_maxrss;
    };
    const long idle = peak(false);
    const long pasted = peak(true);
    EXPECT_LE(pasted, idle + 64 * 1024) << pasted << " KiB against " << idle;
}
