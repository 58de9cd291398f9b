// The working state of the event-driven step: per disk the time its position stands at, how often
// its velocity changed, and the one next event it waits for (a contact with a disk or a wall, or
// leaving its cell); the cells that tell which disks may meet soon; and a tree over the disks that
// keeps the earliest of their events at its root. Plain data, kept between steps so that a step
// allocates nothing in steady state.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvarium {

// Contact partners other than disks, the four ways out of a disk's cell, and no event at all.
enum ContactWall : int { WALL_LEFT = -1, WALL_RIGHT = -2, WALL_BOTTOM = -3, WALL_TOP = -4 };
enum CellExit : int { EXIT_LEFT = -5, EXIT_RIGHT = -6, EXIT_DOWN = -7, EXIT_UP = -8 };
inline constexpr int NO_EVENT = -9;

// What the event-driven steps have met since the gas was made.
struct EventCounts {
    long long collisions = 0;
    long long wall_hits = 0;
    long long cell_exits = 0;
};

struct EventCalendar {
    std::vector<double> since;
    std::vector<std::uint32_t> changes;
    // Each disk's next event: its time, its partner (a disk's index, a ContactWall, a CellExit or
    // NO_EVENT) and how often a partner disk had changed velocity when the event was foreseen. A
    // partner that changed since makes the event stale; the disk's own changes replace its event.
    std::vector<double> event_time;
    std::vector<int> event_other;
    std::vector<std::uint32_t> event_changes;
    // Each disk's soonest contact with a disk as last looked for, even when its wall or its exit
    // comes first, and likewise the partner's changes then: a disk that only changes cell keeps it.
    std::vector<double> contact_time;
    std::vector<int> contact_other;
    std::vector<std::uint32_t> contact_changes;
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
    // A complete binary tree over `leaves` slots (a power of two, at least the disk count): node
    // k holds the earliest event below it, node 1 the earliest of all; leaf `leaves` + i is disk i.
    int leaves = 1;
    std::vector<double> tree_time;
    std::vector<int> tree_disk;
    // Times count from the end of the last step.
    double step_end = 0.0;
    // False when the gas was changed from outside the steps: the next step starts over.
    bool valid = false;
    EventCounts counts;
};

}  // namespace kelvarium
