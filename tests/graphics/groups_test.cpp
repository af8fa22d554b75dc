// Groups, rotated characters and buttons: records, grouping, scaling by
// handles, rotation steps, old size codes, and the button's face.
#include "graphics/groups.h"
#include "graphics/rectangle.h"
#include "model/font_size.h"
#include "support/record_io.h"
#include "support/test_view.h"
#include "surface/draw_surface.h"
#include "surface/system_colors.h"

#include <QImage>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace mirel;
using mirel::test::Read;
using mirel::test::Write;

namespace {

// Sets the schema written before a class name in a record.
void PatchSchema(std::string& bytes, const char* className, uint16_t schema)
{
    const size_t at = bytes.find(className);
    ASSERT_NE(at, std::string::npos);
    std::memcpy(&bytes[at - 4], &schema, 2);
}

std::unique_ptr<CBasicObj> Box(Rect r)
{
    auto obj = std::make_unique<CRectangle>();
    obj->SetRect(r);
    return obj;
}

TEST(Groups, MembersAreStoredRelativeToTheGroup)
{
    CGroupObj group;
    std::vector<std::unique_ptr<CBasicObj>> members;
    members.push_back(Box({ 100, 200, 300, 400 }));
    members.push_back(Box({ 250, 350, 500, 450 }));
    members.front()->SetLock(1);
    group.AddChildren(std::move(members));
    EXPECT_EQ(group.GetRect(), (Rect { 100, 200, 500, 450 }));
    ASSERT_EQ(group.ChildCount(), 2);
    EXPECT_EQ(group.GetChild(0)->GetRect(), (Rect { 0, 0, 200, 200 }));
    EXPECT_EQ(group.GetChild(1)->GetRect(), (Rect { 150, 150, 400, 250 }));
    EXPECT_EQ(group.GetChild(0)->GetLock(), 0); // unlocked when joining
    EXPECT_EQ(group.GetChild(1)->GetPageRect(), (Rect { 250, 350, 500, 450 }));

    auto back = Read<CGroupObj>(Write(group));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetRect(), group.GetRect());
    EXPECT_EQ(back->GetChild(1)->GetPageRect(), (Rect { 250, 350, 500, 450 }));
    EXPECT_FLOAT_EQ(back->GroupScale(), 100.0f);

    // Ungrouping gives the members back where they were on the page.
    auto released = group.ReleaseChildren();
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[1]->GetRect(), (Rect { 250, 350, 500, 450 }));
    EXPECT_EQ(released[1]->GetParent(), nullptr);
}

TEST(Groups, OldGroupsAreReadInPlace)
{
    // A schema-2000 group: members in page coordinates, no wrap fields and
    // no scale.
    CGroupObj old;
    old.SetRect(100, 200, 500, 450);
    auto member = Box({ 250, 350, 500, 450 });
    member->SetParent(&old);
    old.AppendChild(std::move(member));
    std::string bytes = Write(old);
    bytes.resize(bytes.size() - (2 + 16 + 4));
    PatchSchema(bytes, "CGroupObj", 2000);
    auto group = Read<CGroupObj>(bytes);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetChild(0)->GetRect(), (Rect { 150, 150, 400, 250 }));
    EXPECT_EQ(group->GetChild(0)->GetPageRect(), (Rect { 250, 350, 500, 450 }));
}

TEST(Groups, DoubleWidthDoublesHeightAndScale)
{
    CGroupObj group;
    std::vector<std::unique_ptr<CBasicObj>> members;
    members.push_back(Box({ 0, 0, 200, 100 }));
    group.AddChildren(std::move(members));
    ASSERT_TRUE(group.MoveHandleTo(6, { 400, 50 }, nullptr)); // right-middle
    EXPECT_EQ(group.GetRect(), (Rect { 0, 0, 400, 200 }));
    EXPECT_FLOAT_EQ(group.GroupScale(), 200.0f);
    // A kept copy (what undo restores from) carries the scale.
    CGroupObj kept;
    kept.CopyFrom(group);
    EXPECT_FLOAT_EQ(kept.GroupScale(), 200.0f);
    group.SetLock(1);
    EXPECT_FALSE(group.MoveHandleTo(6, { 800, 50 }, nullptr));
    EXPECT_EQ(group.GetRect(), (Rect { 0, 0, 400, 200 }));
}

