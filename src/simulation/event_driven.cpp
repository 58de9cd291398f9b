// Time stepping with exact contacts: within a step every disk runs straight until it touches
// another disk or a wall, at the time worked out from positions and velocities, and the
// contact is resolved there. The step length then only sets how often the gas is looked at.
//
// The calendar finds, with the grid, the neighbours a disk may meet within a short stretch of
// time: pairs closer than 2R plus the skins of the two disks, each covering its disk's path. A
// disk whose velocity change would let it run past its skin makes the neighbours be found again
// from where everything stands, so no contact is ever missed. Predictions are kept in a queue by
// time, from step to step; a prediction made before one of its disks changed velocity is stale
// and skipped. Positions are brought up to date when a disk takes part in a contact and at the
// end of every step. Anything else that moves disks or changes their velocities (a parameter
// change, an insertion, the drift correction) makes the calendar start over.
#include <algorithm>
#include <cmath>
#include <functional>

#include "simulation/simulation.h"

namespace kelvarium {

namespace {

// The skin covers the fastest disk's path this many times over: a disk sped up by a collision
// within that margin keeps the neighbours valid.
constexpr double SKIN_MARGIN = 1.25;
// Overlaps deeper than this fraction of 2R are not rounding: the user's size change or an
// insertion made them, and they are parted the fixed step's way before the exact scheme goes on.
constexpr double OVERLAP_TOLERANCE = 1e-9;
constexpr double MAX_STRETCHES_PER_STEP = 64.0;
// A guard against a step that never ends: far more contacts than any gas makes in one step.
constexpr long MAX_EVENTS_PER_PARTICLE = 1000;

bool later(const ContactEvent& a, const ContactEvent& b) {
    return a.time > b.time;
}

// Time until two disks, `dx`, `dy` apart with relative velocity `dvx`, `dvy`, close to `reach`;
// negative when they never do. Disks already closer and approaching meet at once.
double contact_time(double dx, double dy, double dvx, double dvy, double reach2) {
    const double b = dx * dvx + dy * dvy;
    if (!(b < 0.0))
        return -1.0;
    const double v2 = dvx * dvx + dvy * dvy;
    const double gap = dx * dx + dy * dy - reach2;
    if (gap <= 0.0)
        return 0.0;
    const double discriminant = b * b - v2 * gap;
    if (discriminant < 0.0)
        return -1.0;
    // The smaller root, written so that it never cancels.
    return gap / (-b + std::sqrt(discriminant));
}

}  // namespace

void Simulation::_advance_to(int i, double t) {
    const double run = t - events_.since[i];
    if (run <= 0.0)
        return;
    const double before = _midplane_axis_index == 0 ? _r.x[i] : _r.y[i];
    _r.x[i] += _v.x[i] * run;
    _r.y[i] += _v.y[i] * run;
    events_.since[i] = t;
    events_.travel[i] += std::sqrt(_v.x[i] * _v.x[i] + _v.y[i] * _v.y[i]) * run;
    _count_midplane_crossing(i, before, _midplane_axis_index == 0 ? _r.x[i] : _r.y[i]);
}

// A crossing is a change of side, the side being where a collision across the plane counts the
// disk; it carries the disk's energy on the way across.
void Simulation::_count_midplane_crossing(int i, double c_before, double c_after) {
    const double plane = _midplane_position;
    const bool was_positive = c_before >= plane;
    const bool positive = c_after >= plane;
    if (was_positive == positive)
        return;
    const double energy = 0.5 * _m[i] * (_v.x[i] * _v.x[i] + _v.y[i] * _v.y[i]);
    if (positive) {
        crossings_positive_.push_back(i);
        e_plus_ += energy;
    } else {
        crossings_negative_.push_back(i);
        e_minus_ += energy;
    }
}

void Simulation::_collide_pair(int i, int j) {
    Velocity a{_v.x[i], _v.y[i]};
    Velocity b{_v.x[j], _v.y[j]};
    collide(_m[i], _m[j], _r.x[i], _r.y[i], _r.x[j], _r.y[j], a, b);
    const std::vector<double>& side = _midplane_axis_index == 0 ? _r.x : _r.y;
    const bool i_positive = side[i] >= _midplane_position;
    if (i_positive != (side[j] >= _midplane_position)) {
        const int p = i_positive ? i : j;
        const Velocity& after = i_positive ? a : b;
        ledger_.midplane_collisional +=
            0.5 * _m[p] *
            (after.x * after.x + after.y * after.y - _v.x[p] * _v.x[p] - _v.y[p] * _v.y[p]);
    }
    _v.x[i] = a.x;
    _v.y[i] = a.y;
    _v.x[j] = b.x;
    _v.y[j] = b.y;
}

void Simulation::_hit_wall(int i, int wall) {
    // On the limit line exactly, so that rounding never leaves the disk a hair inside the wall.
    WallHits& hits = _last_wall_hits;
    const double before = _v.x[i] * _v.x[i] + _v.y[i] * _v.y[i];
    switch (wall) {
        case WALL_LEFT:
            _r.x[i] = R_;
            reflect_one(_v.x, _v.y, i, WallSide::Left, T_left_, _m[i], wall_model_);
            _book_wall_exchange(0.5 * _m[i] * (_v.x[i] * _v.x[i] + _v.y[i] * _v.y[i] - before),
                                0.0);
            hits.left.push_back(i);
            break;
        case WALL_RIGHT:
            _r.x[i] = _box_width - R_;
            reflect_one(_v.x, _v.y, i, WallSide::Right, T_right_, _m[i], wall_model_);
            _book_wall_exchange(0.0,
                                0.5 * _m[i] * (_v.x[i] * _v.x[i] + _v.y[i] * _v.y[i] - before));
            hits.right.push_back(i);
            break;
        case WALL_BOTTOM:
            _r.y[i] = R_;
            reflect_one(_v.x, _v.y, i, WallSide::Bottom, std::nullopt, _m[i], wall_model_);
            hits.bottom.push_back(i);
            break;
        default:
            _r.y[i] = 1.0 - R_;
            reflect_one(_v.x, _v.y, i, WallSide::Top, std::nullopt, _m[i], wall_model_);
            hits.top.push_back(i);
            break;
    }
}

// Queues the earliest wall contact of disk i and its contacts with its neighbours (all but `skip`,
// or only those of higher index) that fall within the calendar's stretch. Positions of the
// neighbours are taken at time t without moving them.
void Simulation::_predict(int i, double t, int skip, bool higher_only) {
    EventCalendar& e = events_;
    const double horizon = e.horizon - t;
    const double xi = _r.x[i] + _v.x[i] * (t - e.since[i]);
    const double yi = _r.y[i] + _v.y[i] * (t - e.since[i]);
    const double vx = _v.x[i], vy = _v.y[i];
    const auto push = [&](double after, int other) {
        e.queue.push_back({t + after, i, other, e.changes[i], other >= 0 ? e.changes[other] : 0u});
        std::push_heap(e.queue.begin(), e.queue.end(), later);
    };

    double wall_time = horizon;
    int wall = 0;
    const auto consider = [&](double distance, double speed, int side) {
        if (!(speed > 0.0))
            return;
        const double time = std::max(distance / speed, 0.0);
        if (time <= wall_time) {
            wall_time = time;
            wall = side;
        }
    };
    consider(xi - R_, -vx, WALL_LEFT);
    consider(_box_width - R_ - xi, vx, WALL_RIGHT);
    consider(yi - R_, -vy, WALL_BOTTOM);
    consider(1.0 - R_ - yi, vy, WALL_TOP);
    if (wall != 0)
        push(wall_time, wall);

    const double reach2 = contact_distance2(R_);
    for (int k = e.start[i]; k < e.start[i + 1]; ++k) {
        const int j = e.neighbours[k];
        if (j == skip || (higher_only && j < i))
            continue;
        const double xj = _r.x[j] + _v.x[j] * (t - e.since[j]);
        const double yj = _r.y[j] + _v.y[j] * (t - e.since[j]);
        const double time = contact_time(xi - xj, yi - yj, vx - _v.x[j], vy - _v.y[j], reach2);
        if (time >= 0.0 && time <= horizon)
            push(time, j);
    }
}

// Every disk is brought to time t, which becomes the calendar's new origin; the neighbours are
// found afresh for a stretch of time and every contact within it predicted. Each disk gets a skin
// that covers its path over the stretch with a margin, at no less than twice the gas's
// root-mean-square speed, so that the usual collision never makes it outrun its neighbours; a
// pair is listed when the two skins may bring it into contact. The stretch is the time in which
// a disk at that floor speed runs one diameter, so neighbours stay few whatever the step.
void Simulation::_build_neighbours(double t) {
    EventCalendar& e = events_;
    const int n = _n_particles();
    for (int i = 0; i < n; ++i)
        _advance_to(i, t);
    std::fill(e.since.begin(), e.since.end(), 0.0);
    e.step_end -= t;
    std::fill(e.travel.begin(), e.travel.end(), 0.0);

    double sum2 = 0.0, fastest2 = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v2 = _v.x[i] * _v.x[i] + _v.y[i] * _v.y[i];
        sum2 += v2;
        fastest2 = std::max(fastest2, v2);
    }
    const double floor_speed = n > 0 ? 2.0 * std::sqrt(sum2 / n) : 0.0;
    const double stretch = floor_speed > 0.0 ? 2.0 * R_ / (SKIN_MARGIN * floor_speed) : 0.0;
    // Tiny disks would make the stretch tiny: a step is never cut into more than so many.
    e.horizon = std::max(stretch, e.step_end / MAX_STRETCHES_PER_STEP);
    e.skin.resize(n);
    for (int i = 0; i < n; ++i) {
        const double speed = std::sqrt(_v.x[i] * _v.x[i] + _v.y[i] * _v.y[i]);
        e.skin[i] = SKIN_MARGIN * std::max(speed, floor_speed) * e.horizon;
    }
    const double widest = SKIN_MARGIN * std::max(std::sqrt(fastest2), floor_speed) * e.horizon;
    grid_.find_pairs_within(_r, 2.0 * R_ + 2.0 * widest, e.near);

