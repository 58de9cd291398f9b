/*
 * Runs the sweep command: it reads --vary, --values and an optional --shard, builds and checks the
 * settings of every point in the whole sweep, then runs only this command's points through
 * run_points on --jobs threads. Each finished point goes into a map keyed by its index in the
 * whole sweep, and sweep.csv is rewritten from that map, so the file always holds every finished
 * row. Without a shard, finish_sweep then fits, draws and reports. With a shard, the finished
 * summaries are written for a later merge, and no fit or figure is made.
 */
#include <cstdio>

#include "lab/background.h"
#include "lab/commands.h"
#include "lab/figures.h"
#include "lab/panels.h"
#include "lab/progress.h"
#include "lab/shard.h"
#include "lab/tables.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace kelvarium::lab {

namespace fs = std::filesystem;

// Rows come out in ascending point index, because `done` is a std::map, whatever order the points
// finished in. The point column is 1-based. Every index in `done` must be valid in both
// plan.values and `points`.
std::string sweep_table(const SweepPlan& plan, const std::vector<ExperimentSettings>& points,
                        const std::map<int, Summary>& done) {
    const std::string name = sweep_parameter_name(plan.parameter);
    std::string text = sweep_header();
    for (const auto& [index, summary] : done)
        text += sweep_row(index + 1, name, plan.values[index], points[index], summary);
    return text;
}

// The record ends "interrupted" when fewer points finished than planned, "complete" when the
// figure devices exist, and "failed" otherwise. The exit status is EXIT_INTERRUPTED only when the
// interrupt flag is set and points are missing, EXIT_FAILED when nothing could be drawn, and 0
// otherwise.
int finish_sweep(const fs::path& folder, const SweepPlan& plan,
                 const std::vector<ExperimentSettings>& points, const std::map<int, Summary>& done,
                 Record& record) {
    const double width = plan.base.box_width;
    const LineFit fit = sweep_fit(plan, points, done);
    const bool draw = figure_devices_available();
    if (!done.empty() && draw) {
        save_figure(folder / "sweep", {sweep_panel(plan, points, done, fit)});
        record.wrote({"sweep.svg", "sweep.png"});
    }
    // With 7 of 10 points done, the fit is still written and printed, prefixed "partial", and
    // sweep_fit.csv records 7 and 10 as points and points_planned.
    const bool partial = done.size() < points.size();
    if (fit.valid) {
        // The kappa_eff columns are the slope and its error times the base box width; a slope of
        // 0.02 with width 50 gives 1.
        replace_file(folder / "sweep_fit.csv",
                     "slope,slope_error,intercept,intercept_error,chi2_per_dof,kappa_eff,"
                     "kappa_eff_error,points,points_planned\n" +
                         format_number(fit.slope.value) + ',' + format_number(fit.slope.error) +
                         ',' + format_number(fit.intercept.value) + ',' +
                         format_number(fit.intercept.error) + ',' +
                         format_number(fit.chi2_per_dof) + ',' +
                         format_number(fit.slope.value * width) + ',' +
                         format_number(fit.slope.error * width) + ',' +
                         std::to_string(done.size()) + ',' + std::to_string(points.size()) + '\n');
        record.wrote({"sweep_fit.csv"});
        std::printf("%s%s\n", partial ? "partial " : "", fit_text(fit, width).c_str());
    }
    if (!draw)
        report_missing_devices(folder);
    if (partial)
        record.end("interrupted");
    else if (draw)
        record.end("complete");
    else
        record.end("failed", missing_devices_text());
    if (interrupted().load() && partial) {
        std::fprintf(stderr, "Interrupted: %zu of %zu points finished; their rows are in %s.\n",
                     done.size(), points.size(), path_to_utf8(folder / "sweep.csv").c_str());
        return EXIT_INTERRUPTED;
    }
    if (!draw)
        return EXIT_FAILED;
    std::printf("Files in %s: sweep.csv%s sweep.svg sweep.png\n", path_to_utf8(folder).c_str(),
                fit.valid ? " sweep_fit.csv" : "");
    return 0;
}

