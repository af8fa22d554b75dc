// Clicks and rubber bands on shapes, their handles, and the geometry
// operations the mouse tools use (move, resize by a handle, turn).
#include "graphics/shapes.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "support/test_view.h"

#include <gtest/gtest.h>

using namespace mirel;
using mirel::test::TestView;

namespace {

bool Click(const CBasicObj& obj, Point p, const ViewContext* view = nullptr)
{
    // A click is a 1-by-1 box passed to IntersectsRect, so clicks and rubber bands share one path;
    // the view supplies the pixel tolerance.
    return obj.IntersectsRect({ p.x, p.y, p.x + 1, p.y + 1 }, view);
}

// A view where one unit is one pixel: the tolerance is 3 units.
const TestView& OneToOne()
{
    // Function-local static, built on the first call and reused by later ones.
    static const TestView view(100, 254);
    return view;
}

} // namespace

TEST(ShapeHits, ClicksOnOutlinesAndFills)
{
    CLine line;
    line.SetRect(100, 100, 300, 100);
    CPolyLine open, polygon, curve;
    // All three polylines get the same four corners of a 100 square and differ only in kind; the
    // first keeps its default, open kind.
    for (CPolyLine* p : { &open, &polygon, &curve }) {
        for (Point q : { Point { 0, 0 }, Point { 100, 0 }, Point { 100, 100 }, Point { 0, 100 } })
            p->AddPoint(q);
    }
    polygon.SetKind(CPolyLine::Polygon);
    curve.SetKind(CPolyLine::ClosedCurve);
    CDrawRect ellipse(CDrawRect::Ellipse), star(CDrawRect::Star5), diagonal(CDrawRect::Diagonal), cube(CDrawRect::Cube);
    for (CDrawRect* d : { &ellipse, &star, &diagonal, &cube })
        d->SetRect(0, 0, 200, 200);
    CRectangle rect;
    rect.SetRect(0, 0, 200, 100);
    CCircle circle;
    circle.SetCircle({ 100, 100 }, 50);
    COutCirPoly square;
    square.SetCircle({ 100, 100 }, 50); // vertices on the axes: a diamond

    struct Case {
        const char* what;
        const CBasicObj& obj;
        Point at;
        bool hit;
    };
    // Tolerance is 3 pixels inclusive: 103 hits and 104 misses, and past the end 3 still hits but
    // 10 does not. Open polylines hit only on drawn segments, not inside or along the missing
    // closing side. The circle of radius 50 takes (152,100) on the rim but not (140,140), about
    // 56.6 away; the diamond rejects (60,60), whose |dx| + |dy| of 80 exceeds 50.
    const Case cases[] = {
        { "on the line", line, { 200, 100 }, true },
        { "3 pixels off the line", line, { 200, 103 }, true },
        { "4 pixels off the line", line, { 200, 104 }, false },
        { "beyond the line's end", line, { 303, 100 }, true },
        { "far beyond the end", line, { 310, 100 }, false },
        { "open polyline, inside", open, { 50, 50 }, false },
        { "open polyline, on a segment", open, { 100, 50 }, true },
        { "open polyline, across the gap", open, { 0, 50 }, false },
        { "polygon, inside", polygon, { 50, 50 }, true },
        { "polygon, just outside its closing side", polygon, { -2, 50 }, true },
        { "closed curve, inside", curve, { 50, 50 }, true },
        { "ellipse, centre", ellipse, { 100, 100 }, true },
        { "ellipse, corner", ellipse, { 10, 10 }, false },
        { "star, centre", star, { 100, 100 }, true },
        { "star, between two points", star, { 30, 60 }, false },
        { "star, top point", star, { 100, 2 }, true },
        { "diagonal, on it", diagonal, { 100, 100 }, true },
        { "diagonal, beside it", diagonal, { 100, 150 }, false },
        { "cube, inside its box", cube, { 190, 10 }, true },
        { "rectangle, inside", rect, { 150, 50 }, true },
        { "rectangle, outside", rect, { 150, 110 }, false },
        { "circle, inside", circle, { 130, 130 }, true },
        { "circle, beside", circle, { 140, 140 }, false },
        { "circle, on the rim", circle, { 152, 100 }, true },
        { "diamond, inside", square, { 100, 80 }, true },
        { "diamond, corner of its box", square, { 60, 60 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Click(c.obj, c.at, &OneToOne()), c.hit) << c.what;

    // At 25 % the tolerance is four times as many units.
    const TestView quarter(25, 254);
    EXPECT_TRUE(Click(line, { 200, 110 }, &quarter));
    EXPECT_FALSE(Click(line, { 200, 110 }, &OneToOne()));
}

TEST(ShapeHits, RubberBands)
{
    CLine line;
    // A line meets a rubber band only when the band holds one of its end points; crossing the line
    // is not enough.
    line.SetRect(100, 100, 300, 200);
    EXPECT_TRUE(line.IntersectsRect({ 50, 50, 150, 150 })) << "holds the start point";
    EXPECT_FALSE(line.IntersectsRect({ 180, 130, 220, 170 })) << "crosses the middle but holds no end";
    CPolyLine u;
    for (Point p : { Point { 0, 0 }, Point { 30, 0 }, Point { 30, 100 }, Point { 70, 100 }, Point { 70, 0 },
             Point { 100, 0 }, Point { 100, 130 }, Point { 0, 130 } })
        u.AddPoint(p);
    u.SetKind(CPolyLine::Polygon);
    // Polygons use their area: a band wholly in the notch misses, and one reaching y 110 touches
    // the bottom bar.
    EXPECT_FALSE(u.IntersectsRect({ 40, 10, 60, 90 })) << "inside the notch of the U";
    EXPECT_TRUE(u.IntersectsRect({ 40, 10, 60, 110 }));
    CCircle circle;
    circle.SetCircle({ 100, 100 }, 50);
    // The band's corner (140,140) is about 56.6 from the centre, outside radius 50; a band
    // starting at (130,130), 42.4 away, meets the circle.
    EXPECT_FALSE(circle.IntersectsRect({ 140, 140, 200, 200 })) << "the corner of its box";
    EXPECT_TRUE(circle.IntersectsRect({ 130, 130, 200, 200 }));
    // Corners given in reverse order are treated as the same band.
    EXPECT_TRUE(circle.IntersectsRect({ 200, 200, 130, 130 })) << "an unnormalised band";
}

TEST(ShapeHits, TopmostObjectUnderAClick)
{
    // Three objects: a large rectangle below the text, then a rectangle and a horizontal line
    // above it, added in that order.
    CMirelData doc;
    CTablePage& page = *doc.GetWorkForm(0)->GetPage(0);
    auto below = std::make_unique<CRectangle>();
    below->SetRect(0, 0, 400, 400);
    below->SetBelowText();
    CBasicObj* belowRaw = page.AddObject(std::move(below));
    auto first = std::make_unique<CRectangle>();
    first->SetRect(100, 100, 300, 300);
    CBasicObj* firstRaw = page.AddObject(std::move(first));
    auto second = std::make_unique<CLine>();
    second->SetRect(0, 200, 400, 200);
    CBasicObj* secondRaw = page.AddObject(std::move(second));

    // ObjectAt searches objects above the text newest first and falls back to those below the text
    // only when none above is hit: at (200,200) the line wins over the earlier rectangle.
    EXPECT_EQ(page.ObjectAt({ 200, 200 }, &OneToOne()), secondRaw) << "the last drawn above the text";
    EXPECT_EQ(page.ObjectAt({ 200, 150 }, &OneToOne()), firstRaw);
    EXPECT_EQ(page.ObjectAt({ 50, 50 }, &OneToOne()), belowRaw) << "below the text when nothing above is hit";
    EXPECT_EQ(page.ObjectAt({ 500, 500 }, &OneToOne()), nullptr);
    // ChildAt, called without a view, finds the same rectangle.
    EXPECT_EQ(page.ChildAt({ 200, 150 }), firstRaw);
}

TEST(ShapeHits, HandlesOfEachKind)
{
    CLine line;
    // The start (300,200) lies right of and below the end; the rect is kept as given, so handle 1
    // stays at the start.
    line.SetRect(300, 200, 100, 50);
    CPolyLine poly;
    for (int i = 0; i < 12; ++i)
        poly.AddPoint({ i * 10, i % 2 * 10 });
    CCircle circle;
    circle.SetCircle({ 100, 100 }, 40);
    COutCirPoly hexagon;
    hexagon.SetCircle({ 100, 100 }, 40);
    // Six sides turned 90 put the first vertex straight above the centre, at (100,60).
    hexagon.SetSides(6);
    hexagon.SetRotation(90);
    CDrawRect rect(CDrawRect::RoundRect);
    rect.SetRect(0, 0, 100, 60);

    struct Case {
        const char* what;
        const CBasicObj& obj;
        int handle;
        bool valid;
        Point at;
    };
    // The shown handles fit a numbering counter-clockwise from the top-left: 1 that corner, 2 left
    // middle, 4 bottom middle, 5 opposite corner, 6 right middle, 8 top middle, with 10 turning
    // and 11 the centre. Lines keep only 1 and 5, polylines number their points from 1, and the
    // hexagon's turning handle sits 50 beyond its first vertex.
    const Case cases[] = {
        { "line start", line, 1, true, { 300, 200 } },
        { "line end", line, 5, true, { 100, 50 } },
        { "line has no side handles", line, 2, false, {} },
        { "line has no corner 3", line, 3, false, {} },
        { "polyline point 1", poly, 1, true, { 0, 0 } },
        { "polyline point 10 is no turning handle", poly, 10, true, { 90, 10 } },
        { "polyline point 12", poly, 12, true, { 110, 10 } },
        { "polyline has 12 points", poly, 13, false, {} },
        { "circle left", circle, 2, true, { 60, 100 } },
        { "circle bottom", circle, 4, true, { 100, 140 } },
        { "circle right", circle, 6, true, { 140, 100 } },
        { "circle top", circle, 8, true, { 100, 60 } },
        { "circle centre", circle, 11, true, { 100, 100 } },
        { "circle has no corner", circle, 1, false, {} },
        { "circle does not turn", circle, 10, false, {} },
        { "polygon turning handle beyond its first vertex", hexagon, 10, true, { 100, 10 } },
        { "rectangle corner", rect, 5, true, { 100, 60 } },
        { "rectangle middle", rect, 8, true, { 50, 0 } },
    };
    for (const Case& c : cases) {
        Point p;
        ASSERT_EQ(c.obj.GetHandle(c.handle, p), c.valid) << c.what;
        if (!c.valid)
            continue;
        EXPECT_EQ(p, c.at) << c.what;
        // In handle mode HitTest returns the handle number for a point 2 right of and 3 above the
        // handle, inside the 3-pixel tolerance.
        EXPECT_EQ(c.obj.HitTest(OneToOne(), { c.at.x + 2, c.at.y - 3 }, true), c.handle) << c.what;
    }
    EXPECT_EQ(poly.GetHandleCount(), 12);
    // Away from every handle, handle mode returns 0; body mode returns 1 inside the circle and 0
    // at (135,135), about 49.5 from the centre and beyond radius 40.
    EXPECT_EQ(circle.HitTest(OneToOne(), { 100, 120 }, true), 0);
    EXPECT_EQ(circle.HitTest(OneToOne(), { 100, 120 }, false), 1) << "inside the circle";
    EXPECT_EQ(circle.HitTest(OneToOne(), { 135, 135 }, false), 0);
}

TEST(ShapeHits, MovingAndResizingByHandles)
{
    // A line keeps its direction whichever end moves past the other.
    CLine line;
    line.SetRect(100, 100, 200, 200);
    // Handle 5 moves only the end; the rect keeps the start first even though the end now lies
    // above and left of it.
    ASSERT_TRUE(line.MoveHandleTo(5, { 50, 20 }, nullptr));
    EXPECT_EQ(line.GetRect(), (Rect { 100, 100, 50, 20 }));
    // Normalize leaves a line's end in place, so its direction survives.
    line.Normalize();
    EXPECT_EQ(line.End(), (Point { 50, 20 }));
    EXPECT_FALSE(line.MoveHandleTo(6, { 0, 0 }, nullptr));
    // OffsetBy shifts both points, while GetBoundRect returns the ordered box around them.
    line.OffsetBy(10, 10);
    EXPECT_EQ(line.GetRect(), (Rect { 110, 110, 60, 30 }));
    EXPECT_EQ(line.GetBoundRect(), (Rect { 60, 30, 110, 110 }));

    // A figure flips when its corner is dragged past the opposite one.
    CDrawRect fig(CDrawRect::Cube);
    fig.SetRect(100, 100, 200, 200);
    // Dragging handle 1 to (250,300) passes the opposite corner (200,200), which becomes the new
    // top-left.
    ASSERT_TRUE(fig.MoveHandleTo(1, { 250, 300 }, nullptr));
    EXPECT_EQ(fig.GetRect(), (Rect { 200, 200, 250, 300 }));

    // A polyline point follows its handle; the rectangle follows the points.
    CPolyLine poly;
    poly.AddPoint({ 0, 0 });
    poly.AddPoint({ 100, 50 });
    // Handle 2 is the second point; the rect is recomputed as the bounding box of the points.
    ASSERT_TRUE(poly.MoveHandleTo(2, { -40, 80 }, nullptr));
    EXPECT_EQ(poly.GetRect(), (Rect { -40, 0, 0, 80 }));
    poly.Offset(10, 5);
    EXPECT_EQ(poly.GetPoint(1), (Point { -30, 85 }));
    EXPECT_EQ(poly.GetRect(), (Rect { -30, 5, 10, 85 }));
    // Setting its rectangle stretches the points.
    poly.SetRect(0, 0, 400, 160);
    EXPECT_EQ(poly.GetPoint(0), (Point { 400, 0 }));
    EXPECT_EQ(poly.GetPoint(1), (Point { 0, 160 }));

    // A circle: handle 11 moves the centre, the others set the radius (at
    // least 1); its rectangle is derived.
    CCircle circle;
    // A 100 by 80 box gives centre (50,40) and radius 50, and the stored rect becomes the square
    // around that circle.
    circle.SetRect(0, 0, 100, 80);
    EXPECT_EQ(circle.GetRect(), (Rect { 0, -10, 100, 90 }));
    ASSERT_TRUE(circle.MoveHandleTo(11, { 300, 300 }, nullptr));
    EXPECT_EQ(circle.GetCenter(), (Point { 300, 300 }));
    // (330,340) is 30 and 40 from the centre (300,300), so the radius becomes 50; dragging onto
    // the centre gives 0, which is raised to 1.
    ASSERT_TRUE(circle.MoveHandleTo(6, { 330, 340 }, nullptr));
    EXPECT_EQ(circle.GetRadius(), 50);
    ASSERT_TRUE(circle.MoveHandleTo(2, { 300, 300 }, nullptr));
    EXPECT_EQ(circle.GetRadius(), 1);
    EXPECT_FALSE(circle.MoveHandleTo(5, { 0, 0 }, nullptr)) << "no such handle";
    circle.OffsetBy(-300, -300);
    EXPECT_EQ(circle.GetCenter(), (Point { 0, 0 }));

    // A regular polygon turns by its handle 10: the first vertex points at
    // the mouse.
    COutCirPoly poly6;
    poly6.SetCircle({ 0, 0 }, 100);
    poly6.SetSides(6);
    // Dragging straight above the centre turns the polygon a quarter turn, which GetAngle reports
    // as 900.
    ASSERT_TRUE(poly6.MoveHandleTo(10, { 0, -500 }, nullptr));
    EXPECT_EQ(poly6.GetAngle(), 900);
    EXPECT_EQ(poly6.Vertices()[0].x(), 0);
    EXPECT_NEAR(poly6.Vertices()[0].y(), -100, 1); // truncated

    // Locked shapes refuse every change by handle or move.
    for (CBasicObj* obj : { static_cast<CBasicObj*>(&line), static_cast<CBasicObj*>(&circle),
             static_cast<CBasicObj*>(&poly), static_cast<CBasicObj*>(&poly6) }) {
        // SetLock(1) makes corner, centre and move requests all fail, and the rect stays as it
        // was.
        obj->SetLock(1);
        const Rect before = obj->GetRect();
        EXPECT_FALSE(obj->MoveHandleTo(1, { 7, 7 }, nullptr));
        EXPECT_FALSE(obj->MoveHandleTo(11, { 7, 7 }, nullptr));
        EXPECT_FALSE(obj->MoveBy(nullptr, 5, 5));
        EXPECT_EQ(obj->GetRect(), before);
    }
}

TEST(ShapeHits, ProtectedDocumentRefusesHandles)
{
    CMirelData doc;
    CTablePage& page = *doc.GetWorkForm(0)->GetPage(0);
    auto circle = std::make_unique<CCircle>();
    circle->SetCircle({ 100, 100 }, 20);
    CBasicObj* raw = page.AddObject(std::move(circle));
    // protectType 2 blocks handle edits but still allows moves; protectType 1 blocks moves as
    // well.
    doc.protectType = 2;
    EXPECT_FALSE(raw->MoveHandleTo(6, { 200, 100 }, nullptr));
    EXPECT_TRUE(raw->MoveBy(nullptr, 5, 0)) << "only read-only protection stops moves";
    doc.protectType = 1;
    EXPECT_FALSE(raw->MoveBy(nullptr, 5, 0));
}

TEST(ShapeHits, LineAccessorsAndInformation)
{
    CArrowLine line;
    // Styles 101 and 100 carry their own widths, 8 and 4; switching to style 2 gives 2, and a
    // width set explicitly afterwards is kept.
    line.SetLineStyle(nullptr, 101, 0);
    EXPECT_EQ(line.GetLineWidth(0), 8);
    line.SetLineStyle(nullptr, 100, 0);
    EXPECT_EQ(line.GetLineWidth(0), 4);
    line.SetLineStyle(nullptr, 2, 0);
    EXPECT_EQ(line.GetLineWidth(0), 2);
    line.SetLineWidth(nullptr, 15, 0);
    EXPECT_EQ(line.GetLineWidth(0), 15);

    // Units show as tenths of a millimetre: top-left (105,200) reads 10.5 and 20.0, the 300-unit
    // extents read 30.0, and the circle's radius 150 reads 15.0.
    line.SetRect(405, 500, 105, 200);
    EXPECT_EQ(line.GetInfoText(), "左上角:(10.5,20.0), 宽度: 30.0, 高度: 30.0 毫米");
    CCircle circle;
    circle.SetCircle({ 105, 200 }, 150);
    EXPECT_EQ(circle.GetInfoText(), "圆心:(10.5, 20.0), 半径:15.0 毫米");

    // Copies take geometry and looks, not the name.
    CDrawRect star(CDrawRect::Star4);
    star.SetRect(1, 2, 3, 4);
    star.SetLineColor(nullptr, 0xFF, 0);
    star.SetName("Obj7");
    CDrawRect copy;
    // CopyFrom takes the shape type, line colour and rect from the source but leaves the name
    // empty.
    copy.CopyFrom(star);
    EXPECT_EQ(copy.GetShapeType(), CDrawRect::Star4);
    EXPECT_EQ(copy.GetLineColor(0), 0xFFu);
    EXPECT_EQ(copy.GetRect(), star.GetRect());
    EXPECT_EQ(copy.GetName(), "");
}
