// A small budget (预算表) made with the commands on values: row totals
// (横向求和) append a column, column totals (纵向求和) a row, the grand total
// is repeated in capitals; a changed figure carries through to the
// capitals; saved, reopened and drawn (table-budget.png).
#include "model/page.h"
#include "persist/native_file.h"
#include "platform/cells.h"
#include "platform/prompt.h"
#include "render/page_renderer.h"
#include "table/cell_attributes.h"
#include "table/formula/recalc.h"
#include "table/table_compute.h"
#include "table/table_edit.h"
#include "table/table_text.h"
#include "table_support.h"
#include "text/text_edit.h"

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

void EnsureGuiApp()
{
    if (!QGuiApplication::instance()) {
        static int argc = 1;
        static char name[] = "budget_test";
        static char* argv[] = { name, nullptr };
        new QGuiApplication(argc, argv);
    }
}

void Select(CTableFrame& t, int r0, int c0, int r1, int c1)
{
    t.ClearSelection();
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (CTableCell* cell = t.CellAt(r, c))
                t.ToggleCell(cell);
}

TEST(Budget, TotalsAndTheGrandTotalInCapitals)
{
    EnsureGuiApp();
    ScriptedPrompt prompt;
    ScopedPrompt promptScope(prompt);
    CMirelData doc;
    CWorkForm& wf = *doc.GetWorkForm(0);
    auto title = std::make_unique<CTextObj>();
    title->SetRect(200, 200, 1900, 330);
    InsertCells(*title, { 0, 0, 0 }, ToCells(Gbk("二〇二六年部门预算表"), false), {});
    title->SetAlignment(nullptr, 1);
    title->SetFontSize(nullptr, -4);
    title->SetFaceName(nullptr, Gbk("黑体"));
    wf.GetPage(0)->AddObject(std::move(title));

    CTableFrame& t = *AddTable(doc, 6, 5, 200, 350, 280, 90);
    t.borderStyle = 101;
    const char* header[] = { "项目", "第一季度", "第二季度", "第三季度", "第四季度" };
    const char* items[] = { "办公用品", "差旅费", "会议费", "培训费", "设备购置" };
    const int figures[5][4] = {
        { 1200, 980, 1530, 860 },
        { 5600, 7200, 4800, 6100 },
        { 3000, 0, 4500, 2000 },
        { 2500, 2500, 1800, 3200 },
        { 12000, 0, 8600, 0 },
    };
    for (int c = 0; c < 5; ++c)
        SetText(*t.CellAt(0, c), header[c]);
    for (int r = 0; r < 5; ++r) {
        SetText(*t.CellAt(r + 1, 0), items[r]);
        for (int c = 0; c < 4; ++c)
            SetText(*t.CellAt(r + 1, c + 1), std::to_string(figures[r][c]));
    }

    // 横向求和 over the figures: a column of row totals.
    Select(t, 1, 1, 5, 4);
    TableEdit across(&t);
    ASSERT_EQ(ComputeAcross(t, nullptr, "sum", across), 0);
    ASSERT_EQ(t.ColumnCount(), 6);
    SetText(*t.CellAt(0, 5), "合计");
    // 纵向求和 over the figures and row totals: a row of column totals.
    Select(t, 1, 1, 5, 5);
    TableEdit down(&t);
    ASSERT_EQ(ComputeDown(t, nullptr, "sum", down), 0);
    ASSERT_EQ(t.RowCount(), 7);
    SetText(*t.CellAt(6, 0), "合计");
    EXPECT_EQ(t.CellAt(6, 5)->Attributes().formula, "=sum(F2:F6)");
    // The grand total in capitals on a row of its own.
    TableEdit capitals(&t);
    AppendRow(t, nullptr, capitals);
    SetText(*t.CellAt(7, 0), "大写");
    CTableCell* words = Merge(t, 7, 1, 7, 5);
    words->SetFormat(nullptr, std::make_unique<CAttrib_Special>(2));
    SetCellFormula(*words, "=F7", nullptr);
    for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 5; ++c)
            t.CellAt(r, c)->SetFormat(nullptr, std::make_unique<CAttrib_Amount>(1, 2, 1));

    EXPECT_EQ(Utf8(TableTextRows(t)[6]), "合计\t24,300.00\t10,680.00\t21,230.00\t12,160.00\t68,370.00");
    EXPECT_EQ(TextOf(*words), "陆万捌仟叁佰柒拾元整");

    // A figure changes: its row, its column, the grand total and the capitals follow.
    CTableCell* travel = t.CellAt(2, 2); // 差旅费, second quarter
    travel->SetFormat(nullptr, nullptr);
    SetText(*travel, "7250.5");
    travel->SetFormat(nullptr, std::make_unique<CAttrib_Amount>(1, 2, 1));
    {
        RecalcAction action;
        EXPECT_EQ(CellChanged(*travel, nullptr), 4);
    }
    EXPECT_EQ(TextOf(*t.CellAt(2, 5)), "23,750.50");
    EXPECT_EQ(TextOf(*t.CellAt(6, 2)), "10,730.50");
    EXPECT_EQ(TextOf(*t.CellAt(6, 5)), "68,420.50");
    EXPECT_EQ(TextOf(*words), "陆万捌仟肆佰贰拾元零伍角整");
    EXPECT_TRUE(prompt.Calls().empty());

    // Saved and reopened: the figures as they were.
    const std::string path = MIREL_BINARY_DIR "/table-budget.qwd";
    ASSERT_TRUE(SaveNativeFile(path, doc).ok());
    CMirelData again;
    ASSERT_TRUE(OpenNativeFile(path, again).ok());
    const CTableFrame* read = FirstTable(again);
    ASSERT_TRUE(read);
    EXPECT_EQ(TableTextRows(*read), TableTextRows(t));

    const QImage page = RenderPageImage(*again.GetWorkForm(0), 0, 96, 100);
    ASSERT_FALSE(page.isNull());
    const auto px = [](int units) { return static_cast<int>((units * 96LL + 127) / 254); };
    // From the title down to the table's last row (the capitals), with a
    // margin of 50 units around.
    const Rect drawn = read->GetRect();
    const QImage part = page.copy(px(150), px(150), px(drawn.right + 50 - 150), px(drawn.bottom + 50 - 150));
    ASSERT_TRUE(part.save(MIREL_BINARY_DIR "/table-budget.png", "PNG"));
}

} // namespace
} // namespace mirel::test
