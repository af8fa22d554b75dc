// Embedded items: their records keep the item's bytes exactly, a damaged
// record is refused, and the item's stored picture (or a labelled box when
// there is none) is drawn.
#include "graphics/ole_object.h"
#include "model/bmp_image.h"
#include "support/record_io.h"
#include "support/test_view.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>

using namespace mirel;
using mirel::test::Read;
using mirel::test::Write;

namespace {

// Every byte value, so that nothing is taken as text or trimmed.
std::string AllBytes(size_t n)
{
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(i * 7 + 3);
    return out;
}

std::string RedBmp(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    return EncodeBmp(image);
}

std::unique_ptr<COleObj> Embedded(std::string native, std::string picture, const char* kind)
{
    auto obj = std::make_unique<COleObj>();
    obj->SetRect(10, 20, 410, 320);
    obj->SetWrapType(2);
    obj->SetWrapMargins({ 1, 2, 3, 4 });
    auto item = std::make_unique<COleItem>();
    item->SetClassName(kind);
    item->SetNative(std::move(native));
    item->SetPresentation(std::move(picture));
    obj->SetItem(std::move(item));
    return obj;
}

TEST(OleObjects, RecordsKeepTheItemByteForByte)
{
    struct Case {
        const char* what;
        size_t nativeSize;
        bool withPicture;
        bool withItem;
    };
    const Case cases[] = {
        { "item with data and picture", 5000, true, true },
        { "item without picture", 300, false, true },
        { "empty item", 0, false, true },
        { "no item at all", 0, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<COleObj> obj
            = Embedded(AllBytes(c.nativeSize), c.withPicture ? RedBmp(8, 6) : "", "Word.Document.8");
        if (!c.withItem)
            obj->SetItem(nullptr);
        const std::string bytes = Write(*obj);
        auto back = Read<COleObj>(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetRect(), obj->GetRect());
        EXPECT_EQ(back->GetWrapType(), 2);
        EXPECT_EQ(back->GetWrapMargins(), (Rect { 1, 2, 3, 4 }));
        ASSERT_EQ(back->Item() != nullptr, c.withItem);
        if (c.withItem) {
            EXPECT_EQ(back->Item()->Native(), obj->Item()->Native());
            EXPECT_EQ(back->Item()->Presentation(), obj->Item()->Presentation());
            EXPECT_EQ(back->Item()->ClassName(), "Word.Document.8");
        }
        // Written again, the record is the same bytes.
        EXPECT_EQ(Write(*back), bytes);
        // A copy holds its own item with the same bytes.
        std::unique_ptr<CBasicObj> copy = back->Clone();
        auto* ole = DynamicCast<COleObj>(copy.get());
        ASSERT_NE(ole, nullptr);
        EXPECT_EQ(Write(*ole), bytes);
        if (c.withItem) {
            EXPECT_NE(ole->Item(), back->Item());
        }
    }
}

TEST(OleObjects, ADamagedItemLengthIsRefused)
{
    std::unique_ptr<COleObj> obj = Embedded(AllBytes(64), "", "Paint.Picture");
    std::string bytes = Write(*obj);
    // The native block's count follows the class name "Paint.Picture".
    const size_t at = bytes.find("Paint.Picture");
    ASSERT_NE(at, std::string::npos);
    const uint32_t huge = 0x7FFFFFF0;
    std::memcpy(&bytes[at + std::strlen("Paint.Picture")], &huge, 4);
    EXPECT_THROW(Read<COleObj>(bytes), ArchiveError);
    // Cut short: refused as well.
    std::string cut = Write(*obj);
    cut.resize(cut.size() - 30);
    EXPECT_THROW(Read<COleObj>(cut), ArchiveError);
}

TEST(OleObjects, TheStoredPictureOrALabelledBoxIsDrawn)
{
    test::ensureGuiApp(); // the label needs fonts
    test::TestView view;
    auto draw = [&](const COleObj& obj) {
        QImage image(500, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        DrawSurface dc(image, 96, 96);
        obj.Draw(view, dc);
        return image;
    };
    // With a picture: the picture fills the object's rectangle.
    std::unique_ptr<COleObj> pictured = Embedded(AllBytes(10), RedBmp(8, 6), "Paint.Picture");
    const Rect px = pictured->GetClientRect(view);
    const QImage a = draw(*pictured);
    EXPECT_EQ(a.pixel((px.left + px.right) / 2, (px.top + px.bottom) / 2), qRgb(255, 0, 0));
    EXPECT_EQ(a.pixel(px.right + 5, px.bottom + 5), qRgb(255, 255, 255));

    // Without one (or with bytes that are no picture): a grey box with the
    // item's kind written in it.
    for (const std::string& picture : { std::string(), std::string("not a picture") }) {
        std::unique_ptr<COleObj> plain = Embedded(AllBytes(10), picture, "Excel.Sheet.8");
        EXPECT_EQ(plain->Label(), "OLE对象 Excel.Sheet.8");
        const QImage b = draw(*plain);
        if (const QByteArray dir = qgetenv("MIREL_SCREENSHOTS"); !dir.isEmpty() && picture.empty())
            b.save(QString::fromLocal8Bit(dir) + "/ole-label.png");
        EXPECT_EQ(b.pixel(px.left + px.Width() - 10, px.bottom - 10), qRgb(0xF0, 0xF0, 0xF0));
        int dark = 0;
        for (int y = px.top + 2; y < px.top + 40; ++y)
            for (int x = px.left + 2; x < px.right - 2; ++x)
                dark += qGray(b.pixel(x, y)) < 128;
        EXPECT_GT(dark, 20); // the label
    }
}

} // namespace
