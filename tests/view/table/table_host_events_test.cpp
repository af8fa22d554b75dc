// What the host hears of named table cells while a user clicks, types and
// tabs through a small price table: a named cell becoming current (12), its
// editing ending (9) and a calculation changing its value (10).
#include "table/formula/recalc.h"
#include "table/table_classes.h"
#include "view/dialogs/insert_table_dialog.h"
#include "view/table/table_tool.h"
#include "view/text_editing_support.h"

namespace mirel::test {
namespace {

class RecordingHost : public ViewHost {
public:
    void RaiseHostEvent(const HostEvent& e) override
    {
        if (e.id == HostEventId::CellEditEnded || e.id == HostEventId::CellValueChanged
            || e.id == HostEventId::CellEntered)
            events.push_back(std::to_string(e.id) + " " + e.text + "=" + e.text2);
    }
    std::vector<std::string> events;
};

class TableHostEventsTest : public TextEditingTest {
protected:
    void SetUp() override
    {
        TextEditingTest::SetUp();
        if (HasFatalFailure())
            return;
        view->SetHost(&host);
        SetInsertTableDialogRunner([](CTableView&) -> std::optional<NewTableSize> {
            return NewTableSize { 2, 3, 100, 300 };
        });
        ClickIntoBody();
        // The table goes in at the caret's height: below the first row,
        // which stays free for clicks into the body text.
        Key(Qt::Key_Return);
        Key(Qt::Key_Return);
        ASSERT_TRUE(view->Commands().Execute(kCmdInsertTable));
        for (const auto& obj : wf->GetPage(0)->Objects())
            if (auto* t = DynamicCast<CTableFrame>(obj.get()))
                table = t;
        ASSERT_NE(table, nullptr);
    }
    void TearDown() override
    {
        view->SetHost(nullptr);
        SetInsertTableDialogRunner(nullptr);
        TextEditingTest::TearDown();
    }
    void ClickCell(int row, int column)
    {
        const CTableCell* cell = table->CellAt(row, column);
        const QRect r = view->DocRectToClient(cell->GetPageRect(), cell->GetTopPage());
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, r.center());
    }

    RecordingHost host;
    CTableFrame* table = nullptr;
};

TEST_F(TableHostEventsTest, NamedCellsTellTheHostWhenEnteredLeftAndRecalculated)
{
    table->CellAt(0, 0)->SetName(Utf8ToGbk("单价").text);
    table->CellAt(0, 1)->SetName(Utf8ToGbk("数量").text);
    table->CellAt(0, 2)->SetName(Utf8ToGbk("金额").text);
    SetCellFormula(*table->CellAt(0, 2), "=A1*B1", view.get());
    ClickAt(0);
    ASSERT_TRUE(tool->Target().IsBody());
    host.events.clear();

    ClickCell(0, 0);
    Type("12");
    ClickCell(0, 1);
    Type("3");
    // Tab ends the editing; the amount follows and becomes current.
    Key(Qt::Key_Tab);
    // A cell without a name says nothing.
    ClickCell(1, 0);
    Type("7");
    ClickCell(1, 1);

    const std::vector<std::string> expected {
        "12 单价=",
        "9 单价=12",
        "12 数量=",
        "9 数量=3",
        "10 金额=36",
        "12 金额=36",
    };
    EXPECT_EQ(host.events, expected);
    EXPECT_EQ(GbkToUtf8(table->CellAt(0, 2)->PlainText()).text, "36");
}

} // namespace
} // namespace mirel::test
