// The gas: N hard disks of one radius in a box 1 high and W wide, between a left and a right
// thermal wall, advanced step by step (by overlaps found at each step, or by meeting every
// contact at its exact time), with a heat-flux meter on the midplane.
// It does not draw, pace itself or know the screen; the view owns one and drives it per frame.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "simulation/contacts.h"
#include "simulation/event_calendar.h"
#include "simulation/particles.h"
#include "simulation/settings.h"

namespace kelvarium {

// One mass for every particle, or one per particle.
using Masses = std::variant<double, std::vector<double>>;

struct SimulationArgs {
    // Legacy spring parameters: kept and never used.
    double gamma = 1.0;
    double k = 1.0;
    double l_0 = 0.0;
    double R = 0.01;
    int particles_cnt = 0;
    double T = 0.0;
    Masses m = 1.0;
};

// set_params changes only what is given, in the order of the members.
struct ParamChanges {
    std::optional<double> gamma = std::nullopt;
    std::optional<double> k = std::nullopt;
    std::optional<double> l_0 = std::nullopt;
    std::optional<double> R = std::nullopt;
    std::optional<double> T = std::nullopt;
    std::optional<double> m = std::nullopt;
    std::optional<int> particles_cnt = std::nullopt;
    std::optional<double> T_left = std::nullopt;
    std::optional<double> T_right = std::nullopt;
};

// What one step hands back. `r` and `v` are the live arrays; the spring rows are always empty.
struct StepRecord {
    const ParticleRows& r;
    ParticleRows r_spring;
    const ParticleRows& v;
    ParticleRows v_spring;
    double work = 0.0;
};

// Where the gas's kinetic energy came from and went, as running totals since the last reset, in
// the gas's energy units (not per unit of midplane length). The books balance by construction:
// kinetic energy now − kinetic_start = left_wall + right_wall + drift_correction + numerical.
// The collisional midplane transfer is a reading beside them, not a term of the balance.
struct EnergyLedger {
    double left_wall = 0.0;             // energy the left wall put in (negative when it took out)
    double right_wall = 0.0;            // likewise for the right wall
    double drift_correction = 0.0;      // energy the drift correction added (+) or removed (−)
    double numerical = 0.0;             // the rest of the change: change − walls − drift
    double midplane_collisional = 0.0;  // energy passed across the midplane in pair collisions,
                                        // positive toward the meter's positive direction
    double kinetic_start = 0.0;         // total kinetic energy at the last reset
    double elapsed = 0.0;               // simulated time since the last reset
};

// Keys "left", "right", "top", "bottom" or "positive", "negative".
using IndexMap = std::map<std::string, std::vector<int>>;

class Simulation {
  public:
    // The energy histories keep this many of their most recent entries.
    static constexpr std::size_t MAX_ENERGY_HISTORY = 10000;

    explicit Simulation(const SimulationArgs& args, const ThermalWallConfig& walls = thermal_cfg(),
                        const HeatFluxConfig& flux = heat_flux_cfg(),
                        Integrator integrator = integrator_cfg());

    // --- Gas model ---
    const ParticleRows& r() const { return _r; }
    const ParticleRows& v() const { return _v; }
    const std::vector<double>& m() const { return _m; }
    double R() const { return R_; }
    int _n_particles() const { return static_cast<int>(_m.size()); }
    double _k_boltz() const { return k_boltz_; }
    double T_left() const { return T_left_; }
    double T_right() const { return T_right_; }
    WallModel wall_model() const { return wall_model_; }
    // A parameter change: the energy target, the reference temperature and the ledger start over.
    void set_wall_model(WallModel model);
    Integrator integrator() const { return integrator_; }
    // The contacts and cell changes the event-driven steps have handled so far.
    const EventCounts& event_counts() const { return events_.counts; }
    // Takes effect at the next step; positions, velocities and the books are kept.
    void set_integrator(Integrator integrator) {
        integrator_ = integrator;
        events_.valid = false;
    }

