/*
 * Tests for Demo, the view that owns a gas simulation. Each case builds one through the fixture's
 * make_demo and checks one behaviour: how it cleans its start parameters, lays out walls and gas
 * in pixels, maps temperatures to colours, turns a speed value into steps per frame and a step
 * multiplier, copies changed parameters from the record, or paints a frame. Frame tests edit the
 * fixture's record, call frame_of_view and read pixels back with at, so the view's state carries
 * from one frame to the next.
 */
#include "view/demo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/numbers.h"
#include "view/demo_fixture.h"

namespace kelvarium::testing {
namespace {

// NaN and −INF must take the coldest colour and INF the hottest, as the colour cases below expect,
// instead of failing.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// --- Construction ---

TEST_F(DemoTest, ConstructionDropsLegacyKeysAndPutsTheStartSpeedInItsMap) {
    // Legacy keys are mixed with current ones; slowmo 3.0 is the only legacy value that survives,
    // moved to speed because no speed key is given.
    Json params = {{"gamma", 2.0},  {"r", 20},          {"k", 3.0},        {"m_spring", 1.0},
                   {"R", 0.5},      {"T", 400.0},       {"R_spring", 0.1}, {"radius_scale", 2.0},
                   {"slowmo", 3.0}, {"size_scale", 1.0}};
    Demo& view = make_demo(params);

    const Json expected = {{"r", 20}, {"T", 400.0}, {"size_scale", 1.0}, {"speed", 3.0}};
    EXPECT_EQ(view.params, expected);
    EXPECT_DOUBLE_EQ(view.speed_factor, 3.0);
    EXPECT_EQ(view.simulation._n_particles(), 20);
    // R is 0.01 at size_scale 1.0; the legacy R of 0.5 and radius_scale of 2.0 have no effect on
    // it.
    EXPECT_DOUBLE_EQ(view.simulation.R(), 0.01);
    // The mass is PARTICLE_MASS whatever m_spring says.
    EXPECT_DOUBLE_EQ(view.simulation.m()[0], PARTICLE_MASS);
    EXPECT_NEAR(view.simulation.T(), 400.0, 1e-6);
}

TEST_F(DemoTest, StartSpeedComesFromSpeedThenSlowmoThenOne) {
    struct Case {
        Json extra;
        double speed;
    };
    // A numeric speed beats slowmo, slowmo alone is used, neither gives 1.0, a non-numeric speed
    // also gives 1.0, and 9.0 is capped at 6.0.
    const Case cases[] = {
        {{{"speed", 2.5}, {"slowmo", 4.0}}, 2.5},
        {{{"slowmo", 4.0}}, 4.0},
        {Json::object(), 1.0},
        {{{"speed", "fast"}}, 1.0},
        {{{"speed", 9.0}}, 6.0},
    };
    make_app();
    for (const Case& c : cases) {
        Json params = {{"r", 10}, {"T", 500.0}};
        params.update(c.extra);
        Demo& view = make_demo(params);
        EXPECT_DOUBLE_EQ(view.speed_factor, c.speed) << c.extra;
        EXPECT_DOUBLE_EQ(view.params["speed"].get<double>(), c.speed) << c.extra;
        // Steps per frame are the whole part of the speed, at least one: 2.5 gives 2 and 1.0 gives
        // 1.
        EXPECT_EQ(view._speed_steps, std::max(1, int(c.speed))) << c.extra;
    }
}

// T_left 1500 and T_right 150 reach the gas unchanged; size_scale 0.05 is raised to a physical
// radius scale of 0.1, so R is 0.1 × 0.01 = 0.001.
TEST_F(DemoTest, ConstructionHandsTheGivenWallTemperaturesAndTheRadiusScaleToTheGas) {
    Json params = default_params();
    params["T_left"] = 1500.0;
    params["T_right"] = 150.0;
    params["size_scale"] = 0.05;
    Demo& view = make_demo(params);
    EXPECT_DOUBLE_EQ(view.simulation.T_left(), 1500.0);
    EXPECT_DOUBLE_EQ(view.simulation.T_right(), 150.0);
    EXPECT_DOUBLE_EQ(view.physical_radius_scale, 0.1);
    EXPECT_DOUBLE_EQ(view.simulation.R(), 0.001);
    EXPECT_EQ(view.midplane_axis, "x");
    // The midplane lies across the x axis, and the view holds the same position the gas reports.
    EXPECT_DOUBLE_EQ(view.midplane_position, view.simulation.get_midplane_position());
}

TEST_F(DemoTest, MissingConfigurationKeyIsReportedWithTheFileAndTheKey) {
    // The configuration copy loses R_size before the view is built, so building must throw.
    use_resource_copy([](Json& config) { config.erase("R_size"); });
    try {
        make_demo();
        FAIL() << "a view without R_size was built";
    } catch (const DataFileError& e) {
        // The message must name both the missing key and the file it was read from.
        EXPECT_NE(std::string(e.what()).find("R_size"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("config.json"), std::string::npos) << e.what();
    }
}

TEST_F(DemoTest, InitialParametersWithoutCountOrTemperatureAreRefused) {
    make_app();
    // The first lacks r and the second has a T that is not a number; both are refused at
    // construction.
    EXPECT_THROW(make_demo({{"T", 500.0}}), std::invalid_argument);
    EXPECT_THROW(make_demo({{"r", 10}, {"T", "warm"}}), std::invalid_argument);
}

// --- Geometry ---

TEST_F(DemoTest, ViewportWidthGivesWallThicknessGasAreaAndBoxWidth) {
    struct Case {
        Size size;
        int wall;
        int gas;
    };
    // The gas width is the viewport width less two walls, e.g. 1000 − 2·15 = 970 and 1840 − 2·28 =
    // 1784.
    const Case cases[] = {
        {{1000, 600}, 15, 970},
        {{800, 400}, 12, 776},
        {{300, 200}, 6, 288},
        {{1840, 560}, 28, 1784},
    };
    Demo& view = make_demo();
    for (const Case& c : cases) {
        // The viewport's corner stays at (40, 30), so the gas starts one wall thickness to the
        // right of x = 40.
        view.resize_viewport({40, 30}, c.size);
        EXPECT_EQ(view.wall_thickness_px, c.wall) << c.size;
        EXPECT_EQ(view.sim_width_px, c.gas) << c.size;
        EXPECT_EQ(view.sim_left_px, 40 + c.wall) << c.size;
        EXPECT_EQ(view.main, (IntRect{40, 30, c.size.width, c.size.height}));
        // Box width is measured in units of the viewport height: 970 / 600 in the first case.
        EXPECT_DOUBLE_EQ(view.simulation.get_box_width(), double(c.gas) / c.size.height);
    }
    EXPECT_EQ(view.simulation._n_particles(), 100) << "a resize keeps the particles";
}

// --- Colours ---

TEST_F(DemoTest, TemperaturesMapToWallAndParticleColours) {
    struct Case {
        double T;
        Color wall;
        Color particle;
    };
    // Walls take their colour straight from the temperature, while particles go through
    // _normalize_temperatures and particle_color, which can land one unit away, as at 500 K and
    // 1000 K. At or below 100 K and at or above 2000 K, the default range, both stay pure blue or
    // pure red.
    const Case cases[] = {
        {500.0, {79, 0, 176}, {79, 0, 175}}, {1000.0, {146, 0, 109}, {145, 0, 109}},
        {100.0, {0, 0, 255}, {0, 0, 255}},   {50.0, {0, 0, 255}, {0, 0, 255}},
        {2000.0, {255, 0, 0}, {255, 0, 0}},  {9000.0, {255, 0, 0}, {255, 0, 0}},
        {NaN, {0, 0, 255}, {0, 0, 255}},     {-INF, {0, 0, 255}, {0, 0, 255}},
        {INF, {255, 0, 0}, {255, 0, 0}},
    };
    Demo& view = make_demo();
    for (const Case& c : cases) {
        EXPECT_EQ(view._temperature_to_color(c.T), c.wall) << c.T;
        const double n = view._normalize_temperatures(std::vector<double>{c.T})[0];
        EXPECT_EQ(Demo::particle_color(n), c.particle) << c.T;
    }
    // Normalizing an empty list gives an empty list.
    EXPECT_TRUE(view._normalize_temperatures({}).empty());
}

TEST_F(DemoTest, ColourRangeIsRepairedRatherThanRefused) {
    struct Case {
        Json bounds;
        std::pair<double, double> kept;
        double scale_min;
    };
    // Equal bounds gain 1 at the top. A negative lower bound is kept, but the scale starts at 0. A
    // non-numeric lower bound or a list of three falls back to 100–2000. An infinite upper bound
    // alone becomes 2000. A numeric string is read as its number.
    const Case cases[] = {
        {Json::array({500, 500}), {500.0, 501.0}, 500.0},
        {Json::array({-100, 1000}), {-100.0, 1000.0}, 0.0},
        {Json::array({"cold", 900}), {100.0, 2000.0}, 100.0},
        {Json::array({300, "inf"}), {300.0, 2000.0}, 300.0},
        {Json::array({300, 600, 900}), {100.0, 2000.0}, 100.0},
        {Json::array({"250", 700}), {250.0, 700.0}, 250.0},
    };
    Demo& view = make_demo();
    for (const Case& c : cases) {
        view.set_wall_color_range(c.bounds);
        EXPECT_EQ(view.wall_temp_bounds, c.kept) << c.bounds;
        EXPECT_DOUBLE_EQ(view._color_scale_min, c.scale_min) << c.bounds;
    }
    view.set_wall_color_range(Json::array({-100, 1000}));
    // With bounds −100 to 1000 the scale runs from 0, so 0 K is already pure blue.
    EXPECT_EQ(view._temperature_to_color(0.0), (Color{0, 0, 255}));
    EXPECT_EQ(view._temperature_to_color(1000.0), (Color{255, 0, 0}));
}

TEST_F(DemoTest, AbsentOrEmptyRangeKeepsTheCurrentOne) {
    // The second argument of make_demo is the starting colour range.
    Demo& view = make_demo(default_params(), Json::array({200, 800}));
    EXPECT_EQ(view.wall_temp_bounds, (std::pair{200.0, 800.0}));
    // A null value and an empty array both leave the range at 200 to 800.
    view.set_wall_color_range(Json());
    EXPECT_EQ(view.wall_temp_bounds, (std::pair{200.0, 800.0}));
    view.set_wall_color_range(Json::array());
    EXPECT_EQ(view.wall_temp_bounds, (std::pair{200.0, 800.0}));
    // 800 K is the top of the kept range and so pure red.
    EXPECT_EQ(view._temperature_to_color(800.0), (Color{255, 0, 0}));
}

TEST_F(DemoTest, ConstructionIgnoresARangeThatIsNotIncreasing) {
    // A decreasing pair is replaced by the default 100 to 2000, not swapped.
    Demo& view = make_demo(default_params(), Json::array({800, 200}));
    EXPECT_EQ(view.wall_temp_bounds, (std::pair{100.0, 2000.0}));
}

TEST_F(DemoTest, WallColoursBeforeAndAfterTheFirstFrame) {
    Demo& view = make_demo();
    // Before any frame the side walls have fixed warm and cool colours and the top is white.
    EXPECT_EQ(view.get_wall_color("left"), (Color{220, 70, 40}));
    EXPECT_EQ(view.get_wall_color("right"), (Color{60, 130, 255}));
    EXPECT_EQ(view.get_wall_color("top"), (Color{255, 255, 255}));

    // After a frame the side walls take the colours of their temperatures, the same as in the
    // colour test, while the top stays white.
    record["params"]["T_left"] = 1000.0;
    record["params"]["T_right"] = "hot";  // unreadable: the gas's own 500 K colours it
    frame_of_view();
    EXPECT_EQ(view.get_wall_color("left"), (Color{146, 0, 109}));
    EXPECT_EQ(view.get_wall_color("right"), (Color{79, 0, 176}));
    EXPECT_EQ(view.get_wall_color("top"), (Color{255, 255, 255}));
}

// --- Speed ---

TEST_F(DemoTest, SpeedValueSetsStepsPerFrameAndTheStepMultiplier) {
    struct Case {
        Json raw;
        double speed;
        int steps;
        double scale;
    };
    // Each case lists the raw value, applied speed, steps and multiplier. Speed is held to 0.2..6,
    // non-numbers and null give 1, and "3" reads as 3. The multiplier is speed over steps, so 2.5
    // runs 2 steps of 1.25 and 5.5 runs 5 steps of 1.1.
    const Case cases[] = {
        {0.1, 0.2, 1, 0.2}, {0.5, 0.5, 1, 0.5},    {1.99, 1.99, 1, 1.99},
        {2.0, 2.0, 2, 1.0}, {2.5, 2.5, 2, 1.25},   {5.5, 5.5, 5, 1.1},
        {6.0, 6.0, 6, 1.0}, {7, 6.0, 6, 1.0},      {"not a number", 1.0, 1, 1.0},
        {"3", 3.0, 3, 1.0}, {Json(), 1.0, 1, 1.0},
    };
    Demo& view = make_demo();
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(view.update_speed_factor(c.raw), c.speed) << c.raw;
        EXPECT_EQ(view._speed_steps, c.steps) << c.raw;
        // The view's multiplier and the one held by the gas must agree.
        EXPECT_NEAR(view.time_scale, c.scale, 1e-12) << c.raw;
        EXPECT_NEAR(view.simulation.get_time_scale(), c.scale, 1e-12) << c.raw;
        EXPECT_DOUBLE_EQ(view.params["speed"].get<double>(), c.speed) << c.raw;
    }
}

TEST_F(DemoTest, TinySpeedChangeDoesNotCallTheGasUnlessForced) {
    Demo& view = make_demo();
    view.update_speed_factor(1.5);
    // A stand-in value in the gas shows whether the view sent a new one.
    view.simulation.set_time_scale(0.7);
    // A change of 0.00005 is below the view's threshold, so the gas keeps 0.7 while speed_factor
    // still records the new value.
    view.update_speed_factor(1.50005);
    EXPECT_DOUBLE_EQ(view.simulation.get_time_scale(), 0.7);
    EXPECT_DOUBLE_EQ(view.speed_factor, 1.50005);

    // The second argument sends the value to the gas despite the small change.
    view.update_speed_factor(1.50005, true);
    EXPECT_DOUBLE_EQ(view.simulation.get_time_scale(), 1.50005);

    view.simulation.set_time_scale(0.7);
    // A change of 0.00015 from 1.50005 is large enough to reach the gas.
    view.update_speed_factor(1.5002);
    EXPECT_DOUBLE_EQ(view.simulation.get_time_scale(), 1.5002);
}

TEST_F(DemoTest, SpeedStepFrom199To2DoublesTheStepsAndRaisesTimePerFrame) {
    Demo& view = make_demo();
    place({});
    // No particles are placed. At 1.99 a frame is one step of 1.99, at 2.0 two steps of 1.0, and
    // at 2.5 two steps of 1.25, so time per frame stays speed × TIME_STEP across the jump in step
    // count.
    const struct {
        double speed;
        double time_per_frame;
    } cases[] = {{1.99, 1.99 * TIME_STEP}, {2.0, 2.0 * TIME_STEP}, {2.5, 2.5 * TIME_STEP}};
    for (const auto& c : cases) {
        record["params"]["speed"] = c.speed;
        const double before = view.simulation.get_elapsed_time();
        frame_of_view();
        EXPECT_NEAR(view.simulation.get_elapsed_time() - before, c.time_per_frame, 1e-12);
    }
}

TEST_F(DemoTest, FrameWritesTheAppliedSpeedBackIntoTheRecord) {
    Demo& view = make_demo();
    // A speed of 40 in the record is capped at 6, and the capped value is written back.
    record["params"]["speed"] = 40.0;
    frame_of_view();
    EXPECT_DOUBLE_EQ(record["params"]["speed"].get<double>(), 6.0);
    EXPECT_EQ(view._speed_steps, 6);
    // With the key removed, the next frame writes the view's current 6.0 back into the record.
    record["params"].erase("speed");
    frame_of_view();
    EXPECT_DOUBLE_EQ(record["params"]["speed"].get<double>(), 6.0);
}

TEST_F(DemoTest, SmallerRadiusScaleIsRaisedAndFollowedByTheGas) {
    Demo& view = make_demo();
    // R is 0.01 times the radius scale: 1.7 gives 0.017.
    view.update_radius_scale(1.7);
    EXPECT_DOUBLE_EQ(view.simulation.R(), 0.017);
    // 0.02 is below the smallest scale of 0.1, so R becomes 0.001.
    view.update_radius_scale(0.02);
    EXPECT_DOUBLE_EQ(view.physical_radius_scale, 0.1);
    EXPECT_DOUBLE_EQ(view.simulation.R(), 0.001);
    // The time scale is raised in the same way, to 0.05, both in the view and in the gas.
    view.set_time_scale(0.01);
    EXPECT_DOUBLE_EQ(view.time_scale, 0.05);
    EXPECT_DOUBLE_EQ(view.simulation.get_time_scale(), 0.05);
}

// --- Parameters ---

TEST_F(DemoTest, FrameReportsOnlyTheFirstChangedParameterAndRefreshCopiesIt) {
    Demo& view = make_demo();
    // Three keys change in one frame; the T_left change of 5e-5 counts as none.
    record["params"]["size_scale"] = 1.6;
    record["params"]["tagged_count"] = 20;
    record["params"]["T_left"] = 500.00005;  // within the tolerance
    frame_of_view();
    // Only one key is reported per frame, and size_scale comes first.
    EXPECT_EQ(view.modified_par, "size_scale");

    // Refresh copies only the reported key, so tagged_count keeps its old 10.
    view._refresh_iter(record);
    EXPECT_DOUBLE_EQ(view.params["size_scale"].get<double>(), 1.6);
    EXPECT_EQ(view.params["tagged_count"], 10);

    // The next frame reports the remaining difference; once that is copied, nothing differs.
    frame_of_view();
    EXPECT_EQ(view.modified_par, "tagged_count");
    view._refresh_iter(record);
    EXPECT_EQ(view.params["tagged_count"], 20);

    frame_of_view();
    EXPECT_FALSE(view.modified_par.has_value());
}

TEST_F(DemoTest, RefreshAppliesTemperatureAndParticleCountToTheGas) {
    Demo& view = make_demo();
    record["params"]["T"] = 1200.0;
    frame_of_view();
    // Stops here if T was not reported, because the refresh below would then test nothing.
    ASSERT_EQ(view.modified_par, "T");
    view._refresh_iter(record);
    // The gas's T is checked within 60 K, the view's params exactly.
    EXPECT_NEAR(view.simulation.T(), 1200.0, 60.0);
    EXPECT_DOUBLE_EQ(view.params["T"].get<double>(), 1200.0);

    // set_params acts on the named key: r sets the count to 37 and speed goes through the speed
    // path, while size_scale leaves R at 0.013.
    view.set_params({{"r", 37}}, "r");
    EXPECT_EQ(view.simulation._n_particles(), 37);
    view.set_params({{"speed", 3.0}}, "speed");
    EXPECT_DOUBLE_EQ(view.speed_factor, 3.0);
    view.set_params({{"size_scale", 0.5}}, "size_scale");
    EXPECT_DOUBLE_EQ(view.simulation.R(), 0.013) << "keys other than T, r, speed do nothing";
}

// --- The frame ---

TEST_F(DemoTest, FrameDrawsWallsDiscMaskAndBorderAtTheirPixels) {
    // The assertions below place a 1000 × 600 viewport at (100, 100). The left wall covers
    // 100..114, the gas 115..1084, the right wall 1085..1099, and the rows 100..699. y counts up
    // from the bottom, so y = 0.5 lands on row 400.
    Demo& view = make_demo();
    // One particle a quarter of the way across, moving right at the speed of 1000 K.
    const double W = view.simulation.get_box_width();
    // Chosen so that ½·m·vx² = kB·1000.
    const double vx = std::sqrt(2.0 * kB * 1000.0 / PARTICLE_MASS);
    place({{.x = 0.25 * W, .y = 0.5, .vx = vx, .vy = 0.0, .m = PARTICLE_MASS}});
    frame_of_view();

    // Box units to pixels: 600 pixels per unit, gas area from x = 115.
    const double x_after = 0.25 * W + vx * TIME_STEP;
    // The centre pixel is the particle's position after moving vx·TIME_STEP, scaled by 600 and
    // shifted by the gas's left edge.
    const int cx = round_to_int(115 + x_after * 600.0);
    const int cy = 400;
    // 600 × 0.013 = 7.8, which rounds to 8 pixels.
    const int r_px = round_to_int(600.0 * 0.013);
    ASSERT_EQ(r_px, 8);
    // The disc shows the particle colour for 1000 K from the colour test.
    EXPECT_EQ(at(cx, cy), (Color{145, 0, 109})) << "disc centre";
    EXPECT_EQ(at(cx + r_px - 2, cy), (Color{145, 0, 109})) << "inside the disc";
    EXPECT_EQ(at(cx, cy - r_px + 2), (Color{145, 0, 109})) << "inside the disc";
    EXPECT_EQ(at(cx + r_px + 2, cy), VIEW_BG) << "outside the disc";

    EXPECT_EQ(at(100, 300), (Color{79, 0, 176})) << "left wall band";
    EXPECT_EQ(at(114, 300), (Color{79, 0, 176})) << "left wall band";
    EXPECT_EQ(at(115, 300), VIEW_BG) << "gas area";
    EXPECT_EQ(at(1085, 300), (Color{79, 0, 176})) << "right wall band";
    EXPECT_EQ(at(1099, 699), (Color{79, 0, 176})) << "right wall band";
    EXPECT_EQ(at(1084, 300), VIEW_BG) << "gas area";

    // Border pixels lie just outside the viewport, such as columns 97..99 on the left; beyond them
    // is screen colour up to a mask from x 50 to 1149.
    for (Point p : {Point{97, 300}, Point{99, 99}, Point{1100, 300}, Point{600, 702}}) {
        EXPECT_EQ(at(p.x, p.y), VIEW_BORDER) << p.x << "," << p.y;
    }
    for (Point p : {Point{50, 300}, Point{96, 300}, Point{1149, 749}, Point{600, 50}}) {
        EXPECT_EQ(at(p.x, p.y), VIEW_SCREEN) << p.x << "," << p.y;
    }
    EXPECT_EQ(at(49, 300), (Color{0, 0, 0})) << "beyond the mask nothing is drawn";
    EXPECT_EQ(at(1150, 300), (Color{0, 0, 0})) << "beyond the mask nothing is drawn";
}

TEST_F(DemoTest, DiscStickingOutOfTheViewportIsHiddenByTheMask) {
    Demo& view = make_demo();
    // Resting on the bottom edge: the lower half of the disc lies below the viewport.
    place({{.x = 0.3 * view.simulation.get_box_width(), .y = 0.0, .m = PARTICLE_MASS}});
    frame_of_view();
    const int cx = round_to_int(115 + 0.3 * view.simulation.get_box_width() * 600.0);
    // Row 699 is inside the viewport, while 700 is border and 704 is screen, so the lower half of
    // the disc is not drawn.
    EXPECT_EQ(at(cx, 699), (Color{0, 0, 255})) << "a particle at rest is cold";
    EXPECT_EQ(at(cx, 700), VIEW_BORDER);
    EXPECT_EQ(at(cx, 704), VIEW_SCREEN);
}

TEST_F(DemoTest, DrawnRadiusFollowsThePhysicalRadius) {
    Demo& view = make_demo();
    const double W = view.simulation.get_box_width();
    place({{.x = 0.3 * W, .y = 0.5, .m = PARTICLE_MASS}});
    view.update_radius_scale(0.5);  // R = 0.005: 3 pixels
    frame_of_view();
    const int cx = round_to_int(115 + 0.3 * W * 600.0);
    // cx + 2 lies inside a 3-pixel disc and cx + 5 beyond it.
    EXPECT_EQ(at(cx + 2, 400), (Color{0, 0, 255}));
    EXPECT_EQ(at(cx + 5, 400), VIEW_BG);
}

}  // namespace
}  // namespace kelvarium::testing
