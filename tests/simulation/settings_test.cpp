/*
 * Checks how the settings readers turn a parsed JSON configuration into the wall temperatures and
 * wall model, the midplane heat-flux settings and the integrator choice, and how the configuration
 * file is found. The parameterised cases feed JSON text, or no configuration at all, straight to
 * the uncached loaders and compare every field they return. The file tests write config.json into
 * temporary directories and read it through a primary path with a working-directory fallback. The
 * cached reader is checked in a separate death-test process, so its cache starts empty and its
 * change of working directory and resource root stays out of the other tests.
 */
#include "simulation/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>

#include "shell/paths.h"
#include "simulation/simulation.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

using testing::TempDir;

// The stream is a temporary, so it is flushed and closed at the end of this statement and the file
// is complete before the next line reads it; the default open mode truncates, so a second call
// replaces the old text.
void write_file(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

// One JSON input and the wall settings expected from it; the model defaults to maxwell, so only
// the cases about the model name one.
struct WallCase {
    const char* name;
    const char* config;  // nullptr: no configuration at all
    double T_left;
    double T_right;
    WallModel model = WallModel::maxwell;
};

// GoogleTest prints a parameter through this overload, so a failing case shows its name instead of
// raw bytes.
void PrintTo(const WallCase& c, std::ostream* os) {
    *os << c.name;
}

class ThermalWallSettings : public ::testing::TestWithParam<WallCase> {};

TEST_P(ThermalWallSettings, ReadsBothWalls) {
    const WallCase& c = GetParam();
    // A null config pointer becomes an absent configuration, which is a different input from an
    // empty JSON object.
    const std::optional<Json> config =
        c.config ? std::optional<Json>(Json::parse(c.config)) : std::nullopt;
    // The loader gets its configuration passed in, so these cases read no file and leave any cache
    // alone.
    const ThermalWallConfig walls = _load_thermal_wall_config(config);
    EXPECT_EQ(walls.T_left, c.T_left);
    EXPECT_EQ(walls.T_right, c.T_right);
    EXPECT_EQ(walls.model, c.model);
}

// The rules the cases pin down: no configuration, no section or a section that is not an object
// gives 500 K on both walls; a lone left value is copied to the right; "T_left" and an object's
// "initial" or "value" are accepted, and text is trimmed and parsed; a present "left", even null,
// shadows "T_left"; a null right falls back to the left; text that does not parse, booleans,
// arrays and "inf" are rejected; the model name is trimmed and matched in any letter case, and
// anything else gives maxwell.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThermalWallSettings,
    ::testing::Values(
        WallCase{"NoConfig", nullptr, 500.0, 500.0},
        WallCase{"NoSection", R"({"FPS": 60})", 500.0, 500.0},
        WallCase{"SectionNotObject", R"({"wall_temperatures": [800, 300]})", 500.0, 500.0},
        WallCase{"LeftOnlyCopiesToRight", R"({"wall_temperatures": {"left": 800}})", 800.0, 800.0},
        WallCase{"InitialAndText",
                 R"({"wall_temperatures": {"T_left": {"initial": 900, "bounds": [500, 2000]},
                                            "right": "300"}})",
                 900.0, 300.0},
        WallCase{"ValueMember", R"({"wall_temperatures": {"left": {"value": " 750 "}}})", 750.0,
                 750.0},
        WallCase{"ObjectWithoutValue", R"({"wall_temperatures": {"left": {"bounds": [1, 2]}}})",
                 500.0, 500.0},
        WallCase{"PresentNullLeftWins", R"({"wall_temperatures": {"left": null, "T_left": 700}})",
                 500.0, 500.0},
        WallCase{"NullRightUsesLeft", R"({"wall_temperatures": {"left": 650, "right": null}})",
                 650.0, 650.0},
        WallCase{"UnreadableValues", R"({"wall_temperatures": {"left": "hot", "right": [300]}})",
                 500.0, 500.0},
        WallCase{"BooleanIsNotATemperature", R"({"wall_temperatures": {"left": true}})", 500.0,
                 500.0},
        WallCase{"InfinityIsNotATemperature", R"({"wall_temperatures": {"left": "inf"}})", 500.0,
                 500.0},
        WallCase{"ShippedShape",
                 R"({"wall_temperatures": {"left": {"initial": 500.0, "bounds": [500.0, 2000.0]},
                                            "right": {"initial": 100.0, "bounds": [100.0, 500.0]},
                                            "model": "maxwell"}})",
                 500.0, 100.0},
        WallCase{"FixedSpeedModel",
                 R"({"wall_temperatures": {"left": 800, "model": "fixed_speed"}})", 800.0, 800.0,
                 WallModel::fixed_speed},
        WallCase{"ModelInAnyLetterCase", R"({"wall_temperatures": {"model": " Fixed_Speed "}})",
                 500.0, 500.0, WallModel::fixed_speed},
        WallCase{"UnknownModelIsMaxwell", R"({"wall_temperatures": {"model": "specular"}})", 500.0,
                 500.0},
        WallCase{"ModelThatIsNoTextIsMaxwell", R"({"wall_temperatures": {"model": 1}})", 500.0,
                 500.0}),
    [](const auto& info) { return std::string(info.param.name); });

