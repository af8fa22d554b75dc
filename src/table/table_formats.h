#pragma once
// The 36 ready-made appearance formats of a table ("表格外观格式"): lines,
// border and fills built from a few steps. Format 0 hides every line and
// the border and clears the fills; every other format starts from it.
// Applying a format records the former look for undo, never removes line
// objects the cells hold, and a format with a diagonal adds one more line
// to the first cell each time.
#include <string>

class CTableFrame;

namespace mirel {
class TableEdit;
class ViewContext;

inline constexpr int kTableFormatCount = 36;

// The format's name (UTF-8), "(无)" for 0; empty outside 0..35.
std::string TableFormatName(int n);
// Applies format n (0..35) to the whole table; false outside that range.
bool ApplyTableFormat(CTableFrame& t, TableEdit& edit, ViewContext* view, int n);

} // namespace mirel
