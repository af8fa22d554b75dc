#include "graphics/chart_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mirel {

namespace {

double RoundedLog10(double v)
{
    return std::round(std::log10(v)); // half away from zero
}

} // namespace

ChartScale NiceScale(double max, double min)
{
    if (!std::isfinite(max) || !std::isfinite(min))
        return {};
    // Values far beyond what a chart shows would give steps that a double
    // can no longer add to its ends.
    constexpr double kLimit = 1e150;
    max = std::clamp(max, -kLimit, kLimit);
    min = std::clamp(min, -kLimit, kLimit);
    if (max < min)
        std::swap(max, min);
    if (max == min)
        max += 1;
    const bool negative = max < 0 && min < 0;
    if (negative) {
        const double m = max;
        max = -min;
        min = -m;
    }
    double d = max - min;
    if (min > 0 && max < 2 * d) {
        min = 0;
        d = max;
    }
    if (!(d > 0))
        d = std::max(std::fabs(max), 1.0);
    const double lower = min; // the ends the scale must cover
    const double upper = max;

    const double raw = d / 6;
    const double g = std::pow(10.0, RoundedLog10(raw));
    double step;
    if (g * 2 / 3 >= raw) {
        step = g;
    } else if (raw > 2 * g) {
        double m = std::trunc(raw / g);
        if (std::fmod(m, 2.0) != 0)
            m += 1;
        step = g * m;
    } else {
        step = 2 * g;
    }
    if (!(step > 0) || !std::isfinite(step))
        step = 1;
    // Steps of 0.2 do not add up exactly in binary: ends within a billionth
    // of a step count as reached.
    const double eps = step * 1e-9;

    // A lower end of 0 stays; any other is rounded to its power of ten,
    // then taken down by whole steps until it lies below the smallest value
    // by more than half a step (counted, then put right one step at a time,
    // so that a crafted value cannot keep it looping).
    if (min != 0) {
        const double k = std::pow(10.0, RoundedLog10(std::fabs(min)));
        min = min > 0 ? k * (std::trunc(min / k) + 1) : k * std::trunc(min / k);
        if (min == 0 || RoundedLog10(std::fabs(min)) < RoundedLog10(step))
            min = 0;
        const double floorAt = lower - step / 2 - eps;
        if (min >= floorAt) {
            min -= std::max(0.0, std::floor((min - floorAt) / step) - 1) * step;
            for (int i = 0; i < 4 && min >= floorAt; ++i)
                min -= step;
        }
    }
    max = min;
    if (max < upper - eps) {
        max += std::max(0.0, std::floor((upper - min) / step) - 1) * step;
        for (int i = 0; i < 4 && max < upper - eps; ++i)
            max += step;
    }
    if (negative)
        return { -min, -max, step };
    return { max, min, step };
}

int ScaleIntervals(const ChartScale& s)
{
    if (!(s.step > 0) || !std::isfinite(s.step) || !std::isfinite(s.max) || !std::isfinite(s.min)
        || !(s.max > s.min))
        return 0;
    const double q = (s.max - s.min) / s.step;
    if (!(q < kMaxScaleIntervals))
        return kMaxScaleIntervals;
    const double eps = s.step * 1e-9;
    int n = static_cast<int>(std::trunc(q + 1e-9));
    if (n * s.step + s.min < s.max - eps)
        ++n;
    return std::min(n, kMaxScaleIntervals);
}

std::vector<double> ScaleTicks(const ChartScale& s)
{
    std::vector<double> ticks;
    const int n = ScaleIntervals(s);
    for (int i = 0; i <= n; ++i)
        ticks.push_back(s.min + i * s.step);
    return ticks;
}

std::vector<std::string> SplitLabels(const std::string& joined)
{
    std::vector<std::string> out;
    std::string current;
    // "|" (0x7C) can be the trail byte of a GBK character: the split walks
    // character by character.
    for (size_t i = 0; i < joined.size(); ++i) {
        const auto b = static_cast<unsigned char>(joined[i]);
        if (b >= 0x80 && i + 1 < joined.size()) {
            current += joined[i];
            current += joined[++i];
        } else if (b == '|') {
            out.push_back(std::move(current));
            current.clear();
        } else {
            current += joined[i];
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

std::string JoinLabels(const std::vector<std::string>& labels)
{
    std::string out;
    for (const std::string& l : labels)
        out += l + "|";
    return out;
}

uint32_t SeriesColor(int series)
{
    static constexpr uint32_t kColors[kSeriesColorCount] = { 0xFF8000, 0x8080FF, 0x80FF80, 0xFFFF80, 0x80FFFF,
        0xC080FF, 0xFF80FF, 0x0000FF, 0xC08000, 0xC08080, 0xFF00FF, 0x40400C, 0x4080FF, 0x808000, 0x804000, 0x8000FF,
        0x008000, 0xFF0000, 0x800080, 0xFF0080, 0x000000, 0x808080, 0xC0C0C0 };
    const int i = series < 0 ? 0 : series % kSeriesColorCount;
    return kColors[i];
}

int ValueFontUnits(int storedSize, int axisHeight)
{
    const int64_t s = int64_t(std::clamp(storedSize, 1, 100000)) + 5;
    const int64_t h = std::max(0, axisHeight);
    return static_cast<int>(std::max<int64_t>(1, h < 351 ? h * s / 3500 : s / 10));
}

int CategoryFontUnits(int storedSize, int axisWidth)
{
    const int64_t s = int64_t(std::clamp(storedSize, 1, 100000)) + 5;
    const int64_t w = std::max(0, axisWidth);
    return static_cast<int>(std::max<int64_t>(1, w < 701 ? w * s / 7000 : s / 10));
}

} // namespace mirel
