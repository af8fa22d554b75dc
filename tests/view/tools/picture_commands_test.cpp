// Putting pictures on pages as a user does: the insert command's file
// choice, a click choosing the place, pasting a picture copied by another
// program, the picture seen on the page, large photos fitted and stored at
// 300 dpi of their placed size, pictures that cannot be read, undo.
#include "graphics/image.h"
#include "graphics/ole_object.h"
#include "model/picture.h"
#include "model/scaled_pictures.h"
#include "support/scratch_dir.h"
#include "tools/object_tools_support.h"
#include "view/page/command_ids.h"
#include "view/tools/picture_commands.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace mirel::test {
namespace {

using PictureCommandsTest = ObjectToolsTest;

QImage Photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(20, 120, 220));
    return img;
}

TEST_F(PictureCommandsTest, InsertCommandPutsThePictureWhereTheUserClickedAndShowsIt)
{
    ScratchDir dir("picture-insert");
    const std::string file = (dir.path() / "photo.png").string();
    ASSERT_TRUE(Photo(96, 48).save(QString::fromStdString(file)));

    const QPoint press = At({ 300, 400 });
    Click(press);
    scripted.QueueText(file); // the file dialog's answer
    Run(kInsertPictureCommand);
    ASSERT_EQ(ObjectCount(), 1);
    auto* pic = DynamicCast<CFrameImage>(Object(0));
    ASSERT_TRUE(pic);
    const Point p = UnitsAt(press);
    // At its natural size: 96 x 48 pixels at the view's resolution.
    EXPECT_EQ(pic->GetRect().left, p.x);
    EXPECT_EQ(pic->GetRect().top, p.y);
    EXPECT_EQ(pic->GetRect().Width(), 96 * 254 / view->DpiY());
    EXPECT_EQ(pic->GetRect().Height(), 48 * 254 / view->DpiY());
    EXPECT_EQ(view->Selection().size(), 1u);
    EXPECT_TRUE(doc->IsModified());

    const QImage shot = Shot();
    const QPoint middle = At({ p.x + pic->GetRect().Width() / 2, p.y + pic->GetRect().Height() / 2 });
    EXPECT_EQ(shot.pixel(middle), qRgb(20, 120, 220));

    undo->Undo();
    EXPECT_EQ(ObjectCount(), 0);
}

TEST(PicturePlace, InsertedObjectsStayOnThePage)
{
    // A4 with margins of 200: the writing area 200 .. 1900 x 200 .. 2770.
    const Rect area { 200, 200, 1900, 2770 };
    struct Case {
        const char* what;
        Rect placed;
        Rect kept;
    };
    const Case cases[] = {
        { "inside the writing area: at the click", { 300, 400, 800, 700 }, { 300, 400, 800, 700 } },
        { "in the margin, on the page: at the click", { 20, 30, 180, 150 }, { 20, 30, 180, 150 } },
        { "over the right edge: moved in", { 1800, 400, 2300, 700 }, { 1400, 400, 1900, 700 } },
        { "over the bottom edge: moved in", { 300, 2800, 800, 3100 }, { 300, 2470, 800, 2770 } },
        { "over both: moved in both ways", { 2000, 2900, 2500, 3200 }, { 1400, 2470, 1900, 2770 } },
        { "above and left of the page", { -100, -50, 400, 250 }, { 200, 200, 700, 500 } },
        { "wider than the area: its left at the area's", { 1500, 300, 3500, 500 }, { 200, 300, 2200, 500 } },
    };
    for (const Case& c : cases) {
        const Rect got = KeptOnPage(c.placed, area, 2100, 2970);
        EXPECT_EQ(got, c.kept) << c.what;
    }
}

TEST_F(PictureCommandsTest, APictureInsertedNearThePageEdgeIsMovedOntoThePage)
{
    ScratchDir dir("picture-edge");
    const std::string file = (dir.path() / "photo.png").string();
    ASSERT_TRUE(Photo(192, 96).save(QString::fromStdString(file)));
    // A click near the right edge of the page.
    const QPoint press = At({ wf->pageWidth - 50, 400 });
    Click(press);
    scripted.QueueText(file);
    Run(kInsertPictureCommand);
    ASSERT_EQ(ObjectCount(), 1);
    const Rect r = Object(0)->GetRect();
    const Rect area = wf->GetContentRect();
    EXPECT_EQ(r.right, area.right);
    EXPECT_EQ(r.top, UnitsAt(press).y);
    EXPECT_EQ(r.Width(), 192 * 254 / view->DpiY());
}

