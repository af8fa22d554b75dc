// What shapes draw: the drawing calls of the cases that matter, pixels of
// outlines, what printing leaves out or blackens, drag feedback, and that
// nothing a shape paints falls outside the area it reports for repainting.
#include "graphics/shapes.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "render/page_renderer.h"
#include "shape_gallery.h"
#include "support/test_view.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"
#include "surface/recording_surface.h"

#include <climits>
#include <gtest/gtest.h>

using namespace mirel;
using mirel::test::TestView;

namespace {

// One unit is one pixel.
class PlainView : public TestView {
public:
    // Zoom 100 at 254, the same figure the drawing surfaces below are given.
    PlainView()
        : TestView(100, 254)
    {
    }
    // The flag answers PrintsTextInBlack. The printing test shows it takes effect only while
    // previewing or printing.
    bool PrintsTextInBlack() const override { return black; }
    bool black = false;
};

// The recording surface turns each drawing call into one text line. The printing flag draws as for
// a printer, and clear starts from an empty record.
std::string Record(const CBasicObj& obj, ViewContext& view, bool printing = false)
{
    RecordingSurface dc;
    dc.setPrinting(printing);
    dc.clear();
    obj.Draw(view, dc);
    return dc.text();
}

bool Has(const std::string& text, const std::string& line)
{
    return text.find(line) != std::string::npos;
}

// The box of the non-white pixels of an image; empty when there are none.
QRect Painted(const QImage& img)
{
    // QRect's |= with an empty rectangle gives the other one. The union thus starts at the first
    // non-white pixel, and an image with no such pixel leaves it empty.
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST(ShapeDrawing, WholeCircleAt359AndArcAt357)
{
    PlainView view;
    CCircle circle;
    circle.SetCircle({ 100, 100 }, 50);
    // An arc reaching 359 is drawn as a whole ellipse with no arc call.
    circle.SetArc(0, 359, 0);
    std::string text = Record(circle, view);
    EXPECT_TRUE(Has(text, "ellipse 50,50,150,150\n")) << text;
    EXPECT_FALSE(Has(text, "arc ")) << text;

    circle.SetArc(0, 357, 0);
    text = Record(circle, view);
    // At 357 an arc is drawn instead, from the start point (150, 100) on the right to an end point
    // three units below it.
    EXPECT_TRUE(Has(text, "arc 50,50,150,150 150,100 150,103\n")) << text;
    EXPECT_FALSE(Has(text, "ellipse")) << text;

    // A filled sector: the fill and the outline with both radii; a chord.
    circle.SetArc(0, 90, CCircle::Sector);
    // A no-fill value of 0 means filled.
    circle.SetNoFill(nullptr, 0);
    circle.SetFillColor(nullptr, 0x00FF00);
    text = Record(circle, view);
    // A filled sector is drawn twice: once with the solid brush for the fill, then hollow for the
    // outline.
    EXPECT_TRUE(Has(text, "brush solid 0x00FF00\npie 50,50,150,150 150,100 100,50\n")) << text;
    EXPECT_TRUE(Has(text, "brush hollow\npie 50,50,150,150 150,100 100,50\n")) << text;
    circle.SetArc(0, 90, CCircle::Chord);
    text = Record(circle, view);
    EXPECT_TRUE(Has(text, "brush hollow\nchord 50,50,150,150 150,100 100,50\n")) << text;
    // An arc's interior is filled as a sector.
    circle.SetArc(0, 90, CCircle::Arc);
    text = Record(circle, view);
    EXPECT_TRUE(Has(text, "pie 50,50,150,150")) << text;
    EXPECT_TRUE(Has(text, "brush hollow\narc 50,50,150,150")) << text;
}

TEST(ShapeDrawing, CubeOfOneHundredPixelsHasDepthForty)
{
    PlainView view;
    // A cube in a 100-unit square: the front face is 60 units wide, and the depth of 40 shifts the
    // back face up and right.
    CDrawRect cube(CDrawRect::Cube);
    cube.SetRect(0, 0, 100, 100);
    cube.SetLineColor(nullptr, 0x123456, 0);
    std::string text = Record(cube, view);
    // The default pen is width 2. The three polygons are the front, the right side and the top.
    EXPECT_TRUE(Has(text,
        "pen 0 2 0x123456\nbrush hollow\npolygon 0,40 60,40 60,100 0,100\n"
        "polygon 60,40 60,100 100,60 100,0\npolygon 0,40 60,40 100,0 40,0\n"))
        << text;
    // Filled and hatched: one pass with each brush.
    cube.SetNoFill(nullptr, 0);
    cube.SetFillColor(nullptr, 0xFF);
    // Hatch style 2 adds a second pass with a hatched brush.
    cube.SetHatchStyle(nullptr, 2);
    text = Record(cube, view);
    EXPECT_TRUE(Has(text, "brush solid 0x0000FF\npolygon 0,40")) << text;
    EXPECT_TRUE(Has(text, "brush hatch 2 0x000000\npolygon 0,40")) << text;
    // A filled cube never uses the hollow brush.
    EXPECT_FALSE(Has(text, "brush hollow")) << text;
    // Bodies keep their edges whatever the style says: 4 units for 100.
    cube.SetLineStyle(nullptr, 100, 0);
    EXPECT_TRUE(Has(Record(cube, view), "pen 0 4 0x123456\n"));
}

TEST(ShapeDrawing, StarTopVertexAndCross)
{
    PlainView view;
    CDrawRect star(CDrawRect::Star5);
    star.SetRect(300, 100, 500, 300);
    const std::string text = Record(star, view);
    // The star's top vertex is at x 400, the middle of 300 to 500, and at y 99, one above the
    // rectangle's top.
    EXPECT_TRUE(Has(text, "polygon 400,99 ")) << text;
    CDrawRect cross(CDrawRect::Cross);
    cross.SetRect(0, 0, 200, 100);
    // With corners 60 and 30, the vertical bar runs from x 60 to 140 (200 - 60) and the horizontal
    // bar from y 30 to 70 (100 - 30).
    cross.SetCorners(60, 30);
    EXPECT_TRUE(Has(Record(cross, view),
        "polygon 60,0 140,0 140,30 200,30 200,70 140,70 140,100 60,100 60,70 0,70 "
        "0,30 60,30 60,0\n"));
}

TEST(ShapeDrawing, LinesWhosePointsMeetShowHeadsPointingRight)
{
    PlainView view;
    CArrowLine line;
    // A line whose two points meet has no direction of its own.
    line.SetRect(100, 100, 100, 100);
    line.SetStartArrow(nullptr, 1);
    line.SetEndArrow(nullptr, 1);
    const std::string text = Record(line, view);
    // Width 2: s = 1.41, spread 11, length 28.
    const std::string head = "polygon 110,100 82,89 82,111\n";
    const size_t first = text.find(head);
    ASSERT_NE(first, std::string::npos) << text;
    // The second search starts after the first match, so each end must draw its own head.
    EXPECT_NE(text.find(head, first + 1), std::string::npos) << "both ends" << text;
}

TEST(ShapeDrawing, OutlineStyles)
{
    PlainView view;
    CRectangle rect;
    rect.SetRect(10, 10, 110, 60);
    struct Case {
        int style, width;
        const char* pen;
    };
    // Styles 1 to 4 get a one-unit pen whatever the width. Widths of 0 or below become 1. Styles
    // 100 and 101 set their own width.
    const Case cases[] = { { 0, 20, "pen 0 20 " }, { 1, 20, "pen 1 1 " }, { 2, 20, "pen 2 1 " }, { 3, 7, "pen 3 1 " },
        { 4, 1, "pen 4 1 " }, { 6, 9, "pen 6 9 " }, { 100, 1, "pen 0 4 " }, { 101, 1, "pen 0 8 " },
        { 0, 0, "pen 0 1 " }, { 0, -5, "pen 0 1 " } };
    for (const Case& c : cases) {
        rect.SetLineStyle(nullptr, c.style, 0);
        // The width is set only for styles below 100; those cases keep the width left by the
        // previous case.
        if (c.style < 100)
            rect.SetLineWidth(nullptr, c.width, 0);
        EXPECT_TRUE(Has(Record(rect, view), c.pen)) << c.style << " " << c.width;
    }
    // No outline at all for style 5: only the fill is drawn.
    rect.SetLineStyle(nullptr, 5, 0);
    rect.SetNoFill(nullptr, 0);
    const std::string none = Record(rect, view);
    ASSERT_NE(none.find("rectangle"), std::string::npos) << none;
    // The first and last "rectangle" are the same line, so exactly one is drawn: the fill.
    EXPECT_EQ(none.find("rectangle"), none.rfind("rectangle")) << none;
    EXPECT_FALSE(Has(none, "brush hollow")) << none;
    // The composite double line: two bands on each of the four sides.
    rect.SetLineStyle(nullptr, 102, 0);
    rect.SetNoFill(nullptr, 1);
    const std::string twice = Record(rect, view);
    size_t bands = 0;
    // The search resumes one past each match, so every fillRect line is counted once.
    for (size_t at = twice.find("fillRect"); at != std::string::npos; at = twice.find("fillRect", at + 1))
        ++bands;
    EXPECT_EQ(bands, 8u) << twice;
}

TEST(ShapeDrawing, DottedOutlineIsOnePixelWide)
{
    // Drawing into a QImage through DrawSurface needs the GUI application.
    test::ensureGuiApp();
    PlainView view;
    for (int style : { 0, 2 }) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // At 254 both for the view and the surface, one unit is one pixel. The surface is
            // closed at the end of the block, before the pixels are read.
            DrawSurface dc(image, 254, 254);
            CDrawRect rect(CDrawRect::PlainRect);
            rect.SetRect(20, 20, 100, 60);
            rect.SetLineStyle(nullptr, style, 0);
            rect.SetLineWidth(nullptr, 12, 0);
            rect.Draw(view, dc);
        }
        // Columns holding any black pixel across the left edge.
        int columns = 0;
        // Columns 0 to 39 span the left edge at x 20. Rows 30 to 49 keep clear of the corners and
        // the top and bottom edges.
        for (int x = 0; x < 40; ++x) {
            bool black = false;
            for (int y = 30; y < 50; ++y)
                black = black || (image.pixel(x, y) & 0xFFFFFF) == 0;
            columns += black;
        }
        // The solid outline keeps its 12-pixel width; style 2 is one pixel.
        EXPECT_EQ(columns, style == 2 ? 1 : 12) << "style " << style;
    }
}

