/*
 * Runs one heat-conduction experiment: it seeds the shared generator, builds a Simulation between
 * two thermal walls and steps it through a warm-up. The midplane statistics and the energy ledger
 * are then reset, and the measurement steps are split into s.blocks consecutive blocks. Each block
 * keeps its own meter heat, ledger differences and profile counts; thinned rows of the time series
 * are written along the way. From the blocks come the per-bin profiles and the Summary, whose
 * error bars come from the spread between blocks, next to the kinetic-theory predictions. The stop
 * flag is read at every step, and progress is reported every PROGRESS_STRIDE steps.
 */
#include "lab/experiment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "lab/kinetic_theory.h"
#include "platform/random.h"
#include "simulation/profile.h"
#include "simulation/simulation.h"

namespace kelvarium::lab {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// How often progress is reported. The stop flag is read at every step: a step of a large gas
// may take long enough that any stride would leave Ctrl-C unanswered for minutes.
constexpr long PROGRESS_STRIDE = 2000;

// The 1e-9 slack keeps rounding from adding a step: a quotient left at 11.000000000000002 gives 11
// steps, not 12.
long steps_for(double time, double dt) {
    return static_cast<long>(std::ceil(time / dt - 1e-9));
}

// What one block of the measurement gathered.
struct Block {
    double duration = 0.0;
    double heat = 0.0;
    double collisional = 0.0;
    double left_wall = 0.0;
    double right_wall = 0.0;
    long profile_samples = 0;
    std::vector<double> count;
    std::vector<double> energy;
};

// The pooled temperature comes from the summed counts and energies of bins first to last over all
// blocks. The error comes from the spread of the per-block temperatures, skipping blocks with no
// disks there. With no disks at all the result is NaN with NaN error.
Estimate profile_temperature(const std::vector<Block>& blocks, int first, int last) {
    double count = 0.0, energy = 0.0;
    std::vector<double> per_block;
    for (const Block& b : blocks) {
        double c = 0.0, e = 0.0;
        for (int i = first; i <= last; ++i) {
            c += b.count[i];
            e += b.energy[i];
        }
        count += c;
        energy += e;
        if (c > 0.0)
            per_block.push_back(strips_temperature(c, e));
    }
    // Written as !(count > 0) so that a NaN count is refused as well.
    if (!(count > 0.0))
        return {NaN, NaN};
    return {strips_temperature(count, energy), mean_with_error(per_block).error};
}

// Disks counted in the bin, divided by samples × bin_area. For example, 40 disks over 10 samples
// with bin_area 0.05 give 40 / (10 · 0.05) = 80. Blocks with no profile samples are skipped.
Estimate profile_density(const std::vector<Block>& blocks, int bin, double bin_area) {
    double count = 0.0, samples = 0.0;
    std::vector<double> per_block;
    for (const Block& b : blocks) {
        if (b.profile_samples == 0)
            continue;
        count += b.count[bin];
        samples += double(b.profile_samples);
        per_block.push_back(b.count[bin] / (double(b.profile_samples) * bin_area));
    }
    if (!(samples > 0.0))
        return {NaN, NaN};
    return {count / (samples * bin_area), mean_with_error(per_block).error};
}

// Picks one field from every block, in block order, through a pointer to member.
std::vector<double> column(const std::vector<Block>& blocks, double Block::*member) {
    std::vector<double> values;
    values.reserve(blocks.size());
    for (const Block& b : blocks)
        values.push_back(b.*member);
    return values;
}

// κ at the mean wall temperature from the total flux and the slope of T^{3/2} across the middle
// half of the box: q = −κ(T)·dT/dx with κ = c·√T gives q = −(2/3)·c·d(T^{3/2})/dx.
Estimate bulk_conductivity(const ExperimentSettings& s, const Estimate& flux,
                           const std::vector<ProfileBin>& profile) {
    std::vector<double> x, y, sigma;
    for (const ProfileBin& b : profile) {
        // Only bins whose centre lies in the middle half, from 0.25·W to 0.75·W, enter the fit.
        if (b.x < 0.25 * s.box_width || b.x > 0.75 * s.box_width)
            continue;
        const double T = b.temperature.value;
        x.push_back(b.x);
        y.push_back(std::pow(T, 1.5));
        // The error of T^{3/2} is propagated as 1.5·√T·σ_T; for example, T = 400 with error 2
        // gives 1.5 · 20 · 2 = 60.
        sigma.push_back(1.5 * std::sqrt(T) * b.temperature.error);
    }
    const LineFit fit = weighted_line_fit(x, y, sigma);
    // Equal walls or a zero slope would leave nothing to divide by, and an invalid fit leaves no
    // slope at all: each gives NaN.
    if (!fit.valid || s.T_left == s.T_right || fit.slope.value == 0.0)
        return {NaN, NaN};
    const double root_T = std::sqrt(0.5 * (s.T_left + s.T_right));
    // Solving q = −(2/3)·c·slope gives c = −1.5·q/slope, and κ = c·√T̄. For example, q = 3, slope
    // −9 and mean wall temperature 400 give −1.5 · 3 · 20 / −9 = 10.
    const double kappa = -1.5 * flux.value * root_T / fit.slope.value;
    // The relative errors of flux and slope are added in quadrature, and the result is made
    // positive.
    const double relative = std::hypot(flux.error / flux.value, fit.slope.error / fit.slope.value);
    return {kappa, std::abs(kappa * relative)};
}

Summary summarise(const ExperimentSettings& s, const std::vector<Block>& blocks,
                  const EnergyLedger& ledger, double measured_time, double area,
                  const std::vector<ProfileBin>& profile) {
    Summary sum;
    const std::vector<double> durations = column(blocks, &Block::duration);
    std::vector<double> heat = column(blocks, &Block::heat);
    std::vector<double> collisional = column(blocks, &Block::collisional);
    std::vector<double> total(blocks.size());
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        // Collisional energy is divided by the midplane area so that it has the meter heat's
        // per-unit-length units before the two are added.
        collisional[k] /= area;
        total[k] = heat[k] + collisional[k];
    }
    sum.measured_time = measured_time;
    sum.flux = block_rate(heat, durations);
    sum.collisional = block_rate(collisional, durations);
    sum.total_flux = block_rate(total, durations);
    sum.left_wall_rate = block_rate(column(blocks, &Block::left_wall), durations);
    sum.right_wall_rate = block_rate(column(blocks, &Block::right_wall), durations);
    // Drift and numerical energy are taken as whole-run totals over the measured time, so they
    // carry no error.
    sum.drift_rate = ledger.drift_correction / measured_time;
    sum.numerical_rate = ledger.numerical / measured_time;

