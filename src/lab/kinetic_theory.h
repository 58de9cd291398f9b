// What the kinetic theory of a gas of hard disks predicts for the experiments: the Chapman–Enskog
// conductivity of the dilute gas in its first approximation, the heat flux it gives between two
// walls when the conductivity grows as √T, and Enskog's dense-gas conductivity, which adds the
// energy handed on within collisions. Temperature jumps at the walls are not included, so a
// measured flux between walls falls below these values; the conductivity of the bulk should not.
#pragma once

namespace kelvarium::lab {

// κ₀ = (2·kB/d)·√(kB·T/(π·m)) for disks of diameter d and mass m at temperature T.
double chapman_enskog_conductivity(double T, double diameter, double mass);

// q = (2/3)·κ₀(T)/√T·(T_left^{3/2} − T_right^{3/2}) / W: Fourier's law with κ ∝ √T across a box
// of width W. Positive when the left wall is the hotter one.
double chapman_enskog_flux(double T_left, double T_right, double width, double diameter,
                           double mass);

// Henderson's contact value of the pair correlation of hard disks at packing fraction φ:
// χ = (1 − 7φ/16)/(1 − φ)².
double henderson_contact_value(double packing);

// Enskog's conductivity of hard disks over κ₀ at packing fraction φ, with χ from Henderson:
// (1/χ)·(1 + 3φχ/2)² + (4/π)·φ²·χ.
double enskog_factor(double packing);

// The packing fraction where a gas of N disks of radius R, in a box W × 1 between walls at T_left
// and T_right, has the mean wall temperature, if T^{3/2} falls linearly across the box at uniform
// pressure (density ∝ 1/T).
double packing_at_mean_temperature(int particles, double radius, double width, double T_left,
                                   double T_right);

}  // namespace kelvarium::lab
