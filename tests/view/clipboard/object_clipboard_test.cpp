// Objects and pages through the real clipboard: copy, cut and paste as the
// user does them (keys and clicks), damaged clipboard bytes, undo.
#include "graphics/rectangle.h"
#include "model/archive.h"
#include "persist/object_clip.h"
#include "platform/messages.h"
#include "support/text_cells.h"
#include "text/text_edit.h"
#include "text/text_flow.h"
#include "text/text_frame.h"
#include "view/text/text_tool.h"
#include "tools/object_tools_support.h"
#include "view/clipboard/object_clipboard.h"
#include "view/page/command_ids.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <random>

namespace mirel::test {
namespace {

using ObjectClipboardTest = ObjectToolsTest;

void Offer(const char* mime, const std::string& bytes)
{
    auto data = new QMimeData;
    data->setData(mime, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(data);
}

TEST_F(ObjectClipboardTest, CopyAndPasteKeepTheShapesAndTheirPlacesToEachOtherAndUnlockThem)
{
    Run(cmd::kDrawRectangle);
    Drag(At({ 400, 400 }), At({ 800, 700 }));
    Run(cmd::kDrawStar5);
    Drag(At({ 1000, 500 }), At({ 1300, 900 }));
    CBasicObj* rect = Object(0);
    CBasicObj* star = Object(1);
    Click(At({ 600, 550 }));
    Click(At({ 1150, 700 }), Qt::ShiftModifier);
    ASSERT_EQ(view->Selection().size(), 2u);
    scripted.QueueAnswer(PromptAnswer::Ok);
    Run(cmd::kLockForGood);
    ASSERT_EQ(rect->GetLock(), 2);

    Key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(offered->hasFormat(kObjectMime));
    // The picture for other programs spans both shapes at 100 %.
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(offered->data("image/png"), "PNG"));
    const Rect box { rect->GetRect().left, rect->GetRect().top, star->GetRect().right + 1, star->GetRect().bottom + 1 };
    EXPECT_NEAR(picture.width(), view->DocToPixels(box.right) - view->DocToPixels(box.left) + 1, 2);
    EXPECT_NEAR(picture.height(), view->DocToPixels(box.bottom) - view->DocToPixels(box.top) + 1, 2);

    // A press on empty paper chooses where the paste goes.
    const QPoint target = At({ 300, 1500 });
    Click(target);
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ObjectCount(), 4);
    CBasicObj* rect2 = Object(2);
    CBasicObj* star2 = Object(3);
    EXPECT_EQ(rect2->GetClass().name, rect->GetClass().name);
    EXPECT_EQ(rect2->GetLock(), 0);
    EXPECT_EQ(star2->GetLock(), 0);
    const Point p = UnitsAt(target);
    EXPECT_EQ(rect2->GetRect().left, p.x);
    EXPECT_EQ(rect2->GetRect().top, p.y);
    EXPECT_EQ(star2->GetRect().left - rect2->GetRect().left, star->GetRect().left - rect->GetRect().left);
    EXPECT_EQ(star2->GetRect().top - rect2->GetRect().top, star->GetRect().top - rect->GetRect().top);
    EXPECT_EQ(view->Selection().size(), 2u);

    undo->Undo();
    EXPECT_EQ(ObjectCount(), 2);

    // A press the text tool takes (it is current after a click on empty
    // paper) chooses the place too.
    Click(At({ 300, 1700 }));
    ASSERT_TRUE(view->TextToolActive());
    const QPoint second = At({ 900, 1200 });
    Click(second);
    ASSERT_TRUE(view->TextToolActive());
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ObjectCount(), 4);
    EXPECT_EQ(Object(2)->GetRect().left, UnitsAt(second).x);
    EXPECT_EQ(Object(2)->GetRect().top, UnitsAt(second).y);
}

// Plain text pasted while a shape is selected (no text being edited)
// arrives in a new 300 x 80 text box at the press, ready for typing; it
// wins over our objects on the same clipboard; one step takes it away.
TEST_F(ObjectClipboardTest, PlainTextWithoutTextEditingBecomesANewTextBox)
{
    Run(cmd::kDrawRectangle);
    Drag(At({ 400, 400 }), At({ 800, 700 }));
    const QPoint press = At({ 600, 550 });
    Click(press);
    ASSERT_FALSE(view->TextToolActive());
    Key(Qt::Key_C, Qt::ControlModifier); // our objects on the clipboard ...
    auto* data = new QMimeData;
    data->setData(kObjectMime, QGuiApplication::clipboard()->mimeData()->data(kObjectMime));
    data->setText(QStringLiteral("第一行\r\n第二行\tend")); // ... and plain text with them
    QGuiApplication::clipboard()->setMimeData(data);
    const std::string before = Bytes();

    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ObjectCount(), 2);
    auto* box = DynamicCast<CTextFrame>(Object(1));
    ASSERT_NE(box, nullptr) << Object(1)->GetClass().name;
    const Point p = UnitsAt(press);
    EXPECT_EQ(box->GetRect().left, p.x);
    EXPECT_EQ(box->GetRect().top, p.y);
    EXPECT_EQ(box->GetRect().Width(), 300);
    EXPECT_GE(box->GetRect().Height(), 80);
    EXPECT_EQ(Text(GetAllCells(*box)), "第一行¶第二行    end");
    ASSERT_TRUE(view->TextToolActive());
    EXPECT_EQ(TextToolOf(*view)->Target().object, box);
    // Typing goes on after the pasted text.
    QTest::keyClicks(view.get(), "!");
    EXPECT_EQ(Text(GetAllCells(*box)), "第一行¶第二行    end!");

    undo->Undo(); // the typed character
    undo->Undo(); // the box
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_EQ(Bytes(), before);
}