    ParticleRows r_spring() const { return {}; }
    ParticleRows v_spring() const { return {}; }
    std::vector<double> m_spring() const { return {}; }
    double R_spring() const { return 0.0; }
    int _n_spring() const { return 0; }

    // Mean kinetic energy per particle over kB; 0.0 for an empty gas.
    double T() const;
    void set_T(double T_new);

    void set_time_scale(double scale);
    double get_time_scale() const { return _time_scale; }
    double dt() const { return _dt; }

    void set_params(const ParamChanges& changes);
    void add_particles(const ParticleRows& r, const ParticleRows& v, const std::vector<double>& m);
    void set_box_width(double width);
    double get_box_width() const { return _box_width; }

    double calc_kinetic_energy() const;
    double calc_full_kinetic_energy() const;
    double calc_full_energy() const { return calc_full_kinetic_energy(); }
    double expected_kinetic_energy() const { return kB * T_tar_; }
    double mean_kinetic_energy(std::optional<int> frames_c = std::nullopt) const;
    double calc_potential_energy() const { return 0.0; }
    double expected_potential_energy() const { return 0.0; }
    double mean_potential_energy(std::optional<int> = std::nullopt) const { return 0.0; }

    // The energy target of the drift correction and the reference temperature.
    double E_full() const { return E_full_; }
    double T_tar() const { return T_tar_; }
    int frame_no() const { return _frame_no; }
    // Every index pair, built when first asked for after a change of the particle count or the
    // box: stepping finds its contacts with a grid and never needs it.
    const PairList& _particles_ids_pairs() const;

    static std::vector<double> _thermal_speed(std::optional<double> T,
                                              const std::vector<double>& m);
    static ParticleRows _isotropic_vectors_from_speeds(const std::vector<double>& speeds);

    // --- Time stepping ---
    StepRecord next();
    double motion(double dt);
    IndexMap get_last_wall_hits() const;
    void _init_ids_pairs();
    void _fix_energy();

    // --- Midplane heat-flux meter ---
    double get_last_midplane_flux() const { return _last_midplane_flux; }
    double get_last_midplane_flux_raw() const { return _last_midplane_flux_raw; }
    double get_last_midplane_heat_transfer() const { return _last_midplane_heat_transfer; }
    double get_cumulative_midplane_heat() const { return _cumulative_heat; }
    double get_heat_cumulative_span() const { return _heat_cumulative_span; }
    std::map<std::string, int> get_last_midplane_counts() const;
    std::map<std::string, double> get_last_midplane_energy() const;
    IndexMap get_midplane_crossings() const;
    std::vector<std::pair<double, double>> get_midplane_flux_history(bool raw = false) const;
    const std::string& get_midplane_axis() const { return _midplane_axis; }
    double get_midplane_position() const { return _midplane_position; }
    double get_midplane_area() const { return _midplane_area; }
    double get_elapsed_time() const { return _elapsed_time; }
    void reset_midplane_statistics();
    void _update_midplane_flux(const std::vector<double>& c_prev, double dt);

    // --- Energy ledger ---
    // Reset at construction, by reset_midplane_statistics and by every parameter change (set_T,
    // set_params, add_particles, set_wall_model). The numerical term is brought up to date here.
    const EnergyLedger& energy_ledger() const;
    void reset_energy_ledger();

  private:
    struct FluxSample {
        double time;
        double raw;
        double averaged;
    };
    struct FluxWindowEntry {
        double time;
        double energy;
        double duration;
    };
    struct HeatEntry {
        double time;
        double heat;
    };
    struct WallHits {
        std::vector<int> left, right, top, bottom;
    };

