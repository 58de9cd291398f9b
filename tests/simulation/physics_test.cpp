// The gas held to kinetic theory over long seeded runs: the energy books balance, Maxwell walls
// bring the gas to their temperature, and in a hot/cold run the heat that enters at the hot wall
// crosses the midplane.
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

// Time average of the gas's kinetic temperature, over `window` steps after `warm_up` steps.
double mean_temperature(Simulation& gas, int warm_up, int window, bool drift_correction = true) {
    const auto step = [&] {
        if (drift_correction)
            gas.next();
        else
            gas.motion(gas.dt());
    };
    for (int k = 0; k < warm_up; ++k)
        step();
    double sum = 0.0;
    for (int k = 0; k < window; ++k) {
        step();
        sum += gas.T();
    }
    return sum / window;
}

// Twenty disks of radius 0.001 almost never meet: each keeps what the last wall gave it, and the
// walls alone set the temperature. The steps leave out the drift correction, so that only the
// walls and the moves are under test.
TEST(ThermalWalls, MaxwellWallsSetTheirTemperatureWithoutCollisions) {
    Random::shared().seed(20);
    Simulation gas = demo_gas(20, 500.0, {500.0, 500.0, WallModel::maxwell}, 0.001);
    EXPECT_NEAR(mean_temperature(gas, 5000, 300000, false), 500.0, 0.03 * 500.0);
}

// With collisions the gas's own exchanges shape what reaches the walls; Maxwell walls still bring
// it to their temperature. The mean of 60 time units scatters by 3.6 K from seed to seed (ten
// seeds), so 3 % is four of its standard errors.
TEST(ThermalWalls, MaxwellWallsSetTheirTemperatureWithCollisions) {
    Random::shared().seed(21);
    Simulation gas = demo_gas(200, 500.0, {500.0, 500.0, WallModel::maxwell});
    EXPECT_NEAR(mean_temperature(gas, 5000, 100000), 500.0, 0.03 * 500.0);
}

// Walls that hand every particle exactly kB·T meet fast particles more often than slow ones and
// slow them down, so a colliding gas between two such walls settles well below their temperature
// (about 0.62 to 0.64 of it).
TEST(ThermalWalls, FixedSpeedWallsLeaveACollidingGasBelowTheirTemperature) {
    Random::shared().seed(22);
    Simulation gas = demo_gas(200, 500.0, {500.0, 500.0, WallModel::fixed_speed});
    const double ratio = mean_temperature(gas, 20000, 40000) / 500.0;
    EXPECT_GT(ratio, 0.55);
    EXPECT_LT(ratio, 0.70);
}

struct Series {
    std::vector<double> values;
    double mean() const {
        double sum = 0.0;
        for (const double v : values)
            sum += v;
        return sum / values.size();
    }
    double standard_error() const {
        const double m = mean();
        double sum = 0.0;
        for (const double v : values)
            sum += (v - m) * (v - m);
        return std::sqrt(sum / (values.size() - 1) / values.size());
    }
};

// The gas of the measurements: 200 disks of radius 0.013 in a box 3.35 wide.
Simulation measured_gas(double T, ThermalWallConfig walls) {
    Simulation gas({.R = 0.013, .particles_cnt = 200, .T = T, .m = M}, walls, {});
    gas.set_box_width(3.35);
    return gas;
}

// A 1400 K / 300 K run in twenty batches of 5 time units: the heat the hot wall puts in is what
// crosses the midplane, carried by particles (the meter) and passed on in collisions. Batch by
// batch the two differ only by what the left half stores, so their mean difference stays within
// four of its standard errors; heat that reached the cold half without crossing would show as a
// steady shortfall. The drift correction finds nothing to correct: collisions keep energy, and the
// walls' heat is in its target.
TEST(SteadyState, HeatFromTheHotWallCrossesTheMidplane) {
    Random::shared().seed(3);
    Simulation gas = measured_gas(850.0, {1400.0, 300.0, WallModel::maxwell});
    const int per_batch = static_cast<int>(5.0 / TIME_STEP);
    for (int k = 0; k < per_batch; ++k)
        gas.next();
    gas.reset_midplane_statistics();
    const double area = gas.get_midplane_area();
    Series hot, shortfall;
    for (int batch = 0; batch < 20; ++batch) {
        const EnergyLedger start = gas.energy_ledger();
        double carried = 0.0;
        for (int k = 0; k < per_batch; ++k) {
            gas.next();
            carried += gas.get_last_midplane_heat_transfer() * area;
        }
        const EnergyLedger& end = gas.energy_ledger();
        const double input = end.left_wall - start.left_wall;
        const double crossed = carried + end.midplane_collisional - start.midplane_collisional;
        hot.values.push_back(input);
        shortfall.values.push_back(input - crossed);
    }
    EXPECT_GT(hot.mean(), 10.0 * hot.standard_error());
    EXPECT_NEAR(shortfall.mean(), 0.0, 4.0 * shortfall.standard_error());
    const EnergyLedger& books = gas.energy_ledger();
    EXPECT_LT(std::abs(books.drift_correction), 1e-9 * books.left_wall);
}

// Walls at 1000 K warm a gas at 300 K within a couple of time units: over the half time unit
// before t = 2 the gas is on average above 750 K. The 200 disks' energy wanders with their
// exchanges with the walls: that mean scatters by 61 K about 1000 K from seed to seed (ten
// seeds), so 750 K lies four standard errors below it.
TEST(ThermalWalls, HotWallsWarmACoolGasQuickly) {
    Random::shared().seed(31);
    Simulation gas = measured_gas(300.0, {1000.0, 1000.0, WallModel::maxwell});
    const int end = static_cast<int>(std::lround(2.0 / TIME_STEP));
    const int from = static_cast<int>(std::lround(1.5 / TIME_STEP));
    double sum = 0.0;
    for (int step = 1; step <= end; ++step) {
        gas.next();
        if (step > from)
            sum += gas.T();
    }
    EXPECT_GT(sum / (end - from), 750.0);
}

}  // namespace
}  // namespace kelvarium