TEST_F(ObjectClipboardTest, CutIsOneStepAndUndoRestoresTheIdenticalDocument)
{
    Run(cmd::kDrawCylinder);
    Drag(At({ 400, 400 }), At({ 800, 900 }));
    const std::string before = Bytes();
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(ObjectCount(), 0);
    undo->Undo();
    EXPECT_EQ(Bytes(), before);
    // Paste twice: two copies, each one step.
    Click(At({ 1200, 1200 }));
    Key(Qt::Key_V, Qt::ControlModifier);
    Click(At({ 1200, 1800 }));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ObjectCount(), 3);
    undo->Undo();
    undo->Undo();
    EXPECT_EQ(Bytes(), before);
}

TEST_F(ObjectClipboardTest, DamagedOrForeignBytesPasteNothingAndSaySo)
{
    Run(cmd::kDrawRectangle);
    Drag(At({ 400, 400 }), At({ 800, 800 }));
    const std::string before = Bytes();
    const int steps = undo->UndoCount();
    CRectangle sample;
    sample.SetRect(Rect { 0, 0, 100, 100 });
    const std::string good = WriteObjectList({ &sample });
    CTablePage page;
    const std::string pageList = WriteObjectList({ &page });

    const std::vector<std::string> damaged = {
        std::string("\x01\x00\xFF\xFF", 4), // a class tag and nothing more
        good.substr(0, good.size() - 3), // cut short
        std::string("\xFF\xFF\xFF\x7F", 4), // a huge count
        pageList, // a page is no object to paste
        std::string(good).replace(good.find("CRectangle"), 10, "CNoSuchCls"), // an unknown class
        std::string(64, '\xAB'),
    };
    for (const std::string& bytes : damaged) {
        scripted.ClearCalls();
        Offer(kObjectMime, bytes);
        Click(At({ 1500, 1500 }));
        Key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(Bytes(), before);
        EXPECT_EQ(undo->UndoCount(), steps);
        EXPECT_TRUE(view->Selection().empty());
        ASSERT_EQ(scripted.Calls().size(), 1u);
        EXPECT_EQ(scripted.Calls()[0].text, Message(61728));
    }
    // And a good one pastes.
    Offer(kObjectMime, good);
    Click(At({ 1500, 1500 }));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ObjectCount(), 2);
}

TEST_F(ObjectClipboardTest, CopyPageAndPastePageInsertAfterTheCurrentPageAsOneStep)
{
    Run(cmd::kDrawCube);
    Drag(At({ 400, 400 }), At({ 800, 800 }));
    Run(cmd::kCopyPage);
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(offered->hasFormat(kTablePageMime));
    EXPECT_TRUE(offered->hasFormat("image/png"));
    EXPECT_TRUE(view->Commands().IsEnabled(cmd::kPastePage));
    Run(cmd::kPastePage);
    ASSERT_EQ(wf->PageCount(), 2);
    ASSERT_EQ(ObjectCount(1), 1);
    EXPECT_EQ(Object(0, 1)->GetRect(), Object(0, 0)->GetRect());
    EXPECT_EQ(view->GetCurrentPage(), Page(1));
    undo->Undo();
    EXPECT_EQ(wf->PageCount(), 1);
    EXPECT_EQ(view->GetCurrentPage(), Page(0));
    undo->Redo();
    EXPECT_EQ(wf->PageCount(), 2);
}

