#include "lab/cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

#include "lab/figures.h"
#include "lab/kinetic_theory.h"
#include "lab/manifest.h"
#include "lab/progress.h"
#include "lab/shard.h"
#include "lab/sweep.h"
#include "lab/tables.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/numbers.h"
#include "shell/paths.h"
#include "simulation/particles.h"
#include "simulation/settings.h"

#ifndef KELVARIUM_VERSION
#define KELVARIUM_VERSION "1.0"
#endif

namespace kelvarium::lab {

namespace {

namespace fs = std::filesystem;

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_ARGUMENT = 2;
// The demo's speed slider runs over this range.
constexpr double SPEED_LOWEST = 0.2;
constexpr double SPEED_HIGHEST = 6.0;
// A raw step may be what the gas's time scale allows: 0.05 to 5 times the base step.
constexpr double STEP_SHORTEST = 0.05 * TIME_STEP;
constexpr double STEP_LONGEST = 5.0 * TIME_STEP;
constexpr int EXIT_INTERRUPTED = 130;

std::atomic<bool> interrupted{false};

extern "C" void on_interrupt(int) {
    interrupted.store(true);
    // A second Ctrl-C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

// "<file>: <reason>" for a failed file operation, the message itself for anything else.
std::string error_text(const std::exception& e) {
    if (const auto* file = dynamic_cast<const fs::filesystem_error*>(&e)) {
        std::string what = file->what();
        // The library's text reads "filesystem error: <what>: <reason> [<file>]".
        const std::string prefix = "filesystem error: ";
        if (what.rfind(prefix, 0) == 0)
            what.erase(0, prefix.size());
        const std::size_t bracket = what.find(" [");
        if (bracket != std::string::npos)
            what.erase(bracket);
        return file->path1().string() + ": " + what;
    }
    return e.what();
}

// Said when the tables are written and the figures cannot be.
int report_missing_devices(const fs::path& folder) {
    std::fprintf(stderr,
                 "Error: no figures drawn: PLplot has no SVG and PNG devices; install the package "
                 "%s. The tables are in %s.\n",
                 FIGURE_DEVICES_PACKAGE, folder.string().c_str());
    return EXIT_FAILED;
}

// A bad value found after parsing: reported like the parser's own errors.
struct BadArgument : std::runtime_error {
    using std::runtime_error::runtime_error;
};

double config_number(const Json* object, const char* key, double fallback) {
    if (!object || !object->is_object() || !object->contains(key))
        return fallback;
    return json_to_number((*object)[key]).value_or(fallback);
}

// The configuration file the settings were read from (the same search as the reader's).
fs::path configuration_file() {
    const fs::path primary = _app_config_path();
    std::error_code ec;
    if (fs::exists(primary, ec))
        return primary;
    return fs::current_path(ec) / "config.json";
}

// A size or mass of the disks from the configuration: a positive finite number.
double config_positive(const Json& config, const char* key, double fallback) {
    const double value = config_number(&config, key, fallback);
    if (!(value > 0.0) || !std::isfinite(value))
        throw std::runtime_error(configuration_file().string() + ": \"" + key +
                                 "\" must be a number above 0 (got " + format_number(value) + ")");
    return value;
}

ExperimentSettings shipped_defaults() {
    ExperimentSettings s;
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
        s.speed =
            std::clamp(config_number(initial, "param_speed", s.speed), SPEED_LOWEST, SPEED_HIGHEST);
        s.base_radius = config_positive(*config, "R_size", s.base_radius);
        s.mass = config_positive(*config, "R_mass", s.mass);
    }
    return s;
}

std::string range_text(double low, double high) {
    return format_number(low) + " to " + format_number(high);
}

void require(bool ok, const std::string& option, double value, const std::string& rule) {
    if (!ok)
        throw BadArgument(option + " " + rule + " (got " + format_number(value) + ")");
}

// Kept apart so that a sweep can check a count before it becomes one.
void check_particles(double count, const std::string& where) {
    require(count >= 2 && count <= 5000, where + "--particles", count,
            "must be from " + range_text(2, 5000));
}

// Every value a simulation needs, checked before the first one starts.
void check_settings(const ExperimentSettings& s, const std::string& where = "") {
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
    require(s.sample_interval > 0.0 && s.sample_interval <= s.time, where + "--sample-interval",
            s.sample_interval, "must be above 0 and at most --time");
    const double rows = time_series_rows(s);
    if (!(rows <= MAX_TIME_SERIES_ROWS))
        throw BadArgument(where + "--sample-interval " + format_number(s.sample_interval) +
                          " over --time " + format_number(s.time) + " gives " +
                          format_number(rows) + " rows of the time series; at most " +
                          format_number(MAX_TIME_SERIES_ROWS) +
                          " are kept (raise --sample-interval or lower --time)");
    require(s.time / s.time_step() >= 10.0 * s.blocks, where + "--time", s.time,
            "must give every block at least 10 steps (lower --blocks or raise --time)");
    const double R = s.radius();
    require(2.0 * R < std::min(1.0, s.box_width), where + "--size-scale", s.size_scale,
            "makes the disks wider than the box");
    const double covered = s.particles * 3.141592653589793 * R * R / s.box_width;
    if (covered > 0.6)
        throw BadArgument(where + "the disks would cover " + format_number(covered) +
                          " of the box; at most 0.6 can be simulated (fewer --particles, a "
                          "smaller --size-scale or a wider --box-width)");
}

// Creates the folder and proves it writable, so that a run never ends without its files.
void prepare_output(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw BadArgument("cannot create output folder " + folder.string() + ": " + ec.message());
    if (!fs::is_directory(folder, ec))
        throw BadArgument("output folder " + folder.string() + " is not a folder");
    const fs::path probe = folder / ".kelvarium-lab-probe";
    {
        std::ofstream out(probe);
        out << "probe";
        if (!out.good()) {
            fs::remove(probe, ec);
            throw BadArgument("cannot write to output folder " + folder.string());
        }
    }
    fs::remove(probe, ec);
}

struct CommonOptions {
    std::vector<std::string> command;
    ExperimentSettings settings;
    std::string wall_model;
    std::string integrator;
    std::string output = "lab-output";
    bool quiet = false;
};

void add_experiment_options(CLI::App& command, CommonOptions& o) {
    ExperimentSettings& s = o.settings;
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
    command.add_option("--wall-model", o.wall_model, "Thermal walls: maxwell or fixed_speed")
        ->check(CLI::IsMember({"maxwell", "fixed_speed", "fixed-speed"}))
        ->capture_default_str();
    command.add_option("--seed", s.seed, "Seed of the random start; the same seed, the same files")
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
    o.settings.wall_model = o.wall_model == "maxwell" ? WallModel::maxwell : WallModel::fixed_speed;
    o.settings.integrator = integrator_from_name(o.integrator).value_or(Integrator::fixed_step);
}

// The manifest of a command writing into `folder`: the files of the folder's previous command
// go first, and every file is listed as soon as it is written, so that even a command that dies
// leaves a record of what is its own.
class Record {
  public:
    Record(const fs::path& folder, const std::vector<std::string>& command,
           const ExperimentSettings& settings, const std::string& shard = "")
        : folder_(folder) {
        remove_previous_results(folder_);
        manifest_.command = command;
        manifest_.seed = settings.seed;
        manifest_.integrator = integrator_name(settings.integrator);
        manifest_.shard = shard;
        manifest_.started = utc_now();
        write_manifest(folder_, manifest_);
    }
    void wrote(std::initializer_list<const char*> names) {
        bool added = false;
        for (const char* name : names)
            if (std::find(manifest_.files.begin(), manifest_.files.end(), name) ==
                manifest_.files.end()) {
                manifest_.files.push_back(name);
                added = true;
            }
        if (added)
            write_manifest(folder_, manifest_);
    }
    void end(const char* status) {
        manifest_.status = status;
        manifest_.ended = utc_now();
        write_manifest(folder_, manifest_);
    }