TEST(ShapeDrawing, PrintingLeavesOutNoPrintShapesAndBlackensOutlines)
{
    PlainView view;
    CArrowLine line;
    line.SetRect(0, 0, 100, 0);
    line.SetEndArrow(nullptr, 2);
    line.SetLineColor(nullptr, 0x0000FF, 0);
    EXPECT_TRUE(Has(Record(line, view), "pen 0 2 0x0000FF"));
    view.black = true;
    // The black flag alone changes nothing on screen.
    EXPECT_TRUE(Has(Record(line, view), "pen 0 2 0x0000FF")) << "black only when printed";
    // While previewing, outlines and the arrow head's fill turn black, and the original colour
    // appears nowhere.
    view.previewing = true;
    const std::string black = Record(line, view);
    EXPECT_TRUE(Has(black, "pen 0 2 0x000000")) << black;
    EXPECT_TRUE(Has(black, "brush solid 0x000000")) << "the arrow head too: " << black;
    EXPECT_FALSE(Has(black, "0x0000FF")) << black;

    line.SetNoPrint(1);
    // A no-print shape draws nothing while previewing or when printed, yet still draws on screen.
    EXPECT_EQ(Record(line, view), "");
    view.previewing = false;
    EXPECT_EQ(Record(line, view, true), "");
    EXPECT_NE(Record(line, view), "") << "shown on screen";
}

