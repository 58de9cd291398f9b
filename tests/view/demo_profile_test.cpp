// The live temperature profile over the gas: the same numbers as the lab's profiles of the same
// gas, a window that starts afresh when the gas changes, and a line drawn where the numbers say.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "support/temp_dir.h"
#include "view/demo_fixture.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::DemoTest;
using testing::TempDir;

using DemoProfileTest = DemoTest;

// Runs the lab with `args`; returns its exit status.
int run_lab(const std::vector<std::string>& args, const fs::path& logs) {
    const std::string program = KELVARIUM_LAB_BINARY;
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open((logs / "lab.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct LabStrip {
    double temperature = 0.0;
    double density = 0.0;
};

// The strips of the lab's profiles.csv: x, temperature, its error, density, its error.
std::vector<LabStrip> read_profiles(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::vector<LabStrip> strips;
    while (std::getline(in, line)) {
        std::vector<double> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');)
            cells.push_back(std::stod(cell));
        if (cells.size() == 5)
            strips.push_back({cells[1], cells[3]});
    }
    return strips;
}

std::string exact(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

TEST_F(DemoProfileTest, TheDrawnProfileIsTheLabsProfileOfTheSameGas) {
    // The lab starts its gas at the walls' mean temperature; so does the demo here.
    constexpr std::uint64_t SEED = 4242;
    // The window first: building the application draws from the generator too.
    make_app({800, 600});
    Random::shared().seed(SEED);
    Json params = default_params();
    params["T_left"] = 1400.0;
    params["T_right"] = 300.0;
    params["T"] = 850.0;
    params["r"] = 200;
    Demo& view = make_demo(params, Json(), {40, 40}, {480, 300}, {800, 600});
    view.set_profile_mode(ProfileMode::temperature_and_density);

    // 20 time units at the base step: 33 335 frames of one step. The window then holds the
    // samples of steps 25 005 … 33 335, every fifth, which are the lab's samples after a
    // warm-up of 25 000 steps (15 time units) and a measurement of 8 335 (5.001).
    const double dt = view.simulation.dt();
    ASSERT_DOUBLE_EQ(dt, TIME_STEP);
    for (int frame = 0; frame < 33335; ++frame)
        view.draw_check(record);
    const MovingProfile& live = view.profile();
    ASSERT_EQ(live.samples(), 1667u);

    TempDir out("profile-lab");
    const int status = run_lab({"run",
                                "--T-left",
                                "1400",
                                "--T-right",
                                "300",
                                "--particles",
                                "200",
                                "--size-scale",
                                "1.3",
                                "--box-width",
                                exact(view.simulation.get_box_width()),
                                "--speed",
                                "1",
                                "--warmup",
                                "15",
                                "--time",
                                "5.001",
                                "--seed",
                                std::to_string(SEED),
                                "--bins",
                                std::to_string(PROFILE_BINS),
                                "-q",
                                "-o",
                                (out.path() / "run").string()},
                               out.path());
    ASSERT_EQ(status, 0) << std::ifstream(out.path() / "lab.log").rdbuf();
    const std::vector<LabStrip> lab = read_profiles(out.path() / "run" / "profiles.csv");
    ASSERT_EQ(lab.size(), std::size_t(PROFILE_BINS));
    for (int i = 0; i < PROFILE_BINS; ++i) {
        // The lab writes nine significant digits.
        EXPECT_NEAR(live.temperature(i), lab[i].temperature, 1e-8 * lab[i].temperature) << i;
        EXPECT_NEAR(live.density(i), lab[i].density, 1e-8 * lab[i].density) << i;
    }
    // And the gas has the shape of the lesson: hot on the left, cold on the right.
    EXPECT_GT(live.temperature(0), live.temperature(PROFILE_BINS - 1) + 500.0);
}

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
