/*
 * Evaluates the header's closed-form predictions as pure functions with no shared state. The flux
 * reuses the conductivity at T = 1 as its √T coefficient, the Enskog factor builds on Henderson's
 * contact value, and the packing estimate works from the mean of 1/T across the box.
 */
#include "lab/kinetic_theory.h"

#include <cmath>
#include <numbers>

#include "simulation/simulation.h"

namespace kelvarium::lab {

double chapman_enskog_conductivity(double T, double diameter, double mass) {
    return 2.0 * kB / diameter * std::sqrt(kB * T / (std::numbers::pi * mass));
}

double chapman_enskog_flux(double T_left, double T_right, double width, double diameter,
                           double mass) {
    // κ₀ grows as √T, so its value at T = 1 is κ₀/√T, and integrating κ dT across the box gives
    // the (2/3)·T^{3/2} difference.
    const double per_root_T = chapman_enskog_conductivity(1.0, diameter, mass);
    return 2.0 / 3.0 * per_root_T * (std::pow(T_left, 1.5) - std::pow(T_right, 1.5)) / width;
}

double henderson_contact_value(double packing) {
    return (1.0 - 7.0 * packing / 16.0) / ((1.0 - packing) * (1.0 - packing));
}

double enskog_factor(double packing) {
    const double chi = henderson_contact_value(packing);
    const double kinetic = 1.0 + 1.5 * packing * chi;
    return kinetic * kinetic / chi + 4.0 / std::numbers::pi * packing * packing * chi;
}

double packing_at_mean_temperature(int particles, double radius, double width, double T_left,
                                   double T_right) {
    const double mean_packing = particles * std::numbers::pi * radius * radius / width;
    const double T_mean = 0.5 * (T_left + T_right);
    // The mean of 1/T across the box: with u = T^{3/2} linear in x, ∫u^{−2/3} du over the range.
    const double a = std::pow(T_left, 1.5), b = std::pow(T_right, 1.5);
    // When the walls are within rounding of one temperature, b − a nears zero and the ratio loses
    // its digits, so 1/T_mean is used. For example, T_left = T_right = 300 gives b = a and takes
    // this branch.
    const double mean_inverse = std::abs(b - a) > 1e-9 * (a + b)
                                    ? 3.0 * (std::sqrt(T_right) - std::sqrt(T_left)) / (b - a)
                                    : 1.0 / T_mean;
    // Density ∝ 1/T gives a mean density of c·⟨1/T⟩, so the density at T_mean is the mean packing
    // divided by T_mean·⟨1/T⟩.
    return mean_packing / (T_mean * mean_inverse);
}

}  // namespace kelvarium::lab