TEST(ShapeDrawing, DragFeedback)
{
    PlainView view;
    CRectangle rect;
    rect.SetRect(10, 10, 50, 40);
    RecordingSurface dc;
    dc.clear();
    // Move feedback is the rectangle shifted by (5, 6): (10, 10)-(50, 40) becomes (15, 16)-(55,
    // 46).
    rect.DrawMoveFeedback(view, dc, 5, 6);
    EXPECT_TRUE(Has(dc.text(), "rasterOp invert\npen 2 1 0x000000\nbrush hollow\nrectangle 15,16,55,46\n"))
        << dc.text();
    dc.clear();
    // Dragging handle 1 to (60, 50) leaves the corner (50, 40) fixed, so the feedback runs from
    // there to the dragged point.
    rect.DrawResizeFeedback(view, dc, 1, { 60, 50 });
    EXPECT_TRUE(Has(dc.text(), "rectangle 50,40,60,50\n")) << dc.text();

    // Circles show their own outline, in a solid inverting pen.
    CCircle circle;
    circle.SetCircle({ 100, 100 }, 40);
    dc.clear();
    // Handle 6 dragged to (100, 160) gives a radius of 60, so the outline's first vertex is at
    // (160, 100).
    circle.DrawResizeFeedback(view, dc, 6, { 100, 160 });
    EXPECT_TRUE(Has(dc.text(), "pen 0 1 0x000000\nbrush hollow\npolygon 160,100 ")) << dc.text();
    dc.clear();
    // Moved by -100, the circle is centred at (0, 100), and its first vertex is at x 40, the
    // centre plus the radius.
    circle.DrawMoveFeedback(view, dc, -100, 0);
    EXPECT_TRUE(Has(dc.text(), "polygon 40,100 ")) << dc.text();
}

