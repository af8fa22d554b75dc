// The commands on the selection as a whole (alignment, sizes, spacing,
// stacking, locks), a long random run of object operations each undone
// and redone, and a picture of a page with drawn shapes and a selection.
#include "graphics/rectangle.h"
#include "tools/object_tools_support.h"
#include "view/page/command_ids.h"
#include "view/tools/draw_tools.h"

#include <QDir>
#include <random>

namespace mirel::test {
namespace {

using ObjectCommandsTest = ObjectToolsTest;

// Rectangles at the given places, all selected in this order.
std::vector<CBasicObj*> Place(CTableView& view, CTablePage& page, const std::vector<Rect>& rects)
{
    // Each rectangle is moved into the page by AddObject, which hands back the raw pointer; the
    // returned vector holds those pointers in placement order, so index i of the result pairs with
    // rects[i].
    std::vector<CBasicObj*> out;
    for (const Rect& r : rects) {
        auto obj = std::make_unique<CRectangle>();
        obj->SetRect(r);
        out.push_back(page.AddObject(std::move(obj)));
        view.Select(out.back(), true);
    }
    return out;
}

// One row of the table: a selection command, the rectangles to place, and the rectangle each
// placed object must have afterwards, matched by index.
struct AlignCase {
    int command;
    std::vector<Rect> before;
    std::vector<Rect> after;
};

class AlignCommands : public ObjectToolsTest, public testing::WithParamInterface<AlignCase> { };

// A command that changes anything must leave exactly one undo step, and undoing it restores the
// document byte for byte; a command that changes nothing must record no step at all.
TEST_P(AlignCommands, MoveOrSizeTheSelectionAsOneStep)
{
    const AlignCase& c = GetParam();
    const std::vector<CBasicObj*> objects = Place(*view, *Page(), c.before);
    // The document is snapshotted before the command runs, so that the undo can be compared
    // against it.
    const std::string before = Bytes();
    Run(c.command);
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]->GetRect(), c.after[i]) << i;
    if (c.before != c.after) {
        EXPECT_EQ(undo->UndoCount(), 1);
        undo->Undo();
        EXPECT_EQ(Bytes(), before);
    } else {
        EXPECT_EQ(undo->UndoCount(), 0);
    }
}

// Bounding box of the three is 100..1000 across and 50..400 down; the expected results below use
// these extremes, e.g. align left moves every left edge to 100 and keeps each width.
const std::vector<Rect> kThree = { { 100, 100, 300, 200 }, { 500, 50, 600, 400 }, { 900, 300, 1000, 350 } };

INSTANTIATE_TEST_SUITE_P(Cases, AlignCommands,
    testing::Values(AlignCase { cmd::kAlignLeft, kThree,
                        { { 100, 100, 300, 200 }, { 100, 50, 200, 400 }, { 100, 300, 200, 350 } } },
        AlignCase {
            cmd::kAlignRight, kThree, { { 800, 100, 1000, 200 }, { 900, 50, 1000, 400 }, { 900, 300, 1000, 350 } } },
        AlignCase { cmd::kAlignTop, kThree, { { 100, 50, 300, 150 }, { 500, 50, 600, 400 }, { 900, 50, 1000, 100 } } },
        AlignCase {
            cmd::kAlignBottom, kThree, { { 100, 300, 300, 400 }, { 500, 50, 600, 400 }, { 900, 350, 1000, 400 } } },
        // The box of the selection (100..1000) centred on the 2100 wide page.
        AlignCase { cmd::kCentreHorizontally, kThree,
            { { 600, 100, 800, 200 }, { 1000, 50, 1100, 400 }, { 1400, 300, 1500, 350 } } },
        // Widths 200, 100, 100: half = (200 + 100) / 4 = 75 around each centre.
        AlignCase {
            cmd::kSameWidth, kThree, { { 125, 100, 275, 200 }, { 475, 50, 625, 400 }, { 875, 300, 1025, 350 } } },
        // Spacing: 100..1000 holds 400 of widths, two gaps of 250.
        AlignCase {
            cmd::kSpaceAcross, kThree, { { 100, 100, 300, 200 }, { 550, 50, 650, 400 }, { 900, 300, 1000, 350 } } },
        // Two objects: equal spacing does nothing.
        AlignCase { cmd::kSpaceAcross, { { 0, 0, 100, 100 }, { 500, 0, 600, 100 } },
            { { 0, 0, 100, 100 }, { 500, 0, 600, 100 } } }),
    [](const testing::TestParamInfo<AlignCase>& info) {
        // Test names must be unique, and kSpaceAcross appears twice, so the case index is appended
        // to the numeric command id.
        return "command" + std::to_string(info.param.command) + "_" + std::to_string(info.index);
    });

