#pragma once
// A budget table on a document page, for the chart tests, and charts made
// from its cells.
#include "graphics/chart_create.h"
#include "graphics/charts.h"
#include "graphics/rectangle.h"
#include "model/mirel_data.h"
#include "model/page.h"
#include "model/work_form.h"
#include "platform/gbk.h"
#include "table/table_classes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mirel::test {

inline std::string ChartGbk(std::string_view utf8)
{
    return Utf8ToGbk(utf8).text;
}

// The budget: a header row of quarters, a first column of items, values.
//          一季度 二季度 三季度
//   办公费    3      7     12
//   差旅费   50     55     20
//   培训费    5      5      8
inline CTableFrame* AddBudget(CMirelData& doc, int x = 200, int y = 300)
{
    static const char* kCells[4][4] = { { "", "一季度", "二季度", "三季度" }, { "办公费", "3", "7", "12" },
        { "差旅费", "50", "55", "20" }, { "培训费", "5", "5", "8" } };
    CWorkForm& wf = *doc.GetWorkForm(0);
    std::unique_ptr<CTableFrame> t = CTableFrame::Create(4, 4, { x, y, x + 4 * 200, y + 4 * 80 });
    t->tableNumber = 1;
    t->SetName(ChartGbk("预算"));
    auto* table = static_cast<CTableFrame*>(wf.GetPage(0)->AddObject(std::move(t)));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            table->CellAt(r, c)->ReplaceText(nullptr, ChartGbk(kCells[r][c]));
    return table;
}

// Selects the grid block (r1, c1) … (r2, c2).
inline void SelectBlock(CTableFrame& t, int r1, int c1, int r2, int c2)
{
    t.ClearSelection();
    t.SelectCell(t.CellAt(r1, c1));
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            if (!t.IsCellSelected(t.CellAt(r, c)))
                t.ToggleCell(t.CellAt(r, c));
}

// The chart of the block, put on the first page.
inline CTableChart* PlaceChart(CMirelData& doc, CTableFrame& t, int r1, int c1, int r2, int c2, ChartChoice choice)
{
    SelectBlock(t, r1, c1, r2, c2);
    std::unique_ptr<CTableChart> chart = CreateChart(t, choice, nullptr);
    if (!chart)
        return nullptr;
    return static_cast<CTableChart*>(doc.GetWorkForm(0)->GetPage(0)->AddObject(std::move(chart)));
}

inline std::vector<double> SeriesValues(const CAxis& axis, int s)
{
    std::vector<double> v;
    for (const CBasicObj* mark : axis.Series(s))
        v.push_back(mark->GetValue());
    return v;
}

} // namespace mirel::test