TEST(ShapeDrawing, NothingIsPaintedOutsideTheRepaintArea)
{
    test::ensureGuiApp();
    const auto doc = test::MakeShapeGallery();
    const CTablePage& page = *doc->GetWorkForm(0)->GetPage(0);
    ASSERT_EQ(static_cast<int>(page.Objects().size()), test::ShapeGalleryCount());
    for (int zoom : { 100, 37 }) {
        TestView view(zoom, 96);
        int index = 0;
        for (const auto& obj : page.Objects()) {
            // The image is 2100 by 2970 units at this view's scale. A fresh image for each shape
            // means the painted box belongs to one shape only.
            QImage image(view.ToPixels(2100), view.ToPixels(2970), QImage::Format_RGB32);
            image.fill(Qt::white);
            {
                DrawSurface dc(image, 96, 96);
                obj->Draw(view, dc);
            }
            const QRect painted = Painted(image);
            // A shape without outline (style 5) and without fill must paint nothing. Any other
            // shape must paint something.
            const bool invisible = obj->GetLineStyle(0) == 5 && obj->GetNoFill() == 1;
            EXPECT_EQ(painted.isEmpty(), invisible) << obj->GetClass().name << " " << index;
            if (painted.isEmpty()) {
                ++index;
                continue;
            }
            // This area is used only in the failure message.
            const Rect area = obj->GetClientRect(view); // the bound rectangle
            const QRect allowed = [&] {
                // What invalidation covers: the paint rectangle of a shape.
                const auto* lineShape = dynamic_cast<const OutlinedShape<CBasicObj>*>(obj.get());
                const auto* filledShape = dynamic_cast<const OutlinedShape<CFilledObj>*>(obj.get());
                const Rect r = lineShape ? lineShape->PaintRect(&view)
                    : filledShape        ? filledShape->PaintRect(&view)
                                         : obj->GetBoundRect();
                const Rect px = view.ToPixels(r);
                // The allowed box is the paint rectangle in pixels, widened by one pixel on each
                // side.
                return QRect(QPoint(px.left - 1, px.top - 1), QPoint(px.right + 1, px.bottom + 1));
            }();
            EXPECT_TRUE(allowed.contains(painted))
                << obj->GetClass().name << " " << index << " at " << zoom << "%: painted " << painted.left() << ","
                << painted.top() << "," << painted.right() << "," << painted.bottom() << " bound " << area.left << ","
                << area.top << "," << area.right << "," << area.bottom;
            ++index;
        }
    }
}

