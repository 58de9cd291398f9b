#include "simulation/contacts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/random.h"

namespace kelvarium {

namespace {

// Cells are this much wider than the contact distance, so that rounding in the cell index can
// never separate two disks that touch by more than one cell.
constexpr double CELL_SLACK = 1e-6;

void find_colliding_pairs_brute(const ParticleRows& r, double limit2, PairList& out) {
    const int n = static_cast<int>(r.size());
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (pair_distance2(r, i, j) < limit2) {
                out.first.push_back(i);
                out.second.push_back(j);
            }
        }
    }
}

}  // namespace

PairList all_index_pairs(int particle_count) {
    PairList pairs;
    if (particle_count < 2)
        return pairs;
    const std::size_t n = static_cast<std::size_t>(particle_count);
    pairs.first.reserve(n * (n - 1) / 2);
    pairs.second.reserve(n * (n - 1) / 2);
    for (int i = 0; i < particle_count; ++i) {
        for (int j = i + 1; j < particle_count; ++j) {
            pairs.first.push_back(i);
            pairs.second.push_back(j);
        }
    }
    return pairs;
}

void CollisionGrid::find_colliding_pairs(const ParticleRows& r, double R, PairList& out) {
    find(r, contact_distance2(R), true, out);
}

void CollisionGrid::find_pairs_within(const ParticleRows& r, double reach, PairList& out) {
    find(r, reach * reach, false, out);
}

void CollisionGrid::find(const ParticleRows& r, double limit2, bool in_table_order, PairList& out) {
    out.clear();
    const int n = static_cast<int>(r.size());
    // With no positive contact distance nothing can be closer than it.
    if (n < 2 || !(limit2 > 0.0))
        return;

    double min_x = std::numeric_limits<double>::infinity(), max_x = -min_x;
    double min_y = min_x, max_y = -min_x;
    for (int i = 0; i < n; ++i) {
        min_x = std::min(min_x, r.x[i]);
        max_x = std::max(max_x, r.x[i]);
        min_y = std::min(min_y, r.y[i]);
        max_y = std::max(max_y, r.y[i]);
    }
    const double spread_x = max_x - min_x;
    const double spread_y = max_y - min_y;
    // The grid spans where the particles are, not the box: between steps they may stand a move
    // beyond a wall. Spreads or distances beyond the range of doubles get the plain test.
    if (!std::isfinite(spread_x) || !std::isfinite(spread_y) || !std::isfinite(limit2)) {
        find_colliding_pairs_brute(r, limit2, out);
        return;
    }

    // Cells never narrower than the distance looked for keep every such pair within
    // neighbouring cells; about two cells per particle keep the per-cell bookkeeping small.
    // Any wider cell is just as correct, only slower.
    double cell = std::max(std::sqrt(limit2) * (1.0 + CELL_SLACK),
                           std::sqrt(spread_x * spread_y / (2.0 * n)));
    const double max_cells = 2.0 * n + 64.0;
    double cols = 0.0, rows = 0.0;
    for (;;) {
        cols = std::floor(spread_x / cell) + 1.0;
        rows = std::floor(spread_y / cell) + 1.0;
        if (cols * rows <= max_cells)
            break;
        cell *= 2.0;
    }
    const int nx = static_cast<int>(cols);
    const int ny = static_cast<int>(rows);
    const int cell_count = nx * ny;

    // Counting sort by cell, row after row, so that a run of neighbouring cells in one row is one
    // contiguous range of the sorted arrays.
    cell_start_.assign(static_cast<std::size_t>(cell_count) + 1, 0);
    cell_of_.resize(n);
    cell_x_.resize(n);
    cell_y_.resize(n);
    const double inverse_cell = 1.0 / cell;
    for (int i = 0; i < n; ++i) {
        const int cx = std::min(static_cast<int>((r.x[i] - min_x) * inverse_cell), nx - 1);
        const int cy = std::min(static_cast<int>((r.y[i] - min_y) * inverse_cell), ny - 1);
        cell_of_[i] = cy * nx + cx;
        cell_x_[i] = cx;
        cell_y_[i] = cy;
        ++cell_start_[cell_of_[i] + 1];
    }
    for (int c = 0; c < cell_count; ++c)
        cell_start_[c + 1] += cell_start_[c];
    order_.resize(n);
    sorted_x_.resize(n);
    sorted_y_.resize(n);
    sorted_cx_.resize(n);
    sorted_cy_.resize(n);
    for (int i = 0; i < n; ++i) {
        const int slot = cell_start_[cell_of_[i]]++;
        order_[slot] = i;
        sorted_x_[slot] = r.x[i];
        sorted_y_[slot] = r.y[i];
        sorted_cx_[slot] = cell_x_[i];
        sorted_cy_[slot] = cell_y_[i];
    }
    for (int c = cell_count; c > 0; --c)
        cell_start_[c] = cell_start_[c - 1];
    cell_start_[0] = 0;

    // Each particle meets the rest of its cell and the next cell in its row, then the three
    // cells above it: every neighbouring pair exactly once. The squared distance is the same
    // expression as pair_distance2 (the sign of a difference does not change its square), so the
    // grid agrees with a test of every pair to the last bit.
    keys_.clear();
    const double* sx = sorted_x_.data();
    const double* sy = sorted_y_.data();
    const auto scan = [&](int a, int from, int to) {
        const double xa = sx[a], ya = sy[a];
        for (int b = from; b < to; ++b) {
            const double dx = sx[b] - xa;
            const double dy = sy[b] - ya;
            if (dx * dx + dy * dy < limit2) {
                const auto i = static_cast<std::uint64_t>(std::min(order_[a], order_[b]));
                const auto j = static_cast<std::uint64_t>(std::max(order_[a], order_[b]));
                keys_.push_back(i << 32 | j);
            }
        }
    };
    for (int a = 0; a < n; ++a) {
        const int cx = sorted_cx_[a], cy = sorted_cy_[a];
        const int c = cy * nx + cx;
        scan(a, a + 1, cell_start_[c + (cx + 1 < nx ? 2 : 1)]);
        if (cy + 1 < ny) {
            const int above = c + nx;
            scan(a, cell_start_[above - (cx > 0 ? 1 : 0)],
                 cell_start_[above + (cx + 1 < nx ? 2 : 1)]);
        }
    }
    if (in_table_order)
        std::sort(keys_.begin(), keys_.end());
    for (const std::uint64_t key : keys_) {
        out.first.push_back(static_cast<int>(key >> 32));
        out.second.push_back(static_cast<int>(key & 0xffffffffu));
    }
}