    const double contact = 2.0 * R_;
    e.start.assign(static_cast<std::size_t>(n) + 1, 0);
    std::size_t kept = 0;
    for (std::size_t k = 0; k < e.near.size(); ++k) {
        const int i = e.near.first[k], j = e.near.second[k];
        const double reach = contact + e.skin[i] + e.skin[j];
        if (!(pair_distance2(_r, i, j) < reach * reach))
            continue;
        e.near.first[kept] = i;
        e.near.second[kept] = j;
        ++kept;
        ++e.start[i + 1];
        ++e.start[j + 1];
    }
    e.near.first.resize(kept);
    e.near.second.resize(kept);
    for (int i = 0; i < n; ++i)
        e.start[i + 1] += e.start[i];
    e.neighbours.resize(2 * kept);
    std::vector<int>& fill = e.fill;
    fill.assign(e.start.begin(), e.start.end() - 1);
    for (std::size_t k = 0; k < kept; ++k) {
        const int i = e.near.first[k], j = e.near.second[k];
        e.neighbours[fill[i]++] = j;
        e.neighbours[fill[j]++] = i;
    }

    e.queue.clear();
    // Each pair is predicted once, from its lower index.
    for (int i = 0; i < n; ++i)
        _predict(i, 0.0, -1, true);
}