  private:
    fs::path folder_;
    Manifest manifest_;
};

std::vector<double> profile_of(const std::vector<ProfileBin>& profile, Estimate ProfileBin::*member,
                               bool error) {
    std::vector<double> values;
    for (const ProfileBin& b : profile)
        values.push_back(error ? (b.*member).error : (b.*member).value);
    return values;
}

// Named in every figure's title: the two integrators give different gases at long steps.
std::string integrator_note(const ExperimentSettings& s) {
    return s.integrator == Integrator::event_driven ? " (event-driven)" : " (fixed step)";
}

void draw_run_figures(const fs::path& folder, const ExperimentSettings& s,
                      const ExperimentResult& r) {
    std::vector<double> x;
    for (const ProfileBin& b : r.profile)
        x.push_back(b.x);
    // Fourier's law with κ ∝ √T: T^{3/2} falls linearly from wall to wall.
    Curve theory = line_curve({}, {}, Curve::Style::dashed, THEORY_COLOUR,
                              "kinetic theory, no temperature jumps");
    const double a = std::pow(s.T_left, 1.5), b = std::pow(s.T_right, 1.5);
    for (int i = 0; i <= 100; ++i) {
        const double xi = s.box_width * i / 100.0;
        theory.x.push_back(xi);
        theory.y.push_back(std::pow(a + (b - a) * xi / s.box_width, 2.0 / 3.0));
    }
    Panel temperature;
    temperature.title = "Temperature across the box" + integrator_note(s);
    temperature.x_label = "x";
    temperature.y_label = "T, K";
    temperature.legend_right = s.T_left > s.T_right;
    temperature.curves = {
        points_curve({0.0, s.box_width}, {s.T_left, s.T_right}, {}, MUTED_COLOUR,
                     "wall temperatures"),
        theory,
        points_curve(x, profile_of(r.profile, &ProfileBin::temperature, false),
                     profile_of(r.profile, &ProfileBin::temperature, true), DATA_COLOUR, "gas")};
    Panel density;
    density.title = "Density across the box" + integrator_note(s);
    density.x_label = "x";
    density.y_label = "disks per unit area";
    density.legend_right = s.T_left < s.T_right;
    density.curves = {points_curve(x, profile_of(r.profile, &ProfileBin::density, false),
                                   profile_of(r.profile, &ProfileBin::density, true), DATA_COLOUR,
                                   "gas")};
    save_figure(folder / "profiles", {temperature, density});

    Curve samples = line_curve({}, {}, Curve::Style::line, MUTED_COLOUR, "meter, per row");
    Curve running = line_curve({}, {}, Curve::Style::line, DATA_COLOUR, "running mean");
    for (const TimeSample& t : r.series) {
        samples.x.push_back(t.time);
        samples.y.push_back(t.heat_flux);
        if (t.time > 0.0) {
            running.x.push_back(t.time);
            running.y.push_back(t.cumulative_heat / t.time);
        }
    }
    const double end = r.series.empty() ? 1.0 : r.series.back().time;
    const double q_ce = r.summary.flux_chapman_enskog;
    Panel flux;
    flux.title = "Heat flux across the midplane (crossings)" + integrator_note(s);
    flux.x_label = "time";
    flux.y_label = "q, energy/(length·time)";
    flux.legend_right = true;
    flux.curves = {samples, running,
                   line_curve({0.0, end}, {q_ce, q_ce}, Curve::Style::dashed, THEORY_COLOUR,
                              "kinetic theory")};
    save_figure(folder / "flux", {flux});
}

int run_command(CommonOptions& o) {
    finish_options(o);
    check_settings(o.settings);
    const fs::path folder = o.output;
    prepare_output(folder);
    Record record(folder, o.command, o.settings);

    Progress progress(Progress::mode_for(o.quiet), {o.settings.warmup + o.settings.time});
    ExperimentResult result;
    bool done = false;
    std::atomic<bool> finished{false};
    std::vector<double> simulated{0.0};
    std::atomic<double> now{0.0};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            done =
                run_experiment(o.settings, result, &interrupted, [&](double t) { now.store(t); });
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
    });
    while (!finished.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        simulated[0] = now.load();
        progress.update(simulated);
    }
    worker.join();
    progress.finish();
    if (failure)
        std::rethrow_exception(failure);
    if (!done) {
        record.end("interrupted");
        std::fprintf(stderr, "Interrupted: the run did not finish, no files were written.\n");
        return EXIT_INTERRUPTED;
    }
    write_file_atomic(folder / "summary.csv",
                      summary_header() + summary_row(o.settings, result.summary));
    write_file_atomic(folder / "timeseries.csv", time_series_csv(result.series));
    write_file_atomic(folder / "profiles.csv", profiles_csv(result.profile));
    record.wrote({"summary.csv", "timeseries.csv", "profiles.csv"});
    std::printf("%s", summary_table(o.settings, result.summary).c_str());
    if (!figure_devices_available()) {
        record.end("failed");
        return report_missing_devices(folder);
    }
    draw_run_figures(folder, o.settings, result);
    record.wrote({"profiles.svg", "profiles.png", "flux.svg", "flux.png"});
    record.end("complete");
    std::printf(
        "Files in %s: summary.csv timeseries.csv profiles.csv profiles.svg profiles.png "
        "flux.svg flux.png\n",
        folder.string().c_str());
    // A Ctrl-C that came after the simulation ended found every file written: the results are
    // complete.
    return 0;
}

