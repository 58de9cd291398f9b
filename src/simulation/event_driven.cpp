// Time stepping with exact contacts: within a step every disk runs straight until it touches
// another disk or a wall, at the time worked out from positions and velocities, and the
// contact is resolved there. The step length then only sets how often the gas is looked at.
//
// The box is cut into cells at least a diameter wide, so a disk can touch only disks of its own
// cell and the eight around it. Each disk waits for one event: the earliest of its contacts with
// those disks, its wall and the moment it leaves its cell, where it is foreseen afresh against the
// cells that have come next to it. A tree over the disks hands out the earliest event of all. A
// contact foreseen before its partner changed velocity is stale: the disk is foreseen afresh when
// that event's time comes (the partner, having changed last, foresaw any contact of the two that
// still happens). Positions are brought up to date when a disk takes part in an event and at the
// end of every step. Anything else that moves disks or changes their velocities (a parameter
// change, an insertion, the drift correction) makes the calendar start over.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "simulation/simulation.h"

namespace kelvarium {

namespace {

// Overlaps deeper than this fraction of 2R are not rounding: the user's size change or an
// insertion made them, and they are parted the fixed step's way before the exact scheme goes on.
constexpr double OVERLAP_TOLERANCE = 1e-9;
// Cells are a little wider than a diameter, so that rounding at a cell's edge never hides a
// contact; in a dilute gas they are half the mean spacing of the disks wide. A disk that leaves
// its cell looks only at the three cells that came next to it, so small cells, which hold few
// disks to look at, cost less than the exits they add (measured: at 0.5 of the spacing a step
// of the demo's gas takes four fifths of the time it takes at 1).
constexpr double CELL_SLACK = 1e-6;
constexpr double CELL_SPACING = 0.5;
// Tiny disks would make tiny cells: never many more cells than disks.
constexpr double MOST_CELLS_PER_PARTICLE = 8.0;
// A step runs until every contact in it is met, however many there are. Only a loop that stops
// moving the clock (contacts at one instant, over and over) is cut short, with an error: moving
// the disks on without their contacts would put them inside each other and beyond the walls.
constexpr long MAX_EVENTS_WITHOUT_PROGRESS_PER_PARTICLE = 100;
// The clock counts as moving once it passes the last mark by this fraction of the step.
constexpr double PROGRESS_FRACTION = 1e-12;
constexpr double NEVER = std::numeric_limits<double>::infinity();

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

// Disk i now waits for `other` at `time`; the tree is brought up to date from its leaf upward,
// as far as anything changes.
void Simulation::_schedule(int i, double time, int other) {
    EventCalendar& e = events_;
    e.event_time[i] = time;
    e.event_other[i] = other;
    e.event_changes[i] = other >= 0 ? e.changes[other] : 0u;
    int k = e.leaves + i;
    e.tree_time[k] = time;
    for (k >>= 1; k >= 1; k >>= 1) {
        const int a = 2 * k;
        const int pick = e.tree_time[a + 1] < e.tree_time[a] ? a + 1 : a;
        if (e.tree_time[k] == e.tree_time[pick] && e.tree_disk[k] == e.tree_disk[pick])
            break;
        e.tree_time[k] = e.tree_time[pick];
        e.tree_disk[k] = e.tree_disk[pick];
    }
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

// The soonest contact of disk i, standing at (x, y) at time t, with the disks of the cells in
// columns c0…c1 and rows r0…r1 (all but `skip`), if sooner than `soonest`/`other`. The others'
// positions are taken at time t without moving them.
void Simulation::_scan_cells(int i, double t, double x, double y, int c0, int c1, int r0, int r1,
                             int skip, double& soonest, int& other) const {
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
                const double dx = x - (_r.x[j] + _v.x[j] * run);
                const double dy = y - (_r.y[j] + _v.y[j] * run);
                const double time = contact_time(dx, dy, vx - _v.x[j], vy - _v.y[j], reach2);
                if (time >= 0.0 && t + time < soonest) {
                    soonest = t + time;
                    other = j;
                }
            }
        }
    }
}

