// The gas's energy books and its thermal walls: what each wall, the drift correction and the
// collisions across the midplane contribute, and the temperatures the walls bring the gas to.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/random.h"
#include "simulation/gas_support.h"
#include "simulation/simulation.h"

namespace kelvarium {
namespace {

using testing::gas_of;
using testing::kinetic_energy_of;
using testing::Particle;

constexpr double M = 2e-05;

double thermal(double T, double m) {
    return std::sqrt(2.0 * kB * T / m);
}

double books_residue(const Simulation& gas) {
    const EnergyLedger& books = gas.energy_ledger();
    return gas.calc_full_kinetic_energy() - books.kinetic_start -
           (books.left_wall + books.right_wall + books.drift_correction + books.numerical);
}

TEST(EnergyLedger, StartsEmptyAtTheGasEnergy) {
    Random::shared().seed(5);
    const Simulation gas({.R = 0.01, .particles_cnt = 30, .T = 700.0, .m = M}, {}, {});
    const EnergyLedger& books = gas.energy_ledger();
    EXPECT_DOUBLE_EQ(books.kinetic_start, 30 * kB * 700.0);
    for (const double value : {books.left_wall, books.right_wall, books.drift_correction,
                               books.numerical, books.midplane_collisional, books.elapsed})
        EXPECT_EQ(value, 0.0);
}

// One particle meets each thermal wall of the fixed-speed kind: it leaves with exactly kB·T, so
// each wall's entry is kB·T minus what the particle brought.
TEST(EnergyLedger, EachWallBooksWhatItExchanges) {
    const double v_in = thermal(900.0, M);
    Simulation gas = gas_of(0.01, {{0.005, 0.5, -v_in, 0.0, M}, {0.995, 0.3, v_in, 0.0, M}},
                            {1500.0, 200.0, WallModel::fixed_speed});
    gas.motion(TIME_STEP);
    const EnergyLedger& books = gas.energy_ledger();
    EXPECT_NEAR(books.left_wall, kB * (1500.0 - 900.0), 1e-15);
    EXPECT_NEAR(books.right_wall, kB * (200.0 - 900.0), 1e-15);
    EXPECT_NEAR(books.numerical, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(books.elapsed, TIME_STEP);
}

struct TransferCase {
    const char* name;
    std::string axis;
    std::vector<Particle> pair;
    double expected;  // in units of kB·100 K
};

void PrintTo(const TransferCase& c, std::ostream* os) {
    *os << c.name;
}

class MidplaneCollisions : public ::testing::TestWithParam<TransferCase> {};

// Equal masses meeting head-on exchange their velocities, so the member on the positive side
// gains exactly the difference of the two energies.
TEST_P(MidplaneCollisions, BookWhatThePositiveSideGains) {
    const TransferCase& c = GetParam();
    HeatFluxConfig flux;
    flux.axis = c.axis;
    Simulation gas = gas_of(0.01, c.pair, {0.0, 0.0}, flux);
    gas.motion(0.0);
    EXPECT_NEAR(gas.energy_ledger().midplane_collisional, c.expected * kB * 100.0, 1e-15);
    // Collisions are not a source of energy: the books do not count them.
    EXPECT_NEAR(books_residue(gas), 0.0, 1e-18);
    EXPECT_NEAR(gas.energy_ledger().numerical, 0.0, 1e-15);
}

const double V4 = thermal(400.0, M), V1 = thermal(100.0, M);

INSTANTIATE_TEST_SUITE_P(
    Cases, MidplaneCollisions,
    ::testing::Values(
        TransferCase{
            "HotFromTheLeft", "x", {{0.495, 0.5, V4, 0.0, M}, {0.51, 0.5, -V1, 0.0, M}}, 3.0},
        TransferCase{
            "HotFromTheRight", "x", {{0.495, 0.5, V1, 0.0, M}, {0.51, 0.5, -V4, 0.0, M}}, -3.0},
        TransferCase{
            "BothOnOneSide", "x", {{0.52, 0.5, V4, 0.0, M}, {0.535, 0.5, -V1, 0.0, M}}, 0.0},
        TransferCase{"EndingOnThePlaneIsThePositiveSide",
                     "x",
                     {{0.485, 0.5, V4, 0.0, M}, {0.5, 0.5, -V1, 0.0, M}},
                     3.0},
        // Moving side by side, the pair does not collide head-on; the push that parts it takes
        // particle 0 and its energy across the plane.
        TransferCase{"PushedAcrossThePlane",
                     "x",
                     {{0.498, 0.5, 0.0, V4, M}, {0.488, 0.5, 0.0, -V1, M}},
                     4.0},
        TransferCase{"AcrossAHorizontalPlane",
                     "y",
                     {{0.3, 0.51, 0.0, -V4, M}, {0.3, 0.495, 0.0, V1, M}},
                     -3.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A 540 K fixed-speed wall lifts particle 0 from 500·kB to 540·kB: the wall books +40·kB, and
// the drift correction after the 4th step, finding the gas where the books say, books nothing.
TEST(EnergyLedger, BooksTheWallsHeatAndNoDriftForIt) {
    const double s = thermal(500.0, M);
    Simulation gas = gas_of(0.001, {{0.0005, 0.5, -s, 0.0, M}, {0.5, 0.5, 0.0, s, M}},
                            {0.0, 0.0, WallModel::fixed_speed});
    gas.set_params({.T_left = 540.0});
    for (int step = 1; step <= 4; ++step)
        gas.next();
    const EnergyLedger& books = gas.energy_ledger();
    EXPECT_NEAR(books.left_wall, 40.0 * kB, 1e-15);
    EXPECT_EQ(books.drift_correction, 0.0);
    EXPECT_NEAR(books.numerical, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(books.elapsed, 4 * TIME_STEP);
}

struct ResetCase {
    const char* name;
    std::function<void(Simulation&)> change;
    bool resets;
};

void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << c.name;
}

class LedgerReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(LedgerReset, StartsOverOnParameterChangesAndMeasurementResets) {
    const ResetCase& c = GetParam();
    Random::shared().seed(8);
    Simulation gas({.R = 0.01, .particles_cnt = 40, .T = 500.0, .m = M}, {1500.0, 100.0}, {});
    for (int step = 0; step < 300; ++step)
        gas.next();
    const EnergyLedger before = gas.energy_ledger();
    ASSERT_NE(before.left_wall, 0.0);
    c.change(gas);
    const EnergyLedger& after = gas.energy_ledger();
    if (c.resets) {
        EXPECT_EQ(after.left_wall, 0.0);
        EXPECT_EQ(after.right_wall, 0.0);
        EXPECT_EQ(after.drift_correction, 0.0);
        EXPECT_EQ(after.midplane_collisional, 0.0);
        EXPECT_EQ(after.elapsed, 0.0);
        EXPECT_EQ(after.kinetic_start, gas.calc_full_kinetic_energy());
        EXPECT_EQ(after.numerical, 0.0);
    } else {
        EXPECT_EQ(after.left_wall, before.left_wall);
        EXPECT_EQ(after.elapsed, before.elapsed);
        EXPECT_EQ(after.kinetic_start, before.kinetic_start);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LedgerReset,
    ::testing::Values(
        ResetCase{"MeasurementReset", [](Simulation& g) { g.reset_midplane_statistics(); }, true},
        ResetCase{"WallTemperature", [](Simulation& g) { g.set_params({.T_left = 900.0}); }, true},
        ResetCase{"ParticleCount", [](Simulation& g) { g.set_params({.particles_cnt = 50}); },
                  true},
        ResetCase{"Radius", [](Simulation& g) { g.set_params({.R = 0.012}); }, true},
        ResetCase{"Temperature", [](Simulation& g) { g.set_T(800.0); }, true},
        ResetCase{"AddedParticles",
                  [](Simulation& g) {
                      testing::add_to(g, {{0.5, 0.5, 1.0, 0.0, M}});
                  },
                  true},
        ResetCase{"WallModel", [](Simulation& g) { g.set_wall_model(WallModel::fixed_speed); },
                  true},
        ResetCase{"ExplicitReset", [](Simulation& g) { g.reset_energy_ledger(); }, true},
        ResetCase{"SpeedIsNoReset", [](Simulation& g) { g.set_time_scale(3.0); }, false},
        ResetCase{"BoxWidthIsNoReset", [](Simulation& g) { g.set_box_width(1.4); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WallModelSetting, ComesFromTheWallsAndCanBeChanged) {
    Simulation gas({.particles_cnt = 3, .T = 100.0}, {}, {});
    EXPECT_EQ(gas.wall_model(), WallModel::maxwell);
    gas.set_wall_model(WallModel::fixed_speed);
    EXPECT_EQ(gas.wall_model(), WallModel::fixed_speed);
    const Simulation other({.particles_cnt = 3, .T = 100.0}, {500.0, 500.0, WallModel::fixed_speed},
                           {});
    EXPECT_EQ(other.wall_model(), WallModel::fixed_speed);
}

}  // namespace
}  // namespace kelvarium