struct SweepOptions {
    std::string vary;
    std::string values;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string shard;
};

std::string axis_label(SweepParameter p, double base_radius) {
    switch (p) {
        case SweepParameter::T_left:
        case SweepParameter::T_right:
            return "ΔT = T_left − T_right, K";
        case SweepParameter::particles:
            return "number of particles";
        case SweepParameter::size_scale:
            return "particle size (radius / " + format_number(base_radius) + ")";
        case SweepParameter::wall_model:
            return "wall model";
    }
    return "";
}

std::string fit_text(const LineFit& fit, double width) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "fit: q = a + b·ΔT, b = %.4g ± %.3g, a = %.4g ± %.3g, χ²/dof = %.3g → κ_eff "
                  "= b·W = %.4g ± %.3g",
                  fit.slope.value, fit.slope.error, fit.intercept.value, fit.intercept.error,
                  fit.chi2_per_dof, fit.slope.value * width, fit.slope.error * width);
    return text;
}

void draw_sweep_figure(const fs::path& folder, SweepParameter p, const ExperimentSettings& base,
                       const std::vector<ExperimentSettings>& points,
                       const std::map<int, Summary>& done, LineFit* fit_out, bool draw) {
    Curve data = points_curve({}, {}, {}, DATA_COLOUR, "measured q");
    for (const auto& [index, summary] : done) {
        data.x.push_back(sweep_abscissa(p, points[index]));
        data.y.push_back(summary.total_flux.value);
        data.error.push_back(summary.total_flux.error);
    }
    Panel panel;
    panel.title = "Heat flux against " + sweep_parameter_name(p) + integrator_note(base);
    // A sweep stopped early says so on its figure, and so of its fit.
    if (done.size() < points.size())
        panel.title += ", partial: " + std::to_string(done.size()) + " of " +
                       std::to_string(points.size()) + " points";
    panel.x_label = axis_label(p, base.base_radius);
    panel.y_label = "q, energy/(length·time)";
    Curve theory = line_curve({}, {}, Curve::Style::dashed, THEORY_COLOUR, "kinetic theory");
    if (p == SweepParameter::wall_model) {
        panel.x_categories = {"maxwell", "fixed_speed"};
        const double q = chapman_enskog_flux(base.T_left, base.T_right, base.box_width,
                                             2.0 * base.radius(), base.mass);
        theory.x = {-0.4, 1.4};
        theory.y = {q, q};
    } else {
        // The theory as a smooth curve over the swept range of the parameter itself.
        const auto value_of = [p](const ExperimentSettings& s) {
            switch (p) {
                case SweepParameter::T_left:
                    return s.T_left;
                case SweepParameter::T_right:
                    return s.T_right;
                case SweepParameter::particles:
                    return double(s.particles);
                default:
                    return s.size_scale;
            }
        };
        double low = 1e300, high = -1e300;
        for (const ExperimentSettings& s : points) {
            low = std::min(low, value_of(s));
            high = std::max(high, value_of(s));
        }
        for (int i = 0; i <= 100; ++i) {
            const double v = low + (high - low) * i / 100.0;
            ExperimentSettings s = base;
            if (p == SweepParameter::T_left)
                s.T_left = v;
            else if (p == SweepParameter::T_right)
                s.T_right = v;
            else if (p == SweepParameter::size_scale)
                s.size_scale = v;
            theory.x.push_back(p == SweepParameter::particles ? v : sweep_abscissa(p, s));
            theory.y.push_back(
                chapman_enskog_flux(s.T_left, s.T_right, s.box_width, 2.0 * s.radius(), s.mass));
        }
    }
    panel.curves = {theory};
    if (p == SweepParameter::T_left || p == SweepParameter::T_right) {
        const LineFit fit = weighted_line_fit(data.x, data.y, data.error);
        if (fit_out)
            *fit_out = fit;
        if (fit.valid) {
            const auto [low, high] = std::minmax_element(data.x.begin(), data.x.end());
            char label[160];
            std::snprintf(label, sizeof label, "weighted fit: κ_eff = %.3g ± %.2g",
                          fit.slope.value * base.box_width, fit.slope.error * base.box_width);
            panel.curves.push_back(line_curve({*low, *high},
                                              {fit.intercept.value + fit.slope.value * *low,
                                               fit.intercept.value + fit.slope.value * *high},
                                              Curve::Style::line, FIT_COLOUR, label));
        }
    }
    panel.curves.push_back(data);
    if (draw)
        save_figure(folder / "sweep", {panel});
}

