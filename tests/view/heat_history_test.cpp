// The graph since reset: a bounded history that keeps every extreme, its time axis, its drawing,
// and the view's pause and single step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "view/demo_fixture.h"
#include "view/heat_history.h"

namespace kelvarium::testing {
namespace {

// One frame at the highest speed: six base steps.
constexpr double FRAME_AT_6X = 6 * 0.0006;

TEST(HeatHistoryTest, EveryReadingHasABucketWhileThereIsRoom) {
    // While there is room each reading gets its own bucket: five readings at times 10..14 give a
    // start of 10 and a duration of 14 − 10 = 4.
    HeatHistory history(8, 1.0);
    for (int i = 0; i < 5; ++i)
        history.add(10.0 + i, i * 2.0, -i);
    ASSERT_EQ(history.buckets().size(), 5u);
    EXPECT_DOUBLE_EQ(history.start_time(), 10.0);
    EXPECT_DOUBLE_EQ(history.duration(), 4.0);
    // Bucket 3 holds the reading at time 13: heat 3·2 = 6 and flux −3.
    EXPECT_DOUBLE_EQ(history.buckets()[3].heat, 6.0);
    EXPECT_DOUBLE_EQ(history.buckets()[3].flux, -3.0);
}

TEST(HeatHistoryTest, ReadingsThatAreNotFiniteOrGoBackAreIgnored) {
    HeatHistory history(8, 1.0);
    // Only the first reading counts. A NaN heat, an infinite time, and a time of 0.5 earlier than
    // the last 1.0 are all dropped, so the 9.0 never reaches heat_max.
    history.add(1.0, 1.0, 0.0);
    history.add(2.0, std::nan(""), 0.0);
    history.add(std::numeric_limits<double>::infinity(), 1.0, 0.0);
    history.add(0.5, 9.0, 0.0);
    EXPECT_EQ(history.buckets().size(), 1u);
    EXPECT_DOUBLE_EQ(history.heat_max(), 1.0);
}

// Hours at the highest speed, one reading a frame, with a single spike up and one down in the
// middle: the memory stays within its bound and both spikes survive every merge.
TEST(HeatHistoryTest, HoursAtTheHighestSpeedStayBoundedAndKeepEverySpike) {
    HeatHistory history;
    // 648000 readings 0.0036 apart; heat is a slow sine of amplitude 1 around 10, with a spike to
    // 500 at reading 216000 and a dip to −300 at reading 432017.
    const long frames = 3L * 3600 * 60;  // three hours at 60 frames a second
    const long spike_up = frames / 3;
    const long spike_down = 2 * frames / 3 + 17;
    std::size_t most = 0;
    for (long k = 0; k < frames; ++k) {
        double heat = 10.0 + std::sin(k * 1e-3);
        if (k == spike_up)
            heat = 500.0;
        if (k == spike_down)
            heat = -300.0;
        history.add(k * FRAME_AT_6X, heat, heat / 5.0);
        // The size is sampled after every add, so an overflow at any moment would show.
        most = std::max(most, history.buckets().size());
    }
    EXPECT_LE(most, history.capacity());
    // After all the merging, more than a quarter of the capacity is still in use.
    EXPECT_GT(history.buckets().size(), history.capacity() / 4);
    EXPECT_DOUBLE_EQ(history.heat_max(), 500.0);
    EXPECT_DOUBLE_EQ(history.heat_min(), -300.0);
    double bucket_max = -1e9, bucket_min = 1e9;
    double spike_time = std::nan("");
    for (const HeatBucket& b : history.buckets()) {
        bucket_max = std::max(bucket_max, b.heat_max);
        bucket_min = std::min(bucket_min, b.heat_min);
        // The midpoint of the bucket holding 500 is compared below with the spike's own time.
        if (b.heat_max == 500.0)
            spike_time = 0.5 * (b.first_time + b.last_time);
    }
    EXPECT_DOUBLE_EQ(bucket_max, 500.0);
    EXPECT_DOUBLE_EQ(bucket_min, -300.0);
    // The spike stays where it happened, within one bucket's span.
    EXPECT_NEAR(spike_time, spike_up * FRAME_AT_6X, history.bucket_span());
    // Buckets stay in time order and cover the whole run.
    for (std::size_t i = 1; i < history.buckets().size(); ++i)
        EXPECT_LT(history.buckets()[i - 1].last_time, history.buckets()[i].first_time);
    // The duration runs from the first reading at 0 to the last at (648000 − 1) × 0.0036.
    EXPECT_NEAR(history.duration(), (frames - 1) * FRAME_AT_6X, 1e-6);
}

TEST(HeatHistoryTest, ClearStartsTheTimeAxisAgain) {
    HeatHistory history(4, 1.0);
    // Twenty readings outrun a history built with 4. After clear, the first new reading sets the
    // start time and the bucket span is back at 1.0.
    for (int i = 0; i < 20; ++i)
        history.add(i, i, 0.0);
    history.clear();
    EXPECT_TRUE(history.empty());
    history.add(50.0, 3.0, 0.0);
    history.add(51.0, 4.0, 0.0);
    EXPECT_DOUBLE_EQ(history.start_time(), 50.0);
    EXPECT_DOUBLE_EQ(history.bucket_span(), 1.0);
    EXPECT_DOUBLE_EQ(history.heat_min(), 3.0);
}

TEST(SinceResetTimeAxisTest, WholeOneTwoFiveStepsAndAtMostTheLabelsAsked) {
    struct Case {
        double duration;
        int max_labels;
        double step;
        double span;
    };
    // For 9.0 units a step of 1 needs ten labels, 0 to 9, more than eight, so the next 1-2-5 step,
    // 2, is used. A duration of 0.3 still gets a span and step of 1, and 130 units with only three
    // labels need a step of 100.
    for (const Case& c : {Case{0.3, 8, 1.0, 1.0}, Case{4.2, 8, 1.0, 4.2}, Case{9.0, 8, 2.0, 9.0},
                          Case{130.0, 8, 20.0, 130.0}, Case{130.0, 3, 100.0, 130.0}}) {
        const TimeAxis axis = since_reset_time_axis(c.duration, c.max_labels);
        EXPECT_DOUBLE_EQ(axis.step, c.step) << c.duration;
        EXPECT_DOUBLE_EQ(axis.span, c.span) << c.duration;
        EXPECT_LE(int(axis.values.size()), c.max_labels) << c.duration;
        EXPECT_DOUBLE_EQ(axis.values.front(), 0.0);
        for (double t : axis.values)
            EXPECT_EQ(t, std::floor(t)) << "labels are whole time units";
    }
}

TEST_F(DemoTest, ResetAndAChangeOfTheGasStartTheHistoryAfresh) {
    Demo& d = make_demo();
    // Each frame adds one reading while there is room, so five frames give five buckets.
    for (int i = 0; i < 5; ++i)
        frame_of_view();
    EXPECT_EQ(d.heat_history.buckets().size(), 5u);
    d.reset_measurements();
    EXPECT_TRUE(d.heat_history.empty());
    for (int i = 0; i < 3; ++i)
        frame_of_view();
    EXPECT_EQ(d.heat_history.buckets().size(), 3u);
    // Changing a wall temperature in the gas clears the history at the next frame, which then adds
    // its own single reading.
    d.simulation.set_params({.T_left = 900.0});
    frame_of_view();
    EXPECT_EQ(d.heat_history.buckets().size(), 1u);
}

TEST_F(DemoTest, SinceResetGraphDrawsTheSpikeThatAWindowOfAveragesWouldLose) {
    Demo& d = make_demo();
    d.flux_display_scale = 1.0;
    // A long flat run with one reading far above it.
    for (int k = 0; k < 40000; ++k)
        d.heat_history.add(k * 0.01, k == 23456 ? 50.0 : 1.0, 0.0);
    // 40000 readings 0.01 apart cover 400 time units; the single 50 at reading 23456 (time 234.56)
    // must still show although each pixel column covers many readings.
    const IntRect plot{200, 200, 300, 150};
    const Color line{72, 104, 255};
    Painter(app->screen).fill({255, 255, 255});
    // The result holds the drawn vertical limits, low then high.
    const auto limits = d.draw_heat_since_reset(app->screen, plot, line, false);
    ASSERT_TRUE(limits);
    EXPECT_LE(limits->first, 0.0) << "zero stays on the axis";
    EXPECT_GE(limits->second, 50.0);
    // The spike's column reaches the top of the data.
    const double span = d.graph_time_axis.span;
    // The column comes from the spike's time over the axis span; the row from where 50 lies
    // between the limits, counted down from the plot's top.
    const int column = plot.x + int(23456 * 0.01 / span * plot.w);
    const int spike_row =
        plot.y + int(std::lround(plot.h - (50.0 - limits->first) /
                                              (limits->second - limits->first) * plot.h));
    bool found = false;
    // The line colour is looked for, within a distance of 40, in a 3 × 3 block around the expected
    // pixel to allow for rounding in both coordinates.
    for (int dx = -1; dx <= 1 && !found; ++dx) {
        for (int dy = -1; dy <= 1 && !found; ++dy)
            found = near_color(at(column + dx, spike_row + dy), line, 40);
    }
    EXPECT_TRUE(found) << "the spike is drawn at its column";
    EXPECT_DOUBLE_EQ(d.graph_data_range.second, 50.0);
}

TEST_F(DemoTest, PausedTheGasTheMeterAndTheGraphStandStill) {
    Demo& d = make_demo();
    frame_of_view();
    const double time = d.simulation.get_elapsed_time();
    const std::size_t samples = d.midplane_flux_samples.size();
    const std::size_t buckets = d.heat_history.buckets().size();
    const double heat = d.simulation.get_cumulative_midplane_heat();
    // After one running frame, five paused frames must change neither the gas time, the cumulative
    // midplane heat, the flux samples nor the history.
    d.set_paused(true);
    for (int i = 0; i < 5; ++i)
        frame_of_view();
    EXPECT_EQ(d.simulation.get_elapsed_time(), time);
    EXPECT_EQ(d.simulation.get_cumulative_midplane_heat(), heat);
    EXPECT_EQ(d.midplane_flux_samples.size(), samples);
    EXPECT_EQ(d.heat_history.buckets().size(), buckets);
    EXPECT_EQ(d.last_frame_steps(), 0);
}

TEST_F(DemoTest, AStepWhilePausedAdvancesExactlyOneFramesSteps) {
    // For each speed, the second running frame gives the step count and time that a single paused
    // frame must match.
    for (const double speed : {1.0, 3.0, 6.0}) {
        Json params = default_params();
        params["speed"] = speed;
        Demo& d = make_demo(params);
        frame_of_view();
        const double before_run = d.simulation.get_elapsed_time();
        frame_of_view();
        const double running_frame = d.simulation.get_elapsed_time() - before_run;
        const int per_frame = d.last_frame_steps();
        ASSERT_GT(per_frame, 0);
        d.set_paused(true);
        // A paused frame first, so the single frame is asked for while already still.
        frame_of_view();
        const double before_step = d.simulation.get_elapsed_time();
        d.request_single_frame();
        frame_of_view();
        EXPECT_EQ(d.last_frame_steps(), per_frame) << speed;
        // The single frame takes the same steps and advances the same time as a running frame at
        // that speed.
        EXPECT_NEAR(d.simulation.get_elapsed_time() - before_step, running_frame, 1e-12) << speed;
        frame_of_view();
        EXPECT_EQ(d.last_frame_steps(), 0) << "one frame, then still again";
        demo.reset();
    }
}

TEST(ProfileScaleTest, TemperatureSpanHoldsBothWallsAndATenthOfTheirMean) {
    struct Case {
        double left, right, low, high;
    };
    // Equal walls at 500 K widen to 500 ± 50, a tenth of the mean, and 520/480 lie inside that
    // band. Walls at 300 and 1400 already span more than that, so the walls themselves are the
    // limits.
    for (const Case& c : {Case{500, 500, 450, 550}, Case{1400, 300, 300, 1400},
                          Case{520, 480, 450, 550}, Case{2000, 100, 100, 2000}}) {
        const auto [low, high] = profile_temperature_span(c.left, c.right);
        EXPECT_DOUBLE_EQ(low, c.low) << c.left << "/" << c.right;
        EXPECT_DOUBLE_EQ(high, c.high) << c.left << "/" << c.right;
    }
}

TEST_F(DemoTest, AtEqualWallsTheTemperatureScaleSpansAtLeastATenthEitherSide) {
    Demo& d = make_demo();
    // With equal walls, as in the first profile case, the ticks must reach at least 450 and 550.
    d.set_profile_mode(ProfileMode::temperature);
    frame_of_view();
    const AxisTicks& ticks = d.profile_overlay().temperature.ticks;
    EXPECT_LE(ticks.low, 450.0);
    EXPECT_GE(ticks.high, 550.0);
}

}  // namespace
}  // namespace kelvarium::testing
