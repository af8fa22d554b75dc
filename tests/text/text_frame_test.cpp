// Text frames, headers, footers, single-row texts and rotated rows: their
// records, borders, vertical placement, growth and the places headers,
// footers and page numbers take on the page.
#include "graphics/rectangle.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/messages.h"
#include "support/record_io.h"
#include "support/test_view.h"
#include "surface/draw_surface.h"
#include "surface/gui_app.h"
#include "surface/recording_surface.h"
#include "text/head_foot.h"
#include "text/text_frame.h"
#include "text_support.h"

#include <QImage>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

using namespace mirel;
using mirel::test::Cells;
using mirel::test::Read;
using mirel::test::RowTexts;
using mirel::test::Write;

namespace {

int Count(const RecordingSurface& dc, std::string_view prefix)
{
    int n = 0;
    for (const std::string& line : dc.calls())
        n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// Rows of the given heights, one after the other from `top` (their layout
// as the text layout would have left it).
void StackRows(CTextObj& obj, int top, std::initializer_list<int> heights)
{
    obj.ClearRows();
    for (int h : heights) {
        auto row = std::make_unique<CTextRow>();
        row->SetRect(obj.GetTextMargins().left, top, 500, top + h);
        obj.InsertRow(obj.RowCount(), std::move(row));
        top += h;
    }
}

class TextFrameTest : public test::LayoutTest { };

TEST_F(TextFrameTest, NewFramesHaveTheirDefaults)
{
    CTextFrame box;
    EXPECT_EQ(box.GetLineStyle(0), 5); // no visible border …
    EXPECT_EQ(box.Edges(), (std::array<int32_t, 4> { 1, 1, 1, 1 })); // … but every edge enabled
    EXPECT_EQ(box.GetTextMargins(), (Rect { 15, 15, 15, 0 }));
    EXPECT_EQ(box.GetLineWidth(0), 2);

    CPageHeadFoot footer;
    EXPECT_EQ(footer.GetTextMargins(), (Rect { 5, 0, 0, 0 }));
    EXPECT_EQ(footer.GetLineStyle(0), 0);
    EXPECT_EQ(footer.Edges(), (std::array<int32_t, 4> { 0, 1, 0, 0 })); // a line along its top
    EXPECT_EQ(footer.GetHandleCount(), 0);
    CPageHeadFoot header;
    header.SetHeader(true);
    EXPECT_TRUE(header.IsHeader());
    EXPECT_EQ(header.Edges(), (std::array<int32_t, 4> { 0, 0, 0, 1 })); // a line under it

    CSingleRowText single;
    EXPECT_EQ(single.GetTextMargins(), (Rect { 0, 0, 0, 0 }));
    EXPECT_TRUE(single.KeepsOneRow());
}

// A frame record of a schema this program does not know is not read at
// all: the frame keeps its defaults and the next record is read on, where a
// whole-file refusal used to lose everything.
TEST_F(TextFrameTest, AFrameOfAnUnknownSchemaIsSkippedAndTheFileReadOn)
{
    CTextFrame box;
    box.SetRect(100, 200, 700, 500);
    box.SetLineStyle(nullptr, 0, 0);
    Append(box, "文字框");
    // The next record: a shape, whose record names no class the frame's
    // body introduced.
    CRectangle next;
    next.SetRect(10, 20, 300, 80);
    next.SetLineColor(nullptr, 0x00FF00, 0);
    Archive out;
    out.WriteObject(&box);
    out.WriteObject(&next);
    const std::string written = out.TakeBuffer();
    for (const uint16_t schema : { uint16_t(1999), uint16_t(2002), uint16_t(7) }) {
        SCOPED_TRACE(schema);
        // The unknown frame record as a producer of that schema left it:
        // its class tag alone, then the next record.
        std::string bytes = written;
        const size_t name = bytes.find("CTextFrame");
        const size_t nextTag = bytes.find("CRectangle") - 6;
        ASSERT_NE(name, std::string::npos);
        std::memcpy(&bytes[name - 4], &schema, 2);
        bytes.erase(name + 10, nextTag - (name + 10));
        Archive in(bytes);
        std::unique_ptr<CTextFrame> frame;
        ASSERT_NO_THROW(frame = in.ReadOwned<CTextFrame>());
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->GetLineStyle(0), 5);
        EXPECT_EQ(frame->GetRect(), CTextFrame().GetRect());
        std::unique_ptr<CRectangle> after = in.ReadOwned<CRectangle>();
        ASSERT_TRUE(after);
        EXPECT_EQ(after->GetRect(), (Rect { 10, 20, 300, 80 }));
        EXPECT_EQ(after->GetLineColor(0), 0x00FF00u);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST_F(TextFrameTest, RecordsKeepEveryField)
{
    CTextFrame box;
    box.SetRect(100, 200, 700, 500);
    Append(box, "文字框");
    box.SetEdges(1, 0, 1, 0);
    box.SetLineStyle(nullptr, 103, 0);
    box.SetLineColor(nullptr, 0x0000FF, 0);
    box.SetLineWidth(nullptr, 7, 0);
    box.SetFrameShape(nullptr, CTextFrame::kEllipse);
    box.SetVerAlignment(nullptr, 2);
    box.SetWrapType(1);
    box.SetWrapMargins({ 1, 2, 3, 4 });
    auto back = Read<CTextFrame>(Write(box));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetRect(), box.GetRect());
    EXPECT_EQ(RowTexts(*back), RowTexts(box));
    EXPECT_EQ(back->Edges(), box.Edges());
    EXPECT_EQ(back->GetLineStyle(0), 103);
    EXPECT_EQ(back->GetLineColor(0), 0x0000FFu);
    EXPECT_EQ(back->GetLineWidth(0), 7);
    EXPECT_EQ(back->GetFrameShape(), CTextFrame::kEllipse);
    EXPECT_EQ(back->GetVerAlignment(), 2);
    EXPECT_EQ(back->GetWrapType(), 1);
    EXPECT_EQ(back->GetWrapMargins(), (Rect { 1, 2, 3, 4 }));
    // A clone is a copy through the same record.
    auto clone = box.Clone();
    EXPECT_EQ(static_cast<CTextFrame&>(*clone).GetLineStyle(0), 103);

    CPageHeadFoot header;
    header.SetHeader(true);
    Append(header, "页眉");
    auto child = std::make_unique<CTextFrame>();
    child->SetRect(10, 10, 60, 40);
    header.AppendChild(std::move(child));
    auto head = Read<CPageHeadFoot>(Write(header));
    ASSERT_TRUE(head);
    EXPECT_TRUE(head->IsHeader());
    EXPECT_TRUE(head->ChildMode());
    ASSERT_EQ(head->ChildCount(), 1);
    EXPECT_EQ(head->GetChild(0)->GetParent(), head.get());
    EXPECT_EQ(head->GetChild(0)->GetRect(), (Rect { 10, 10, 60, 40 }));

    CRotateRow turned;
    turned.SetAngle(450);
    Append(turned, "斜");
    auto row = Read<CRotateRow>(Write(turned));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetAngle(), 450);
    EXPECT_EQ(RowTexts(*row), std::vector<std::string> { "斜" });
}

TEST_F(TextFrameTest, BordersFollowStyleEdgesAndShape)
{
    test::TestView view;
    struct Case {
        const char* what;
        int shape, style;
        std::array<int32_t, 4> edges;
        int lines, ellipses;
    };
    const Case cases[] = {
        { "new box: no border", 0, 5, { 1, 1, 1, 1 }, 0, 0 },
        { "solid: four edges", 0, 0, { 1, 1, 1, 1 }, 4, 0 },
        { "left and bottom only", 0, 0, { 1, 0, 0, 1 }, 2, 0 },
        { "circle", 1, 0, { 1, 1, 1, 1 }, 0, 1 },
        { "circle without border", 1, 5, { 1, 1, 1, 1 }, 0, 0 },
        { "no frame", 3, 0, { 1, 1, 1, 1 }, 0, 0 },
    };
    for (const Case& c : cases) {
        CTextFrame box;
        box.SetRect(0, 0, 300, 200);
        box.SetFrameShape(nullptr, c.shape);
        box.SetLineStyle(nullptr, c.style, 0);
        box.SetEdges(c.edges[0], c.edges[1], c.edges[2], c.edges[3]);
        RecordingSurface dc;
        box.Draw(view, dc);
        EXPECT_EQ(Count(dc, "lineTo"), c.lines) << c.what;
        EXPECT_EQ(Count(dc, "ellipse"), c.ellipses) << c.what;
    }
}

TEST_F(TextFrameTest, CircledCharacterStaysRound)
{
    CTextFrame circle;
    circle.SetRect(0, 0, 100, 100);
    Append(circle, "1");
    circle.SetFrameShape(nullptr, CTextFrame::kCircle);
    EXPECT_EQ(circle.GetTextMargins(), (Rect { 0, 0, 0, 0 }));
    EXPECT_EQ(circle.GetLineStyle(0), 0);
    EXPECT_EQ(circle.DefaultParagraph().alignment, 1);
    EXPECT_EQ(circle.DefaultParagraph().lineSpace, 0);

    ASSERT_TRUE(circle.MoveHandleTo(5, { 300, 200 }, nullptr));
    EXPECT_EQ(circle.GetRect(), (Rect { 0, 0, 300, 300 }));
    ASSERT_TRUE(circle.MoveHandleTo(5, { 150, 250 }, nullptr));
    EXPECT_EQ(circle.GetRect(), (Rect { 0, 0, 250, 250 }));
    // Other handles do not square it.
    ASSERT_TRUE(circle.MoveHandleTo(6, { 400, 100 }, nullptr));
    EXPECT_EQ(circle.GetRect(), (Rect { 0, 0, 400, 250 }));

    circle.SetRect(1000, 1000, 1200, 1200);
    EXPECT_EQ(circle.GetInfoText(), FormatMessage(41580, 110.0, 110.0, 10.0));
    EXPECT_NE(circle.GetInfoText().find("半径:10.0 毫米"), std::string::npos);

    circle.SetLock(1);
    EXPECT_FALSE(circle.MoveHandleTo(5, { 900, 900 }, nullptr));
    EXPECT_EQ(circle.GetRect(), (Rect { 1000, 1000, 1200, 1200 }));
}

TEST_F(TextFrameTest, VerticalPlacementOfTheTextBlock)
{
    // Frame 300 high, text block 100 high (rows laid out from the top
    // margin 15).
    struct Case {
        int align;
        int firstRowTop;
    };
    const Case cases[] = { { 0, 15 }, { 1, 98 }, { 2, 300 - 15 - 100 } };
    for (const Case& c : cases) {
        CTextFrame box;
        box.SetRect(0, 0, 500, 300);
        box.SetFrameShape(nullptr, CTextFrame::kNoFrame);
        box.SetVerAlignment(nullptr, c.align);
        EXPECT_EQ(box.GetVerAlignment(), c.align);
        StackRows(box, 15, { 40, 60 });
        EXPECT_EQ(box.GetRow(0)->GetRect().top + box.RowsOffsetY(), c.firstRowTop) << c.align;
    }
    // A rectangular frame hands the alignment to its paragraphs.
    CTextFrame plain;
    plain.SetVerAlignment(nullptr, 1);
    EXPECT_EQ(plain.GetFrameVerAlign(), 0);
}

TEST_F(TextFrameTest, FrameGrowsToItsText)
{
    CTextFrame box;
    box.SetRect(0, 0, 30 + 200, 50);
    Append(box, "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    LayoutText(box);
    ASSERT_GT(box.RowCount(), 1);
    int sum = 0;
    for (const auto& row : box.Rows())
        sum += row->GetRect().Height();
    EXPECT_EQ(box.GetRect().bottom, sum + box.GetRow(box.RowCount() - 1)->Paragraph().lineSpace);
    // A frame taller than its text keeps its height unless asked to fit.
    box.SetRect(0, 0, 230, 2000);
    box.GrowToText(nullptr);
    EXPECT_EQ(box.GetRect().bottom, 2000);
    box.GrowToText(nullptr, true);
    EXPECT_EQ(box.GetRect().bottom, sum + box.GetRow(box.RowCount() - 1)->Paragraph().lineSpace);
}

TEST_F(TextFrameTest, SingleRowTextWidensInsteadOfBreaking)
{
    CSingleRowText single;
    single.SetRect(0, 0, 100, 20);
    Append(single, "一二三四五六七八九十");
    LayoutText(single);
    EXPECT_EQ(single.RowCount(), 1);
    EXPECT_EQ(RowTexts(single), std::vector<std::string> { "一二三四五六七八九十" });
    const int width = single.GetRow(0)->GetRect().Width();
    EXPECT_GE(single.GetRect().Width(), width);
    EXPECT_GE(single.GetRect().Height(), single.GetRow(0)->GetRect().Height());
    // The row stands in the middle of the frame's height.
    single.SetRect(0, 0, single.GetRect().right, 400);
    const Rect row = single.GetRow(0)->GetRect();
    EXPECT_EQ(row.top + single.RowsOffsetY(), (400 - row.Height()) / 2);
}

TEST_F(TextFrameTest, HeaderAndFooterPositions)
{
    struct Case {
        const char* what;
        bool header;
        std::vector<int> rows; // heights; none: no rows at all
        Rect want;
    };
    const Case cases[] = {
        { "header, two lines 70 high, head margin 150", true, { 35, 35 }, { 200, 80, 1900, 160 } },
        { "header, one line 40 high", true, { 40 }, { 200, 110, 1900, 160 } },
        { "footer without rows, page 2970, foot margin 170", false, {}, { 200, 2800, 1900, 2860 } },
        { "footer, one line 45 high", false, { 45 }, { 200, 2800, 1900, 2845 } },
    };
    for (const Case& c : cases) {
        CPageHeadFoot hf;
        hf.SetHeader(c.header);
        if (c.rows.empty())
            hf.ClearRows();
        else {
            hf.ClearRows();
            int top = 0;
            for (int h : c.rows) {
                auto row = std::make_unique<CTextRow>();
                row->SetRect(5, top, 1700, top + h);
                hf.InsertRow(hf.RowCount(), std::move(row));
                top += h;
            }
        }
        hf.PlaceHeadFoot(200, 1900, 2970, 150, 170);
        EXPECT_EQ(hf.GetRect(), c.want) << c.what;
    }
}

TEST_F(TextFrameTest, HeaderTextEndsAtTheHeadMarginOnEveryPage)
{
    CWorkForm wf;
    wf.AddPage();
    CPageHeadFoot* header = InstallHeadFoot(wf, true, "岚舟市人民政府文件\n第二行");
    CPageHeadFoot* footer = InstallHeadFoot(wf, false, "脚注");
    ASSERT_EQ(wf.GetHeader(), header);
    ASSERT_EQ(header->RowCount(), 2);
    const int text = header->GetRow(1)->GetRect().bottom;
    for (int p = 0; p < wf.PageCount(); ++p) {
        PrepareHeadFoot(*wf.GetPage(p));
        EXPECT_EQ(header->GetPageIndex(), p);
        EXPECT_EQ(header->GetRect(), (Rect { wf.marginLeft, wf.headMargin - text, 1900, wf.headMargin + 10 }));
        EXPECT_EQ(footer->GetRect().top, wf.pageHeight - wf.footMargin);
    }
    // A narrower page setup lays the header out again at its new width.
    wf.SetMargins(400, 200, 400, 200);
    PrepareHeadFoot(*wf.GetPage(0));
    EXPECT_EQ(header->GetRect().left, 400);
    EXPECT_EQ(header->GetRect().right, 1700);
}

TEST_F(TextFrameTest, PageNumbersOnEveryPage)
{
    CWorkForm wf;
    while (wf.PageCount() < 4)
        wf.AddPage();
    wf.pageNumberFormat = 7;
    wf.pageNumberPosition = 9;
    ApplyPageNumbers(wf);
    const int L = wf.marginLeft, R = wf.pageWidth - wf.marginRight;
    const int footY = wf.pageHeight - wf.footMargin;
    for (int i = 0; i < 4; ++i) {
        const CTextFrame* number = wf.GetPage(i)->NumberFrame();
        ASSERT_TRUE(number) << i;
        EXPECT_EQ(RowTexts(*number), std::vector<std::string> { "— " + std::to_string(i + 1) + " —" });
        const Rect r = number->GetRect();
        EXPECT_EQ(r.top, footY);
        const bool odd = (i + 1) % 2 == 1;
        // Odd pages right, even pages left.
        EXPECT_EQ(number->GetRow(0)->Paragraph().alignment, odd ? 2 : 0) << i;
        EXPECT_EQ(odd ? r.right : r.left, odd ? R - 50 : L + 50) << i;
    }
    // Unchanged numbers keep their boxes; format 0 removes them.
    const CTextFrame* first = wf.GetPage(0)->NumberFrame();
    ApplyPageNumbers(wf);
    EXPECT_EQ(wf.GetPage(0)->NumberFrame(), first);
    wf.pageNumberFormat = 0;
    ApplyPageNumbers(wf);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(wf.GetPage(i)->NumberFrame());
    // The first page unnumbered, with the total.
    wf.pageNumberFormat = 5;
    wf.firstPageUnnumbered = 1;
    wf.showPageTotal = 1;
    ApplyPageNumbers(wf);
    EXPECT_FALSE(wf.GetPage(0)->NumberFrame());
    ASSERT_TRUE(wf.GetPage(1)->NumberFrame());
    EXPECT_EQ(RowTexts(*wf.GetPage(1)->NumberFrame()), std::vector<std::string> { "第 1 页  共 3 页" });
}

TEST_F(TextFrameTest, ARotatedRowStandsAlongItsAngle)
{
    test::ensureGuiApp();
    CRotateRow row;
    row.SetRect(400, 400, 500, 450);
    Append(row, "一二三四");
    LayoutText(row);
    ASSERT_EQ(row.RowCount(), 1);
    // The ink of the drawn row: wide when level, tall when turned 90°.
    auto ink = [&](int angle) {
        row.SetAngle(angle);
        QImage image(400, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        DrawSurface dc(image, 96, 96);
        test::TestView view;
        row.Draw(view, dc);
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect level = ink(0);
    const QRect turned = ink(900);
    ASSERT_FALSE(level.isEmpty());
    ASSERT_FALSE(turned.isEmpty());
    EXPECT_GT(level.width(), 2 * level.height());
    EXPECT_GT(turned.height(), 2 * turned.width());
    // Turned about the frame's centre.
    EXPECT_NEAR(turned.center().y(), level.center().y(), level.width() / 4);

    // What is hit and repainted, and the handles, follow the turn: the
    // frame (w wide, h high, fitted to its row) stands h wide and w high
    // about its centre, its top-left corner turned to the lower left.
    row.SetAngle(900);
    const Rect r = row.GetRect();
    const int w = r.Width(), h = r.Height();
    ASSERT_GT(w, 2 * h);
    const Point c { r.left + w / 2, r.top + h / 2 };
    const Rect bound = row.GetBoundRect();
    EXPECT_NEAR(bound.Width(), h, 1);
    EXPECT_NEAR(bound.Height(), w, 1);
    Point corner;
    ASSERT_TRUE(row.GetHandle(1, corner));
    EXPECT_NEAR(corner.x, c.x - h / 2, 1);
    EXPECT_NEAR(corner.y, c.y + w / 2, 1);
    EXPECT_TRUE(row.IntersectsRect({ c.x, c.y + w / 2 - 3, c.x + 1, c.y + w / 2 - 2 }));
    EXPECT_FALSE(row.IntersectsRect({ r.left + 2, r.top + 2, r.left + 3, r.top + 3 }));
    // Any stored angle: the centre is inside.
    for (int angle : { INT32_MIN, INT32_MAX }) {
        row.SetAngle(angle);
        EXPECT_TRUE(row.IntersectsRect({ c.x, c.y, c.x + 1, c.y + 1 })) << angle;
    }
    row.SetAngle(900);
    // While edited it stands level: a text box's rectangle and handles.
    row.SetEditing(true);
    EXPECT_EQ(row.GetBoundRect(), row.GetRect());
    ASSERT_TRUE(row.GetHandle(1, corner));
    EXPECT_EQ(corner, (Point { r.left, r.top }));
    row.SetEditing(false);
}

TEST_F(TextFrameTest, AnEditedRotatedRowTakesItsRowSizeAboutItsCentre)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> runs; // text and weight
        std::vector<int> weights; // of each character afterwards
    };
    const Case cases[] = {
        { "one run", { { "一二三", 400 } }, { 400, 400, 400 } },
        { "two runs", { { "甲a", 700 }, { "乙", 400 } }, { 700, 700, 400 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRotateRow row;
        row.SetRect(1000, 1000, 1600, 1300);
        for (const auto& [text, weight] : c.runs) {
            SentenceAttributes a;
            a.weight = weight;
            Append(row, text, a);
        }
        const Point centre { 1300, 1150 };
        test::TestView view;
        row.Redraw(&view); // the edit ended
        ASSERT_EQ(row.RowCount(), 1);
        // Every character keeps the attributes of the run it came from.
        std::vector<int> weights;
        for (const auto& s : row.GetRow(0)->Sentences())
            for (int i = s->TextStart(); i + 1 < s->GetTextLength(); i += 2)
                weights.push_back(s->Attributes().weight);
        EXPECT_EQ(weights, c.weights);
        // The frame takes the row's size about its former centre.
        const Rect after = row.GetRect();
        EXPECT_NEAR(after.left + after.Width() / 2, centre.x, 1);
        EXPECT_NEAR(after.top + after.Height() / 2, centre.y, 1);
        EXPECT_EQ(after.Height(), row.GetRow(0)->GetRect().Height());
        EXPECT_LT(after.Width(), 600);
        auto back = Read<CRotateRow>(Write(row));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetRect(), after);
    }
}

TEST(TurnPoint, TurnsCounterClockwiseOnThePage)
{
    EXPECT_EQ(TurnPoint({ 200, 100 }, { 100, 100 }, 900), (Point { 100, 0 })); // right → up
    EXPECT_EQ(TurnPoint({ 200, 100 }, { 100, 100 }, 0), (Point { 200, 100 }));
    const Point p = TurnPoint({ 200, 100 }, { 100, 100 }, 1800);
    EXPECT_NEAR(p.x, 0, 1);
    EXPECT_NEAR(p.y, 100, 1);
}

} // namespace
