// The working state of the event-driven step: the predicted contacts ordered by time, the cells
// that tell which disks may meet soon, and per disk the time its position stands at and how often
// its velocity changed (which tells a stale prediction from a current one). Plain data, kept
// between steps so that a step allocates nothing in steady state.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvarium {

// Contact partners other than disks, and the four ways out of a disk's cell.
enum ContactWall : int { WALL_LEFT = -1, WALL_RIGHT = -2, WALL_BOTTOM = -3, WALL_TOP = -4 };
enum CellExit : int { EXIT_LEFT = -5, EXIT_RIGHT = -6, EXIT_DOWN = -7, EXIT_UP = -8 };

struct ContactEvent {
    double time;
    int i;
    int other;  // a disk's index, a ContactWall or a CellExit
    std::uint32_t changes_i;
    std::uint32_t changes_other;
};

struct EventCalendar {
    std::vector<double> since;
    std::vector<std::uint32_t> changes;
    // The box cut into cells at least a diameter wide: disks that touch stand in the same cell or
    // in neighbouring ones. Each cell holds a doubly linked list of its disks.
    int columns = 1;
    int rows = 1;
    double cell_width = 1.0;
    double cell_height = 1.0;
    std::vector<int> first;  // per cell, −1 when empty
    std::vector<int> next;   // per disk
    std::vector<int> previous;
    std::vector<int> column;
    std::vector<int> row;
    // A binary heap on time, earliest first.
    std::vector<ContactEvent> queue;
    // Times count from the end of the last step.
    double step_end = 0.0;
    // False when the gas was changed from outside the steps: the next step starts over.
    bool valid = false;
};

}  // namespace kelvarium
