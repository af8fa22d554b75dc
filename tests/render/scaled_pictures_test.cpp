// The decoded copies pictures are drawn from: one per picture and size,
// kept under a budget by dropping the least recently used, dropped for
// pages out of view and with the picture itself.
#include "model/page.h"
#include "model/picture.h"
#include "model/scaled_pictures.h"
#include "model/work_form.h"
#include "surface/draw_surface.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace mirel::test {
namespace {

// A budget for the test, put back afterwards; the copies stored go too.
class ScaledPicturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        saved = cache.Budget();
        cache.SetBudget(0);
        cache.SetBudget(100 * 100 * 4 * 3); // three copies of 100 x 100
    }
    void TearDown() override
    {
        cache.SetBudget(0);
        cache.SetBudget(saved);
    }
    static QImage Copy(int side = 100)
    {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }
    ScaledPictures& cache = ScaledPictures::Instance();
    size_t saved = 0;
    int owners[6] = {};
};

TEST_F(ScaledPicturesTest, TheLeastRecentlyUsedCopiesGoWhenTheBudgetIsExceeded)
{
    struct Step {
        char op; // 's' store, 'f' find
        int owner;
        std::vector<int> kept; // the owners with a copy afterwards
    };
    const Step steps[] = {
        { 's', 0, { 0 } },
        { 's', 1, { 0, 1 } },
        { 's', 2, { 0, 1, 2 } },
        { 'f', 0, { 0, 1, 2 } }, // 0 used again: 1 is now the oldest
        { 's', 3, { 0, 2, 3 } },
        { 's', 4, { 0, 3, 4 } },
        { 's', 0, { 0, 3, 4 } }, // a new copy replaces the old one
        { 's', 5, { 0, 4, 5 } },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(1, s.op) + std::to_string(s.owner));
        if (s.op == 's')
            EXPECT_TRUE(cache.Store(&owners[s.owner], Copy()));
        else
            EXPECT_FALSE(cache.Find(&owners[s.owner], QSize(100, 100)).isNull());
        std::vector<int> kept;
        for (int i = 0; i < 6; ++i)
            if (cache.Has(&owners[i]))
                kept.push_back(i);
        EXPECT_EQ(kept, s.kept);
        EXPECT_EQ(cache.InUse(), kept.size() * 100 * 100 * 4);
        EXPECT_LE(cache.InUse(), cache.Budget());
    }
    // Another size is no hit; a copy larger than the budget is not kept.
    EXPECT_TRUE(cache.Find(&owners[0], QSize(50, 50)).isNull());
    EXPECT_FALSE(cache.Store(&owners[1], Copy(200)));
    EXPECT_FALSE(cache.Has(&owners[1]));
}

TEST_F(ScaledPicturesTest, CopiesOfPagesOutOfViewAndOfGonePicturesAreDropped)
{
    CWorkForm wf;
    wf.AddPage();
    wf.AddPage();
    const CTablePage* pages[] = { wf.GetPage(0), wf.GetPage(1), wf.GetPage(2) };
    for (int i = 0; i < 3; ++i) {
        const ScaledPicturePage drawing(pages[i]);
        cache.Store(&owners[i], Copy());
    }
    cache.Store(&owners[3], Copy()); // drawn outside any page: evicts owner 0
    EXPECT_FALSE(cache.Has(&owners[0]));
    cache.DropOutside([&](const CTablePage* p) { return p == pages[2]; });
    EXPECT_FALSE(cache.Has(&owners[1]));
    EXPECT_TRUE(cache.Has(&owners[2]));
    EXPECT_TRUE(cache.Has(&owners[3]));

    // A picture drawn smaller than its pixels keeps its copy at the size
    // drawn (on screen as on a printer), tagged with the page being drawn,
    // until it goes.
    const void* gone = nullptr;
    {
        QImage pixels(400, 400, QImage::Format_RGB32);
        pixels.fill(Qt::blue);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(pixels.save(&buffer, "BMP"));
        CDibmap dib;
        dib.SetData(bmp.toStdString());
        ASSERT_TRUE(dib.IsBitmap());
        gone = &dib;
        QImage target(200, 200, QImage::Format_RGB32);
        target.fill(Qt::white);
        for (const bool printing : { true, false }) {
            SCOPED_TRACE(printing);
            DrawSurface dc(target, 96, 96);
            dc.setPrinting(printing);
            const ScaledPicturePage drawing(pages[1]);
            dib.Paint(dc, Box { 10, 10, 110, 110 }, Box { 0, 0, 400, 400 });
            EXPECT_EQ(target.pixel(60, 60), qRgb(0, 0, 255));
            EXPECT_TRUE(cache.Has(&dib));
        }
        EXPECT_FALSE(cache.Find(&dib, QSize(100, 100)).isNull());
        // Shown larger than the budget allows a copy: drawn all the same,
        // and no copy is made.
        {
            DrawSurface dc(target, 96, 96);
            dib.Paint(dc, Box { 0, 0, 190, 190 }, Box { 0, 0, 400, 400 });
        }
        EXPECT_EQ(target.pixel(180, 180), qRgb(0, 0, 255));
        EXPECT_TRUE(cache.Find(&dib, QSize(190, 190)).isNull());
        EXPECT_LE(cache.InUse(), cache.Budget());
        cache.DropOutside([&](const CTablePage* p) { return p == pages[1]; });
        EXPECT_TRUE(cache.Has(&dib));
    }
    EXPECT_FALSE(cache.Has(gone));
}

} // namespace
} // namespace mirel::test
