// The live temperature profile has the lab's numbers: the same gas, run in the view and by
// kelvarium-lab with the same seed, gives the same strips to the lab's printed digits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "view/demo_fixture.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::DemoTest;
using testing::TempDir;

using DemoProfileLabTest = DemoTest;

// Runs the lab with `args`; returns its exit status.
int run_lab(const std::vector<std::string>& args, const fs::path& logs) {
    const fs::path log = logs / "lab.log";
    return testing::wait_status(testing::start_program(KELVARIUM_LAB_BINARY, args, log, log));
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

TEST_F(DemoProfileLabTest, TheDrawnProfileIsTheLabsProfileOfTheSameGas) {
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

}  // namespace
}  // namespace kelvarium