// A bad --vary or --shard, a malformed --values, or a point whose settings fail a check all throw
// BadArgument before any output folder is prepared or any point runs.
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
            // Seeded by its index in the whole sweep, not in this shard, so a point gives the same
            // numbers whichever shard runs it.
            s = point_settings(plan, static_cast<int>(i));
        } catch (const std::invalid_argument& e) {
            throw BadArgument(std::string("--values: ") + e.what());
        }
        check_settings(s, where);
        points.push_back(s);
    }
    // The points this command runs, by their index in the whole sweep.
    std::vector<int> mine;
    // `mine` maps the position in to_run to the index in the whole sweep. A shard holding points 1
    // and 3 gets mine = {1, 3}, so its local point 1 is shown as point 4.
    for (int i = 0; i < static_cast<int>(points.size()); ++i)
        if (!shard || shard->holds(i))
            mine.push_back(i);
    std::vector<ExperimentSettings> to_run;
    for (const int i : mine)
        to_run.push_back(points[i]);

    const fs::path folder = path_from_utf8(o.output);
    prepare_output(folder);
    Record record(folder, o.command, o.settings, shard ? shard_text(*shard) : "");
    return recorded(record, [&] {
        const std::string name = sweep_parameter_name(*parameter);
        std::vector<double> per_point;
        for (const ExperimentSettings& s : to_run)
            per_point.push_back(s.warmup + s.time);
        Progress progress(Progress::mode_for(o.quiet), per_point);
        std::map<int, Summary> done;
        // The rows sweep.csv holds: a point whose row could not be written is not among them.
        std::size_t done_rows = 0;
        const auto write_table = [&] {
            replace_file(folder / "sweep.csv", sweep_table(plan, points, done));
            done_rows = done.size();
            record.wrote({"sweep.csv"});
        };
        // The table exists from the start, so even a sweep stopped before its first point leaves a
        // valid (empty) file.
        write_table();
        try {
            run_points(
                to_run, w.jobs, interrupted(),
                [&](int local, const ExperimentResult& result) {
                    // run_points reports positions in to_run; this converts one to the sweep-wide
                    // index used for `done`, the table and the message.
                    const int index = mine[local];
                    done[index] = result.summary;
                    write_table();
                    // snprintf cuts a longer line at 199 bytes, so a very long value text shortens
                    // the message but cannot overflow.
                    char line[200];
                    std::snprintf(line, sizeof line, "point %d/%zu (%s = %s): q = %.4g ± %.2g",
                                  index + 1, points.size(), name.c_str(),
                                  plan.values[index].c_str(), result.summary.total_flux.value,
                                  result.summary.total_flux.error);
                    progress.point_finished(local, line);
                },
                [&](const std::vector<double>& simulated) { progress.update(simulated); });
        } catch (const std::exception& e) {
            progress.finish();
            // PointFailed carries the position in to_run, so it is mapped through `mine` before
            // the message names the point.
            const auto* point = dynamic_cast<const PointFailed*>(&e);
            std::string error = error_text(e);
            if (point) {
                const int index = mine[point->index];
                error = "point " + std::to_string(index + 1) + " (" + name + " = " +
                        plan.values[index] + "): " + e.what();
            }
            std::fprintf(stderr, "Error: %s\n", error.c_str());
            std::fprintf(stderr,
                         "The sweep stopped: %zu of %zu points finished; their rows are in %s.\n",
                         done_rows, to_run.size(), path_to_utf8(folder / "sweep.csv").c_str());
            record.fail(error);
            return EXIT_FAILED;
        }
        progress.finish();
        // A full sweep goes on to fit, draw and report.
        if (!shard)
            return finish_sweep(folder, plan, points, done, record);

        // A shard keeps its points for the merge; a fit or a figure of a part would mislead.
        write_shard(folder, {plan, *shard, done});
        record.wrote({SHARD_FILE});
        // A shard that is short of points ends with EXIT_INTERRUPTED when the interrupt flag is
        // set, and with EXIT_FAILED otherwise.
        const bool partial = done.size() < to_run.size();
        record.end(partial ? "interrupted" : "complete");
        if (partial) {
            std::fprintf(stderr, "Interrupted: %zu of %zu points of shard %s finished.\n",
                         done.size(), to_run.size(), shard_text(*shard).c_str());
            return interrupted().load() ? EXIT_INTERRUPTED : EXIT_FAILED;
        }
        std::printf(
            "Shard %s: %zu of %zu points in %s; join the shards with kelvarium-lab merge.\n",
            shard_text(*shard).c_str(), done.size(), points.size(), path_to_utf8(folder).c_str());
        return 0;
    });
}

}  // namespace kelvarium::lab
