// The gas model: construction, parameter changes, particle count, box width, time scale and the
// energy measurements.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>

#include "platform/random.h"
#include "simulation/simulation.h"

namespace kelvarium {

namespace {

// Drawn as low + (high − low)·u so that a box narrower than two radii still yields positions
// (between the two limits) instead of an invalid range.
double uniform_between(double low, double high) {
    return low + (high - low) * Random::shared().uniform(0.0, 1.0);
}

// Each of the count values is drawn on its own; a count of zero gives an empty row.
std::vector<double> uniform_row(std::size_t count, double low, double high) {
    std::vector<double> row(count);
    for (double& value : row)
        value = uniform_between(low, high);
    return row;
}

// NaN fails the comparison and infinity fails isfinite, so 0.0, -1, NaN and inf are all refused
// and only positive finite masses pass.
bool usable_mass(double mass) {
    return mass > 0.0 && std::isfinite(mass);
}

// A mass of zero would give an infinite speed at a thermal wall; the gas refuses it wherever
// masses come in.
void require_usable_masses(const std::vector<double>& masses) {
    // An empty list passes, since all_of holds for no elements; one bad mass anywhere rejects the
    // whole list before the caller stores any of it.
    if (!std::all_of(masses.begin(), masses.end(), usable_mass)) {
        throw std::invalid_argument("m must be > 0");
    }
}

// Takes the values by copy because nth_element reorders them. For an even count the upper middle
// sits at mid, and the lower middle is the largest element nth_element left before it; e.g.
// {4,1,3,2}: mid 2, upper 3, lower max{1,2} = 2, median 2.5.
double median(std::vector<double> values) {
    const std::size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + mid, values.end());
    const double upper = values[mid];
    if (values.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + mid);
    return (lower + upper) / 2.0;
}

}  // namespace

Simulation::Simulation(const SimulationArgs& args, const ThermalWallConfig& walls,
                       const HeatFluxConfig& flux, Integrator integrator)
    : _gamma(args.gamma), _k(args.k), _l_0(args.l_0), R_(args.R), integrator_(integrator) {
    // Checked before the cast below, where a negative int would turn into a huge size_t.
    if (args.particles_cnt < 0)
        throw std::invalid_argument("particles_cnt must be >= 0");
    const std::size_t n = static_cast<std::size_t>(args.particles_cnt);
    // args.m holds either one mass for every particle or one mass per particle, and the
    // per-particle form must match the count exactly.
    if (const double* one = std::get_if<double>(&args.m)) {
        if (!usable_mass(*one))
            throw std::invalid_argument("m must be > 0");
        _m.assign(n, *one);
    } else {
        const auto& masses = std::get<std::vector<double>>(args.m);
        if (masses.size() != n) {
            throw std::invalid_argument("Length of m must equal particles_cnt");
        }
        require_usable_masses(masses);
        _m = masses;
    }

    // No overlap test: the first steps push overlapping disks apart.
    _r.x = uniform_row(n, R_, 1.0 - R_);
    _r.y = uniform_row(n, R_, 1.0 - R_);
    // Each particle gets the thermal speed at args.T for its own mass, pointed in a random
    // direction.
    _v = _isotropic_vectors_from_speeds(_thermal_speed(args.T, _m));

    E_full_ = calc_full_kinetic_energy();
    // An empty gas has no temperature to measure; it remembers the requested one for the
    // particles that may join it later.
    T_tar_ = n > 0 ? T() : (args.T > 0.0 ? args.T : 0.0);
    T_left_ = walls.T_left;
    T_right_ = walls.T_right;
    wall_model_ = walls.model;
    _init_ids_pairs();
    _init_midplane(flux);
    reset_energy_ledger();
}

std::vector<double> Simulation::_thermal_speed(std::optional<double> T,
                                               const std::vector<double>& m) {
    std::vector<double> speeds(m.size());
    for (std::size_t i = 0; i < m.size(); ++i)
        speeds[i] = thermal_speed(T, m[i]);
    return speeds;
}

// Angles are drawn over a full turn, so each vector's length is exactly its speed: x = s·cos θ, y
// = s·sin θ; e.g. s = 2 and θ = π/2 give about (0, 2).
ParticleRows Simulation::_isotropic_vectors_from_speeds(const std::vector<double>& speeds) {
    ParticleRows result;
    result.x.resize(speeds.size());
    result.y.resize(speeds.size());
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        const double angle = Random::shared().uniform(0.0, 2.0 * std::numbers::pi);
        result.x[i] = speeds[i] * std::cos(angle);
        result.y[i] = speeds[i] * std::sin(angle);
    }
    return result;
}