void collide(double m1, double m2, double r1x, double r1y, double r2x, double r2y, Velocity& v1,
             Velocity& v2) {
    const double dx = r1x - r2x;
    const double dy = r1y - r2y;
    const double d2 = dx * dx + dy * dy;
    if (d2 == 0.0)
        return;
    const double M = m1 + m2;
    const double a1 = (2.0 * m2 / M) * ((v1.x - v2.x) * dx + (v1.y - v2.y) * dy);
    const double a2 = (2.0 * m1 / M) * ((v2.x - v1.x) * dx + (v2.y - v1.y) * dy);
    v1 = {v1.x - a1 * dx / d2, v1.y - a1 * dy / d2};
    v2 = {v2.x - a2 * dx / d2, v2.y - a2 * dy / d2};
}

double thermal_speed(std::optional<double> T, double m) {
    const double temperature = std::max(T.value_or(0.0), 0.0);
    return std::sqrt(std::max(2.0 * kB * temperature / m, 0.0));
}

Velocity maxwell_wall_velocity(double outward, double T, double m) {
    const double spread = std::sqrt(kB * T / m);
    // Inverting the distribution function 1 − exp(−m·v²/2·kB·T) of the normal speed; 1 − u lies
    // in (0, 1], so the logarithm is finite.
    const double u = Random::shared().uniform(0.0, 1.0);
    const double normal = spread * std::sqrt(-2.0 * std::log(1.0 - u));
    const double tangential = Random::shared().normal(0.0, spread);
    return {outward * normal, tangential};
}

void reflect_one(std::vector<double>& vx, std::vector<double>& vy, std::size_t k, WallSide side,
                 std::optional<double> T_wall, double m, WallModel model) {
    // A mirror sends the particle back into the box: for one that arrives, the mirror image of
    // its velocity; for one that a thermal wall in the same corner has just sent toward this
    // wall, the same turn upward or downward.
    if (side == WallSide::Bottom) {
        vy[k] = std::abs(vy[k]);
        return;
    }
    if (side == WallSide::Top) {
        vy[k] = -std::abs(vy[k]);
        return;
    }
    const double outward = side == WallSide::Left ? 1.0 : -1.0;
    const double mx = outward * std::abs(vx[k]);
    const double my = vy[k];
    if (!T_wall || !(*T_wall > 0.0)) {
        vx[k] = mx;
        return;
    }
    if (model == WallModel::maxwell) {
        const Velocity leaving = maxwell_wall_velocity(outward, *T_wall, m);
        vx[k] = leaving.x;
        vy[k] = leaving.y;
        return;
    }
    // The particle keeps its mirror angle; only its speed comes from the wall.
    const double length = std::hypot(mx, my);
    const double ux = length < 1e-12 ? outward : mx / length;
    const double uy = length < 1e-12 ? 0.0 : my / length;
    const double speed = thermal_speed(T_wall, m);
    vx[k] = ux * speed;
    vy[k] = uy * speed;
}

}  // namespace kelvarium
