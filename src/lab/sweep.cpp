/*
 * Turns a --values argument into the canonical texts a plan keeps and rebuilds each point's
 * settings from the plan's base and text. It also maps a point to its swept value and plotted
 * abscissa, and runs points on a pool of threads. point_settings reparses the stored texts through
 * with_value, so what parse_sweep_values writes is what every later step sees. In run_points,
 * workers take indices from one atomic counter and queue results under a mutex, and only the
 * calling thread drains that queue and calls on_done and on_tick. One halt flag stops the workers
 * on the caller's stop, a failed point or a failing callback, and the first failure is rethrown
 * after every thread has joined.
 */
#include "lab/sweep.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "lab/tables.h"
#include "platform/numbers.h"

namespace kelvarium::lab {

namespace {

// Serves both directions and the listing; its order is the order sweep_parameter_names gives.
const std::vector<std::pair<std::string, SweepParameter>>& parameter_names() {
    static const std::vector<std::pair<std::string, SweepParameter>> names{
        {"T_left", SweepParameter::T_left},
        {"T_right", SweepParameter::T_right},
        {"particles", SweepParameter::particles},
        {"size_scale", SweepParameter::size_scale},
        {"wall_model", SweepParameter::wall_model}};
    return names;
}

// Always yields at least one part: "" gives {""}, and "a,,b" gives {"a", "", "b"}.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// Only spaces and tabs are trimmed, and an all-blank text becomes "".
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// NaN and infinities are refused along with the texts parse_number rejects, so every value used
// later is finite.
double number_in(const std::string& text, const std::string& what) {
    const std::optional<double> value = parse_number(text);
    if (!value || !std::isfinite(*value))
        throw std::invalid_argument(what + ": '" + text + "' is not a number");
    return *value;
}

std::optional<WallModel> wall_model_from_name(const std::string& text) {
    if (text == "maxwell")
        return WallModel::maxwell;
    if (text == "fixed_speed" || text == "fixed-speed")
        return WallModel::fixed_speed;
    return std::nullopt;
}

// A count given as a value of its own must be a whole number.
double whole_number_in(const std::string& text, const std::string& what) {
    const double value = number_in(text, what);
    if (value != std::floor(value))
        throw std::invalid_argument(what + ": '" + text + "' is not a whole number of particles");
    return value;
}

// Example: the range 10:20:4 gives 10, 13.33…, 16.67… and 20, stored as "10", "13", "17" and "20".
// Other parameters keep format_number's text.
std::string canonical(SweepParameter parameter, double value) {
    // A count between whole ends of a range is rounded; one too large for any count keeps its
    // text, for the range check to name.
    if (parameter == SweepParameter::particles && std::abs(value) < 1e15)
        return std::to_string(std::llround(value));
    return format_number(value);
}

}  // namespace

PointFailed::PointFailed(int index, const std::string& reason)
    : std::runtime_error(reason), index(index) {}

// Taken by value so that '-' can become '_', which lets "size-scale" match "size_scale". Matching
// is otherwise exact and case-sensitive.
std::optional<SweepParameter> sweep_parameter_from_name(std::string name) {
    std::replace(name.begin(), name.end(), '-', '_');
    for (const auto& [known, parameter] : parameter_names())
        if (known == name)
            return parameter;
    return std::nullopt;
}

// Gives "" for a value that is not in the table.
std::string sweep_parameter_name(SweepParameter parameter) {
    for (const auto& [known, p] : parameter_names())
        if (p == parameter)
            return known;
    return "";
}

std::string sweep_parameter_names() {
    std::string list;
    for (const auto& [known, p] : parameter_names())
        list += (list.empty() ? "" : ", ") + known;
    return list;
}

std::vector<std::string> parse_sweep_values(SweepParameter parameter, const std::string& text) {
    const std::string what = "--values";
    std::vector<std::string> values;
    // Each comma-separated name is stored as wall_model_name's text, so both accepted spellings of
    // the fixed-speed model end up the same.
    if (parameter == SweepParameter::wall_model) {
        for (const std::string& part : split(text, ',')) {
            const std::string name = trimmed(part);
            const std::optional<WallModel> model = wall_model_from_name(name);
            if (!model)
                throw std::invalid_argument(what + ": '" + name +
                                            "' is not a wall model (maxwell or fixed_speed)");
            values.push_back(wall_model_name(*model));
        }
        return values;
    }
    const bool counted = parameter == SweepParameter::particles;
    const auto value_in = [&](const std::string& part) {
        return counted ? whole_number_in(trimmed(part), what) : number_in(trimmed(part), what);
    };
    const std::vector<std::string> range = split(text, ':');
    // Example: "1:2:5" gives 1, 1.25, 1.5, 1.75 and 2. The count is read with number_in rather
    // than value_in, so the parameter's own whole-number rule does not apply to it.
    if (range.size() == 3) {
        const double first = value_in(range[0]);
        const double last = value_in(range[1]);
        const double count = number_in(trimmed(range[2]), what);
        if (count < 2 || count > 1000 || count != std::floor(count))
            throw std::invalid_argument(what +
                                        ": the count of a range first:last:count must be "
                                        "a whole number from 2 to 1000");
        const int n = static_cast<int>(count);
        for (int i = 0; i < n; ++i)
            values.push_back(canonical(parameter, first + (last - first) * i / (n - 1)));
    } else if (range.size() == 1) {
        for (const std::string& part : split(text, ','))
            values.push_back(canonical(parameter, value_in(part)));
    } else {
        throw std::invalid_argument(what + ": expected a list a,b,c or a range first:last:count");
    }
    return values;
}

// Copies base and changes only the swept field. For particles, the whole-number test and the 1e9
// bound run before the cast, which keeps the cast within int range.
ExperimentSettings with_value(const ExperimentSettings& base, SweepParameter parameter,
                              const std::string& value) {
    ExperimentSettings s = base;
    switch (parameter) {
        case SweepParameter::T_left:
        case SweepParameter::T_right:
        case SweepParameter::size_scale:
            set_sweep_value(s, parameter, number_in(value, sweep_parameter_name(parameter)));
            break;
        case SweepParameter::particles: {
            const double count = number_in(value, "particles");
            if (count != std::floor(count))
                throw std::invalid_argument("particles: '" + value + "' is not a whole number");
            if (std::abs(count) > 1e9)
                throw std::invalid_argument("particles: '" + value + "' is out of range");
            s.particles = static_cast<int>(count);
            break;
        }
        case SweepParameter::wall_model: {
            const std::optional<WallModel> model = wall_model_from_name(value);
            if (!model)
                throw std::invalid_argument("wall_model: '" + value + "' is not a wall model");
            s.wall_model = *model;
            break;
        }
    }
    return s;
}

// wall_model is coded 0 for maxwell and 1 otherwise. set_sweep_value reads 0 as maxwell and any
// other value as fixed_speed, so the pair round-trips.
double sweep_value(SweepParameter parameter, const ExperimentSettings& point) {
    switch (parameter) {
        case SweepParameter::T_left:
            return point.T_left;
        case SweepParameter::T_right:
            return point.T_right;
        case SweepParameter::particles:
            return point.particles;
        case SweepParameter::size_scale:
            return point.size_scale;
        case SweepParameter::wall_model:
            return point.wall_model == WallModel::maxwell ? 0.0 : 1.0;
    }
    // Reached only for a value outside the enumerators.
    return 0.0;
}

void set_sweep_value(ExperimentSettings& s, SweepParameter parameter, double value) {
    switch (parameter) {
        case SweepParameter::T_left:
            s.T_left = value;
            break;
        case SweepParameter::T_right:
            s.T_right = value;
            break;
        case SweepParameter::particles:
            // A fractional value is truncated toward zero, so 12.9 becomes 12.
            s.particles = static_cast<int>(value);
            break;
        case SweepParameter::size_scale:
            s.size_scale = value;
            break;
        case SweepParameter::wall_model:
            s.wall_model = value == 0.0 ? WallModel::maxwell : WallModel::fixed_speed;
            break;
    }
}

// Temperatures are plotted as the wall difference T_left − T_right. Example: sweeping T_left to 3
// with base T_right 1 gives 2, and sweeping T_right to 1 with base T_left 3 also gives 2.
double sweep_abscissa(SweepParameter parameter, const ExperimentSettings& base, double value) {
    switch (parameter) {
        case SweepParameter::T_left:
            return value - base.T_right;
        case SweepParameter::T_right:
            return base.T_left - value;
        case SweepParameter::particles:
        case SweepParameter::size_scale:
        case SweepParameter::wall_model:
            return value;
    }
    return 0.0;
}

double sweep_abscissa(SweepParameter parameter, const ExperimentSettings& point) {
    // The point serves as its own base, so the difference is taken between its own two walls.
    return sweep_abscissa(parameter, point, sweep_value(parameter, point));
}

ExperimentSettings point_settings(const SweepPlan& plan, int index) {
    ExperimentSettings s = with_value(plan.base, plan.parameter, plan.values.at(index));
    // Seeds are base + index, wrapping modulo 2^64, so a point gets the same seed on whichever
    // shard runs it. values.at above throws std::out_of_range for an index beyond the plan.
    s.seed = plan.base.seed + static_cast<std::uint64_t>(index);
    return s;
}

void run_points(const std::vector<ExperimentSettings>& points, int jobs,
                const std::atomic<bool>& stop,
                const std::function<void(int, const ExperimentResult&)>& on_done,
                const std::function<void(const std::vector<double>&)>& on_tick) {
    const int count = static_cast<int>(points.size());
    // Example: jobs 8 with 3 points gives 3 threads, and jobs 0 gives 1. With no points, one
    // thread starts and finds nothing to do.
    const int threads = std::clamp(jobs, 1, std::max(count, 1));
    // Simulated time per point, for progress. The worker running a point writes it, and the
    // calling thread reads it for on_tick.
    std::unique_ptr<std::atomic<double>[]> simulated(new std::atomic<double>[count]);
    for (int i = 0; i < count; ++i)
        simulated[i] = 0.0;
    std::atomic<int> next_point{0};
    // Raised by the caller's `stop` or by a failure: the workers watch this one flag.
    std::atomic<bool> halt{stop.load()};
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<int, std::unique_ptr<ExperimentResult>>> finished;
    std::exception_ptr failure;
    // Guarded by mutex; the loop below leaves once it reaches zero.
    int running_threads = threads;

    // halt is raised before the lock is taken, so workers see it at once; only the first error is
    // kept.
    const auto fail = [&](std::exception_ptr error) {
        halt.store(true);
        std::lock_guard lock(mutex);
        if (!failure)
            failure = std::move(error);
        changed.notify_one();
    };
    const auto work = [&] {
        try {
            while (!halt.load()) {
                const int index = next_point.fetch_add(1);
                if (index >= count)
                    break;
                try {
                    auto result = std::make_unique<ExperimentResult>();
                    const bool done = run_experiment(points[index], *result, &halt, [&](double t) {
                        simulated[index].store(t, std::memory_order_relaxed);
                    });
                    // A false return means the run stopped on halt, and the worker leaves without
                    // queuing a result.
                    if (!done)
                        break;
                    std::lock_guard lock(mutex);
                    finished.emplace_back(index, std::move(result));
                    changed.notify_one();
                } catch (const std::exception& e) {
                    // The point's message is kept and its index attached. An exception not derived
                    // from std::exception skips this and reaches fail unchanged.
                    throw PointFailed(index, e.what());
                }
            }
        } catch (...) {
            fail(std::current_exception());
        }
        // Runs on every exit from the loop, failure included, so the main loop sees each worker
        // end.
        std::lock_guard lock(mutex);
        --running_threads;
        changed.notify_one();
    };
    std::vector<std::thread> pool;
    try {
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(work);
    } catch (...) {
        // No thread could be started: those that were end at once and the error goes on up.
        fail(std::current_exception());
        std::lock_guard lock(mutex);
        // Threads that never started are taken off the count, so the loop below ends once the
        // started ones do.
        running_threads -= threads - static_cast<int>(pool.size());
    }

    std::vector<double> snapshot(count);
    bool caller_failed = false;
    while (true) {
        std::deque<std::pair<int, std::unique_ptr<ExperimentResult>>> ready;
        bool all_ended = false;
        {
            std::unique_lock lock(mutex);
            // Waiting at most 200 ms means on_tick runs, and stop is polled, about that often even
            // when no point finishes.
            changed.wait_for(lock, std::chrono::milliseconds(200),
                             [&] { return !finished.empty() || running_threads == 0; });
            // The swap takes every queued result at once, and the callbacks then run outside the
            // lock so they do not hold up the workers.
            ready.swap(finished);
            all_ended = running_threads == 0;
        }
        if (stop.load())
            halt.store(true);
        // Results finished before a point failed are still handed on; once handing one on has
        // failed, nothing more is.
        if (!caller_failed) {
            try {
                // Results are handed on in the order they finished, not by index.
                for (auto& [index, result] : ready)
                    on_done(index, *result);
                for (int i = 0; i < count; ++i)
                    snapshot[i] = simulated[i].load(std::memory_order_relaxed);
                if (on_tick)
                    on_tick(snapshot);
            } catch (...) {
                caller_failed = true;
                fail(std::current_exception());
            }
        }
        // A worker queues its result and decrements running_threads under the same lock. So when
        // all_ended is seen, the swap above already holds every result.
        if (all_ended)
            break;
    }
    for (std::thread& t : pool)
        t.join();
    // This is the first of a PointFailed, a callback's exception or a thread-start error.
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace kelvarium::lab
