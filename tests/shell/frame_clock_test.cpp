// The frame clock against a simulated time: a counter that only moves when
// the frame does work or the clock sleeps, and a sleeper as coarse as a
// millisecond timer that also oversleeps a little, as real ones do.
#include "shell/frame_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvarium {
namespace {

constexpr Uint64 FREQUENCY = 1'000'000'000;  // nanoseconds, like SDL's counter on Linux

struct SimulatedTime {
    Uint64 now = 5'000'000;
    // A sleep lasts the request rounded down to whole milliseconds (at least
    // one), plus this much.
    Uint64 oversleep = 80'000;
    int sleeps = 0;

    ClockSource source() {
        return {[this] { return now; }, FREQUENCY,
                [this](double seconds) {
                    ++sleeps;
                    const Uint64 ms = std::max<Uint64>(1, Uint64(seconds * 1000.0));
                    now += ms * 1'000'000 + oversleep;
                }};
    }
    void work(double seconds) { now += Uint64(seconds * double(FREQUENCY)); }
};

struct RateCase {
    double fps;
    double work_seconds;  // what one frame takes before the clock waits
    double expected_rate;
};

class FrameClockRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(FrameClockRateTest, MeanRateOverManyFramesIsTheRequestedOne) {
    const RateCase c = GetParam();
    SimulatedTime time;
    FrameClock clock(time.source());
    clock.tick(c.fps);
    const Uint64 start = time.now;
    const int frames = 400;
    for (int i = 0; i < frames; ++i) {
        time.work(c.work_seconds);
        clock.tick(c.fps);
    }
    const double rate = frames / (double(time.now - start) / double(FREQUENCY));
    EXPECT_NEAR(rate, c.expected_rate, c.expected_rate * 0.002);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameClockRateTest,
                         ::testing::Values(RateCase{60.0, 0.004, 60.0},
                                           RateCase{144.0, 0.0015, 144.0},
                                           RateCase{500.0, 0.0, 500.0},
                                           RateCase{250.0, 0.0031, 250.0},
                                           // Frames slower than the cap set the pace.
                                           RateCase{100.0, 0.02, 50.0}));

TEST(FrameClock, ReturnsTheTimeBetweenTicks) {
    SimulatedTime time;
    FrameClock clock(time.source());
    time.work(0.030);
    EXPECT_NEAR(clock.tick(60.0), 0.030, 1e-9);
    // The first frame ran late; the second only waits for its own deadline,
    // two periods after the start.
    time.work(0.002);
    const double elapsed = clock.tick(60.0);
    EXPECT_GE(elapsed, 2.0 / 60.0 - 0.030 - 1e-9);
    EXPECT_LE(elapsed, 2.0 / 60.0 - 0.030 + 0.0011);
}

TEST(FrameClock, ALongFrameDoesNotMakeTheNextOnesHurry) {
    SimulatedTime time;
    FrameClock clock(time.source());
    clock.tick(100.0);
    time.work(0.5);  // a frame that took half a second
    clock.tick(100.0);
    const Uint64 before = time.now;
    clock.tick(100.0);
    EXPECT_GE(time.now - before, Uint64(0.010 * FREQUENCY));
}

TEST(FrameClock, ARateThatIsNotAPositiveNumberDoesNotWait) {
    for (const double fps : {0.0, -5.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SimulatedTime time;
        FrameClock clock(time.source());
        clock.tick(fps);
        EXPECT_EQ(time.sleeps, 0) << fps;
    }
}

}  // namespace
}  // namespace kelvarium