// One JSON input and the complete heat-flux configuration expected from it.
struct FluxCase {
    const char* name;
    const char* config;
    HeatFluxConfig expected;
};

// Builds the expected value by aggregate initialisation, so the order of these arguments has to
// follow the member order of HeatFluxConfig.
HeatFluxConfig flux(std::string axis, double position, std::optional<double> area,
                    bool area_provided, double window, std::optional<std::string> csv_path,
                    double interval) {
    return HeatFluxConfig{std::move(axis),     position, area, area_provided, window,
                          std::move(csv_path), interval};
}

void PrintTo(const FluxCase& c, std::ostream* os) {
    *os << c.name;
}

class HeatFluxSettings : public ::testing::TestWithParam<FluxCase> {};

TEST_P(HeatFluxSettings, ReadsTheMidplaneSection) {
    const FluxCase& c = GetParam();
    const std::optional<Json> config =
        c.config ? std::optional<Json>(Json::parse(c.config)) : std::nullopt;
    // Each field is compared on its own line below, so a failure names the field that differs.
    const HeatFluxConfig got = _load_heat_flux_config(config);
    EXPECT_EQ(got.axis, c.expected.axis);
    EXPECT_EQ(got.position, c.expected.position);
    EXPECT_EQ(got.area, c.expected.area);
    EXPECT_EQ(got.area_provided, c.expected.area_provided);
    EXPECT_EQ(got.average_window, c.expected.average_window);
    EXPECT_EQ(got.csv_path, c.expected.csv_path);
    EXPECT_EQ(got.csv_interval, c.expected.csv_interval);
}

// What the loader returns when there is nothing usable: axis x at 0.5, no area and none provided,
// no averaging window, no CSV path and no interval.
const HeatFluxConfig DEFAULTS = flux("x", 0.5, std::nullopt, false, 0.0, std::nullopt, 0.0);