    void _rebase_energy();
    double _motion_fixed_step(double dt);
    double _motion_event_driven(double dt);
    // Collides the listed pairs one after another, then pushes apart those that overlap.
    void _collide_and_part(const PairList& pairs);
    // Every particle on or beyond a wall's limit line and moving into it is placed on the line
    // and gets the wall's rule; the hit lists are replaced. True when any particle was hit.
    bool _apply_walls();
    // Event-driven helpers (event_driven.cpp).
    void _build_calendar(double t);
    void _advance_to(int i, double t);
    void _schedule(int i, double time, int other);
    void _enter_cell(int i, int column, int row);
    void _leave_cell(int i);
    void _scan_cells(int i, double t, double x, double y, int c0, int c1, int r0, int r1, int skip,
                     double& soonest, int& other) const;
    void _schedule_next(int i, double t, double contact, int partner);
    void _predict(int i, double t, int skip);
    void _cross_into_next_cell(int i, double t, int exit);
    void _collide_pair(int i, int j);
    void _hit_wall(int i, int wall);
    void _count_midplane_crossing(int i, double c_before, double c_after);
    void _record_midplane_step(double e_plus, double e_minus, double dt);
    void _book_wall_exchange(double left, double right);
    void _change_particle_count(int count);
    void _append_history(std::deque<double>& history, double value);

    void _init_midplane(const HeatFluxConfig& flux);
    void _follow_box_width(double scale);
    double _update_flux_average(double t, double net, double dt);
    void _update_cumulative_heat_window(double t, double heat);
    void _maybe_write_flux_csv(double t);

    double k_boltz_ = kB;
    double _gamma = 0.0;
    double _k = 0.0;
    double _l_0 = 0.0;
    double R_ = 0.0;
    double _box_width = 1.0;
    std::vector<double> _m;
    ParticleRows _r;
    ParticleRows _v;
    std::deque<double> _potential_energy;
    std::deque<double> _kinetic_energy;
    double E_full_ = 0.0;
    double T_tar_ = 0.0;
    double T_left_ = 500.0;
    double T_right_ = 500.0;
    WallModel wall_model_ = WallModel::maxwell;
    Integrator integrator_ = DEFAULT_INTEGRATOR;
    // The numerical term is the residue of the balance, worked out when the ledger is read.
    mutable EnergyLedger ledger_;
    mutable std::optional<PairList> ids_pairs_;
    int _frame_no = 1;
    double _base_dt = TIME_STEP;
    double _time_scale = 1.0;
    double _dt = TIME_STEP;
    WallHits _last_wall_hits;

    // Scratch space of the step, kept so that a step allocates nothing in steady state.
    CollisionGrid grid_;
    PairList colliding_;
    std::vector<double> c_prev_;
    EventCalendar events_;
    double e_plus_ = 0.0;
    double e_minus_ = 0.0;

    std::string _midplane_axis = "x";
    int _midplane_axis_index = 0;
    double _midplane_position = 0.5;
    double _midplane_area = 1.0;
    bool _midplane_area_locked = false;
    double _flux_average_window = 0.0;
    double _last_midplane_flux_raw = 0.0;
    double _last_midplane_flux = 0.0;
    double _last_midplane_heat_transfer = 0.0;
    std::vector<int> crossings_positive_, crossings_negative_;
    double energy_positive_ = 0.0;
    double energy_negative_ = 0.0;
    std::deque<FluxSample> _flux_history;
    std::size_t _max_flux_history = 5000;
    std::deque<FluxWindowEntry> _flux_window;
    double _flux_window_energy = 0.0;
    double _flux_window_duration = 0.0;
    std::deque<HeatEntry> _heat_cumulative_window;
    double _heat_cumulative_span = HEAT_CUMULATIVE_WINDOW;
    double _cumulative_heat = 0.0;
    std::optional<std::string> _flux_csv_path;
    double _flux_csv_interval = 0.0;
    double _last_flux_csv_time = 0.0;
    bool _flux_csv_header_written = false;
    double _elapsed_time = 0.0;
};

}  // namespace kelvarium
