/*
 * Tests the midplane heat-flux meter of Simulation: which way particles cross the plane, the heat
 * and flux of each step, the averaging window, the bounded flux history, the cumulative heat span,
 * resetting, where the plane sits as the box changes, and the CSV log. Most tests build a gas
 * particle by particle with gas_of and then call _update_midplane_flux themselves. They pass each
 * particle's coordinate before the step and a step length, so the current coordinate is the
 * "after" side of the crossing. The log tests write into a fresh TempDir and read the file back
 * with lines_of.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/random.h"
#include "simulation/gas_support.h"
#include "simulation/simulation.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::gas_of;
using testing::kinetic_energy_of;
using testing::Particle;
using testing::TempDir;

// A file that cannot be opened leaves the stream failed, so the first getline returns false and
// the result is empty rather than an error.
std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One particle's coordinate before and after a step against the plane at the default 0.5, with the
// crossings expected in each direction. The cases at exactly 0.5 fix the boundary: ending on the
// plane counts as a crossing from the side the particle came from, while starting on it and moving
// off does not.
struct CrossingCase {
    const char* name;
    double before;
    double after;
    int positive;
    int negative;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const CrossingCase& c, std::ostream* os) {
    *os << c.name;
}

class MidplaneCrossing : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(MidplaneCrossing, CountsTheDirectionAndEnergy) {
    const CrossingCase c = GetParam();
    // The particle sits at the "after" coordinate with velocity (0.3, -0.4) and mass 2, so its
    // kinetic energy is 0.5·2·(0.09 + 0.16) = 0.25.
    Simulation gas = gas_of(0.01, {{c.after, 0.4, 0.3, -0.4, 2.0}});
    const double energy = kinetic_energy_of(gas, 0);
    // The vector holds one previous coordinate per particle, in particle order; the meter compares
    // it with the current one.
    gas._update_midplane_flux({c.before}, 0.0006);

    const auto counts = gas.get_last_midplane_counts();
    EXPECT_EQ(counts.at("positive"), c.positive);
    EXPECT_EQ(counts.at("negative"), c.negative);
    const auto crossings = gas.get_midplane_crossings();
    EXPECT_EQ(crossings.at("positive").size(), static_cast<std::size_t>(c.positive));
    EXPECT_EQ(crossings.at("negative").size(), static_cast<std::size_t>(c.negative));
    // Positive crossings add the particle's energy and negative ones subtract it; for LeftToRight
    // the net is 0.25 and the flux is 0.25 / 0.0006 ≈ 416.7 over the default area of 1.
    const double net = energy * (c.positive - c.negative);
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_energy().at("positive"), energy * c.positive);
    // The negative direction's energy is stored as a negative number, not as a magnitude.
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_energy().at("negative"), -energy * c.negative);
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_heat_transfer(), net);
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_flux_raw(), net / 0.0006);
    // With no averaging window configured, the averaged flux equals the raw one.
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_flux(), net / 0.0006);
}

INSTANTIATE_TEST_SUITE_P(Cases, MidplaneCrossing,
                         ::testing::Values(CrossingCase{"LeftToRight", 0.49, 0.51, 1, 0},
                                           CrossingCase{"RightOntoThePlane", 0.51, 0.5, 0, 1},
                                           CrossingCase{"LeftOntoThePlane", 0.45, 0.5, 1, 0},
                                           CrossingCase{"StartingOnThePlane", 0.5, 0.6, 0, 0},
                                           CrossingCase{"StayingLeft", 0.3, 0.49, 0, 0},
                                           CrossingCase{"StayingRight", 0.9, 0.51, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a y-axis plane at 0.25, particle 0 moves down from 0.26 to 0.2 and particle 1 moves up from
// 0.24 to 0.3. The crossing lists hold particle indices. Both particles carry energy 0.5, so the
// heat cancels to zero.
TEST(MidplaneFlux, HorizontalPlaneComparesY) {
    HeatFluxConfig flux;
    flux.axis = "y";
    flux.position = 0.25;
    Simulation gas = gas_of(0.01, {{0.7, 0.2, 0.0, -1.0}, {0.2, 0.3, 0.0, 1.0}}, {}, flux);
    gas._update_midplane_flux({0.26, 0.24}, 0.001);
    EXPECT_EQ(gas.get_midplane_crossings().at("negative"), std::vector<int>{0});
    EXPECT_EQ(gas.get_midplane_crossings().at("positive"), std::vector<int>{1});
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_heat_transfer(), 0.0);
}

// Both particles move at 0.1 toward the centre, so three steps of TIME_STEP move them far less
// than the 0.3 they would need to reach the plane. Each step's history entry pairs the elapsed
// time after the step with its flux.
TEST(MidplaneFlux, StepsWithoutCrossingStillEnterTheHistory) {
    Simulation gas = gas_of(0.01, {{0.2, 0.5, 0.1, 0.0}, {0.8, 0.5, -0.1, 0.0}});
    for (int i = 0; i < 3; ++i)
        gas.next();
    EXPECT_EQ(gas.get_last_midplane_heat_transfer(), 0.0);
    EXPECT_EQ(gas.get_last_midplane_flux_raw(), 0.0);
    const auto history = gas.get_midplane_flux_history();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_DOUBLE_EQ(history[2].first, 3 * TIME_STEP);
    EXPECT_EQ(history[2].second, 0.0);
    EXPECT_DOUBLE_EQ(gas.get_elapsed_time(), 3 * TIME_STEP);
}

// The seed makes the 80 random particles repeatable. The check at the end guarantees that the
// equality test compares histories that contain nonzero flux.
TEST(MidplaneFlux, WithoutAveragingTheAverageIsTheRawFlux) {
    Random::shared().seed(21);
    Simulation gas({.R = 0.01, .particles_cnt = 80, .T = 800.0, .m = 2e-05}, {2000.0, 100.0}, {});
    for (int i = 0; i < 300; ++i) {
        gas.next();
        ASSERT_EQ(gas.get_last_midplane_flux(), gas.get_last_midplane_flux_raw());
    }
    const auto raw = gas.get_midplane_flux_history(true);
    EXPECT_EQ(raw, gas.get_midplane_flux_history());
    EXPECT_TRUE(std::any_of(raw.begin(), raw.end(), [](auto s) { return s.second != 0.0; }));
}

// A window of 0.001 over steps of 0.0006: after two steps the oldest step counts for the
// two thirds of it that lie inside the window.
TEST(MidplaneFlux, AveragingWindowTrimsTheOldestStep) {
    // Setting area_provided keeps the area of 2.0 from being replaced, so each flux below is
    // divided by 2.
    HeatFluxConfig flux;
    flux.average_window = 0.001;
    flux.area = 2.0;
    flux.area_provided = true;
    Simulation gas =
        gas_of(0.01, {{0.51, 0.5, 0.3, 0.0, 2.0}, {0.4, 0.5, -0.7, 0.2, 1.0}}, {}, flux);
    // Particle 0 goes from 0.49 to 0.51 in the first step, carrying e1 = 0.5·2·0.09 = 0.09, so the
    // first flux is 0.09 / 2 / 0.0006 = 75.
    const double e1 = kinetic_energy_of(gas, 0);
    // Particle 1 goes from 0.6 to 0.4 in the second step and carries 0.5·(0.49 + 0.04) = 0.265. It
    // crosses in the negative direction, so its contribution is −0.265.
    const double e2 = -kinetic_energy_of(gas, 1);
    gas._update_midplane_flux({0.49, 0.3}, 0.0006);
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_flux(), e1 / 2.0 / 0.0006);
    gas._update_midplane_flux({0.51, 0.6}, 0.0006);
    // The window of 0.001 covers all of the second step and two thirds of the first: (0.06 −
    // 0.265) / 2 / 0.001 = −102.5. The first step alone had been divided by its own 0.0006, not by
    // the window.
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_flux(), (2.0 / 3.0 * e1 + e2) / 2.0 / 0.001);
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_flux_raw(), e2 / 2.0 / 0.0006);
}

// The crossing's heat of 0.5 (mass 1, speed 1) is still recorded. The clock stays at 0 and both
// fluxes stay 0 instead of dividing by a zero step.
TEST(MidplaneFlux, ZeroStepLengthLeavesTimeAndFluxAlone) {
    HeatFluxConfig flux;
    flux.average_window = 0.05;
    Simulation gas = gas_of(0.01, {{0.51, 0.5, 1.0, 0.0}}, {}, flux);
    gas._update_midplane_flux({0.49}, 0.0);
    EXPECT_EQ(gas.get_elapsed_time(), 0.0);
    EXPECT_EQ(gas.get_last_midplane_flux_raw(), 0.0);
    EXPECT_EQ(gas.get_last_midplane_flux(), 0.0);
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_heat_transfer(), 0.5);
}

// 5001 steps of 0.5 end at times 0.5 to 2500.5. Only the first entry, at 0.5, is dropped, so the
// history starts at 1.0. The particle never moves, so every flux is 0.
TEST(MidplaneFlux, HistoryHoldsTheLatest5000Steps) {
    Simulation gas = gas_of(0.01, {{0.2, 0.5}});
    for (int i = 0; i < 5001; ++i)
        gas._update_midplane_flux({0.2}, 0.5);
    const auto history = gas.get_midplane_flux_history();
    ASSERT_EQ(history.size(), 5000u);
    EXPECT_EQ(history.front().first, 1.0);
    EXPECT_EQ(history.back().first, 2500.5);
}

TEST(MidplaneFlux, CumulativeHeatKeepsAStepExactlyFiveUnitsOld) {
    // Each step's heat is 0.5·2·1² = 1.0.
    Simulation gas = gas_of(0.01, {{0.51, 0.5, 1.0, 0.0, 2.0}});
    // Each call is a step of 0.5 carrying a heat of 1.0; times are exact in binary.
    for (int i = 0; i < 11; ++i)
        gas._update_midplane_flux({0.49}, 0.5);
    // Eleven steps end at 0.5, 1.0 … 5.5, and all of them lie within 5 units of the latest.
    EXPECT_EQ(gas.get_elapsed_time(), 5.5);
    EXPECT_EQ(gas.get_cumulative_midplane_heat(), 11.0);
    gas._update_midplane_flux({0.49}, 0.5);
    // At time 6.0 the step that ended at 0.5 is 5.5 old and leaves the sum, while the step that
    // ended at 1.0 is exactly 5.0 old and stays. That leaves eleven steps of 1.0, spanning 6.0 −
    // 1.0 = 5.0.
    EXPECT_EQ(gas.get_cumulative_midplane_heat(), 11.0);
    EXPECT_EQ(gas.get_heat_cumulative_span(), 5.0);
}

TEST(MidplaneFlux, ResetClearsReadingsButNotTheClock) {
    HeatFluxConfig flux;
    flux.average_window = 0.01;
    Simulation gas = gas_of(0.01, {{0.51, 0.5, 1.0, 0.0}}, {}, flux);
    gas._update_midplane_flux({0.49}, 0.0006);
    gas._update_midplane_flux({0.49}, 0.0006);
    gas.reset_midplane_statistics();
    EXPECT_EQ(gas.get_last_midplane_flux(), 0.0);
    EXPECT_EQ(gas.get_last_midplane_flux_raw(), 0.0);
    EXPECT_EQ(gas.get_last_midplane_heat_transfer(), 0.0);
    EXPECT_EQ(gas.get_cumulative_midplane_heat(), 0.0);
    EXPECT_TRUE(gas.get_midplane_flux_history().empty());
    EXPECT_EQ(gas.get_last_midplane_counts().at("positive"), 0);
    EXPECT_TRUE(gas.get_midplane_crossings().at("positive").empty());
    EXPECT_EQ(gas.get_last_midplane_energy().at("positive"), 0.0);
    // The two steps of 0.0006 before the reset still count on the clock.
    EXPECT_DOUBLE_EQ(gas.get_elapsed_time(), 0.0012);

    // The averaging window starts afresh too: the next step is averaged over itself alone.
    gas._update_midplane_flux({0.49}, 0.0006);
    // The step's heat is 0.5 (mass 1, speed 1), divided by the 0.0006 the window has seen since
    // the reset.
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_flux(), 0.5 / 0.0006);
    EXPECT_DOUBLE_EQ(gas.get_elapsed_time(), 0.0018);
}

// A requested position of 0.995 is clamped to 1 − R = 0.98. Widening the box to 3 scales it to
// 2.94, while the vertical plane's area stays 1.0.
TEST(MidplanePlacement, PositionIsKeptInsideTheBoxAndFollowsItsWidth) {
    HeatFluxConfig flux;
    flux.position = 0.995;
    Simulation gas({.R = 0.02, .particles_cnt = 0}, {}, flux);
    EXPECT_EQ(gas.get_midplane_position(), 0.98);
    EXPECT_EQ(gas.get_midplane_area(), 1.0);
    gas.set_box_width(3.0);
    EXPECT_DOUBLE_EQ(gas.get_midplane_position(), 2.94);
    EXPECT_EQ(gas.get_midplane_area(), 1.0);
}

// A y-axis plane's area tracks the box width of 2.5, while its position of 0.5 on y is left alone.
TEST(MidplanePlacement, HorizontalPlaneAreaFollowsTheWidthUnlessConfigured) {
    HeatFluxConfig unlocked;
    unlocked.axis = "y";
    Simulation gas({.R = 0.01, .particles_cnt = 0}, {}, unlocked);
    gas.set_box_width(2.5);
    EXPECT_EQ(gas.get_midplane_area(), 2.5);
    EXPECT_EQ(gas.get_midplane_position(), 0.5);

    // A configured but unreadable area ("thickness": "abc") uses the default and stays fixed.
    HeatFluxConfig locked = unlocked;
    // area_provided alone, with the default area left in place, is enough to stop the area from
    // following the width.
    locked.area_provided = true;
    Simulation fixed({.R = 0.01, .particles_cnt = 0}, {}, locked);
    fixed.set_box_width(2.5);
    EXPECT_EQ(fixed.get_midplane_area(), 1.0);
}

class FluxLog : public ::testing::Test {
  protected:
    // An interval of 0 lets every step write a row, as the tests that use the default show.
    HeatFluxConfig log_to(const fs::path& file, double interval = 0.0) {
        HeatFluxConfig flux;
        flux.csv_path = file.string();
        flux.csv_interval = interval;
        return flux;
    }
    // Each test gets its own temporary folder, so the log files of different tests never meet.
    TempDir dir_{"flux-log"};
};

TEST_F(FluxLog, CreatesMissingFoldersAndWritesTheHeaderOnce) {
    // The runs/today folders do not exist beforehand; the log creates them.
    const fs::path file = dir_ / "runs/today/flux.csv";
    // A heavy particle crossing with kinetic energy 1 in a step of 0.0006.
    Simulation gas = gas_of(0.01, {{0.51, 0.5, 1.0, 0.0, 2.0}}, {}, log_to(file));
    gas._update_midplane_flux({0.49}, 0.0006);
    gas._update_midplane_flux({0.51}, 0.0006);
    // Time is written with nine decimals and the other values with up to nine significant digits:
    // 1 / 0.0006 becomes 1666.66667. In the second step the particle stays at 0.51, so the flux is
    // 0 while the cumulative heat remains 1.
    EXPECT_EQ(lines_of(file),
              (std::vector<std::string>{"time,heat_flux,cumulative_heat",
                                        "0.000600000,1666.66667,1", "0.001200000,0,1"}));
}

TEST_F(FluxLog, IntervalSpacesTheRows) {
    const fs::path file = dir_ / "flux.csv";
    Simulation gas = gas_of(0.01, {{0.2, 0.5}}, {}, log_to(file, 0.1));
    for (int i = 0; i < 400; ++i)
        gas.next();
    const std::vector<std::string> lines = lines_of(file);
    // 400 steps end at 0.24, giving rows at 0.0006, 0.1008 and 0.2010 under the header.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "0.000600000,0,0");
    // 0.0006·168 is the first step at least 0.1 after the first row, 0.0006·335 the next.
    EXPECT_EQ(lines[2].substr(0, 11), "0.100800000");
    EXPECT_EQ(lines[3].substr(0, 11), "0.201000000");
}

TEST_F(FluxLog, AppendsRowsOnlyToAFileThatHasContent) {
    const fs::path file = dir_ / "flux.csv";
    // The file already has a header and one row, so the log adds no second header and its first
    // row lands third.
    std::ofstream(file) << "time,heat_flux,cumulative_heat\n1.000000000,2,3\n";
    Simulation gas = gas_of(0.01, {{0.2, 0.5}}, {}, log_to(file));
    gas.next();
    EXPECT_EQ(lines_of(file).size(), 3u);
    EXPECT_EQ(lines_of(file)[2], "0.000600000,0,0");

    // A log that disappears while the program runs starts again with its header.
    fs::remove(file);
    gas.next();
    EXPECT_EQ(lines_of(file),
              (std::vector<std::string>{"time,heat_flux,cumulative_heat", "0.001200000,0,0"}));
}

TEST_F(FluxLog, AnUnwritableLogIsRetriedAndNeverStopsTheMeter) {
    // A regular file in place of the log folder makes creating blocked/flux.csv fail.
    const fs::path blocker = dir_ / "blocked";
    std::ofstream(blocker) << "a file where the log folder should be";
    const fs::path file = blocker / "flux.csv";
    Simulation gas = gas_of(0.01, {{0.51, 0.5, 1.0, 0.0, 2.0}}, {}, log_to(file, 1.0));
    EXPECT_NO_THROW(gas._update_midplane_flux({0.49}, 0.0006));
    // The flux is still computed when the row cannot be written: energy 1 over 0.0006.
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_flux_raw(), 1.0 / 0.0006);
    EXPECT_FALSE(fs::exists(file));

    // The failed row did not count, so the interval does not hold back the next attempt.
    fs::remove(blocker);
    gas._update_midplane_flux({0.51}, 0.0006);
    // The cumulative heat of 1 from the unlogged first step still shows in the row.
    EXPECT_EQ(lines_of(file),
              (std::vector<std::string>{"time,heat_flux,cumulative_heat", "0.001200000,0,1"}));
}

TEST_F(FluxLog, LeadingTildeIsTheHomeDirectory) {
    // HOME is saved here and restored afterwards, so later tests see the original environment;
    // setenv and unsetenv are the POSIX calls.
    const char* old_home = std::getenv("HOME");
    const std::string saved = old_home ? old_home : "";
    setenv("HOME", dir_.path().c_str(), 1);
    {
        Simulation gas = gas_of(0.01, {{0.2, 0.5}}, {}, log_to("~/logs/flux.csv"));
        gas.next();
    }
    if (old_home) {
        setenv("HOME", saved.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
    // The header and the single row of one step.
    EXPECT_EQ(lines_of(dir_ / "logs/flux.csv").size(), 2u);
}

TEST(FluxLogFormat, ValuesUseNineSignificantDigits) {
    TempDir dir("flux-format");
    HeatFluxConfig flux;
    flux.csv_path = (dir / "flux.csv").string();
    flux.area = 1e-7;
    flux.area_provided = true;
    // Energy 3.14159265358 over an area of 1e-7 in a step of 1e-3.
    Simulation gas = gas_of(0.01, {{0.51, 0.5, std::sqrt(2 * 3.14159265358), 0.0}}, {}, flux);
    gas._update_midplane_flux({0.49}, 0.001);
    const std::vector<std::string> lines = lines_of(dir / "flux.csv");
    ASSERT_EQ(lines.size(), 2u);
    // The flux 3.14159265358 / 1e-7 / 1e-3 prints as 3.14159265e+10. The cumulative column is
    // divided by the area too: 3.14159265358 / 1e-7 gives 31415926.5.
    EXPECT_EQ(lines[1], "0.001000000,3.14159265e+10,31415926.5");
}

}  // namespace
}  // namespace kelvarium