TEST_F(ObjectCommandsTest, StackingCommandsReorderThePageAndStopAtTheEnds)
{
    const std::vector<CBasicObj*> o
        = Place(*view, *Page(), { { 0, 0, 100, 100 }, { 50, 50, 150, 150 }, { 90, 90, 200, 200 } });
    // Spells the page's object order as letters, 'a' for o[0], 'b' for o[1], 'c' for o[2]; an
    // object not in o would give 'd'.
    auto order = [&] {
        std::string s;
        for (const auto& obj : Page()->Objects())
            s += static_cast<char>('a' + (std::find(o.begin(), o.end(), obj.get()) - o.begin()));
        return s;
    };
    // Only the last-placed object is selected, so it starts at the end of the order where moving
    // further towards the front is disabled.
    view->ClearSelection();
    view->Select(o[2], false);
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kToFront));
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kForward));
    Run(cmd::kBackward);
    EXPECT_EQ(order(), "acb");
    Run(cmd::kToBack);
    EXPECT_EQ(order(), "cab");
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kBackward));
    Run(cmd::kToFront);
    EXPECT_EQ(order(), "abc");
    // Each stacking command is one undo step: the first undo reverses kToFront, and the next two
    // reverse kToBack ("acb") and kBackward ("abc").
    undo->Undo();
    EXPECT_EQ(order(), "cab");
    undo->Undo();
    undo->Undo();
    EXPECT_EQ(order(), "abc");
}

// Any of the user's object operations, chosen at random, each undone and
// redone: the document is byte for byte what it was before and after.
TEST_F(ObjectCommandsTest, RandomOperationsUndoAndRedoToIdenticalDocuments)
{
    // A fixed seed makes the run repeatable, so the step number in a failure message can be
    // replayed.
    std::mt19937 random(20261213);
    // Returns 0..n-1; n must be positive.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // A page point with x in 200..1799 and y in 200..2199, converted to a view point by At.
    auto somewhere = [&] { return At({ 200 + pick(1600), 200 + pick(2000) }); };
    const int shapes[] = { cmd::kDrawLine, cmd::kDrawRectangle, cmd::kDrawRoundRect, cmd::kDrawEllipse,
        cmd::kDrawCircle, cmd::kDrawRegularPolygon, cmd::kDrawCross, cmd::kDrawStar5, cmd::kDrawStar4,
        cmd::kDrawCylinder, cmd::kDrawCube, cmd::kDrawCone, cmd::kDrawPyramid };
    undo->SetCapacity(100000); // every step stays, so that each one can be counted
    int checked = 0;
    for (int step = 0; step < 1000; ++step) {
        const std::string before = Bytes();
        const int steps = undo->UndoCount();
        // Ten equally likely operations; cases 0 and 1 both draw, so drawing comes up one time in
        // five.
        const int op = pick(10);
        switch (op) {
        case 0:
        case 1: {
            // pick(13) matches the thirteen entries of shapes.
            Run(shapes[pick(13)]);
            const QPoint a = somewhere();
            Drag(a, a + QPoint(10 + pick(80), 10 + pick(80)));
            break;
        }
        case 2: // select something and move it by dragging
            if (ObjectCount() > 0) {
                CBasicObj* obj = Object(pick(ObjectCount()));
                const Rect r = obj->GetRect().Normalized();
                // The centre of the rectangle after Normalized, so dragging from there grabs the
                // object body; the offset is -20..19 in each direction.
                const QPoint c = At({ r.left + r.Width() / 2, r.top + r.Height() / 2 });
                view->ClearSelection();
                view->Select(obj, false);
                Drag(c, c + QPoint(pick(40) - 20, pick(40) - 20));
            }
            break;
        case 3: // resize by the bottom-right handle
            if (ObjectCount() > 0) {
                CBasicObj* obj = Object(pick(ObjectCount()));
                view->ClearSelection();
                view->Select(obj, false);
                // Uses the first handle, counting from 1, for which GetHandle returns true, then
                // drags it by 3..32 pixels each way.
                Point h;
                for (int n = 1; n <= obj->GetHandleCount(); ++n)
                    if (obj->GetHandle(n, h))
                        break;
                const QPoint p = At(h);
                Drag(p, p + QPoint(pick(30) + 3, pick(30) + 3));
            }
            break;
        case 4:
            Key(pick(2) ? Qt::Key_Right : Qt::Key_Up);
            break;
        case 5:
            Run(pick(2) ? cmd::kToBack : cmd::kForward);
            break;
        case 6:
            Run(cmd::kLock);
            break;
        case 7:
            Key(Qt::Key_X, Qt::ControlModifier);
            break;
        case 8:
            // Clicking somewhere first changes the selection before the paste.
            Click(somewhere());
            Key(Qt::Key_V, Qt::ControlModifier);
            break;
        case 9:
            // One time in four this operation copies or pastes a whole page; otherwise it deletes
            // the selection.
            if (pick(4) == 0) {
                Run(pick(2) ? cmd::kCopyPage : cmd::kPastePage);
            } else {
                Key(Qt::Key_Delete);
            }
            break;
        }
        const std::string after = Bytes();
        // Operations with nothing to act on, such as a nudge with an empty selection, leave the
        // bytes unchanged and are not counted.
        if (after == before)
            continue; // nothing to act on
        // Every change is one new step.
        ASSERT_EQ(undo->UndoCount(), steps + 1) << "step " << step << " operation " << op;
        // A new step must clear the redo list, or the Redo below could replay a stale step.
        ASSERT_EQ(undo->RedoCount(), 0);
        undo->Undo();
        ASSERT_EQ(Bytes(), before) << "step " << step << " operation " << op;
        undo->Redo();
        ASSERT_EQ(Bytes(), after) << "step " << step << " operation " << op;
        ++checked;
    }
    // At least half of the 1000 steps must have changed the document, so that the undo checks are
    // not vacuous.
    EXPECT_GT(checked, 500);
}

