// The event-driven integrator: contacts at their exact times, with disks and with walls, a meter
// that sees every crossing, and a gas whose physics does not depend on the step length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/random.h"
#include "simulation/gas_support.h"
#include "simulation/simulation.h"
#include "support/sanitizers.h"

namespace kelvarium {
namespace {

using testing::gas_of;
using testing::Particle;

constexpr double M = 2e-05;

Simulation exact_gas(double R, const std::vector<Particle>& particles,
                     ThermalWallConfig walls = {0.0, 0.0}) {
    Simulation gas = gas_of(R, particles, walls);
    gas.set_integrator(Integrator::event_driven);
    return gas;
}

// Head on, 0.2 apart at speeds ±1 with radius 0.05: they touch at t = 0.05, swap velocities and
// are back where they started at t = 0.1, whatever the step.
TEST(EventDriven, DisksMeetAtTheirExactContactTime) {
    for (const double dt : {0.1, 0.3}) {
        Simulation gas = exact_gas(0.05, {{0.4, 0.5, 1.0, 0.0}, {0.6, 0.5, -1.0, 0.0}});
        gas.motion(dt);
        EXPECT_DOUBLE_EQ(gas.v().x[0], -1.0) << dt;
        EXPECT_DOUBLE_EQ(gas.v().x[1], 1.0) << dt;
        EXPECT_NEAR(gas.r().x[0], 0.45 - (dt - 0.05), 1e-15) << dt;
        EXPECT_NEAR(gas.r().x[1], 0.55 + (dt - 0.05), 1e-15) << dt;
    }
}

// A disk 0.2 from the left wall's limit line, moving at −1: it touches the mirror at t = 0.2 and
// ends the step of 0.5 at 0.1 + 0.3, listed as a hit of the left wall.
TEST(EventDriven, WallsActAtContact) {
    Simulation gas = exact_gas(0.1, {{0.3, 0.5, -1.0, 0.0}});
    gas.motion(0.5);
    EXPECT_DOUBLE_EQ(gas.r().x[0], 0.4);
    EXPECT_DOUBLE_EQ(gas.v().x[0], 1.0);
    EXPECT_EQ(gas.get_last_wall_hits().at("left"), std::vector<int>{0});
}

// Within one step a disk crosses the midplane, meets another beyond it and comes back: the meter
// sees both crossings with the energy carried each way, and no net heat.
TEST(EventDriven, TheMeterSeesEveryCrossing) {
    Simulation gas = exact_gas(0.01, {{0.485, 0.5, 1.0, 0.0}, {0.545, 0.5, -1.0, 0.0}});
    gas.motion(0.03);
    EXPECT_EQ(gas.get_midplane_crossings().at("positive"), (std::vector<int>{0}));
    EXPECT_EQ(gas.get_midplane_crossings().at("negative"), (std::vector<int>{0}));
    EXPECT_DOUBLE_EQ(gas.get_last_midplane_heat_transfer(), 0.0);
    EXPECT_LT(gas.r().x[0], 0.5);
}

// Growing the disks makes them overlap; the first step parts the pair the fixed step's way, and
// from then on the exact scheme keeps it apart.
TEST(EventDriven, OverlapsFromASizeChangeArePartedOnce) {
    Simulation gas = exact_gas(0.01, {{0.48, 0.5, 0.1, 0.0}, {0.52, 0.5, -0.1, 0.0}});
    gas.set_params({.R = 0.03});
    gas.motion(0.0);
    EXPECT_NEAR(std::hypot(gas.r().x[0] - gas.r().x[1], gas.r().y[0] - gas.r().y[1]), 0.06, 1e-15);
    for (int step = 0; step < 100; ++step) {
        gas.motion(0.01);
        ASSERT_GE(std::hypot(gas.r().x[0] - gas.r().x[1], gas.r().y[0] - gas.r().y[1]),
                  0.06 - 1e-12);
    }
}

// A closed box with mirror walls: the exact scheme keeps the energy to rounding without any help
// from the drift correction, collisions leave the momentum alone, and no two disks ever overlap.
TEST(EventDriven, AClosedBoxKeepsEnergyMomentumAndDistance) {
    Random::shared().seed(41);
    Simulation gas({.R = 0.013, .particles_cnt = 500, .T = 500.0, .m = M}, {0.0, 0.0}, {},
                   Integrator::event_driven);
    gas.set_box_width(3.35);
    gas.set_time_scale(1.99);
    // Start from a gas without overlaps.
    for (int step = 0; step < 200; ++step)
        gas.next();
    gas.set_params({});
    const double energy = gas.calc_full_kinetic_energy();
    const auto momentum = [&](const std::vector<double>& v) {
        double sum = 0.0, scale = 0.0;
        for (std::size_t i = 0; i < v.size(); ++i) {
            sum += gas.m()[i] * v[i];
            scale += gas.m()[i] * std::abs(v[i]);
        }
        return std::pair{sum, scale};
    };
    CollisionGrid grid;
    PairList too_close;
    const double closest = 2.0 * gas.R() - 1e-9;
    const int steps = testing::UNDER_ADDRESS_SANITIZER ? 10000 : 100000;
    int checked_x = 0, checked_y = 0;
    for (int step = 0; step < steps; ++step) {
        const auto [px, scale_x] = momentum(gas.v().x);
        const auto [py, scale_y] = momentum(gas.v().y);
        gas.next();
        const IndexMap hits = gas.get_last_wall_hits();
        if (hits.at("top").empty() && hits.at("bottom").empty()) {
            ASSERT_NEAR(momentum(gas.v().y).first, py, 1e-13 * scale_y) << step;
            ++checked_y;
        }
        if (hits.at("left").empty() && hits.at("right").empty()) {
            ASSERT_NEAR(momentum(gas.v().x).first, px, 1e-13 * scale_x) << step;
            ++checked_x;
        }
        grid.find_pairs_within(gas.r(), closest, too_close);
        ASSERT_TRUE(too_close.empty())
            << step << ": " << too_close.first[0] << ", " << too_close.second[0];
    }
    EXPECT_NEAR(gas.calc_full_kinetic_energy(), energy, 1e-12 * energy);
    EXPECT_LT(std::abs(gas.energy_ledger().drift_correction), 1e-12 * energy);
    // Enough steps without a hit on the walls in question to mean something.
    EXPECT_GT(checked_x + checked_y, steps / 1000);
}

// A dense, hot gas at a long step: 2000 disks of radius 0.001382 in a box 0.02 wide (they cover
// 0.6 of it) at 100 000 K, five times the base step. Each disk meets hundreds of others in a step,
// and every step is still finished exactly: every disk ends inside the box and no two overlap.
TEST(EventDriven, ADenseHotGasAtALongStepEndsEveryStepInsideTheBoxWithoutOverlaps) {
    Random::shared().seed(36);
    const double R = 0.001382, W = 0.02, T = 1e5;
    const int n = 2000;
    Simulation gas({.R = R, .particles_cnt = 0, .T = 0.0, .m = M}, {T, T, WallModel::maxwell}, {},
                   Integrator::event_driven);
    gas.set_box_width(W);
    // A lattice of 6 columns and 334 rows with room between neighbours, filled row by row.
    const double dx = (W - 2.0 * R) / 5.0, dy = (1.0 - 2.0 * R) / 333.0;
    ASSERT_GT(std::min(dx, dy), 2.0 * R);
    ParticleRows r;
    for (int k = 0; k < n; ++k) {
        r.x.push_back(R + (k % 6) * dx);
        r.y.push_back(R + (k / 6) * dy);
    }
    const std::vector<double> m(n, M);
    gas.add_particles(
        r, Simulation::_isotropic_vectors_from_speeds(Simulation::_thermal_speed(T, m)), m);
    gas.set_time_scale(5.0);
    CollisionGrid grid;
    PairList too_close;
    const int steps = testing::UNDER_ADDRESS_SANITIZER ? 1 : 3;
    for (int step = 0; step < steps; ++step) {
        const EventCounts before = gas.event_counts();
        gas.next();
        const EventCounts after = gas.event_counts();
        // Far beyond the thousand events per disk at which steps used to be cut short.
        EXPECT_GT(2 * (after.collisions - before.collisions), 1000LL * n) << step;
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(gas.r().x[i] >= R - 1e-12 && gas.r().x[i] <= W - R + 1e-12 &&
                        gas.r().y[i] >= R - 1e-12 && gas.r().y[i] <= 1.0 - R + 1e-12)
                << "step " << step << ", disk " << i << " at (" << gas.r().x[i] << ", "
                << gas.r().y[i] << ")";
        }
        grid.find_pairs_within(gas.r(), 2.0 * R * (1.0 - 1e-9), too_close);
        ASSERT_TRUE(too_close.empty())
            << step << ": " << too_close.first[0] << ", " << too_close.second[0];
    }
}

struct WallTemperatureCase {
    int particles;
    double time_scale;
};

void PrintTo(const WallTemperatureCase& c, std::ostream* os) {
    *os << c.particles << " disks, step scale " << c.time_scale;
}

class EventDrivenWalls : public ::testing::TestWithParam<WallTemperatureCase> {};

// Between two 500 K Maxwell walls the exact gas sits at 500 K at every step length, over 120 time
// units. The gas's energy wanders with its exchanges with the walls: the mean of such a run
// scatters from seed to seed by 1.8 K with 200 disks and 1.9 K with 500 (ten seeds each), so
// 9 K is more than four of its standard errors, while the fixed step at scale 1.99 sits 15 K
// (3 %) high.
TEST_P(EventDrivenWalls, GasTakesTheWallsTemperatureAtAnyStep) {
    const WallTemperatureCase& c = GetParam();
    Random::shared().seed(static_cast<std::uint64_t>(c.particles * 100 + c.time_scale * 10));
    Simulation gas({.R = 0.013, .particles_cnt = c.particles, .T = 500.0, .m = M},
                   {500.0, 500.0, WallModel::maxwell}, {}, Integrator::event_driven);
    gas.set_box_width(3.35);
    gas.set_time_scale(c.time_scale);
    const double time = testing::UNDER_ADDRESS_SANITIZER ? 15.0 : 120.0;
    const int steps = static_cast<int>(time / gas.dt());
    for (int step = 0; step < steps / 20; ++step)
        gas.next();
    double sum = 0.0;
    for (int step = 0; step < steps; ++step) {
        gas.next();
        sum += gas.T();
    }
    EXPECT_NEAR(sum / steps, 500.0, testing::UNDER_ADDRESS_SANITIZER ? 25.0 : 9.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventDrivenWalls,
    ::testing::Values(WallTemperatureCase{200, 0.25}, WallTemperatureCase{200, 1.0},
                      WallTemperatureCase{200, 1.99}, WallTemperatureCase{500, 0.25},
                      WallTemperatureCase{500, 1.0}, WallTemperatureCase{500, 1.99}),
    [](const auto& info) {
        return std::to_string(info.param.particles) + "DisksStepScale" +
               std::to_string(static_cast<int>(info.param.time_scale * 100));
    });

}  // namespace
}  // namespace kelvarium
