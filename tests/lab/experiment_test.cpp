#include "lab/experiment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "simulation/particles.h"
#include "support/sanitizers.h"

namespace kelvarium::lab {
namespace {

// A small gas with a hot left wall, long enough for a steady flow: about a second of work.
ExperimentSettings hot_left() {
    ExperimentSettings s;
    s.T_left = 2000.0;
    s.T_right = 200.0;
    s.particles = 150;
    s.time = 30.0;
    s.warmup = 5.0;
    s.bins = 10;
    s.seed = 11;
    return s;
}

class HotLeftExperiment : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        result_ = new ExperimentResult;
        ASSERT_TRUE(run_experiment(hot_left(), *result_));
    }
    static void TearDownTestSuite() { delete result_; }
    static ExperimentResult* result_;
};
ExperimentResult* HotLeftExperiment::result_ = nullptr;

TEST_F(HotLeftExperiment, HeatFlowsFromTheHotWallWellAboveItsError) {
    const Summary& s = result_->summary;
    EXPECT_GT(s.flux.value, 5.0 * s.flux.error);
    EXPECT_GT(s.total_flux.value, 5.0 * s.total_flux.error);
    EXPECT_NEAR(s.measured_time, 30.0, 0.001);
    EXPECT_GT(s.kappa_eff.value, 0.0);
    EXPECT_GT(s.kappa_chapman_enskog, 0.0);
}

TEST_F(HotLeftExperiment, InSteadyStateWhatTheHotWallGivesCrossesTheMidplane) {
    const Summary& s = result_->summary;
    EXPECT_GT(s.left_wall_rate.value, 0.0);
    EXPECT_LT(s.right_wall_rate.value, 0.0);
    // The box is 1 high, so a wall's rate and the flux per unit length compare directly.
    const double tolerance = 4.0 * std::hypot(s.left_wall_rate.error, s.total_flux.error);
    EXPECT_NEAR(s.left_wall_rate.value, s.total_flux.value, tolerance);
}

TEST_F(HotLeftExperiment, TemperatureFallsAcrossTheBoxAndDensityAddsUpToTheGas) {
    const Summary& s = result_->summary;
    EXPECT_GT(s.T_near_left.value, s.T_middle.value);
    EXPECT_GT(s.T_middle.value, s.T_near_right.value);
    EXPECT_LT(s.T_near_left.value, 2000.0);
    EXPECT_GT(s.T_near_right.value, 200.0);
    double disks = 0.0;
    const double bin_area = 1.0 / 10;
    for (const ProfileBin& b : result_->profile)
        disks += b.density.value * bin_area;
    EXPECT_NEAR(disks, 150.0, 1e-9);
    EXPECT_GT(result_->profile.back().density.value, result_->profile.front().density.value);
}

TEST_F(HotLeftExperiment, TimeSeriesRowsFollowTheSampleInterval) {
    const std::vector<TimeSample>& series = result_->series;
    ASSERT_EQ(series.size(), 300u);
    EXPECT_NEAR(series.front().time, 0.1, 0.001);
    EXPECT_NEAR(series.back().time, 30.0, 1e-3);
    EXPECT_NEAR(series.back().cumulative_heat / series.back().time, result_->summary.flux.value,
                1e-12 + 1e-9 * std::abs(result_->summary.flux.value));
}

TEST(Experiment, SameSettingsGiveTheSameNumbersAndAnotherSeedOthers) {
    ExperimentSettings s = hot_left();
    s.time = 2.0;
    s.warmup = 0.0;
    s.particles = 40;
    ExperimentResult a, b, c;
    ASSERT_TRUE(run_experiment(s, a));
    ASSERT_TRUE(run_experiment(s, b));
    s.seed += 1;
    ASSERT_TRUE(run_experiment(s, c));
    EXPECT_EQ(a.summary.flux.value, b.summary.flux.value);
    EXPECT_EQ(a.profile.back().temperature.value, b.profile.back().temperature.value);
    EXPECT_NE(a.summary.flux.value, c.summary.flux.value);
}

// The demo's speed s runs ⌊s⌋ steps of s/⌊s⌋ times the base step; a raw step stands alone.
TEST(Experiment, SpeedIsTheDemosAndARawStepOverridesIt) {
    struct Case {
        double speed;
        double raw;
        double step;
    };
    for (const Case c :
         {Case{0.2, 0.0, 0.2 * TIME_STEP}, Case{1.0, 0.0, TIME_STEP},
          Case{1.99, 0.0, 1.99 * TIME_STEP}, Case{2.5, 0.0, 1.25 * TIME_STEP},
          Case{6.0, 0.0, TIME_STEP}, Case{5.5, 0.0, 1.1 * TIME_STEP}, Case{6.0, 0.0025, 0.0025}}) {
        ExperimentSettings s;
        s.speed = c.speed;
        s.raw_time_step = c.raw;
        EXPECT_NEAR(s.time_step(), c.step, 1e-15) << c.speed << " " << c.raw;
    }
}

// The exact integrator against Enskog's theory of the dense gas: 200 disks between 1400 K and
// 300 K in a box 3.35 wide. The conductivity of the bulk comes within 5 % of Enskog's, and the
// run is long enough for that to be at least four of its standard errors.
TEST(Experiment, EventDrivenBulkConductivityIsEnskogs) {
    ExperimentSettings s;
    s.T_left = 1400.0;
    s.T_right = 300.0;
    s.particles = 200;
    s.box_width = 3.35;
    s.integrator = Integrator::event_driven;
    s.warmup = 10.0;
    // The bulk's conductivity has a standard error of about 2.4 % over 100 time units (seven
    // seeds), 0.85 % over 800.
    s.time = testing::UNDER_ADDRESS_SANITIZER ? 100.0 : 800.0;
    s.seed = 5;
    ExperimentResult result;
    ASSERT_TRUE(run_experiment(s, result));
    const Summary& sum = result.summary;
    // The sanitized build runs a shorter measurement with a wider error bar.
    const double tolerance = testing::UNDER_ADDRESS_SANITIZER ? 0.15 : 0.05;
    const double ratio = sum.kappa_bulk.value / sum.kappa_enskog;
    EXPECT_GT(ratio, 1.0 - tolerance) << sum.kappa_bulk.value << " ± " << sum.kappa_bulk.error;
    EXPECT_LT(ratio, 1.0 + tolerance) << sum.kappa_bulk.value << " ± " << sum.kappa_bulk.error;
    EXPECT_LT(4.0 * sum.kappa_bulk.error, tolerance * sum.kappa_bulk.value);
    EXPECT_GT(sum.kappa_enskog, sum.kappa_chapman_enskog);
}

TEST(Experiment, StopsWhenAskedTo) {
    std::atomic<bool> stop{true};
    ExperimentResult result;
    EXPECT_FALSE(run_experiment(hot_left(), result, &stop));
}

// The flag is read at every step, not every few thousand: a run shorter than any such stride,
// with no warm-up, still stops.
TEST(Experiment, StopsBeforeItsNextStepHoweverShortTheRun) {
    ExperimentSettings s = hot_left();
    s.warmup = 0.0;
    s.time = 0.3;  // 500 steps
    s.blocks = 2;
    std::atomic<bool> stop{true};
    ExperimentResult result;
    EXPECT_FALSE(run_experiment(s, result, &stop));
}

}  // namespace
}  // namespace kelvarium::lab
