/*
 * Builds and checks the lab commands' experiment settings. Defaults start from the shipped thermal
 * and integrator settings, and when a configuration loads, its initial particle count and speed
 * and its disk size and mass override them. add_experiment_options binds each option directly to a
 * field of CommonOptions and shows its current value as the default, so shipped_defaults must fill
 * the fields first. finish_options turns the wall-model and integrator text back into enums, and
 * check_settings refuses any value a run cannot use, naming the option that set it.
 */
#include "lab/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "lab/tables.h"
#include "platform/files.h"
#include "platform/json.h"
#include "shell/paths.h"
#include "simulation/particles.h"
#include "simulation/settings.h"

namespace kelvarium::lab {

namespace {

namespace fs = std::filesystem;

// Every allocation of a run grows with the count, none with its square (the contact grid has
// about two cells per disk); the bound keeps a point within minutes, not memory.
constexpr double MAX_PARTICLES = 10000;
// The demo's speed slider runs over this range.
constexpr double SPEED_LOWEST = 0.2;
constexpr double SPEED_HIGHEST = 6.0;
// A raw step may be what the gas's time scale allows: 0.05 to 5 times the base step.
constexpr double STEP_SHORTEST = 0.05 * TIME_STEP;
constexpr double STEP_LONGEST = 5.0 * TIME_STEP;

// A missing object or key, or a value json_to_number cannot read, gives the fallback; a string
// there quietly keeps the default.
double config_number(const Json* object, const char* key, double fallback) {
    if (!object || !object->is_object() || !object->contains(key))
        return fallback;
    return json_to_number((*object)[key]).value_or(fallback);
}

// The configuration file the settings were read from (the same search as the reader's).
fs::path configuration_file() {
    // Falls back to config.json in the working folder when the primary path is absent, and ec
    // keeps a failed check from throwing. Here the path only names the file in an error.
    const fs::path primary = _app_config_path();
    std::error_code ec;
    if (fs::exists(primary, ec))
        return primary;
    return fs::current_path(ec) / "config.json";
}

// A size or mass of the disks from the configuration: a positive finite number.
double config_positive(const Json& config, const char* key, double fallback) {
    const double value = config_number(&config, key, fallback);
    // !(value > 0) also refuses NaN, and isfinite refuses infinity.
    if (!(value > 0.0) || !std::isfinite(value))
        throw std::runtime_error(path_to_utf8(configuration_file()) + ": \"" + key +
                                 "\" must be a number above 0 (got " + format_number(value) + ")");
    return value;
}

std::string range_text(double low, double high) {
    return format_number(low) + " to " + format_number(high);
}

// A seed is a whole number from 0 to 2^64 - 1 as written: the parser would take "-1" or a
// larger number as 2^64 - 1 without a word.
const CLI::Validator SEED_TEXT(
    [](std::string& text) -> std::string {
        // from_chars into an unsigned type refuses a leading '-' and reports out of range above
        // 2^64 − 1. stop != end refuses trailing text such as "12abc". An empty return accepts the
        // text.
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc() || stop != end)
            return "must be a whole number from 0 to 18446744073709551615 (got " + text + ")";
        return "";
    },
    "", "SEED");

// Each failure reads as the option, its rule, then the offending value in parentheses.
void require(bool ok, const std::string& option, double value, const std::string& rule) {
    if (!ok)
        throw BadArgument(option + " " + rule + " (got " + format_number(value) + ")");
}

}  // namespace

ExperimentSettings shipped_defaults() {
    ExperimentSettings s;
    // The configuration can then override only the count, speed, radius and mass.
    s.T_left = thermal_cfg().T_left;
    s.T_right = thermal_cfg().T_right;
    s.wall_model = thermal_cfg().model;
    s.integrator = integrator_cfg();
    const std::optional<Json> config = _load_app_config_dict();
    if (config) {
        const Json* initial =
            config->contains("param_initial") ? &(*config)["param_initial"] : nullptr;
        // Kept within reach of an int; the range check names what is wrong.
        s.particles = static_cast<int>(
            std::clamp(config_number(initial, "param_particles", s.particles), -1e9, 1e9));
        // Unlike the count, a speed outside the slider's range is brought into it without a word;
        // for example, 10 becomes 6.
        s.speed =
            std::clamp(config_number(initial, "param_speed", s.speed), SPEED_LOWEST, SPEED_HIGHEST);
        // Size and mass are read from the top level of the configuration, not from param_initial,
        // and throw unless positive and finite.
        s.base_radius = config_positive(*config, "R_size", s.base_radius);
        s.mass = config_positive(*config, "R_mass", s.mass);
    }
    return s;
}

