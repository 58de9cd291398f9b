/*
 * Tests the sweep layer. It checks how --values texts become lists of value strings for each
 * parameter, how parameter names are looked up, and how with_value and sweep_abscissa place a
 * value into the settings and read back the x of the fit. It also covers run_points, which runs
 * each point's experiment on one or more threads, hands every result to a callback with its index,
 * starts nothing once stop is set, and reports the first failure to the caller.
 */
#include "lab/sweep.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvarium::lab {
namespace {

struct ValuesCase {
    SweepParameter parameter;
    std::string text;
    // No accepted text yields an empty list, so an empty list can stand for refusal.
    std::vector<std::string> expected;  // empty: the text is refused
};

class SweepValues : public ::testing::TestWithParam<ValuesCase> {};

TEST_P(SweepValues, AreReadAsListOrRange) {
    const ValuesCase& c = GetParam();
    if (c.expected.empty()) {
        EXPECT_THROW(parse_sweep_values(c.parameter, c.text), std::invalid_argument);
    } else {
        EXPECT_EQ(parse_sweep_values(c.parameter, c.text), c.expected);
    }
}

// "a:b:n" gives n evenly spaced values including both ends: 500:2000:4 steps by 500 and 0.5:1:3 by
// 0.25. The counts 10, 13.33, 16.67, 20 come out as 10, 13, 17, 20. A range needs all three parts
// and a whole n of at least 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SweepValues,
    ::testing::Values(
        ValuesCase{SweepParameter::T_left, "600, 800,1000", {"600", "800", "1000"}},
        ValuesCase{SweepParameter::T_left, "500:2000:4", {"500", "1000", "1500", "2000"}},
        ValuesCase{SweepParameter::size_scale, "0.5:1:3", {"0.5", "0.75", "1"}},
        ValuesCase{SweepParameter::particles, "10:20:4", {"10", "13", "17", "20"}},
        ValuesCase{SweepParameter::wall_model, "maxwell,fixed-speed", {"maxwell", "fixed_speed"}},
        ValuesCase{SweepParameter::wall_model, "maxwell,mirror", {}},
        ValuesCase{SweepParameter::T_left, "500:600", {}},
        ValuesCase{SweepParameter::T_left, "500:600:1", {}},
        ValuesCase{SweepParameter::T_left, "500:600:2.5", {}},
        ValuesCase{SweepParameter::T_left, "600,,800", {}},
        ValuesCase{SweepParameter::T_right, "hot", {}},
        // A count must be a whole number, in a list or at the ends of a range; one too large
        // for any count is passed on as written, for the range check.
        ValuesCase{SweepParameter::particles, "150.7", {}},
        ValuesCase{SweepParameter::particles, "100,150.5", {}},
        ValuesCase{SweepParameter::particles, "10.5:20:3", {}},
        ValuesCase{SweepParameter::particles, "10:20.5:3", {}},
        ValuesCase{SweepParameter::particles, "150, 2e3", {"150", "2000"}},
        ValuesCase{SweepParameter::particles, "1e30", {"1e+30"}},
        ValuesCase{SweepParameter::T_left, "1e400", {}},
        ValuesCase{SweepParameter::size_scale, "nan", {}}));

TEST(SweepParameterNames, AcceptDashOrUnderscore) {
    EXPECT_EQ(sweep_parameter_from_name("T-left"), SweepParameter::T_left);
    EXPECT_EQ(sweep_parameter_from_name("size_scale"), SweepParameter::size_scale);
    EXPECT_EQ(sweep_parameter_from_name("speed"), std::nullopt);
}