TEST_F(PictureCommandsTest, LargePhotoIsFittedToTheWritingAreaAndStoredAt300Dpi)
{
    ScratchDir dir("picture-large");
    const std::string file = (dir.path() / "big.jpg").string();
    ASSERT_TRUE(Photo(4000, 3000).save(QString::fromStdString(file), "JPEG", 80));
    CFrameImage* pic = InsertPictureFile(*view, file, std::nullopt, Point { 0, 0 });
    ASSERT_TRUE(pic);
    const Rect area = wf->GetContentRect();
    EXPECT_EQ(pic->GetRect().Width(), area.Width());
    EXPECT_EQ(pic->GetRect().Height(), area.Width() * 3000 / 4000);
    // What 300 dpi over the placed width needs, not the 4000 pixels.
    EXPECT_EQ(pic->Dib().GetWidth(), area.Width() * 300 / 254);
    EXPECT_LT(pic->Dib().Data().size(), size_t(4000) * 3000 * 4 / 4); // a quarter of the decoded original

    // Placed in a rectangle chosen by the caller, a small picture keeps its pixels.
    const std::string small = (dir.path() / "small.bmp").string();
    ASSERT_TRUE(Photo(20, 10).save(QString::fromStdString(small), "BMP"));
    CFrameImage* kept = InsertPictureFile(*view, small, Rect { 100, 100, 1100, 600 });
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetRect(), (Rect { 100, 100, 1100, 600 }));
    EXPECT_EQ(kept->Dib().GetWidth(), 20);
}

TEST_F(PictureCommandsTest, PastingAPictureFromAnotherProgramInsertsIt)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Photo(30, 30).save(&buffer, "PNG"));
    auto* data = new QMimeData;
    data->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(data);

    Click(At({ 500, 500 }));
    EXPECT_TRUE(view->Commands().IsEnabled(cmd::kPaste));
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ObjectCount(), 1);
    auto* pic = DynamicCast<CFrameImage>(Object(0));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Dib().GetWidth(), 30);
    EXPECT_EQ(pic->GetRect().left, UnitsAt(At({ 500, 500 })).x);
}

