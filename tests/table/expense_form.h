/*
 * Builds a fixed expense form on the first page of a document's first work form and hands back
 * pointers into it for tests. BuildExpenseForm adds a title text object and a ten-row, five-column
 * table to that page, which takes ownership of both, so the returned pointers live as long as the
 * page keeps them. Column widths are set on every cell before any merge. Each merge rebuilds the
 * grid before the next CellAt lookup.
 */
#pragma once
// A Chinese expense form (费用报销单): a title, a merged information row,
// column headers, five items with money columns, the total in figures and
// in capitals, and a signature row. Used for pictures and end-to-end tests.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/cells.h"
#include "platform/gbk.h"
#include "table/cell_attributes.h"
#include "table/table_classes.h"
#include "text/text_edit.h"

#include <memory>
#include <string>

namespace mirel::test {

// Non-owning pointers into the table that BuildExpenseForm added to the page; null until it fills
// them in.
struct ExpenseForm {
    CTableFrame* table = nullptr;
    CTableCell* totalInFigures = nullptr;
    CTableCell* totalInCapitals = nullptr;
};

inline ExpenseForm BuildExpenseForm(CMirelData& doc)
{
    auto gbk = [](std::string_view utf8) { return Utf8ToGbk(utf8).text; };
    CWorkForm& wf = *doc.GetWorkForm(0);
    CTablePage& page = *wf.GetPage(0);

    // The title above the table.
    auto title = std::make_unique<CTextObj>();
    title->SetRect(200, 200, 1900, 330);
    InsertCells(*title, { 0, 0, 0 }, ToCells(gbk("费用报销单"), false), {});
    title->SetAlignment(nullptr, 1);
    title->SetFontSize(nullptr, -4); // 二号
    title->SetFaceName(nullptr, gbk("黑体"));
    title->SetCharSpacing(nullptr, 20);
    page.AddObject(std::move(title));

    // Columns 序号, 费用项目, 摘要, 金额（元）, 备注: 150 + 350 + 550 + 350 + 300.
    const int widths[] = { 150, 350, 550, 350, 300 };
    const int rows = 10;
    // The outer rectangle is 1700 wide, the sum of the five widths, and rows times 90 high, so 350
    // + 900 = 1250 at the bottom.
    std::unique_ptr<CTableFrame> made = CTableFrame::Create(rows, 5, { 200, 350, 1900, 350 + rows * 90 });
    CTableFrame& t = *made;
    // Cells are laid out left to right from x = 0: column 3 (金额) spans 1050 to 1400, giving the
    // 350 width other tests check.
    int x = 0;
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < rows; ++r) {
            CTableCell* cell = t.CellAt(r, c);
            cell->SetRect(x, cell->GetTop(), x + widths[c], cell->GetBottom());
        }
        x += widths[c];
    }
    // The grid is rebuilt from the new cell rectangles before the merges below look cells up by
    // row and column.
    t.RebuildGrid();
    t.tableNumber = static_cast<uint16_t>(NextTableNumber(wf));
    t.borderStyle = 101; // a thick frame, thin lines inside

    auto merge = [&](int r, int c0, int c1) {
        CTableCell* keep = t.CellAt(r, c0);
        // Starting from the kept cell's own right edge keeps its width when c1 equals c0;
        // otherwise it ends as the right edge of column c1, e.g. 1700 for merge(8, 2, 4).
        int right = keep->GetRight();
        for (int c = c0 + 1; c <= c1; ++c) {
            CTableCell* gone = t.CellAt(r, c);
            right = gone->GetRight();
            t.TakeCell(gone);
        }
        keep->SetRight(right);
        t.RebuildGrid();
        return keep;
    };
    // An align of -1 leaves the cell's alignment as it is; the cell is returned so a merge and a
    // format can chain on it.
    auto text = [&](CTableCell* cell, std::string_view utf8, int align = -1, bool bold = false) {
        cell->ReplaceText(nullptr, gbk(utf8));
        if (align >= 0)
            cell->SetAlignment(nullptr, align);
        if (bold)
            cell->SetWeight(nullptr, 700);
        return cell;
    };

    // Row 0: who and when; row 1: the column headers.
    text(merge(0, 0, 1), "报销部门：财务部", 0);
    text(t.CellAt(0, 2), "报销日期：2024年5月20日", 0);
    text(merge(0, 3, 4), "附单据 3 张", 2);
    const char* headers[] = { "序号", "费用项目", "摘要", "金额（元）", "备注" };
    for (int c = 0; c < 5; ++c) {
        CTableCell* h = text(t.CellAt(1, c), headers[c], 1, true);
        h->SetNoFill(nullptr, 0);
        h->SetFillColor(nullptr, 0xEEEEEE);
    }
    struct Item {
        const char* what;
        const char* note;
        const char* amount;
        const char* remark;
    };
    const Item items[] = {
        { "差旅费", "北京—上海往返高铁二等座", "1106", "两人" },
        { "住宿费", "上海 3 晚", "1260", "" },
        { "业务招待费", "客户接待午餐", "856.5", "见发票" },
        { "办公用品", "打印纸、硒鼓", "327.8", "" },
        { "市内交通", "出租车", "48", "" },
    };
    for (int i = 0; i < 5; ++i) {
        const int r = 2 + i;
        text(t.CellAt(r, 0), std::to_string(i + 1), 1);
        text(t.CellAt(r, 1), items[i].what, 0);
        text(t.CellAt(r, 2), items[i].note, 0);
        CTableCell* amount = text(t.CellAt(r, 3), items[i].amount);
        amount->SetFormat(nullptr, std::make_unique<CAttrib_Amount>(1, 2, 1));
        text(t.CellAt(r, 4), items[i].remark, 1);
    }
    // The totals: in figures with the currency sign, in capitals.
    text(merge(7, 0, 2), "合计（小写）", 1, true);
    ExpenseForm form;
    form.table = &t;
    // 3598.3 is the sum of the five item amounts: 1106 + 1260 + 856.5 + 327.8 + 48.
    form.totalInFigures = text(t.CellAt(7, 3), "3598.3", -1, true);
    form.totalInFigures->SetFormat(nullptr, std::make_unique<CAttrib_Money>(1, 2, 3));
    text(merge(8, 0, 1), "合计（大写）", 1, true);
    // The same total typed with two decimals; the format set next shows it in capitals.
    form.totalInCapitals = text(merge(8, 2, 4), "3598.30", -1, true);
    form.totalInCapitals->SetFormat(nullptr, std::make_unique<CAttrib_Special>(2));
    // Signatures: no lines between the four fields.
    text(t.CellAt(9, 0), "", 0);
    text(merge(9, 0, 1), "报销人：张伟", 0);
    text(t.CellAt(9, 2), "部门负责人：", 0);
    text(t.CellAt(9, 3), "财务审核：", 0);
    text(t.CellAt(9, 4), "出纳：", 0);
    for (int c = 0; c < t.ColumnCount(); ++c)
        if (CTableCell* s = t.CellAt(9, c))
            s->MutableAttributes().rightLineStyle = 5;
    // A note on the entertainment line.
    t.CellAt(4, 3)->MutableAttributes().postil = gbk("附招待审批单");

    page.AddObject(std::move(made));
    // Two objects were added to this page, the title and the table.
    wf.objectCounter = 2;
    return form;
}

} // namespace mirel::test
