// Time stepping with exact contacts: within a step every disk runs straight until it touches
// another disk or a wall, at the time worked out from positions and velocities, and the
// contact is resolved there. The step length then only sets how often the gas is looked at.
//
// The box is cut into cells at least a diameter wide, so a disk can touch only disks of its own
// cell and the eight around it. Each disk's next contacts with those, its next wall and the
// moment it leaves its cell are kept in one queue by time; leaving a cell is an event too, at
// which the disk is predicted against the cells that have just come next to it. A prediction
// made before one of its disks changed velocity is stale and skipped. Positions are brought up
// to date when a disk takes part in an event and at the end of every step. Anything else that
// moves disks or changes their velocities (a parameter change, an insertion, the drift
// correction) makes the calendar start over.
#include <algorithm>
#include <cmath>
#include <limits>

#include "simulation/simulation.h"

namespace kelvarium {

namespace {

// Overlaps deeper than this fraction of 2R are not rounding: the user's size change or an
// insertion made them, and they are parted the fixed step's way before the exact scheme goes on.
constexpr double OVERLAP_TOLERANCE = 1e-9;
// Cells are a little wider than a diameter, so that rounding at a cell's edge never hides a
// contact; in a dilute gas they are about as wide as the mean spacing of the disks, which keeps
// the disks' exits from their cells few.
constexpr double CELL_SLACK = 1e-6;
constexpr double CELL_SPACING = 1.0;
// A guard against a step that never ends: far more contacts than any gas makes in one step.
constexpr long MAX_EVENTS_PER_PARTICLE = 1000;
// Stale predictions stay in the queue until their time comes; past this many per disk the queue
// is built afresh.
constexpr std::size_t MAX_QUEUED_PER_PARTICLE = 12;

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

void Simulation::_queue_event(double time, int i, int other) {
    EventCalendar& e = events_;
    e.queue.push_back({time, i, other, e.changes[i], other >= 0 ? e.changes[other] : 0u});
    std::push_heap(e.queue.begin(), e.queue.end(), later);
}

void Simulation::_enter_cell(int i, int column, int row) {
    EventCalendar& e = events_;
    const int cell = row * e.columns + column;
    e.column[i] = column;
    e.row[i] = row;
    e.previous[i] = -1;
    e.next[i] = e.first[cell];
    if (e.first[cell] >= 0)
        e.previous[e.first[cell]] = i;
    e.first[cell] = i;
}

void Simulation::_leave_cell(int i) {
    EventCalendar& e = events_;
    if (e.previous[i] >= 0)
        e.next[e.previous[i]] = e.next[i];
    else
        e.first[e.row[i] * e.columns + e.column[i]] = e.next[i];
    if (e.next[i] >= 0)
        e.previous[e.next[i]] = e.previous[i];
}

// Queues the moment disk i, standing at (x, y) at time t, leaves its cell, and returns it; the
// box's outer edge is no exit, since the walls turn the disk back first.
double Simulation::_predict_exit(int i, double t, double x, double y) {
    const EventCalendar& e = events_;
    const double vx = _v.x[i], vy = _v.y[i];
    double soonest = std::numeric_limits<double>::infinity();
    int exit = 0;
    const auto consider = [&](double distance, double speed, int way) {
        if (!(speed > 0.0))
            return;
        const double time = std::max(distance / speed, 0.0);
        if (time < soonest) {
            soonest = time;
            exit = way;
        }
    };
    const int cx = e.column[i], cy = e.row[i];
    if (cx > 0)
        consider(x - cx * e.cell_width, -vx, EXIT_LEFT);
    if (cx + 1 < e.columns)
        consider((cx + 1) * e.cell_width - x, vx, EXIT_RIGHT);
    if (cy > 0)
        consider(y - cy * e.cell_height, -vy, EXIT_DOWN);
    if (cy + 1 < e.rows)
        consider((cy + 1) * e.cell_height - y, vy, EXIT_UP);
    if (exit != 0)
        _queue_event(t + soonest, i, exit);
    return t + soonest;
}

// Queues the contacts of disk i, standing at (x, y) at time t, with the disks of the cells in
// columns c0…c1 and rows r0…r1 (all but `skip`) that come no later than `until`. The others'
// positions are taken at time t without moving them.
void Simulation::_predict_contacts(int i, double t, double x, double y, int c0, int c1, int r0,
                                   int r1, int skip, double until) {
    const EventCalendar& e = events_;
    c0 = std::max(c0, 0);
    c1 = std::min(c1, e.columns - 1);
    r0 = std::max(r0, 0);
    r1 = std::min(r1, e.rows - 1);
    const double vx = _v.x[i], vy = _v.y[i];
    const double reach2 = contact_distance2(R_);
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            for (int j = e.first[row * e.columns + column]; j >= 0; j = e.next[j]) {
                if (j == i || j == skip)
                    continue;
                const double run = t - e.since[j];
                const double xj = _r.x[j] + _v.x[j] * run;
                const double yj = _r.y[j] + _v.y[j] * run;
                const double time =
                    contact_time(x - xj, y - yj, vx - _v.x[j], vy - _v.y[j], reach2);
                if (time >= 0.0 && t + time <= until)
                    _queue_event(t + time, i, j);
            }
        }
    }
}

