// A sweep: one experiment per value of one parameter, run on several threads at once. Each
// point seeds its own thread's generator from the sweep's seed and its index, so the numbers do
// not depend on how many threads ran them or in which order they finished.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lab/experiment.h"

namespace kelvarium::lab {

enum class SweepParameter { T_left, T_right, particles, size_scale, wall_model };

// "T_left", "T_right", "particles", "size_scale", "wall_model"; "-" may stand for "_".
std::optional<SweepParameter> sweep_parameter_from_name(std::string name);
std::string sweep_parameter_name(SweepParameter parameter);
// The names accepted, for messages and help texts.
std::string sweep_parameter_names();

// The values of a sweep as their texts: a comma-separated list ("600,800,1000") or, for a number,
// an evenly spaced range "first:last:count". Throws std::invalid_argument with a message for the
// user.
std::vector<std::string> parse_sweep_values(SweepParameter parameter, const std::string& text);

// `base` with the parameter set to `value` (one of parse_sweep_values's texts). Throws
// std::invalid_argument when the value is not of the parameter's kind.
ExperimentSettings with_value(const ExperimentSettings& base, SweepParameter parameter,
                              const std::string& value);

// The swept parameter's value in `point` as a number: the wall model as its index (maxwell 0,
// fixed_speed 1).
double sweep_value(SweepParameter parameter, const ExperimentSettings& point);

// `settings` with the parameter set to the number `value`, unchecked, for curves drawn over the
// swept range: a count is truncated, a wall model is its index.
void set_sweep_value(ExperimentSettings& settings, SweepParameter parameter, double value);

// The x coordinate of a point in the sweep's figure: ΔT = T_left − T_right for the wall
// temperatures, the value itself for counts and sizes, the index for the wall model.
double sweep_abscissa(SweepParameter parameter, const ExperimentSettings& point);
// The same for `base` with the parameter at `value`, a count not made whole.
double sweep_abscissa(SweepParameter parameter, const ExperimentSettings& base, double value);

// Everything that decides a sweep's points: the parameter, its values as texts, and the settings
// every point starts from (defaults from the configuration included).
struct SweepPlan {
    SweepParameter parameter = SweepParameter::T_left;
    std::vector<std::string> values;
    ExperimentSettings base;
};

// The settings of point `index`: the base with the point's value, seeded by its index, so that
// a point is the same wherever it runs.
ExperimentSettings point_settings(const SweepPlan& plan, int index);

// A point's experiment failed; what() is the reason.
struct PointFailed : std::runtime_error {
    PointFailed(int index, const std::string& reason);
    int index;
};

// Runs `points` on `jobs` threads. `on_done` is called on the calling thread, once per finished
// point, in the order they finish; `on_tick` on the calling thread a few times a second with the
// simulated time done so far for each point. After `stop` becomes true no new point starts and
// running points are abandoned; the call returns once every thread has ended. A point whose
// experiment throws, or an exception from `on_done` or `on_tick`, stops the others the same way;
// once every thread has ended the first such error is thrown again (a point's as PointFailed).
void run_points(const std::vector<ExperimentSettings>& points, int jobs,
                const std::atomic<bool>& stop,
                const std::function<void(int index, const ExperimentResult& result)>& on_done,
                const std::function<void(const std::vector<double>& simulated)>& on_tick);

}  // namespace kelvarium::lab
