#pragma once
// Helpers for the table tests: tables on a document page, cell text in
// UTF-8, merging cells by hand, reading a document back; layout on the
// fixed test metrics.
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "persist/native_file.h"
#include "platform/gbk.h"
#include "surface/fixed_font_metrics.h"
#include "table/table_classes.h"
#include "table/table_edit.h"
#include "text/text_measure.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace mirel::test {

inline std::string Gbk(std::string_view utf8)
{
    return Utf8ToGbk(utf8).text;
}

inline std::string Utf8(std::string_view gbk)
{
    return GbkToUtf8(gbk).text;
}

// A table of rows x columns cells of w x h at (x, y) on the first page.
inline CTableFrame* AddTable(CMirelData& doc, int rows, int columns, int x = 200, int y = 300, int w = 200, int h = 80)
{
    CWorkForm& wf = *doc.GetWorkForm(0);
    std::unique_ptr<CTableFrame> table = CTableFrame::Create(rows, columns, { x, y, x + columns * w, y + rows * h });
    table->tableNumber = static_cast<uint16_t>(NextTableNumber(wf));
    return static_cast<CTableFrame*>(wf.GetPage(0)->AddObject(std::move(table)));
}

// Makes the cells of the grid positions (r0, c0) .. (r1, c1) one cell: the
// top-left cell takes the whole area, the others go (their text with them).
inline CTableCell* Merge(CTableFrame& t, int r0, int c0, int r1, int c1)
{
    CTableCell* keep = t.CellAt(r0, c0);
    const int right = c1 + 1 < t.ColumnCount() ? t.GetColumnAt(c1 + 1)->GetLeft() : t.GetRect().Width();
    const int bottom = r1 + 1 < t.RowCount() ? t.GetRowAt(r1 + 1)->GetTop() : t.GetRect().Height();
    const Rect area { keep->GetLeft(), keep->GetTop(), right, bottom };
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (CTableCell* cell = t.CellAt(r, c); cell && cell != keep)
                t.TakeCell(cell);
    keep->SetRect(area);
    keep->SetNeedsLayout(true);
    t.RebuildGrid();
    return keep;
}

inline void SetText(CTableCell& cell, std::string_view utf8)
{
    cell.ReplaceText(nullptr, Gbk(utf8));
}

inline std::string TextOf(const CTableCell& cell)
{
    return Utf8(cell.PlainText());
}

// The document written and read back.
inline std::unique_ptr<CMirelData> Reload(CMirelData& doc)
{
    const std::string bytes = NativeBytes(doc);
    auto again = std::make_unique<CMirelData>();
    const FileOutcome read = ReadNativeBytes(bytes, *again);
    EXPECT_TRUE(read.ok()) << read.message;
    return again;
}

// Where two byte strings first differ, for readable failures ("" when equal).
inline std::string FirstDifference(const std::string& a, const std::string& b)
{
    if (a == b)
        return {};
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at "
        + std::to_string(i);
}

// Runs `op` (a table operation recording into the TableEdit it is given);
// checks that a refused operation left the bytes alone and recorded
// nothing, and that an applied one undoes and redoes to the exact bytes.
template <typename Op> bool CheckedTableEdit(CMirelData& doc, CTableFrame* table, Op op)
{
    const std::string before = NativeBytes(doc);
    TableEdit edit(table);
    const bool done = op(edit);
    const std::string after = NativeBytes(doc);
    if (!done) {
        EXPECT_TRUE(edit.Empty());
        EXPECT_EQ(FirstDifference(before, after), "");
        return false;
    }
    TableEdit redo = edit.Restore(nullptr);
    EXPECT_EQ(FirstDifference(before, NativeBytes(doc)), "") << "undo";
    TableEdit undo = redo.Restore(nullptr);
    EXPECT_EQ(FirstDifference(after, NativeBytes(doc)), "") << "redo";
    return true;
}

// The first table on the first page.
inline CTableFrame* FirstTable(CMirelData& doc)
{
    for (const auto& obj : doc.GetWorkForm(0)->GetPage(0)->Objects())
        if (auto* t = DynamicCast<CTableFrame>(obj.get()))
            return t;
    return nullptr;
}

// Layout on fixed metrics for the life of the fixture.
class TableTest : public ::testing::Test {
protected:
    FixedFontMetrics metrics;
    ScopedLayoutMetrics scope { metrics };
    CMirelData doc;
};

} // namespace mirel::test