TEST(ShapeDrawing, PagesDrawOnlyWhatMeetsTheClip)
{
    CMirelData doc;
    CTablePage& page = *doc.GetWorkForm(0)->GetPage(0);
    const uint32_t colours[] = { 0x0000AA, 0x0000BB, 0x0000CC };
    for (int i = 0; i < 3; ++i) {
        auto rect = std::make_unique<CRectangle>();
        // The rectangles span x 100 to 400, 700 to 1000 and 1300 to 1600, all from y 100 to 400.
        rect->SetRect(100 + i * 600, 100, 400 + i * 600, 400);
        rect->SetLineColor(nullptr, colours[i], 0);
        // The third rectangle is drawn below the text. It lies outside the clip too, so neither
        // drawing order may reach it.
        if (i == 2)
            rect->SetBelowText();
        page.AddObject(std::move(rect));
    }
    TestView view(100, 254);
    RecordingSurface dc(DeviceInfo { 254, 254, QSize(3000, 3000), {}, false });
    // The clip from x 650 to 1000 meets only the second rectangle, at 700 to 1000.
    dc.intersectClipRect({ 650, 0, 1000, 300 }); // only the second rectangle
    dc.clear();
    DrawPageObjects(page, view, dc);
    const std::string text = dc.text();
    EXPECT_FALSE(Has(text, "0x0000AA")) << text;
    EXPECT_TRUE(Has(text, "0x0000BB")) << text;
    EXPECT_FALSE(Has(text, "0x0000CC")) << text;
}

TEST(ShapeDrawing, AbsurdGeometryDrawsWithoutHarm)
{
    test::ensureGuiApp();
    PlainView view;
    std::vector<std::unique_ptr<CBasicObj>> shapes;
    auto line = std::make_unique<CArrowLine>();
    // The extreme corners and width test overflow in every computation that follows.
    line->SetRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    line->SetStartArrow(nullptr, 9);
    line->SetEndArrow(nullptr, 1);
    line->SetLineWidth(nullptr, INT_MAX, 0);
    shapes.push_back(std::move(line));
    auto poly = std::make_unique<CPolyLine>();
    poly->SetKind(CPolyLine::ClosedCurve);
    for (Point p : { Point { INT_MIN, 0 }, Point { INT_MAX, INT_MAX }, Point { 0, INT_MIN } })
        poly->AddPoint(p);
    poly->SetEndArrow(nullptr, 6);
    poly->SetNoFill(nullptr, 0);
    shapes.push_back(std::move(poly));
    // Every figure type from 0 to 12 gets the same extreme rectangle and corners.
    for (int type = 0; type <= 12; ++type) {
        auto fig = std::make_unique<CDrawRect>(type);
        fig->SetRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
        fig->SetCorners(INT_MAX, INT_MIN);
        fig->SetHatchStyle(nullptr, 5);
        shapes.push_back(std::move(fig));
    }
    auto circle = std::make_unique<CCircle>();
    circle->SetCircle({ INT_MAX, INT_MIN }, INT_MAX);
    // The arc's ends are at the limits of a 16-bit value.
    circle->SetArc(-32768, 32767, 2);
    shapes.push_back(std::move(circle));
    auto polygon = std::make_unique<COutCirPoly>();
    polygon->SetCircle({ INT_MAX, INT_MAX }, INT_MAX);
    polygon->SetSides(1024);
    polygon->SetRotation(1e30f);
    shapes.push_back(std::move(polygon));
    auto mark = std::make_unique<CDataRectangle>();
    mark->SetRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    mark->SetMarkKind(2);
    shapes.push_back(std::move(mark));

    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawSurface dc(image, 254, 254);
    for (const auto& s : shapes) {
        s->Draw(view, dc);
        s->Invalidate(&view);
        s->IsVisible(view, { 0, 0, 200, 200 });
        s->IntersectsRect({ 0, 0, 1, 1 }, &view);
        s->IntersectsRect({ -5, -5, 500, 500 }, &view);
        s->DrawMoveFeedback(view, dc, 1000, -1000);
        s->DrawResizeFeedback(view, dc, 5, { INT_MAX, INT_MAX });
        s->GetInfoText();
        s->GetCenter();
        Point h;
        // Handles 1 to 11 are asked for every shape, including numbers a shape may not have.
        for (int n = 1; n <= 11; ++n)
            s->GetHandle(n, h);
        s->DrawTracker(view, dc, 0);
        s->HitTest(view, { 5, 5 }, true);
        s->HitTest(view, { 5, 5 }, false);
    }
    // The test passes by reaching this line: every call above returned for every shape.
    SUCCEED();
}
