#pragma once
// Splitting one table into two and joining two tables into one.
#include <memory>

class CTableFrame;

namespace mirel {
class ViewContext;

// Gap between the two tables a split makes (document units).
inline constexpr int kSplitGap = 24;

// Cuts the table at the top of row `index` (horizontal) or the left of
// column `index` (vertical; index > 0): the rows (columns) from there on
// move to a new table 24 units lower (further right), cells spanning the
// cut are cut and continued by empty cells. The new table, with the old
// one's border and fill, relative to the same page; null when the index
// is not inside the grid.
std::unique_ptr<CTableFrame> SplitTable(CTableFrame& t, ViewContext* view, int index, bool horizontal);
// Moves every cell of `b` into `a`: under it (stacked) or right of it (side
// by side), after giving the narrower (lower) table the other's width
// (height) through its last column (row). `b` is left empty.
void MergeTables(CTableFrame& a, CTableFrame& b, ViewContext* view, bool stacked);

} // namespace mirel
