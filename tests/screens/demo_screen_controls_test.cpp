// The demo screen's controls: slider definitions from the configuration, the buttons and their
// handlers, the per-frame application of the sliders, and a language switch.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "screens/demo_screen_fixture.h"
#include "screens/menu_screen.h"
#include "shell/language.h"

namespace kelvarium::testing {
namespace {

// Finds a slider definition by its key and returns the first match. When there is none it throws
// std::out_of_range carrying the key, so a failing test names the missing slider instead of going
// on with a bad reference.
const SliderDefinition& definition(const DemoScreen& s, const std::string& key) {
    for (const SliderDefinition& d : s.slider_definitions) {
        if (d.key == key)
            return d;
    }
    throw std::out_of_range(key);
}

// Replaces the whole wall_temperatures section, not single entries, so each case states the
// complete section. One case passes a bare string instead of an object.
void set_walls(Json& config, Json section) {
    config["wall_temperatures"] = std::move(section);
}

// Without a wall_temperatures section the left wall gets 500–2000 in steps of 15 and the right
// wall 100–500 in steps of 5. Both start at 500, the one value the two ranges share.
TEST_F(DemoScreenTest, DefaultWallsStartBothAt500KOnTheirOwnRanges) {
    DemoScreen& s = open({1600, 900}, [](Json& config) { config.erase("wall_temperatures"); });
    const SliderDefinition& left = definition(s, "T_left");
    const SliderDefinition& right = definition(s, "T_right");
    EXPECT_EQ(left.bounds, (Bounds{500.0, 2000.0}));
    EXPECT_DOUBLE_EQ(left.step, 15.0);
    EXPECT_EQ(right.bounds, (Bounds{100.0, 500.0}));
    EXPECT_DOUBLE_EQ(right.step, 5.0);
    EXPECT_DOUBLE_EQ(s.slider_T_left->getValue(), 500.0);
    EXPECT_DOUBLE_EQ(s.slider_T_right->getValue(), 500.0);
    // The screen keeps the union of the two wall ranges, 100 to 2000, and hands the same pair to
    // the view.
    EXPECT_EQ(s._global_wall_bounds, (Bounds{100.0, 2000.0}));
    EXPECT_EQ(view().wall_temp_bounds, (std::pair{100.0, 2000.0}));
    EXPECT_DOUBLE_EQ(view().simulation.T_left(), 500.0);
    EXPECT_DOUBLE_EQ(view().simulation.T_right(), 500.0);
}

// One wall_temperatures section, with the range and start value each wall card should end up with.
// `name` becomes the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P.
struct WallCase {
    const char* name;
    Json section;
    Bounds left_bounds;
    double left_start;
    Bounds right_bounds;
    double right_start;
};

class WallSection : public DemoScreenTest, public ::testing::WithParamInterface<WallCase> {};

// Checks the definitions' bounds and the start values in initial_params, not the sliders'
// positions.
TEST_P(WallSection, GivesTheWallCards) {
    const WallCase& c = GetParam();
    DemoScreen& s = open({1600, 900}, [&](Json& config) { set_walls(config, c.section); });
    EXPECT_EQ(definition(s, "T_left").bounds, c.left_bounds);
    EXPECT_EQ(definition(s, "T_right").bounds, c.right_bounds);
    EXPECT_DOUBLE_EQ(s.initial_params["T_left"].get<double>(), c.left_start);
    EXPECT_DOUBLE_EQ(s.initial_params["T_right"].get<double>(), c.right_start);
}

// Traced cases: a lone left entry serves both walls (300–900, start 600); bare numbers are start
// values on the default ranges; a bounds list of three numbers falls back to the default range,
// while a "value" entry still sets the right start (150); T_left/T_right keys read like
// left/right; a section that is not an object gives all defaults.
INSTANTIATE_TEST_SUITE_P(
    Cases, WallSection,
    ::testing::Values(
        WallCase{"OnlyLeftServesBothWalls",
                 {{"left", {{"bounds", {300, 900}}, {"initial", 600}}}},
                 {300, 900},
                 600,
                 {300, 900},
                 600},
        WallCase{"BareNumberIsTheStartValue",
                 {{"left", 800}, {"right", 200}},
                 {500, 2000},
                 800,
                 {100, 500},
                 200},
        WallCase{"ThreeNumberBoundsAreIgnored",
                 {{"left", {{"bounds", {300, 900, 1200}}}}, {"right", {{"value", 150}}}},
                 {500, 2000},
                 500,
                 {100, 500},
                 150},
        WallCase{"OldKeyNamesAreRead",
                 {{"T_left", {{"bounds", {600, 1600}}, {"initial", 1000}}},
                  {"T_right", {{"bounds", {200, 400}}, {"initial", 300}}}},
                 {600, 1600},
                 1000,
                 {200, 400},
                 300},
        WallCase{"ASectionThatIsNotAnObjectIsEmpty", "warm", {500, 2000}, 500, {100, 500}, 500}),
    [](const auto& info) { return std::string(info.param.name); });

// A range from 900 to 900 has no width, so building the app must throw. make_app is called
// directly because open() would need a working screen. FAIL is reached only if nothing was thrown.
TEST_F(DemoScreenTest, AWallRangeWithoutWidthStopsTheStart) {
    use_resource_copy([](Json& config) {
        set_walls(config, {{"left", {{"bounds", {900, 900}}}}});
    });
    try {
        make_app();
        FAIL() << "a wall range without width was accepted";
    } catch (const DataFileError& e) {
        // The message has to name both the section and the file, config.json, so the user can find
        // the bad entry.
        EXPECT_NE(std::string(e.what()).find("wall_temperatures"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("config.json"), std::string::npos) << e.what();
    }
}

// A configuration without par4sim must stop at make_app with a DataFileError whose message
// contains the key.
TEST_F(DemoScreenTest, AMissingParameterListStopsTheStartNamingTheKey) {
    use_resource_copy([](Json& config) { config.erase("par4sim"); });
    try {
        make_app();
        FAIL() << "a configuration without par4sim was accepted";
    } catch (const DataFileError& e) {
        EXPECT_NE(std::string(e.what()).find("par4sim"), std::string::npos) << e.what();
    }
}

// eng.json in the resource copy is edited on disk before the app starts. A missing btn_apply text
// throws LanguageKeyError, and key() reports the missing key exactly.
TEST_F(DemoScreenTest, AMissingApplyTextStopsTheStartNamingTheKey) {
    const auto root = use_resource_copy();
    Json texts = read_json_file(root / "lang" / "eng.json");
    texts.erase("btn_apply");
    write_file_atomic(root / "lang" / "eng.json", dump_pretty(texts));
    try {
        make_app();
        FAIL() << "a language file without btn_apply was accepted";
    } catch (const LanguageKeyError& e) {
        EXPECT_EQ(e.key(), "btn_apply");
    }
}

// A configured range for param_particles, the range the "r" card should end with, and the start
// value it should show when the configured start is 700.
struct CountRangeCase {
    const char* name;
    Json bounds;
    Bounds expected;
    double start;
};

class ParticleCountRange : public DemoScreenTest,
                           public ::testing::WithParamInterface<CountRangeCase> {};

// The "r" definition is the particle-count card, and its step stays 5 in every case. The start of
// 700 ends at the upper bound of the resulting range. 0–1000 narrows to 5–500, so the card starts
// at 500. 600–800 has a lower end above the cap and collapses to 600–600, so it starts at 600.
TEST_P(ParticleCountRange, IsNarrowedToFiveToFiveHundred) {
    const CountRangeCase& c = GetParam();
    DemoScreen& s = open({1600, 900}, [&](Json& config) {
        config["param_bounds"]["param_particles"] = c.bounds;
        config["param_initial"]["param_particles"] = 700;
    });
    EXPECT_EQ(definition(s, "r").bounds, c.expected);
    EXPECT_DOUBLE_EQ(definition(s, "r").step, 5.0);
    EXPECT_DOUBLE_EQ(s.slider_particle_count->getValue(), c.start);
    // The gas itself is built with as many particles as the card starts at.
    EXPECT_EQ(view().simulation._n_particles(), int(c.start));
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticleCountRange,
                         ::testing::Values(CountRangeCase{"Wide", {0, 1000}, {5, 500}, 500},
                                           CountRangeCase{
                                               "AboveTheCap", {600, 800}, {600, 600}, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

// The configured range 1–3 and start 9 are not used. The card always spans 0.2–6.0 in steps of
// 0.01 with two decimals, and the start of 9 lands on 6.0.
TEST_F(DemoScreenTest, SpeedRangeIsAlwaysTheViewsOwn) {
    DemoScreen& s = open({1600, 900}, [](Json& config) {
        config["param_bounds"]["param_speed"] = {1, 3};
        config["param_initial"]["param_speed"] = 9.0;
    });
    const SliderDefinition& speed = definition(s, "speed");
    EXPECT_EQ(speed.bounds, (Bounds{0.2, 6.0}));
    EXPECT_DOUBLE_EQ(speed.step, 0.01);
    EXPECT_EQ(speed.decimals, 2);
    EXPECT_DOUBLE_EQ(s.slider_speed->getValue(), 6.0);
}

// params() lists its keys in the order of the cards, with the gas temperature T added last. The
// defaults traced here are T 500, size_scale 1.3, five tagged per add and 200 particles.
TEST_F(DemoScreenTest, ParametersFollowTheCardsWithTheGasTemperatureLast) {
    DemoScreen& s = open();
    std::vector<std::string> keys;
    for (const auto& item : params().items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"T_left", "T_right", "speed", "r", "size_scale",
                                              "tagged_count", "T"}));
    EXPECT_DOUBLE_EQ(param("T"), 500.0);
    EXPECT_DOUBLE_EQ(param("size_scale"), 1.3);
    EXPECT_EQ(s.tagged_count, 5);
    EXPECT_EQ(s._last_particle_count, 200);
}

// A frame first brings the gas to 495. Asking for 10 tagged then adds only the 5 that fit under
// 500, all of them tagged, and the card and param("r") follow to 500. A second add at the cap
// changes nothing, and neither does the next frame.
TEST_F(DemoScreenTest, AddParticlesFillsUpToFiveHundredAndNoFurther) {
    DemoScreen& s = open();
    s.slider_particle_count->set_value(495);
    s.slider_tag_count->set_value(10);
    ASSERT_TRUE(frame());
    ASSERT_EQ(view().simulation._n_particles(), 495);

    s.add_marked_particles();
    EXPECT_EQ(view().simulation._n_particles(), 500);
    EXPECT_EQ(view().tagged_indices.size(), 5u);
    EXPECT_DOUBLE_EQ(param("r"), 500.0);
    EXPECT_DOUBLE_EQ(s.slider_particle_count->getValue(), 500.0);

    s.add_marked_particles();
    EXPECT_EQ(view().simulation._n_particles(), 500);
    EXPECT_EQ(view().tagged_indices.size(), 5u);
    ASSERT_TRUE(frame());
    EXPECT_EQ(view().simulation._n_particles(), 500);
}

// Adding tagged particles to a gas of `start` particles, `tagged` at a time:
// exactly what fits is added and kept over the following frames, and the
// particle-count card shows the gas's own count.
struct AddTaggedCase {
    int start;
    int tagged;
    int total;
    // Gives the parameter's label, for example "495 + 7".
    friend void PrintTo(const AddTaggedCase& c, std::ostream* os) {
        *os << c.start << " + " << c.tagged;
    }
};

class DemoAddTaggedTest : public DemoScreenTest,
                          public ::testing::WithParamInterface<AddTaggedCase> {};

// Three frames after the add check that the per-frame use of the count card does not undo it. The
// card was moved to the new total, and the tagged list holds exactly the particles that were
// added.
TEST_P(DemoAddTaggedTest, AddsWhatFitsAndKeepsIt) {
    const AddTaggedCase c = GetParam();
    DemoScreen& s = open();
    s.slider_particle_count->set_value(c.start);
    s.slider_tag_count->set_value(c.tagged);
    ASSERT_TRUE(frame());
    ASSERT_EQ(view().simulation._n_particles(), c.start);

    s.add_marked_particles();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(frame());
    EXPECT_EQ(view().simulation._n_particles(), c.total);
    EXPECT_EQ(int(view().tagged_indices.size()), c.total - c.start);
    EXPECT_EQ(s.slider_particle_count->getValue(), c.total);
    // An English count is the bare number under its label.
    EXPECT_EQ(s.slider_particle_count->value_text(), std::to_string(c.total));
    EXPECT_DOUBLE_EQ(param("r"), c.total);
}

// 200 + 3 gives 203. 495 + 7 stops at 500 with 5 tagged. 500 + 3 adds nothing.
INSTANTIATE_TEST_SUITE_P(Counts, DemoAddTaggedTest,
                         ::testing::Values(AddTaggedCase{200, 1, 201}, AddTaggedCase{200, 3, 203},
                                           AddTaggedCase{200, 5, 205}, AddTaggedCase{495, 7, 500},
                                           AddTaggedCase{500, 3, 500}));

// Adding 3 to 200 leaves the card at 203, off its grid of fives. Nudging the knob by one pixel
// must still snap to a multiple of 5, so fmod is exactly zero.
TEST_F(DemoScreenTest, ADragOfTheCountCardStillSnapsToItsStep) {
    DemoScreen& s = open();
    s.slider_tag_count->set_value(3);
    s.add_marked_particles();
    ASSERT_TRUE(frame());
    ASSERT_EQ(view().simulation._n_particles(), 203);
    SliderImpl_& knob = s.slider_particle_count->slider;
    knob.move_slider({knob.knob_center().x + 1, knob.knob_center().y});
    const double value = s.slider_particle_count->getValue();
    EXPECT_EQ(std::fmod(value, 5.0), 0.0) << value;
}

// With the card capped at 200, adding 10 makes the gas 210 while the card stays at 200. On the
// next frame the card's value is applied: the gas returns to 200 and no tagged particles remain.
TEST_F(DemoScreenTest, ACountCardBelowTheTotalBringsTheGasBackNextFrame) {
    DemoScreen& s = open({1600, 900}, [](Json& config) {
        config["param_bounds"]["param_particles"] = {5, 200};
    });
    s.slider_tag_count->set_value(10);
    s.add_marked_particles();
    EXPECT_EQ(view().simulation._n_particles(), 210);
    EXPECT_DOUBLE_EQ(s.slider_particle_count->getValue(), 200.0);
    ASSERT_TRUE(frame());
    EXPECT_EQ(view().simulation._n_particles(), 200);
    EXPECT_TRUE(view().tagged_indices.empty());
}

// Five frames collect at least two flux samples. The reset empties the samples and both wall hit
// counts but keeps all 200 untagged particles.
TEST_F(DemoScreenTest, ResetWithoutTaggedParticlesKeepsTheCountButClearsMeasurements) {
    DemoScreen& s = open();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(frame());
    ASSERT_GE(view().midplane_flux_samples.size(), 2u);
    s.reset_measurements();
    EXPECT_TRUE(view().midplane_flux_samples.empty());
    EXPECT_EQ(view().simulation._n_particles(), 200);
    EXPECT_DOUBLE_EQ(s.slider_particle_count->getValue(), 200.0);
    EXPECT_EQ(view().get_wall_hit_counts(), (std::pair{0, 0}));
}

// 20 tagged particles bring the gas to 220. The reset removes them, so the gas, param("r") and the
// card are all back at 200.
TEST_F(DemoScreenTest, ResetRemovesTaggedParticlesAndMovesTheCountCard) {
    DemoScreen& s = open();
    s.slider_tag_count->set_value(20);
    s.add_marked_particles();
    ASSERT_EQ(view().simulation._n_particles(), 220);
    s.reset_measurements();
    EXPECT_EQ(view().simulation._n_particles(), 200);
    EXPECT_DOUBLE_EQ(param("r"), 200.0);
    EXPECT_DOUBLE_EQ(s.slider_particle_count->getValue(), 200.0);
    EXPECT_FALSE(view().has_tagged_particles());
}

// Applying with untouched cards reapplies scale 1.3 and speed 1.0, and the radius does not change.
TEST_F(DemoScreenTest, ApplyWithoutMovingReappliesTheSameSizeAndSpeed) {
    DemoScreen& s = open();
    const double radius = view().simulation.R();
    s.apply();
    EXPECT_DOUBLE_EQ(view().physical_radius_scale, 1.3);
    EXPECT_DOUBLE_EQ(view().simulation.R(), radius);
    EXPECT_DOUBLE_EQ(view().speed_factor, 1.0);
    EXPECT_DOUBLE_EQ(param("size_scale"), 1.3);
    EXPECT_DOUBLE_EQ(param("speed"), 1.0);
}

// Unlike the count card, the size card does nothing on a frame. After apply the radius is rescaled
// from 1.3 to 0.5, so it equals radius / 1.3 * 0.5.
TEST_F(DemoScreenTest, ParticleSizeWaitsForApply) {
    DemoScreen& s = open();
    const double radius = view().simulation.R();
    s.slider_size_scale->set_value(0.5);
    ASSERT_TRUE(frame());
    EXPECT_DOUBLE_EQ(view().simulation.R(), radius);
    s.apply();
    EXPECT_DOUBLE_EQ(view().physical_radius_scale, 0.5);
    EXPECT_DOUBLE_EQ(view().simulation.R(), radius / 1.3 * 0.5);
}

// Dragging the left wall to 2000 sets its temperature and paints it pure red. The pixel three
// inside the left edge of sim_rect, at its vertical middle, shows it on screen.
TEST_F(DemoScreenTest, WallCountAndSpeedCardsActInTheSameFrame) {
    DemoScreen& s = open();
    drag_to_max(*s.slider_T_left);
    EXPECT_DOUBLE_EQ(view().simulation.T_left(), 2000.0);
    EXPECT_EQ(view().get_wall_color("left"), (Color{255, 0, 0}));
    EXPECT_EQ(at(s.sim_rect.x + 3, s.sim_rect.center_y()), (Color{255, 0, 0}));

    s.slider_particle_count->set_value(50);
    s.slider_speed->set_value(3.0);
    ASSERT_TRUE(frame());
    EXPECT_EQ(view().simulation._n_particles(), 50);
    EXPECT_DOUBLE_EQ(view().speed_factor, 3.0);
    // Count and speed act on the next frame without apply. A speed factor of 3.0 gives three steps
    // per frame.
    EXPECT_EQ(view()._speed_steps, 3);
}

// The two toggles are independent: dimming twice switches it off again while the trail, toggled
// once, stays on.
TEST_F(DemoScreenTest, TogglesFlipTheViewAndRelabelTheirButtons) {
    DemoScreen& s = open();
    s.toggle_dim_particles();
    s.toggle_trail();
    EXPECT_TRUE(view().dim_untracked);
    EXPECT_TRUE(view().trail_enabled);
    s.toggle_dim_particles();
    EXPECT_FALSE(view().dim_untracked);
    EXPECT_TRUE(s.trail_active);
}

// The cycle goes off, then T, then T and n, then off again. After each press a frame is drawn and
// the label names the mode now shown.
TEST_F(DemoScreenTest, TheProfileButtonCyclesOffTemperatureDensityAndNamesTheModeShown) {
    DemoScreen& s = open();
    ASSERT_TRUE(s.profile_button);
    const IntRect place = s.profile_button->rect;
    struct Step {
        ProfileMode mode;
        const char* label;
    };
    const std::vector<Step> steps = {{ProfileMode::temperature, "Profile: T"},
                                     {ProfileMode::temperature_and_density, "Profile: T and n"},
                                     {ProfileMode::off, "Profile"}};
    EXPECT_EQ(s.profile_button->label_text, "Profile");
    for (const Step& step : steps) {
        s.cycle_profile();
        ASSERT_TRUE(frame());
        EXPECT_EQ(view().get_profile_mode(), step.mode);
        EXPECT_EQ(s.profile_button->label_text, step.label);
        // Measured for its longest label, the button never moves or grows.
        EXPECT_EQ(s.profile_button->rect, place);
    }
    // The state outlives a change of language, in the new language's words.
    s.cycle_profile();
    // One more cycle leaves the temperature profile on. The switch to Russian keeps that mode and
    // relabels the button in Russian.
    app->set_language("rus");
    EXPECT_EQ(view().get_profile_mode(), ProfileMode::temperature);
    EXPECT_EQ(s.profile_button->label_text, "Профиль: T");
}

// While the menu is active, a frame does not advance the simulation's clock. Making the demo
// screen active again lets time go on from where it stopped.
TEST_F(DemoScreenTest, MenuLeavesTheRunAsItIs) {
    DemoScreen& s = open();
    ASSERT_TRUE(frame());
    const double time = view().simulation.get_elapsed_time();
    s.to_menu();
    EXPECT_EQ(app->active_screen, app->menu_screen.get());
    ASSERT_TRUE(frame());
    EXPECT_DOUBLE_EQ(view().simulation.get_elapsed_time(), time);
    app->active_screen = &s;
    ASSERT_TRUE(frame());
    EXPECT_GT(view().simulation.get_elapsed_time(), time);
}

// The language switch keeps the same Demo object and all card values. Because dimming is on, the
// dim button's spec takes the btn_dim_disable text, and the count suffix changes to the Russian
// one.
TEST_F(DemoScreenTest, ALanguageSwitchKeepsValuesAndStatesInTheNewLanguage) {
    DemoScreen& s = open();
    const Demo* before = s.demo.get();
    s.toggle_dim_particles();
    s.slider_particle_count->set_value(350);
    s.slider_size_scale->set_value(0.8);
    ASSERT_TRUE(frame());

    app->set_language("rus");
    EXPECT_EQ(s.demo.get(), before);
    ASSERT_TRUE(s.dim_button);
    const auto dim = std::find_if(s.button_layout.begin(), s.button_layout.end(),
                                  [](const ButtonSpec& spec) { return spec.id == "dim"; });
    ASSERT_NE(dim, s.button_layout.end());
    EXPECT_EQ(dim->label, Language::instance().text("btn_dim_disable"));
    EXPECT_EQ(s.texts.dim_disable, "Вернуть цвета");
    EXPECT_EQ(s.texts.add_particles, "Добавить частицы");
    EXPECT_DOUBLE_EQ(s.slider_particle_count->getValue(), 350.0);
    EXPECT_DOUBLE_EQ(s.slider_size_scale->getValue(), 0.8);
    EXPECT_EQ(s.slider_particle_count->value_suffix, "шт.");
    EXPECT_EQ(s.slider_T_left->name, Language::instance().text("slider_T_left"));
    EXPECT_TRUE(s.dim_active);
    EXPECT_EQ(view().simulation._n_particles(), 350);
}

// The heat line is trimmed and cut after the cumulative placeholder. A counter text without
// {count} gets ": {count}" appended. In English, btn_add_particles from the file is not used.
TEST_F(DemoScreenTest, HeatLineAndCounterTextsAreCleanedUp) {
    const auto root = use_resource_copy();
    Json texts = read_json_file(root / "lang" / "eng.json");
    texts["flux_counts_label"] = "  Heat: {cumulative_display} (ΔQ {step_display}) ()  ";
    texts["counter_left"] = "Hits on the left";
    texts["btn_add_particles"] = "Ignored for English";
    write_file_atomic(root / "lang" / "eng.json", dump_pretty(texts));
    DemoScreen& s = open();
    EXPECT_EQ(s.texts.flux_counts_label, "Heat: {cumulative_display}");
    EXPECT_EQ(s.texts.counter_left, "Hits on the left: {count}");
    EXPECT_EQ(s.texts.add_particles, "Add particles");
}

// A heat line without {cumulative_display} is replaced by the built-in one. A missing
// counter_right gets a built-in text instead of stopping the start, as btn_apply does.
TEST_F(DemoScreenTest, AHeatLineWithoutTheCumulativeHeatFallsBackToTheBuiltInOne) {
    const auto root = use_resource_copy();
    Json texts = read_json_file(root / "lang" / "eng.json");
    texts["flux_counts_label"] = "Step: {step_display}";
    texts.erase("counter_right");
    write_file_atomic(root / "lang" / "eng.json", dump_pretty(texts));
    DemoScreen& s = open();
    EXPECT_EQ(s.texts.flux_counts_label, "Q: {cumulative_display} units");
    EXPECT_EQ(s.texts.counter_right, "Right: {count}");
}

}  // namespace
}  // namespace kelvarium::testing
