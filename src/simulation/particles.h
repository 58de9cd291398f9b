// Units of the gas and the layout of its per-particle arrays: one row of x values and one of
// y values, a particle being a column index. Plain data only; the rules that move particles live
// with the simulation and its contact helpers.
#pragma once

#include <cstddef>
#include <vector>

namespace kelvarium {

// Boltzmann constant in simulation units (energy per kelvin).
inline constexpr double kB = 3e-06;
// Base length of one step, in simulation time units.
inline constexpr double TIME_STEP = 0.0006;
// Span of the cumulative heat window, in simulation time units.
inline constexpr double HEAT_CUMULATIVE_WINDOW = 5.0;

// A 2×N array stored by rows, so the element-wise passes of a step read contiguous memory.
struct ParticleRows {
    std::vector<double> x;
    std::vector<double> y;

    std::size_t size() const { return x.size(); }
    bool consistent() const { return x.size() == y.size(); }
    bool operator==(const ParticleRows&) const = default;
};

}  // namespace kelvarium