    const int bins = s.bins;
    sum.T_near_left = profile_temperature(blocks, 0, 0);
    sum.T_near_right = profile_temperature(blocks, bins - 1, bins - 1);
    // With an even number of bins the middle of the box is the edge between the two central ones.
    sum.T_middle = profile_temperature(blocks, (bins - 1) / 2, bins / 2);

    const double dT = s.T_left - s.T_right;
    if (dT != 0.0) {
        // The error is scaled by |ΔT|, so it stays positive when the right wall is the hotter one.
        sum.kappa_eff = {sum.total_flux.value * s.box_width / dT,
                         sum.total_flux.error * s.box_width / std::abs(dT)};
    } else {
        sum.kappa_eff = {NaN, NaN};
    }
    const double diameter = 2.0 * s.radius();
    sum.kappa_chapman_enskog =
        chapman_enskog_conductivity(0.5 * (s.T_left + s.T_right), diameter, s.mass);
    sum.flux_chapman_enskog =
        chapman_enskog_flux(s.T_left, s.T_right, s.box_width, diameter, s.mass);
    sum.packing =
        packing_at_mean_temperature(s.particles, s.radius(), s.box_width, s.T_left, s.T_right);
    sum.kappa_enskog = sum.kappa_chapman_enskog * enskog_factor(sum.packing);
    sum.kappa_bulk = bulk_conductivity(s, sum.total_flux, profile);
    return sum;
}

}  // namespace

// For example, speed 2.5 gives ⌊2.5⌋ = 2 steps, each 1.25·TIME_STEP; speed 0.3 gives one step of
// 0.3·TIME_STEP; speed 0.01 is clamped to 0.05·TIME_STEP.
double ExperimentSettings::time_step() const {
    if (raw_time_step > 0.0)
        return raw_time_step;
    // The demo takes more steps rather than longer ones at higher speeds.
    const int steps = std::max(1, static_cast<int>(speed));
    return TIME_STEP * std::clamp(speed / steps, 0.05, 5.0);
}

const char* wall_model_name(WallModel model) {
    return model == WallModel::fixed_speed ? "fixed_speed" : "maxwell";
}

// Repeats run_experiment's step counts so that a run can be refused before it starts. For example,
// time 100 with dt 0.01 gives 10000 measure steps; sample_interval 0.1 gives 10 steps per row, so
// this returns 1001.
double time_series_rows(const ExperimentSettings& s) {
    const double dt = s.time_step();
    const double measure_steps = std::max(std::ceil(s.time / dt - 1e-9), double(s.blocks));
    const double sample_steps = std::max(1.0, std::round(s.sample_interval / dt));
    return std::floor(measure_steps / sample_steps) + 1.0;
}