// Kept apart so that a sweep can check a count before it becomes one.
void check_particles(double count, const std::string& where) {
    // Takes a double, so a sweep value such as 1e12 is refused before it is converted to int.
    require(count >= 2 && count <= MAX_PARTICLES, where + "--particles", count,
            "must be from " + range_text(2, MAX_PARTICLES));
}

// Every value a simulation needs, checked before the first one starts.
void check_settings(const ExperimentSettings& s, const std::string& where) {
    const auto in = [](double v, double low, double high) { return v >= low && v <= high; };
    require(s.T_left > 0.0 && s.T_left <= 1e5, where + "--T-left", s.T_left,
            "must be above 0 and at most 100000 K");
    require(s.T_right > 0.0 && s.T_right <= 1e5, where + "--T-right", s.T_right,
            "must be above 0 and at most 100000 K");
    check_particles(s.particles, where);
    require(in(s.size_scale, 0.05, 10.0), where + "--size-scale", s.size_scale,
            "must be from " + range_text(0.05, 10.0));
    require(in(s.box_width, 0.1, 100.0), where + "--box-width", s.box_width,
            "must be from " + range_text(0.1, 100.0));
    require(in(s.speed, SPEED_LOWEST, SPEED_HIGHEST), where + "--speed", s.speed,
            "must be from " + range_text(SPEED_LOWEST, SPEED_HIGHEST));
    // The limits are products of the base step, so a value typed as 0.003 may sit a rounding
    // above them.
    require(s.raw_time_step == 0.0 ||
                in(s.raw_time_step, STEP_SHORTEST * (1.0 - 1e-12), STEP_LONGEST * (1.0 + 1e-12)),
            where + "--time-step", s.raw_time_step,
            "must be from " + range_text(STEP_SHORTEST, STEP_LONGEST));
    require(s.time > 0.0 && s.time <= 1e6, where + "--time", s.time,
            "must be above 0 and at most 1000000");
    require(in(s.warmup, 0.0, 1e6), where + "--warmup", s.warmup,
            "must be from " + range_text(0.0, 1e6));
    require(in(s.bins, 1, 1000), where + "--bins", s.bins, "must be from 1 to 1000");
    require(in(s.blocks, 2, 1000), where + "--blocks", s.blocks, "must be from 2 to 1000");
    // The interval can be at most the measured time, so the series has at least one interval.
    require(s.sample_interval > 0.0 && s.sample_interval <= s.time, where + "--sample-interval",
            s.sample_interval, "must be above 0 and at most --time");
    // The test is written as !(rows <= max), so a NaN row count is refused too.
    const double rows = time_series_rows(s);
    if (!(rows <= MAX_TIME_SERIES_ROWS))
        throw BadArgument(where + "--sample-interval " + format_number(s.sample_interval) +
                          " over --time " + format_number(s.time) + " gives " +
                          format_number(rows) + " rows of the time series; at most " +
                          format_number(MAX_TIME_SERIES_ROWS) +
                          " are kept (raise --sample-interval or lower --time)");
    // For example, --time 10 with a step of 0.01 gives 1000 steps, enough for at most 100 blocks.
    require(s.time / s.time_step() >= 10.0 * s.blocks, where + "--time", s.time,
            "must give every block at least 10 steps (lower --blocks or raise --time)");
    const double R = s.radius();
    // The diameter must fit both the unit height and the box width.
    require(2.0 * R < std::min(1.0, s.box_width), where + "--size-scale", s.size_scale,
            "makes the disks wider than the box");
    // Packing fraction as the area of all disks over the box's W × 1; for example, 1000 disks of R
    // = 0.01 in W = 1 cover about 0.314.
    const double covered = s.particles * 3.141592653589793 * R * R / s.box_width;
    if (covered > 0.6)
        throw BadArgument(where + "the disks would cover " + format_number(covered) +
                          " of the box; at most 0.6 can be simulated (fewer --particles, a "
                          "smaller --size-scale or a wider --box-width)");
}

