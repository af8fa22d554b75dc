// The geometry shapes are drawn and hit-tested with, as plain functions.
#include "graphics/shape_geometry.h"
#include "surface/line_style_pen.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace mirel;

TEST(ShapeGeometry, StarVerticesAfterTheOnePixelWidening)
{
    // StarPoints returns outer and inner vertices alternately, two per point, starting at the top
    // outer one; the box is widened by one pixel, so the top lands at y = -1.
    const std::vector<QPoint> five = StarPoints({ 0, 0, 200, 200 }, 5);
    ASSERT_EQ(five.size(), 10u);
    EXPECT_EQ(five[0], QPoint(100, -1)) << "the top vertex sits on the widened box";
    // Outer vertices 1 and 4, 2 and 3 mirror each other about x = 100.
    EXPECT_EQ(five[2].x() + five[8].x(), 200);
    EXPECT_EQ(five[2].y(), five[8].y());
    EXPECT_EQ(five[4].x() + five[6].x(), 200);
    // Inner vertex 0: 47 % of the way to the midpoint of outer 0 and 1.
    const int mx = (five[0].x() + five[2].x()) / 2, my = (five[0].y() + five[2].y()) / 2;
    EXPECT_EQ(five[1],
        QPoint(100 + static_cast<int>(std::lround((mx - 100) * 0.47)),
            100 + static_cast<int>(std::lround((my - 100) * 0.47))));

    const std::vector<QPoint> four = StarPoints({ 10, 20, 110, 220 }, 4);
    ASSERT_EQ(four.size(), 8u);
    // Box (10,20)-(110,220) has centre (60,120); the four outer vertices sit one pixel outside
    // each side: top 19, right 111, bottom 221, left 9.
    EXPECT_EQ(four[0], QPoint(60, 19));
    EXPECT_EQ(four[2], QPoint(111, 120));
    EXPECT_EQ(four[4], QPoint(60, 221));
    EXPECT_EQ(four[6], QPoint(9, 120));
}

TEST(ShapeGeometry, CrossAndBodies)
{
    // Insets of 20 across and 10 down: the twelve corners run clockwise from (120,100) on the top
    // edge, and a thirteenth point repeats the first to close the outline.
    const std::vector<QPoint> cross = CrossPoints({ 100, 100, 200, 160 }, 20, 10);
    ASSERT_EQ(cross.size(), 13u);
    EXPECT_EQ(cross.front(), cross.back());
    EXPECT_EQ(cross[0], QPoint(120, 100));
    EXPECT_EQ(cross[3], QPoint(200, 110));
    EXPECT_EQ(cross[6], QPoint(180, 160));
    EXPECT_EQ(cross[9], QPoint(100, 150));

    struct Case {
        Box box;
        int depth;
    };
    // The depths fit 40 % of the shorter side, truncated: 100 gives 40, 50 gives 20, 7 gives 2,
    // and a zero-width box gives 0.
    for (const Case& c : { Case { { 0, 0, 100, 100 }, 40 }, Case { { 0, 0, 300, 50 }, 20 }, Case { { 0, 0, 7, 9 }, 2 },
             Case { { 50, 50, 50, 80 }, 0 } })
        EXPECT_EQ(BodyDepth(c.box), c.depth);

    // With depth 40 on a 100 box, the front face starts 40 down and ends 40 short of the right
    // edge, leaving the strip above and beside it for the top and side faces.
    const CubeFaces cube = CubeOutline({ 0, 0, 100, 100 });
    EXPECT_EQ(cube.front[0], QPoint(0, 40));
    EXPECT_EQ(cube.front[2], QPoint(60, 100));
    EXPECT_EQ(cube.side[3], QPoint(100, 0));
    EXPECT_EQ(cube.top[3], QPoint(40, 0));
    // The pyramid's apex is the top middle, (50,0), and its side face meets the right edge at the
    // bottom minus the depth, y 60.
    const PyramidFaces pyramid = PyramidOutline({ 0, 0, 100, 100 });
    EXPECT_EQ(pyramid.front[1], QPoint(50, 0));
    EXPECT_EQ(pyramid.side[2], QPoint(100, 60));
}