bool run_experiment(const ExperimentSettings& s, ExperimentResult& result,
                    const std::atomic<bool>* stop, const ProgressCallback& progress) {
    // Written as a negated ≤ so that a NaN row count is refused too.
    if (!(time_series_rows(s) <= MAX_TIME_SERIES_ROWS))
        throw std::length_error("the time series would have more than " +
                                std::to_string(static_cast<long>(MAX_TIME_SERIES_ROWS)) + " rows");
    // Seeding the shared generator here makes equal settings give equal runs.
    Random::shared().seed(s.seed);
    // The lab measures across the vertical midplane through the middle of the box, whatever the
    // shipped configuration says about the demo's meter, and keeps no log of its own.
    const HeatFluxConfig meter;
    const ThermalWallConfig walls{s.T_left, s.T_right, s.wall_model};
    Simulation gas({.R = s.radius(),
                    .particles_cnt = s.particles,
                    .T = 0.5 * (s.T_left + s.T_right),
                    .m = s.mass},
                   walls, meter, s.integrator);
    gas.set_box_width(s.box_width);
    // The simulation's step is set as a multiple of TIME_STEP, and dt is read back from it below.
    gas.set_time_scale(s.time_step() / TIME_STEP);
    gas.set_wall_model(s.wall_model);
    const double dt = gas.dt();
    const double area = gas.get_midplane_area();

    const long warmup_steps = steps_for(s.warmup, dt);
    // At least one step per block, so every block ends with a nonzero duration.
    const long measure_steps = std::max<long>(steps_for(s.time, dt), s.blocks);
    const long sample_steps = std::max<long>(1, std::lround(s.sample_interval / dt));
    // A null stop never stops the run; a relaxed load is enough for a flag that is only polled.
    const auto stopped = [&] { return stop && stop->load(std::memory_order_relaxed); };

    for (long step = 0; step < warmup_steps; ++step) {
        if (stopped())
            return false;
        if (progress && step % PROGRESS_STRIDE == 0)
            progress(double(step) * dt);
        gas.next();
    }
    // Reset after the warm-up, so the meter and the ledger cover only the measurement.
    gas.reset_midplane_statistics();
    gas.reset_energy_ledger();

    const int bins = s.bins;
    const double W = gas.get_box_width();
    const double bin_area = W / bins;
    std::vector<Block> blocks(static_cast<std::size_t>(s.blocks));
    for (Block& b : blocks) {
        b.count.assign(bins, 0.0);
        b.energy.assign(bins, 0.0);
    }
    result = {};
    result.series.reserve(static_cast<std::size_t>(measure_steps / sample_steps + 1));

    double heat_total = 0.0;
    double heat_at_sample = 0.0;
    double time_at_sample = 0.0;
    EnergyLedger at_block_start = gas.energy_ledger();
    int block = 0;
    // Block k ends at step measure_steps·(k+1)/blocks, which spreads the remainder. For example,
    // 10 steps in 3 blocks end at 3, 6 and 10; the last boundary is always measure_steps, so block
    // never passes blocks−1 inside the loop.
    long block_end = measure_steps / s.blocks;
    double block_heat = 0.0;
    long block_steps = 0;

    for (long step = 1; step <= measure_steps; ++step) {
        if (stopped())
            return false;
        if (progress && step % PROGRESS_STRIDE == 0)
            progress(double(warmup_steps + step) * dt);
        gas.next();
        const double heat = gas.get_last_midplane_heat_transfer();
        block_heat += heat;
        heat_total += heat;
        ++block_steps;

        // Taken before the block may close below, so a block's closing step still counts toward
        // it.
        Block& b = blocks[block];
        if (step % PROFILE_SAMPLE_STEPS == 0) {
            ++b.profile_samples;
            add_profile_sample(gas, bins, b.count, b.energy);
        }
        // The last step always writes a row, so the series ends at the full measured time.
        if (step % sample_steps == 0 || step == measure_steps) {
            const EnergyLedger& ledger = gas.energy_ledger();
            const double t = double(step) * dt;
            TimeSample row;
            row.time = t;
            // Mean flux over the stretch since the previous row; the first row measures from time
            // zero.
            row.heat_flux =
                t > time_at_sample ? (heat_total - heat_at_sample) / (t - time_at_sample) : 0.0;
            row.cumulative_heat = heat_total;
            row.left_wall = ledger.left_wall;
            row.right_wall = ledger.right_wall;
            row.drift_correction = ledger.drift_correction;
            row.numerical = ledger.numerical;
            row.midplane_collisional = ledger.midplane_collisional;
            row.kinetic_energy = gas.calc_full_kinetic_energy();
            result.series.push_back(row);
            heat_at_sample = heat_total;
            time_at_sample = t;
        }
        // The block's ledger figures are differences from the snapshot taken when it began, and
        // that snapshot then moves on to the next block.
        if (step == block_end) {
            const EnergyLedger& ledger = gas.energy_ledger();
            b.duration = double(block_steps) * dt;
            b.heat = block_heat;
            b.collisional = ledger.midplane_collisional - at_block_start.midplane_collisional;
            b.left_wall = ledger.left_wall - at_block_start.left_wall;
            b.right_wall = ledger.right_wall - at_block_start.right_wall;
            at_block_start = ledger;
            block_heat = 0.0;
            block_steps = 0;
            ++block;
            block_end = measure_steps * (block + 1) / s.blocks;
        }
    }
    if (progress)
        progress(double(warmup_steps + measure_steps) * dt);

    result.profile.resize(bins);
    for (int i = 0; i < bins; ++i) {
        // The centre of bin i is (i + 0.5)·W/bins.
        result.profile[i].x = (i + 0.5) * bin_area;
        result.profile[i].temperature = profile_temperature(blocks, i, i);
        result.profile[i].density = profile_density(blocks, i, bin_area);
    }
    result.summary =
        summarise(s, blocks, gas.energy_ledger(), double(measure_steps) * dt, area, result.profile);
    return true;
}

}  // namespace kelvarium::lab
