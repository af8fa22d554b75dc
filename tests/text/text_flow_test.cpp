// Text flows over any text object: the body text of a work form and a text
// box are edited through the same offsets, found again after layout, and
// their carets and hit points stand where the text is laid out.
#include "model/page.h"
#include "model/work_form.h"
#include "text/flow_geometry.h"
#include "text/text_flow.h"
#include "text/text_frame.h"
#include "text_support.h"

#include <gtest/gtest.h>

using namespace mirel;
using mirel::test::Cells;
using mirel::test::Text;

namespace {

class TextFlowTest : public test::LayoutTest {
protected:
    void SetUp() override
    {
        wf.GetPage(0)->LayoutColumns(nullptr);
        auto frame = std::make_unique<CTextFrame>();
        frame->SetRect(300, 400, 1300, 900);
        box = static_cast<CTextObj*>(wf.GetPage(0)->AddObject(std::move(frame)));
    }
    std::string All(const TextFlow& flow) const { return Text(flow.Cells(0, flow.Length())); }

    CWorkForm wf;
    CTextObj* box = nullptr;
};

TEST_F(TextFlowTest, AFreeObjectIsAFlowOfItsOwnAndAColumnBelongsToTheBody)
{
    const TextFlow free(*box);
    EXPECT_FALSE(free.IsBody());
    EXPECT_EQ(free.Objects(), std::vector<CTextObj*> { box });
    EXPECT_EQ(free.Target(), TextTarget { box });

    wf.AddPage();
    CTextObj& second = *wf.GetPage(1)->TextColumn(0);
    const TextFlow body(second);
    EXPECT_TRUE(body.IsBody());
    EXPECT_EQ(body.Body(), &wf);
    EXPECT_EQ(body.Objects(), FlowChain(wf));
    EXPECT_EQ(body.IndexOf(&second), 1);
    EXPECT_TRUE(body.Target().IsBody());
}

TEST_F(TextFlowTest, EditsAFreeObjectThroughOffsetsAndLeavesTheBodyAlone)
{
    TextFlow body(wf);
    body.Insert(0, Cells("正文"), {});
    body.Relayout(nullptr);

    TextFlow flow(*box);
    SentenceAttributes bold;
    bold.weight = 700;
    int end = flow.Insert(0, Cells("ab中文"), {});
    EXPECT_EQ(end, 8);
    end = flow.Insert(end, Cells("\r粗"), bold);
    flow.Relayout(nullptr);
    EXPECT_EQ(All(flow), "ab中文¶粗");
    EXPECT_EQ(box->RowCount(), 2);

    // Runs keep their formats and paragraphs (neighbours of one format
    // merged); deleting and putting them
    // back gives the same text.
    const std::vector<FlowRun> runs = flow.Runs(2, flow.Length());
    ASSERT_EQ(runs.size(), 2u); // "b中文" and the bold paragraph "¶粗"
    EXPECT_EQ(runs.back().attrs.weight, 700);
    flow.Delete(2, flow.Length());
    flow.Relayout(nullptr);
    EXPECT_EQ(All(flow), "a");
    flow.InsertRuns(2, runs);
    flow.Relayout(nullptr);
    EXPECT_EQ(All(flow), "ab中文¶粗");
    EXPECT_EQ(flow.Runs(10, 12).front().attrs.weight, 700);

    EXPECT_EQ(All(TextFlow(wf)), "正文");
}

TEST_F(TextFlowTest, AWorkFormHoldsItsOwnTextObjectsWhereverTheyStand)
{
    // A header, a box inside a container, a page-number box.
    wf.SetHeader(std::make_unique<CPageHeadFoot>());
    auto group = std::make_unique<CBasicObj>();
    group->SetRect(100, 100, 500, 500);
    auto inner = std::make_unique<CTextObj>();
    inner->SetRect(10, 10, 200, 200);
    CTextObj* nested = inner.get();
    group->AppendChild(std::move(inner));
    wf.GetPage(0)->AddObject(std::move(group));
    auto number = std::make_unique<CTextFrame>();
    CTextObj* numberBox = number.get();
    wf.GetPage(0)->SetNumberFrame(std::move(number));

    const std::vector<const CTextObj*> held = { wf.GetHeader(), box, nested, numberBox, wf.GetPage(0)->TextColumn(0) };
    for (const CTextObj* obj : held)
        EXPECT_TRUE(HoldsTextObject(wf, obj));

    // Another work form's object, and an object taken away, are not found;
    // a target naming them gives no flow.
    CWorkForm other;
    EXPECT_FALSE(HoldsTextObject(wf, other.GetPage(0)->TextColumn(0)));
    std::unique_ptr<CBasicObj> taken = wf.GetPage(0)->TakeObject(box);
    EXPECT_FALSE(HoldsTextObject(wf, box));
    EXPECT_FALSE(FlowOf(wf, TextTarget { box }).has_value());
    ASSERT_TRUE(FlowOf(wf, TextTarget { nested }).has_value());
    EXPECT_EQ(FlowOf(wf, TextTarget { nested })->Objects().front(), nested);
    EXPECT_TRUE(FlowOf(wf, {})->IsBody());
}

TEST_F(TextFlowTest, CaretAndHitPointsStandWhereTheBoxLaysItsTextOut)
{
    TextFlow flow(*box);
    flow.Insert(0, Cells("ab\r中文字"), {});
    flow.Relayout(nullptr);
    const Rect boxRect = box->GetPageRect();

    for (const int offset : { 0, 2, 4, 8, 12 }) {
        SCOPED_TRACE(offset);
        const std::optional<PageRect> caret = CaretRect(flow, offset, false);
        ASSERT_TRUE(caret.has_value());
        EXPECT_EQ(caret->page, wf.GetPage(0));
        EXPECT_EQ(caret->rect.left, caret->rect.right);
        EXPECT_TRUE(boxRect.Contains({ caret->rect.left, caret->rect.top }));
        // A point just right of the caret, inside its row, hits the same offset.
        const Point inside { caret->rect.left + 2, (caret->rect.top + caret->rect.bottom) / 2 };
        EXPECT_EQ(HitTest(flow, wf.GetPage(0), inside, false), offset);
    }
    // The second row is below the first; Down from "a" goes there.
    EXPECT_GT(CaretRect(flow, 6, false)->rect.top, CaretRect(flow, 0, false)->rect.top);
    EXPECT_EQ(VerticalNeighbour(flow, 0, false, true), 6);
    EXPECT_EQ(VerticalNeighbour(flow, 6, false, false), 0);
    // Outside the box there is no text of this flow, except for the nearest.
    EXPECT_EQ(HitTest(flow, wf.GetPage(0), { 50, 50 }, false), -1);
    EXPECT_EQ(HitTest(flow, wf.GetPage(0), { 50, 50 }, true), 0);
    // The selection: one rectangle a row, inside the box.
    const std::vector<PageRect> rects = SelectionRects(flow, 2, 10, [](const CTablePage*) { return true; });
    ASSERT_EQ(rects.size(), 2u);
    for (const PageRect& r : rects)
        EXPECT_TRUE(boxRect.Contains({ r.rect.left, r.rect.top }));
}

} // namespace
