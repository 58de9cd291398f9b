// Tagged particles: ordinary gas particles inserted at the box centre and drawn dark, the first of
// them tracked with a ring and an optional trail; their wall-hit counters; the half
// concentrations; and the reset of every measurement.
//
// A particle is known by its column index in the gas. Tagged particles are appended last, and
// the gas removes particles from the top, so lowering the count drops tags from the top down.
#include <algorithm>
#include <cmath>

#include "platform/painter.h"
#include "platform/random.h"
#include "view/demo.h"

namespace kelvarium {

namespace {

constexpr double CENTRE_JITTER = 0.001;
constexpr Color RING_COLOR{255, 255, 255};
constexpr double RING_WIDTH = 2.0;
// The box is white, so the white ring gets a dark pixel on either side to be seen against it.
constexpr Color RING_EDGE_COLOR{30, 34, 52};
constexpr double RING_EDGE_WIDTH = 1.0;
constexpr int RING_GAP_PX = 3;
constexpr double TRAIL_WIDTH = 2.0;
// A trail longer than this many points fades in this many pieces, the oldest faintest.
constexpr std::size_t TRAIL_FADE_AFTER = 60;
constexpr std::size_t TRAIL_FADE_PIECES = 8;

double median_of(std::vector<double> values) {
    if (values.empty())
        return 1.0;
    const std::size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + long(mid), values.end());
    const double upper = values[mid];
    if (values.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + long(mid));
    return (lower + upper) / 2.0;
}

double clamp_between(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

bool contains(const std::vector<int>& indices, int index) {
    return std::find(indices.begin(), indices.end(), index) != indices.end();
}

}  // namespace

int Demo::add_tagged_particles(int count) {
    count = std::max(0, count);
    if (count == 0)
        return 0;
    const int n0 = simulation._n_particles();
    reset_wall_hit_counters();

    const double box_width = std::max(simulation.get_box_width(), 1e-09);
    const double R = simulation.R();
    const double mass = median_of(simulation.m());
    // Tagged particles start with Maxwell-distributed velocities at the gas's temperature.
    const double sigma = std::sqrt(simulation._k_boltz() * simulation.T() / mass);
    Random& random = Random::shared();

    ParticleRows r, v;
    for (int i = 0; i < count; ++i) {
        const double x = box_width / 2 + random.uniform(-CENTRE_JITTER, CENTRE_JITTER);
        const double y = 0.5 + random.uniform(-CENTRE_JITTER, CENTRE_JITTER);
        r.x.push_back(clamp_between(x, R, box_width - R));
        r.y.push_back(clamp_between(y, R, 1.0 - R));
    }
    for (int i = 0; i < count; ++i) {
        const bool spread = sigma > 0.0 && std::isfinite(sigma);
        v.x.push_back(spread ? random.normal(0.0, sigma) : 0.0);
        v.y.push_back(spread ? random.normal(0.0, sigma) : 0.0);
    }
    simulation.add_particles(r, v, std::vector<double>(std::size_t(count), mass));

    const int n1 = simulation._n_particles();
    const int added = std::max(0, n1 - n0);
    if (added == 0)
        return 0;
    for (int index = n0; index < n1; ++index)
        tagged_indices.push_back(index);
    _ensure_tracked_particle();
    if (trail_enabled)
        _clear_trail();
    params["r"] = n1;
    return added;
}

int Demo::clear_tagged_particles() {
    const int k = static_cast<int>(tagged_indices.size());
    if (k == 0) {
        _clear_trail();
        _ensure_tracked_particle();
        return 0;
    }
    // The gas drops its highest indices: the tagged ones, unless ordinary particles were
    // appended after them, which then go instead and leave the former tags as ordinary ones.
    const int remaining = std::max(0, simulation._n_particles() - k);
    simulation.set_params({.particles_cnt = remaining});
    params["r"] = remaining;
    tagged_indices.clear();
    tracked_particle_id.reset();
    _clear_trail();
    reset_wall_hit_counters();
    return k;
}

void Demo::_sync_tagged_indices(int particle_count) {
    if (tagged_indices.empty())
        return;
    const auto out_of_range = [particle_count](int index) {
        return index < 0 || index >= particle_count;
    };
    const auto dropped = std::remove_if(tagged_indices.begin(), tagged_indices.end(), out_of_range);
    if (dropped != tagged_indices.end()) {
        tagged_indices.erase(dropped, tagged_indices.end());
        reset_wall_hit_counters();
        _clear_trail();
    }
    if (tagged_indices.empty()) {
        tracked_particle_id.reset();
    } else if (!tracked_particle_id || !contains(tagged_indices, *tracked_particle_id)) {
        tracked_particle_id = tagged_indices.front();
        _clear_trail();
    }
}

void Demo::_ensure_tracked_particle() {
    if (tagged_indices.empty()) {
        tracked_particle_id.reset();
        _clear_trail();
    } else if (!tracked_particle_id || !contains(tagged_indices, *tracked_particle_id)) {
        tracked_particle_id = tagged_indices.front();
        _clear_trail();
    }
}

// --- Trail and dimming ---

void Demo::set_trail_enabled(bool enabled) {
    // Every switch starts the trail afresh, except switching on what is already on.
    if (!enabled || !trail_enabled)
        _clear_trail();
    trail_enabled = enabled;
    _ensure_tracked_particle();
}

void Demo::_record_trail_point(std::span<const int> pixel_x, std::span<const int> pixel_y) {
    if (!trail_enabled)
        return;
    _ensure_tracked_particle();
    if (!tracked_particle_id)
        return;
    const int id = *tracked_particle_id;
    if (id < 0 || std::size_t(id) >= pixel_x.size() || std::size_t(id) >= pixel_y.size())
        return;
    const Point point{pixel_x[std::size_t(id)], pixel_y[std::size_t(id)]};
    if (trail_points.empty() || trail_points.back() != point)
        trail_points.push_back(point);
    while (trail_points.size() > max_trail_points)
        trail_points.pop_front();
}

void Demo::_draw_trail_and_ring(Painter& painter, int r_px) {
    if (trail_enabled && trail_points.size() >= 2) {
        // The newest part in full colour, older parts fainter and fainter: after a minute the
        // trail still shows where the particle is going, not a tangle of where it has been.
        const std::size_t n = trail_points.size();
        const std::size_t pieces = n > TRAIL_FADE_AFTER ? TRAIL_FADE_PIECES : 1;
        for (std::size_t k = 0; k < pieces; ++k) {
            const std::size_t first = k * (n - 1) / pieces;
            const std::size_t last = (k + 1) * (n - 1) / pieces;
            trail_scratch_.clear();
            for (std::size_t i = first; i <= last; ++i)
                trail_scratch_.push_back({double(trail_points[i].x), double(trail_points[i].y)});
            const double age = double(pieces - 1 - k) / double(pieces);
            const int alpha = static_cast<int>(std::lround(255.0 * (1.0 - 0.85 * age)));
            painter.draw_polyline(trail_scratch_, tagged_color.with_alpha(alpha),
                                  TRAIL_WIDTH * line_scale);
        }
    }
    if (trail_enabled)
        _ensure_tracked_particle();
    if (!tracked_particle_id)
        return;
    const int id = *tracked_particle_id;
    if (id < 0 || std::size_t(id) >= pixel_x_.size() || id >= simulation._n_particles())
        return;
    const PointF centre{double(pixel_x_[std::size_t(id)]), double(pixel_y_[std::size_t(id)])};
    // A ring's width lies inside its radius; the half pixel puts both edges of the white ring
    // on pixel boundaries, and the dark ring reaches one pixel past it on either side.
    const double radius = r_px + RING_GAP_PX + 0.5;
    painter.draw_circle(centre, radius + RING_EDGE_WIDTH * line_scale, RING_EDGE_COLOR,
                        (RING_WIDTH + 2 * RING_EDGE_WIDTH) * line_scale);
    painter.draw_circle(centre, radius, RING_COLOR, RING_WIDTH * line_scale);
}

// --- Counters, concentrations, reset ---

void Demo::_update_wall_hit_counters() {
    if (tagged_indices.empty())
        return;
    const IndexMap hits = simulation.get_last_wall_hits();
    for (const char* side : {"left", "right"}) {
        const auto it = hits.find(side);
        if (it == hits.end())
            continue;
        for (int index : it->second) {
            if (contains(tagged_indices, index))
                ++wall_hits[side];
        }
    }
}

std::pair<int, int> Demo::get_wall_hit_counts() const {
    return {wall_hits.at("left"), wall_hits.at("right")};
}

void Demo::reset_wall_hit_counters() {
    wall_hits["left"] = 0;
    wall_hits["right"] = 0;
}

std::pair<double, double> Demo::get_half_concentrations() const {
    const double half = std::max(simulation.get_box_width(), 1e-09) / 2.0;
    const std::vector<double>& x = simulation.r().x;
    // A particle exactly on the middle line counts to the right half.
    const auto left = std::count_if(x.begin(), x.end(), [half](double xi) { return xi < half; });
    const auto right = static_cast<long>(x.size()) - left;
    const double area = std::max(half, 1e-09);
    return {double(left) / area, double(right) / area};
}

void Demo::reset_measurements() {
    reset_wall_hit_counters();
    midplane_flux_samples.clear();
    heat_history.clear();
    _clear_trail();
    profile_.reset();
    // The gas keeps its elapsed time, so new samples continue the time axis.
    simulation.reset_midplane_statistics();
    _ensure_tracked_particle();
}

}  // namespace kelvarium
