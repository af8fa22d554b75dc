// Rows follow the text of their cells: whatever gives a cell a longer text
// (typing, a formula, a display format, a recalculation, a narrower
// column) grows the row under it so that the text stands inside the cell;
// a shorter text gives the growth back, never more; the rows below and the
// table follow; undo comes back to the same bytes.
#include "expense_form.h"
#include "platform/cells.h"
#include "platform/prompt.h"
#include "table/cell_attributes.h"
#include "table/formula/recalc.h"
#include "table/row_growth.h"
#include "table/table_structure.h"
#include "render/page_renderer.h"
#include "surface/gui_app.h"
#include "table_support.h"
#include "text/text_edit.h"
#include "text/text_flow.h"
#include "text/text_row.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace mirel::test {
namespace {

constexpr const char* kCapitals = "陆仟陆佰柒拾元零肆角整";

class CellGrowthTest : public TableTest {
public:
    // Three rows of three cells of 200 x 80; the middle column is narrow
    // (20 mm), so the amount in capitals needs several text rows there.
    void SetUp() override { table = AddTable(doc, 3, 3); }
    CTableCell* At(int r, int c) { return table->CellAt(r, c); }
    void Type(int r, int c, std::string_view utf8)
    {
        SetText(*At(r, c), utf8);
        RecalcAction action;
        CellChanged(*At(r, c), nullptr);
    }
    static int Height(const CTableCell& c) { return c.GetRect().Height(); }
    // The laid-out text stands inside the cell.
    static bool Fits(const CTableCell& c) { return CellTextHeight(c) <= Height(c); }
    // The rows stack without gaps or overlaps and the table is their sum.
    void ExpectStacked()
    {
        int y = 0;
        for (int r = 0; r < table->RowCount(); ++r) {
            EXPECT_EQ(table->GetRowAt(r)->GetTop(), y) << "row " << r;
            for (const CTableCell* c : table->GetRowAt(r)->Cells())
                EXPECT_EQ(c->GetTop(), y) << "row " << r;
            y += RowHeight(*table, r);
        }
        EXPECT_EQ(table->GetRect().Height(), y);
        // The reader refuses overlapping or detached cells.
        Reload(doc);
    }

