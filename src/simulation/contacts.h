// Contacts of the hard disks: the table of all index pairs, the two ways of finding the pairs that
// overlap (all pairs, and a uniform grid that finds exactly the same pairs in the same order), the
// elastic collision of two disks and the wall rule. It knows nothing of time, energy bookkeeping
// or the flux meter; the step in Simulation combines these pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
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

// Both detections compare with this one expression so that they agree to the last bit.
inline double pair_distance2(const ParticleRows& r, int i, int j) {
    const double dx = r.x[j] - r.x[i];
    const double dy = r.y[j] - r.y[i];
    return dx * dx + dy * dy;
}

inline double contact_distance2(double R) {
    const double reach = 2.0 * R;
    return reach * reach;
}

// The pairs of `table` whose squared distance is strictly below (2R)², in table order.
void find_colliding_pairs_all(const ParticleRows& r, const PairList& table, double R,
                              PairList& out);

// Finds the same pairs as find_colliding_pairs_all over the full pair table, in lexicographic
// order, by binning particles into cells at least 2R wide. Keeps its buffers between calls so
// that a step allocates nothing once the gas has settled.
class CollisionGrid {
  public:
    void find_colliding_pairs(const ParticleRows& r, double R, PairList& out);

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

// The wall rule for particle k alone.
void reflect_one(std::vector<double>& vx, std::vector<double>& vy, std::size_t k, WallSide side,
                 std::optional<double> T_wall, double m, WallModel model = WallModel::fixed_speed);

// Wall rule for the selected particles. "top"/"bottom" mirror vy. "left"/"right" mirror the
// particle when `T_wall` is absent or not above zero; otherwise the fixed-speed wall sends it out
// at the mirror angle with the thermal speed of `T_wall`, and the Maxwell wall with a velocity
// drawn from `T_wall`. Any other side changes nothing.
void reflect_from_wall(std::vector<double>& vx, std::vector<double>& vy, std::string_view side,
                       std::optional<double> T_wall, const std::vector<double>& m,
                       const std::vector<bool>& mask, WallModel model = WallModel::fixed_speed);

}  // namespace kelvarium
