/*
 * Tests how the gas steps: the pair table, the elastic collision rule and the separation of
 * overlapping disks, the wall rule for fixed-speed, Maxwell and mirror walls, the step record and
 * clock, and the drift correction. Small gases built with gas_of are mostly advanced with
 * motion(0.0), which resolves overlaps and walls without moving anything; the results are compared
 * with values worked out by hand, or with direct calls to collide and maxwell_wall_velocity under
 * the same seed. Larger seeded runs check that energy and momentum are conserved in closed boxes
 * and that heat flows from the hot wall to the cold one. A final run abuses every setting under
 * both integrators and requires all state to stay finite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/random.h"
#include "simulation/gas_support.h"
#include "simulation/simulation.h"

namespace kelvarium {
namespace {

using testing::all_finite;
using testing::gas_of;
using testing::kinetic_energy_of;
using testing::Particle;
using testing::speed_of;

// Radius of most hand-built disks; two of them touch when their centres are 0.02 apart.
constexpr double R = 0.01;

// Distance between the centres of disks i and j in the gas's current positions.
double distance(const Simulation& gas, int i, int j) {
    return std::hypot(gas.r().x[i] - gas.r().x[j], gas.r().y[i] - gas.r().y[j]);
}

// Four particles give 4·3/2 = 6 pairs with i < j, ordered by i and then by j.
TEST(PairTable, ListsEveryPairInLexicographicOrder) {
    const Simulation gas({.particles_cnt = 4, .T = 100.0}, {}, {});
    EXPECT_EQ(gas._particles_ids_pairs().first, (std::vector<int>{0, 0, 0, 1, 1, 2}));
    EXPECT_EQ(gas._particles_ids_pairs().second, (std::vector<int>{1, 2, 3, 2, 3, 3}));
    // With fewer than two particles there is no pair at all.
    EXPECT_TRUE(all_index_pairs(1).empty());
    EXPECT_TRUE(all_index_pairs(0).empty());
}

TEST(Collision, EqualMassesExchangeVelocitiesAndEndTwoRadiiApart) {
    // The centres are 0.015 apart, 0.005 closer than 2R, so each disk is pushed 0.0025 outward
    // along x: they end at 0.4975 and 0.5175, and the sum of their positions stays 1.015.
    Simulation gas = gas_of(R, {{0.5, 0.5, 1.0, 0.0}, {0.515, 0.5, -1.0, 0.0}});
    gas.motion(0.0);
    EXPECT_DOUBLE_EQ(gas.v().x[0], -1.0);
    EXPECT_DOUBLE_EQ(gas.v().x[1], 1.0);
    EXPECT_EQ(gas.v().y[0], 0.0);
    EXPECT_NEAR(distance(gas, 0, 1), 2 * R, 1e-15);
    EXPECT_NEAR(gas.r().x[0] + gas.r().x[1], 1.015, 1e-15);
}

TEST(Collision, UnequalMassesFollowTheElasticFormula) {
    // Head-on, with masses 1 and 3 and velocities 1 and −1: v0' = ((1−3)·1 + 2·3·(−1))/4 = −2 and
    // v1' = ((3−1)·(−1) + 2·1·1)/4 = 0.
    Simulation gas = gas_of(R, {{0.5, 0.5, 1.0, 0.0, 1.0}, {0.51, 0.5, -1.0, 0.0, 3.0}});
    gas.motion(0.0);
    EXPECT_DOUBLE_EQ(gas.v().x[0], -2.0);
    EXPECT_NEAR(gas.v().x[1], 0.0, 1e-15);
}

TEST(Collision, SeparatingPairsStillCollide) {
    // These disks already move apart along x, yet because they overlap they collide anyway: with
    // equal masses the x components swap and the y components stay, so the rule never asks whether
    // a pair is approaching.
    Simulation gas = gas_of(R, {{0.5, 0.5, -1.0, 0.5}, {0.51, 0.5, 1.0, -0.5}});
    gas.motion(0.0);
    EXPECT_DOUBLE_EQ(gas.v().x[0], 1.0);
    EXPECT_DOUBLE_EQ(gas.v().x[1], -1.0);
    EXPECT_EQ(gas.v().y[0], 0.5);
    EXPECT_NEAR(distance(gas, 0, 1), 2 * R, 1e-15);
}

TEST(Collision, ObliqueCollisionConservesMomentumAndEnergy) {
    Simulation gas = gas_of(R, {{0.5, 0.5, 0.7, -0.2, 2.0}, {0.512, 0.508, -0.3, 0.4, 0.5}});
    const double energy = gas.calc_full_kinetic_energy();
    // Momentum before the collision: px = 1.4 − 0.15 = 1.25 and py = −0.4 + 0.2 = −0.2.
    const double px = 2.0 * 0.7 + 0.5 * -0.3, py = 2.0 * -0.2 + 0.5 * 0.4;
    gas.motion(0.0);
    EXPECT_NEAR(gas.calc_full_kinetic_energy(), energy, 1e-15);
    EXPECT_NEAR(2.0 * gas.v().x[0] + 0.5 * gas.v().x[1], px, 1e-15);
    EXPECT_NEAR(2.0 * gas.v().y[0] + 0.5 * gas.v().y[1], py, 1e-15);
}

// Particle 0 overlaps 1 and 2, which do not overlap each other. Pair (0,1) is resolved first;
// pair (0,2) then starts from particle 0's result of (0,1), both for its velocity and for its
// position, so particle 0 carries the effect of both pairs.
TEST(Collision, ParticleInSeveralPairsMeetsThemOneAfterAnother) {
    // Pair (0,1) is about 0.0143 apart and pair (0,2) about 0.0136, both under 2R; pair (1,2) is
    // about 0.0279 apart, so it does not overlap.
    const std::vector<Particle> start = {
        {0.5, 0.5, 0.2, 0.1, 1.0}, {0.486, 0.503, 0.5, -0.3, 2.0}, {0.513, 0.496, -0.4, 0.2, 1.5}};
    Simulation gas = gas_of(R, start);
    const double energy = gas.calc_full_kinetic_energy();
    gas.motion(0.0);

    Velocity v0{start[0].vx, start[0].vy}, v1{start[1].vx, start[1].vy};
    Velocity v2{start[2].vx, start[2].vy};
    // Both reference collisions use the starting centres, so only the velocity passes from the
    // first collision into the second; the exact equalities below require the gas to take the same
    // lines of centres.
    collide(start[0].m, start[1].m, start[0].x, start[0].y, start[1].x, start[1].y, v0, v1);
    const Velocity v0_after_01 = v0;
    collide(start[0].m, start[2].m, start[0].x, start[0].y, start[2].x, start[2].y, v0, v2);
    EXPECT_EQ(gas.v().x[0], v0.x);
    EXPECT_EQ(gas.v().y[0], v0.y);
    // The second pair really changed particle 0, so this test tells chained collisions apart from
    // a single one.
    EXPECT_NE(gas.v().x[0], v0_after_01.x);
    EXPECT_EQ(gas.v().x[1], v1.x);
    EXPECT_EQ(gas.v().y[1], v1.y);
    EXPECT_EQ(gas.v().x[2], v2.x);
    EXPECT_EQ(gas.v().y[2], v2.y);
    EXPECT_NEAR(gas.calc_full_kinetic_energy(), energy, 1e-15);
    // Summing the momentum change over all three particles catches any pair that did not conserve
    // it.
    double px = 0.0, py = 0.0;
    for (int i = 0; i < 3; ++i) {
        px += start[i].m * (gas.v().x[i] - start[i].vx);
        py += start[i].m * (gas.v().y[i] - start[i].vy);
    }
    EXPECT_NEAR(px, 0.0, 1e-15);
    EXPECT_NEAR(py, 0.0, 1e-15);

    // (0,1) is pushed apart first; (0,2) is measured from where that left particle 0, and is
    // still overlapping, so particle 0 is pushed twice and both pairs end exactly 2R apart.
    EXPECT_NEAR(distance(gas, 0, 2), 2 * R, 1e-15);
    const double dx = start[0].x - start[1].x, dy = start[0].y - start[1].y;
    // Each disk of the first pair moves half of the overlap, 2R − dist, along the line of centres:
    // particle 1 away from 0, and particle 0 toward x0.
    const double dist = std::hypot(dx, dy), half = (2 * R - dist) / 2;
    EXPECT_DOUBLE_EQ(gas.r().x[1], start[1].x - dx / dist * half);
    EXPECT_DOUBLE_EQ(gas.r().y[1], start[1].y - dy / dist * half);
    const double x0 = start[0].x + dx / dist * half, y0 = start[0].y + dy / dist * half;
    // The second separation is measured from x0, where the first push left particle 0, and from
    // particle 2's starting centre.
    const double ex = x0 - start[2].x, ey = y0 - start[2].y;
    const double gap = std::hypot(ex, ey), half2 = (2 * R - gap) / 2;
    // Confirms that the pair is still overlapping after the first push; otherwise the expectations
    // below would describe a collision that never happens.
    ASSERT_GT(half2, 0.0);
    EXPECT_DOUBLE_EQ(gas.r().x[0], x0 + ex / gap * half2);
    EXPECT_DOUBLE_EQ(gas.r().y[0], y0 + ey / gap * half2);
    EXPECT_DOUBLE_EQ(gas.r().x[2], start[2].x - ex / gap * half2);
    EXPECT_DOUBLE_EQ(gas.r().y[2], start[2].y - ey / gap * half2);
}

TEST(Collision, CentresExactlyTwoRadiiApartDoNotCollide) {
    // 0.125, 0.25 and 0.5 are exact in binary, so the centres are exactly 2R apart; contact counts
    // only when they are strictly closer, so nothing changes.
    Simulation gas = gas_of(0.125, {{0.25, 0.5, 1.0, 0.0}, {0.5, 0.5, -1.0, 0.0}});
    gas.motion(0.0);
    EXPECT_EQ(gas.v().x, (std::vector<double>{1.0, -1.0}));
    EXPECT_EQ(gas.r().x, (std::vector<double>{0.25, 0.5}));
}

// Coincident centres have no line of centres: the pair keeps its velocities and is parted along x.
TEST(Collision, CoincidentCentresPartAlongXWithoutChangingVelocities) {
    Simulation gas = gas_of(R, {{0.5, 0.5, 0.3, -0.1}, {0.5, 0.5, -0.2, 0.4}});
    gas.motion(0.0);
    EXPECT_EQ(gas.v().x, (std::vector<double>{0.3, -0.2}));
    EXPECT_EQ(gas.v().y, (std::vector<double>{-0.1, 0.4}));
    // Each disk is moved by R along x, particle 0 to the right, so the pair ends exactly 2R apart.
    EXPECT_EQ(gas.r().x, (std::vector<double>{0.51, 0.49}));
    EXPECT_EQ(gas.r().y, (std::vector<double>{0.5, 0.5}));

    Velocity a{1.0, 2.0}, b{3.0, 4.0};
    // Called directly with identical centres, collide also leaves both velocities unchanged.
    collide(1.0, 1.0, 0.2, 0.2, 0.2, 0.2, a, b);
    EXPECT_EQ(a.x, 1.0);
    EXPECT_EQ(a.y, 2.0);
    EXPECT_EQ(b.x, 3.0);
    EXPECT_EQ(b.y, 4.0);
}

// One particle, the wall temperatures and model, the sides expected to list it and its expected
// state after the wall rule.
struct WallCase {
    const char* name;
    Particle particle;
    ThermalWallConfig walls;
    std::vector<std::string> sides;  // the walls that list the particle
    double x_after;
    double y_after;
    double vx_after;
    double vy_after;
};

void PrintTo(const WallCase& c, std::ostream* os) {
    *os << c.name;
}

// The speed whose kinetic energy ½·m·v² equals kB·T: ½·m·(2·kB·T/m) = kB·T.
double thermal(double T, double m) {
    return std::sqrt(2.0 * kB * T / m);
}

class WallRule : public ::testing::TestWithParam<WallCase> {};

TEST_P(WallRule, PlacesListsAndReflects) {
    const WallCase& c = GetParam();
    Simulation gas = gas_of(R, {c.particle}, c.walls);
    // A zero-length motion applies only the wall rule, so the expected positions are the ones the
    // rule sets.
    gas.motion(0.0);
    // at() below requires every side to be a key of the map, even a side with no hits.
    const IndexMap hits = gas.get_last_wall_hits();
    for (const std::string side : {"left", "right", "top", "bottom"}) {
        const bool listed = std::find(c.sides.begin(), c.sides.end(), side) != c.sides.end();
        EXPECT_EQ(hits.at(side), listed ? std::vector<int>{0} : std::vector<int>{}) << side;
    }
    EXPECT_DOUBLE_EQ(gas.r().x[0], c.x_after);
    EXPECT_DOUBLE_EQ(gas.r().y[0], c.y_after);
    // The velocities are rescaled to a thermal speed, so they are compared within rounding rather
    // than exactly.
    EXPECT_NEAR(gas.v().x[0], c.vx_after, 1e-12);
    EXPECT_NEAR(gas.v().y[0], c.vy_after, 1e-12);
}

const double M = 2e-05;

// Worked cases: a particle at R/2 moving (−3, 4), speed 5, is put back at x = R, and a 500 K
// fixed-speed wall reflects it and rescales it to thermal speed in the same direction, (0.6,
// 0.8)·thermal; at 0 K the wall is a pure mirror; a particle moving away from a wall is neither
// moved nor listed; in a corner the left wall's thermal speed along (1, −1)/√2 is then mirrored by
// the floor; the top wall mirrors even between walls at 500 K.
INSTANTIATE_TEST_SUITE_P(Cases, WallRule,
                         ::testing::Values(WallCase{"ThermalLeftWall",
                                                    {R / 2, 0.5, -3.0, 4.0, M},
                                                    {500.0, 0.0, WallModel::fixed_speed},
                                                    {"left"},
                                                    R,
                                                    0.5,
                                                    0.6 * thermal(500.0, M),
                                                    0.8 * thermal(500.0, M)},
                                           WallCase{"MirrorLeftWallAtZeroKelvin",
                                                    {R / 2, 0.5, -3.0, 4.0, M},
                                                    {0.0, 0.0, WallModel::fixed_speed},
                                                    {"left"},
                                                    R,
                                                    0.5,
                                                    3.0,
                                                    4.0},
                                           WallCase{"PerpendicularToTheRightWall",
                                                    {1.0 - R / 3, 0.5, 2.0, 0.0, M},
                                                    {0.0, 100.0, WallModel::fixed_speed},
                                                    {"right"},
                                                    1.0 - R,
                                                    0.5,
                                                    -thermal(100.0, M),
                                                    0.0},
                                           WallCase{"RestingOnAThermalWallLeavesStraightOut",
                                                    {R / 2, 0.5, -1e-14, 0.0, M},
                                                    {300.0, 0.0, WallModel::fixed_speed},
                                                    {"left"},
                                                    R,
                                                    0.5,
                                                    thermal(300.0, M),
                                                    0.0},
                                           WallCase{"MovingAwayFromTheLeftWall",
                                                    {R / 2, 0.5, 1.0, 0.5, M},
                                                    {500.0, 0.0, WallModel::fixed_speed},
                                                    {},
                                                    R / 2,
                                                    0.5,
                                                    1.0,
                                                    0.5},
                                           WallCase{"LowerLeftCorner",
                                                    {R / 2, R / 4, -1.0, -1.0, M},
                                                    {800.0, 0.0, WallModel::fixed_speed},
                                                    {"left", "bottom"},
                                                    R,
                                                    R,
                                                    thermal(800.0, M) / std::sqrt(2.0),
                                                    thermal(800.0, M) / std::sqrt(2.0)},
                                           WallCase{"TopWallIsAMirror",
                                                    {0.7, 1.0 - R / 2, 0.5, 2.0, M},
                                                    {500.0, 500.0, WallModel::fixed_speed},
                                                    {"top"},
                                                    0.7,
                                                    1.0 - R,
                                                    0.5,
                                                    -2.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WallRule, AParticleLeavingAThermalWallCarriesExactlyKBTimesItsTemperature) {
    for (const double T : {100.0, 500.0, 2000.0}) {
        // The particle starts inside the left wall's limit line and moving toward it, so the
        // single step takes it through that wall.
        Simulation gas =
            gas_of(R, {{R / 2, 0.3, -7.0, 1.0, 2e-05}}, {T, 0.0, WallModel::fixed_speed});
        gas.next();
        // The fixed-speed wall sets ½·m·v² to kB·T exactly, so only rounding, four parts in 10¹⁵,
        // is allowed.
        EXPECT_NEAR(kinetic_energy_of(gas, 0), kB * T, 4e-15 * kB * T) << T;
    }
}

// The Maxwell wall's leaving velocities: normal speeds from the flux-weighted density
// v·exp(−v²/2σ²), tangential ones normal with variance σ² = kB·T/m, always out of the wall.
TEST(MaxwellWall, DrawsTheFluxWeightedDistribution) {
    // A fixed seed makes the 200 000 draws, and so the pass or fail, repeatable.
    Random::shared().seed(31);
    const double T = 800.0, sigma = std::sqrt(kB * T / M);
    const int draws = 200000;
    double normal = 0.0, normal2 = 0.0, tangential = 0.0, tangential2 = 0.0;
    int fast = 0;
    for (int k = 0; k < draws; ++k) {
        // Odd draws leave a wall whose outward normal is +x and even draws one whose normal is −x,
        // so both signs of the normal are exercised.
        const Velocity v = maxwell_wall_velocity(k % 2 ? 1.0 : -1.0, T, M);
        const double out = k % 2 ? v.x : -v.x;
        // The outward component is never negative: a drawn particle never heads back into its
        // wall.
        ASSERT_GE(out, 0.0);
        normal += out;
        normal2 += out * out;
        tangential += v.y;
        tangential2 += v.y * v.y;
        fast += out > std::sqrt(2.0) * sigma;
    }
    // For the density (v/σ²)·exp(−v²/2σ²) the mean is σ·√(π/2) ≈ 1.25σ and the mean square is 2σ²;
    // with a standard deviation of about 0.65σ, the tolerance of 0.005σ is about three standard
    // errors of 200 000 draws.
    EXPECT_NEAR(normal / draws, std::sqrt(std::numbers::pi / 2.0) * sigma, 0.005 * sigma);
    EXPECT_NEAR(normal2 / draws, 2.0 * sigma * sigma, 0.01 * sigma * sigma);
    // P(v > √2·σ) = e⁻¹ for the flux-weighted density; a half-normal would give 0.157.
    EXPECT_NEAR(double(fast) / draws, std::exp(-1.0), 0.004);
    // The tangential component is centred on zero with variance σ².
    EXPECT_NEAR(tangential / draws, 0.0, 0.01 * sigma);
    EXPECT_NEAR(tangential2 / draws, sigma * sigma, 0.01 * sigma * sigma);
    // What a wall hands each leaving particle on average: kB·T from the normal motion and
    // ½·kB·T from the tangential one.
    EXPECT_NEAR(0.5 * M * (normal2 + tangential2) / draws, 1.5 * kB * T, 0.01 * kB * T);
}

// In the gas the Maxwell wall keeps everything else of the wall rule: selection, placement on the
// limit line, the hit list, the mirror at 0 K and the corner order; its draws repeat with the seed.
TEST(MaxwellWall, KeepsTheRestOfTheWallRule) {
    // The particle starts beyond both the left and the bottom limit lines and moves toward both
    // walls.
    const Particle arriving{R / 2, R / 4, -3.0, -4.0, M};
    // Seeding right before building the gas makes the wall's draw depend only on the seed.
    const auto step = [&](ThermalWallConfig walls, std::uint64_t seed) {
        Random::shared().seed(seed);
        Simulation gas = gas_of(R, {arriving}, walls);
        gas.motion(0.0);
        return gas;
    };
    const Simulation hot = step({700.0, 0.0, WallModel::maxwell}, 4);
    // Drawing once after the same seed reproduces the gas's draw only if the left wall takes the
    // first value from the shared generator.
    Random::shared().seed(4);
    const Velocity drawn = maxwell_wall_velocity(1.0, 700.0, M);
    EXPECT_EQ(hot.r().x[0], R);
    EXPECT_EQ(hot.r().y[0], R);
    EXPECT_EQ(hot.get_last_wall_hits().at("left"), std::vector<int>{0});
    EXPECT_EQ(hot.get_last_wall_hits().at("bottom"), std::vector<int>{0});
    // The left wall's draw is kept as it is.
    EXPECT_EQ(hot.v().x[0], drawn.x);
    // The floor, second in the order, sends upward whatever the left wall drew.
    EXPECT_EQ(hot.v().y[0], std::abs(drawn.y));
    EXPECT_GT(hot.v().x[0], 0.0);

    // The same seed reproduces the draw, and a different seed changes it.
    EXPECT_EQ(step({700.0, 0.0, WallModel::maxwell}, 4).v().x[0], hot.v().x[0]);
    EXPECT_NE(step({700.0, 0.0, WallModel::maxwell}, 5).v().x[0], hot.v().x[0]);

    // A 0 K left wall and the mirror floor simply reverse both components of (−3, −4).
    const Simulation mirror = step({0.0, 0.0, WallModel::maxwell}, 4);
    EXPECT_EQ(mirror.v().x[0], 3.0);
    EXPECT_EQ(mirror.v().y[0], 4.0);
}

// A particle that meets a Maxwell wall and a mirror in one step leaves the corner moving into
// the box on both axes, whatever the wall drew for it.
TEST(MaxwellWall, ACornerSendsEveryParticleIntoTheBox) {
    struct Corner {
        double x, y, vx, vy;
    };
    // The box of gas_of is 1 wide and 1 high.
    const double W = 1.0;
    // Each disk sits on the limit lines of one corner, moving out of the box through both.
    const Corner corners[] = {{R, R, -1.0, -1.0},
                              {R, 1.0 - R, -1.0, 1.0},
                              {W - R, R, 1.0, -1.0},
                              {W - R, 1.0 - R, 1.0, 1.0}};
    // A single seed before all 4000 draws keeps the whole sequence repeatable.
    Random::shared().seed(77);
    for (const Corner& c : corners) {
        for (int draw = 0; draw < 1000; ++draw) {
            Simulation gas =
                gas_of(R, {{c.x, c.y, c.vx, c.vy, M}}, {700.0, 700.0, WallModel::maxwell});
            gas.motion(0.0);
            // A negative product means that component now points the other way, into the box.
            ASSERT_LT(gas.v().x[0] * c.vx, 0.0) << c.x << "," << c.y << " draw " << draw;
            ASSERT_LT(gas.v().y[0] * c.vy, 0.0) << c.x << "," << c.y << " draw " << draw;
            // The exact scheme meets both walls at the same instant within a step.
            Simulation exact = gas_of(R, {{c.x - 1e-7 * c.vx, c.y - 1e-7 * c.vy, c.vx, c.vy, M}},
                                      {700.0, 700.0, WallModel::maxwell});
            // Set explicitly, so this half tests the event-driven scheme whatever gas_of chooses.
            exact.set_integrator(Integrator::event_driven);
            exact.motion(1e-6);
            ASSERT_LT(exact.v().x[0] * c.vx, 0.0) << c.x << "," << c.y << " draw " << draw;
            ASSERT_LT(exact.v().y[0] * c.vy, 0.0) << c.x << "," << c.y << " draw " << draw;
        }
    }
}

TEST(Step, NextMovesByTheStepAndReturnsTheLiveArrays) {
    Simulation gas = gas_of(R, {{0.3, 0.4, 2.0, -1.0}});
    // At time scale 2 a step lasts 0.0012, so the disk moves by its velocity times 0.0012.
    gas.set_time_scale(2.0);
    const StepRecord record = gas.next();
    EXPECT_DOUBLE_EQ(gas.r().x[0], 0.3 + 2.0 * 0.0012);
    EXPECT_DOUBLE_EQ(gas.r().y[0], 0.4 - 1.0 * 0.0012);
    // The record refers to the gas's own arrays, not to copies: the addresses are equal.
    EXPECT_EQ(&record.r, &gas.r());
    EXPECT_EQ(&record.v, &gas.v());
    EXPECT_EQ(record.r_spring.size(), 0u);
    EXPECT_EQ(record.v_spring.size(), 0u);
    EXPECT_EQ(record.work, 0.0);
    EXPECT_EQ(gas.frame_no(), 2);
    EXPECT_DOUBLE_EQ(gas.get_elapsed_time(), 0.0012);

    // Copying the rows lets the test compare the positions after the call with those before it.
    const ParticleRows r = gas.r();
    // A negative duration moves nothing and does not advance the clock.
    gas.motion(-0.5);
    EXPECT_EQ(gas.r(), r);
    EXPECT_DOUBLE_EQ(gas.get_elapsed_time(), 0.0012);
}

// Total energy 1000·kB; a hotter left wall lifts particle 0 from 500·kB to T·kB in the first
// step. That is heat the walls put in, not drift: the correction after the 4th step leaves it, and
// its target is what the books say the gas holds, whether the rise is 4 % or 100 %.
TEST(DriftCorrection, LetsTheWallsHeatThroughAndTargetsWhatTheBooksSay) {
    // 540 K lifts the total from 1000·kB to 1040·kB, a 4 % rise; 1500 K lifts it to 2000·kB, a 100
    // % rise.
    for (const double T : {540.0, 1500.0}) {
        // Each particle starts with kinetic energy ½·m·s² = 500·kB. Particle 0 starts at R/2
        // moving toward the left wall, so it reaches that wall in the first step.
        const double m = 2e-05, s = thermal(500.0, m);
        Simulation gas = gas_of(0.001, {{0.0005, 0.5, -s, 0.0, m}, {0.5, 0.5, 0.0, s, m}},
                                {0.0, 0.0, WallModel::fixed_speed});
        gas.set_params({.T_left = T});
        ASSERT_NEAR(gas.E_full(), 1000.0 * kB, 1e-15);
        for (int step = 1; step <= 4; ++step)
            gas.next();
        // The counter is back at 0 after the fourth step, so that step included the drift
        // correction.
        ASSERT_EQ(gas.frame_no(), 0);
        // Particle 0 leaves the fixed-speed wall with T·kB, and particle 1 keeps its 500·kB.
        const double expected = (500.0 + T) * kB;
        EXPECT_NEAR(gas.calc_full_kinetic_energy(), expected, 1e-15) << T;
        EXPECT_NEAR(gas.E_full(), expected, 1e-15) << T;
        EXPECT_EQ(gas.energy_ledger().drift_correction, 0.0) << T;
    }
}

// Collisions and mirror walls exchange energy but never create or lose any, step by step; only
// the drift correction's steps are left out. The fixed step, whose collisions are the overlaps
// found at each step.
TEST(Physics, CollisionsAndMirrorWallsConserveKineticEnergy) {
    Random::shared().seed(2024);
    // Walls at 0 K are mirrors, so the walls exchange no energy with the gas.
    Simulation gas({.R = 0.01, .particles_cnt = 120, .T = 900.0, .m = 2e-05}, {0.0, 0.0}, {},
                   Integrator::fixed_step);
    gas.set_box_width(1.6);
    int steps_with_collisions = 0;
    for (int step = 0; step < 2000; ++step) {
        // The pairs overlapping before the step are the collisions that step resolves, so a
        // non-empty list marks a step with collisions.
        const PairList pairs = testing::pairs_closer_than(gas.r(), 2.0 * gas.R());
        const double before = gas.calc_full_kinetic_energy();
        gas.next();
        // A counter of 0 marks a step that ran the drift correction, which may change the energy,
        // so that step is not checked.
        if (gas.frame_no() == 0)
            continue;
        if (!pairs.empty())
            ++steps_with_collisions;
        // Away from drift-correction steps the kinetic energy may change only by rounding, one
        // part in 10¹².
        ASSERT_NEAR(gas.calc_full_kinetic_energy(), before, 1e-12 * before) << step;
    }
    // More than 500 of the checked steps had collisions, so the conservation check above was not
    // passing on empty steps.
    EXPECT_GT(steps_with_collisions, 500);
}

struct ClosedBoxCase {
    const char* name;
    int particles;
    double time_scale;
};

void PrintTo(const ClosedBoxCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosedBox : public ::testing::TestWithParam<ClosedBoxCase> {};

// Four mirror walls and no drift correction: the collisions alone decide the energy. Disks of the
// demo's default size start at random places, overlapping, at 500 K, at the demo's normal speed
// and at its longest step, with the fixed step. Per step, the momentum the mirrors give back
// (twice the reflected component) is all the momentum may change by.
TEST_P(ClosedBox, CollisionsKeepEnergyAndMomentum) {
    const ClosedBoxCase& c = GetParam();
    Random::shared().seed(18);
    // Mirror walls and the fixed step; the time scale set below stretches each step.
    Simulation gas({.R = 0.013, .particles_cnt = c.particles, .T = 500.0, .m = 2e-05}, {0.0, 0.0},
                   {}, Integrator::fixed_step);
    gas.set_box_width(3.2);
    gas.set_time_scale(c.time_scale);
    const double energy = gas.calc_full_kinetic_energy();
    // Returns the momentum components and the sum of m·|v|; the total momentum can be close to
    // zero, so the sum sets the tolerance instead.
    const auto momentum = [&] {
        double px = 0.0, py = 0.0, scale = 0.0;
        for (int i = 0; i < gas._n_particles(); ++i) {
            px += gas.m()[i] * gas.v().x[i];
            py += gas.m()[i] * gas.v().y[i];
            scale += gas.m()[i] * speed_of(gas, i);
        }
        return std::tuple{px, py, scale};
    };
    // The test's own grid finds the overlapping pairs before each step, independently of the gas's
    // bookkeeping.
    CollisionGrid grid;
    PairList pairs;
    int collisions = 0;
    for (int step = 0; step < 8000; ++step) {
        const auto [px, py, scale] = momentum();
        grid.find_colliding_pairs(gas.r(), gas.R(), pairs);
        collisions += static_cast<int>(pairs.size());
        gas.motion(gas.dt());
        const IndexMap hits = gas.get_last_wall_hits();
        // A mirror reverses one component, so a particle listed on a side wall gained 2·m·vx, with
        // vx its velocity after the reflection; the floor and ceiling do the same in y.
        double wall_x = 0.0, wall_y = 0.0;
        for (const char* side : {"left", "right"})
            for (const int i : hits.at(side))
                wall_x += 2.0 * gas.m()[i] * gas.v().x[i];
        for (const char* side : {"bottom", "top"})
            for (const int i : hits.at(side))
                wall_y += 2.0 * gas.m()[i] * gas.v().y[i];
        const auto [qx, qy, unused] = momentum();
        // Whatever the mirrors did not account for would have to come from collisions, and
        // collisions must add nothing.
        ASSERT_NEAR(qx - px - wall_x, 0.0, 1e-12 * scale) << "step " << step;
        ASSERT_NEAR(qy - py - wall_y, 0.0, 1e-12 * scale) << "step " << step;
    }
    // Over all 8000 steps the energy may drift by one part in 10⁹ at most.
    EXPECT_NEAR(gas.calc_full_kinetic_energy(), energy, 1e-9 * energy);
    // Enough collisions, many of them sharing a particle, for the test to mean something.
    EXPECT_GT(collisions, 20 * c.particles);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedBox,
                         ::testing::Values(ClosedBoxCase{"N200NormalSpeed", 200, 1.0},
                                           ClosedBoxCase{"N500NormalSpeed", 500, 1.0},
                                           ClosedBoxCase{"N200LongestStep", 200, 1.99},
                                           ClosedBoxCase{"N500LongestStep", 500, 1.99}),
                         [](const auto& info) { return std::string(info.param.name); });

// Mean raw midplane flux between walls at T_left and T_right. The fixed seed gives both calls the
// same starting gas, and the first 3000 steps are discarded before the 12 000 that are averaged.
double mean_flux(double T_left, double T_right) {
    Random::shared().seed(77);
    Simulation gas({.R = 0.01, .particles_cnt = 300, .T = 500.0, .m = 2e-05}, {T_left, T_right},
                   {});
    gas.set_box_width(1.6);
    for (int step = 0; step < 3000; ++step)
        gas.next();
    double sum = 0.0;
    const int steps = 12000;
    for (int step = 0; step < steps; ++step) {
        gas.next();
        sum += gas.get_last_midplane_flux_raw();
    }
    return sum / steps;
}

TEST(Physics, HeatFlowsFromTheHotWallToTheColdOne) {
    const double gradient = mean_flux(2000.0, 100.0);
    const double uniform = mean_flux(500.0, 500.0);
    EXPECT_GT(gradient, 0.0);
    // Walls at the same temperature leave a mean flux below a tenth of the hot/cold one.
    EXPECT_LT(std::abs(uniform), 0.1 * gradient);
}

class AnyIntegrator : public ::testing::TestWithParam<Integrator> {};

// Abuse of every setting, including boxes narrower than the disks in them need. The exact gas
// cannot move disks that have no room: it stops such a step with its error, and the state stays
// finite all the same.
TEST_P(AnyIntegrator, NoStateBecomesNaNOrInfinite) {
    Random::shared().seed(99);
    // The gas starts at 0 K, with the walls at 2000 K and 100 K.
    Simulation gas({.R = 0.02, .particles_cnt = 60, .T = 0.0, .m = 2e-05}, {2000.0, 100.0}, {},
                   GetParam());
    // The fixed step must never throw. The event-driven gas may stop a step only with a
    // runtime_error carrying this message; any other exception is not caught, so it fails the
    // test.
    const auto next = [&] {
        if (GetParam() == Integrator::fixed_step) {
            gas.next();
            return;
        }
        try {
            gas.next();
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("the gas stopped advancing"), std::string::npos)
                << e.what();
        }
    };
    // Particles stacked exactly on each other, at rest, and outside the box.
    gas.add_particles({{0.4, 0.4, 0.4, -0.3, 1.7}, {0.6, 0.6, 0.6, 1.4, -0.2}},
                      {{0.0, 0.0, 0.0, 5.0, -3.0}, {0.0, 0.0, 0.0, 0.0, 0.0}},
                      {2e-05, 2e-05, 1e-05, 2e-05, 2e-05});
    // Checks the positions, the velocities and every derived quantity the program shows; a NaN
    // fails isfinite as well.
    const auto check = [&](const char* after) {
        ASSERT_TRUE(all_finite(gas.r().x) && all_finite(gas.r().y)) << after;
        ASSERT_TRUE(all_finite(gas.v().x) && all_finite(gas.v().y)) << after;
        for (const double value :
             {gas.T(), gas.calc_full_kinetic_energy(), gas.mean_kinetic_energy(),
              gas.get_last_midplane_flux(), gas.get_last_midplane_flux_raw(),
              gas.get_cumulative_midplane_heat(), gas.get_midplane_position(), gas.E_full()}) {
            ASSERT_TRUE(std::isfinite(value)) << after;
        }
    };
    // 40 rounds of 25 steps each; the eight kinds of change take turns, so each one comes up five
    // times, with values that depend on the round.
    for (int round = 0; round < 40; ++round) {
        for (int step = 0; step < 25; ++step)
            next();
        check("steps");
        switch (round % 8) {
            case 0:
                // The temperature runs from 1 K up to 1951 K.
                gas.set_T(1.0 + 50.0 * round);
                break;
            case 1:
                // The radius runs over 0.001, 0.005, 0.009, 0.013 and 0.017.
                gas.set_params({.R = 0.001 + 0.004 * (round % 5)});
                break;
            case 2:
                // On the rounds with this change (2, 10, 18, 26 and 34) only round 18 empties the
                // gas; the others ask for 5 + 7·round particles.
                gas.set_params({.particles_cnt = round % 3 == 0 ? 0 : 5 + 7 * round});
                break;
            case 3:
                gas.set_box_width(round % 2 ? 0.0 : 3.2);
                break;
            case 4:
                // A time scale of 0, which stops time, on rounds 4, 20 and 28, and 50 on rounds 12
                // and 36.
                gas.set_time_scale(round % 3 ? 0.0 : 50.0);
                break;
            case 5:
                // The mass grows with the round; the left wall becomes a 0 K mirror and the right
                // wall rises to 3000 K.
                gas.set_params({.m = 1e-05 * round, .T_left = 0.0, .T_right = 3000.0});
                break;
            case 6:
                gas.reset_midplane_statistics();
                break;
            case 7:
                // Brings the gas back to 80 particles and a 2000 K left wall before the cycle
                // starts again.
                gas.set_params({.particles_cnt = 80, .T_left = 2000.0});
                break;
        }
        check("a parameter change");
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, AnyIntegrator,
                         ::testing::Values(Integrator::fixed_step, Integrator::event_driven),
                         [](const auto& info) { return integrator_name(info.param); });

}  // namespace
}  // namespace kelvarium
