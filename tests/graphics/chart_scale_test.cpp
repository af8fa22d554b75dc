// The rounded scale of a chart axis and the texts kept with it.
#include "graphics/chart_scale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace mirel;

TEST(ChartScale, RoundsValuesToAScaleOfAboutSixSteps)
{
    struct Case {
        double max, min;
        double wantMax, wantMin, wantStep;
        int intervals;
    };
    const Case cases[] = {
        // 3, 7, 12: min becomes 0 as 12 < 2 × 9; a raw step of 2 gives 2.
        { 12, 3, 12, 0, 2, 6 },
        // 50, 55: the lower end one step below the smallest value.
        { 55, 50, 56, 48, 2, 4 },
        // Equal values: max + 1 before rounding; steps of 0.2 around 5 … 6.
        { 5, 5, 6, 4.8, 0.2, 6 },
        // Both negative: worked as their negation and turned back.
        { -3, -12, 0, -12, 2, 6 },
        // Across zero.
        { 40, -20, 40, -40, 20, 4 },
        // A lower end of 0 stays.
        { 1000, 0, 1000, 0, 200, 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max << " " << c.min);
        const ChartScale s = NiceScale(c.max, c.min);
        EXPECT_NEAR(s.max, c.wantMax, 1e-9);
        EXPECT_NEAR(s.min, c.wantMin, 1e-9);
        EXPECT_NEAR(s.step, c.wantStep, 1e-12);
        EXPECT_EQ(ScaleIntervals(s), c.intervals);
        // Every value lies on the scale.
        EXPECT_LE(s.min, std::min(c.min, c.max) + 1e-9);
        EXPECT_GE(s.max, std::max(c.min, c.max) - 1e-9);
    }
}

TEST(ChartScale, ValuesNoChartCanShowStillGiveAScaleQuickly)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double max, min;
    };
    const Case cases[] = { { inf, 0 }, { nan, 1 }, { 1e308, -1e308 }, { 1e300, 1e300 }, { 5e-324, 0 },
        { 1e15, 1e15 + 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.max << " " << c.min);
        const ChartScale s = NiceScale(c.max, c.min);
        EXPECT_TRUE(std::isfinite(s.max) && std::isfinite(s.min) && s.step > 0);
        EXPECT_LE(ScaleTicks(s).size(), size_t(kMaxScaleIntervals) + 1);
    }
    EXPECT_EQ(ScaleIntervals({ 1e9, 0, 1 }), kMaxScaleIntervals);
}

TEST(ChartScale, LabelsSplitOnBarsBetweenCharacters)
{
    // "亅" is 0x81 0x7C in GBK: its trail byte is a bar.
    const std::string tricky = "\x81\x7C" "a";
    EXPECT_EQ(SplitLabels(tricky + "|b||"), (std::vector<std::string> { tricky, "b", "" }));
    EXPECT_EQ(JoinLabels({ "1", "2" }), "1|2|");
    EXPECT_EQ(SplitLabels(""), std::vector<std::string> {});
}

TEST(ChartScale, SeriesColoursAndFontSizesFollowTheRules)
{
    EXPECT_EQ(SeriesColor(0), 0xFF8000u);
    EXPECT_EQ(SeriesColor(7), 0x0000FFu);
    EXPECT_EQ(SeriesColor(22), 0xC0C0C0u);
    EXPECT_EQ(SeriesColor(23), SeriesColor(0));
    // Below 351 (height) and 701 (width) the fonts shrink with the plot.
    EXPECT_EQ(ValueFontUnits(370, 350), 350 * 375 / 3500);
    EXPECT_EQ(ValueFontUnits(370, 351), 37);
    EXPECT_EQ(CategoryFontUnits(370, 700), 700 * 375 / 7000);
    EXPECT_EQ(CategoryFontUnits(370, 701), 37);
    EXPECT_EQ(CategoryFontUnits(370, 0), 1);
}
