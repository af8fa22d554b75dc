// Geometry, locks, the information text and the filled-object record.
#include "model/archive.h"
#include "model/basic_obj.h"
#include "model/filled_obj.h"
#include "model/page.h"
#include "model/view_context.h"
#include "support/bytes.h"
#include "support/test_view.h"

#include <gtest/gtest.h>

using mirel::Rect;

// SetRect swaps reversed edges so that left ≤ right and top ≤ bottom. SetRectDirect stores the
// edges as given, and Normalize does the same swap afterwards.
TEST(BasicObj, SetRectNormalises)
{
    struct Case {
        Rect in, out;
    };
    const Case cases[] = {
        { { 10, 20, 30, 40 }, { 10, 20, 30, 40 } },
        { { 30, 20, 10, 40 }, { 10, 20, 30, 40 } },
        { { 10, 40, 30, 20 }, { 10, 20, 30, 40 } },
        { { 30, 40, 10, 20 }, { 10, 20, 30, 40 } },
    };
    for (const Case& c : cases) {
        CBasicObj obj;
        obj.SetRect(c.in);
        EXPECT_EQ(obj.GetRect(), c.out);
        obj.SetRectDirect(c.in.left, c.in.top, c.in.right, c.in.bottom);
        obj.Normalize();
        EXPECT_EQ(obj.GetRect(), c.out);
    }
    CBasicObj obj;
    obj.SetRect(0, 0, 100, 50);
    // Moving the left edge to 150, past the right edge at 100, swaps them and gives 100..150.
    obj.SetLeft(150); // past the right edge: swapped
    EXPECT_EQ(obj.GetRect(), (Rect { 100, 0, 150, 50 }));
    obj.OffsetBy(-100, 10);
    EXPECT_EQ(obj.GetRect(), (Rect { 0, 10, 50, 60 }));
}

// The cases show the lock rules. From 0 or 1, any of 0, 1 or 2 is taken. Once at 2, setting 0 or 1
// changes nothing, and only −2 clears the lock to 0. −2 also clears a lock of 1.
TEST(BasicObj, LockTable)
{
    struct Case {
        int start, set, expected;
    };
    const Case cases[] = {
        { 0, 1, 1 },
        { 1, 0, 0 },
        { 0, 2, 2 },
        { 2, 0, 2 },
        { 2, 1, 2 },
        { 2, -2, 0 },
        { 1, -2, 0 },
    };
    for (const Case& c : cases) {
        CBasicObj obj;
        obj.SetLock(c.start);
        if (c.start == 2) {
            ASSERT_EQ(obj.GetLock(), 2);
        }
        obj.SetLock(c.set);
        EXPECT_EQ(obj.GetLock(), c.expected) << c.start << " then " << c.set;
    }
}

// Lock 1 makes both moves return false and leaves the rectangle alone. Unlocked, MoveBy gives
// (10,10,110,110), then handle 5 (bottom right) dragged to (200,200) gives (10,10,200,200).
TEST(BasicObj, LockedObjectDoesNotMove)
{
    CBasicObj obj;
    obj.SetRect(0, 0, 100, 100);
    obj.SetLock(1);
    EXPECT_FALSE(obj.MoveBy(nullptr, 10, 10));
    EXPECT_FALSE(obj.MoveHandleTo(5, { 200, 200 }, nullptr));
    EXPECT_EQ(obj.GetRect(), (Rect { 0, 0, 100, 100 }));
    obj.SetLock(0);
    EXPECT_TRUE(obj.MoveBy(nullptr, 10, 10));
    EXPECT_TRUE(obj.MoveHandleTo(5, { 200, 200 }, nullptr));
    EXPECT_EQ(obj.GetRect(), (Rect { 10, 10, 200, 200 }));
}