// Queues every next event of disk i from time t: its wall, its exit from its cell and its
// contacts with the disks around it (all but `skip`) until that exit. A contact further off is
// found again when one of the two disks next changes velocity or cell, whichever of them does so
// last before the contact: until then neither changes cell, so they stand in neighbouring cells.
void Simulation::_predict(int i, double t, int skip) {
    const EventCalendar& e = events_;
    const double run = t - e.since[i];
    const double x = _r.x[i] + _v.x[i] * run;
    const double y = _r.y[i] + _v.y[i] * run;
    const double vx = _v.x[i], vy = _v.y[i];

    double wall_time = std::numeric_limits<double>::infinity();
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
    consider(x - R_, -vx, WALL_LEFT);
    consider(_box_width - R_ - x, vx, WALL_RIGHT);
    consider(y - R_, -vy, WALL_BOTTOM);
    consider(1.0 - R_ - y, vy, WALL_TOP);
    if (wall != 0)
        _queue_event(t + wall_time, i, wall);
    const double until = _predict_exit(i, t, x, y);
    _predict_contacts(i, t, x, y, e.column[i] - 1, e.column[i] + 1, e.row[i] - 1, e.row[i] + 1,
                      skip, until);
}

// Disk i, brought to time t, leaves its cell by `exit` for the next one and is predicted afresh
// there. Its velocity has not changed, so its predictions from before stand: the contacts they
// name happen as predicted, and any found twice is stale once the first is met.
void Simulation::_cross_into_next_cell(int i, double t, int exit) {
    EventCalendar& e = events_;
    int column = e.column[i], row = e.row[i];
    switch (exit) {
        case EXIT_LEFT:
            --column;
            break;
        case EXIT_RIGHT:
            ++column;
            break;
        case EXIT_DOWN:
            --row;
            break;
        default:
            ++row;
            break;
    }
    _leave_cell(i);
    _enter_cell(i, column, row);
    _predict(i, t, -1);
}

// Every disk is brought to time t and put in its cell, and every next event predicted afresh.
void Simulation::_build_calendar(double t) {
    EventCalendar& e = events_;
    const int n = _n_particles();
    for (int i = 0; i < n; ++i)
        _advance_to(i, t);

    const double height = 1.0;
    const double spacing = n > 0 ? CELL_SPACING * std::sqrt(_box_width * height / n) : height;
    double side = std::max(2.0 * R_ * (1.0 + CELL_SLACK), spacing);
    // Tiny disks would make tiny cells: never many more cells than disks.
    const double most_cells = 2.0 * n + 64.0;
    while (std::floor(_box_width / side) * std::floor(height / side) > most_cells)
        side *= 2.0;
    e.columns = std::max(1, static_cast<int>(std::floor(_box_width / side)));
    e.rows = std::max(1, static_cast<int>(std::floor(height / side)));
    e.cell_width = _box_width / e.columns;
    e.cell_height = height / e.rows;
    e.first.assign(static_cast<std::size_t>(e.columns) * e.rows, -1);
    e.next.resize(n);
    e.previous.resize(n);
    e.column.resize(n);
    e.row.resize(n);
    for (int i = 0; i < n; ++i) {
        const int column = std::clamp(static_cast<int>(_r.x[i] / e.cell_width), 0, e.columns - 1);
        const int row = std::clamp(static_cast<int>(_r.y[i] / e.cell_height), 0, e.rows - 1);
        _enter_cell(i, column, row);
    }

    e.queue.clear();
    // Each pair from both sides, since each side looks only until its own exit.
    for (int i = 0; i < n; ++i)
        _predict(i, t, -1);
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
        e.changes.assign(n, 0u);
        // Overlaps that the exact scheme never makes (a larger size, inserted disks) are parted
        // once, and disks standing beyond a wall and moving into it are sent back, both as the
        // fixed step does; contacts within rounding of touching are left to the exact scheme.
        grid_.find_colliding_pairs(_r, R_ * (1.0 - OVERLAP_TOLERANCE), colliding_);
        if (!colliding_.empty())
            _collide_and_part(colliding_);
        _apply_walls();
        e.step_end = 0.0;
        _build_calendar(0.0);
        e.valid = true;
    } else {
        for (auto* list : {&_last_wall_hits.left, &_last_wall_hits.right, &_last_wall_hits.bottom,
                           &_last_wall_hits.top})
            list->clear();
        if (e.queue.size() > MAX_QUEUED_PER_PARTICLE * (static_cast<std::size_t>(n) + 1))
            _build_calendar(0.0);
    }

    if (step > 0.0) {
        e.step_end = step;
        const long limit = MAX_EVENTS_PER_PARTICLE * (n + 1);
        long handled = 0;
        while (!e.queue.empty() && e.queue.front().time <= e.step_end) {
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
                ++e.changes[i];
                ++e.changes[j];
                // The pair has just parted, so it is left out of both predictions.
                _predict(i, t, j);
                _predict(j, t, i);
            } else if (j >= WALL_TOP) {
                _hit_wall(i, j);
                ++e.changes[i];
                _predict(i, t, -1);
            } else {
                _cross_into_next_cell(i, t, j);
            }
        }
        // Every disk to the end of the step, which becomes the calendar's new origin.
        for (int i = 0; i < n; ++i) {
            _advance_to(i, e.step_end);
            e.since[i] = 0.0;
        }
        for (ContactEvent& event : e.queue)
            event.time -= e.step_end;
        e.step_end = 0.0;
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