// Mean of m·v² over the particles divided by 2kB, since with two degrees of freedom the mean ½m·v²
// equals kB·T; e.g. one disk of mass 1 at speed 0.01 gives 1e-4 / 6e-6 ≈ 16.7 K.
double Simulation::T() const {
    if (_m.empty())
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < _m.size(); ++i) {
        sum += _m[i] * (_v.x[i] * _v.x[i] + _v.y[i] * _v.y[i]);
    }
    return sum / static_cast<double>(_m.size()) / (2.0 * kB);
}

void Simulation::set_T(double T_new) {
    // The negated test also refuses NaN.
    if (!(T_new > 0.0))
        throw std::invalid_argument("Temperature must be positive");
    // Temperature goes with the square of speed, so every velocity is scaled by √(T_new / T_tar_);
    // e.g. going from 300 to 1200 doubles each velocity. The finiteness test catches a ratio that
    // overflows when T_tar_ is tiny.
    const double factor = T_tar_ > 0.0 ? std::sqrt(T_new / T_tar_) : 0.0;
    if (T_tar_ > 0.0 && std::isfinite(factor)) {
        for (double& value : _v.x)
            value *= factor;
        for (double& value : _v.y)
            value *= factor;
    } else {
        // A gas at rest cannot be scaled to a temperature: it starts over at T_new, every
        // particle at its thermal speed in a random direction.
        _v = _isotropic_vectors_from_speeds(_thermal_speed(T_new, _m));
    }
    // Every velocity changed, so the energy baseline is taken again and the cached event schedule
    // is marked stale.
    E_full_ = calc_full_kinetic_energy();
    T_tar_ = T_new;
    events_.valid = false;
    reset_energy_ledger();
}

// NaN or infinite scales fall back to 1, and the rest are held to [0.05, 5]; e.g. a scale of 10
// gives a step of 5·_base_dt.
void Simulation::set_time_scale(double scale) {
    if (!std::isfinite(scale))
        scale = 1.0;
    _time_scale = std::clamp(scale, 0.05, 5.0);
    _dt = _base_dt * _time_scale;
}

// The order matters: set_T scales velocities with the old masses, a new mass keeps the velocities
// and so moves the measured temperature, and new particles take the median of the already changed
// masses. _rebase_energy then takes T_tar_ from the resulting gas.
void Simulation::set_params(const ParamChanges& changes) {
    events_.valid = false;
    if (changes.gamma)
        _gamma = *changes.gamma;
    if (changes.k)
        _k = *changes.k;
    if (changes.l_0)
        _l_0 = *changes.l_0;
    if (changes.R) {
        R_ = *changes.R;
        // Positions are not clamped here: the next step's wall rule brings stray disks back.
        const double min_width = std::max(2.0 * R_ + 1e-06, 0.001);
        if (_box_width < min_width)
            set_box_width(min_width);
    }
    if (changes.T)
        set_T(*changes.T);
    if (changes.m) {
        if (!usable_mass(*changes.m))
            throw std::invalid_argument("m must be > 0");
        std::fill(_m.begin(), _m.end(), *changes.m);
    }
    if (changes.particles_cnt)
        _change_particle_count(*changes.particles_cnt);
    if (changes.T_left)
        T_left_ = *changes.T_left;
    if (changes.T_right)
        T_right_ = *changes.T_right;
    _rebase_energy();
}

void Simulation::_change_particle_count(int count) {
    if (count < 0)
        throw std::invalid_argument("particles_cnt must be >= 0");
    const std::size_t old_count = _m.size();
    const std::size_t new_count = static_cast<std::size_t>(count);
    if (new_count < old_count) {
        // The highest indices go, so the view's tagged particles (appended last) go first.
        _m.resize(new_count);
        for (auto* row : {&_r.x, &_r.y, &_v.x, &_v.y})
            row->resize(new_count);
        // The pair lists are rebuilt for the shortened rows.
        _init_ids_pairs();
    } else if (new_count > old_count) {
        const std::size_t added = new_count - old_count;
        // New disks take the median mass of the present gas, or 1 in an empty gas; e.g. masses {1,
        // 1, 4} give 1.
        const std::vector<double> masses(added, _m.empty() ? 1.0 : median(_m));
        ParticleRows positions;
        // x spans the current box width, while y spans the unit height.
        positions.x = uniform_row(added, R_, _box_width - R_);
        positions.y = uniform_row(added, R_, 1.0 - R_);
        const ParticleRows velocities =
            _isotropic_vectors_from_speeds(_thermal_speed(T_tar_, masses));
        add_particles(positions, velocities, masses);
    }
    _rebase_energy();
}