// One unit is a tenth of a millimetre. The left edge 105 reads 10.5, the top 200 reads 20.0, width
// 405 − 105 = 300 reads 30.0, and height 350 − 200 = 150 reads 15.0.
TEST(BasicObj, InformationTextInMillimetres)
{
    CBasicObj obj;
    obj.SetRect(105, 200, 405, 350);
    EXPECT_EQ(obj.GetInfoText(), "左上角:(10.5,20.0), 宽度: 30.0, 高度: 15.0 毫米");
}

TEST(BasicObj, HandlesAndHitTest)
{
    mirel::test::TestView view(100, 254); // 1 unit = 1 pixel
    CBasicObj obj;
    obj.SetRect(100, 200, 300, 400);
    struct Case {
        int handle;
        mirel::Point at;
    };
    // The handles run counter-clockwise from the top left: 1 top left, 3 bottom left, 5 bottom
    // right, 7 top right, and the even numbers at the middles of the sides between them.
    const Case cases[] = { { 1, { 100, 200 } }, { 2, { 100, 300 } }, { 3, { 100, 400 } }, { 4, { 200, 400 } },
        { 5, { 300, 400 } }, { 6, { 300, 300 } }, { 7, { 300, 200 } }, { 8, { 200, 200 } } };
    for (const Case& c : cases) {
        mirel::Point p;
        ASSERT_TRUE(obj.GetHandle(c.handle, p));
        EXPECT_EQ(p, c.at);
        // A point 3 pixels right of and above a handle still hits it.
        EXPECT_EQ(obj.HitTest(view, { c.at.x + 3, c.at.y - 3 }, true), c.handle);
    }
    mirel::Point p;
    EXPECT_FALSE(obj.GetHandle(10, p)) << "not rotatable";
    EXPECT_FALSE(obj.GetHandle(9, p));
    // A point inside the rectangle but far from every handle hits none. 4 pixels to the right of
    // handle 1 is already outside its zone.
    EXPECT_EQ(obj.HitTest(view, { 150, 250 }, true), 0);
    EXPECT_EQ(obj.HitTest(view, { 104, 200 }, true), 0);
}

TEST(BasicObj, ChildrenAreOwnedAndFound)
{
    CBasicObj parent;
    auto child = std::make_unique<CBasicObj>();
    CBasicObj* raw = child.get();
    parent.AppendChild(std::move(child));
    EXPECT_TRUE(parent.ContainsChild(raw));
    EXPECT_EQ(raw->GetParent(), &parent);
    EXPECT_EQ(parent.GetChild(0), raw);
    EXPECT_EQ(parent.GetChild(1), nullptr);
    EXPECT_EQ(parent.GetChild(-1), nullptr);
    std::unique_ptr<CBasicObj> back;
    // Removal with an out pointer returns 0 and hands ownership back to the caller. A second
    // removal returns −1 because the object is no longer a child.
    EXPECT_EQ(parent.RemoveChild(nullptr, raw, false, &back), 0);
    EXPECT_EQ(back.get(), raw);
    EXPECT_EQ(parent.RemoveChild(nullptr, raw, true), -1);
}

// Page, stacking side, wrap and the host's flag: an object that never set
// them reports the defaults; set values hold, setting the defaults again
// brings them back; a copy takes the wrap and the side, not the page, its
// place there or the flag.
namespace {
// The defaults are those of an object that never set any placement: no page, index 0, above the
// text, wrap type 0, wrap margins 25/0/25/0 and flag 0.
struct PlacementSeen {
    CTablePage* page = nullptr;
    int pageIndex = 0;
    bool above = true;
    int wrapType = 0;
    Rect wrap { 25, 0, 25, 0 };
    int flag = 0;
};

// Reads all six placement values through the public getters, so defaults and set values are
// compared in the same way.
PlacementSeen SeenOn(const CBasicObj& obj)
{
    return { obj.GetPage(), obj.GetPageIndex(), obj.IsAboveText(), obj.GetWrapType(), obj.GetWrapMargins(),
        obj.GetObjectFlag() };
}

void ExpectPlacement(const CBasicObj& obj, const PlacementSeen& want)
{
    const PlacementSeen seen = SeenOn(obj);
    EXPECT_EQ(seen.page, want.page);
    EXPECT_EQ(seen.pageIndex, want.pageIndex);
    EXPECT_EQ(seen.above, want.above);
    EXPECT_EQ(seen.wrapType, want.wrapType);
    EXPECT_EQ(seen.wrap, want.wrap);
    EXPECT_EQ(seen.flag, want.flag);
}
} // namespace

