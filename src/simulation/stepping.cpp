// Time stepping with the fixed step: overlapping pairs collide, the four walls act, every particle
// moves in a straight line, and the flux meter sees the move. Contacts are found only at step
// boundaries, from the overlaps the previous move produced; no collision times are computed.
// The drift correction that `next` runs serves both integrators.
#include <algorithm>
#include <cmath>

#include "simulation/simulation.h"

namespace kelvarium {

namespace {

constexpr double DRIFT_MAX_CORRECTION = 0.05;
constexpr double DRIFT_ROUNDING = 1e-12;
constexpr int DRIFT_PERIOD = 5;

}  // namespace

void Simulation::_init_ids_pairs() {
    ids_pairs_.reset();
}

const PairList& Simulation::_particles_ids_pairs() const {
    if (!ids_pairs_)
        ids_pairs_ = all_index_pairs(_n_particles());
    return *ids_pairs_;
}

double Simulation::motion(double dt) {
    return integrator_ == Integrator::event_driven ? _motion_event_driven(dt)
                                                   : _motion_fixed_step(dt);
}

double Simulation::_motion_fixed_step(double dt) {
    const std::size_t n = _m.size();
    grid_.find_colliding_pairs(_r, R_, colliding_);
    _collide_and_part(colliding_);
    _apply_walls();

    c_prev_ = _midplane_axis_index == 0 ? _r.x : _r.y;
    // Time only runs forward: a step of zero or less length moves nothing.
    if (dt > 0.0) {
        for (std::size_t i = 0; i < n; ++i) {
            _r.x[i] += _v.x[i] * dt;
            _r.y[i] += _v.y[i] * dt;
        }
        ledger_.elapsed += dt;
    }
    _update_midplane_flux(c_prev_, dt);
    return 0.0;
}

void Simulation::_collide_and_part(const PairList& pairs) {
    const std::size_t count = pairs.size();
    // Pairs are resolved one after another in table order, each from the velocities that the
    // pairs before it left. Every collision then conserves momentum and kinetic energy, and so
    // does the whole phase, also when a particle belongs to several pairs.
    // A pair whose members lie on opposite sides of the midplane passes energy across it: what
    // the member on the positive side gains. Sides are taken where the pair was found.
    const std::vector<double>& side_coordinate = _midplane_axis_index == 0 ? _r.x : _r.y;
    const double plane = _midplane_position;
    for (std::size_t k = 0; k < count; ++k)
        _collide_pair(pairs.first[k], pairs.second[k]);

    // Overlaps are undone the same way, each from the positions as they stand, so a particle in
    // two overlapping pairs is pushed by both; a pair that an earlier push already parted is
    // left alone.
    // A push across the midplane carries the particle's energy with it; the flux meter sees only
    // moves, so the collision books it.
    const auto carry_across = [&](int p, bool was_positive) {
        const bool positive = side_coordinate[p] >= plane;
        if (positive == was_positive)
            return;
        const double energy = 0.5 * _m[p] * (_v.x[p] * _v.x[p] + _v.y[p] * _v.y[p]);
        ledger_.midplane_collisional += positive ? energy : -energy;
    };
    const double contact = 2.0 * R_;
    for (std::size_t k = 0; k < count; ++k) {
        const int i = pairs.first[k], j = pairs.second[k];
        const double dx = _r.x[i] - _r.x[j];
        const double dy = _r.y[i] - _r.y[j];
        const double dist = std::sqrt(dx * dx + dy * dy);
        const double overlap = contact - dist;
        if (!(overlap > 0.0))
            continue;
        // Coincident centres have no line between them; they part along +x.
        const double nx = dist == 0.0 ? 1.0 : dx / std::max(dist, 1e-12);
        const double ny = dist == 0.0 ? 0.0 : dy / std::max(dist, 1e-12);
        const double half = overlap / 2.0;
        const bool i_was_positive = side_coordinate[i] >= plane;
        const bool j_was_positive = side_coordinate[j] >= plane;
        _r.x[i] += nx * half;
        _r.y[i] += ny * half;
        _r.x[j] -= nx * half;
        _r.y[j] -= ny * half;
        carry_across(i, i_was_positive);
        carry_across(j, j_was_positive);
    }
}

bool Simulation::_apply_walls() {
    const std::size_t n = _m.size();
    // Walls select from the state after the collisions and before any reflection, so a particle
    // in a corner gets both rules.
    const double left = R_, right = _box_width - R_, bottom = R_, top = 1.0 - R_;
    WallHits& hits = _last_wall_hits;
    for (auto* list : {&hits.left, &hits.right, &hits.bottom, &hits.top})
        list->clear();
    for (std::size_t i = 0; i < n; ++i) {
        const int index = static_cast<int>(i);
        if (_r.x[i] <= left && _v.x[i] < 0.0)
            hits.left.push_back(index);
        if (_r.x[i] >= right && _v.x[i] > 0.0)
            hits.right.push_back(index);
        if (_r.y[i] <= bottom && _v.y[i] < 0.0)
            hits.bottom.push_back(index);
        if (_r.y[i] >= top && _v.y[i] > 0.0)
            hits.top.push_back(index);
    }
    for (const int i : hits.left)
        _r.x[i] = left;
    for (const int i : hits.right)
        _r.x[i] = right;
    for (const int i : hits.bottom)
        _r.y[i] = bottom;
    for (const int i : hits.top)
        _r.y[i] = top;
    // The thermal walls are the gas's only sources and sinks of energy; the ledger keeps what
    // each one exchanges. The mirrors that follow keep every particle's energy.
    const auto exchange = [&](const std::vector<int>& listed, WallSide side, double T_wall) {
        double exchanged = 0.0;
        for (const int i : listed) {
            const double before = _v.x[i] * _v.x[i] + _v.y[i] * _v.y[i];
            reflect_one(_v.x, _v.y, i, side, T_wall, _m[i], wall_model_);
            exchanged += 0.5 * _m[i] * (_v.x[i] * _v.x[i] + _v.y[i] * _v.y[i] - before);
        }
        return exchanged;
    };
    const double left_in = exchange(hits.left, WallSide::Left, T_left_);
    const double right_in = exchange(hits.right, WallSide::Right, T_right_);
    _book_wall_exchange(left_in, right_in);
    // The mirrors run last and send the particle back into the box, so one that a thermal wall
    // has just sent toward the floor or the ceiling of a corner is turned upward or downward.
    for (const int i : hits.bottom)
        reflect_one(_v.x, _v.y, i, WallSide::Bottom, std::nullopt, _m[i], wall_model_);
    for (const int i : hits.top)
        reflect_one(_v.x, _v.y, i, WallSide::Top, std::nullopt, _m[i], wall_model_);
    return !(hits.left.empty() && hits.right.empty() && hits.bottom.empty() && hits.top.empty());
}

StepRecord Simulation::next() {
    motion(_dt);
    _frame_no = (_frame_no + 1) % DRIFT_PERIOD;
    _append_history(_potential_energy, calc_potential_energy());
    _append_history(_kinetic_energy, calc_kinetic_energy());
    if (_frame_no == 0)
        _fix_energy();
    return StepRecord{_r, {}, _v, {}, 0.0};
}

void Simulation::_book_wall_exchange(double left, double right) {
    ledger_.left_wall += left;
    ledger_.right_wall += right;
    // What the walls hand over is real heat: the target of the drift correction takes it in.
    E_full_ += left + right;
}

void Simulation::_fix_energy() {
    const double energy = calc_full_kinetic_energy();
    if (energy <= 0.0)
        return;
    if (E_full_ <= 0.0) {
        E_full_ = energy;
        return;
    }
    // The target is the energy the books say the gas holds (the energy at the last re-base plus
    // what the walls put in since), so only the numerical rest is pulled back; collisions that
    // keep energy leave nothing to correct. A gap beyond the limit is no rounding: the books
    // start over from the gas as it is.
    const double factor = std::sqrt(E_full_ / energy);
    if (!(std::abs(factor - 1.0) < DRIFT_MAX_CORRECTION)) {
        E_full_ = energy;
        return;
    }
    // Below this the gap is the rounding of the two sums, not drift.
    if (std::abs(factor - 1.0) < DRIFT_ROUNDING)
        return;
    events_.valid = false;
    for (double& value : _v.x)
        value *= factor;
    for (double& value : _v.y)
        value *= factor;
    ledger_.drift_correction += (factor * factor - 1.0) * energy;
}

IndexMap Simulation::get_last_wall_hits() const {
    return {{"left", _last_wall_hits.left},
            {"right", _last_wall_hits.right},
            {"top", _last_wall_hits.top},
            {"bottom", _last_wall_hits.bottom}};
}

}  // namespace kelvarium
