// The gas in strips across the box: which strip a disk counts in, the temperature and density
// the strips give, and the moving window of the live profile.
#include "simulation/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulation/gas_support.h"

namespace kelvarium {
namespace {

using testing::gas_of;
using testing::Particle;

struct StripCase {
    double x;
    int strip;
};

TEST(Profile, ADiskCountsInTheStripItStandsIn) {
    // A box 2 wide in 4 strips of 0.5: edges belong to the strip on their right, and a disk
    // on or beyond a wall to the strip next to it.
    const std::vector<StripCase> cases = {{0.0, 0},   {0.49, 0}, {0.5, 1}, {1.25, 2},
                                          {1.999, 3}, {2.0, 3},  {2.3, 3}, {-0.1, 0}};
    for (const StripCase& c : cases)
        EXPECT_EQ(profile_strip(c.x, 2.0, 4), c.strip) << c.x;
}

TEST(Profile, StripsGiveTheKineticTemperatureAndDensityOfTheirDisks) {
    // Box 1 wide (the gas's default) in two strips: two disks on the left, one on the right.
    const Simulation gas = gas_of(
        0.01, {{0.2, 0.5, 1.0, 0.0, 2.0}, {0.3, 0.5, 0.0, 3.0, 2.0}, {0.8, 0.5, 2.0, 2.0, 1.0}});
    std::vector<double> count, energy;
    add_profile_sample(gas, 2, count, energy);
    add_profile_sample(gas, 2, count, energy);
    EXPECT_EQ(count, (std::vector<double>{4.0, 2.0}));
    // ½·2·1 + ½·2·9 = 10 per sample on the left, ½·1·8 = 4 on the right.
    EXPECT_DOUBLE_EQ(energy[0], 20.0);
    EXPECT_DOUBLE_EQ(energy[1], 8.0);
    EXPECT_DOUBLE_EQ(strips_temperature(count[0], energy[0]), 5.0 / kB);
    EXPECT_TRUE(std::isnan(strips_temperature(0.0, 0.0)));

    // The live profile samples on every fifth step: four steps give nothing yet.
    MovingProfile live(2, 5.0);
    for (int step = 1; step < PROFILE_SAMPLE_STEPS; ++step)
        live.add(gas, step * 0.01);
    EXPECT_EQ(live.samples(), 0u);
    EXPECT_TRUE(std::isnan(live.temperature(0)));
    live.add(gas, 0.05);
    EXPECT_EQ(live.samples(), 1u);
    EXPECT_DOUBLE_EQ(live.temperature(0), 5.0 / kB);
    EXPECT_DOUBLE_EQ(live.temperature(1), 4.0 / kB);
    // Two disks in a strip of area 0.5, one in the other.
    EXPECT_DOUBLE_EQ(live.density(0), 4.0);
    EXPECT_DOUBLE_EQ(live.density(1), 2.0);
    EXPECT_TRUE(std::isnan(live.temperature(2)));
}

// Steps of `dt` from `t`, each reported to the live profile; returns the time after the last.
double run_steps(MovingProfile& live, const Simulation& gas, double t, double dt, int steps) {
    for (int i = 0; i < steps; ++i) {
        t += dt;
        live.add(gas, t);
    }
    return t;
}

TEST(Profile, TheLiveProfileKeepsOnlyItsWindow) {
    Simulation gas = gas_of(0.01, {{0.2, 0.5, 1.0, 0.0, 2.0}});
    MovingProfile live(1, 1.0);
    EXPECT_EQ(live.collected(), 0.0);
    // A step of 0.01: a sample every 0.05, so the window of 1 holds 20 samples.
    double t = run_steps(live, gas, 0.0, 0.01, 60);
    EXPECT_NEAR(live.collected(), 0.59, 1e-9);
    EXPECT_EQ(live.samples(), 12u);
    EXPECT_DOUBLE_EQ(live.temperature(0), 1.0 / kB);

    // The disk speeds up; once the slow samples are a window old they no longer count.
    gas = gas_of(0.01, {{0.2, 0.5, 3.0, 0.0, 2.0}});
    t = run_steps(live, gas, t, 0.01, 50);
    EXPECT_DOUBLE_EQ(live.collected(), 1.0);
    EXPECT_EQ(live.samples(), 20u);
    // Ten fast samples (0.65 … 1.10) and ten slow ones (0.15 … 0.60); 0.05 and 0.10 went.
    EXPECT_NEAR(live.temperature(0), (10 * 1.0 + 10 * 9.0) / 20.0 / kB, 1e-9 / kB);
    t = run_steps(live, gas, t, 0.01, 100);
    EXPECT_EQ(live.samples(), 20u);
    EXPECT_NEAR(live.temperature(0), 9.0 / kB, 1e-9 / kB);

    // At a tenth of the base step a sample also waits for half the time of five base steps:
    // samples on steps 5, 30, 55, … 180.
    MovingProfile slow(1, 1.0);
    run_steps(slow, gas, 0.0, 0.1 * TIME_STEP, 200);
    EXPECT_EQ(slow.samples(), 8u);

    // A clock that goes back is a new gas; reset forgets everything.
    live.add(gas, 0.5);
    EXPECT_EQ(live.collected(), 0.0);
    EXPECT_EQ(live.samples(), 0u);
    run_steps(live, gas, 0.5, 0.01, 5);
    EXPECT_EQ(live.samples(), 1u);
    live.reset();
    EXPECT_TRUE(std::isnan(live.temperature(0)));
    EXPECT_TRUE(std::isnan(live.density(0)));
}

}  // namespace
}  // namespace kelvarium