TEST(BasicObj, PlacementOnThePageHoldsAndCopiesItsOwnParts)
{
    const PlacementSeen defaults;
    ExpectPlacement(CBasicObj(), defaults);

    CTablePage page;
    CBasicObj obj;
    obj.SetPage(&page);
    obj.SetPageIndex(7);
    obj.SetBelowText();
    obj.SetWrapType(2);
    obj.SetWrapMargins({ 1, 2, 3, 4 });
    obj.SetObjectFlag(-5);
    ExpectPlacement(obj, { &page, 7, false, 2, { 1, 2, 3, 4 }, -5 });

    CBasicObj copy;
    copy.SetObjectFlag(3);
    copy.CopyFrom(obj);
    // The copy keeps its own flag 3 and gets no page and index 0, but takes the source's side,
    // wrap type and margins.
    ExpectPlacement(copy, { nullptr, 0, false, 2, { 1, 2, 3, 4 }, 3 });

    obj.SetPage(nullptr);
    obj.SetPageIndex(0);
    obj.SetAboveText();
    obj.SetWrapType(0);
    obj.SetWrapMargins(defaults.wrap);
    obj.SetObjectFlag(0);
    ExpectPlacement(obj, defaults);
    // Only the side below the text, on a fresh object.
    CBasicObj below;
    below.SetAboveText();
    EXPECT_TRUE(below.IsAboveText());
    below.SetBelowText();
    ExpectPlacement(below, { nullptr, 0, false, 0, defaults.wrap, 0 });
}

// An object without fill writes 28 bytes after its class tag. Reading it back gives the defaults:
// no-fill 1, fill colour 0xFF000000, hatch style 99 and hatch colour 0.
TEST(FilledObj, UnfilledRecordIs28BytesAndReadsDefaults)
{
    CFilledObj obj;
    obj.SetRect(1, 2, 3, 4);
    mirel::Archive out;
    out.WriteObject(&obj);
    const std::string& bytes = out.Buffer();
    const std::string tag = mirel::test::Bytes().newClass(2000, "CFilledObj");
    ASSERT_EQ(bytes.substr(0, tag.size()), tag);
    EXPECT_EQ(bytes.size() - tag.size(), 28u);

    mirel::Archive in(bytes);
    auto back = in.ReadOwned<CFilledObj>();
    EXPECT_EQ(back->GetNoFill(), 1);
    EXPECT_EQ(back->GetFillColor(), 0xFF000000u);
    EXPECT_EQ(back->GetHatchStyle(), 99);
    EXPECT_EQ(back->GetHatchColor(), 0u);
}

// Once fill is switched on, the colour and hatch set through the setters survive a write and read.
// No fill picture is created by the round trip.
TEST(FilledObj, FilledRecordCarriesColourAndHatch)
{
    CFilledObj obj;
    obj.SetNoFill(nullptr, 0);
    obj.SetFillColor(nullptr, 0x00FF00);
    obj.SetHatchStyle(nullptr, 4);
    obj.SetHatchColor(nullptr, 0x0000FF);
    mirel::Archive out;
    out.WriteObject(&obj);
    const std::string bytes = out.TakeBuffer();
    mirel::Archive in(bytes);
    auto back = in.ReadOwned<CFilledObj>();
    EXPECT_EQ(back->GetNoFill(), 0);
    EXPECT_EQ(back->GetFillColor(), 0x00FF00u);
    EXPECT_EQ(back->GetHatchStyle(), 4);
    EXPECT_EQ(back->GetHatchColor(), 0x0000FFu);
    EXPECT_EQ(back->GetFillPicture(), nullptr);
}
