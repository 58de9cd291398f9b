// One experiment of the lab tool: a gas between two thermal walls, run past its warm-up and then
// measured for a stretch of simulated time. It gathers the midplane heat flux and the energy
// ledger in consecutive blocks (for honest error bars on correlated data), a thinned time series
// of both, and binned temperature and density profiles across the box. It writes no files and
// prints nothing; the caller decides what to keep.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lab/statistics.h"
#include "simulation/settings.h"

namespace kelvarium::lab {

struct ExperimentSettings {
    double T_left = 500.0;
    double T_right = 500.0;
    int particles = 200;
    double size_scale = 1.3;
    double box_width = 1.0;
    // The demo's speed: ⌊speed⌋ steps per frame, each of speed/⌊speed⌋ times the base step.
    double speed = 1.0;
    // When above zero, the length of one step itself, for experiments on the step; `speed` is
    // then not used.
    double raw_time_step = 0.0;
    Integrator integrator = DEFAULT_INTEGRATOR;
    double time = 100.0;
    double warmup = 10.0;
    WallModel wall_model = WallModel::maxwell;
    std::uint64_t seed = 1;
    int bins = 20;
    int blocks = 20;
    double sample_interval = 0.1;
    // From the shipped configuration: the radius at size scale 1 and the mass of one disk.
    double base_radius = 0.01;
    double mass = 2e-05;

    double radius() const { return base_radius * size_scale; }
    // The length of one step: the raw step when one is set, else that of the demo at `speed`.
    double time_step() const;
};

// One row of the time series; the ledger values are totals since the measurement began.
struct TimeSample {
    double time = 0.0;             // since the measurement began
    double heat_flux = 0.0;        // meter's heat per unit length since the previous row, per time
    double cumulative_heat = 0.0;  // meter's heat per unit length since the measurement began
    double left_wall = 0.0;
    double right_wall = 0.0;
    double drift_correction = 0.0;
    double numerical = 0.0;
    double midplane_collisional = 0.0;
    double kinetic_energy = 0.0;
};

struct ProfileBin {
    double x = 0.0;  // centre of the bin
    Estimate temperature;
    Estimate density;  // disks per unit area
};

struct Summary {
    double measured_time = 0.0;
    Estimate flux;         // kinetic transport across the midplane (the meter)
    Estimate collisional;  // energy handed across the midplane within collisions
    Estimate total_flux;   // the two together
    Estimate left_wall_rate;
    Estimate right_wall_rate;
    double drift_rate = 0.0;
    double numerical_rate = 0.0;
    Estimate T_near_left;
    Estimate T_middle;
    Estimate T_near_right;
    Estimate kappa_eff;  // total flux · W / ΔT; not a number when the walls are equal
    double kappa_chapman_enskog = 0.0;  // at the mean wall temperature
    double flux_chapman_enskog = 0.0;
    // The conductivity of the bulk at the mean wall temperature: the total flux over the gradient
    // of T^{3/2} fitted across the middle half of the box (κ ∝ √T). Not a number when the walls
    // are equal.
    Estimate kappa_bulk;
    double kappa_enskog = 0.0;  // Enskog's, at the mean wall temperature and its packing fraction
    double packing = 0.0;       // that packing fraction
};

struct ExperimentResult {
    Summary summary;
    std::vector<TimeSample> series;
    std::vector<ProfileBin> profile;
};

// Reports the simulated time done so far (warm-up included) now and then.
using ProgressCallback = std::function<void(double simulated)>;

// The time series of one run keeps at most this many rows (some 70 MB in memory, about twice that
// as a table); a run that would give more is refused before it starts.
constexpr double MAX_TIME_SERIES_ROWS = 1e6;

// The number of rows of the time series a run with `settings` gives.
double time_series_rows(const ExperimentSettings& settings);

// Runs the experiment on this thread, seeding this thread's generator from the settings, so the
// result depends on the settings alone. Returns false, leaving `result` unspecified, when `stop`
// became true before the end. Throws std::length_error when the time series would have more than
// MAX_TIME_SERIES_ROWS rows.
bool run_experiment(const ExperimentSettings& settings, ExperimentResult& result,
                    const std::atomic<bool>* stop = nullptr,
                    const ProgressCallback& progress = nullptr);

const char* wall_model_name(WallModel model);

}  // namespace kelvarium::lab