    CTableFrame* table = nullptr;
    ScriptedPrompt prompt;
    ScopedPrompt promptScope { prompt };
};

// Every way a cell's shown text changes grows the row the same way; the
// cells below move down with it and keep their own heights.
TEST_F(CellGrowthTest, EveryWayTextReachesACellGrowsItsRow)
{
    struct Case {
        const char* name;
        std::function<void(CellGrowthTest&)> change;
    };
    const Case cases[] = {
        { "typed into the cell as the text tool does",
            [](CellGrowthTest& t) {
                CTableCell& cell = *t.At(1, 1);
                TextFlow flow(cell);
                flow.Insert(0, ToCells(Gbk(kCapitals), false), cell.TypingAttributes());
                flow.Relayout(nullptr);
            } },
        { "set by a command",
            [](CellGrowthTest& t) { SetText(*t.At(1, 1), kCapitals); } },
        { "a display format on a number",
            [](CellGrowthTest& t) {
                SetText(*t.At(1, 1), "6670.4");
                t.At(1, 1)->SetFormat(nullptr, std::make_unique<CAttrib_Special>(2));
            } },
        { "a formula result through its format",
            [](CellGrowthTest& t) {
                t.Type(0, 0, "6670.4");
                t.At(1, 1)->SetFormat(nullptr, std::make_unique<CAttrib_Special>(2));
                SetCellFormula(*t.At(1, 1), "=A1", nullptr);
            } },
        { "a recalculation after its precedent changed",
            [](CellGrowthTest& t) {
                t.Type(0, 0, "1");
                t.At(1, 1)->SetFormat(nullptr, std::make_unique<CAttrib_Special>(2));
                SetCellFormula(*t.At(1, 1), "=A1*2", nullptr);
                ASSERT_EQ(TextOf(*t.At(1, 1)), "贰元整");
                ASSERT_EQ(Height(*t.At(1, 1)), 80);
                t.Type(0, 0, "3335.2");
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.GetWorkForm(0)->GetPage(0)->TakeObject(table);
        table = AddTable(doc, 3, 3);
        c.change(*this);
        CTableCell& cell = *At(1, 1);
        EXPECT_EQ(TextOf(cell), kCapitals);
        EXPECT_GT(cell.RowCount(), 1);
        EXPECT_TRUE(Fits(cell)) << CellTextHeight(cell) << " > " << Height(cell);
        EXPECT_GT(Height(cell), 80);
        // The whole row grows, the row below moves down and keeps 80.
        EXPECT_EQ(Height(*At(1, 0)), Height(cell));
        EXPECT_EQ(Height(*At(1, 2)), Height(cell));
        EXPECT_EQ(At(2, 1)->GetTop(), cell.GetBottom());
        EXPECT_EQ(Height(*At(2, 1)), 80);
        EXPECT_EQ(Height(*At(0, 0)), 80);
        EXPECT_EQ(table->GetRect().Height(), 160 + Height(cell));
        ExpectStacked();
    }
}

// A shorter text gives back what the row grew by: the row returns to its
// own height exactly, not to the height of the text, and not while another
// cell of the row still needs the room.
TEST_F(CellGrowthTest, AShorterTextGivesTheGrowthBackDownToTheOwnHeight)
{
    // A recalculation that makes the result longer, then shorter.
    Type(0, 0, "1");
    At(1, 1)->SetFormat(nullptr, std::make_unique<CAttrib_Special>(2));
    SetCellFormula(*At(1, 1), "=A1", nullptr);
    const std::string before = NativeBytes(doc);
    Type(0, 0, "6670.4");
    const int grown = Height(*At(1, 1));
    EXPECT_GT(grown, 80);
    Type(0, 0, "1");
    EXPECT_EQ(TextOf(*At(1, 1)), "壹元整");
    EXPECT_EQ(Height(*At(1, 1)), 80);
    EXPECT_EQ(At(2, 0)->GetTop(), 160);
    // The same document as before the change, byte for byte.
    EXPECT_EQ(FirstDifference(before, NativeBytes(doc)), "");

    // Two long cells in one row: the row keeps what the longer needs.
    SetText(*At(1, 0), std::string(kCapitals) + kCapitals);
    SetText(*At(1, 2), kCapitals);
    const int both = Height(*At(1, 0));
    EXPECT_GT(both, grown);
    EXPECT_TRUE(Fits(*At(1, 2)));
    SetText(*At(1, 2), "");
    EXPECT_EQ(Height(*At(1, 2)), both);
    SetText(*At(1, 0), kCapitals);
    EXPECT_EQ(Height(*At(1, 0)), grown);
    SetText(*At(1, 0), "");
    EXPECT_EQ(Height(*At(1, 0)), 80);

    // A row the user made taller keeps that height when the text shrinks.
    TableEdit edit(table);
    ASSERT_EQ(SetRowHeights(*table, edit, nullptr, 1, 1, 300), 220);
    SetText(*At(1, 1), std::string(kCapitals) + kCapitals + kCapitals + kCapitals);
    EXPECT_TRUE(Fits(*At(1, 1)));
    SetText(*At(1, 1), "1");
    EXPECT_EQ(Height(*At(1, 1)), 300);
    ExpectStacked();
}

// A cell merged over two rows grows the last row it covers; the cells of
// its first row keep their height.
TEST_F(CellGrowthTest, AMergedCellGrowsItsLastRow)
{
    CTableCell* merged = Merge(*table, 0, 1, 1, 1);
    SetText(*merged, std::string(kCapitals) + kCapitals + kCapitals);
    EXPECT_TRUE(Fits(*merged));
    EXPECT_GT(Height(*merged), 160);
    EXPECT_EQ(Height(*At(0, 0)), 80);
    EXPECT_EQ(Height(*At(1, 0)), Height(*merged) - 80);
    EXPECT_EQ(At(2, 0)->GetTop(), merged->GetBottom());
    ExpectStacked();
    SetText(*merged, "");
    EXPECT_EQ(Height(*merged), 160);
    EXPECT_EQ(Height(*At(1, 0)), 80);
}

// A narrower column breaks its texts into more rows: the rows grow as part
// of the same edit, and undo and redo give the same bytes.
TEST_F(CellGrowthTest, ANarrowerColumnGrowsTheRowsItsTextNeeds)
{
    TableEdit widen(table);
    ASSERT_EQ(SetColumnWidths(*table, widen, nullptr, 1, 1, 700), 500);
    SetText(*At(1, 1), kCapitals);
    SetText(*At(2, 1), "壹元整");
    ASSERT_EQ(At(1, 1)->RowCount(), 1);
    ASSERT_EQ(Height(*At(1, 1)), 80);
    const bool done = CheckedTableEdit(doc, table, [&](TableEdit& edit) {
        return SetColumnWidths(*table, edit, nullptr, 1, 1, 150) != 0;
    });
    ASSERT_TRUE(done);
    EXPECT_GT(At(1, 1)->RowCount(), 1);
    EXPECT_TRUE(Fits(*At(1, 1)));
    EXPECT_GT(Height(*At(1, 1)), 80);
    EXPECT_EQ(Height(*At(2, 1)), 80); // short text: no growth
    EXPECT_EQ(At(2, 1)->GetTop(), At(1, 1)->GetBottom());
    ExpectStacked();

    // Wider again: the text needs one row, the row its own height.
    const int narrow = Height(*At(1, 1));
    TableEdit edit(table);
    ASSERT_NE(SetColumnWidths(*table, edit, nullptr, 1, 1, 700), 0);
    EXPECT_EQ(At(1, 1)->RowCount(), 1);
    EXPECT_EQ(Height(*At(1, 1)), 80);
    ExpectStacked();
    edit.Restore(nullptr);
    EXPECT_EQ(ColumnWidth(*table, 1), 150);
    EXPECT_EQ(Height(*At(1, 1)), narrow);
}

// A file whose row is lower than its text opens as it was stored: reading
// and writing it again gives the same bytes. The first change of the cell's
// text gives the row the room its text needs.
TEST_F(CellGrowthTest, AStoredLowRowOpensAsStoredAndGrowsOnItsFirstEdit)
{
    SetText(*At(1, 1), kCapitals);
    ASSERT_GT(Height(*At(1, 1)), 80);
    // The row made low again the way an older file stores it.
    TableEdit edit(table);
    ASSERT_NE(SetRowHeights(*table, edit, nullptr, 1, 1, 80), 0);
    ASSERT_FALSE(Fits(*At(1, 1)));
    // (A document made in memory writes its body text's state once it has
    // been read; from then on reading and writing keep the bytes.)
    CMirelData first;
    ASSERT_TRUE(ReadNativeBytes(NativeBytes(doc), first).ok());
    const std::string stored = NativeBytes(first);

    CMirelData again;
    ASSERT_TRUE(ReadNativeBytes(stored, again).ok());
    EXPECT_EQ(FirstDifference(stored, NativeBytes(again)), "");
    CTableFrame* back = FirstTable(again);
    ASSERT_NE(back, nullptr);
    CTableCell& cell = *back->CellAt(1, 1);
    EXPECT_EQ(Height(cell), 80);
    SetText(cell, std::string(kCapitals) + "。");
    EXPECT_TRUE(Fits(cell));
    EXPECT_EQ(back->CellAt(2, 1)->GetTop(), cell.GetBottom());
}

// Body text that flows around the table moves down with the grown row.
TEST_F(CellGrowthTest, TextFlowingAroundTheTableFollowsItsGrowth)
{
    doc.GetWorkForm(0)->GetPage(0)->TakeObject(table);
    // Across the whole text column at its top; text keeps clear of it.
    table = AddTable(doc, 2, 2, 200, 200, 850, 80);
    table->SetWrapType(2);
    TextFlow body(*doc.GetWorkForm(0));
    body.Insert(0, ToCells(Gbk("正文在表格下面接着排。"), false), {});
    body.Relayout(nullptr);
    // The top of the first row of the body text that holds text, on the page.
    auto firstTextTop = [&] {
        const CTextObj& column = *doc.GetWorkForm(0)->GetPage(0)->TextColumns().front();
        for (const auto& row : column.Rows())
            if (row->HasText())
                return column.GetTop() + row->GetTop();
        return -1;
    };
    const int before = firstTextTop();
    ASSERT_GE(before, table->GetPageRect().bottom);
    SetText(*At(0, 0), std::string(kCapitals) + kCapitals + kCapitals + kCapitals);
    const int grown = Height(*At(0, 0)) - 80;
    ASSERT_GT(grown, 0);
    EXPECT_EQ(table->GetRect().Height(), 160 + grown);
    EXPECT_GE(firstTextTop(), table->GetPageRect().bottom);
    EXPECT_EQ(firstTextTop(), before + grown);
}

// The expense form with its total in capitals in the 35 mm amount column:
// 6670.4 is 陆仟陆佰柒拾元零肆角整, two text rows there. The row grows, and
// on the page (drawn with the system's fonts) each text row of the cell is
// a band of ink inside the cell's lines, the last one clear of its bottom
// line (the pictures are kept as capitals-cell-grown-100.png and -200.png in
// the build folder).
TEST(CapitalsInANarrowColumn, EveryCharacterIsDrawnInsideTheCell)
{
    ensureGuiApp();
    ScriptedPrompt prompt;
    ScopedPrompt promptScope { prompt };
    CMirelData doc;
    const ExpenseForm form = BuildExpenseForm(doc);
    CTableFrame& t = *form.table;
    CTableCell& total = *form.totalInFigures;
    ASSERT_EQ(total.GetRect().Width(), 350);
    const int ownHeight = total.GetRect().Height();
    const int belowTop = t.CellAt(8, 0)->GetTop();
    const int tableHeight = t.GetRect().Height();

    // The first item costs 4178.1: the total of the items is 6670.4, in capitals.
    CTableCell& first = *t.CellAt(2, 3);
    first.SetFormat(nullptr, nullptr);
    SetText(first, "4178.1");
    first.SetFormat(nullptr, std::make_unique<CAttrib_Amount>(1, 2, 1));
    total.SetFormat(nullptr, std::make_unique<CAttrib_Special>(2));
    SetCellFormula(total, "=SUM(D3:D7)", nullptr);
    ASSERT_EQ(TextOf(total), kCapitals);
    ASSERT_EQ(total.RowCount(), 2);
    EXPECT_LE(CellTextHeight(total), total.GetRect().Height());
    const int grown = total.GetRect().Height() - ownHeight;
    EXPECT_GT(grown, 0);
    // The rows below and the table follow.
    EXPECT_EQ(t.CellAt(8, 0)->GetTop(), belowTop + grown);
    EXPECT_EQ(t.GetRect().Height(), tableHeight + grown);
    EXPECT_EQ(t.CellAt(7, 0)->GetRect().Height(), ownHeight + grown); // 合计（小写）

    const CWorkForm& wf = *doc.GetWorkForm(0);
    for (const int zoom : { 100, 200 }) {
        SCOPED_TRACE(zoom);
        const QImage page = RenderPageImage(wf, 0, 96, zoom);
        ASSERT_FALSE(page.isNull());
        const auto px = [&](int units) { return static_cast<int>((units * zoom * 96LL + 12700) / 25400); };
        const Rect cell = total.GetPageRect();
        // Inside the lines (the thin lines straddle the edges).
        const int left = px(cell.left) + 3, right = px(cell.right) - 3;
        const int top = px(cell.top) + 3, bottom = px(cell.bottom) - 1;
        std::vector<std::pair<int, int>> bands; // ink rows, top to bottom
        for (int y = top; y < bottom; ++y) {
            bool ink = false;
            for (int x = left; x < right && !ink; ++x)
                ink = qGray(page.pixel(x, y)) < 128;
            if (!ink)
                continue;
            if (!bands.empty() && bands.back().second == y - 1)
                bands.back().second = y;
            else
                bands.push_back({ y, y });
        }
        const QImage part = page.copy(px(150), px(150), px(1800), px(1250));
        EXPECT_TRUE(part.save(QString(MIREL_BINARY_DIR "/capitals-cell-grown-%1.png").arg(zoom), "PNG"));
        // Both text rows drawn whole (as high as each other), the second
        // with a clear pixel row between it and the bottom line.
        ASSERT_EQ(bands.size(), 2u);
        EXPECT_LT(bands.back().second, bottom - 1);
        const int firstHigh = bands.front().second - bands.front().first;
        const int lastHigh = bands.back().second - bands.back().first;
        EXPECT_GT(lastHigh, px(20));
        EXPECT_GE(lastHigh, firstHigh - 2);
    }
}

} // namespace
} // namespace mirel::test
