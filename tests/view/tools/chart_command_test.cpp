// Command 2852 in a shown view: enabled with a selected table, the chart of
// the selected cells as one undo step, and the chart following what is
// typed into the table (and what undo gives back), with the formulas.
#include "graphics/charts.h"
#include "graphics/rectangle.h"
#include "table/formula/recalc.h"
#include "table/table_view_fixture.h"
#include "view/tools/chart_command.h"

namespace mirel::test {
namespace {

class ChartCommand : public TableViewTest {
protected:
    void SetUp() override
    {
        TableViewTest::SetUp();
        if (HasFatalFailure())
            return;
        table = Add(3, 3, 200, 300);
        SetText(*table->CellAt(0, 1), "一月");
        SetText(*table->CellAt(0, 2), "二月");
        SetText(*table->CellAt(1, 0), "纸张");
        SetText(*table->CellAt(2, 0), "合计");
        SetText(*table->CellAt(1, 1), "4");
        SetText(*table->CellAt(1, 2), "6");
        SetCellFormula(*table->CellAt(2, 1), "=B2*2", view.get());
        SetCellFormula(*table->CellAt(2, 2), "=C2*2", view.get());
        SetChartDialogRunner([this]() -> std::optional<ChartChoice> { return choice; });
    }
    void TearDown() override
    {
        SetChartDialogRunner(nullptr);
        TableViewTest::TearDown();
    }
    CTableChart* Chart() const
    {
        for (const auto& obj : wf->GetPage(0)->Objects())
            if (auto* chart = DynamicCast<CTableChart>(obj.get()))
                return chart;
        return nullptr;
    }
    void SelectAll()
    {
        Pick(*table, 0, 0);
        table->SelectCellsInRect({ 0, 0, 600, 240 });
    }

    CTableFrame* table = nullptr;
    std::optional<ChartChoice> choice = ChartChoice { false, kChartColumn };
};

TEST_F(ChartCommand, TheChartOfTheSelectedCellsIsOneUndoStep)
{
    view->ClearSelection();
    EXPECT_FALSE(Enabled(kInsertChartCommand));
    SelectAll();
    ASSERT_TRUE(Enabled(kInsertChartCommand));
    // Cancel makes nothing.
    choice.reset();
    EXPECT_TRUE(view->Commands().Execute(kInsertChartCommand));
    EXPECT_EQ(Chart(), nullptr);

    choice = ChartChoice { false, kChartColumn };
    const int before = undo->UndoCount();
    EXPECT_TRUE(view->Commands().Execute(kInsertChartCommand));
    CTableChart* chart = Chart();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(undo->UndoCount(), before + 1);
    EXPECT_EQ(view->Selection(), std::vector<CBasicObj*> { chart });
    ASSERT_TRUE(chart->Axis());
    EXPECT_EQ(chart->Axis()->SeriesCount(), 2);
    EXPECT_EQ(chart->Axis()->Series(0)[1]->GetValue(), 8); // 合计 of 一月, by formula
    undo->Undo();
    EXPECT_EQ(Chart(), nullptr);
    undo->Redo();
    EXPECT_EQ(Chart(), chart);

    // Under protection the command is off.
    SelectAll();
    doc->protectType = 1;
    EXPECT_FALSE(Enabled(kInsertChartCommand));
    doc->protectType = 0;
}

TEST_F(ChartCommand, TheChartFollowsTypingFormulasAndUndo)
{
    // Without a chart: the steps that typing into B2 (with its dependent
    // formula) takes.
    const int start = undo->UndoCount();
    ClickCell(*table->CellAt(1, 1));
    Key(Qt::Key_A, Qt::ControlModifier);
    Type("5");
    ClickCell(*table->CellAt(0, 0));
    ASSERT_EQ(TextOf(*table->CellAt(2, 1)), "10");
    const int plainSteps = undo->UndoCount() - start;
    ASSERT_GT(plainSteps, 0);
    SelectAll();
    ASSERT_TRUE(view->Commands().Execute(kInsertChartCommand));
    CTableChart* chart = Chart();
    ASSERT_TRUE(chart && chart->Axis());
    // The chart stands over the table's corner: moved aside, the cells can
    // be clicked.
    chart->OffsetBy(0, 600);
    const CDataRectangle* paper = chart->Axis()->Series(0)[0];
    const CDataRectangle* total = chart->Axis()->Series(0)[1];
    const int before = undo->UndoCount();

    ClickCell(*table->CellAt(1, 1));
    Key(Qt::Key_A, Qt::ControlModifier);
    Type("40");
    ClickCell(*table->CellAt(0, 0));
    EXPECT_EQ(TextOf(*table->CellAt(2, 1)), "80");
    EXPECT_EQ(paper->GetValue(), 40);
    EXPECT_EQ(total->GetValue(), 80);
    EXPECT_EQ(chart->Axis()->ValueLabels(), "0|20|40|60|80|");
    // Undoing the steps of the typing gives the chart its values back.
    const int chartSteps = undo->UndoCount() - before;
    ASSERT_GE(chartSteps, plainSteps);

    for (int i = 0; i < chartSteps; ++i)
        undo->Undo();
    EXPECT_EQ(TextOf(*table->CellAt(1, 1)), "5");
    EXPECT_EQ(paper->GetValue(), 5);
    EXPECT_EQ(total->GetValue(), 10);
    for (int i = 0; i < chartSteps; ++i)
        undo->Redo();
    EXPECT_EQ(total->GetValue(), 80);
}

} // namespace
} // namespace mirel::test
