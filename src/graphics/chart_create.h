#pragma once
// Making a chart from the selected cells of a table.
#include <memory>

class CTableChart;
class CTableFrame;

namespace mirel {
class ViewContext;

// The choices of the create-chart dialog: series are rows ("按行") or
// columns ("按列"); the type is the index in its list (0 … 6 the axis
// types, kChartChoicePie the pie).
inline constexpr int kChartChoicePie = 7;
struct ChartChoice {
    bool byRows = false;
    int type = 1;
};

// The chart of the table's selected cells, at the table's top-left corner
// (relative to the table's container), not yet placed on a page. Null after
// the message of a refusal: no cell selected, or only a title column (row).
// Texts in the first selected column (by columns) or row (by rows) become
// the category labels; texts in the first selected row (column) the names
// of the series. Without a title column (row) the user is asked whether the
// first one should be taken as one.
std::unique_ptr<CTableChart> CreateChart(CTableFrame& table, const ChartChoice& choice, ViewContext* view);

} // namespace mirel