TEST(RotatedCharacters, RotationSizesAndRecords)
{
    CRotateChar c;
    c.SetRect(1000, 1000, 1000, 1000);
    c.SetFontSize(nullptr, 16);
    const int side = (SizeToHundredthsMm(16) + 5) / 10;
    EXPECT_EQ(c.GetRect(), (Rect { 1000, 1000, 1000 + side, 1000 + side }));
    const int wide = c.GetRect().Width();
    c.SetText(nullptr, "A");
    EXPECT_EQ(c.GetRect().Width(), wide / 2); // a single-byte letter is half as wide

    // The rotation handle turns in steps of ten degrees: 37° turns 30°.
    struct Case {
        double degrees;
        int angle;
    };
    for (const Case& k : { Case { 37, 300 }, Case { 90, 900 }, Case { 5, 0 }, Case { -45, -400 } }) {
        const Point centre = c.GetCenter();
        const double r = k.degrees * 3.14159265358979 / 180;
        const Point p { centre.x + static_cast<int>(1000 * std::cos(r)),
            centre.y - static_cast<int>(1000 * std::sin(r)) };
        ASSERT_TRUE(c.MoveHandleTo(10, p, nullptr));
        EXPECT_EQ(c.GetAngle(), k.angle) << k.degrees;
    }

    // Old files kept sizes in 0.01 mm.
    c.SetAngle(450);
    c.SetFontSize(nullptr, 555);
    auto back = Read<CRotateChar>(Write(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetFontSize(), 16);
    EXPECT_EQ(back->GetAngle(), 450);
    EXPECT_EQ(back->GetText(), "A");
    EXPECT_EQ(CRotateChar::PointsOfOldSize(185), 5);
    EXPECT_EQ(CRotateChar::PointsOfOldSize(26400), 748);
    EXPECT_EQ(CRotateChar::PointsOfOldSize(600), 600); // not in the table: kept
    EXPECT_EQ(CRotateChar::PointsOfOldSize(12), 12);
}

TEST(RotatedCharacters, HandlesBoundsAndHitAreaFollowTheTurn)
{
    // "A" is 50 wide and 100 high at (1000, 1000); turned by 90 degrees
    // about its centre (1025, 1050) it lies across, 100 wide and 50 high.
    CRotateChar c;
    c.SetText(nullptr, "A");
    c.SetFontSize(nullptr, 16);
    const int h = c.GetRect().Height();
    const int w = c.GetRect().Width();
    ASSERT_EQ(w, h / 2);
    c.SetRect(1000, 1000, 1000 + w, 1000 + h);
    const Point centre { 1000 + w / 2, 1000 + h / 2 };
    c.SetAngle(900);
    const Rect bound = c.GetBoundRect();
    EXPECT_NEAR(bound.left, centre.x - h / 2, 1);
    EXPECT_NEAR(bound.right, centre.x + h / 2, 1);
    EXPECT_NEAR(bound.top, centre.y - w / 2, 1);
    EXPECT_NEAR(bound.bottom, centre.y + w / 2, 1);

    // Handles 1, 3, 5, 7: the turned top-left, top-right, bottom-right and
    // bottom-left corners; 10 half the width out along the angle.
    struct Case {
        int handle;
        Point at;
    } cases[] = {
        { 1, { centre.x - h / 2, centre.y + w / 2 } },
        { 3, { centre.x - h / 2, centre.y - w / 2 } },
        { 5, { centre.x + h / 2, centre.y - w / 2 } },
        { 7, { centre.x + h / 2, centre.y + w / 2 } },
        { 10, { centre.x, centre.y - w / 2 } },
    };
    for (const Case& k : cases) {
        Point p;
        ASSERT_TRUE(c.GetHandle(k.handle, p)) << k.handle;
        EXPECT_NEAR(p.x, k.at.x, 1) << k.handle;
        EXPECT_NEAR(p.y, k.at.y, 1) << k.handle;
    }
    for (int n : { 2, 4, 6, 8, 9, 11 }) {
        Point p;
        EXPECT_FALSE(c.GetHandle(n, p)) << n;
    }

    // A click inside the turned character, outside the upright one, takes
    // it; one inside the upright one only does not.
    const auto click = [](Point p) { return Rect { p.x, p.y, p.x + 1, p.y + 1 }; };
    EXPECT_TRUE(c.IntersectsRect(click({ centre.x + h / 2 - 3, centre.y })));
    EXPECT_FALSE(c.IntersectsRect(click({ 1002, 1002 })));
    // Any stored angle (a file may hold the extremes) turns within one turn:
    // the centre is always inside.
    for (int angle : { INT32_MIN, INT32_MAX, -3600, 3600 * 5 + 450 }) {
        SCOPED_TRACE(angle);
        c.SetAngle(angle);
        EXPECT_TRUE(c.IntersectsRect(click(c.GetCenter())));
        EXPECT_TRUE(c.GetBoundRect().Contains(c.GetCenter()));
    }
    // Upright again: the rectangle itself.
    c.SetAngle(0);
    EXPECT_EQ(c.GetBoundRect(), c.GetRect());
    EXPECT_TRUE(c.IntersectsRect(click({ 1002, 1002 })));
}

TEST(Buttons, RecordAndSunkenFaceWhilePressed)
{
    TButton button;
    button.SetRect(0, 0, 400, 200);
    button.SetCommand("Beep();PageDown();");
    button.SetButtonShape(7);
    button.SetLock(1);
    EXPECT_EQ(button.GetFillColor(), SysColor::ButtonFace);
    EXPECT_EQ(button.GetNoFill(), 0);
    EXPECT_EQ(button.DefaultParagraph().lineSpace, 10);
    auto back = Read<TButton>(Write(button));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetCommand(), "Beep();PageDown();");
    EXPECT_EQ(back->GetButtonShape(), 7);
    EXPECT_TRUE(back->IsLive());
    // A kept copy (what undo restores from) carries the command, the
    // outline and the name.
    button.SetName("Go");
    TButton kept;
    kept.CopyFrom(button);
    EXPECT_EQ(kept.GetCommand(), "Beep();PageDown();");
    EXPECT_EQ(kept.GetButtonShape(), 7);
    EXPECT_EQ(kept.GetName(), "Go");

    // The edge: light top-left and dark bottom-right, exchanged while held.
    button.SetButtonShape(0);
    test::TestView view;
    auto edges = [&] {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        DrawSurface dc(image, 96, 96);
        button.Draw(view, dc);
        const Rect px = button.GetClientRect(view);
        return std::pair { qGray(image.pixel(px.left, px.top + 5)), qGray(image.pixel(px.right - 1, px.bottom - 5)) };
    };
    const auto [upLeft, upRight] = edges();
    EXPECT_GT(upLeft, 200);
    EXPECT_LT(upRight, 100);
    ASSERT_TRUE(button.Press(&view, { 200, 100 }));
    const auto [downLeft, downRight] = edges();
    EXPECT_LT(downLeft, 100);
    EXPECT_GT(downRight, 200);
}

