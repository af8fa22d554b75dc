#pragma once
// Filling the selected row or column of a table from its first cell: the
// built-in series (星期一 …, A …, 第一季度 …), dates (2000/2/28 →
// 2000/2/29), arithmetic and geometric progressions, repetition. The
// selection must lie in one row or one column and hold more than one cell.
// Every filled cell is recorded in `edit` (one undo step) and loses its
// formula; the formulas that depend on the filled cells follow.
#include <string>
#include <string_view>
#include <vector>

class CTableFrame;

namespace mirel {
class ViewContext;
class TableEdit;

// Which fill ran; kNoFill when none applied or the selection does not allow one.
enum class FillKind { kNoFill, kSeries, kDate, kArithmetic, kGeometric, kRepeat };

FillKind AutoFill(CTableFrame& table, ViewContext* view, TableEdit& edit);
FillKind RepeatFill(CTableFrame& table, ViewContext* view, TableEdit& edit);
FillKind ArithmeticFill(CTableFrame& table, ViewContext* view, TableEdit& edit);
FillKind GeometricFill(CTableFrame& table, ViewContext* view, TableEdit& edit);
// Whether the selection allows a fill (more than one cell, one row or column).
bool CanFill(const CTableFrame& table);

// The texts that follow `source` in a built-in series (GBK), or nothing.
std::vector<std::string> SeriesContinuation(std::string_view source, int count);
// The dates that follow `source` ("2000年6月30日", "2000-12-31"), or nothing.
std::vector<std::string> DateContinuation(std::string_view source, int count);
// The built-in series as the series dialog lists them (UTF-8).
std::vector<std::string> BuiltInSeriesTexts();

} // namespace mirel
