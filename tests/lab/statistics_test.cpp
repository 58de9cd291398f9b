/*
 * Tests the estimators in statistics.h. block_rate gives a total-over-total rate with an error
 * taken from the spread of the per-block rates, and it skips blocks of zero duration.
 * mean_with_error gives a naive error that assumes independent samples. weighted_line_fit weights
 * each point by 1/σ², drops points whose error is zero or NaN, and is invalid without two distinct
 * x values.
 */
#include "lab/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace kelvarium::lab {
namespace {

TEST(BlockRate, IsTotalOverTotalWithTheSpreadOfBlockRatesAsError) {
    // Rates 1, 2, 3 (durations 1, 2, 1): the value weighs every unit of time alike.
    const Estimate e = block_rate({1.0, 4.0, 3.0}, {1.0, 2.0, 1.0});
    EXPECT_DOUBLE_EQ(e.value, 8.0 / 4.0);
    // The block rates 1, 2, 3 have a sample standard deviation of 1, and dividing it by √3 blocks
    // gives the standard error of their mean.
    EXPECT_DOUBLE_EQ(e.error, 1.0 / std::sqrt(3.0));
}

TEST(BlockRate, SkipsEmptyBlocksAndGivesNanWithoutTime) {
    // The middle block has no time, so its amount of 5 is dropped: (2 + 4)/(1 + 1) = 3. With no
    // time at all the rate is NaN, and a single sample has no spread to give an error.
    const Estimate e = block_rate({2.0, 5.0, 4.0}, {1.0, 0.0, 1.0});
    EXPECT_DOUBLE_EQ(e.value, 3.0);
    EXPECT_TRUE(std::isnan(block_rate({1.0}, {0.0}).value));
    EXPECT_TRUE(std::isnan(mean_with_error({4.0}).error));
}

// A strongly correlated series (each value 0.95 of the last plus noise): the naive error of its
// mean is far too small, the error from independent blocks is about right.
TEST(BlockRate, ErrorOfCorrelatedSeriesMatchesTheoryWhereTheNaiveOneFails) {
    constexpr double phi = 0.95;
    constexpr int n = 400000;
    constexpr int blocks = 20;
    std::mt19937_64 engine(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> amount(blocks, 0.0), duration(blocks, 0.0), all;
    double x = 0.0;
    for (int i = 0; i < n; ++i) {
        x = phi * x + noise(engine);
        // i·20/400000 puts 20000 consecutive samples in each block. Duration counts the samples,
        // so each block rate is that block's mean.
        amount[i * blocks / n] += x;
        duration[i * blocks / n] += 1.0;
        all.push_back(x);
    }
    // For φ = 0.95 the variance is about 10.26 and the true error is √(10.26·39/400000) ≈ 0.0316.
    // The naive √(10.26/400000) ≈ 0.0051 is about 0.16 of that, below the 0.2 bound.
    const double variance = 1.0 / (1.0 - phi * phi);
    const double true_error = std::sqrt(variance * (1.0 + phi) / (1.0 - phi) / n);
    const double block_error = block_rate(amount, duration).error;
    const double naive_error = mean_with_error(all).error;
    EXPECT_GT(block_error, 0.6 * true_error);
    EXPECT_LT(block_error, 1.6 * true_error);
    EXPECT_LT(naive_error, 0.2 * true_error);
}

TEST(WeightedLineFit, RecoversAnExactLineWithTheTextbookErrors) {
    const std::vector<double> x{-2, -1, 0, 1, 2};
    std::vector<double> y;
    for (const double xi : x)
        y.push_back(3.0 + 0.5 * xi);
    const LineFit fit = weighted_line_fit(x, y, std::vector<double>(5, 0.1));
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.slope.value, 0.5, 1e-12);
    EXPECT_NEAR(fit.intercept.value, 3.0, 1e-12);
    // σ_b = σ / √Σ(x − x̄)², σ_a = σ / √n for x centred on 0.
    EXPECT_NEAR(fit.slope.error, 0.1 / std::sqrt(10.0), 1e-12);
    // With σ = 0.1, Σx² = 10 and n = 5, the errors are 0.1/√10 and 0.1/√5.
    EXPECT_NEAR(fit.intercept.error, 0.1 / std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(fit.chi2_per_dof, 0.0, 1e-12);
}

TEST(WeightedLineFit, AnUncertainPointPullsLittle) {
    // The weights are 1/σ², 10^4 against 10^-4, so the point at 10 barely moves a slope of 1 set
    // by the other three.
    const LineFit fit =
        weighted_line_fit({0, 1, 2, 3}, {0.0, 1.0, 2.0, 10.0}, {0.01, 0.01, 0.01, 100.0});
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.slope.value, 1.0, 1e-3);
}

TEST(WeightedLineFit, LeavesOutPointsWithoutAUsableError) {
    const double nan = std::nan("");
    // The zero and NaN errors drop the last two points. (0, 0) and (1, 2) leave slope 2 and no
    // degree of freedom, so χ² per degree of freedom is NaN.
    const LineFit fit = weighted_line_fit({0, 1, 2, 3}, {0.0, 2.0, 99.0, 98.0}, {1, 1, 0, nan});
    ASSERT_TRUE(fit.valid);
    EXPECT_NEAR(fit.slope.value, 2.0, 1e-12);
    EXPECT_TRUE(std::isnan(fit.chi2_per_dof));
}

TEST(WeightedLineFit, IsInvalidWithoutTwoDistinctAbscissae) {
    // A single point, or three with the same x, leave the slope undetermined.
    EXPECT_FALSE(weighted_line_fit({1.0}, {2.0}, {0.1}).valid);
    EXPECT_FALSE(weighted_line_fit({1.0, 1.0, 1.0}, {2.0, 3.0, 4.0}, {0.1, 0.1, 0.1}).valid);
}

}  // namespace
}  // namespace kelvarium::lab