double Simulation::_motion_event_driven(double dt) {
    const int n = _n_particles();
    EventCalendar& e = events_;
    crossings_positive_.clear();
    crossings_negative_.clear();
    e_plus_ = 0.0;
    e_minus_ = 0.0;
    const double step = std::max(dt, 0.0);

    if (!e.valid || static_cast<int>(e.since.size()) != n) {
        e.since.assign(n, 0.0);
        e.travel.assign(n, 0.0);
        e.changes.assign(n, 0u);
        // Overlaps that the exact scheme never makes (a larger size, inserted disks) are parted
        // once, and disks standing beyond a wall and moving into it are sent back, both as the
        // fixed step does; contacts within rounding of touching are left to the exact scheme.
        grid_.find_colliding_pairs(_r, R_ * (1.0 - OVERLAP_TOLERANCE), colliding_);
        if (!colliding_.empty())
            _collide_and_part(colliding_);
        _apply_walls();
        e.step_end = 0.0;
        e.valid = false;
    } else {
        for (auto* list : {&_last_wall_hits.left, &_last_wall_hits.right, &_last_wall_hits.bottom,
                           &_last_wall_hits.top})
            list->clear();
    }

    if (step > 0.0) {
        const double start = e.step_end;
        e.step_end = start + step;
        if (!e.valid) {
            _build_neighbours(start);
            e.valid = true;
        }
        const long limit = MAX_EVENTS_PER_PARTICLE * (n + 1);
        long handled = 0;
        for (;;) {
            const double until = std::min(e.step_end, e.horizon);
            if (e.queue.empty() || e.queue.front().time > until) {
                if (e.horizon >= e.step_end)
                    break;
                _build_neighbours(e.horizon);
                continue;
            }
            std::pop_heap(e.queue.begin(), e.queue.end(), later);
            const ContactEvent event = e.queue.back();
            e.queue.pop_back();
            const int i = event.i, j = event.other;
            if (e.changes[i] != event.changes_i || (j >= 0 && e.changes[j] != event.changes_other))
                continue;
            if (++handled > limit)
                break;
            const double t = event.time;
            _advance_to(i, t);
            if (j >= 0) {
                _advance_to(j, t);
                _collide_pair(i, j);
                ++e.changes[j];
            } else {
                _hit_wall(i, j);
            }
            ++e.changes[i];
            const double rest = e.horizon - t;
            const auto overrun = [&](int p) {
                const double speed = std::sqrt(_v.x[p] * _v.x[p] + _v.y[p] * _v.y[p]);
                return e.travel[p] + speed * rest > e.skin[p];
            };
            if (overrun(i) || (j >= 0 && overrun(j))) {
                _build_neighbours(t);
                continue;
            }
            _predict(i, t, j, false);
            if (j >= 0) {
                // The pair has just parted, so it is left out of both predictions.
                _predict(j, t, i, false);
            }
        }
        for (int i = 0; i < n; ++i)
            _advance_to(i, e.step_end);
        ledger_.elapsed += step;
    }
    // A disk may meet the same wall twice in a step; the lists name each disk once, in order.
    for (auto* list : {&_last_wall_hits.left, &_last_wall_hits.right, &_last_wall_hits.bottom,
                       &_last_wall_hits.top}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    _record_midplane_step(e_plus_, e_minus_, dt);
    return 0.0;
}

}  // namespace kelvarium