TEST(ShapeGeometry, CurvesPassThroughTheirPoints)
{
    const QPoint pts[] = { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } };
    const std::vector<QPoint> open = CatmullRom(pts, false);
    ASSERT_EQ(open.size(), 31u); // the first point, then ten per span
    // Each input point appears exactly at index 10 k, so the spline passes through its points
    // rather than near them.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(open[size_t(k) * 10], pts[k]);
    const std::vector<QPoint> closed = CatmullRom(pts, true);
    // Closing adds a fourth span back to the start: 41 points, ending on the first.
    ASSERT_EQ(closed.size(), 41u);
    EXPECT_EQ(closed.back(), pts[0]);
    // Points on a straight line stay on it.
    const QPoint straight[] = { { 0, 50 }, { 100, 50 }, { 200, 50 } };
    for (const QPoint& p : CatmullRom(straight, false))
        EXPECT_EQ(p.y(), 50);
    // With fewer than two points, an empty input stays empty and a single point comes back
    // unchanged.
    EXPECT_EQ(CatmullRom({}, false).size(), 0u);
    EXPECT_EQ(CatmullRom(std::span(pts, 1), false).size(), 1u);
}

TEST(ShapeGeometry, RegularPolygons)
{
    // Centre (100,100), radius 50, start angle 0: the first vertex lies on the positive x axis.
    const std::vector<QPoint> square = RegularPolygonPoints(100, 100, 50, 0, 4);
    ASSERT_EQ(square.size(), 4u);
    EXPECT_EQ(square[0], QPoint(150, 100));
    EXPECT_EQ(square[1], QPoint(100, 50)) << "counter-clockwise with y downward";
    EXPECT_EQ(square[2], QPoint(50, 99)); // truncated, as the constants are not exact
    // Side counts below 3 or above 1024 yield no points; 1024 itself is accepted.
    EXPECT_EQ(RegularPolygonPoints(0, 0, 10, 0, 2).size(), 0u);
    EXPECT_EQ(RegularPolygonPoints(0, 0, 10, 0, 1025).size(), 0u);
    EXPECT_EQ(RegularPolygonPoints(0, 0, 10, 0, 1024).size(), 1024u);
    // A NaN start angle gives the same points as angle 0.
    const std::vector<QPoint> nan = RegularPolygonPoints(0, 0, 10, std::numeric_limits<double>::quiet_NaN(), 3);
    EXPECT_EQ(nan, RegularPolygonPoints(0, 0, 10, 0, 3));
}

TEST(ShapeGeometry, WholeCircleOrArc)
{
    struct Case {
        int start, end;
        bool full;
    };
    // 0..358 is whole but 1..359, the same span, is not, so the rule depends on where the span
    // starts as well as its length; tiny spans such as 0..2 and 0..0 also count as whole.
    const Case cases[] = { { 0, 360, true }, { 0, 359, true }, { 0, 358, true }, { 0, 357, false }, { 0, 361, true },
        { 0, 2, true }, { 0, 3, false }, { 0, 0, true }, { 1, 359, false }, { 90, 360, false } };
    for (const Case& c : cases)
        EXPECT_EQ(IsFullCircle(c.start, c.end), c.full) << c.start << " .. " << c.end;
    // Angles are degrees counter-clockwise on screen: 90 lands above the centre and 270 below it.
    EXPECT_EQ(PointOnCircle({ 100, 100 }, 50, 0), QPoint(150, 100));
    EXPECT_EQ(PointOnCircle({ 100, 100 }, 50, 90), QPoint(100, 50));
    EXPECT_EQ(PointOnCircle({ 100, 100 }, 50, 270), QPoint(100, 150));
}

