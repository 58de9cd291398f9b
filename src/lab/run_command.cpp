/*
 * Carries out the run command end to end. It checks the settings and prepares the folder, opens a
 * Record, and runs one experiment in the background with a progress report. It then writes the
 * three tables, prints the summary table, and draws two figures. The record ends as failed,
 * interrupted or complete, depending on where the command stops.
 */
#include <cstdio>

#include "lab/background.h"
#include "lab/commands.h"
#include "lab/figures.h"
#include "lab/panels.h"
#include "lab/progress.h"
#include "lab/tables.h"
#include "platform/files.h"

namespace kelvarium::lab {

namespace fs = std::filesystem;

int run_command(CommonOptions& o) {
    finish_options(o);
    check_settings(o.settings);
    const fs::path folder = path_from_utf8(o.output);
    prepare_output(folder);
    // Built only after prepare_output succeeds, so a bad folder raises its BadArgument before any
    // previous results are removed.
    Record record(folder, o.command, o.settings);

    // A single point whose planned time is warm-up plus measured time.
    Progress progress(Progress::mode_for(o.quiet), {o.settings.warmup + o.settings.time});
    ExperimentResult result;
    bool done = false;
    try {
        done = run_in_background(o.settings, result, progress);
    } catch (...) {
        // The gas could not go on (it reports why): no results, and a manifest that says so.
        record.end("failed");
        throw;
    }
    // A false return means the run stopped early: nothing is written, and the exit status is 130.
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
    // The tables stay written and listed, but the record ends as failed with exit status 1.
    if (!figure_devices_available()) {
        record.end("failed");
        report_missing_devices(folder);
        return EXIT_FAILED;
    }
    save_figure(folder / "profiles", run_profile_panels(o.settings, result));
    save_figure(folder / "flux", {run_flux_panel(o.settings, result)});
    record.wrote({"profiles.svg", "profiles.png", "flux.svg", "flux.png"});
    record.end("complete");
    std::printf(
        "Files in %s: summary.csv timeseries.csv profiles.csv profiles.svg profiles.png "
        "flux.svg flux.png\n",
        path_to_utf8(folder).c_str());
    // A Ctrl-C that came after the simulation ended found every file written: the results are
    // complete.
    return 0;
}

}  // namespace kelvarium::lab
