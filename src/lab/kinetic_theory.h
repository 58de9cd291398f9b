// What the kinetic theory of a dilute gas of hard disks predicts for the experiments: the
// Chapman–Enskog conductivity in its first approximation, and the heat flux it gives between two
// walls when the conductivity grows as √T. Temperature jumps at the walls and the dense-gas
// corrections are not included, so a measured flux below these values is expected.
#pragma once

namespace kelvarium::lab {

// κ₀ = (2·kB/d)·√(kB·T/(π·m)) for disks of diameter d and mass m at temperature T.
double chapman_enskog_conductivity(double T, double diameter, double mass);

// q = (2/3)·κ₀(T)/√T·(T_left^{3/2} − T_right^{3/2}) / W: Fourier's law with κ ∝ √T across a box
// of width W. Positive when the left wall is the hotter one.
double chapman_enskog_flux(double T_left, double T_right, double width, double diameter,
                           double mass);

}  // namespace kelvarium::lab