// Disk i, whose soonest contact is at `contact` with `partner`, waits for the earliest of that,
// its wall and its exit from its cell, all from time t. The box's outer edge is no exit: the
// walls turn the disk back first.
void Simulation::_schedule_next(int i, double t, double contact, int partner) {
    EventCalendar& e = events_;
    e.contact_time[i] = contact;
    e.contact_other[i] = partner;
    e.contact_changes[i] = partner >= 0 ? e.changes[partner] : 0u;
    const double run = t - e.since[i];
    const double x = _r.x[i] + _v.x[i] * run;
    const double y = _r.y[i] + _v.y[i] * run;
    const double vx = _v.x[i], vy = _v.y[i];
    double soonest = contact - t;
    int other = partner;
    const auto consider = [&](double time, int what) {
        time = std::max(time, 0.0);
        if (time < soonest) {
            soonest = time;
            other = what;
        }
    };
    // Along each axis only the wall and the cell edge ahead count, the nearer one first.
    const int cx = e.column[i], cy = e.row[i];
    if (vx != 0.0) {
        const double inverse = 1.0 / vx;
        if (vx > 0.0) {
            consider((_box_width - R_ - x) * inverse, WALL_RIGHT);
            if (cx + 1 < e.columns)
                consider(((cx + 1) * e.cell_width - x) * inverse, EXIT_RIGHT);
        } else {
            consider((R_ - x) * inverse, WALL_LEFT);
            if (cx > 0)
                consider((cx * e.cell_width - x) * inverse, EXIT_LEFT);
        }
    }
    if (vy != 0.0) {
        const double inverse = 1.0 / vy;
        if (vy > 0.0) {
            consider((1.0 - R_ - y) * inverse, WALL_TOP);
            if (cy + 1 < e.rows)
                consider(((cy + 1) * e.cell_height - y) * inverse, EXIT_UP);
        } else {
            consider((R_ - y) * inverse, WALL_BOTTOM);
            if (cy > 0)
                consider((cy * e.cell_height - y) * inverse, EXIT_DOWN);
        }
    }
    _schedule(i, other == partner ? contact : t + soonest, other);
}

// Foresees the next event of disk i from time t, against every disk of its own and the eight
// neighbouring cells (all but `skip`).
void Simulation::_predict(int i, double t, int skip) {
    const EventCalendar& e = events_;
    const double run = t - e.since[i];
    const double x = _r.x[i] + _v.x[i] * run;
    const double y = _r.y[i] + _v.y[i] * run;
    double contact = NEVER;
    int partner = NO_EVENT;
    _scan_cells(i, t, x, y, e.column[i] - 1, e.column[i] + 1, e.row[i] - 1, e.row[i] + 1, skip,
                contact, partner);
    _schedule_next(i, t, contact, partner);
}

// Disk i leaves its cell by `exit` at time t for the next one. Its velocity has not changed, so
// the soonest contact it found before still stands as long as that partner has not changed
// either; every other disk of the six cells it keeps as neighbours was looked at then, or has
// changed since and looked at disk i itself. Only the three cells that have just come next to
// it are new. A partner that changed makes the disk look at all nine again.
void Simulation::_cross_into_next_cell(int i, double t, int exit) {
    EventCalendar& e = events_;
    int column = e.column[i], row = e.row[i];
    int c0 = column - 1, c1 = column + 1, r0 = row - 1, r1 = row + 1;
    switch (exit) {
        case EXIT_LEFT:
            --column;
            c0 = c1 = column - 1;
            break;
        case EXIT_RIGHT:
            ++column;
            c0 = c1 = column + 1;
            break;
        case EXIT_DOWN:
            --row;
            r0 = r1 = row - 1;
            break;
        default:
            ++row;
            r0 = r1 = row + 1;
            break;
    }
    _leave_cell(i);
    _enter_cell(i, column, row);
    const int partner = e.contact_other[i];
    if (partner >= 0 && e.changes[partner] != e.contact_changes[i]) {
        _predict(i, t, -1);
        return;
    }
    const double run = t - e.since[i];
    const double x = _r.x[i] + _v.x[i] * run;
    const double y = _r.y[i] + _v.y[i] * run;
    double contact = e.contact_time[i];
    int soonest_partner = partner;
    _scan_cells(i, t, x, y, c0, c1, r0, r1, -1, contact, soonest_partner);
    _schedule_next(i, t, contact, soonest_partner);
}

