// Tables in documents: a document holding every line style, merged cells
// and every format reopens to identical bytes; the listing and the text of
// a table; cell text laid out cell by cell.
#include "render/document_dump.h"
#include "table/cell_attributes.h"
#include "table/table_text.h"
#include "table_support.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_row.h"

#include <gtest/gtest.h>

namespace mirel::test {
namespace {

using TableDocument = TableTest;

// Every line style as border and cell lines, a merged header, every format,
// and the rarer cell fields.
void FillDocument(CMirelData& doc)
{
    const int styles[] = { 0, 1, 2, 3, 4, 5, 6, 100, 101, 102, 103, 104, 105, 106 };
    int y = 200;
    for (const int style : styles) {
        CTableFrame& t = *AddTable(doc, 2, 3, 200, y, 300, 40);
        t.borderStyle = style;
        t.borderWidth = 3;
        t.borderColor = 0x800000;
        for (int i = 0; i < t.CellCount(); ++i) {
            CTableCell& c = *t.GetCell(i);
            c.MutableAttributes().rightLineStyle = style;
            c.MutableAttributes().bottomLineStyle = style;
            c.MutableAttributes().bottomLineColor = 0x0000FF;
        }
        SetText(*t.CellAt(0, 0), "线型 " + std::to_string(style));
        y += 100;
    }
    CTableFrame& forms = *AddTable(doc, 4, 4, 200, y, 400, 80);
    forms.tableName = Gbk("格式表");
    forms.styleIndex = 12;
    forms.borderVisible = { 1, 0, 1, 1 };
    forms.SetWrapType(1);
    forms.SetNoPrint(2);
    forms.SetFillColor(nullptr, 0xF0F0F0);
    Merge(forms, 0, 0, 0, 3);
    SetText(*forms.CellAt(0, 0), "费用\r\n报销单");
    struct Format {
        int row, column;
        const char* typed;
        std::function<std::unique_ptr<CCell_Attrib>()> make;
    };
    const Format formats[] = {
        { 1, 0, "1234567.891", [] { return std::make_unique<CAttrib_Amount>(1, 2, 0); } },
        { 1, 1, "-2000.2", [] { return std::make_unique<CAttrib_Money>(1, 2, 3); } },
        { 1, 2, "1234", [] { return std::make_unique<CAttrib_Accountant>(2, 1); } },
        { 1, 3, "0.125", [] { return std::make_unique<CAttrib_Percent>(-1); } },
        { 2, 0, "-10.05", [] { return std::make_unique<CAttrib_Special>(2); } },
        { 2, 1, "1203", [] { return std::make_unique<CAttrib_Special>(0); } },
        { 2, 2, "2024", [] { return std::make_unique<CAttrib_Special>(1); } },
        { 2, 3, "00123", [] { return std::make_unique<CAttrib_Text>(); } },
        { 3, 0, "合计", [] { return std::make_unique<CAttrib_Amount>(1, 2, 0); } }, // not applied
        { 3, 1, "5", [] { return std::make_unique<CAttrib_Money>(0, 2, 0); } }, // no symbol: not applied
    };
    for (const Format& f : formats) {
        CTableCell& c = *forms.CellAt(f.row, f.column);
        SetText(c, f.typed);
        c.SetFormat(nullptr, f.make());
    }
    CTableCell& odd = *forms.CellAt(3, 2);
    odd.MutableAttributes().formula = "A2+B2";
    odd.MutableAttributes().postil = Gbk("请核对");
    odd.MutableAttributes().verAlignment = 2;
    odd.hideZero = 1;
    odd.enterJumps = 1;
    odd.SetFillColor(nullptr, 0x00FFFF);
    odd.SetHatchStyle(nullptr, 4);
    CTableCell& box = *forms.CellAt(3, 3);
    box.controlType = CTableCell::kCheckBox;
    box.MutableTextAttributes().quickInputList = Gbk("|是|否|");
    box.SetName(Gbk("确认"));
    box.SetLock(1);
    // As after a first load: the objects are counted.
    doc.GetWorkForm(0)->objectCounter = 15;
}

TEST_F(TableDocument, EveryStyleMergedCellsAndEveryFormatReopenToIdenticalBytes)
{
    FillDocument(doc);
    const std::string first = NativeBytes(doc);
    // Kept in the build folder, a seed for the reader's fuzzing.
    ASSERT_TRUE(WriteFileAtomically(MIREL_BINARY_DIR "/table-every-style.qwd", first).ok());
    const std::unique_ptr<CMirelData> again = Reload(doc);
    EXPECT_EQ(FirstDifference(NativeBytes(*again), first), "");
    EXPECT_EQ(DumpDocument(*again), DumpDocument(doc));

    // And once more, from what was read.
    const std::unique_ptr<CMirelData> third = Reload(*again);
    EXPECT_EQ(FirstDifference(NativeBytes(*third), first), "");

    // What came back is what was made.
    int tables = 0;
    const CTableFrame* forms = nullptr;
    for (const auto& obj : again->GetWorkForm(0)->GetPage(0)->Objects())
        if (const auto* t = DynamicCast<CTableFrame>(obj.get())) {
            ++tables;
            forms = t;
        }
    EXPECT_EQ(tables, 15);
    ASSERT_TRUE(forms);
    EXPECT_EQ(forms->GetName(), Gbk("格式表"));
    EXPECT_EQ(forms->SpanOfCell(forms->CellAt(0, 0)), (GridSpan { 1, 4 }));
    EXPECT_EQ(TextOf(*forms->CellAt(1, 1)), "(￥-2,000.20)");
    EXPECT_EQ(Utf8(forms->CellAt(1, 1)->RawText()), "-2000.2");
    EXPECT_EQ(TextOf(*forms->CellAt(1, 3)), "12.5%");
    EXPECT_EQ(forms->CellAt(1, 3)->Format()->GetDecimals(), -1);
    EXPECT_EQ(TextOf(*forms->CellAt(2, 0)), "负壹拾元零伍分");
    EXPECT_EQ(forms->CellAt(3, 2)->Attributes().postil, Gbk("请核对"));
    EXPECT_EQ(forms->CellAt(3, 3)->GetLock(), 1);
    EXPECT_EQ(forms->GetNoPrint(), 2);
}

TEST_F(TableDocument, TheListingShowsGridSpansTextsAndFormats)
{
    CTableFrame& t = *AddTable(doc, 2, 2, 100, 100);
    Merge(t, 0, 0, 0, 1);
    SetText(*t.CellAt(0, 0), "报销\r\n明细");
    SetText(*t.CellAt(1, 1), "0.29");
    t.CellAt(1, 1)->SetFormat(nullptr, std::make_unique<CAttrib_Special>(2));
    const std::string dump = DumpDocument(doc);
    // Two paragraphs need more than the 8 mm of the first row: it grew.
    EXPECT_NE(dump.find("table number=1 grid=2x2 border=100/2/0x0 sides=1111"), std::string::npos) << dump;
    EXPECT_NE(dump.find("cell [0,0] span=1x2 (0,0,400,104) lines=0/0 text=\"报销¶明细\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("cell [1,0] span=1x1 (0,104,200,184) lines=0/0 text=\"\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("cell [1,1] span=1x1 (200,104,400,184) lines=0/0 text=\"贰角玖分\" raw=\"0.29\" "
                        "format=special kind=2 applied=1"),
        std::string::npos)
        << dump;
}

TEST_F(TableDocument, RowsAsTabSeparatedText)
{
    CTableFrame& t = *AddTable(doc, 3, 3);
    Merge(t, 0, 0, 0, 2);
    SetText(*t.CellAt(0, 0), "费用报销单");
    SetText(*t.CellAt(1, 0), "差旅\r\n住宿");
    SetText(*t.CellAt(1, 2), "1680.32");
    t.CellAt(1, 2)->SetFormat(nullptr, std::make_unique<CAttrib_Amount>(1, 2, 0));
    SetText(*t.CellAt(2, 1), "a\tb");
    const std::vector<std::string> rows = TableTextRows(t);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Utf8(rows[0]), "费用报销单\t\t");
    EXPECT_EQ(Utf8(rows[1]), "差旅 住宿\t\t1,680.32");
    EXPECT_EQ(Utf8(rows[2]), "\ta b\t");
}

TEST_F(TableDocument, ChangingACellsTextLaysOutThatCellOnly)
{
    CTableFrame& t = *AddTable(doc, 3, 3);
    for (int i = 0; i < t.CellCount(); ++i)
        SetText(*t.GetCell(i), "100");
    // Every cell laid out and nothing waiting.
    for (int i = 0; i < t.CellCount(); ++i)
        ASSERT_FALSE(t.GetCell(i)->NeedsLayout());
    const CTextRow* before = t.CellAt(2, 2)->GetRow(0);
    const Rect beforeRect = before->GetRect();
    SetText(*t.CellAt(1, 1), "一段较长的文字，需要在表元中折成好几行才能放下");
    EXPECT_GT(t.CellAt(1, 1)->RowCount(), 1);
    // The other cells kept their rows as they were.
    EXPECT_EQ(t.CellAt(2, 2)->GetRow(0), before);
    EXPECT_EQ(t.CellAt(2, 2)->GetRow(0)->GetRect(), beforeRect);
    // A cell's rows fit the cell's width less its margins of 5.
    for (const auto& row : t.CellAt(1, 1)->Rows()) {
        EXPECT_GE(row->GetLeft(), 5);
        EXPECT_LE(row->GetRight(), 195);
    }
    // New tables' empty cells are laid out with the page's other waiting text.
    CTableFrame& fresh = *AddTable(doc, 1, 2, 100, 1500);
    EXPECT_TRUE(fresh.CellAt(0, 0)->NeedsLayout());
    LayoutPendingText(doc);
    EXPECT_FALSE(fresh.CellAt(0, 0)->NeedsLayout());
    EXPECT_FALSE(fresh.CellAt(0, 1)->NeedsLayout());
}

} // namespace
} // namespace mirel::test