void add_experiment_options(CLI::App& command, CommonOptions& o) {
    ExperimentSettings& s = o.settings;
    // Each option writes straight into its field, so the value the field holds now is the default
    // shown in help.
    command.add_option("--T-left", s.T_left, "Left wall temperature, K")->capture_default_str();
    command.add_option("--T-right", s.T_right, "Right wall temperature, K")->capture_default_str();
    command.add_option("--particles", s.particles, "Number of particles")->capture_default_str();
    command
        .add_option("--size-scale", s.size_scale,
                    "Particle size: radius = " + format_number(s.base_radius) + " × this")
        ->capture_default_str();
    command.add_option("--box-width", s.box_width, "Box width (the height is 1)")
        ->capture_default_str();
    command
        .add_option("--speed", s.speed,
                    "The demo's speed s, " + range_text(SPEED_LOWEST, SPEED_HIGHEST) +
                        ": floor(s) steps per frame, each s/floor(s) times the base step " +
                        format_number(TIME_STEP))
        ->capture_default_str();
    command.add_option("--time-step", s.raw_time_step,
                       "The length of one step itself, " + range_text(STEP_SHORTEST, STEP_LONGEST) +
                           ", in place of --speed");
    // The integrator is taken as text, its underscores turned into hyphens for the help default;
    // IsMember still accepts either spelling.
    o.integrator = integrator_name(s.integrator);
    std::replace(o.integrator.begin(), o.integrator.end(), '_', '-');
    command
        .add_option("--integrator", o.integrator,
                    "fixed-step (contacts found from overlaps at each step) or event-driven "
                    "(every contact at its exact time)")
        ->check(CLI::IsMember({"fixed-step", "event-driven", "fixed_step", "event_driven"}))
        ->capture_default_str();
    command.add_option("--time", s.time, "Simulated time measured, after the warm-up")
        ->capture_default_str();
    command.add_option("--warmup", s.warmup, "Simulated time run first and left out of averages")
        ->capture_default_str();
    o.wall_model = wall_model_name(s.wall_model);
    // The wall model is also taken as text; finish_options maps it to an enum after parsing.
    command.add_option("--wall-model", o.wall_model, "Thermal walls: maxwell or fixed_speed")
        ->check(CLI::IsMember({"maxwell", "fixed_speed", "fixed-speed"}))
        ->capture_default_str();
    command.add_option("--seed", s.seed, "Seed of the random start; the same seed, the same files")
        ->check(SEED_TEXT)
        ->capture_default_str();
    command.add_option("--bins", s.bins, "Bins of the profiles across the box")
        ->capture_default_str();
    command.add_option("--blocks", s.blocks, "Blocks for the error bars")->capture_default_str();
    command
        .add_option("--sample-interval", s.sample_interval,
                    "Simulated time between rows of the time series")
        ->capture_default_str();
    command.add_option("-o,--output", o.output, "Output folder (created if missing)")
        ->capture_default_str();
    command.add_flag("-q,--quiet", o.quiet, "No progress report");
}

void finish_options(CommonOptions& o) {
    // Any accepted text other than "maxwell" becomes fixed_speed, which is how both spellings of
    // fixed speed map to one model.
    o.settings.wall_model = o.wall_model == "maxwell" ? WallModel::maxwell : WallModel::fixed_speed;
    // A name integrator_from_name does not recognise falls back to the configured integrator
    // instead of failing.
    o.settings.integrator = integrator_from_name(o.integrator).value_or(integrator_cfg());
}

}  // namespace kelvarium::lab