// Every disk is brought to time t and put in its cell, and every next event foreseen afresh.
void Simulation::_build_calendar(double t) {
    EventCalendar& e = events_;
    const int n = _n_particles();
    for (int i = 0; i < n; ++i)
        _advance_to(i, t);

    const double height = 1.0;
    const double spacing = n > 0 ? CELL_SPACING * std::sqrt(_box_width * height / n) : height;
    double side = std::max(2.0 * R_ * (1.0 + CELL_SLACK), spacing);
    const double most_cells = MOST_CELLS_PER_PARTICLE * n + 64.0;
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

    e.leaves = 1;
    while (e.leaves < n)
        e.leaves *= 2;
    e.tree_time.assign(2 * static_cast<std::size_t>(e.leaves), NEVER);
    e.tree_disk.assign(2 * static_cast<std::size_t>(e.leaves), -1);
    for (int i = 0; i < n; ++i)
        e.tree_disk[e.leaves + i] = i;
    e.event_time.assign(n, NEVER);
    e.event_other.assign(n, NO_EVENT);
    e.event_changes.assign(n, 0u);
    e.contact_time.assign(n, NEVER);
    e.contact_other.assign(n, NO_EVENT);
    e.contact_changes.assign(n, 0u);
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
    }

    if (step > 0.0) {
        e.step_end = step;
        const long limit = MAX_EVENTS_WITHOUT_PROGRESS_PER_PARTICLE * (n + 1);
        const double progress = PROGRESS_FRACTION * step;
        double mark = -1.0;
        long since_mark = 0;
        while (e.tree_time[1] <= e.step_end) {
            const double t = e.tree_time[1];
            const int i = e.tree_disk[1];
            const int j = e.event_other[i];
            if (t > mark + progress) {
                mark = t;
                since_mark = 0;
            } else if (++since_mark > limit) {
                for (int k = 0; k < n; ++k)
                    _advance_to(k, t);
                e.valid = false;
                throw std::runtime_error(
                    "the gas stopped advancing: " + std::to_string(since_mark) +
                    " events at one instant (the disks are packed too tightly to move)");
            }
            if (j >= 0) {
                if (e.changes[j] != e.event_changes[i]) {
                    _predict(i, t, -1);
                    continue;
                }
                _advance_to(i, t);
                _advance_to(j, t);
                _collide_pair(i, j);
                ++e.counts.collisions;
                ++e.changes[i];
                ++e.changes[j];
                // The pair has just parted, so it is left out of both predictions.
                _predict(i, t, j);
                _predict(j, t, i);
            } else if (j >= WALL_TOP) {
                _advance_to(i, t);
                _hit_wall(i, j);
                ++e.counts.wall_hits;
                ++e.changes[i];
                _predict(i, t, -1);
            } else {
                _cross_into_next_cell(i, t, j);
                ++e.counts.cell_exits;
            }
        }
        // Every disk to the end of the step, which becomes the calendar's new origin.
        for (int i = 0; i < n; ++i) {
            _advance_to(i, e.step_end);
            e.since[i] = 0.0;
            e.event_time[i] -= e.step_end;
            e.contact_time[i] -= e.step_end;
        }
        // The same shift everywhere keeps every node the earliest of its subtree.
        for (double& time : e.tree_time)
            time -= e.step_end;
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