std::string sweep_table(const SweepPlan& plan, const std::vector<ExperimentSettings>& points,
                        const std::map<int, Summary>& done) {
    const std::string name = sweep_parameter_name(plan.parameter);
    std::string text = sweep_header();
    for (const auto& [index, summary] : done)
        text += sweep_row(index + 1, name, plan.values[index], points[index], summary);
    return text;
}

// The fit and the figure of a sweep's finished points, and the last word on its files; one
// machine's sweep and a merge of shards end here alike. Returns the exit status.
int finish_sweep(const fs::path& folder, const SweepPlan& plan,
                 const std::vector<ExperimentSettings>& points, const std::map<int, Summary>& done,
                 Record& record) {
    const double width = plan.base.box_width;
    LineFit fit;
    const bool draw = figure_devices_available();
    if (!done.empty()) {
        draw_sweep_figure(folder, plan.parameter, plan.base, points, done, &fit, draw);
        if (draw)
            record.wrote({"sweep.svg", "sweep.png"});
    }
    const bool partial = done.size() < points.size();
    if (fit.valid) {
        write_file_atomic(
            folder / "sweep_fit.csv",
            "slope,slope_error,intercept,intercept_error,chi2_per_dof,kappa_eff,"
            "kappa_eff_error,points,points_planned\n" +
                format_number(fit.slope.value) + ',' + format_number(fit.slope.error) + ',' +
                format_number(fit.intercept.value) + ',' + format_number(fit.intercept.error) +
                ',' + format_number(fit.chi2_per_dof) + ',' +
                format_number(fit.slope.value * width) + ',' +
                format_number(fit.slope.error * width) + ',' + std::to_string(done.size()) + ',' +
                std::to_string(points.size()) + '\n');
        record.wrote({"sweep_fit.csv"});
        std::printf("%s%s\n", partial ? "partial " : "", fit_text(fit, width).c_str());
    }
    if (!draw)
        report_missing_devices(folder);
    record.end(partial ? "interrupted" : draw ? "complete" : "failed");
    if (interrupted.load() && partial) {
        std::fprintf(stderr, "Interrupted: %zu of %zu points finished; their rows are in %s.\n",
                     done.size(), points.size(), (folder / "sweep.csv").string().c_str());
        return EXIT_INTERRUPTED;
    }
    if (!draw)
        return EXIT_FAILED;
    std::printf("Files in %s: sweep.csv%s sweep.svg sweep.png\n", folder.string().c_str(),
                fit.valid ? " sweep_fit.csv" : "");
    return 0;
}