// The cases show: an empty or zero "midplane" falls back to "heat_flux", but any other value that
// is not an object gives the defaults; the axis is lower-cased, and an unknown axis or a position
// that does not parse keeps its default; any "area" or "thickness" key sets area_provided, even
// when its value is null or unreadable; the area is raised to at least 1e-12; "average_window"
// wins over "window"; negative or unreadable windows and intervals become 0; a blank or null CSV
// path means none; a path is trimmed but not expanded.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeatFluxSettings,
    ::testing::Values(
        FluxCase{"NoConfig", nullptr, DEFAULTS}, FluxCase{"NoSection", R"({"FPS": 60})", DEFAULTS},
        FluxCase{"EmptyMidplaneFallsToHeatFlux",
                 R"({"midplane": {}, "heat_flux": {"axis": "Y", "window": 0.5}})",
                 flux("y", 0.5, std::nullopt, false, 0.5, std::nullopt, 0.0)},
        FluxCase{"ZeroMidplaneFallsToHeatFlux",
                 R"({"midplane": 0, "heat_flux": {"position": 0.25}})",
                 flux("x", 0.25, std::nullopt, false, 0.0, std::nullopt, 0.0)},
        FluxCase{"NonObjectSectionIsEmpty", R"({"midplane": "y", "heat_flux": {"position": 0.25}})",
                 DEFAULTS},
        FluxCase{"UnreadableThicknessStillLocksArea", R"({"midplane": {"thickness": "abc"}})",
                 flux("x", 0.5, std::nullopt, true, 0.0, std::nullopt, 0.0)},
        FluxCase{"NullAreaStillLocksArea", R"({"midplane": {"area": null, "thickness": 2}})",
                 flux("x", 0.5, std::nullopt, true, 0.0, std::nullopt, 0.0)},
        FluxCase{"AreaRaisedToMinimum", R"({"midplane": {"area": -3}})",
                 flux("x", 0.5, 1e-12, true, 0.0, std::nullopt, 0.0)},
        FluxCase{"ThicknessAsText", R"({"midplane": {"thickness": " 0.75 "}})",
                 flux("x", 0.5, 0.75, true, 0.0, std::nullopt, 0.0)},
        FluxCase{"UnknownAxisAndBadPosition", R"({"midplane": {"axis": "z", "position": "mid"}})",
                 DEFAULTS},
        FluxCase{"AxisNotText", R"({"midplane": {"axis": 1, "position": "0.3"}})",
                 flux("x", 0.3, std::nullopt, false, 0.0, std::nullopt, 0.0)},
        FluxCase{"AverageWindowWinsOverWindow",
                 R"({"midplane": {"average_window": 0.2, "window": 0.7}})",
                 flux("x", 0.5, std::nullopt, false, 0.2, std::nullopt, 0.0)},
        FluxCase{"NegativeWindowAndInterval",
                 R"({"midplane": {"average_window": -1, "csv_interval": -0.5}})", DEFAULTS},
        FluxCase{"UnreadableWindowAndInterval",
                 R"({"midplane": {"average_window": "wide", "csv_interval": [1]}})", DEFAULTS},
        FluxCase{"BlankCsvPath", R"({"midplane": {"csv_path": "   "}})", DEFAULTS},
        FluxCase{"NullCsvPath", R"({"midplane": {"csv_path": null}})", DEFAULTS},
        FluxCase{"CsvPathTrimmed",
                 R"({"midplane": {"csv_path": "  ~/flux.csv\n", "csv_interval": "0.1"}})",
                 flux("x", 0.5, std::nullopt, false, 0.0, "~/flux.csv", 0.1)},
        FluxCase{"ShippedShape",
                 R"({"midplane": {"axis": "x", "position": 0.5, "average_window": 0.05,
                                  "csv_path": "", "csv_interval": 0.0}})",
                 flux("x", 0.5, std::nullopt, false, 0.05, std::nullopt, 0.0)}),
    [](const auto& info) { return std::string(info.param.name); });

// "fixed_step" in any letter case, with "-" or "_", chooses the fixed step; anything else, or
// nothing, the exact integrator.
TEST(IntegratorSetting, ReadsTheTopLevelKey) {
    // Each JSON text is paired with the integrator it must select.
    const std::pair<const char*, Integrator> cases[] = {
        {R"({})", Integrator::event_driven},
        {R"({"integrator": "event_driven"})", Integrator::event_driven},
        {R"({"integrator": " Event-Driven "})", Integrator::event_driven},
        {R"({"integrator": "fixed_step"})", Integrator::fixed_step},
        {R"({"integrator": "Fixed-Step"})", Integrator::fixed_step},
        {R"({"integrator": "verlet"})", Integrator::event_driven},
        {R"({"integrator": 1})", Integrator::event_driven}};
    // The JSON text is streamed into the failure message, so a failing case names its input.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(_load_integrator_config(Json::parse(text)), expected) << text;
    // With no configuration at all the loader picks the event-driven integrator.
    EXPECT_EQ(_load_integrator_config(std::nullopt), Integrator::event_driven);
}

