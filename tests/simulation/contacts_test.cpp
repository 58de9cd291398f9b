#include "simulation/contacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/random.h"
#include "simulation/gas_support.h"
#include "simulation/simulation.h"

namespace kelvarium {
namespace {

struct Layout {
    const char* name;
    int min_count;
    int max_count;
    double min_R;
    double max_R;
    double max_width;
    // Fraction of the box's width and height the particles are packed into.
    double packing;
    // Fraction of particles placed exactly on top of another one.
    double stacked;
};

void PrintTo(const Layout& c, std::ostream* os) {
    *os << c.name;
}

ParticleRows random_state(const Layout& layout, int count, double R, double width) {
    Random& random = Random::shared();
    ParticleRows r;
    // Some particles stand a little beyond the walls, as they do between steps.
    const double slack = 2.0 * R;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && random.uniform() < layout.stacked) {
            const int other = random.integer(0, i - 1);
            r.x.push_back(r.x[other]);
            r.y.push_back(r.y[other]);
            continue;
        }
        r.x.push_back(random.uniform(-slack, width * layout.packing + slack));
        r.y.push_back(random.uniform(-slack, layout.packing + slack));
    }
    return r;
}

class PairDetection : public ::testing::TestWithParam<Layout> {};

// The grid must find exactly the pairs of the all-pairs test, in the same order, so that a step
// gives the same result to the last bit whichever detection runs.
TEST_P(PairDetection, GridFindsExactlyTheAllPairsCollisionsInTableOrder) {
    const Layout& layout = GetParam();
    Random::shared().seed(1234);
    CollisionGrid grid;
    std::size_t total_pairs = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const int count = Random::shared().integer(layout.min_count, layout.max_count);
        const double R = Random::shared().uniform(layout.min_R, layout.max_R);
        const double width = Random::shared().uniform(2.0 * R + 1e-6, layout.max_width);
        const ParticleRows r = random_state(layout, count, R, width);
        PairList found;
        const PairList expected = testing::pairs_closer_than(r, 2.0 * R);
        grid.find_colliding_pairs(r, R, found);
        ASSERT_EQ(found, expected) << "trial " << trial << ", " << count << " particles, R " << R;
        total_pairs += expected.size();
        // The neighbours within a wider reach are the same set, in any order.
        const double reach = 3.0 * R;
        grid.find_pairs_within(r, reach, found);
        std::vector<std::pair<int, int>> near, reference;
        for (std::size_t k = 0; k < found.size(); ++k)
            near.emplace_back(found.first[k], found.second[k]);
        const PairList within = testing::pairs_closer_than(r, reach);
        for (std::size_t k = 0; k < within.size(); ++k)
            reference.emplace_back(within.first[k], within.second[k]);
        std::sort(near.begin(), near.end());
        ASSERT_EQ(near, reference) << "trial " << trial << ", reach " << reach;
    }
    // A layout that produced no contacts would prove nothing.
    EXPECT_GT(total_pairs, 300u);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PairDetection,
    ::testing::Values(Layout{"Dilute", 50, 500, 0.002, 0.015, 3.5, 1.0, 0.0},
                      Layout{"Dense", 100, 600, 0.01, 0.04, 2.0, 1.0, 0.0},
                      Layout{"PackedIntoACorner", 20, 300, 0.005, 0.03, 3.2, 0.1, 0.0},
                      Layout{"StackedParticles", 10, 200, 0.005, 0.02, 1.5, 1.0, 0.3},
                      Layout{"TinyDisksManyParticles", 500, 1200, 1e-5, 2e-4, 3.2, 0.02, 0.0},
                      Layout{"FewParticles", 2, 6, 0.1, 0.45, 1.0, 1.0, 0.2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PairDetection, ContactsAtExactlyTwoRadiiAndFarOutliersAgree) {
    // Exactly representable distances: a pair at 2R does not collide, one just inside does.
    const ParticleRows r{{0.25, 0.5, 0.5, 1e12, -3.0}, {0.5, 0.5, 0.7499999999, 0.5, 0.5}};
    PairList found;
    const PairList expected = testing::pairs_closer_than(r, 0.25);
    CollisionGrid().find_colliding_pairs(r, 0.125, found);
    EXPECT_EQ(expected, (PairList{{1}, {2}}));
    EXPECT_EQ(found, expected);
}

TEST(PairDetection, NoRadiusMeansNoContacts) {
    const ParticleRows r{{0.5, 0.5}, {0.5, 0.5}};
    PairList found{{7}, {8}};
    CollisionGrid().find_colliding_pairs(r, 0.0, found);
    EXPECT_TRUE(found.empty());
}

// Whole runs agree too: a gas stepped with the grid ends bit for bit where the all-pairs test
// says it should, checked against the step's own detection at every step.
TEST(PairDetection, GridAgreesWithAllPairsThroughARunningGas) {
    Random::shared().seed(8);
    Simulation gas({.R = 0.015, .particles_cnt = 400, .T = 500.0, .m = 2e-05}, {2000.0, 100.0}, {});
    gas.set_box_width(1.8);
    CollisionGrid grid;
    for (int step = 0; step < 1500; ++step) {
        PairList found;
        const PairList expected = testing::pairs_closer_than(gas.r(), 2.0 * gas.R());
        grid.find_colliding_pairs(gas.r(), gas.R(), found);
        ASSERT_EQ(found, expected) << "step " << step;
        gas.next();
    }
}

}  // namespace
}  // namespace kelvarium