int sweep_command(CommonOptions& o, SweepOptions& w) {
    finish_options(o);
    const std::optional<SweepParameter> parameter = sweep_parameter_from_name(w.vary);
    if (!parameter)
        throw BadArgument("--vary: '" + w.vary + "' is not one of " + sweep_parameter_names());
    std::optional<Shard> shard;
    if (!w.shard.empty()) {
        shard = parse_shard(w.shard);
        if (!shard)
            throw BadArgument("--shard: '" + w.shard +
                              "' is not K/N with whole numbers 0 <= K < N (N at most 100000)");
    }
    SweepPlan plan;
    plan.parameter = *parameter;
    plan.base = o.settings;
    try {
        plan.values = parse_sweep_values(*parameter, w.values);
    } catch (const std::invalid_argument& e) {
        throw BadArgument(e.what());
    }
    // Every point is checked, also those of other shards: the shards of one sweep fail alike.
    std::vector<ExperimentSettings> points;
    for (std::size_t i = 0; i < plan.values.size(); ++i) {
        const std::string where = "point " + std::to_string(i + 1) + " (" + plan.values[i] + "): ";
        // A count is checked as a number, before it is made a count.
        if (*parameter == SweepParameter::particles)
            check_particles(parse_number(plan.values[i]).value_or(0.0), where);
        ExperimentSettings s;
        try {
            s = point_settings(plan, static_cast<int>(i));
        } catch (const std::invalid_argument& e) {
            throw BadArgument(std::string("--values: ") + e.what());
        }
        check_settings(s, where);
        points.push_back(s);
    }
    // The points this command runs, by their index in the whole sweep.
    std::vector<int> mine;
    for (int i = 0; i < static_cast<int>(points.size()); ++i)
        if (!shard || shard->holds(i))
            mine.push_back(i);
    std::vector<ExperimentSettings> to_run;
    for (const int i : mine)
        to_run.push_back(points[i]);

    const fs::path folder = o.output;
    prepare_output(folder);
    Record record(folder, o.command, o.settings, shard ? shard_text(*shard) : "");

    const std::string name = sweep_parameter_name(*parameter);
    std::vector<double> per_point;
    for (const ExperimentSettings& s : to_run)
        per_point.push_back(s.warmup + s.time);
    Progress progress(Progress::mode_for(o.quiet), per_point);
    std::map<int, Summary> done;
    // The rows sweep.csv holds: a point whose row could not be written is not among them.
    std::size_t done_rows = 0;
    const auto write_table = [&] {
        write_file_atomic(folder / "sweep.csv", sweep_table(plan, points, done));
        done_rows = done.size();
        record.wrote({"sweep.csv"});
    };
    // The table exists from the start, so even a sweep stopped before its first point leaves a
    // valid (empty) file.
    write_table();
    try {
        run_points(
            to_run, w.jobs, interrupted,
            [&](int local, const ExperimentResult& result) {
                const int index = mine[local];
                done[index] = result.summary;
                write_table();
                char line[200];
                std::snprintf(line, sizeof line, "point %d/%zu (%s = %s): q = %.4g ± %.2g",
                              index + 1, points.size(), name.c_str(), plan.values[index].c_str(),
                              result.summary.total_flux.value, result.summary.total_flux.error);
                progress.point_finished(local, line);
            },
            [&](const std::vector<double>& simulated) { progress.update(simulated); });
    } catch (const std::exception& e) {
        progress.finish();
        const auto* point = dynamic_cast<const PointFailed*>(&e);
        if (point) {
            const int index = mine[point->index];
            std::fprintf(stderr, "Error: point %d (%s = %s): %s\n", index + 1, name.c_str(),
                         plan.values[index].c_str(), e.what());
        } else {
            std::fprintf(stderr, "Error: %s\n", error_text(e).c_str());
        }
        std::fprintf(stderr,
                     "The sweep stopped: %zu of %zu points finished; their rows are in %s.\n",
                     done_rows, to_run.size(), (folder / "sweep.csv").string().c_str());
        record.end("failed");
        return EXIT_FAILED;
    }
    progress.finish();
    if (!shard)
        return finish_sweep(folder, plan, points, done, record);

    // A shard keeps its points for the merge; a fit or a figure of a part would mislead.
    write_shard(folder, {plan, *shard, done});
    record.wrote({SHARD_FILE});
    const bool partial = done.size() < to_run.size();
    record.end(partial ? "interrupted" : "complete");
    if (partial) {
        std::fprintf(stderr, "Interrupted: %zu of %zu points of shard %s finished.\n", done.size(),
                     to_run.size(), shard_text(*shard).c_str());
        return interrupted.load() ? EXIT_INTERRUPTED : EXIT_FAILED;
    }
    std::printf("Shard %s: %zu of %zu points in %s; join the shards with kelvarium-lab merge.\n",
                shard_text(*shard).c_str(), done.size(), points.size(), folder.string().c_str());
    return 0;
}

