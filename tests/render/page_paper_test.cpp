// The paper of a page: colour, shadow and margin marks.
#include "model/page.h"
#include "model/work_form.h"
#include "render/page_paper.h"
#include "support/test_view.h"
#include "surface/draw_surface.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(TablePage, DrawsPaperShadowAndMarginMarks)
{
    CWorkForm wf;
    wf.backgroundColor = 0xE0F0FF; // a pale paper, RGB(FF,F0,E0)
    mirel::test::TestView view(10, 254); // 1 unit = 0.1 pixel: the page is 210 x 297 pixels
    QImage image(220, 310, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        mirel::DrawSurface dc(image, 254, 254);
        mirel::DrawPaper(*wf.GetPage(0), view, dc);
    }
    EXPECT_EQ(image.pixelColor(100, 150), QColor(0xFF, 0xF0, 0xE0)) << "paper colour";
    EXPECT_EQ(image.pixelColor(210, 150), QColor(Qt::black)) << "shadow on the right";
    EXPECT_EQ(image.pixelColor(100, 297), QColor(Qt::black)) << "shadow at the bottom";
    EXPECT_EQ(image.pixelColor(215, 150), QColor(Qt::gray)) << "nothing beyond";
    // Corner marks run 6 pixels outward from the content corners (20, 20).
    EXPECT_EQ(image.pixelColor(16, 20), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(image.pixelColor(20, 16), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(image.pixelColor(24, 24), QColor(0xFF, 0xF0, 0xE0)) << "no mark inside";
}
