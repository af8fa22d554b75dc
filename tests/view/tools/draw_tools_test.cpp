// The drawing tools driven with the mouse: each shape drawn by a drag,
// selected, moved, resized and deleted, each step undone and redone.
#include "graphics/circle.h"
#include "graphics/draw_rect.h"
#include "graphics/line_shapes.h"
#include "graphics/poly_line.h"
#include "graphics/rectangle.h"
#include "graphics/regular_polygon.h"
#include "platform/cells.h"
#include "platform/settings.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_obj.h"
#include "text/text_row.h"
#include "tools/object_tools_support.h"
#include "view/page/command_ids.h"
#include "view/tools/draw_tools.h"

namespace mirel::test {
namespace {

using DrawToolsTest = ObjectToolsTest;

// One row of the shape table: the command that starts a drawing tool, the class the drawn object
// must belong to, and for CDrawRect the shape type it must report; -1 means no shape type is
// checked.
struct ShapeCase {
    int command;
    const ClassInfo* cls;
    int shapeType; // for CDrawRect, else -1
};

// Each ShapeCase instance runs the whole sequence once: draw, check, save and read back, undo and
// redo.
class DrawEachShape : public ObjectToolsTest, public testing::WithParamInterface<ShapeCase> { };

TEST_P(DrawEachShape, ADragDrawsItOnThePageAndUndoRedoTakeItAwayAndBack)
{
    const ShapeCase c = GetParam();
    // The page's bytes before anything is drawn; after undo they must match again, which proves
    // the drawing step leaves no trace.
    const std::string empty = Bytes();
    Run(c.command);
    const QPoint a = At({ 400, 500 });
    const QPoint b = At({ 900, 800 });
    // Point a lies above and left of b, so the drag spans a positive rectangle; the pixel scan and
    // the rectangle check below both rely on that order.
    Drag(a, b);

    ASSERT_EQ(ObjectCount(), 1);
    CBasicObj* obj = Object(0);
    EXPECT_TRUE(obj->IsKindOf(*c.cls)) << obj->GetClass().name;
    // Only CDrawRect rows carry a shape type; the other rows are recognised by their class alone.
    if (c.shapeType >= 0) {
        EXPECT_EQ(static_cast<CDrawRect*>(obj)->GetShapeType(), c.shapeType);
    }
    ASSERT_EQ(view->Selection().size(), 1u);
    EXPECT_EQ(view->Selection().front(), obj);
    // The selection tool is back: the next drag draws nothing new.
    EXPECT_EQ(view->CurrentTool(), ToolByKind(ToolKind::Select));

    const Point ua = UnitsAt(a);
    const Point ub = UnitsAt(b);
    // A centred shape is held as centre and radius: the press point becomes the centre and the
    // distance to the release point the radius, which may differ by one unit through rounding.
    // Every other shape keeps the dragged corners as its rectangle.
    if (const auto* circle = dynamic_cast<const CentredShape*>(obj)) {
        EXPECT_EQ(circle->GetCenter(), ua);
        EXPECT_NEAR(circle->GetRadius(), std::hypot(ub.x - ua.x, ub.y - ua.y), 1.0);
    } else {
        EXPECT_EQ(obj->GetRect(), (Rect { ua.x, ua.y, ub.x, ub.y }));
    }
    // Something of it is drawn between the two points.
    const QImage shot = Shot();
    // Scans the dragged rectangle row by row and stops at the first pixel whose grey level is
    // under 100; one such pixel shows that ink was painted there.
    bool drawn = false;
    for (int y = a.y(); y <= b.y() && !drawn; ++y)
        for (int x = a.x(); x <= b.x() && !drawn; ++x)
            drawn = qGray(shot.pixel(x, y)) < 100;
    EXPECT_TRUE(drawn);

    // Saved and read back, the shape is the same.
    const std::string drawnBytes = Bytes();
    // Reading the saved bytes into a fresh document makes the check independent of the live
    // objects.
    CMirelData reread;
    ASSERT_TRUE(ReadNativeBytes(drawnBytes, reread).ok());
    ASSERT_EQ(reread.GetWorkForm(0)->GetPage(0)->Objects().size(), 1u);
    EXPECT_EQ(reread.GetWorkForm(0)->GetPage(0)->Objects()[0]->GetRect(), obj->GetRect());

    // Undo must clear both the object and the selection and return the bytes of the empty page;
    // redo must restore exactly the bytes written after drawing.
    undo->Undo();
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_TRUE(view->Selection().empty());
    EXPECT_EQ(Bytes(), empty);
    undo->Redo();
    ASSERT_EQ(ObjectCount(), 1);
    EXPECT_EQ(Bytes(), drawnBytes);
}

// Each command appears only once in this list, so naming a case after its command number gives
// every instance a distinct test name.
INSTANTIATE_TEST_SUITE_P(Kinds, DrawEachShape,
    testing::Values(ShapeCase { cmd::kDrawLine, &CArrowLine::kClass, -1 },
        ShapeCase { cmd::kDrawRectangle, &CRectangle::kClass, -1 },
        ShapeCase { cmd::kDrawRoundRect, &CDrawRect::kClass, CDrawRect::RoundRect },
        ShapeCase { cmd::kDrawEllipse, &CDrawRect::kClass, CDrawRect::Ellipse },
        ShapeCase { cmd::kDrawCircle, &CCircle::kClass, -1 },
        ShapeCase { cmd::kDrawRegularPolygon, &COutCirPoly::kClass, -1 },
        ShapeCase { cmd::kDrawCross, &CDrawRect::kClass, CDrawRect::Cross },
        ShapeCase { cmd::kDrawStar5, &CDrawRect::kClass, CDrawRect::Star5 },
        ShapeCase { cmd::kDrawStar4, &CDrawRect::kClass, CDrawRect::Star4 },
        ShapeCase { cmd::kDrawCylinder, &CDrawRect::kClass, CDrawRect::Cylinder },
        ShapeCase { cmd::kDrawCube, &CDrawRect::kClass, CDrawRect::Cube },
        ShapeCase { cmd::kDrawCone, &CDrawRect::kClass, CDrawRect::Cone },
        ShapeCase { cmd::kDrawPyramid, &CDrawRect::kClass, CDrawRect::Pyramid }),
    [](const testing::TestParamInfo<ShapeCase>& info) { return "command" + std::to_string(info.param.command); });

// A press and release at one point is not a drag: no object, no undo entry, unchanged bytes and a
// document not marked modified.
TEST_F(DrawToolsTest, AClickWithoutMovingCreatesNothingAndRecordsNothing)
{
    const std::string before = Bytes();
    Run(cmd::kDrawRectangle);
    Click(At({ 500, 500 }));
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_FALSE(undo->CanUndo());
    EXPECT_EQ(Bytes(), before);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DrawToolsTest, ToolCommandsAreRefusedUnderProtection)
{
    // Protection is set straight on the document; the command then reports itself disabled, and
    // running it anyway lets the drag that follows create nothing.
    doc->protectType = 1;
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kDrawRectangle));
    Run(cmd::kDrawRectangle);
    Drag(At({ 400, 400 }), At({ 800, 800 }));
    EXPECT_EQ(ObjectCount(), 0);
}