TEST(DrawObjects, RecordsOfBothSchemas)
{
    CDrawObj outline;
    EXPECT_EQ(outline.GetShapeType(), 1);
    EXPECT_EQ(outline.GetVerAlignment(), 1);
    EXPECT_EQ(outline.DefaultParagraph().alignment, 1);
    outline.SetRect(0, 0, 400, 300);
    std::string bytes = Write(outline);
    auto back = Read<CDrawObj>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetShapeType(), 1);
    EXPECT_EQ(back->GetRect(), (Rect { 0, 0, 400, 300 }));
    // A record of another schema holds only the text object.
    const size_t tail = 4 + 4 + 4 + 2 + 4 + 4 + 2 + 16;
    bytes.resize(bytes.size() - tail);
    PatchSchema(bytes, "CDrawObj", 2000);
    auto old = Read<CDrawObj>(bytes);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->GetRect(), (Rect { 0, 0, 400, 300 }));
    // A point count beyond the record is refused.
    std::string bad = Write(outline);
    const int32_t huge = 1 << 28;
    std::memcpy(&bad[bad.size() - 2 - 16 - 4], &huge, 4);
    EXPECT_THROW(Read<CDrawObj>(bad), ArchiveError);
}

// Undo gives an object back from a kept copy: the outline comes back too.
TEST(DrawObjects, KeptCopyCarriesTheOutline)
{
    CDrawObj outline;
    outline.SetRect(0, 0, 400, 300);
    outline.SetLineStyle(nullptr, 3, 0);
    outline.SetLineColor(nullptr, 0x0000FF, 0);
    outline.SetLineWidth(nullptr, 7, 0);
    outline.SetVerAlignment(nullptr, 2);
    outline.SetPoints({ { 0, 0 }, { 400, 150 }, { 0, 300 } });
    CDrawObj kept;
    kept.CopyFrom(outline);
    EXPECT_EQ(kept.GetLineStyle(0), 3);
    EXPECT_EQ(kept.GetLineColor(0), 0x0000FFu);
    EXPECT_EQ(kept.GetLineWidth(0), 7);
    EXPECT_EQ(kept.GetVerAlignment(), 2);
    EXPECT_EQ(kept.Points(), outline.Points());
    EXPECT_EQ(Write(kept), Write(outline));
}

