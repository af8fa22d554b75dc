#pragma once
// Command 2852 "图表(&E)...": the create-chart dialog ("创建图表") for the
// selected table, then the chart of its selected cells on the table's page,
// selected, as one undo step. Enabled while a table is selected and the
// document is not protected.
#include "graphics/chart_create.h"

#include <functional>
#include <optional>

class CTableView;
class CTableChart;

namespace mirel {

inline constexpr int kInsertChartCommand = 2852;

void InstallChartCommand(CTableView& view);

// Makes the chart with these choices and puts it on the page; the chart,
// or null when it was refused.
CTableChart* InsertChart(CTableView& view, const ChartChoice& choice);

// Tests answer the dialog here (nothing for Cancel) instead of showing it.
void SetChartDialogRunner(std::function<std::optional<ChartChoice>()> runner);

} // namespace mirel
