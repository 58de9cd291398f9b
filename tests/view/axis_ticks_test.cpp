#include "view/axis_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/font.h"
#include "ui/ui_base.h"

namespace kelvarium {
namespace {

// Whether `step` is 1, 2 or 5 times a power of ten.
bool is_one_two_five(double step) {
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / power;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (std::abs(mantissa - m) < 1e-9)
            return true;
    }
    return false;
}

// For ranges drawn at random over many magnitudes, with and without 0 inside: the step is 1, 2
// or 5 x 10^k, every tick a whole multiple of it, the ticks cover the range in at most the asked
// number of steps, 0 is a tick whenever it is in range, and one number of decimals writes every
// tick exactly and differently.
TEST(AxisTicks, RandomRangesGetOneTwoFiveStepsThatIncludeZeroAndDistinctLabels) {
    std::mt19937 random(29);
    std::uniform_real_distribution<double> magnitude(-4.0, 5.0);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> intervals(2, 8);
    for (int trial = 0; trial < 2000; ++trial) {
        const double size = std::pow(10.0, magnitude(random));
        double lo = unit(random) * size;
        double hi = unit(random) * size;
        if (lo > hi)
            std::swap(lo, hi);
        const int max_intervals = intervals(random);
        const AxisTicks ticks = axis_ticks(lo, hi, max_intervals);
        SCOPED_TRACE(std::to_string(lo) + " .. " + std::to_string(hi) + " in " +
                     std::to_string(max_intervals));
        ASSERT_TRUE(is_one_two_five(ticks.step)) << ticks.step;
        ASSERT_LE(ticks.low, lo);
        ASSERT_GE(ticks.high, hi);
        ASSERT_LE(int(ticks.values.size()) - 1, max_intervals);
        ASSERT_GE(ticks.values.size(), 2u);
        for (std::size_t i = 0; i < ticks.values.size(); ++i) {
            const double multiple = ticks.values[i] / ticks.step;
            ASSERT_NEAR(multiple, std::nearbyint(multiple), 1e-6) << ticks.values[i];
            if (i > 0) {
                ASSERT_NEAR(ticks.values[i] - ticks.values[i - 1], ticks.step,
                            1e-9 * std::max(1.0, ticks.step));
            }
        }
        if (lo <= 0.0 && 0.0 <= hi) {
            bool has_zero = false;
            for (double v : ticks.values)
                has_zero = has_zero || v == 0.0;
            ASSERT_TRUE(has_zero);
        }
        std::string previous;
        for (double v : ticks.values) {
            const std::string label = tick_label(v, ticks.decimals);
            ASSERT_NE(label, previous);
            // Read back with the true minus sign turned into the ASCII one.
            std::string ascii = label;
            if (ascii.rfind("\u2212", 0) == 0)
                ascii.replace(0, 3, "-");
            ASSERT_NEAR(std::stod(ascii), v, 1e-9 * std::max(1.0, std::abs(v)));
            previous = label;
        }
    }
}

TEST(AxisTicks, AConfiguredStepWinsAndIsOnlyCoarsenedInWholeMultiples) {
    const AxisTicks fixed = axis_ticks(-1.1, 2.3, 5, 0.25);
    EXPECT_DOUBLE_EQ(fixed.step, 1.0);  // 0.25 would need 14 steps: doubled twice
    EXPECT_DOUBLE_EQ(fixed.low, -2.0);
    EXPECT_DOUBLE_EQ(fixed.high, 3.0);
    const AxisTicks fine = axis_ticks(-0.4, 0.6, 5, 0.25);
    EXPECT_DOUBLE_EQ(fine.step, 0.25);
    EXPECT_EQ(fine.decimals, 2);
    EXPECT_EQ(tick_label(fine.values.front(), fine.decimals), "\u22120.50");
}

TEST(AxisTicks, LabelsUseTheDecimalMarkATrueMinusAndNeverShowMinusZero) {
    EXPECT_EQ(tick_label(-0.8344, 1, ','), "\u22120,8");
    EXPECT_EQ(tick_label(-1500.0, 0), "\u22121500");
    EXPECT_EQ(tick_label(-0.0001, 2), "0.00");
    EXPECT_EQ(tick_label(2.5, 1, ','), "2,5");
    EXPECT_EQ(tick_label(40.0, 0), "40");
}

TEST(AxisTicks, AnEmptyRangeIsWidenedByAStep) {
    const AxisTicks ticks = axis_ticks(3.0, 3.0, 5);
    EXPECT_LT(ticks.low, 3.0);
    EXPECT_GT(ticks.high, 3.0);
}

// Labels one step apart on a plot that the screen sizes for them never touch: the screen asks
// for at most plot height / (1.5 label heights) steps.
TEST(AxisTicks, LabelsOfAPlotSizedForThemDoNotOverlap) {
    const Font font = get_font(caption_px(0.64), true);
    const int label_height = font.line_height();
    for (int plot_height : {60, 97, 150, 400, 1000}) {
        const int max_intervals = std::max(1, plot_height / (label_height * 3 / 2));
        const AxisTicks ticks = axis_ticks(-3.7, 12.9, std::min(5, max_intervals));
        const double pixels_per_step = plot_height * ticks.step / (ticks.high - ticks.low);
        EXPECT_GE(pixels_per_step, label_height) << plot_height;
    }
}

}  // namespace
}  // namespace kelvarium
