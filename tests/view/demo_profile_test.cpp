// The live temperature profile over the gas: a window that starts afresh when the gas changes,
// and a line drawn where the numbers say (its numbers against the lab's: demo_profile_lab_test).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "view/demo_fixture.h"

namespace kelvarium {
namespace {

using testing::DemoTest;

using DemoProfileTest = DemoTest;

TEST_F(DemoProfileTest, OffItSamplesNothingAndOnItStartsAfresh) {
    Demo& view = make_demo();
    for (int frame = 0; frame < 50; ++frame)
        view.draw_check(record);
    EXPECT_EQ(view.profile().samples(), 0u);
    EXPECT_FALSE(view.profile_overlay().shown);

    view.set_profile_mode(ProfileMode::temperature);
    view.draw_check(record);
    EXPECT_TRUE(view.profile_overlay().shown);
    EXPECT_TRUE(view.profile_overlay().collecting);
    // One time unit of steps: the line is drawn.
    const int frames = static_cast<int>(std::ceil(PROFILE_MIN_COLLECTED / view.simulation.dt()));
    for (int frame = 0; frame < frames; ++frame)
        view.draw_check(record);
    EXPECT_FALSE(view.profile_overlay().collecting);
    EXPECT_GT(view.profile().samples(), 0u);

    view.set_profile_mode(ProfileMode::off);
    view.draw_check(record);
    EXPECT_FALSE(view.profile_overlay().shown);
}

// What changes the gas, and so starts the window afresh.
struct GasChange {
    const char* name;
    void (*apply)(Demo&, Json&);
};

TEST_F(DemoProfileTest, AChangeOfTheGasOrAResetStartsTheWindowAfresh) {
    const std::vector<GasChange> changes = {
        {"hot wall", [](Demo& d, Json&) { d.simulation.set_params({.T_left = 900.0}); }},
        {"cold wall", [](Demo& d, Json&) { d.simulation.set_params({.T_right = 200.0}); }},
        {"count",
         [](Demo& d, Json& record) {
             record["params"]["r"] = 150;
             d.set_params(record["params"], "r");
         }},
        {"size", [](Demo& d, Json&) { d.update_radius_scale(1.6); }},
        {"reset", [](Demo& d, Json&) { d.reset_measurements(); }},
    };
    for (const GasChange& change : changes) {
        Demo& view = make_demo();
        view.set_profile_mode(ProfileMode::temperature);
        for (int frame = 0; frame < 2000; ++frame)
            view.draw_check(record);
        ASSERT_FALSE(view.profile_overlay().collecting) << change.name;
        change.apply(view, record);
        view.draw_check(record);
        EXPECT_TRUE(view.profile_overlay().collecting) << change.name;
        EXPECT_LE(view.profile().samples(), 1u) << change.name;
    }
    // The speed is no change of the gas: the window goes on.
    Demo& view = make_demo();
    view.set_profile_mode(ProfileMode::temperature);
    for (int frame = 0; frame < 2000; ++frame)
        view.draw_check(record);
    record["params"]["speed"] = 2.0;
    view.draw_check(record);
    EXPECT_FALSE(view.profile_overlay().collecting);
}

TEST_F(DemoProfileTest, TheLineRunsThroughTheStripsOnTheKelvinScale) {
    Json params = default_params();
    params["T_left"] = 1400.0;
    params["T_right"] = 300.0;
    Demo& view = make_demo(params);
    view.set_profile_mode(ProfileMode::temperature);
    for (int frame = 0; frame < 3000; ++frame)
        view.draw_check(record);
    const ProfileOverlay& o = view.profile_overlay();
    ASSERT_FALSE(o.collecting);
    // The scale spans both walls, on a 1-2-5 step, and marks each wall where it stands.
    EXPECT_LE(o.temperature.ticks.low, 300.0);
    EXPECT_GE(o.temperature.ticks.high, 1400.0);
    EXPECT_EQ(o.left_wall_row, view.profile_row(1400.0, o.temperature.ticks));
    EXPECT_LT(o.left_wall_row, o.right_wall_row);
    EXPECT_EQ(o.temperature.tick_rows.size(), o.temperature.ticks.values.size());

    // The line was drawn through the strips' temperatures of a recent frame: the window of
    // five time units has hardly moved since.
    ASSERT_EQ(o.drawn_temperature.size(), std::size_t(PROFILE_BINS));
    for (int i = 0; i < PROFILE_BINS; ++i)
        EXPECT_NEAR(o.drawn_temperature[i], view.profile().temperature(i), 10.0) << i;
    // The layer is laid over only where it holds something: beside a wall's round mark the
    // gas shows through (a disc or the background, never the layer's empty black).
    const int beside = round_to_int(7.0 * view.line_scale);
    const Color next_to_mark = at(view.sim_left_px + beside, o.left_wall_row - beside);
    EXPECT_FALSE(testing::near_color(next_to_mark, {0, 0, 0}, 30));

    // At each strip's centre the line's ink is at the row of the strip's drawn temperature.
    const double strip = double(view.sim_width_px) / PROFILE_BINS;
    for (int i = 2; i < PROFILE_BINS - 2; i += 3) {
        const int x = round_to_int(view.sim_left_px + (i + 0.5) * strip);
        const int y = view.profile_row(o.drawn_temperature[i], o.temperature.ticks);
        EXPECT_TRUE(testing::near_color(at(x, y), PROFILE_TEMPERATURE_COLOR, 40))
            << "strip " << i << " at " << x << "," << y;
    }
}

}  // namespace
}  // namespace kelvarium
