/*
 * Builds the CLI11 parser with the three subcommands, exactly one of them required. The shipped
 * defaults are read first and copied into the options of run and of sweep, with sweep's measured
 * time lowered to 50. Once parsing succeeds, Ctrl-C is watched and the parsed command runs; its
 * return value is the exit status, and what it throws is turned into a message and
 * EXIT_BAD_ARGUMENT or EXIT_FAILED.
 */
#include "lab/cli.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "lab/background.h"
#include "lab/commands.h"
#include "lab/manifest.h"
#include "lab/options.h"
#include "lab/output.h"

namespace kelvarium::lab {

int lab_main(int argc, char** argv) {
    CLI::App app{
        "kelvarium-lab: heat conduction experiments with the gas of Kelvarium, "
        "without a window. Writes CSV tables and SVG/PNG figures."};
    app.set_version_flag("--version", "kelvarium-lab " + program_version());
    app.require_subcommand(1);

    ExperimentSettings defaults;
    // The option defaults come from these settings, so they are read before any option is
    // declared; if they cannot be read the program ends with EXIT_FAILED before parsing, even for
    // --help.
    try {
        defaults = shipped_defaults();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", error_text(e).c_str());
        return EXIT_FAILED;
    }
    // The whole command line, program name included, goes into each command's options.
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
    // Set before the options are added, so it is sweep's default while run keeps the shipped time.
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
    // CLI::Range rejects values outside 1 to 256 at parse time; capture_default_str makes the help
    // show the value jobs holds now.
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
        // app.exit prints the help, the version or the parse error and returns a status; zero
        // (--help, --version) stays zero, and any other becomes EXIT_BAD_ARGUMENT.
        const int code = app.exit(e);
        return code == 0 ? 0 : EXIT_BAD_ARGUMENT;
    }

    // Started after parsing and before any command, since it must run before any other thread
    // starts.
    watch_interrupts();
    try {
        if (run->parsed())
            return run_command(run_options);
        if (merge->parsed())
            return merge_command(merge_options);
        // require_subcommand(1) leaves sweep as the only subcommand that can have been parsed
        // here.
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