TEST(SweepPoint, TakesItsValueAndAbscissa) {
    ExperimentSettings base;
    base.T_right = 300.0;
    const ExperimentSettings hot = with_value(base, SweepParameter::T_left, "800");
    EXPECT_EQ(hot.T_left, 800.0);
    // The T_left abscissa is T_left − T_right: 800 − 300 = 500. For T_right it is T_left minus the
    // new right wall.
    EXPECT_EQ(sweep_abscissa(SweepParameter::T_left, hot), 500.0);
    const ExperimentSettings cold = with_value(base, SweepParameter::T_right, "100");
    EXPECT_EQ(sweep_abscissa(SweepParameter::T_right, cold), base.T_left - 100.0);
    EXPECT_EQ(with_value(base, SweepParameter::wall_model, "fixed_speed").wall_model,
              WallModel::fixed_speed);
    // with_value refuses a count that is not whole, just as the parser does.
    EXPECT_THROW(with_value(base, SweepParameter::particles, "12.5"), std::invalid_argument);
}

// A short run, 0.5 s of warmup then 2 s, between walls at 1500 and 300. Each point gets its own
// seed.
ExperimentSettings small_point(int particles, std::uint64_t seed) {
    ExperimentSettings s;
    s.T_left = 1500.0;
    s.T_right = 300.0;
    s.particles = particles;
    s.time = 2.0;
    s.warmup = 0.5;
    s.seed = seed;
    return s;
}

TEST(RunPoints, GivesTheSameNumbersOnOneThreadOrSeveral) {
    const std::vector<ExperimentSettings> points{small_point(30, 1), small_point(60, 2),
                                                 small_point(20, 3)};
    const auto run = [&](int jobs) {
        // Each result is written to its point's slot, so the two vectors compare in point order
        // whichever thread finishes first.
        std::vector<double> flux(points.size(), 0.0);
        std::atomic<bool> stop{false};
        run_points(
            points, jobs, stop,
            [&](int index, const ExperimentResult& r) { flux[index] = r.summary.flux.value; },
            nullptr);
        return flux;
    };
    const std::vector<double> serial = run(1);
    // Exact equality holds only if a point's numbers depend on its own settings and seed, not on
    // the thread that ran it.
    EXPECT_EQ(run(3), serial);
    // This guards against every point returning the same number, which would make the comparison
    // above empty.
    EXPECT_NE(serial[0], serial[1]);
}

TEST(RunPoints, StartsNothingOnceStopped) {
    // Set before the call, so no point may even begin.
    std::atomic<bool> stop{true};
    int finished = 0;
    run_points(
        {small_point(30, 1), small_point(30, 2)}, 2, stop,
        [&](int, const ExperimentResult&) { ++finished; }, nullptr);
    EXPECT_EQ(finished, 0);
}

// A point that cannot run (its time series would not fit in memory) stops the sweep and is named;
// the points that finished before it were handed on.
TEST(RunPoints, ReportsAPointThatFailsAfterEveryThreadHasEnded) {
    ExperimentSettings huge = small_point(30, 2);
    // 10^6 s sampled every 10^-4 s is 10^10 samples, which is more than the time series can hold.
    huge.time = 1e6;
    huge.sample_interval = 1e-4;
    std::atomic<bool> stop{false};
    std::vector<int> finished;
    try {
        run_points(
            {small_point(30, 1), huge, small_point(30, 3)}, 1, stop,
            [&](int index, const ExperimentResult&) { finished.push_back(index); }, nullptr);
        FAIL() << "the failed point went unreported";
    } catch (const PointFailed& e) {
        EXPECT_EQ(e.index, 1);
        EXPECT_NE(std::string(e.what()).find("time series"), std::string::npos) << e.what();
    }
    // On one thread, point 0 is handed on before the failure, and point 2 is never handed on.
    EXPECT_EQ(finished, std::vector<int>{0});
}

TEST(RunPoints, StopsTheOthersWhenHandingOnAResultFails) {
    std::atomic<bool> stop{false};
    int calls = 0;
    EXPECT_THROW(run_points(
                     {small_point(30, 1), small_point(30, 2), small_point(30, 3)}, 2, stop,
                     [&](int, const ExperimentResult&) {
                         ++calls;
                         throw std::runtime_error("disk full");
                     },
                     nullptr),
                 std::runtime_error);
    // On two threads, the first callback to throw makes the error reach the caller, and no further
    // result is handed on.
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace kelvarium::lab
