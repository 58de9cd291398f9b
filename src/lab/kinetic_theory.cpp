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
    const double per_root_T = chapman_enskog_conductivity(1.0, diameter, mass);
    return 2.0 / 3.0 * per_root_T * (std::pow(T_left, 1.5) - std::pow(T_right, 1.5)) / width;
}

}  // namespace kelvarium::lab
