#include "lab/kinetic_theory.h"

#include <gtest/gtest.h>

#include <numbers>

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

TEST(Enskog, DenseGasFactorStartsAtOneAndGrowsWithPacking) {
    EXPECT_DOUBLE_EQ(henderson_contact_value(0.0), 1.0);
    EXPECT_DOUBLE_EQ(enskog_factor(0.0), 1.0);
    // φ = 0.1: χ = (1 − 0.04375)/0.81 = 1.180556; (1 + 0.15·χ)²/χ + (4/π)·0.01·χ = 1.18865.
    EXPECT_NEAR(henderson_contact_value(0.1), 1.180556, 1e-6);
    EXPECT_NEAR(enskog_factor(0.1), 1.18865, 1e-5);
}

TEST(Enskog, PackingWhereTheGasHasTheMeanWallTemperature) {
    // Equal walls: the gas is uniform, at the box's mean packing.
    const double mean = 200 * std::numbers::pi * 0.013 * 0.013 / 3.35;
    EXPECT_NEAR(packing_at_mean_temperature(200, 0.013, 3.35, 500.0, 500.0), mean, 1e-15);
    // 1400 K and 300 K: the mean of 1/T is 3(√300 − √1400)/(300^1.5 − 1400^1.5) = 1.27764e-3, so
    // the gas at 850 K is 1/(850 · 1.27764e-3) = 0.92081 as dense as on average.
    EXPECT_NEAR(packing_at_mean_temperature(200, 0.013, 3.35, 1400.0, 300.0) / mean, 0.92081, 1e-4);
}

}  // namespace
}  // namespace kelvarium::lab
