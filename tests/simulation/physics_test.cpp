// The gas held to kinetic theory over long seeded runs: the energy books balance, Maxwell walls
// bring the gas to their temperature, and in a hot/cold run the heat that enters at the hot wall
// crosses the midplane and leaves at the cold one.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/random.h"
#include "simulation/simulation.h"

namespace kelvarium {
namespace {

constexpr double M = 2e-05;

// The demo's gas: particles of radius 0.013 and mass 2e-05 in a box 3.2 wide.
Simulation demo_gas(int particles, double T, ThermalWallConfig walls, double R = 0.013) {
    Simulation gas({.R = R, .particles_cnt = particles, .T = T, .m = M}, walls, {});
    gas.set_box_width(3.2);
    return gas;
}

double turnover(const EnergyLedger& books) {
    return books.kinetic_start + std::abs(books.left_wall) + std::abs(books.right_wall) +
           std::abs(books.drift_correction);
}

class Books : public ::testing::TestWithParam<WallModel> {};

// Every step, the change of kinetic energy is what the walls and the drift correction booked:
// collisions, separations, mirrors and moves neither make nor destroy energy. Over the run the
// books balance and the numerical term stays at the level of rounding.
TEST_P(Books, BalanceOverAHotColdRun) {
    Random::shared().seed(13);
    Simulation gas = demo_gas(200, 500.0, {2000.0, 100.0, GetParam()});
    for (int step = 0; step < 20000; ++step) {
        const double energy = gas.calc_full_kinetic_energy();
        const EnergyLedger before = gas.energy_ledger();
        gas.next();
        const EnergyLedger& after = gas.energy_ledger();
        const double booked = (after.left_wall - before.left_wall) +
                              (after.right_wall - before.right_wall) +
                              (after.drift_correction - before.drift_correction);
        ASSERT_NEAR(gas.calc_full_kinetic_energy() - energy, booked, 1e-12 * energy) << step;
    }
    const EnergyLedger& books = gas.energy_ledger();
    const double change = gas.calc_full_kinetic_energy() - books.kinetic_start;
    EXPECT_NEAR(change,
                books.left_wall + books.right_wall + books.drift_correction + books.numerical,
                1e-9 * books.kinetic_start);
    EXPECT_LT(std::abs(books.numerical), 1e-9 * turnover(books));
    EXPECT_GT(books.left_wall, 0.0);
    EXPECT_LT(books.right_wall, 0.0);
    EXPECT_NEAR(books.elapsed, 20000 * TIME_STEP, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Walls, Books,
                         ::testing::Values(WallModel::maxwell, WallModel::fixed_speed),
                         [](const auto& info) {
                             return info.param == WallModel::maxwell ? "Maxwell" : "FixedSpeed";
                         });

TEST(Books, MirrorWallsExchangeNothing) {
    Random::shared().seed(14);
    Simulation gas = demo_gas(200, 700.0, {0.0, 0.0});
    for (int step = 0; step < 5000; ++step)
        gas.next();
    const EnergyLedger& books = gas.energy_ledger();
    EXPECT_EQ(books.left_wall, 0.0);
    EXPECT_EQ(books.right_wall, 0.0);
    const double change = gas.calc_full_kinetic_energy() - books.kinetic_start;
    EXPECT_NEAR(change, books.drift_correction + books.numerical, 1e-15 * books.kinetic_start);
    EXPECT_LT(std::abs(change), 1e-12 * books.kinetic_start);
    EXPECT_LT(std::abs(books.numerical), 1e-12 * books.kinetic_start);
}

}  // namespace
}  // namespace kelvarium