// A file or a paste may hold any float as a point: beyond the int range,
// infinite or NaN. Each point is held to the int range (NaN counts as 0)
// before it meets the view's arithmetic, so the outline is drawn where the
// held points lie, and hit testing and the outline's feedback answer as
// for any outline.
TEST(DrawObjects, PointsBeyondTheIntRangeAreHeldWhenDrawn)
{
    constexpr float kFar = 3.4e10f;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    test::TestView view;
    auto outlineWith = [](std::vector<std::pair<float, float>> points) {
        auto outline = std::make_unique<CDrawObj>();
        outline->SetRect(0, 0, 400, 200); // 151 x 76 pixels
        outline->SetNoFill(nullptr, 0);
        outline->SetFillColor(nullptr, 0x0000FF);
        outline->SetPoints(std::move(points));
        return outline;
    };
    auto draw = [&](const CDrawObj& outline) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        DrawSurface dc(image, 96, 96);
        outline.Draw(view, dc);
        return image;
    };
    const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> points;
        QPoint filled, empty, edge; // the edge: on the outline
    } const cases[] = {
        // Right along the top edge, then down the diagonal: the part of the
        // picture above the diagonal.
        { "far right", { { 0, 0 }, { kFar, 0 }, { kFar, kFar } }, { 120, 20 }, { 20, 60 }, { 100, 0 } },
        { "infinite", { { 0, 0 }, { kInf, 0 }, { kInf, kInf } }, { 120, 20 }, { 20, 60 }, { 100, 0 } },
        // From the bottom-right corner left along the bottom edge, then up
        // the diagonal: the part below the diagonal through that corner.
        { "far left", { { 400, 200 }, { -kFar, 200 }, { -kFar, -kFar } }, { 20, 60 }, { 140, 20 }, { 60, 76 } },
        { "minus infinite", { { 400, 200 }, { -kInf, 200 }, { -kInf, -kInf } }, { 20, 60 }, { 140, 20 }, { 60, 76 } },
        // NaN stands for 0: the corner at the object's top-left.
        { "NaN", { { kNaN, kNaN }, { 400, 0 }, { 400, 200 } }, { 140, 20 }, { 20, 60 }, { 100, 0 } },
    };
    const auto plain = outlineWith({ { 0, 0 }, { 400, 0 }, { 400, 200 } });
    for (const Case& c : cases) {
        const auto outline = outlineWith(c.points);
        const QImage image = draw(*outline);
        EXPECT_EQ(image.pixel(c.filled), red) << c.what;
        EXPECT_EQ(image.pixel(c.empty), white) << c.what;
        EXPECT_EQ(image.pixel(c.edge), black) << c.what;
        // Hit testing, the rectangle and the feedback follow the object's
        // rectangle, as for an outline with ordinary points.
        for (const Point p : { Point { 50, 30 }, Point { 151, 76 }, Point { 300, 300 } })
            EXPECT_EQ(outline->HitTest(view, p, false), plain->HitTest(view, p, false)) << c.what;
        EXPECT_EQ(outline->IntersectsRect({ 10, 10, 11, 11 }, &view), plain->IntersectsRect({ 10, 10, 11, 11 }, &view));
        EXPECT_EQ(outline->GetBoundRect(), plain->GetBoundRect());
        QImage feedback(200, 100, QImage::Format_RGB32);
        feedback.fill(Qt::white);
        DrawSurface dc(feedback, 96, 96);
        outline->DrawMoveFeedback(view, dc, 20, 10);
        outline->DrawTracker(view, dc, 1);
    }
    // The NaN corner draws exactly the figure of its stand-in.
    EXPECT_EQ(draw(*outlineWith(cases[4].points)), draw(*plain));
    // Read back from a record, the far points draw the same.
    const auto read = Read<CDrawObj>(Write(*outlineWith(cases[0].points)));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Points(), cases[0].points);
    EXPECT_EQ(draw(*read), draw(*outlineWith(cases[0].points)));
}

} // namespace
