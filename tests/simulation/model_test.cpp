/*
 * Tests Simulation's particle model: construction from SimulationArgs, argument checks with their
 * exact messages, partial application of set_params, growing and shrinking the particle count,
 * temperature writes measured against the reference temperature T_tar, radius and box width
 * limits, the time scale, and the kinetic energy history. Most gases come from make_gas, with both
 * walls at 500 K and the default meter settings. Tests that place particles at random seed
 * Random::shared first, so their positions and directions repeat from run to run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/random.h"
#include "simulation/gas_support.h"
#include "simulation/simulation.h"

namespace kelvarium {
namespace {

using testing::gas_of;
using testing::Particle;
using testing::speed_of;

// Both walls at 500 K, which the construction test reads back through T_left.
const ThermalWallConfig WALLS{500.0, 500.0};
const HeatFluxConfig NO_AVERAGING{};

Simulation make_gas(const SimulationArgs& args) {
    return Simulation(args, WALLS, NO_AVERAGING);
}

struct SpeedCase {
    double T;
    double m;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << "T=" << c.T << " m=" << c.m;
}

class GasConstruction : public ::testing::TestWithParam<SpeedCase> {};

// Every particle gets exactly the speed √(2·kB·T/m), and only its direction is random. Positions
// keep a distance of R from each wall. A zero or negative T leaves the particles at rest, and T()
// then reads 0.
TEST_P(GasConstruction, EveryParticleHasTheThermalSpeedOfT) {
    Random::shared().seed(11);
    const auto [T, m] = GetParam();
    const Simulation gas = make_gas({.R = 0.02, .particles_cnt = 40, .T = T, .m = m});
    const double expected = T > 0.0 ? std::sqrt(2.0 * kB * T / m) : 0.0;
    for (int i = 0; i < gas._n_particles(); ++i) {
        EXPECT_NEAR(speed_of(gas, i), expected, 1e-12 * (1.0 + expected)) << i;
        EXPECT_GE(gas.r().x[i], 0.02);
        EXPECT_LT(gas.r().x[i], 0.98);
        EXPECT_GE(gas.r().y[i], 0.02);
        EXPECT_LT(gas.r().y[i], 0.98);
    }
    EXPECT_NEAR(gas.T(), std::max(T, 0.0), 1e-9 * (1.0 + std::abs(T)));
    // The expected kinetic energy per particle is kB·T, with T clamped at zero.
    EXPECT_NEAR(gas.expected_kinetic_energy(), kB * std::max(T, 0.0), 1e-15 * (1.0 + std::abs(T)));
    EXPECT_EQ(gas.get_box_width(), 1.0);
    EXPECT_EQ(gas.T_left(), 500.0);
    EXPECT_EQ(gas.dt(), TIME_STEP);
}

INSTANTIATE_TEST_SUITE_P(Temperatures, GasConstruction,
                         ::testing::Values(SpeedCase{500.0, 1.0}, SpeedCase{2000.0, 2e-05},
                                           SpeedCase{100.0, 3.5}, SpeedCase{0.0, 1.0},
                                           SpeedCase{-40.0, 1.0}));

TEST(GasConstruction, ScalarMassIsSharedByAllParticles) {
    const Simulation gas = make_gas({.particles_cnt = 10, .T = 300.0, .m = 2.0});
    EXPECT_EQ(gas.m(), std::vector<double>(10, 2.0));
    // 10 particles form 10·9/2 = 45 pairs.
    EXPECT_EQ(gas._particles_ids_pairs().size(), 45u);
}

TEST(GasConstruction, WallTemperaturesComeFromTheSettings) {
    const Simulation gas({.particles_cnt = 3, .T = 300.0}, {1200.0, 150.0}, NO_AVERAGING);
    EXPECT_EQ(gas.T_left(), 1200.0);
    EXPECT_EQ(gas.T_right(), 150.0);
}

struct FailureCase {
    const char* name;
    std::function<void()> action;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class InvalidArguments : public ::testing::TestWithParam<FailureCase> {};

// Only std::invalid_argument is caught. Any other exception escapes and fails the test, and an
// action that throws nothing reaches FAIL.
TEST_P(InvalidArguments, FailWithTheirExactMessage) {
    try {
        GetParam().action();
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

Simulation small_gas() {
    return make_gas({.particles_cnt = 3, .T = 300.0});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidArguments,
    ::testing::Values(
        FailureCase{"WrongLengthOfMasses",
                    [] { make_gas({.particles_cnt = 10, .m = std::vector<double>(9, 1.0)}); },
                    "Length of m must equal particles_cnt"},
        FailureCase{"ZeroMassAtConstruction", [] { make_gas({.particles_cnt = 2, .m = 0.0}); },
                    "m must be > 0"},
        FailureCase{"NegativeMassInArray",
                    [] {
                        make_gas({.particles_cnt = 2, .m = std::vector<double>{1.0, -1.0}});
                    },
                    "m must be > 0"},
        FailureCase{"NegativeCountAtConstruction", [] { make_gas({.particles_cnt = -1}); },
                    "particles_cnt must be >= 0"},
        FailureCase{"NonPositiveMass", [] { small_gas().set_params({.m = 0.0}); }, "m must be > 0"},
        FailureCase{"ZeroTemperature", [] { small_gas().set_T(0.0); },
                    "Temperature must be positive"},
        FailureCase{"NaNTemperature",
                    [] { small_gas().set_params({.T = std::numeric_limits<double>::quiet_NaN()}); },
                    "Temperature must be positive"},
        FailureCase{"NegativeCount", [] { small_gas().set_params({.particles_cnt = -2}); },
                    "particles_cnt must be >= 0"},
        FailureCase{"ShapesOfRows",
                    [] {
                        // v has two x values for one particle.
                        small_gas().add_particles({{0.5}, {0.5}}, {{0.0, 1.0}, {0.0}}, {1.0});
                    },
                    "Shapes of r, v and m are inconsistent"},
        FailureCase{"ShapesOfMasses",
                    [] {
                        // There are two masses for one particle.
                        small_gas().add_particles({{0.5}, {0.5}}, {{0.0}, {0.0}}, {1.0, 1.0});
                    },
                    "Shapes of r, v and m are inconsistent"},
        FailureCase{"ZeroMassAdded",
                    [] {
                        small_gas().add_particles({{0.5}, {0.5}}, {{0.0}, {0.0}}, {0.0});
                    },
                    "m must be > 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetParams, KeywordsBeforeAFailureStayApplied) {
    Simulation gas = small_gas();
    const ParticleRows before = gas.r();
    // Keywords are applied in order and stop at the first failure. R comes before particles_cnt
    // and is kept, while T_left comes after it and is never applied. The positions are not
    // touched.
    EXPECT_THROW(gas.set_params({.R = 0.02, .particles_cnt = -1, .T_left = 900.0}),
                 std::invalid_argument);
    EXPECT_EQ(gas.R(), 0.02);
    EXPECT_EQ(gas._n_particles(), 3);
    EXPECT_EQ(gas.T_left(), 500.0);
    EXPECT_EQ(gas.r(), before);
}

TEST(ParticleCount, LoweringKeepsTheFirstParticlesUnchanged) {
    Random::shared().seed(3);
    Simulation gas = make_gas({.particles_cnt = 12, .T = 400.0});
    const ParticleRows r = gas.r();
    const ParticleRows v = gas.v();
    gas.set_params({.particles_cnt = 10});
    ASSERT_EQ(gas._n_particles(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(gas.r().x[i], r.x[i]);
        EXPECT_EQ(gas.r().y[i], r.y[i]);
        EXPECT_EQ(gas.v().x[i], v.x[i]);
        EXPECT_EQ(gas.v().y[i], v.y[i]);
    }
    // The 10 remaining particles form 45 pairs again.
    EXPECT_EQ(gas._particles_ids_pairs().size(), 45u);
}

TEST(ParticleCount, RaisingAddsMedianMassAtTheReferenceTemperature) {
    Random::shared().seed(4);
    // The median of the masses {1, 1, 4} is 1, so each added particle has mass 1 and speed
    // √(2·kB·400).
    Simulation gas = make_gas(
        {.R = 0.01, .particles_cnt = 3, .T = 400.0, .m = std::vector<double>{1.0, 1.0, 4.0}});
    gas.set_box_width(2.0);
    gas.set_params({.particles_cnt = 8});
    ASSERT_EQ(gas._n_particles(), 8);
    for (int i = 3; i < 8; ++i) {
        EXPECT_EQ(gas.m()[i], 1.0);
        EXPECT_NEAR(speed_of(gas, i), std::sqrt(2.0 * kB * 400.0), 1e-12);
        EXPECT_GE(gas.r().x[i], 0.01);
        // New particles are placed within the current width of 2.0 less R, not within the original
        // unit box.
        EXPECT_LT(gas.r().x[i], 1.99);
        EXPECT_GE(gas.r().y[i], 0.01);
        EXPECT_LT(gas.r().y[i], 0.99);
    }
    // 8 particles form 28 pairs.
    EXPECT_EQ(gas._particles_ids_pairs().size(), 28u);
    EXPECT_NEAR(gas.T_tar(), gas.T(), 1e-9);
}

TEST(ParticleCount, MedianOfAnEvenCountIsTheMeanOfTheMiddleTwo) {
    Simulation gas =
        make_gas({.particles_cnt = 4, .T = 100.0, .m = std::vector<double>{5.0, 1.0, 3.0, 100.0}});
    gas.set_params({.particles_cnt = 5});
    EXPECT_EQ(gas.m()[4], 4.0);
}

// An empty gas reads 0 K but keeps its reference temperature, so particles that join it later
// move at the speed of the temperature it had.
TEST(ParticleCount, AnEmptyGasRemembersItsTemperature) {
    Simulation empty = make_gas({.particles_cnt = 0, .T = 700.0});
    EXPECT_EQ(empty.T(), 0.0);
    EXPECT_EQ(empty.calc_kinetic_energy(), 0.0);
    empty.set_params({.particles_cnt = 4});
    for (int i = 0; i < 4; ++i) {
        // With no particles to take a median from, the added particles here have mass 1.0.
        EXPECT_EQ(empty.m()[i], 1.0);
        EXPECT_NEAR(speed_of(empty, i), std::sqrt(2.0 * kB * 700.0), 1e-12);
    }

    Simulation emptied = make_gas({.particles_cnt = 5, .T = 300.0, .m = 2.0});
    emptied.set_params({.particles_cnt = 0});
    // Removing every particle keeps T_tar, so the 3 particles added afterwards bring the measured
    // T back to 300.
    EXPECT_NEAR(emptied.T_tar(), 300.0, 1e-9);
    emptied.set_params({.particles_cnt = 3});
    EXPECT_NEAR(emptied.T(), 300.0, 1e-9);
}

TEST(Temperature, WritingRescalesFromTheReferenceTemperature) {
    Random::shared().seed(5);
    Simulation gas = make_gas({.particles_cnt = 20, .T = 400.0});
    // set_T scales every velocity by √(1600/400) = 2, taking the ratio against T_tar. It also
    // keeps E_full equal to the summed kinetic energy.
    gas.set_T(1600.0);
    EXPECT_NEAR(gas.T(), 1600.0, 1e-9);
    EXPECT_EQ(gas.T_tar(), 1600.0);
    EXPECT_NEAR(gas.E_full(), gas.calc_full_kinetic_energy(), 1e-18);

    // The ratio uses the reference, not a fresh measurement: after a hot wall heated the gas
    // the written temperature is not reached exactly.
    Simulation heated =
        gas_of(0.01, {{0.005, 0.5, -1.0, 0.0}, {0.5, 0.5, 0.0, 0.01}}, {2000.0, 0.0});
    heated.set_T(100.0);
    heated.next();
    // Scaling by √(200/100) starts from the heated energy, so the result misses 200.
    heated.set_T(200.0);
    EXPECT_NE(std::round(heated.T()), 200.0);
    // An empty set_params resets T_tar to the measured temperature.
    heated.set_params({});
    EXPECT_EQ(heated.T_tar(), heated.T());
}

TEST(Temperature, WritingToAGasAtRestGivesEveryParticleTheThermalSpeed) {
    Random::shared().seed(6);
    Simulation gas = make_gas({.particles_cnt = 6, .T = 0.0, .m = 2.0});
    ASSERT_EQ(gas.T_tar(), 0.0);
    // With T_tar at 0 there is nothing to scale from, so every particle gets the thermal speed
    // √(2·kB·300/2) instead.
    gas.set_T(300.0);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(speed_of(gas, i), std::sqrt(2.0 * kB * 300.0 / 2.0), 1e-12);
    EXPECT_NEAR(gas.T(), 300.0, 1e-9);
}

// The fixed step leaves the energy apart from its target after a thermal wall's exchange.
TEST(SetParams, WithoutKeywordsRebasesTheEnergyTargetOnly) {
    // The wall's draw decides whether the step moves the energy off its target: a fixed seed
    // for one that does.
    Random::shared().seed(5);
    Simulation gas = gas_of(0.01, {{0.005, 0.5, -0.5, 0.1}, {0.5, 0.3, 0.2, 0.0}}, {900.0, 0.0});
    gas.set_integrator(Integrator::fixed_step);
    gas.next();
    // Precondition for the rest of the test: the step must have left E_full apart from the
    // measured energy.
    ASSERT_NE(gas.E_full(), gas.calc_full_kinetic_energy());
    const ParticleRows r = gas.r(), v = gas.v();
    // Only the bookkeeping is updated; positions and velocities stay exactly as they were.
    gas.set_params({});
    EXPECT_EQ(gas.E_full(), gas.calc_full_kinetic_energy());
    EXPECT_EQ(gas.T_tar(), gas.T());
    EXPECT_EQ(gas.r(), r);
    EXPECT_EQ(gas.v(), v);
}

TEST(SetParams, MassReplacesEveryMassAndKeepsVelocities) {
    Simulation gas = small_gas();
    const ParticleRows v = gas.v();
    // Every mass is replaced by the scalar, and the velocities are kept rather than rescaled.
    gas.set_params({.m = 3.0, .T_left = 900.0, .T_right = 120.0});
    EXPECT_EQ(gas.m(), std::vector<double>(3, 3.0));
    EXPECT_EQ(gas.v(), v);
    EXPECT_EQ(gas.T_left(), 900.0);
    EXPECT_EQ(gas.T_right(), 120.0);
}

struct RadiusCase {
    double R_before;
    double width_before;
    double R;
    double width_after;
};

void PrintTo(const RadiusCase& c, std::ostream* os) {
    *os << "R " << c.R_before << " -> " << c.R << " on width " << c.width_before;
}

class RadiusWidening : public ::testing::TestWithParam<RadiusCase> {};

// The width is raised to 2R + 1e-6 when it is smaller: R = 0.3 gives 0.600001. It is also raised
// to at least 0.001 on a radius change, even though set_box_width accepted 0.0005 beforehand.
TEST_P(RadiusWidening, BoxIsAtLeastTwoRadiiAndAMillimetreWide) {
    const RadiusCase c = GetParam();
    Simulation gas = make_gas({.R = c.R_before, .particles_cnt = 4, .T = 300.0});
    gas.set_box_width(c.width_before);
    ASSERT_DOUBLE_EQ(gas.get_box_width(), c.width_before);
    gas.set_params({.R = c.R});
    EXPECT_EQ(gas.R(), c.R);
    EXPECT_DOUBLE_EQ(gas.get_box_width(), c.width_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, RadiusWidening,
                         ::testing::Values(RadiusCase{0.01, 0.5, 0.3, 0.600001},
                                           RadiusCase{0.0001, 0.0005, 0.0001, 0.001},
                                           RadiusCase{0.01, 0.5, 0.02, 0.5}));

TEST(BoxWidth, AChangeBelowANanometreChangesNothing) {
    Random::shared().seed(7);
    Simulation gas = make_gas({.particles_cnt = 5, .T = 300.0});
    gas.set_box_width(1.6);
    const ParticleRows r = gas.r();
    // A change of 5e-10 is below 1e-9, so both the width and the positions stay put.
    gas.set_box_width(1.6 + 5e-10);
    EXPECT_EQ(gas.get_box_width(), 1.6);
    EXPECT_EQ(gas.r(), r);
}

TEST(BoxWidth, DoublingScalesXAndMovesTheMidplane) {
    Simulation gas = gas_of(0.01, {{0.25, 0.3, 1.0, 2.0}, {0.995, 0.7}, {0.005, 0.2}});
    ASSERT_EQ(gas.get_midplane_position(), 0.5);
    gas.set_box_width(2.0);
    EXPECT_EQ(gas.get_box_width(), 2.0);
    // Only x scales with the width: 0.25 becomes 0.5 and 0.995 becomes 1.99. y and velocities stay
    // the same, and the midplane moves from 0.5 to 1.0.
    EXPECT_EQ(gas.r().x, (std::vector<double>{0.5, 1.99, 0.01}));
    EXPECT_EQ(gas.r().y, (std::vector<double>{0.3, 0.7, 0.2}));
    EXPECT_EQ(gas.v().x[0], 1.0);
    EXPECT_EQ(gas.get_midplane_position(), 1.0);
}

TEST(BoxWidth, NarrowerThanTwoRadiiIsRaised) {
    Simulation gas = make_gas({.R = 0.05, .particles_cnt = 2, .T = 300.0});
    gas.set_box_width(0.01);
    // 0.01 is below 2R = 0.1, so the width is raised to 0.100001.
    EXPECT_DOUBLE_EQ(gas.get_box_width(), 0.100001);
    gas.set_box_width(std::numeric_limits<double>::quiet_NaN());
    // A NaN width falls back to 1.0.
    EXPECT_EQ(gas.get_box_width(), 1.0);
}

struct TimeScaleCase {
    double scale;
    double dt;
};

void PrintTo(const TimeScaleCase& c, std::ostream* os) {
    *os << "scale " << c.scale;
}

class TimeScale : public ::testing::TestWithParam<TimeScaleCase> {};

// The scale is clamped to the range 0.05 to 5, and NaN or infinity count as 1. With TIME_STEP =
// 0.0006, scale 10 gives 0.003 and scale 0.01 gives 0.00003.
TEST_P(TimeScale, StepIsTheBaseStepTimesTheClampedScale) {
    Simulation gas = small_gas();
    gas.set_time_scale(GetParam().scale);
    EXPECT_DOUBLE_EQ(gas.dt(), GetParam().dt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeScale,
    ::testing::Values(TimeScaleCase{10.0, 0.003}, TimeScaleCase{0.01, 0.00003},
                      TimeScaleCase{2.0, 0.0012},
                      TimeScaleCase{std::numeric_limits<double>::quiet_NaN(), 0.0006},
                      TimeScaleCase{std::numeric_limits<double>::infinity(), 0.0006}));

TEST(EnergyHistory, MeanOfTheLastEntries) {
    // The hot left wall changes particle 0's energy in the first step, and set_T changes it again
    // before the second step, so the two history entries differ.
    Simulation gas = gas_of(0.01, {{0.005, 0.5, -1.0, 0.0}, {0.5, 0.5, 0.0, 0.1}}, {800.0, 0.0});
    // With no steps taken the history is empty, and the mean reads 0.
    EXPECT_EQ(gas.mean_kinetic_energy(), 0.0);
    gas.next();
    const double first = gas.calc_kinetic_energy();
    gas.set_T(100.0);
    gas.next();
    const double second = gas.calc_kinetic_energy();
    ASSERT_NE(first, second);
    // A count of 3 (larger than the history), a count of 0 and the default all average both
    // entries here, while a count of 1 takes only the last.
    EXPECT_DOUBLE_EQ(gas.mean_kinetic_energy(3), (first + second) / 2.0);
    EXPECT_DOUBLE_EQ(gas.mean_kinetic_energy(0), (first + second) / 2.0);
    EXPECT_DOUBLE_EQ(gas.mean_kinetic_energy(), (first + second) / 2.0);
    EXPECT_DOUBLE_EQ(gas.mean_kinetic_energy(1), second);
}

TEST(EnergyHistory, KeepsTheMostRecentTenThousandEntries) {
    // One slow particle between mirror walls keeps its energy exactly between the two writes.
    Simulation gas = gas_of(0.01, {{0.5, 0.5, 0.0, 0.0}});
    gas.set_T(100.0);
    gas.next();
    gas.set_T(200.0);
    for (std::size_t i = 0; i < Simulation::MAX_ENERGY_HISTORY; ++i)
        gas.next();
    // The single entry from the 100 K step is pushed out after MAX_ENERGY_HISTORY more steps,
    // leaving only entries of kB·200.
    EXPECT_NEAR(gas.mean_kinetic_energy(), kB * 200.0, 1e-13);
}

}  // namespace
}  // namespace kelvarium
