/*
 * Tests the midplane heat-flux part of Demo. This covers reading the flux_graph configuration
 * section and storing one FluxSample per frame in a bounded, time-windowed history. It also covers
 * drawing the dashed midplane wall in the gas, and choosing automatic axis limits from recent
 * values and a zoom factor from the particle count. Finally it covers drawing the graph with grid,
 * zero line, highlight lines and a staircase of values. Most tests call Demo's underscored helpers
 * directly on a view made by the DemoTest fixture, while the drawing tests paint the app's screen
 * and read its pixels back; display values are meter values times the default display scale of
 * 100.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/numbers.h"
#include "view/demo.h"
#include "view/demo_fixture.h"

namespace kelvarium::testing {
namespace {

// Lets the non-finite sample test build infinite fluxes and times.
constexpr double INF = std::numeric_limits<double>::infinity();

// --- Configuration ---

struct FluxConfigCase {
    // Shown in the trace of a failing case.
    const char* name;
    // The value stored under flux_graph; null leaves the key out entirely.
    Json section;
    // Expectations checked on the view right after it is configured with this case.
    std::function<void(const Demo&)> check;
};

TEST_F(DemoTest, FluxGraphSectionFallsBackValueByValue) {
    // One view is reconfigured with every case in turn, so the checks also show that each call
    // resets what its section leaves out: the time window is 10 again after the case that set it
    // to 3.
    const FluxConfigCase cases[] = {
        {"no section", nullptr,
         [](const Demo& d) {
             EXPECT_DOUBLE_EQ(d.flux_display_scale, 100.0);
             EXPECT_FALSE(d.flux_axis_fixed_limits.has_value());
             EXPECT_DOUBLE_EQ(d.flux_axis_default_half_range, 60.0);
             EXPECT_EQ(d.flux_grid_lines, 5);
             EXPECT_EQ(d.flux_grid_color, FLUX_GRID_COLOR);
             EXPECT_EQ(d.flux_follow_window_samples, 240);
             EXPECT_DOUBLE_EQ(d.flux_follow_padding, 0.15);
             EXPECT_DOUBLE_EQ(d.flux_axis_extra_padding, 0.25);
             EXPECT_FALSE(d.flux_tick_step.has_value());
             EXPECT_DOUBLE_EQ(d.flux_time_window, 10.0);
         }},
        {"axis_limit 0",
         {{"axis_limit", 0}},
         [](const Demo& d) {
             // A zero limit is unusable and falls back to the default half range of ±60.
             EXPECT_EQ(d.flux_axis_fixed_limits, (FluxLimits{-60.0, 60.0}));
         }},
        {"axis_limits equal",
         {{"axis_limits", {5, 5}}},
         [](const Demo& d) {
             // Equal lower and upper limits have no span and also fall back to ±60.
             EXPECT_EQ(d.flux_axis_fixed_limits, (FluxLimits{-60.0, 60.0}));
         }},
        {"axis_limit negative",
         {{"axis_limit", -25}},
         [](const Demo& d) {
             // A negative single limit is used by its size, so −25 gives ±25, while the default
             // half range stays 60.
             EXPECT_EQ(d.flux_axis_fixed_limits, (FluxLimits{-25.0, 25.0}));
             EXPECT_DOUBLE_EQ(d.flux_axis_default_half_range, 60.0);
         }},
        {"axis_limits usable",
         {{"axis_limits", {-20, 80}}, {"axis_limit", 5}},
         [](const Demo& d) {
             // Usable axis_limits win over axis_limit; the span is 80 − (−20) = 100, and the
             // default half range becomes the larger size, 80.
             EXPECT_EQ(d.flux_axis_fixed_limits, (FluxLimits{-20.0, 80.0}));
             EXPECT_DOUBLE_EQ(d.flux_axis_span, 100.0);
             EXPECT_DOUBLE_EQ(d.flux_axis_default_half_range, 80.0);
         }},
        {"axis_limits unusable, axis_limit used",
         {{"axis_limits", {"a", 3}}, {"axis_limit", 7}},
         [](const Demo& d) {
             // A pair holding text is unusable, so the single axis_limit of 7 is used.
             EXPECT_EQ(d.flux_axis_fixed_limits, (FluxLimits{-7.0, 7.0}));
         }},
        {"display_scale text",
         {{"display_scale", "large"}},
         [](const Demo& d) { EXPECT_DOUBLE_EQ(d.flux_display_scale, 100.0); }},
        {"display_scale negative",
         {{"display_scale", -3}},
         [](const Demo& d) { EXPECT_DOUBLE_EQ(d.flux_display_scale, 1.0); }},
        {"display_scale given",
         {{"display_scale", 2.5}},
         [](const Demo& d) { EXPECT_DOUBLE_EQ(d.flux_display_scale, 2.5); }},
        {"grid_color clamped and truncated",
         {{"grid_color", {300, -4, 17.9}}},
         [](const Demo& d) {
             // Each component is clamped to 0..255 and truncated: 300 becomes 255, −4 becomes 0
             // and 17.9 becomes 17.
             EXPECT_EQ(d.flux_grid_color, (Color{255, 0, 17}));
         }},
        {"grid_color of two",
         {{"grid_color", {1, 2}}},
         [](const Demo& d) { EXPECT_EQ(d.flux_grid_color, FLUX_GRID_COLOR); }},
        {"whole numbers truncated and raised",
         {{"grid_lines", 7.9}, {"follow_window_samples", 3}},
         [](const Demo& d) {
             // 7.9 grid lines are truncated to 7, and 3 follow samples are raised to the minimum
             // of 8.
             EXPECT_EQ(d.flux_grid_lines, 7);
             EXPECT_EQ(d.flux_follow_window_samples, 8);
         }},
        {"whole numbers unreadable",
         {{"grid_lines", "many"}, {"follow_window_samples", nullptr}},
         [](const Demo& d) {
             // Text and null both fall back to the defaults, 5 and 240.
             EXPECT_EQ(d.flux_grid_lines, 5);
             EXPECT_EQ(d.flux_follow_window_samples, 240);
         }},
        {"grid_lines raised to two",
         {{"grid_lines", 1}},
         [](const Demo& d) { EXPECT_EQ(d.flux_grid_lines, 2); }},
        {"grid_lines held to a hundred, which the graph and its labels can draw",
         {{"grid_lines", 2e9}},
         [](const Demo& d) { EXPECT_EQ(d.flux_grid_lines, 100); }},
        {"fractions negative",
         {{"follow_padding_fraction", -1}, {"extra_padding_fraction", "x"}},
         [](const Demo& d) {
             // A negative fraction and a text one both fall back to their defaults.
             EXPECT_DOUBLE_EQ(d.flux_follow_padding, 0.15);
             EXPECT_DOUBLE_EQ(d.flux_axis_extra_padding, 0.25);
         }},
        {"tick_step zero",
         {{"tick_step", 0}},
         [](const Demo& d) { EXPECT_FALSE(d.flux_tick_step.has_value()); }},
        {"tick_step given",
         {{"tick_step", 2.5}, {"time_window_seconds", 3}},
         [](const Demo& d) {
             // tick_step is kept only when positive; the 0 above left it empty.
             EXPECT_EQ(d.flux_tick_step, 2.5);
             EXPECT_DOUBLE_EQ(d.flux_time_window, 3.0);
         }},
        {"time window not positive",
         {{"time_window_seconds", 0}},
         [](const Demo& d) { EXPECT_DOUBLE_EQ(d.flux_time_window, 10.0); }},
    };
    Demo& view = make_demo();
    for (const FluxConfigCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case carries R_mass next to the flux_graph section.
        Json config = {{"R_mass", 1.0}};
        if (!c.section.is_null())
            config["flux_graph"] = c.section;
        view._configure_flux_graph(config);
        c.check(view);
    }
}

TEST_F(DemoTest, FluxGraphSectionIsReadFromTheConfigurationAtConstruction) {
    // This edit is made before make_demo, and the view built there shows the edited limits and
    // grid lines without any call to _configure_flux_graph.
    use_resource_copy([](Json& config) {
        config["flux_graph"] = {{"axis_limits", {-30, 90}}, {"grid_lines", 4}};
    });
    Demo& view = make_demo();
    EXPECT_EQ(view.flux_axis_fixed_limits, (FluxLimits{-30.0, 90.0}));
    EXPECT_EQ(view.flux_grid_lines, 4);
}

// --- Samples ---

TEST_F(DemoTest, SampleWithinANanosecondOfTheNewestReplacesIt) {
    Demo& view = make_demo();
    // Times 1e-10 apart count as the same instant, so the newer sample replaces the newest stored
    // one instead of adding a second.
    view._store_flux_sample(5.0, 1.0, 2.0, 3.0);
    view._store_flux_sample(5.0 + 1e-10, 4.0, 5.0, 6.0);
    ASSERT_EQ(view.midplane_flux_samples.size(), 1u);
    EXPECT_EQ(view.midplane_flux_samples[0], (FluxSample{5.0 + 1e-10, 4.0, 5.0, 6.0}));
    // 2e-9 later is past the nanosecond tolerance, so this sample is appended.
    view._store_flux_sample(5.0 + 2e-09, 7.0, 8.0, 9.0);
    EXPECT_EQ(view.midplane_flux_samples.size(), 2u);
}

TEST_F(DemoTest, SampleThatIsNotFiniteIsNotStored) {
    Demo& view = make_demo();
    // An infinite flux, a NaN time and an infinite cumulative heat are each rejected.
    view._store_flux_sample(1.0, INF, 0.0, 0.0);
    view._store_flux_sample(std::nan(""), 0.0, 0.0, 0.0);
    view._store_flux_sample(1.0, 0.0, 0.0, -INF);
    EXPECT_TRUE(view.midplane_flux_samples.empty());
}

TEST_F(DemoTest, The2001stSampleDropsTheOldest) {
    Demo& view = make_demo();
    // Sample i has flux i, so dropping the oldest leaves fluxes 1..2000.
    for (int i = 0; i < 2001; ++i)
        view._store_flux_sample(i * 0.001, i, i, i);
    ASSERT_EQ(view.midplane_flux_samples.size(), 2000u);
    EXPECT_DOUBLE_EQ(view.midplane_flux_samples.front().flux_raw, 1.0);
    EXPECT_DOUBLE_EQ(view.midplane_flux_samples.back().flux_raw, 2000.0);
}

TEST_F(DemoTest, SampleTimeWindowIsWidenedToTheCumulativeHeatSpan) {
    Demo& view = make_demo();
    view.flux_time_window = 2.0;  // shorter than the gas's 5.0 cumulative span
    // With the window widened to 5, the samples at 0..8 keep only times 3..8, which is six
    // samples.
    for (int t = 0; t <= 8; ++t)
        view._store_flux_sample(t, 0.0, 0.0, 0.0);
    ASSERT_EQ(view.midplane_flux_samples.size(), 6u);
    EXPECT_DOUBLE_EQ(view.midplane_flux_samples.front().time, 3.0);

    // Lengthening the window does not bring dropped samples back; the sample at 9 only appends,
    // leaving times 3..9.
    view.flux_time_window = 7.0;
    view._store_flux_sample(9.0, 0.0, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(view.midplane_flux_samples.front().time, 3.0);
    EXPECT_EQ(view.midplane_flux_samples.size(), 7u);
}

TEST_F(DemoTest, EveryFrameStoresOneSampleOfTheMeter) {
    Demo& view = make_demo();
    // Each frame_of_view passes this record, now with speed 3, to draw_check.
    record["params"]["speed"] = 3.0;
    frame_of_view();
    frame_of_view();
    ASSERT_EQ(view.midplane_flux_samples.size(), 2u);
    const FluxSample& last = view.midplane_flux_samples.back();
    // The stored sample mirrors the gas's time, raw flux, averaged flux and cumulative heat as
    // they stand after the second frame.
    EXPECT_DOUBLE_EQ(last.time, view.simulation.get_elapsed_time());
    EXPECT_DOUBLE_EQ(last.flux_raw, view.simulation.get_last_midplane_flux_raw());
    EXPECT_DOUBLE_EQ(last.flux_avg, view.simulation.get_last_midplane_flux());
    EXPECT_DOUBLE_EQ(last.cumulative, view.simulation.get_cumulative_midplane_heat());
}

// --- Midplane wall ---

TEST_F(DemoTest, MidplaneWallIsDashedTwoPixelsThickInTheMiddleOfTheGas) {
    make_demo();
    // With an empty gas only the wall is drawn over the view's background, so the wall's columns
    // hold nothing else.
    place({});
    frame_of_view();
    // 1000 × 600 at (100, 100): gas area 970 wide from x = 115, wall at 115 + 485 − 1.
    const Color green = blended(MIDPLANE_WALL_COLOR, VIEW_BG);
    // Dashes run 36 rows (100..135 and 158..193) with 22-row gaps between them, a period of 58
    // rows from the view's top.
    for (int x : {599, 600}) {
        for (int y : {100, 135, 158, 193, 216}) {
            EXPECT_TRUE(near_color(at(x, y), green)) << x << "," << y << " " << at(x, y);
        }
        for (int y : {136, 157, 194, 215}) {
            EXPECT_EQ(at(x, y), VIEW_BG) << "gap at " << x << "," << y;
        }
    }
    // The columns on either side of the two-pixel wall stay background.
    EXPECT_EQ(at(598, 110), VIEW_BG);
    EXPECT_EQ(at(601, 110), VIEW_BG);
}

TEST_F(DemoTest, HorizontalMidplaneWallLiesAcrossTheGasArea) {
    Demo& view = make_demo();
    place({});
    // Assigned from a std::string: GCC 12 warns falsely (-Wrestrict) on the literal here.
    view.midplane_axis = std::string("y");
    frame_of_view();
    // The gas's plane position is read as a height, kept one radius from the top and bottom.
    const double R = view.simulation.R();
    // The wall's row is the clamped plane position measured up from the view's bottom edge, moved
    // up by half the thickness and kept inside rows 100..699.
    const double n = std::clamp(view.simulation.get_midplane_position(), R, 1.0 - R);
    const int t = 1;  // round(600 × 0.0024)
    const int y = std::clamp(100 + 600 - round_to_int(600 * n) - t / 2, 100, 699);
    const Color green = blended(MIDPLANE_WALL_COLOR, VIEW_BG);
    // Dashes of round(970 × 0.06) = 58 pixels and gaps of 35, from the gas area's left edge.
    EXPECT_TRUE(near_color(at(115, y), green)) << at(115, y);
    // Columns 115..172 are the first 58-pixel dash and 173..207 the 35-pixel gap; the next dash
    // begins at 208.
    EXPECT_TRUE(near_color(at(172, y), green)) << at(172, y);
    EXPECT_EQ(at(173, y), VIEW_BG);
    EXPECT_EQ(at(207, y), VIEW_BG);
    EXPECT_TRUE(near_color(at(208, y), green)) << at(208, y);
    // The wall is one pixel thick, so the row below it is background.
    EXPECT_EQ(at(300, y + 1), VIEW_BG);
}

// --- Automatic limits ---

TEST_F(DemoTest, AutomaticLimitsFollowTheRecentValues) {
    struct Case {
        int particles;
        std::vector<double> values;
        FluxLimits limits;
    };
    // All-zero values give limits that scale with the zoom factor: 50 particles halve the {−9, 18}
    // that 200 give. The other rows pin the limits for a rising run, a symmetric pair, and runs
    // that are all positive or all negative.
    const Case cases[] = {
        {200, std::vector<double>(30, 0.0), {-9.0, 18.0}},
        {50, std::vector<double>(30, 0.0), {-4.5, 9.0}},
        {200, {10, 20, 30, 40, 50}, {-14.0, 70.0}},
        {200, {-5, 5}, {-12.0, 12.0}},
        {200, {100, 110, 120}, {0.0, 131.0}},
        {200, {-50, -40, -30}, {-64.0, 0.0}},
    };
    Demo& view = make_demo();
    for (const Case& c : cases) {
        // The particle count is read from the view's params at each call, so one view serves every
        // row.
        view.params["r"] = c.particles;
        const FluxLimits limits = view._compute_dynamic_flux_limits(c.values);
        EXPECT_NEAR(limits.first, c.limits.first, 1e-9) << c.particles << " " << c.values[0];
        EXPECT_NEAR(limits.second, c.limits.second, 1e-9) << c.particles << " " << c.values[0];
    }
}

TEST_F(DemoTest, AutomaticLimitsFollowOnlyTheLastWindowOfValues) {
    Demo& view = make_demo();
    view.params["r"] = 200;
    std::vector<double> values(240, 0.0);
    // Only the last 240 values, the default follow window, are followed, so the older 5000 changes
    // nothing: the upper limit is the all-zero 18.
    values.insert(values.begin(), 5000.0);  // older than the followed window
    const FluxLimits limits = view._compute_dynamic_flux_limits(values);
    EXPECT_DOUBLE_EQ(limits.second, 18.0);
    // With no values the limits are the default half range, ±60.
    EXPECT_EQ(view._compute_dynamic_flux_limits({}), (FluxLimits{-60.0, 60.0}));
}

TEST_F(DemoTest, ZoomFactorComesFromTheParticleCount) {
    struct Case {
        Json r;
        double factor;
    };
    // The factors fit √(r / 200), capped at 1 with a floor of 0.35 and r truncated to a whole
    // number. So 50 gives 0.5, 72.9 gives √0.36 = 0.6, and 24 gives √0.12 ≈ 0.346, raised to 0.35.
    // A count of 0 or text gives 1.
    const Case cases[] = {{200, 1.0}, {800, 1.0},    {50, 0.5},  {24, 0.35},
                          {0, 1.0},   {"many", 1.0}, {72.9, 0.6}};
    Demo& view = make_demo();
    for (const Case& c : cases) {
        view.params["r"] = c.r;
        EXPECT_NEAR(view._flux_zoom_factor(), c.factor, 1e-12) << c.r;
    }
    view.params = Json::object();  // an empty map: the gas's own 100 particles
    // The gas's own 100 particles give √(100 / 200) = √0.5.
    EXPECT_NEAR(view._flux_zoom_factor(), std::sqrt(0.5), 1e-12);
}

// --- Graph ---

std::vector<FluxSample> ramp(int count, double dt, double raw, double avg, double cumulative) {
    // Builds count samples dt apart from time 0, all with the same raw, averaged and cumulative
    // values.
    std::vector<FluxSample> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back({i * dt, raw, avg, cumulative});
    return samples;
}

TEST_F(DemoTest, GraphDrawsNothingForTooLittleData) {
    Demo& view = make_demo();
    const std::vector<FluxSample> two = ramp(2, 0.1, 0.1, 0.1, 0.1);
    const std::vector<FluxSample> one = ramp(1, 0.1, 0.1, 0.1, 0.1);
    const std::vector<FluxSample> same_time = {{1.0, 0, 0, 0}, {1.0, 1, 1, 1}};
    Painter(app->screen).fill({255, 255, 255});
    // A rectangle one pixel high or wide, a single sample, or samples with no time span all draw
    // nothing and return no limits.
    EXPECT_FALSE(view.draw_midplane_flux_graph(app->screen, {10, 10, 200, 1}, two));
    EXPECT_FALSE(view.draw_midplane_flux_graph(app->screen, {10, 10, 1, 100}, two));
    EXPECT_FALSE(view.draw_midplane_flux_graph(app->screen, {10, 10, 200, 100}, one));
    EXPECT_FALSE(view.draw_midplane_flux_graph(app->screen, {10, 10, 200, 100}, same_time));
    // With no samples passed, the view's own history is drawn, which is still empty here.
    EXPECT_FALSE(view.draw_midplane_flux_graph(app->screen, {10, 10, 200, 100}))
        << "the view's own history is empty";
    // Sampling the column every 7 rows shows that the failed draws painted nothing.
    for (int y = 10; y < 110; y += 7)
        EXPECT_EQ(at(50, y), (Color{255, 255, 255}));
    // Two samples 0.1 apart in a full-sized rectangle are enough to draw.
    EXPECT_TRUE(view.draw_midplane_flux_graph(app->screen, {10, 10, 200, 100}, two));
}

TEST_F(DemoTest, FixedLimitsWidenToFitTheData) {
    Demo& view = make_demo();
    view._configure_flux_graph({{"flux_graph", {{"axis_limit", 60}}}});
    // 0.8 at the display scale of 100 is 80, above the fixed 60, so the upper limit moves past it
    // to 82.4 while the lower stays at −60.
    const std::vector<FluxSample> samples = ramp(10, 0.1, 0.0, 0.8, 0.0);  // 80 on display
    const auto limits = view.draw_midplane_flux_graph(app->screen, {0, 0, 300, 120}, samples);
    ASSERT_TRUE(limits);
    EXPECT_DOUBLE_EQ(limits->first, -60.0);
    EXPECT_NEAR(limits->second, 82.4, 1e-9);
}

TEST_F(DemoTest, SeriesNameIsTrimmedAndLowercasedAndUnknownNamesMeanTheAverage) {
    Demo& view = make_demo();
    // Raw 0.1, averaged 0.3 and cumulative 0.9 meter units: 10, 30 and 90 on display.
    const std::vector<FluxSample> samples = ramp(10, 0.1, 0.1, 0.3, 0.9);
    const IntRect rect{0, 0, 300, 120};
    // Each series gives its own display value, so the returned limits show which series a name
    // selected.
    const auto limits_of = [&](std::string_view series) {
        return view.draw_midplane_flux_graph(app->screen, rect, samples, {72, 104, 255},
                                             Color{0, 0, 0, 0}, series);
    };
    const auto raw = limits_of("raw");
    const auto avg = limits_of("avg");
    const auto heat = limits_of("cumulative");
    ASSERT_TRUE(raw && avg && heat);
    EXPECT_NE(raw, avg);
    EXPECT_NE(avg, heat);
    // Names are matched after trimming whitespace and lowercasing; raw_flux, flux and heat_total
    // select the raw, averaged and cumulative series, and an unknown name falls back to the
    // averaged one.
    EXPECT_EQ(limits_of(" RAW_Flux "), raw);
    EXPECT_EQ(limits_of("Flux"), avg);
    EXPECT_EQ(limits_of("\tHeat_Total\n"), heat);
    EXPECT_EQ(limits_of("temperature"), avg);
}

// Rows are counted down from the graph's top: a value v sits at h − (v − min) / (max − min) · h.
TEST_F(DemoTest, GraphDrawsGridZeroLineHighlightsAndStaircase) {
    Demo& view = make_demo();
    view._configure_flux_graph({{"flux_graph", {{"axis_limits", {-50, 50}}, {"grid_lines", 4}}}});
    // Averaged flux 0.2 (20 on display) for the first half of the window, then −0.2.
    std::vector<FluxSample> samples;
    for (int i = 0; i <= 10; ++i)
        samples.push_back({i * 0.1, 0.0, i < 5 ? 0.2 : -0.2, 0.0});
    const Color white{255, 255, 255};
    Painter(app->screen).fill(white);
    const IntRect rect{100, 100, 400, 200};
    // The last argument asks for the highlight lines, which are drawn here at the data's −20 and
    // 20.
    const auto limits = view.draw_midplane_flux_graph(app->screen, rect, samples, {72, 104, 255},
                                                      std::nullopt, "avg", true);
    ASSERT_TRUE(limits);
    // Fixed limits that already hold the data are returned unchanged.
    EXPECT_EQ(*limits, (FluxLimits{-50.0, 50.0}));

    // Four divisions of 25 are not round: the grid takes the next step of 1, 2, 5, which is 50,
    // at 50 (row 0), 0 (row 100, under the zero line) and −50 (the bottom row, 199).
    EXPECT_EQ(at(130, 100), FLUX_GRID_COLOR);
    // Rows 50 and 150 would carry grid lines at a step of 25; they stay white.
    EXPECT_EQ(at(130, 150), white);
    EXPECT_EQ(at(130, 250), white);
    EXPECT_EQ(at(130, 299), FLUX_GRID_COLOR);
    EXPECT_EQ(view.flux_axis_ticks.values, (std::vector<double>{-50.0, 0.0, 50.0}));
    // Zero line, 2 pixels at the reference size, black, at row 100.
    for (int y : {199, 200})
        EXPECT_EQ(at(130, y), (Color{0, 0, 0})) << y;
    // Rows 198 and 202 lie just outside the two-pixel zero line at rows 199..200.
    EXPECT_EQ(at(130, 198), white);
    EXPECT_EQ(at(130, 202), white);
    // Highlight lines at the data's −20 (row 140) and 20 (row 60), where the data line is not.
    const Color highlight = blended(FLUX_HIGHLIGHT_COLOR, white);
    // v = −20 sits at 200 − (−20 + 50) / 100 × 200 = 140, and the translucent highlight is blended
    // over white there.
    EXPECT_TRUE(near_color(at(100 + 100, 100 + 140), highlight)) << at(200, 240);
    EXPECT_TRUE(near_color(at(100 + 300, 100 + 60), highlight)) << at(400, 160);
    // Staircase: 20 until t = 0.5 (x = 200), then −20 to the right edge, with a vertical step.
    const Color line{72, 104, 255};
    // The data line is opaque, so these pixels equal its colour exactly.
    EXPECT_EQ(at(100 + 100, 100 + 60), line);
    EXPECT_EQ(at(100 + 300, 100 + 140), line);
    // t = 0.5 of the 0..1 span maps to x = 200 in the 400-wide graph, where the vertical step
    // joins rows 60 and 140.
    EXPECT_EQ(at(100 + 200, 100 + 100), line) << "the step down at t = 0.5";
    EXPECT_EQ(at(100 + 399, 100 + 140), line) << "the line reaches the right edge";
}

TEST_F(DemoTest, HighlightLinesAreDrawnOnlyWhenAsked) {
    Demo& view = make_demo();
    // Four grid divisions keep the grid (rows 0, 50, 100, 150) off the rows looked at.
    view._configure_flux_graph({{"flux_graph", {{"axis_limits", {-50, 50}}, {"grid_lines", 4}}}});
    const Color white{255, 255, 255};
    const Color highlight = blended(FLUX_HIGHLIGHT_COLOR, white);
    const IntRect rect{100, 100, 400, 200};
    // 0, a short peak of 30 (row 40), a dip to −30 (row 160), and back to 0.
    const std::vector<FluxSample> samples = {
        {0.0, 0, 0.0, 0}, {0.5, 0, 0.3, 0}, {0.6, 0, -0.3, 0}, {1.0, 0, 0.0, 0}};

    // The same samples are drawn without and then with highlights, each time on a freshly whitened
    // screen.
    for (const bool asked : {false, true}) {
        Painter(app->screen).fill(white);
        view.draw_midplane_flux_graph(app->screen, rect, samples, {72, 104, 255}, std::nullopt,
                                      "avg", asked);
        // At relative x 10 the data is still 0 (row 100), and at x 300 it is in the dip at row
        // 160, so only a highlight line can colour rows 160 and 40 there.
        const Color low = at(100 + 10, 100 + 160);
        const Color high = at(100 + 300, 100 + 40);
        if (asked) {
            EXPECT_TRUE(near_color(low, highlight)) << low;
            EXPECT_TRUE(near_color(high, highlight)) << high;
        } else {
            EXPECT_EQ(low, white);
            EXPECT_EQ(high, white);
        }
    }
}

TEST_F(DemoTest, GraphKeepsTheLastWindowAndLeadsItWithTheNewestOlderValue) {
    Demo& view = make_demo();
    view._configure_flux_graph(
        {{"flux_graph", {{"axis_limits", {-50, 50}}, {"time_window_seconds", 1.0}}}});
    // The window [1.0, 2.0] starts between the samples at 0.95 and 1.25.
    const std::vector<FluxSample> samples = {
        {0.0, 0, 0.4, 0}, {0.95, 0, 0.4, 0}, {1.25, 0, -0.4, 0}, {2.0, 0, -0.4, 0}};
    const Color white{255, 255, 255};
    Painter(app->screen).fill(white);
    const IntRect rect{100, 100, 400, 200};
    // The window is the last second, [1.0, 2.0]; the sample at 0.0 is dropped, while the one at
    // 0.95 supplies the value at the left edge.
    ASSERT_TRUE(view.draw_midplane_flux_graph(app->screen, rect, samples, {72, 104, 255},
                                              std::nullopt, "avg", false));
    // 40 (row 20) from the left edge to t = 1.25 (x = 100), then −40 (row 180).
    const Color line{72, 104, 255};
    // Row 20 is 40 on the −50..50 scale; t = 1.25 lies 0.25 into the one-second window, which is x
    // = 100 of 400.
    EXPECT_EQ(at(100 + 1, 100 + 20), line) << "the newest older value leads the window";
    EXPECT_EQ(at(100 + 50, 100 + 20), line);
    EXPECT_EQ(at(100 + 300, 100 + 180), line);
    // Past the step at x = 100 the line has left row 20.
    EXPECT_NE(at(100 + 300, 100 + 20), line);
}

}  // namespace
}  // namespace kelvarium::testing
