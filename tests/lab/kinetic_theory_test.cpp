#include "lab/kinetic_theory.h"

#include <gtest/gtest.h>

namespace kelvarium::lab {
namespace {

TEST(ChapmanEnskog, ConductivityOfTheDemoGas) {
    // 2·kB/d·√(kB·T/(π·m)) with kB = 3e-6, T = 500 K, d = 0.026, m = 2e-5, worked out by hand.
    EXPECT_NEAR(chapman_enskog_conductivity(500.0, 0.026, 2e-05), 1.12754e-3, 1e-8);
}

TEST(ChapmanEnskog, FluxForASmallDifferenceIsFouriersLawAtTheMeanTemperature) {
    const double width = 2.0;
    const double q = chapman_enskog_flux(801.0, 799.0, width, 0.02, 2e-05);
    EXPECT_NEAR(q / (2.0 / width), chapman_enskog_conductivity(800.0, 0.02, 2e-05), 1e-6 * q);
    EXPECT_DOUBLE_EQ(chapman_enskog_flux(799.0, 801.0, width, 0.02, 2e-05), -q);
    EXPECT_EQ(chapman_enskog_flux(500.0, 500.0, width, 0.02, 2e-05), 0.0);
}

}  // namespace
}  // namespace kelvarium::lab
