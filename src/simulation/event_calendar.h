// The working state of the event-driven step: the neighbours each disk may meet before the step
// ends, the predicted contacts ordered by time, and per disk the time its position stands at, the
// path it has run and how often its velocity changed (which tells a stale prediction from a
// current one). Plain data, kept between steps so that a step allocates nothing in steady state.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "simulation/contacts.h"

namespace kelvarium {

// Contact partners other than disks.
enum ContactWall : int { WALL_LEFT = -1, WALL_RIGHT = -2, WALL_BOTTOM = -3, WALL_TOP = -4 };

struct ContactEvent {
    double time;
    int i;
    int other;  // a disk's index, or a ContactWall
    std::uint32_t changes_i;
    std::uint32_t changes_other;
};

struct EventCalendar {
    std::vector<double> since;
    std::vector<double> travel;
    // How far each disk may run from where the neighbours were found.
    std::vector<double> skin;
    std::vector<std::uint32_t> changes;
    // Neighbours of disk i: neighbours[start[i]] … neighbours[start[i + 1] − 1].
    std::vector<int> start;
    std::vector<int> neighbours;
    std::vector<int> fill;
    PairList near;
    // A binary heap on time, earliest first.
    std::vector<ContactEvent> queue;
    // Times count from the calendar's origin, the last time the neighbours were found.
    double horizon = 0.0;   // the end of the stretch the predictions cover
    double step_end = 0.0;  // the end of the step being taken, or of the last one
    // False when the gas was changed from outside the steps: the next step starts over.
    bool valid = false;
};

}  // namespace kelvarium
