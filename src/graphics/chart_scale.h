#pragma once
// The arithmetic of chart plots, without objects or drawing: the rounded
// scale of an axis, its tick labels, the series colours and the font sizes
// that follow the size of the plot.
#include <cstdint>
#include <string>
#include <vector>

namespace mirel {

struct ChartScale {
    double max = 1.0;
    double min = 0.0;
    double step = 1.0;
};

// A rounded scale for values from `min` to `max`: a step of 1, 2 or an even
// multiple of a power of ten giving about six intervals; the lower end at 0
// when the values lie well above it, otherwise a multiple of the step just
// below the smallest value; the upper end the first tick at or above the
// largest value. Values that are not finite give the scale 0 … 1.
ChartScale NiceScale(double max, double min);

// The number of intervals from min to max: trunc ((max − min) / step), one
// more when that falls short of max; at most kMaxScaleIntervals.
inline constexpr int kMaxScaleIntervals = 200;
int ScaleIntervals(const ChartScale& scale);
// The tick values min + i × step for i = 0 … intervals.
std::vector<double> ScaleTicks(const ChartScale& scale);

// Texts kept as labels, each followed by "|": split and joined.
std::vector<std::string> SplitLabels(const std::string& joined);
std::string JoinLabels(const std::vector<std::string>& labels);

// The fill of the marks of series s (COLORREF); past the 23 colours of the
// table the colours come round again.
uint32_t SeriesColor(int series);
inline constexpr int kSeriesColorCount = 23;

// Font sizes scaled with the plot (document units, at least 1): the value
// labels follow the height of the axis object below 351, the category and
// series texts its width below 701.
int ValueFontUnits(int storedSize, int axisHeight);
int CategoryFontUnits(int storedSize, int axisWidth);

} // namespace mirel