// Paste special lists the forms the clipboard offers and pastes the chosen
// one alone: the objects, or the same clipboard's plain text into the body.
TEST_F(ObjectClipboardTest, PasteSpecialPastesTheChosenFormAlone)
{
    std::vector<std::vector<int>> listed;
    int choice = 0;
    SetPasteSpecialChooser([&](CTableView&, const std::vector<int>& labels) {
        listed.push_back(labels);
        return choice;
    });
    struct Restore {
        ~Restore() { SetPasteSpecialChooser(nullptr); }
    } restore;
    auto BodyText = [&] {
        const TextFlow flow(*wf);
        return Text(flow.Cells(0, flow.Length()));
    };

    Run(cmd::kDrawRectangle);
    Drag(At({ 400, 400 }), At({ 800, 700 }));
    Key(Qt::Key_C, Qt::ControlModifier);
    // The objects, with plain text beside them on the same clipboard.
    auto* data = new QMimeData;
    data->setData(kObjectMime, QGuiApplication::clipboard()->mimeData()->data(kObjectMime));
    data->setText(QStringLiteral("pasted plain"));
    QGuiApplication::clipboard()->setMimeData(data);

    Click(At({ 1200, 1200 }));
    ASSERT_TRUE(view->Commands().IsEnabled(cmd::kPasteSpecial));
    Run(cmd::kPasteSpecial);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], (std::vector<int> { 41604, 41603 }));
    EXPECT_EQ(ObjectCount(), 2);
    EXPECT_EQ(BodyText().find("pasted plain"), std::string::npos);

    choice = 1; // the plain text, at the body text's caret
    Run(cmd::kPasteSpecial);
    EXPECT_EQ(ObjectCount(), 2);
    EXPECT_NE(BodyText().find("pasted plain"), std::string::npos);
    undo->Undo();
    EXPECT_EQ(BodyText().find("pasted plain"), std::string::npos);

    choice = -1; // cancelled: nothing
    const std::string before = Bytes();
    Run(cmd::kPasteSpecial);
    EXPECT_EQ(Bytes(), before);
}

// Deleting the current page is one step; its undo puts the very page back
// (the saved document byte for byte), redo takes it out again. A page that
// holds an object locked for good is not deleted.
TEST_F(ObjectClipboardTest, DeletingThePageIsUndoneToTheIdenticalDocument)
{
    Run(cmd::kDrawStar5);
    Drag(At({ 400, 400 }), At({ 800, 800 }));
    Run(cmd::kCopyPage);
    Run(cmd::kPastePage); // a second page with a star, now current
    ASSERT_EQ(wf->PageCount(), 2);
    Run(cmd::kDrawCube);
    Drag(At({ 900, 900 }, 1), At({ 1300, 1400 }, 1));
    ASSERT_EQ(ObjectCount(1), 2);
    const std::string before = Bytes();
    const int steps = undo->UndoCount();

    ASSERT_TRUE(view->Commands().IsEnabled(cmd::kDeleteCurrentPage));
    Run(cmd::kDeleteCurrentPage);
    ASSERT_EQ(wf->PageCount(), 1);
    EXPECT_EQ(view->GetCurrentPage(), Page(0));
    EXPECT_EQ(undo->UndoCount(), steps + 1);
    EXPECT_FALSE(view->Commands().IsEnabled(cmd::kDeleteCurrentPage)); // the only page
    undo->Undo();
    ASSERT_EQ(wf->PageCount(), 2);
    EXPECT_EQ(Bytes(), before);
    undo->Redo();
    EXPECT_EQ(wf->PageCount(), 1);
    undo->Undo();
    EXPECT_EQ(Bytes(), before);

    // Locked for good: the page stays.
    view->SetCurrentPage(Page(1), true);
    view->Select(Object(0, 1), false);
    scripted.QueueAnswer(PromptAnswer::Ok);
    Run(cmd::kLockForGood);
    ASSERT_EQ(Object(0, 1)->GetLock(), 2);
    Run(cmd::kDeleteCurrentPage);
    EXPECT_EQ(wf->PageCount(), 2);
}

// Streams damaged at random (bytes changed, cut short, pieces repeated):
// each is read whole or refused, and what is read writes back readably.
TEST_F(ObjectClipboardTest, RandomlyDamagedStreamsAreReadOrRefusedWhole)
{
    const int kinds[] = { cmd::kDrawLine, cmd::kDrawRectangle, cmd::kDrawCircle, cmd::kDrawRegularPolygon,
        cmd::kDrawStar5, cmd::kDrawCube };
    int i = 0;
    for (const int kind : kinds) {
        Run(kind);
        Drag(At({ 200 + 300 * i, 400 }), At({ 400 + 300 * i, 700 }));
        ++i;
    }
    Run(cmd::kDrawCurve);
    Click(At({ 300, 1000 }));
    Click(At({ 700, 1200 }));
    SecondClickOfDouble(At({ 900, 1000 }));
    std::vector<const CBasicObj*> all;
    for (const auto& obj : Page()->Objects())
        all.push_back(obj.get());
    const std::string good = WriteObjectList(all);
    ASSERT_TRUE(ReadObjectList(good).has_value());

    std::mt19937 random(15);
    int read = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0:
                bytes[at] = static_cast<char>(random());
                break;
            case 1:
                bytes.resize(at);
                break;
            case 2:
                bytes.insert(at, bytes.substr(at, random() % 16));
                break;
            default:
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
                break;
            }
        }
        std::optional<ObjectList> objects = ReadObjectList(bytes);
        if (!objects)
            continue;
        ++read;
        std::vector<const CBasicObj*> again;
        for (const auto& obj : *objects)
            again.push_back(obj.get());
        ASSERT_TRUE(ReadObjectList(WriteObjectList(again)).has_value()) << round;
    }
    EXPECT_GT(read, 0);
}

} // namespace
} // namespace mirel::test