TEST_F(PictureCommandsTest, APictureThatCannotBeReadInsertsNothingAndSaysWhy)
{
    ScratchDir dir("picture-bad");
    std::ofstream(dir.path() / "bad.jpg") << "\xFF\xD8 this is no picture";
    scripted.ClearCalls();
    EXPECT_FALSE(InsertPictureFile(*view, (dir.path() / "bad.jpg").string()));
    EXPECT_EQ(ObjectCount(), 0);
    ASSERT_EQ(scripted.Calls().size(), 1u);
    EXPECT_NE(scripted.Calls()[0].text.find("无法插入图片"), std::string::npos);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(PictureCommandsTest, ScaledCopiesOfPicturesOnPagesFarFromViewAreDropped)
{
    // One 400 x 300 picture on each of eight pages, shown at about 76 x 57
    // pixels: each is drawn from a scaled copy while its page is near.
    ScratchDir dir("picture-far");
    const std::string file = (dir.path() / "photo.bmp").string();
    ASSERT_TRUE(Photo(400, 300).save(QString::fromStdString(file), "BMP"));
    std::vector<CFrameImage*> pictures;
    for (int p = 0; p < 8; ++p) {
        CTablePage* page = p == 0 ? Page(0) : wf->AddPage();
        view->SetCurrentPage(page, true);
        CFrameImage* pic = InsertPictureFile(*view, file, Rect { 300, 300, 500, 450 });
        ASSERT_TRUE(pic);
        pictures.push_back(pic);
    }
    view->ClearSelection();
    view->Relayout(); // the grid takes the new pages
    ScaledPictures& cache = ScaledPictures::Instance();

    struct Case {
        int shownPage;
        std::vector<int> near; // pages whose pictures must keep their copy
        std::vector<int> far; // pages whose copies must be gone
    };
    const Case cases[] = {
        { 0, { 0 }, { 3, 4, 5, 6, 7 } },
        { 7, { 7 }, { 0, 1, 2, 3, 4 } },
        { 0, { 0 }, { 3, 4, 5, 6, 7 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownPage);
        view->SetCurrentPage(Page(c.shownPage), true);
        const Point from = view->PageToGrid({ 0, 0 }, Page(c.shownPage));
        const Point to = view->PageToGrid({ 800, 800 }, Page(c.shownPage));
        view->ScrollToShow({ from.x, from.y, to.x, to.y });
        const QImage shot = Shot();
        // What the user sees: the picture's colour in the middle of it.
        const QPoint middle = At({ 400, 375 }, c.shownPage);
        ASSERT_TRUE(shot.rect().contains(middle));
        EXPECT_EQ(shot.pixel(middle), qRgb(20, 120, 220));
        for (int p : c.near)
            EXPECT_TRUE(cache.Has(&pictures[p]->Dib())) << "page " << p;
        for (int p : c.far)
            EXPECT_FALSE(cache.Has(&pictures[p]->Dib())) << "page " << p;
    }
    // A picture deleted with its page takes its copy along.
    const void* last = &pictures[0]->Dib();
    EXPECT_TRUE(cache.Has(last));
    Page(0)->TakeObject(pictures[0]).reset();
    EXPECT_FALSE(cache.Has(last));
}

TEST_F(PictureCommandsTest, EmbeddingAFileKeepsItsBytesAndDrawsItsLabelledBox)
{
    ScratchDir dir("ole-insert");
    const std::string file = (dir.path() / "预算.xls").string();
    std::string content("\xD0\xCF\x11\xE0 sheet data", 16);
    content.push_back('\0');
    content += "after a zero byte";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    const std::string empty = Bytes();
    const QPoint press = At({ 300, 400 });
    Click(press);
    scripted.QueueText(file);
    ASSERT_TRUE(view->Commands().IsEnabled(kInsertEmbeddedCommand));
    Run(kInsertEmbeddedCommand);
    ASSERT_EQ(ObjectCount(), 1);
    auto* ole = DynamicCast<COleObj>(Object(0));
    ASSERT_TRUE(ole && ole->Item());
    EXPECT_EQ(ole->Item()->Native(), content);
    EXPECT_EQ(ole->Label(), "OLE对象 预算.xls");
    const Point p = UnitsAt(press);
    EXPECT_EQ(ole->GetRect().left, p.x);
    EXPECT_EQ(ole->GetRect().top, p.y);
    EXPECT_EQ(view->Selection(), std::vector<CBasicObj*> { ole });

    // The grey box is drawn where the item is, with dark label text in it.
    const QImage shot = Shot();
    const QPoint inside = At({ p.x + 5, p.y + ole->GetRect().Height() - 10 });
    EXPECT_EQ(shot.pixel(inside), qRgb(0xF0, 0xF0, 0xF0));
    bool label = false;
    const QPoint a = At({ p.x, p.y }), b = At({ ole->GetRect().right, ole->GetRect().bottom });
    for (int y = a.y() + 2; y < b.y() - 2 && !label; ++y)
        for (int x = a.x() + 2; x < b.x() - 2 && !label; ++x)
            label = qGray(shot.pixel(x, y)) < 110;
    EXPECT_TRUE(label);

    // Saved and read back, the item's bytes are the same.
    CMirelData reread;
    ASSERT_TRUE(ReadNativeBytes(Bytes(), reread).ok());
    ASSERT_EQ(reread.GetWorkForm(0)->GetPage(0)->Objects().size(), 1u);
    auto* back = DynamicCast<COleObj>(reread.GetWorkForm(0)->GetPage(0)->Objects()[0].get());
    ASSERT_TRUE(back && back->Item());
    EXPECT_EQ(back->Item()->Native(), content);

    // One undo step.
    undo->Undo();
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(Bytes(), empty);
    undo->Redo();
    EXPECT_EQ(ObjectCount(), 1);
}

TEST_F(PictureCommandsTest, EmbeddingIsRefusedUnderProtectionAndForMissingFiles)
{
    ScratchDir dir("ole-refused");
    const std::string file = (dir.path() / "a.bin").string();
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("data", f);
        std::fclose(f);
    }
    for (int protection : { 1, 2 }) {
        SCOPED_TRACE(protection);
        doc->protectType = protection;
        EXPECT_FALSE(view->Commands().IsEnabled(kInsertEmbeddedCommand));
        EXPECT_EQ(InsertEmbeddedFile(*view, file, Point { 0, 0 }), nullptr);
    }
    doc->protectType = 0;
    EXPECT_EQ(ObjectCount(), 0);

    scripted.ClearCalls();
    EXPECT_EQ(InsertEmbeddedFile(*view, (dir.path() / "missing.bin").string(), Point { 0, 0 }), nullptr);
    EXPECT_EQ(ObjectCount(), 0);
    ASSERT_EQ(scripted.Calls().size(), 1u);
    EXPECT_EQ(scripted.Calls()[0].text, "无法插入OLE对象：文件打不开");

    // Cancelling the file choice inserts nothing.
    scripted.QueueText(std::nullopt);
    Run(kInsertEmbeddedCommand);
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(InsertEmbeddedFile(*view, file, Point { 0, 0 })->Item()->Native(), "data");
}

} // namespace
} // namespace mirel::test