// The shipped configuration asks for the exact gas, and a gas built without naming an
// integrator (as the demo builds its gas) is the exact one.
TEST(IntegratorSetting, TheProgramsGasIsEventDriven) {
    // The fallback directory does not exist, so only the shipped file at the program's
    // configuration path can satisfy this.
    const std::optional<Json> shipped = _read_app_config_file(_app_config_path(), "/nonexistent");
    ASSERT_TRUE(shipped);
    EXPECT_EQ((*shipped)["integrator"], "event_driven");
    // The cached reader has to agree with the shipped file.
    EXPECT_EQ(integrator_cfg(), Integrator::event_driven);
    // Built without an integrator argument.
    const Simulation gas({.R = 0.01, .particles_cnt = 3, .T = 500.0, .m = 2e-05});
    EXPECT_EQ(gas.integrator(), Integrator::event_driven);
}

TEST(AppConfigFile, ReadsThePrimaryFile) {
    TempDir dir("settings");
    write_file(dir / "config.json", R"({"midplane": {"position": 0.4}})");
    // The fallback directory does not exist, so the result can only have come from the primary
    // file.
    const std::optional<Json> config = _read_app_config_file(dir / "config.json", dir / "nowhere");
    ASSERT_TRUE(config);
    EXPECT_EQ((*config)["midplane"]["position"], 0.4);
}

TEST(AppConfigFile, FallsBackToTheWorkingDirectory) {
    TempDir resources("resources");
    TempDir cwd("cwd");
    write_file(cwd / "config.json", R"({"from": "cwd"})");
    // The resources directory is empty, so the text must come from config.json in the working
    // directory.
    const std::optional<Json> config = _read_app_config_file(resources / "config.json", cwd.path());
    ASSERT_TRUE(config);
    EXPECT_EQ((*config)["from"], "cwd");
}

TEST(AppConfigFile, AbsentWhenMissingMalformedOrNotAnObject) {
    TempDir dir("settings");
    // No file in either place gives no configuration.
    EXPECT_FALSE(_read_app_config_file(dir / "config.json", dir.path()));
    // A truncated document does not parse, so the reader returns nothing.
    write_file(dir / "config.json", "{\"midplane\": ");
    EXPECT_FALSE(_read_app_config_file(dir / "config.json", dir.path()));
    // Valid JSON whose top level is an array is still rejected.
    write_file(dir / "config.json", "[1, 2, 3]");
    EXPECT_FALSE(_read_app_config_file(dir / "config.json", dir.path()));
}

// The cached reader is checked in a process of its own, where nothing has filled the cache yet.
// GoogleTest has no death tests where there is no fork (the browser build).
#if GTEST_HAS_DEATH_TEST
TEST(AppConfigFileDeathTest, CachedReaderUsesTheWorkingDirectoryWhenResourcesLackTheFile) {
    // The threadsafe style runs the test again in a freshly started process instead of forking the
    // current one, so no earlier test can have filled the cache.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir resources("resources");
    TempDir cwd("cwd");
    write_file(cwd / "config.json", R"({"wall_temperatures": {"left": 1200, "right": 150}})");
    const auto run = [&] {
        // An empty resources directory leaves the working directory as the only place the file can
        // be found.
        override_resource_root(resources.path());
        // Exit code 2 tells a failed chdir apart from a wrong reading, which exits with 1.
        if (::chdir(cwd.path().c_str()) != 0)
            std::exit(2);
        // This call fills the cache from the file as it is now: 1200 K on the left and 150 K on
        // the right.
        const ThermalWallConfig& walls = thermal_cfg();
        // Later changes of the file no longer reach the records.
        write_file(cwd / "config.json", R"({"wall_temperatures": {"left": 900}})");
        // The test expects the loader without arguments to keep returning the cached 1200 K after
        // the file has been rewritten with 900 K.
        const bool same = _load_thermal_wall_config().T_left == 1200.0;
        // The child exits with 0 only when the cached record and the reload both still hold the
        // first file's values.
        std::exit(walls.T_left == 1200.0 && walls.T_right == 150.0 && same ? 0 : 1);
    };
    // The empty pattern accepts any output on stderr, so only the exit code decides the result.
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace kelvarium
