// Long runs: a million steps of a full gas between a hot and a cold wall, and
// twenty thousand frames of the demo screen with everything switched on. The
// state stays finite and inside its box, the energy stays in bounds, and the
// memory stops growing once the program has warmed up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/random.h"
#include "screens/demo_screen.h"
#include "simulation/simulation.h"
#include "support/app_fixture.h"

namespace kelvarium {
namespace {

// Resident memory of this process, in bytes.
long resident_bytes() {
    long pages_total = 0, pages_resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages_total, &pages_resident) != 2)
            pages_resident = 0;
        std::fclose(statm);
    }
    return pages_resident * sysconf(_SC_PAGESIZE);
}

constexpr long ONE_MB = 1 << 20;

// Resident memory at three points of a long run after its warm-up: a leak adds to it in both
// halves alike, while what an allocator keeps for reuse (a heap grown once, a free list) shows in
// one half at most. So the growth of the lesser half is what keeps adding up; two megabytes are
// far above anything the steady run allocates, and below what the smallest record kept per step
// (or per frame) adds over each half of the run.
struct MemoryCourse {
    long warm = 0, middle = 0, end = 0;
    long growth_in_both_halves() const { return std::min(middle - warm, end - middle); }
};
constexpr long LEAK_MARGIN = 2 * ONE_MB;

// One way of making the walls and stepping the gas.
struct WallModelCase {
    const char* name;
    std::function<void(Simulation&)> choose;
};

void PrintTo(const WallModelCase& c, std::ostream* os) {
    *os << c.name;
}

class Soak : public ::testing::TestWithParam<WallModelCase> {};

TEST_P(Soak, MillionStepsOfFiveHundredStayFiniteInTheBoxAndBounded) {
    Random::shared().seed(5);
    Simulation gas({.R = 0.01, .particles_cnt = 500, .T = 500.0, .m = 2e-05}, {2000.0, 100.0},
                   HeatFluxConfig{.average_window = 0.05});
    gas.set_box_width(3.2);
    GetParam().choose(gas);
    const double W = gas.get_box_width(), R = gas.R();

    // One move is the longest distance any particle can cover in a step: a collision may change
    // a particle's velocity after it moved, so the fastest speed before and after counts.
    const auto fastest = [](const ParticleRows& v) {
        double top = 0.0;
        for (std::size_t i = 0; i < v.size(); ++i)
            top = std::max(top, std::hypot(v.x[i], v.y[i]));
        return top;
    };
    double previous_fastest = fastest(gas.v());
    MemoryCourse memory;
    for (long step = 1; step <= 1'000'000; ++step) {
        gas.next();
        const ParticleRows& r = gas.r();
        const ParticleRows& v = gas.v();
        const double now_fastest = fastest(v);
        // Two moves: in a corner a particle still beyond the floor or ceiling can be sent further
        // out by the thermal wall's new tangential velocity before that wall's rule brings it
        // back in the next step.
        const double move = 2.0 * std::max(previous_fastest, now_fastest) * gas.dt();
        previous_fastest = now_fastest;
        for (std::size_t i = 0; i < r.size(); ++i) {
            // A particle is never further outside its allowed band than that.
            if (!(r.x[i] >= R - move && r.x[i] <= W - R + move && r.y[i] >= R - move &&
                  r.y[i] <= 1.0 - R + move && std::isfinite(v.x[i]) && std::isfinite(v.y[i]))) {
                FAIL() << "step " << step << ", particle " << i << " at (" << r.x[i] << ", "
                       << r.y[i] << ") moving (" << v.x[i] << ", " << v.y[i] << ")";
            }
        }
        if (step % 1000 == 0) {
            // The mean kinetic temperature stays between half the cold wall and twice the hot.
            const double T = gas.T();
            ASSERT_TRUE(T > 50.0 && T < 4000.0) << "step " << step << ": T = " << T;
            ASSERT_TRUE(std::isfinite(gas.get_cumulative_midplane_heat())) << "step " << step;
        }
        if (step == 100'000)
            memory.warm = resident_bytes();
        if (step == 550'000)
            memory.middle = resident_bytes();
    }
    memory.end = resident_bytes();
    EXPECT_LT(memory.growth_in_both_halves(), LEAK_MARGIN)
        << memory.warm << " " << memory.middle << " " << memory.end << " bytes";
}

// Each wall model and each integrator once: the exact gas with Maxwell walls, the program's
// default, and the fixed step with fixed-speed walls.
INSTANTIATE_TEST_SUITE_P(
    WallModels, Soak,
    ::testing::Values(WallModelCase{"MaxwellWallsEventDriven",
                                    [](Simulation& gas) {
                                        gas.set_wall_model(WallModel::maxwell);
                                        gas.set_integrator(Integrator::event_driven);
                                    }},
                      WallModelCase{"FixedSpeedWallsFixedStep",
                                    [](Simulation& gas) {
                                        gas.set_wall_model(WallModel::fixed_speed);
                                        gas.set_integrator(Integrator::fixed_step);
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

class SoakDemoScreen : public testing::AppTest {};

TEST_F(SoakDemoScreen, TwentyThousandFramesWithTaggedTrailAndGraphKeepMemoryFlat) {
    make_app({1600, 900});
    DemoScreen& demo = *app->demo_screen;
    app->active_screen = &demo;
    app->onboarding_demo_done = true;
    demo.add_marked_particles();
    demo.toggle_trail();
    demo._flux_border_enabled = true;
    ASSERT_TRUE(demo.demo->has_tagged_particles());
    ASSERT_TRUE(demo.demo->trail_enabled);

    MemoryCourse memory;
    for (int frame = 1; frame <= 20'000; ++frame) {
        demo._check_events();
        demo._update_screen();
        if (frame == 2'000)
            memory.warm = resident_bytes();
        if (frame == 11'000)
            memory.middle = resident_bytes();
    }
    memory.end = resident_bytes();
    EXPECT_GT(demo.demo->midplane_flux_samples.size(), 100u);
    EXPECT_LT(memory.growth_in_both_halves(), LEAK_MARGIN)
        << memory.warm << " " << memory.middle << " " << memory.end << " bytes";
}

}  // namespace
}  // namespace kelvarium