struct MergeOptions {
    std::vector<std::string> command;
    std::vector<std::string> folders;
    std::string output;
};

// One shard's folder as the merge found it.
struct FoundShard {
    fs::path folder;
    Manifest manifest;
    ShardRecord record;
};

FoundShard read_shard_folder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw BadArgument(folder.string() + " is not a folder");
    if (!fs::exists(folder / MANIFEST_FILE, ec))
        throw BadArgument(folder.string() + " holds no " + MANIFEST_FILE +
                          ": not an output folder of kelvarium-lab sweep --shard");
    FoundShard found{folder, {}, {}};
    try {
        found.manifest = read_manifest(folder);
    } catch (const std::exception& e) {
        throw BadArgument(error_text(e));
    }
    if (found.manifest.shard.empty())
        throw BadArgument(folder.string() + " holds no shard: its command ran without --shard");
    if (found.manifest.status != "complete")
        throw BadArgument(folder.string() + ": shard " + found.manifest.shard + " is " +
                          found.manifest.status + ", not complete; run it again before merging");
    try {
        found.record = read_shard(folder);
    } catch (const std::exception& e) {
        throw BadArgument(e.what());
    }
    if (shard_text(found.record.shard) != found.manifest.shard)
        throw BadArgument(folder.string() + ": the manifest names shard " + found.manifest.shard +
                          ", " + SHARD_FILE + " shard " + shard_text(found.record.shard));
    for (int i = 0; i < static_cast<int>(found.record.plan.values.size()); ++i)
        if (found.record.shard.holds(i) && !found.record.done.count(i))
            throw BadArgument(folder.string() + ": point " + std::to_string(i + 1) + " of shard " +
                              found.manifest.shard + " is missing");
    return found;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