void Simulation::add_particles(const ParticleRows& r, const ParticleRows& v,
                               const std::vector<double>& m) {
    // Every check comes before the first insert, so a rejected call leaves the gas unchanged; all
    // five rows grow together so that column i stays one particle.
    if (!r.consistent() || !v.consistent() || r.size() != v.size() || r.size() != m.size()) {
        throw std::invalid_argument("Shapes of r, v and m are inconsistent");
    }
    require_usable_masses(m);
    _m.insert(_m.end(), m.begin(), m.end());
    _r.x.insert(_r.x.end(), r.x.begin(), r.x.end());
    _r.y.insert(_r.y.end(), r.y.begin(), r.y.end());
    _v.x.insert(_v.x.end(), v.x.begin(), v.x.end());
    _v.y.insert(_v.y.end(), v.y.begin(), v.y.end());
    _init_ids_pairs();
    _rebase_energy();
}

void Simulation::set_box_width(double width) {
    // A NaN width comes through std::max unchanged and is caught by the next test, which sets 1.
    width = std::max(width, 2.0 * R_ + 1e-06);
    if (!(width > 0.0))
        width = 1.0;
    // Changes under 1e-9 are ignored, so repeating the same width does nothing.
    if (std::abs(width - _box_width) < 1e-09)
        return;
    const double scale = _box_width > 0.0 ? width / _box_width : 1.0;
    _box_width = width;
    events_.valid = false;
    // Positions stretch with the box and are then clamped into [R_, width − R_]; e.g. a width
    // going from 1 to 2 moves x = 0.4 to 0.8.
    for (double& x : _r.x)
        x = std::clamp(x * scale, R_, _box_width - R_);
    // The midplane follows the new width before the pair lists are rebuilt.
    _follow_box_width(scale);
    _init_ids_pairs();
}

void Simulation::set_wall_model(WallModel model) {
    wall_model_ = model;
    _rebase_energy();
}

// The current state becomes the reference: the full energy, the target temperature (kept as it was
// in an empty gas, so particles added later get it), and a fresh ledger.
void Simulation::_rebase_energy() {
    events_.valid = false;
    E_full_ = calc_full_kinetic_energy();
    if (!_m.empty())
        T_tar_ = T();
    reset_energy_ledger();
}

const EnergyLedger& Simulation::energy_ledger() const {
    // numerical is the change in kinetic energy that neither wall nor the drift correction
    // explains.
    ledger_.numerical = calc_full_kinetic_energy() - ledger_.kinetic_start - ledger_.left_wall -
                        ledger_.right_wall - ledger_.drift_correction;
    return ledger_;
}

void Simulation::reset_energy_ledger() {
    ledger_ = EnergyLedger{};
    ledger_.kinetic_start = calc_full_kinetic_energy();
}

double Simulation::calc_full_kinetic_energy() const {
    double sum = 0.0;
    for (std::size_t i = 0; i < _m.size(); ++i) {
        sum += 0.5 * _m[i] * (_v.x[i] * _v.x[i] + _v.y[i] * _v.y[i]);
    }
    return sum;
}

double Simulation::calc_kinetic_energy() const {
    // Mean kinetic energy per particle, 0 in an empty gas.
    return _m.empty() ? 0.0 : calc_full_kinetic_energy() / static_cast<double>(_m.size());
}

double Simulation::mean_kinetic_energy(std::optional<int> frames_c) const {
    if (_kinetic_energy.empty())
        return 0.0;
    std::size_t count = _kinetic_energy.size();
    // Averages the newest frames_c entries, or all of them when frames_c is missing or not
    // positive; e.g. a history of 10 with frames_c = 3 averages the last 3.
    if (frames_c && *frames_c > 0)
        count = std::min(count, static_cast<std::size_t>(*frames_c));
    const double sum = std::accumulate(_kinetic_energy.end() - static_cast<long>(count),
                                       _kinetic_energy.end(), 0.0);
    return sum / static_cast<double>(count);
}

void Simulation::_append_history(std::deque<double>& history, double value) {
    history.push_back(value);
    // The oldest entry goes first once the history exceeds MAX_ENERGY_HISTORY.
    if (history.size() > MAX_ENERGY_HISTORY)
        history.pop_front();
}

}  // namespace kelvarium
