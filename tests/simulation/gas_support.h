// Gases built particle by particle for tests, with walls and meter settings chosen by the test
// rather than read from the shipped configuration.
#pragma once

#include <cmath>
#include <vector>

#include "simulation/simulation.h"

namespace kelvarium::testing {

struct Particle {
    double x;
    double y;
    double vx = 0.0;
    double vy = 0.0;
    double m = 1.0;
};

// Appends the particles to a gas, in order.
inline void add_to(Simulation& gas, const std::vector<Particle>& particles) {
    ParticleRows r, v;
    std::vector<double> m;
    for (const Particle& p : particles) {
        r.x.push_back(p.x);
        r.y.push_back(p.y);
        v.x.push_back(p.vx);
        v.y.push_back(p.vy);
        m.push_back(p.m);
    }
    gas.add_particles(r, v, m);
}

// Mirror walls (0 K) unless the test asks for thermal ones.
inline Simulation gas_of(double R, const std::vector<Particle>& particles,
                         ThermalWallConfig walls = {0.0, 0.0}, HeatFluxConfig flux = {}) {
    Simulation gas({.R = R, .particles_cnt = 0, .T = 0.0, .m = 1.0}, walls, flux);
    add_to(gas, particles);
    return gas;
}

// The pairs closer than `reach`, by testing every pair in the order of the table of all pairs:
// the reference the grid is held to.
inline PairList pairs_closer_than(const ParticleRows& r, double reach) {
    PairList out;
    const int n = static_cast<int>(r.size());
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (pair_distance2(r, i, j) < reach * reach) {
                out.first.push_back(i);
                out.second.push_back(j);
            }
        }
    }
    return out;
}

inline double speed_of(const Simulation& gas, int i) {
    return std::hypot(gas.v().x[i], gas.v().y[i]);
}

inline double kinetic_energy_of(const Simulation& gas, int i) {
    return 0.5 * gas.m()[i] * (gas.v().x[i] * gas.v().x[i] + gas.v().y[i] * gas.v().y[i]);
}

inline bool all_finite(const std::vector<double>& values) {
    for (double value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

}  // namespace kelvarium::testing
