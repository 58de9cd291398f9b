// Contacts of the hard disks: the table of all index pairs, a uniform grid that finds the pairs
// closer than a distance (the overlapping pairs in table order, or the neighbours a disk may meet
// within a step), the elastic collision of two disks and the wall rule. It knows nothing of time,
// energy bookkeeping or the flux meter; the step in Simulation combines these pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "simulation/particles.h"
#include "simulation/settings.h"

namespace kelvarium {

// Index pairs (first[k], second[k]) with first < second.
struct PairList {
    std::vector<int> first;
    std::vector<int> second;

    std::size_t size() const { return first.size(); }
    bool empty() const { return first.empty(); }
    void clear() {
        first.clear();
        second.clear();
    }
    bool operator==(const PairList&) const = default;
};

// Every pair (i, j), i < j, in lexicographic order: (0,1), (0,2), …, (N−2,N−1).
PairList all_index_pairs(int particle_count);

// The squared distance of a pair, the one expression every contact test uses.
inline double pair_distance2(const ParticleRows& r, int i, int j) {
    const double dx = r.x[j] - r.x[i];
    const double dy = r.y[j] - r.y[i];
    return dx * dx + dy * dy;
}

inline double contact_distance2(double R) {
    const double reach = 2.0 * R;
    return reach * reach;
}

// Finds pairs by binning particles into cells at least as wide as the distance looked for. Keeps
// its buffers between calls so that a step allocates nothing once the gas has settled.
class CollisionGrid {
  public:
    // The pairs whose squared distance is strictly below (2R)², in the order of the table of all
    // pairs (lexicographic): exactly the pairs a test of every pair finds.
    void find_colliding_pairs(const ParticleRows& r, double R, PairList& out);
    // The pairs whose squared distance is strictly below reach², in no particular order.
    void find_pairs_within(const ParticleRows& r, double reach, PairList& out);

  private:
    std::vector<int> cell_start_;
    std::vector<int> cell_of_;
    std::vector<int> cell_x_;
    std::vector<int> cell_y_;
    // Particles in cell order: their indices and a copy of their coordinates.
    std::vector<int> order_;
    std::vector<double> sorted_x_;
    std::vector<double> sorted_y_;
    std::vector<int> sorted_cx_;
    std::vector<int> sorted_cy_;
    // (first << 32 | second): sorting them sorts the pairs lexicographically.
    std::vector<std::uint64_t> keys_;

    void find(const ParticleRows& r, double limit2, bool in_table_order, PairList& out);
};

struct Velocity {
    double x;
    double y;
};

// Elastic collision of two smooth disks along their line of centres, applied whether they
// approach or separate. Disks with coincident centres have no such line and keep their velocities.
void collide(double m1, double m2, double r1x, double r1y, double r2x, double r2y, Velocity& v1,
             Velocity& v2);

// Speed whose kinetic energy ½·m·s² is kB·T; T absent or below zero counts as zero.
double thermal_speed(std::optional<double> T, double m);

enum class WallSide { Left, Right, Bottom, Top };

// The velocity a Maxwell wall at temperature T gives a particle of mass m leaving it in the
// direction `outward` (+1 or −1 along x): the normal speed from the flux-weighted density
// v·exp(−m·v²/2·kB·T), the tangential velocity from the normal distribution of variance kB·T/m.
// Draws from the gas's random generator.
Velocity maxwell_wall_velocity(double outward, double T, double m);

// The wall rule for particle k. The floor and the ceiling are mirrors that leave the particle
// moving into the box. The side walls mirror it when `T_wall` is absent or not above zero;
// otherwise the fixed-speed wall sends it out at the mirror angle with the thermal speed of
// `T_wall`, and the Maxwell wall with a velocity drawn from `T_wall`. The model is always named:
// the two rules settle the gas at different temperatures.
void reflect_one(std::vector<double>& vx, std::vector<double>& vy, std::size_t k, WallSide side,
                 std::optional<double> T_wall, double m, WallModel model);

}  // namespace kelvarium