TEST_F(ObjectCommandsTest, APageWithDrawnShapesAndASelectionLooksRight)
{
    const int kinds[] = { cmd::kDrawLine, cmd::kDrawRectangle, cmd::kDrawRoundRect, cmd::kDrawEllipse, cmd::kDrawCircle,
        cmd::kDrawRegularPolygon, cmd::kDrawCross, cmd::kDrawStar5, cmd::kDrawStar4, cmd::kDrawCylinder, cmd::kDrawCube,
        cmd::kDrawCone, cmd::kDrawPyramid };
    int i = 0;
    for (const int kind : kinds) {
        Run(kind);
        // Four columns 450 apart: i = 5 starts at (600, 650), and the last shape, i = 12, starts
        // at (150, 1550) and ends at (470, 1870), clear of the polygon drawn below.
        const Point a { 150 + (i % 4) * 450, 200 + (i / 4) * 450 };
        Drag(At(a), At({ a.x + 320, a.y + 320 }));
        ++i;
    }
    Run(cmd::kDrawPolygon);
    Click(At({ 1500, 1600 }));
    Click(At({ 1900, 1700 }));
    Click(At({ 1700, 1950 }));
    // The second click of a double click on the last corner ends the three-point polygon.
    SecondClickOfDouble(At({ 1700, 1950 }));
    // Thirteen dragged shapes plus the polygon.
    EXPECT_EQ(ObjectCount(), 14);
    // Two selected, the second being dragged.
    view->ClearSelection();
    // Objects are indexed in drawing order, so 7 is the kDrawStar5 shape and 10 the kDrawCube
    // shape.
    view->Select(Object(7), true);
    view->Select(Object(10), true);
    const QImage shot = Shot();
    const QString out = QDir(MIREL_BINARY_DIR).filePath("drawn-shapes.png");
    // The picture is written to the build directory so it can be viewed; the test stops if the
    // file cannot be saved.
    ASSERT_TRUE(shot.save(out));
    // The handles of the selected star are drawn (black squares at its corners).
    const Rect star = Object(7)->GetRect();
    // Looks for a dark pixel within 2 pixels of each corner of the star's rectangle, converted to
    // view coordinates.
    EXPECT_TRUE(DarkNear(shot, At({ star.left, star.top }), 2));
    EXPECT_TRUE(DarkNear(shot, At({ star.right, star.bottom }), 2));
}

} // namespace
} // namespace mirel::test