// Refuses shards that are not the whole of one sweep, each once.
void check_shards_agree(const std::vector<FoundShard>& shards) {
    const FoundShard& first = shards.front();
    const std::string first_name = first.folder.string();
    std::map<int, fs::path> seen;
    for (const FoundShard& s : shards) {
        const std::string name = s.folder.string();
        if (s.manifest.version != first.manifest.version)
            throw BadArgument(name + " was written by version " + s.manifest.version + ", " +
                              first_name + " by version " + first.manifest.version +
                              "; the shards of one sweep must be run by one version");
        const std::vector<std::string> command = command_without_shard(s.manifest.command);
        if (command != command_without_shard(first.manifest.command))
            throw BadArgument(name + " and " + first_name + " ran different sweeps:\n  " +
                              joined(command) + "\n  " +
                              joined(command_without_shard(first.manifest.command)));
        if (s.record.shard.count != first.record.shard.count)
            throw BadArgument(name + " is shard " + s.manifest.shard + ", " + first_name +
                              " shard " + first.manifest.shard +
                              "; the shards of one sweep share their N");
        if (plan_to_json(s.record.plan) != plan_to_json(first.record.plan))
            throw BadArgument(name + " and " + first_name +
                              " ran the same command with different settings; were their "
                              "configuration files the same?");
        const auto [at, added] = seen.emplace(s.record.shard.index, s.folder);
        if (!added)
            throw BadArgument("shard " + s.manifest.shard +
                              " is given twice: " + at->second.string() + " and " + name);
    }
    std::string missing;
    for (int k = 0; k < first.record.shard.count; ++k)
        if (!seen.count(k))
            missing += (missing.empty() ? "" : ", ") + shard_text({k, first.record.shard.count});
    if (!missing.empty())
        throw BadArgument("shards missing: " + missing + "; every shard of the sweep is needed");
}