TEST(ShapeGeometry, ArrowHeads)
{
    const UnitScale oneToOne { 100, 254 }; // 1 unit = 1 pixel

    // Meeting end points: each head moves 10 pixels right and points right.
    for (int style : { 1, 2, 3 }) {
        // From and to coincide, so there is no direction; each head is placed 10 pixels right with
        // both base points left of the tip.
        const ArrowHead h = ArrowHeadAt({ 50, 50 }, { 50, 50 }, style, 4, oneToOne);
        ASSERT_EQ(h.kind, ArrowHead::Kind::Triangle);
        EXPECT_EQ(h.tip, QPoint(60, 50));
        EXPECT_LT(h.triangle[1].x(), 60);
        EXPECT_LT(h.triangle[2].x(), 60);
        EXPECT_EQ(h.triangle[1].x(), h.triangle[2].x());
    }

    // Sizes with width 4 (s = 2): spread x length 16 x 40, 16 x 20, 12 x 40.
    struct Case {
        int style, spread, length;
    };
    for (const Case& c : { Case { 1, 16, 40 }, Case { 2, 16, 20 }, Case { 3, 12, 40 } }) {
        // The tip is triangle[0] at the first point, and the base points lie along the segment
        // towards the second, spread evenly either side.
        const ArrowHead h = ArrowHeadAt({ 0, 0 }, { 100, 0 }, c.style, 4, oneToOne);
        EXPECT_EQ(h.triangle[0], QPoint(0, 0));
        EXPECT_EQ(h.triangle[1], QPoint(c.length, c.spread)) << c.style;
        EXPECT_EQ(h.triangle[2], QPoint(c.length, -c.spread)) << c.style;
    }
    // A vertical segment: exactly 90 degrees, no sideways drift.
    const ArrowHead down = ArrowHeadAt({ 0, 100 }, { 0, 0 }, 1, 1, oneToOne);
    // The base points must share one y and mirror about x = 0, which holds only if the angle comes
    // out as exactly 90 degrees.
    EXPECT_EQ(down.triangle[1].y(), down.triangle[2].y());
    EXPECT_EQ(down.triangle[1].x(), -down.triangle[2].x());

    // Style 6 at width 3 gives a 24-unit square centred on the first point, (100,100); style 9
    // gives a circle of the same size.
    const ArrowHead square = ArrowHeadAt({ 100, 100 }, { 0, 0 }, 6, 3, oneToOne);
    EXPECT_EQ(square.kind, ArrowHead::Kind::Square);
    EXPECT_EQ(square.mark, (Box { 88, 88, 112, 112 }));
    const ArrowHead circle = ArrowHeadAt({ 100, 100 }, { 0, 0 }, 9, 3, oneToOne);
    EXPECT_EQ(circle.kind, ArrowHead::Kind::Circle);
    EXPECT_EQ(circle.mark.width(), 24);
    // The listed styles 0, 4, 5, 7, 8, -1 and 1000 all give no head.
    for (int none : { 0, 4, 5, 7, 8, -1, 1000 })
        EXPECT_EQ(ArrowHeadAt({ 0, 0 }, { 9, 9 }, none, 2, oneToOne).kind, ArrowHead::Kind::None);
    // Absurd widths stay bounded.
    EXPECT_LE(ArrowHeadAt({ 0, 0 }, { 9, 9 }, 9, std::numeric_limits<int>::max(), oneToOne).mark.width(), 1 << 20);
}

TEST(ShapeGeometry, HitTests)
{
    // Inside the segment's span the distance is the perpendicular one: 10.
    EXPECT_DOUBLE_EQ(DistanceToSegment({ 50, 10 }, { 0, 0 }, { 100, 0 }), 10);
    EXPECT_DOUBLE_EQ(DistanceToSegment({ -30, 40 }, { 0, 0 }, { 100, 0 }), 50) << "beyond the end: the end point";
    // A zero-length segment reduces to the distance from its single point: 3-4-5 gives 5.
    EXPECT_DOUBLE_EQ(DistanceToSegment({ 3, 4 }, { 0, 0 }, { 0, 0 }), 5);

    // A concave polygon, alternate filling.
    const QPoint u[]
        = { { 0, 0 }, { 30, 0 }, { 30, 100 }, { 70, 100 }, { 70, 0 }, { 100, 0 }, { 100, 130 }, { 0, 130 } };
    // Even-odd filling: the notch between x 30 and 70 above y 100 is outside, and the bar below y
    // 100 is inside.
    EXPECT_TRUE(PointInPolygon({ 10, 50 }, u));
    EXPECT_FALSE(PointInPolygon({ 50, 50 }, u)) << "inside the notch";
    EXPECT_TRUE(PointInPolygon({ 50, 120 }, u));
    struct Case {
        Box box;
        bool meets;
    };
    const Case boxes[] = { { { 40, 10, 60, 90 }, false }, // in the notch
        { { 40, 10, 60, 110 }, true }, // reaches the bottom bar
        { { -10, -10, 200, 200 }, true }, { { 10, 10, 20, 20 }, true }, // wholly inside
        { { 150, 0, 160, 10 }, false } };
    // Overlap counts either way round: a box holding the whole polygon or lying wholly inside it
    // meets it, as does one crossing an edge, while a box only in the notch or off to the side
    // does not.
    for (const Case& c : boxes)
        EXPECT_EQ(PolygonMeetsBox(u, c.box), c.meets) << c.box.left << "," << c.box.top;
    // The first two U points form an open segment along y 0; with tolerance 3, distance 3 is near
    // and 4 is not, so the bound is inclusive.
    EXPECT_TRUE(NearPath({ 20, 3 }, std::span(u, 2), false, 3));
    EXPECT_FALSE(NearPath({ 20, 4 }, std::span(u, 2), false, 3));
    EXPECT_TRUE(PointInEllipse({ 100, 50 }, { 0, 0, 200, 100 }));
    EXPECT_FALSE(PointInEllipse({ 5, 5 }, { 0, 0, 200, 100 }));
    // (201,50) lies one unit past the right end of the ellipse and is accepted with a margin of 2.
    EXPECT_TRUE(PointInEllipse({ 201, 50 }, { 0, 0, 200, 100 }, 2));
}