// One row of the poly-line table: the command, the kind the line must report, the single clicks
// before the closing double click, and the points the finished line must hold.
struct PolyCase {
    int command;
    int kind;
    int singleClicks; // before the double click
    int points; // the line keeps
};

class PolyLineClicks : public ObjectToolsTest, public testing::WithParamInterface<PolyCase> { };

TEST_P(PolyLineClicks, ADoubleClickEndsTheLineWithOnePointFewerThanClicked)
{
    const PolyCase c = GetParam();
    Run(c.command);
    std::vector<QPoint> clicks;
    for (int i = 0; i < c.singleClicks; ++i)
        clicks.push_back(At({ 300 + 250 * i, 400 + (i % 2) * 300 }));
    for (const QPoint& p : clicks) {
        Click(p);
        // After each click the mouse moves a little away, so the tool sees motion between clicks
        // as it would from a user.
        QTest::mouseMove(view.get(), p + QPoint(20, 10));
    }
    // The closing double click lands on the last single click; with three single clicks the line
    // ends with three points, not four.
    SecondClickOfDouble(clicks.back());

    ASSERT_EQ(ObjectCount(), 1);
    auto* line = DynamicCast<CPolyLine>(Object(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetKind(), c.kind);
    EXPECT_EQ(line->PointCount(), c.points);
    // Only points that match a click are compared; in the one-click case the second, trailing
    // point has no click of its own and stays unchecked.
    for (int i = 0; i < std::min(c.points, c.singleClicks); ++i)
        EXPECT_EQ(line->GetPoint(i), UnitsAt(clicks[static_cast<size_t>(i)])) << i;
    EXPECT_EQ(view->CurrentTool(), ToolByKind(ToolKind::Select));
    // The whole line, however many clicks built it, is a single undo step.
    EXPECT_EQ(undo->UndoCount(), 1);
    undo->Undo();
    EXPECT_EQ(ObjectCount(), 0);
}

// Two rows share kDrawPolyLine, so the generated name adds the click count to keep the names
// distinct.
INSTANTIATE_TEST_SUITE_P(Cases, PolyLineClicks,
    testing::Values(PolyCase { cmd::kDrawPolyLine, 0, 3, 3 }, PolyCase { cmd::kDrawPolygon, 1, 4, 4 },
        PolyCase { cmd::kDrawCurve, 2, 5, 5 },
        // One click and a double click: the trailing point stays, two points.
        PolyCase { cmd::kDrawPolyLine, 0, 1, 2 }),
    [](const testing::TestParamInfo<PolyCase>& info) {
        return "command" + std::to_string(info.param.command) + "_clicks" + std::to_string(info.param.singleClicks);
    });

TEST_F(DrawToolsTest, AClickOnTheFirstPointClosesTheLineAndEscForgetsOne)
{
    Run(cmd::kDrawPolygon);
    const QPoint p0 = At({ 300, 300 });
    Click(p0);
    Click(At({ 900, 300 }));
    Click(At({ 600, 900 }));
    // Clicking p0 again closes the polygon at once; the closing click adds no fourth point.
    Click(p0);
    ASSERT_EQ(ObjectCount(), 1);
    EXPECT_EQ(static_cast<CPolyLine*>(Object(0))->PointCount(), 3);

    Run(cmd::kDrawPolyLine);
    Click(At({ 1000, 1000 }));
    Click(At({ 1200, 1100 }));
    // Escape drops the unfinished poly-line: the polygon stays the only object and the only undo
    // step.
    Key(Qt::Key_Escape);
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_EQ(undo->UndoCount(), 1);
}

TEST_F(DrawToolsTest, DraggingAShapeMovesItAndUndoPutsItBackExactly)
{
    Run(cmd::kDrawStar5);
    Drag(At({ 400, 400 }), At({ 800, 800 }));
    CBasicObj* star = Object(0);
    const Rect drawn = star->GetRect();
    const std::string drawnBytes = Bytes();

    // Click elsewhere first: the text tool takes the empty paper.
    Click(At({ 1500, 2000 }));
    EXPECT_TRUE(view->Selection().empty());
    // A press on the star selects it and the drag moves it.
    const QPoint from = At({ 600, 600 });
    // An uneven pixel offset sends the expected move through the same pixel-to-unit conversion as
    // the view, instead of a round number that could hide rounding.
    const QPoint to = from + QPoint(57, 31);
    Drag(from, to);
    // The move in units is the difference of the two converted end points; the star's rectangle
    // must shift by exactly that.
    const Point d { UnitsAt(to).x - UnitsAt(from).x, UnitsAt(to).y - UnitsAt(from).y };
    EXPECT_EQ(star->GetRect(), drawn.Offset(d.x, d.y));
    EXPECT_EQ(view->Selection().front(), star);
    const std::string movedBytes = Bytes();

    // Undo must restore the original rectangle and bytes; redo must give back the moved bytes
    // exactly.
    undo->Undo();
    EXPECT_EQ(star->GetRect(), drawn);
    EXPECT_EQ(Bytes(), drawnBytes);
    undo->Redo();
    EXPECT_EQ(Bytes(), movedBytes);
}

TEST_F(DrawToolsTest, DraggingAHandleResizesAndALockedShapeStays)
{
    Run(cmd::kDrawRectangle);
    Drag(At({ 400, 400 }), At({ 800, 700 }));
    CBasicObj* rect = Object(0);
    const Rect drawn = rect->GetRect();
    // Handle 5 is the bottom-right corner.
    const QPoint handle = At({ drawn.right, drawn.bottom });
    const QPoint to = handle + QPoint(40, 25);
    Drag(handle, to);
    // The handle drag keeps left and top and puts the right and bottom edges where the mouse was
    // released.
    EXPECT_EQ(rect->GetRect(), (Rect { drawn.left, drawn.top, UnitsAt(to).x, UnitsAt(to).y }));
    undo->Undo();
    EXPECT_EQ(rect->GetRect(), drawn);

    // kLock sets lock 1; after that neither the handle drag nor a drag on the body changes the
    // rectangle that the undo above restored.
    Run(cmd::kLock);
    EXPECT_EQ(rect->GetLock(), 1);
    Drag(handle, to);
    Drag(At({ 600, 500 }), At({ 900, 900 }));
    EXPECT_EQ(rect->GetRect(), drawn);
}

// A regular polygon turns by its round handle (10): dragged to straight
// above the centre, its first vertex points up; undo turns it back.
TEST_F(DrawToolsTest, DraggingTheTurningHandleRotatesARegularPolygon)
{
    Run(cmd::kDrawRegularPolygon);
    // A horizontal drag of 200 units from the press point sizes the polygon.
    Drag(At({ 800, 800 }), At({ 1000, 800 }));
    auto* polygon = dynamic_cast<COutCirPoly*>(Object(0));
    ASSERT_NE(polygon, nullptr);
    const float before = polygon->GetRotation();
    Point handle;
    // The position of handle 10 is read from the model, not guessed from the screen, and the call
    // must report that the handle exists.
    ASSERT_TRUE(polygon->GetHandle(10, handle));
    const Point centre = polygon->GetCenter();
    // The target is 400 units straight above the centre, where y grows downward; the rotation must
    // come out near 90 degrees, within half a degree.
    Drag(At(handle), At({ centre.x, centre.y - 400 }));
    EXPECT_NEAR(polygon->GetRotation(), 90.0, 0.5);
    const std::vector<QPoint> vertices = polygon->Vertices();
    ASSERT_FALSE(vertices.empty());
    // The first vertex then lies within 2 units of the centre's x and above the centre.
    EXPECT_NEAR(vertices.front().x(), centre.x, 2);
    EXPECT_LT(vertices.front().y(), centre.y);
    // Drawn turned: the top vertex is dark on screen.
    EXPECT_TRUE(DarkNear(Shot(), At({ vertices.front().x(), vertices.front().y() + 4 }), 2));
    undo->Undo();
    EXPECT_FLOAT_EQ(polygon->GetRotation(), before);
}

// Body text flows around an object that wraps it (here above and below
// it): after the object moves, by the keys or the mouse, the text flows
// around its new place; undo and redo give the identical documents back.
TEST_F(DrawToolsTest, BodyTextFlowsAgainAroundAMovedObject)
{
    CTextObj& body = *Page()->TextColumn(0);
    std::string text;
    // Sixty copies of the sentence give enough body text to fill rows both above and below the
    // rectangle.
    for (int i = 0; i < 60; ++i)
        text += "office layout text flows around shapes ";
    InsertCells(body, { 0, 0, 0 }, ToCells(text, true), {});
    auto shape = std::make_unique<CRectangle>();
    shape->SetRect(Rect { 300, 400, 900, 700 });
    // Wrap type 2 makes body text flow around the rectangle; the layout runs once here so the rows
    // already avoid it before anything moves.
    shape->SetWrapType(2);
    CBasicObj* rect = Page()->AddObject(std::move(shape));
    LayoutBodyText(*wf, view.get(), true);
    // Where the rows stand: no row crosses the object.
    auto rowsCrossing = [&](const Rect& r) {
        // Counts text rows whose vertical span, shifted from column to page coordinates, overlaps
        // r. The test is strict, so a row that only touches an edge does not count, and horizontal
        // position is ignored because the text wraps above and below.
        int n = 0;
        const Rect self = body.GetPageRect();
        for (const auto& row : body.Rows()) {
            const Rect rr = row->GetRect().Offset(self.left, self.top);
            n += rr.top < r.bottom && r.top < rr.bottom && row->HasText();
        }
        return n;
    };
    ASSERT_EQ(rowsCrossing(rect->GetRect()), 0);
    const std::string before = Bytes();
    const std::string rowsBefore = DumpLayout(body);

    // A click on the rectangle selects it, so the arrow keys then move it.
    Click(At({ 600, 550 }));
    ASSERT_EQ(view->Selection().size(), 1u);
    for (int i = 0; i < 5; ++i)
        Key(Qt::Key_Down); // five steps down: the text below starts lower
    EXPECT_NE(DumpLayout(body), rowsBefore);
    EXPECT_EQ(rowsCrossing(rect->GetRect()), 0);
    // And by the mouse, far down the page.
    Drag(At({ 600, rect->GetRect().top + 100 }), At({ 600, 1800 }));
    EXPECT_GT(rect->GetRect().top, 1500);
    EXPECT_EQ(rowsCrossing(rect->GetRect()), 0);
    const std::string after = Bytes();

    // The keys and the drag made an unknown number of undo steps; undoing until the top is back at
    // 400, or nothing is left, returns to the state before the moves, whose layout and bytes must
    // then match exactly.
    while (undo->UndoCount() > 0 && rect->GetRect().top != 400)
        undo->Undo();
    EXPECT_EQ(DumpLayout(body), rowsBefore);
    EXPECT_EQ(Bytes(), before);
    while (undo->RedoCount() > 0)
        undo->Redo();
    EXPECT_EQ(Bytes(), after);
}

TEST_F(DrawToolsTest, DeleteTakesTheSelectionAwayAndUndoBringsTheSameObjectsBack)
{
    Run(cmd::kDrawCircle);
    // A circle centred at 500,500 with radius 100, so the later click at 500,500 lands on it.
    Drag(At({ 500, 500 }), At({ 600, 500 }));
    Run(cmd::kDrawCube);
    Drag(At({ 900, 900 }), At({ 1300, 1300 }));
    Run(cmd::kDrawLine);
    Drag(At({ 200, 1500 }), At({ 1200, 1600 }));
    ASSERT_EQ(ObjectCount(), 3);
    CBasicObj* circle = Object(0);
    CBasicObj* cube = Object(1);
    const std::string before = Bytes();

    Click(At({ 500, 500 }));
    // Shift adds the cube to the selection; 1100,1100 lies inside its 900 to 1300 drag.
    Click(At({ 1100, 1100 }), Qt::ShiftModifier);
    ASSERT_EQ(view->Selection().size(), 2u);
    Key(Qt::Key_Delete);
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_TRUE(view->Selection().empty());

    undo->Undo();
    ASSERT_EQ(ObjectCount(), 3);
    EXPECT_EQ(Object(0), circle); // the very objects, in their places
    EXPECT_EQ(Object(1), cube);
    EXPECT_EQ(Bytes(), before);
    // Undo restores the selection of both objects along with the objects themselves.
    EXPECT_EQ(view->Selection().size(), 2u);
    undo->Redo();
    EXPECT_EQ(ObjectCount(), 1);
}

TEST_F(DrawToolsTest, AnObjectLockedForGoodCanNeitherBeMovedNorDeletedNorUnlocked)
{
    Run(cmd::kDrawRectangle);
    Drag(At({ 400, 400 }), At({ 800, 800 }));
    CBasicObj* rect = Object(0);
    // The lock-for-good command asks for confirmation first; the queued Ok answers it, and the
    // object then reports lock 2.
    scripted.QueueAnswer(PromptAnswer::Ok);
    Run(cmd::kLockForGood);
    EXPECT_EQ(rect->GetLock(), 2);
    const std::string locked = Bytes();

    // kLock toggles lock 1; on an object with lock 2, two runs must leave it at 2.
    Run(cmd::kLock); // toggling
    Run(cmd::kLock);
    EXPECT_EQ(rect->GetLock(), 2);
    // Every way to move or remove the object is tried in turn (arrow key, drag, Delete key, the
    // delete and cut commands), and none may change it.
    Key(Qt::Key_Right);
    Drag(At({ 600, 600 }), At({ 1000, 1000 }));
    Key(Qt::Key_Delete);
    Run(cmd::kDelete);
    Run(cmd::kCut);
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_EQ(rect->GetLock(), 2);
    // The expected rectangle is rebuilt from the original drag points, showing that the object
    // never moved.
    EXPECT_EQ(rect->GetRect(),
        (Rect { UnitsAt(At({ 400, 400 })).x, UnitsAt(At({ 400, 400 })).y, UnitsAt(At({ 800, 800 })).x,
            UnitsAt(At({ 800, 800 })).y }));
    // Undo of the lock puts back the state before it, exactly.
    while (undo->CanUndo() && rect->GetLock() == 2)
        undo->Undo();
    EXPECT_EQ(rect->GetLock(), 0);
    undo->Redo();
    EXPECT_EQ(rect->GetLock(), 2);
}

TEST_F(DrawToolsTest, ArrowKeysMoveBySettingStepAsOneUndoStepEach)
{
    Run(cmd::kDrawEllipse);
    Drag(At({ 400, 400 }), At({ 800, 800 }));
    CBasicObj* ellipse = Object(0);
    const Rect drawn = ellipse->GetRect();
    // The arrow step comes from the application settings, so the test reads it instead of assuming
    // a value.
    const int step = Profile::Application().MoveStep();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    EXPECT_EQ(ellipse->GetRect(), drawn.Offset(2 * step, step));
    // Four undo entries: the drawing plus one per key press. One undo then takes back only the
    // Down move, leaving the two Right steps.
    EXPECT_EQ(undo->UndoCount(), 4);
    undo->Undo();
    EXPECT_EQ(ellipse->GetRect(), drawn.Offset(2 * step, 0));
}

TEST_F(DrawToolsTest, RubberBandSelectsBelowTextObjectsOnlyWithAlt)
{
    // Two painted objects side by side; the one added with false is the one below the text, and
    // Object(0), added first, is the one above it.
    AddPainted(*Page(), { 400, 400, 600, 600 }, 0x0000FF, true);
    CBasicObj* below = AddPainted(*Page(), { 700, 400, 900, 600 }, 0x00FF00, false);
    CBasicObj* above = Object(0);

    Run(cmd::kSelectObjects);
    // The band from 300,300 to 1000,700 encloses both objects, yet without Alt it selects only the
    // one above the text.
    Drag(At({ 300, 300 }), At({ 1000, 700 }));
    ASSERT_EQ(view->Selection().size(), 1u);
    EXPECT_EQ(view->Selection().front(), above);

    Run(cmd::kSelectObjects);
    // With Alt held the same band also takes the object below the text.
    Drag(At({ 300, 300 }), At({ 1000, 700 }), Qt::AltModifier);
    EXPECT_EQ(view->Selection().size(), 2u);
    EXPECT_TRUE(view->IsSelected(below));
}

TEST_F(DrawToolsTest, ControlDragCopiesTheSelectionAsTwoSteps)
{
    Run(cmd::kDrawRectangle);
    Drag(At({ 400, 400 }), At({ 800, 800 }));
    CBasicObj* original = Object(0);
    const Rect drawn = original->GetRect();
    // Control while dragging copies: the original stays put, while the copy, added second, is
    // moved 80 pixels right and left as the selection.
    Drag(At({ 600, 600 }), At({ 600, 600 }) + QPoint(80, 0), Qt::ControlModifier);
    ASSERT_EQ(ObjectCount(), 2);
    EXPECT_EQ(original->GetRect(), drawn);
    EXPECT_NE(Object(1)->GetRect(), drawn);
    EXPECT_EQ(view->Selection().front(), Object(1));
    undo->Undo(); // the move
    undo->Undo(); // the copy
    EXPECT_EQ(ObjectCount(), 1);
}

} // namespace
} // namespace mirel::test