int merge_command(const MergeOptions& m) {
    std::vector<FoundShard> shards;
    for (const std::string& folder : m.folders)
        shards.push_back(read_shard_folder(folder));
    check_shards_agree(shards);
    const fs::path folder = m.output;
    std::error_code ec;
    for (const FoundShard& s : shards)
        if (fs::equivalent(folder, s.folder, ec))
            throw BadArgument("the output folder " + folder.string() +
                              " is one of the shards; merge into a folder of its own");
    const SweepPlan& plan = shards.front().record.plan;
    std::map<int, Summary> done;
    for (const FoundShard& s : shards)
        done.insert(s.record.done.begin(), s.record.done.end());
    std::vector<ExperimentSettings> points;
    for (int i = 0; i < static_cast<int>(plan.values.size()); ++i)
        points.push_back(point_settings(plan, i));

    prepare_output(folder);
    Record record(folder, m.command, plan.base);
    write_file_atomic(folder / "sweep.csv", sweep_table(plan, points, done));
    record.wrote({"sweep.csv"});
    return finish_sweep(folder, plan, points, done, record);
}

}  // namespace

int lab_main(int argc, char** argv) {
    CLI::App app{
        "kelvarium-lab: heat conduction experiments with the gas of Kelvarium, "
        "without a window. Writes CSV tables and SVG/PNG figures."};
    app.set_version_flag("--version", std::string("kelvarium-lab ") + KELVARIUM_VERSION);
    app.require_subcommand(1);

    ExperimentSettings defaults;
    try {
        defaults = shipped_defaults();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", error_text(e).c_str());
        return EXIT_FAILED;
    }
    const std::vector<std::string> command(argv, argv + argc);
    CommonOptions run_options;
    run_options.command = command;
    run_options.settings = defaults;
    CLI::App* run = app.add_subcommand(
        "run", "One experiment: mean heat flux with its error, energy balance, profiles");
    add_experiment_options(*run, run_options);

    CommonOptions sweep_options;
    sweep_options.command = command;
    sweep_options.settings = defaults;
    sweep_options.settings.time = 50.0;
    SweepOptions sweep_only;
    CLI::App* sweep = app.add_subcommand(
        "sweep", "The same experiment over the values of one parameter, points in parallel");
    add_experiment_options(*sweep, sweep_options);
    sweep->add_option("--vary", sweep_only.vary, "Parameter to vary: " + sweep_parameter_names())
        ->required();
    sweep
        ->add_option("--values", sweep_only.values,
                     "Values: a list 600,800,1000 or a range first:last:count")
        ->required();
    sweep->add_option("-j,--jobs", sweep_only.jobs, "Points run at once")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();

    sweep
        ->add_option("--shard", sweep_only.shard,
                     "Run only the points whose index is K modulo N (K/N, K from 0), for "
                     "kelvarium-lab merge to join")
        ->type_name("K/N");

    MergeOptions merge_options;
    merge_options.command = command;
    CLI::App* merge = app.add_subcommand(
        "merge", "Join the shards of one sweep (sweep --shard K/N) into the files of the whole");
    merge->add_option("folders", merge_options.folders, "The shards' output folders, all N")
        ->required();
    merge->add_option("-o,--output", merge_options.output, "Output folder (created if missing)")
        ->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : EXIT_BAD_ARGUMENT;
    }

    std::signal(SIGINT, on_interrupt);
    try {
        if (run->parsed())
            return run_command(run_options);
        if (merge->parsed())
            return merge_command(merge_options);
        return sweep_command(sweep_options, sweep_only);
    } catch (const BadArgument& e) {
        std::fprintf(stderr, "Error: %s\nRun with --help for more information.\n", e.what());
        return EXIT_BAD_ARGUMENT;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", error_text(e).c_str());
        return EXIT_FAILED;
    }
}

}  // namespace kelvarium::lab
