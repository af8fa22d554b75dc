// Charts made from table selections: which cells become series, labels
// and legend entries, what is asked and what is refused.
#include "chart_support.h"
#include "graphics/rectangle.h"
#include "platform/prompt.h"
#include "text/text_frame.h"
#include "platform/cells.h"
#include "text/text_edit.h"

#include <gtest/gtest.h>

using namespace mirel;
using namespace mirel::test;

namespace {

// Gives the text of obj when it is a text frame and an empty string for any other kind of object,
// so a title or legend child of the wrong kind fails the text comparison.
std::string TextOfFrame(const CBasicObj* obj)
{
    const auto* frame = DynamicCast<CTextFrame>(obj);
    return frame ? FromCells(GetAllCells(*frame), false) : std::string();
}

} // namespace

TEST(ChartCreate, TextsInTheFirstColumnOrRowBecomeLabels)
{
    // One selection and what it should give: r1, c1 to r2, c2 is an inclusive block of grid cells,
    // and first and categories are compared with series 0 and the category labels joined with
    // bars.
    struct Case {
        const char* name;
        int r1, c1, r2, c2;
        bool byRows;
        PromptAnswer answer; // to the question about a title line, when asked
        bool asked;
        int series;
        std::vector<double> first; // the values of series 0
        const char* categories;
    };
    // For the values-only block (1,1) … (3,3) there is no text column, so the prompt is shown;
    // answered Yes, the column 3, 50, 5 turns into labels, leaving two series of which the first
    // is 7, 55, 5.
    const Case cases[] = {
        // By columns, the first column holds texts: one series fewer than
        // the selected columns, the texts as category labels; the header
        // row names the series.
        { "whole table by columns", 0, 0, 3, 3, false, PromptAnswer::No, false, 3, { 3, 50, 5 },
            "办公费|差旅费|培训费|" },
        { "whole table by rows", 0, 0, 3, 3, true, PromptAnswer::No, false, 3, { 3, 7, 12 }, "一季度|二季度|三季度|" },
        { "values only, no title column", 1, 1, 3, 3, false, PromptAnswer::No, true, 3, { 3, 50, 5 }, "" },
        { "values only, first column taken as titles", 1, 1, 3, 3, false, PromptAnswer::Yes, true, 2, { 7, 55, 5 },
            "3|50|5|" },
        // One row with its title, by columns: a series of one value per column.
        { "one row with its title", 1, 0, 1, 3, false, PromptAnswer::No, false, 3, { 3 }, "办公费|" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMirelData doc;
        CTableFrame* table = AddBudget(doc);
        ScriptedPrompt prompt;
        ScopedPrompt scope(prompt);
        prompt.QueueAnswer(c.answer);
        CTableChart* chart = PlaceChart(doc, *table, c.r1, c.c1, c.r2, c.c2, { c.byRows, kChartColumn });
        ASSERT_TRUE(chart);
        // The answer is queued in every case, but exactly one question is expected when the
        // selection holds no column of texts, and none otherwise.
        EXPECT_EQ(prompt.Calls().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(prompt.Calls()[0].text, "没有标题列，是否默认第一列为标题列。");
        }
        const CAxis* axis = chart->Axis();
        ASSERT_TRUE(axis);
        EXPECT_EQ(axis->SeriesCount(), c.series);
        EXPECT_EQ(SeriesValues(*axis, 0), c.first);
        EXPECT_EQ(GbkToUtf8(axis->CategoryLabels()).text, c.categories);
        // The chart at the table's corner, its parts where they belong.
        EXPECT_EQ(chart->GetRect(), (Rect { 200, 300, 1200, 850 }));
        EXPECT_EQ(axis->GetRect(), (Rect { 50, 150, 750, 500 }));
        // Child 1 holds the title; its first six UTF-8 bytes are the two three-byte characters of
        // 标题.
        EXPECT_EQ(GbkToUtf8(TextOfFrame(chart->GetChild(1))).text.substr(0, 6), "标题");
    }
}

TEST(ChartCreate, TheLegendNamesTheSeries)
{
    CMirelData doc;
    CTableFrame* table = AddBudget(doc);
    CTableChart* named = PlaceChart(doc, *table, 0, 0, 3, 3, { false, kChartColumn });
    ASSERT_TRUE(named);
    // Child 2 is the legend: one entry per series, each behind ■ and separated by \r, named here
    // by the header row.
    EXPECT_EQ(GbkToUtf8(TextOfFrame(named->GetChild(2))).text, "■一季度\r■二季度\r■三季度");
    ScriptedPrompt prompt;
    ScopedPrompt scope(prompt);
    // No answer is queued, and the two value columns come out as two series named by number from
    // 0.
    CTableChart* plain = PlaceChart(doc, *table, 1, 1, 3, 2, { false, kChartColumn });
    ASSERT_TRUE(plain);
    EXPECT_EQ(GbkToUtf8(TextOfFrame(plain->GetChild(2))).text, "■系列0\r■系列1");
    // A single row with its title as a pie gives one slice per value and a frame 150 narrower than
    // the column chart's.
    CTableChart* pie = PlaceChart(doc, *table, 1, 0, 1, 3, { false, kChartChoicePie });
    ASSERT_TRUE(pie && pie->Pie());
    EXPECT_EQ(pie->GetRect(), (Rect { 200, 300, 1050, 850 }));
    EXPECT_EQ(pie->Pie()->GetRect(), (Rect { 150, 200, 420, 470 }));
    EXPECT_EQ(pie->Pie()->SliceCount(), 3);
}

TEST(ChartCreate, SelectionsThatHoldNoDataAreRefusedWithTheirMessage)
{
    struct Case {
        const char* name;
        int r1, c1, r2, c2; // -1: nothing selected
        const char* message;
    };
    const Case cases[] = {
        { "nothing selected", -1, -1, -1, -1, "请在表格里选中多个表元!" },
        { "only the title column", 0, 0, 3, 0, "请至少选择一行或一列数据!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMirelData doc;
        CTableFrame* table = AddBudget(doc);
        ScriptedPrompt prompt;
        ScopedPrompt scope(prompt);
        table->ClearSelection();
        if (c.r1 >= 0)
            SelectBlock(*table, c.r1, c.c1, c.r2, c.c2);
        // CreateChart is called directly, not through PlaceChart, so the null result itself is
        // checked.
        EXPECT_EQ(CreateChart(*table, { false, kChartColumn }, nullptr), nullptr);
        ASSERT_EQ(prompt.Calls().size(), 1u);
        EXPECT_EQ(prompt.Calls()[0].text, c.message);
        // A refusal adds nothing: the first page still holds only the budget table.
        EXPECT_EQ(doc.GetWorkForm(0)->GetPage(0)->Objects().size(), 1u);
    }
}

TEST(ChartCreate, MarksTakeTheTypeAndTheSeriesColour)
{
    CMirelData doc;
    CTableFrame* table = AddBudget(doc);
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        CTableChart* chart = PlaceChart(doc, *table, 0, 0, 3, 3, { false, type });
        ASSERT_TRUE(chart && chart->Axis());
        const CAxis& axis = *chart->Axis();
        EXPECT_EQ(axis.GetChartType(), type);
        for (int s = 0; s < axis.SeriesCount(); ++s)
            for (const CDataRectangle* mark : axis.Series(s)) {
                EXPECT_EQ(mark->GetMarkKind(), type);
                EXPECT_EQ(mark->GetFillColor(), SeriesColor(s));
            }
        // Scale 0 … 56 for 3 … 55; each value's bar reaches its height.
        EXPECT_EQ(axis.ValueLabels(), "0|20|40|60|");
        const Rect plot = axis.PlotArea();
        // Series 1 is the 二季度 column and index 1 its 差旅费 row, hence 55; Series(0)[0] is 办公费 in
        // 一季度, hence 3.
        const CDataRectangle* tall = axis.Series(1)[1]; // 55
        const CDataRectangle* low = axis.Series(0)[0]; // 3
        // The labels run to 60, so a bar's top lies value × height / 60 above the plot's bottom:
        // 55 leaves 5/60 of the height above it, within a pixel.
        EXPECT_NEAR(tall->GetRect().top, plot.top + plot.Height() - 55.0 * plot.Height() / 60, 1.0);
        EXPECT_NEAR(low->GetRect().top, plot.top + plot.Height() - 3.0 * plot.Height() / 60, 1.0);
        EXPECT_EQ(tall->GetRect().bottom, plot.top + plot.Height() - 1);
    }
}
