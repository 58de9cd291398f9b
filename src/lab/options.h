// The options of the lab's commands: what each command is given, the defaults taken from the
// shipped configuration, the options of an experiment as the command line spells them, and the
// checks of every value before any simulation starts. A value out of range is a BadArgument,
// reported like the parser's own errors (exit status 2).
#pragma once

#include <CLI/CLI.hpp>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lab/experiment.h"

namespace kelvarium::lab {

inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_BAD_ARGUMENT = 2;
inline constexpr int EXIT_INTERRUPTED = 130;

// A bad value found after parsing: reported like the parser's own errors.
struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The options every experiment takes (run, and each point of a sweep).
struct CommonOptions {
    std::vector<std::string> command;
    ExperimentSettings settings;
    std::string wall_model;
    std::string integrator;
    std::string output = "lab-output";
    bool quiet = false;
};

struct SweepOptions {
    std::string vary;
    std::string values;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string shard;
};

struct MergeOptions {
    std::vector<std::string> command;
    std::vector<std::string> folders;
    std::string output;
};

// The settings an experiment starts from: the shipped configuration's walls, integrator, count,
// speed, disk size and mass. Throws std::runtime_error naming the configuration file when the
// size or mass is not a positive number.
ExperimentSettings shipped_defaults();

// Adds the experiment's options to `command`, writing into `o`; finish_options completes the
// settings once the command line has been parsed.
void add_experiment_options(CLI::App& command, CommonOptions& o);
void finish_options(CommonOptions& o);

// Kept apart so that a sweep can check a count before it becomes one. `where` prefixes the
// message (the point of a sweep).
void check_particles(double count, const std::string& where);
// Every value a simulation needs; throws BadArgument naming the option.
void check_settings(const ExperimentSettings& s, const std::string& where = "");

}  // namespace kelvarium::lab
