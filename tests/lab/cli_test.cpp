// kelvarium-lab as a user meets it: the real program run as a child process on small
// experiments, its exit status, the files it leaves and what Ctrl-C does to them.
#include <dlfcn.h>
#include <fcntl.h>
#include <plplot.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/json.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace kelvarium::lab {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Starts the program with `args`, its output going to files in `logs`.
// `input`, when given, becomes its standard input.
pid_t start(const std::vector<std::string>& args, const fs::path& logs,
            const std::string& program = KELVARIUM_LAB_BINARY, int input = -1) {
    // Returns the child's pid without waiting; callers wait with wait_status or watch its files in
    // the meantime.
    return testing::start_program(program, args, logs / "stdout", logs / "stderr", input);
}

using testing::wait_status;

// A file that is missing or unreadable gives an empty string, which the polling loops below rely
// on while a table does not exist yet.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits on newlines; a final newline adds no empty line, so a header and 30 rows give 31.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// Counts fields by their commas, so a,b,c gives 3; it is used to match a row's width to its
// header's.
std::size_t fields(const std::string& line) {
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
}

// Each test gets its own temporary folder. run() starts the lab with its logs there and returns
// its exit status, and out() and err() read those logs.
class LabProgram : public ::testing::Test {
  protected:
    int run(std::vector<std::string> args) { return wait_status(start(args, dir_.path())); }
    std::string err() const { return read(dir_ / "stderr"); }
    std::string out() const { return read(dir_ / "stdout"); }
    TempDir dir_{"lab"};
};

// A short run: 40 particles, and 8 profile bins, which become the 8 rows under the header of
// profiles.csv below.
const std::vector<std::string> SMALL_RUN{
    "--T-left", "1500",     "--T-right", "300",    "--particles", "40",     "--time",
    "3",        "--warmup", "0.5",       "--bins", "8",           "--quiet"};

std::vector<std::string> small_run(const fs::path& output) {
    std::vector<std::string> args{"run"};
    args.insert(args.end(), SMALL_RUN.begin(), SMALL_RUN.end());
    args.insert(args.end(), {"--output", output.string()});
    return args;
}

// One bin across the box between equal walls: every panel's values sit within rounding of one
// number, and the figures are still drawn, with axes of their own, and the run ends.
TEST_F(LabProgram, FiguresOfValuesWithinRoundingOfOneNumberAreDrawn) {
    // Equal walls at 500 with a single bin give flat panels, and the seed fixes the run.
    const fs::path output = dir_ / "out";
    const std::vector<std::string> args{
        "run",  "--T-left", "500",      "--T-right",    "500", "--particles", "200", "--box-width",
        "3.35", "--time",   "2",        "--warmup",     "0",   "--bins",      "1",   "--seed",
        "101",  "--quiet",  "--output", output.string()};
    ASSERT_EQ(run(args), 0) << err();
    EXPECT_NE(read(output / "profiles.svg").find("</svg>"), std::string::npos);
    // No file with the .drawing extension may be left in the output.
    for (const auto& entry : fs::directory_iterator(output))
        EXPECT_NE(entry.path().extension(), ".drawing") << entry.path();
}

TEST_F(LabProgram, RunWritesItsTablesAndFigures) {
    const fs::path output = dir_ / "out";
    ASSERT_EQ(run(small_run(output)), 0) << err();
    // The report reaches standard output even under --quiet, and standard error stays empty.
    EXPECT_NE(out().find("effective conductivity"), std::string::npos);
    EXPECT_EQ(err(), "");

    const std::vector<std::string> series = lines(read(output / "timeseries.csv"));
    // A header and 30 samples.
    ASSERT_EQ(series.size(), 31u);
    EXPECT_EQ(series[0],
              "time,heat_flux,cumulative_heat,left_wall,right_wall,drift_correction,"
              "numerical,midplane_collisional,kinetic_energy");
    const std::vector<std::string> profile = lines(read(output / "profiles.csv"));
    ASSERT_EQ(profile.size(), 9u);
    EXPECT_EQ(profile[0], "x,temperature,temperature_error,density,density_error");
    const std::vector<std::string> summary = lines(read(output / "summary.csv"));
    ASSERT_EQ(summary.size(), 2u);
    // rfind(prefix, 0) == 0 tests that the line starts with prefix.
    EXPECT_EQ(summary[0].rfind("T_left,T_right,particles,", 0), 0u);
    EXPECT_EQ(fields(summary[1]), fields(summary[0]));
    // The data row starts with the run's own T_left, T_right and particles.
    EXPECT_EQ(summary[1].rfind("1500,300,40,", 0), 0u);

    for (const char* figure : {"profiles", "flux"}) {
        const std::string svg = read(output / (std::string(figure) + ".svg"));
        EXPECT_EQ(svg.rfind("<?xml", 0), 0u) << figure;
        EXPECT_NE(svg.find("</svg>"), std::string::npos) << figure;
        // Bytes 1 to 3 of a PNG signature are the letters PNG.
        EXPECT_EQ(read(output / (std::string(figure) + ".png")).substr(1, 3), "PNG") << figure;
    }
}

TEST_F(LabProgram, SameSeedGivesByteIdenticalFiles) {
    // Neither run gives --seed, so both use the same default and every file, the PNGs included,
    // must match byte for byte; a third run with seed 2 must give another summary.
    ASSERT_EQ(run(small_run(dir_ / "a")), 0) << err();
    ASSERT_EQ(run(small_run(dir_ / "b")), 0) << err();
    for (const char* file : {"summary.csv", "timeseries.csv", "profiles.csv", "profiles.svg",
                             "profiles.png", "flux.svg", "flux.png"})
        EXPECT_EQ(read(dir_ / "a" / file), read(dir_ / "b" / file)) << file;
    std::vector<std::string> other = small_run(dir_ / "c");
    other.insert(other.end(), {"--seed", "2"});
    ASSERT_EQ(run(other), 0) << err();
    EXPECT_NE(read(dir_ / "a" / "summary.csv"), read(dir_ / "c" / "summary.csv"));
}

// --values 500:1500:3 gives three points, the table's first at 500 and its last at 1500; `jobs` is
// passed to -j.
std::vector<std::string> small_sweep(const fs::path& output, const std::string& jobs) {
    return {"sweep", "--vary",      "T_left", "--values", "500:1500:3", "--T-right",
            "300",   "--particles", "30",     "--time",   "2",          "--warmup",
            "0.5",   "--quiet",     "-j",     jobs,       "--output",   output.string()};
}

TEST_F(LabProgram, SweepOnOneOrTwoThreadsWritesTheSameFiles) {
    ASSERT_EQ(run(small_sweep(dir_ / "one", "1")), 0) << err();
    ASSERT_EQ(run(small_sweep(dir_ / "two", "2")), 0) << err();
    // A header and one row for each point.
    const std::vector<std::string> rows = lines(read(dir_ / "one" / "sweep.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].rfind("point,parameter,value,T_left,", 0), 0u);
    EXPECT_EQ(rows[1].rfind("1,T_left,500,500,300,", 0), 0u);
    EXPECT_EQ(rows[3].rfind("3,T_left,1500,1500,300,", 0), 0u);
    // The thread count must not change any file.
    for (const char* file : {"sweep.csv", "sweep_fit.csv", "sweep.svg", "sweep.png"})
        EXPECT_EQ(read(dir_ / "one" / file), read(dir_ / "two" / file)) << file;
    EXPECT_NE(out().find("κ_eff"), std::string::npos);
}

// One refused call and a fragment of its standard error.
struct BadCall {
    std::vector<std::string> args;
    std::string message;  // part of what standard error must say
};

// Takes `args` by value and returns it with `more` appended.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Two shards run apart and merged give the files of the sweep run on one machine, to the byte;
// a shard itself draws no fit and no figure of a part of the sweep.
TEST_F(LabProgram, MergedShardsAreByteIdenticalToOneSweep) {
    // The whole sweep on two threads is the reference that the merge must reproduce.
    ASSERT_EQ(run(small_sweep(dir_ / "one", "2")), 0) << err();
    ASSERT_EQ(run(with(small_sweep(dir_ / "s1", "1"), {"--shard", "1/2"})), 0) << err();
    // Shard 1 of 2 runs one of the three points.
    EXPECT_NE(out().find("Shard 1/2: 1 of 3 points"), std::string::npos) << out();
    // This call uses the --shard=N/M spelling; shard 0/2 holds points 1 and 3, the two rows
    // checked below.
    ASSERT_EQ(run(with(small_sweep(dir_ / "s0", "1"), {"--shard=0/2"})), 0) << err();
    const std::vector<std::string> rows = lines(read(dir_ / "s0" / "sweep.csv"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].rfind("1,T_left,500,", 0), 0u);
    EXPECT_EQ(rows[2].rfind("3,T_left,1500,", 0), 0u);
    EXPECT_FALSE(fs::exists(dir_ / "s0" / "sweep_fit.csv"));
    EXPECT_FALSE(fs::exists(dir_ / "s0" / "sweep.svg"));
    EXPECT_EQ(read_json_object_file(dir_ / "s0" / "manifest.json")["shard"], "0/2");

    // The shards are given out of order, and the merge must still write the files of the
    // one-machine sweep.
    ASSERT_EQ(run({"merge", (dir_ / "s1").string(), (dir_ / "s0").string(), "-o",
                   (dir_ / "merged").string()}),
              0)
        << err();
    EXPECT_NE(out().find("κ_eff"), std::string::npos) << out();
    for (const char* file : {"sweep.csv", "sweep_fit.csv", "sweep.svg", "sweep.png"})
        EXPECT_EQ(read(dir_ / "merged" / file), read(dir_ / "one" / file)) << file;
    const Json manifest = read_json_object_file(dir_ / "merged" / "manifest.json");
    EXPECT_EQ(manifest["status"], "complete");
    EXPECT_EQ(manifest["command"][1], "merge");
    // A merged folder is not a shard, so its manifest carries no shard key.
    EXPECT_FALSE(manifest.contains("shard"));
}

// Shards of a short two-point sweep, made once, and folders spoilt from them one way each.
class LabMergeRefusals : public LabProgram,
                         public ::testing::WithParamInterface<std::pair<std::string, BadCall>> {
  protected:
    // Runs once for the whole suite, since each case only merges. It makes the valid pair s0 and
    // s1, a 1/2 shard of a sweep with another T_right, a 1/3 shard, a sweep without --shard, and
    // copies of s1 that are each spoilt in one file.
    static void SetUpTestSuite() {
        // Allocated here and deleted in TearDownTestSuite, so the folders are shared by every case
        // of the suite.
        shards_ = new TempDir("shards");
        const auto sweep = [](const std::string& name, const std::string& shard,
                              const std::string& T_right) {
            const fs::path folder = *shards_ / name;
            const pid_t pid =
                start({"sweep",     "--vary",   "T_left",      "--values", "500,900",
                       "--T-right", T_right,    "--particles", "20",       "--time",
                       "0.5",       "--warmup", "0",           "--blocks", "2",
                       "-q",        "--shard",  shard,         "-o",       folder.string()},
                      shards_->path());
            // These runs log into the root of shards_, which this message reads.
            ASSERT_EQ(wait_status(pid), 0) << read(*shards_ / "stderr");
        };
        sweep("s0", "0/2", "300");
        sweep("s1", "1/2", "300");
        sweep("other", "1/2", "400");
        sweep("thirds", "1/3", "300");
        const pid_t whole = start(
            {"sweep", "--vary", "T_left", "--values", "500,900", "--particles", "20", "--time",
             "0.5", "--warmup", "0", "--blocks", "2", "-q", "-o", (*shards_ / "whole").string()},
            shards_->path());
        ASSERT_EQ(wait_status(whole), 0) << read(*shards_ / "stderr");
        const auto spoilt = [](const std::string& name, const std::string& file,
                               const std::function<void(Json&)>& change) {
            // Starts from a full copy of s1 and rewrites one JSON file, two-space indented, after
            // `change` is applied to it.
            fs::copy(*shards_ / "s1", *shards_ / name);
            Json json = read_json_object_file(*shards_ / name / file);
            change(json);
            std::ofstream(*shards_ / name / file, std::ios::trunc) << json.dump(2);
        };
        // A newer version, an interrupted status and another mass, each of which the merge refuses
        // on its own grounds.
        spoilt("newer", "manifest.json", [](Json& j) { j["version"] = "99.0"; });
        spoilt("stopped", "manifest.json", [](Json& j) { j["status"] = "interrupted"; });
        spoilt("heavier", SHARD_FILE_NAME, [](Json& j) { j["plan"]["base"]["mass"] = 1e-4; });
        // A shard file edited into values that no command line is allowed to give, or results
        // that no run gives.
        const auto base = [&](const std::string& name, const char* key, const Json& value) {
            spoilt(name, SHARD_FILE_NAME, [&](Json& j) { j["plan"]["base"][key] = value; });
        };
        base("flat", "box_width", 0);
        // JSON has no NaN or infinity, so such values are written as strings here and in the
        // results below.
        base("nan_width", "box_width", "nan");
        base("no_blocks", "blocks", 0);
        base("hot", "T_right", 1e308);
        base("many", "particles", 1e10);
        // points[0] is the first point this shard holds; s1, shard 1/2 of three points, holds
        // point 2, which the expected messages name.
        spoilt("nan_flux", SHARD_FILE_NAME,
               [](Json& j) { j["points"][0]["summary"]["total_flux"][0] = "nan"; });
        spoilt("endless_time", SHARD_FILE_NAME,
               [](Json& j) { j["points"][0]["summary"]["measured_time"] = "inf"; });
    }
    static void TearDownTestSuite() {
        delete shards_;
        shards_ = nullptr;
    }
    static constexpr const char* SHARD_FILE_NAME = "sweep_shard.json";
    static TempDir* shards_;
};

TempDir* LabMergeRefusals::shards_ = nullptr;

TEST_P(LabMergeRefusals, ExitWithStatusTwoAndSayWhy) {
    std::vector<std::string> args{"merge"};
    for (const std::string& name : GetParam().second.args)
        args.push_back((*shards_ / name).string());
    // An empty first member sends the merge to dir_/never, which must not appear; otherwise the
    // merge is aimed into that shard's folder.
    const fs::path output = GetParam().first.empty() ? dir_ / "never" : *shards_ / GetParam().first;
    args.insert(args.end(), {"-o", output.string()});
    // The s0 shard file is read before and after the merge: a refused merge, even one aimed into
    // s0, must leave it as it was.
    const std::string before = read(*shards_ / "s0" / SHARD_FILE_NAME);
    EXPECT_EQ(run(args), 2);
    EXPECT_NE(err().find(GetParam().second.message), std::string::npos) << err();
    EXPECT_FALSE(fs::exists(dir_ / "never"));
    EXPECT_EQ(read(*shards_ / "s0" / SHARD_FILE_NAME), before);
}

// Besides the spoilt copies, nowhere does not exist, and . is the root of shards_, a folder with
// no manifest.json.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabMergeRefusals,
    ::testing::Values(std::pair{"", BadCall{{"s0"}, "shards missing: 1/2"}},
                      std::pair{"", BadCall{{"s0", "s1", "s0"}, "shard 0/2 is given twice"}},
                      std::pair{"", BadCall{{"s0", "other"}, "ran different sweeps"}},
                      std::pair{"", BadCall{{"s0", "thirds"}, "share their N"}},
                      std::pair{"", BadCall{{"s0", "newer"}, "version 99.0"}},
                      std::pair{"", BadCall{{"s0", "stopped"}, "is interrupted, not complete"}},
                      std::pair{"", BadCall{{"s0", "heavier"}, "different settings"}},
                      std::pair{"", BadCall{{"s0", "flat"},
                                            "flat/sweep_shard.json: point 1 (500): "
                                            "--box-width must be from 0.1"}},
                      std::pair{"", BadCall{{"s0", "nan_width"},
                                            "nan_width/sweep_shard.json: "
                                            "point 1 (500): --box-width"}},
                      std::pair{"", BadCall{{"s0", "no_blocks"},
                                            "no_blocks/sweep_shard.json: "
                                            "point 1 (500): --blocks"}},
                      std::pair{"", BadCall{{"s0", "hot"},
                                            "hot/sweep_shard.json: point 1 "
                                            "(500): --T-right must be above 0"}},
                      std::pair{"", BadCall{{"s0", "many"},
                                            "many/sweep_shard.json: "
                                            "\"particles\" is not a whole"}},
                      std::pair{"", BadCall{{"s0", "nan_flux"},
                                            "nan_flux/sweep_shard.json: the result of point 2: "
                                            "\"total_flux\" is nan"}},
                      std::pair{"", BadCall{{"s0", "endless_time"},
                                            "endless_time/sweep_shard.json: the result of point "
                                            "2: \"measured_time\" is inf"}},
                      std::pair{"", BadCall{{"s0", "whole"}, "ran without --shard"}},
                      std::pair{"", BadCall{{"s0", "nowhere"}, "is not a folder"}},
                      std::pair{"", BadCall{{"s0", "."}, "holds no manifest.json"}},
                      // Merging into a shard's own folder would remove the shard's files first.
                      std::pair{"s0", BadCall{{"s0", "s1"}, "is one of the shards"}}));

// Each call must be refused before any output folder is made: status 2, the expected words on
// standard error, and no dir_/never.
class LabBadArguments : public LabProgram, public ::testing::WithParamInterface<BadCall> {};

TEST_P(LabBadArguments, ExitWithStatusTwoAndSayWhy) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--output", (dir_ / "never").string()});
    EXPECT_EQ(run(args), 2);
    EXPECT_NE(err().find(GetParam().message), std::string::npos) << err();
    EXPECT_FALSE(fs::exists(dir_ / "never"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabBadArguments,
    ::testing::Values(
        BadCall{{}, "subcommand"}, BadCall{{"run", "--bogus"}, "--bogus"},
        BadCall{{"run", "--particles", "1"}, "--particles"},
        BadCall{{"run", "--particles", "many"}, "--particles"},
        BadCall{{"run", "--T-left", "-5"}, "--T-left"}, BadCall{{"run", "--speed", "9"}, "--speed"},
        BadCall{{"run", "--speed", "0.1"}, "--speed"},
        BadCall{{"run", "--time-step", "0.1"}, "--time-step"},
        BadCall{{"run", "--integrator", "leapfrog"}, "--integrator"},
        BadCall{{"run", "--wall-model", "mirror"}, "--wall-model"},
        BadCall{{"run", "--time", "0"}, "--time"},
        // Seeds the parser would otherwise wrap round to 2^64 - 1.
        BadCall{{"run", "--seed", "-1"}, "--seed"},
        BadCall{{"run", "--seed", "18446744073709551616"}, "--seed"},
        BadCall{{"sweep", "--vary", "T_left", "--values", "500,600", "--seed", "-5"}, "--seed"},
        BadCall{{"run", "--particles", "10001"}, "--particles must be from 2 to 10000"},
        BadCall{{"run", "--particles", "5000", "--size-scale", "5"}, "cover"},
        // A packing of 0.75: beyond what a hard-disk fluid holds.
        BadCall{{"run", "--particles", "2388", "--size-scale", "1", "--box-width", "1"},
                "the disks would cover 0.75"},
        BadCall{{"run", "--time", "1000000", "--sample-interval", "0.0001", "--warmup", "0"},
                "--sample-interval"},
        BadCall{{"sweep", "--values", "1,2"}, "--vary"},
        BadCall{{"sweep", "--vary", "colour", "--values", "1,2"}, "colour"},
        BadCall{{"sweep", "--vary", "T_left", "--values", "500:900"}, "--values"},
        BadCall{{"sweep", "--vary", "particles", "--values", "10,1"}, "--particles"},
        BadCall{{"sweep", "--vary", "particles", "--values", "150.7"},
                "'150.7' is not a whole number"},
        BadCall{{"sweep", "--vary", "particles", "--values", "100,1e30"},
                "point 2 (1e+30): --particles must be from 2 to 10000"},
        BadCall{{"sweep", "--vary", "T_left", "--values", "500,2e5"},
                "point 2 (200000): --T-left must be above 0"},
        BadCall{{"sweep", "--vary", "size_scale", "--values", "0.01"}, "--size-scale must be from"},
        BadCall{{"sweep", "--vary", "T_left", "--values", "500,600", "-j", "0"}, "--jobs"}));

// --time is raised to 100000 below, so the refusal has to come before any simulation for the test
// to end quickly.
TEST_F(LabProgram, UnwritableOutputFolderFailsBeforeAnySimulation) {
    const fs::path locked = dir_ / "locked";
    fs::create_directory(locked);
    // The owner may read and enter the folder but not write to it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write anywhere; a plain file where the folder should be stops everyone.
    std::ofstream(dir_ / "file") << "x";
    for (const fs::path& output : {locked / "out", dir_ / "file"}) {
        std::vector<std::string> args = small_run(output);
        // The element after --time is its value.
        args[std::find(args.begin(), args.end(), "--time") - args.begin() + 1] = "100000";
        // The locked folder is tested only when this process cannot write into it; the plain file
        // is always tested.
        if (output == dir_ / "file" || access(locked.c_str(), W_OK) != 0) {
            EXPECT_EQ(run(args), 2) << output;
            EXPECT_NE(err().find("output folder"), std::string::npos) << err();
        }
    }
}

TEST_F(LabProgram, HelpAndVersionSucceed) {
    // Help and version both print to standard output and exit with 0.
    EXPECT_EQ(run({"sweep", "--help"}), 0);
    EXPECT_NE(out().find("--vary"), std::string::npos);
    EXPECT_NE(out().find("--jobs"), std::string::npos);
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(out().rfind("kelvarium-lab ", 0), 0u);
}

// The first point is quick, the second would run for many seconds: Ctrl-C during the second must
// leave the first one's row and a figure of it, every file complete.
TEST_F(LabProgram, CtrlCDuringASweepLeavesTheFinishedPointsInValidFiles) {
    const fs::path output = dir_ / "out";
    // -j 1 runs the points in order, so the 20-particle point finishes before the 5000-particle
    // one starts.
    const pid_t pid =
        start({"sweep", "--vary",      "particles",    "--values",  "20,5000", "--box-width",
               "10",    "--T-left",    "1500",         "--T-right", "300",     "--time",
               "200",   "--time-step", "0.003",        "--warmup",  "0",       "-j",
               "1",     "--output",    output.string()},
              dir_.path());
    // However slow the machine, the interrupt must come after the first point's row: wait for it
    // (ten minutes means a hang, not a slow machine).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    // Two lines are the header and the first point's row; read() gives an empty string until
    // sweep.csv exists.
    while (lines(read(output / "sweep.csv")).size() < 2 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (lines(read(output / "sweep.csv")).size() < 2) {
        // The child is killed and reaped before the failure is reported, so no process outlives
        // the test.
        kill(pid, SIGKILL);
        wait_status(pid);
        FAIL() << "the first point never finished";
    }
    kill(pid, SIGINT);
    // 130 is 128 plus 2, the number of SIGINT.
    EXPECT_EQ(wait_status(pid), 130);
    EXPECT_NE(err().find("Interrupted: 1 of 2 points"), std::string::npos) << err();

    const std::vector<std::string> rows = lines(read(output / "sweep.csv"));
    ASSERT_EQ(rows.size(), 2u);
    // The kept row is whole, with as many fields as the header.
    EXPECT_EQ(fields(rows[1]), fields(rows[0]));
    EXPECT_EQ(rows[1].rfind("1,particles,20,", 0), 0u);
    const std::string svg = read(output / "sweep.svg");
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    // No .tmp file may be left behind.
    for (const auto& entry : fs::directory_iterator(output))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

// A table that cannot be replaced half-way through a sweep: the workers stop, the error names the
// file, and the rows written before stay.
TEST_F(LabProgram, AFailedWriteDuringASweepStopsItAndKeepsTheFinishedRows) {
    const fs::path output = dir_ / "out";
    // One thread, a quick first point and two heavier ones after it.
    const pid_t pid = start({"sweep",    "--vary", "particles", "--values", "20,1000,1000",
                             "--T-left", "1500",   "--T-right", "300",      "--box-width",
                             "10",       "--time", "20",        "--warmup", "0",
                             "-j",       "1",      "--quiet",   "--output", output.string()},
                            dir_.path());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (lines(read(output / "sweep.csv")).size() < 2 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The output folder moves away and a plain file takes its place: the next table cannot be
    // written, while the rows written so far stay in the moved folder.
    const fs::path kept = dir_ / "kept";
    // The rename moves the folder with its files, so the rows written so far survive under kept.
    fs::rename(output, kept);
    std::ofstream(output) << "in the way\n";
    // A failed write ends the program with status 1, not the 2 of a refused call.
    EXPECT_EQ(wait_status(pid), 1);
    EXPECT_NE(err().find("Error: " + output.string()), std::string::npos) << err();
    EXPECT_NE(err().find("1 of 3 points finished"), std::string::npos) << err();
    const std::vector<std::string> rows = lines(read(kept / "sweep.csv"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].rfind("1,particles,20,", 0), 0u);
}

// The program reads its disks' mass and size from the configuration beside it: a copy of the
// program with a configuration of its own.
class LabConfiguration : public LabProgram,
                         public ::testing::WithParamInterface<std::pair<std::string, std::string>> {
};

TEST_P(LabConfiguration, ABadMassOrSizeIsNamedWithItsFile) {
    // Each parameter is a configuration key and the value to write for it.
    const auto& [key, value] = GetParam();
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    fs::copy_file(KELVARIUM_LAB_BINARY, bin / "kelvarium-lab");
    const fs::path resources = fs::path(KELVARIUM_LAB_BINARY).parent_path() / "resources";
    // The copy needs a resources folder beside it, since the program reads its configuration from
    // there.
    fs::copy(resources, bin / "resources", fs::copy_options::recursive);
    std::string config = read(resources / "config.json");
    const std::size_t at = config.find("\"" + key + "\"");
    ASSERT_NE(at, std::string::npos);
    // Replaces the text between the key's colon and the next comma, brace or newline, so that with
    // key R_mass and value 0 the entry's old number becomes 0.
    const std::size_t from = config.find(':', at) + 1;
    const std::size_t end = config.find_first_of(",}\n", from);
    config.replace(from, end - from, " " + value);
    fs::remove(bin / "resources" / "config.json");
    std::ofstream(bin / "resources" / "config.json") << config;

    const pid_t pid = start(small_run(dir_ / "out"), dir_.path(), (bin / "kelvarium-lab").string());
    // A bad configuration ends with status 1, and the message names the copy's own config path.
    EXPECT_EQ(wait_status(pid), 1);
    EXPECT_NE(err().find((bin / "resources" / "config.json").string()), std::string::npos) << err();
    EXPECT_NE(err().find("\"" + key + "\" must be a number above 0"), std::string::npos) << err();
}

// A mass of zero and a negative size, both of which break the rule of a number above 0.
INSTANTIATE_TEST_SUITE_P(Cases, LabConfiguration,
                         ::testing::Values(std::pair{std::string("R_mass"), std::string("0")},
                                           std::pair{std::string("R_size"), std::string("-0.01")}));

// A folder that held a temperature sweep (with its fit) takes a particles sweep: the old fit
// goes, a file of the user's stays, and the manifest tells what is there now.
TEST_F(LabProgram, ANewCommandRemovesOnlyThePreviousCommandsFiles) {
    const fs::path output = dir_ / "out";
    // A temperature sweep writes sweep_fit.csv, which the particles sweep after it must remove.
    ASSERT_EQ(run(small_sweep(output, "2")), 0) << err();
    ASSERT_TRUE(fs::exists(output / "sweep_fit.csv"));
    std::ofstream(output / "notes.txt") << "mine";
    std::vector<std::string> args = small_sweep(output, "2");
    // Swaps the varied parameter and its values in place, and keeps every other argument.
    args[std::find(args.begin(), args.end(), "T_left") - args.begin()] = "particles";
    args[std::find(args.begin(), args.end(), "500:1500:3") - args.begin()] = "20,40";
    ASSERT_EQ(run(args), 0) << err();

    EXPECT_FALSE(fs::exists(output / "sweep_fit.csv"));
    EXPECT_EQ(read(output / "notes.txt"), "mine");
    const Json manifest = read_json_object_file(output / "manifest.json");
    EXPECT_EQ(manifest["status"], "complete");
    // Entry 3 is the varied parameter; in the merge test above, entry 1 holds the subcommand.
    EXPECT_EQ(manifest["command"][3], "particles");
    // No --seed was given, so the manifest records the default, 1.
    EXPECT_EQ(manifest["seed"], 1);
    // No --integrator given: the lab takes the exact gas, as the program does.
    EXPECT_EQ(manifest["integrator"], "event_driven");
    // The particles sweep lists three files and no fit.
    EXPECT_EQ(manifest["files"], Json::parse(R"(["sweep.csv", "sweep.svg", "sweep.png"])"));
    for (const auto& entry : fs::directory_iterator(output)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "notes.txt" || name == "manifest.json" || name.rfind("sweep.", 0) == 0)
            << name;
    }

    // A run after it: the sweep's files go, the run's seven are listed.
    ASSERT_EQ(run(small_run(output)), 0) << err();
    EXPECT_FALSE(fs::exists(output / "sweep.csv"));
    // The seven are the three tables and the two figures, each figure as SVG and as PNG, as in the
    // seed test.
    EXPECT_EQ(read_json_object_file(output / "manifest.json")["files"].size(), 7u);
}

// Ctrl-C after two of three points of a temperature sweep: the fit of those two says that it is
// partial, in its table and in the manifest.
TEST_F(LabProgram, AnInterruptedSweepMarksItsFitAsPartial) {
    const fs::path output = dir_ / "out";
    // Three points on one thread; the interrupt is meant to come during the third.
    const pid_t pid = start({"sweep", "--vary", "T_left", "--values", "500,1000,1500", "--T-right",
                             "300", "--particles", "200", "--time", "100", "--warmup", "0", "-j",
                             "1", "--quiet", "--output", output.string()},
                            dir_.path());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    // Three lines are the header and the first two points.
    while (lines(read(output / "sweep.csv")).size() < 3 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(pid, SIGINT);
    ASSERT_EQ(wait_status(pid), 130) << err();
    const std::vector<std::string> fit = lines(read(output / "sweep_fit.csv"));
    ASSERT_EQ(fit.size(), 2u);
    EXPECT_NE(fit[0].find(",points,points_planned"), std::string::npos) << fit[0];
    // The fit row ends with 2 points of 3 planned.
    EXPECT_NE(fit[1].find(",2,3"), std::string::npos) << fit[1];
    EXPECT_EQ(read_json_object_file(output / "manifest.json")["status"], "interrupted");
}

// PLplot's drivers as installed, to copy from.
fs::path installed_drivers() {
    // dladdr finds the file of the shared library that holds c_plgver, and the drivers sit under
    // plplot followed by the version, then drivers, beside it.
    Dl_info library{};
    dladdr(reinterpret_cast<void*>(&c_plgver), &library);
    char version[80] = "";
    plgver(version);
    return fs::path(library.dli_fname).parent_path() / (std::string("plplot") + version) /
           "drivers";
}

// A machine without the Cairo devices, made by pointing PLplot at a drivers folder that lacks
// them: the tables are written, the message names the package, and nothing is read from the
// terminal (a menu answer waits on standard input and is still there afterwards).
class LabWithoutCairo : public LabProgram, public ::testing::WithParamInterface<const char*> {};

TEST_P(LabWithoutCairo, WritesTheTablesAndNamesThePackage) {
    const fs::path drivers = dir_ / "drivers";
    fs::create_directories(drivers);
    // With none the folder stays empty; with others it holds only PLplot's null and ps drivers.
    for (const std::string driver : {"null", "ps"})
        for (const char* extension : {".so", ".driver_info"})
            if (std::string(GetParam()) == "others")
                fs::copy_file(installed_drivers() / (driver + extension),
                              drivers / (driver + extension));
    // A pipe that holds 1 and a newline, closed for writing, becomes the child's standard input;
    // whatever is still unread afterwards shows whether the program read from it.
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    ASSERT_EQ(write(answer[1], "1\n", 2), 2);
    close(answer[1]);

    const fs::path output = dir_ / "out";
    std::vector<std::string> args = small_run(output);
    // The child inherits this variable from the test process, which unsets it right after so that
    // later tests see the installed drivers.
    setenv("PLPLOT_DRV_DIR", drivers.c_str(), 1);
    const int status = wait_status(start(args, dir_.path(), KELVARIUM_LAB_BINARY, answer[0]));
    unsetenv("PLPLOT_DRV_DIR");
    char unread[4] = {};
    // Both bytes are still there, so the program read nothing from standard input.
    EXPECT_EQ(::read(answer[0], unread, sizeof unread), 2);
    close(answer[0]);

    EXPECT_EQ(status, 1);
    EXPECT_NE(err().find("install the package plplot-driver-cairo"), std::string::npos) << err();
    // PLplot's device menu never appeared on standard output.
    EXPECT_EQ(out().find("Enter device"), std::string::npos) << out();
    for (const char* table : {"summary.csv", "timeseries.csv", "profiles.csv"})
        EXPECT_TRUE(fs::exists(output / table)) << table;
    // The tables are written, but no figure is.
    EXPECT_FALSE(fs::exists(output / "profiles.svg"));
}

INSTANTIATE_TEST_SUITE_P(Cases, LabWithoutCairo, ::testing::Values("none", "others"));

}  // namespace
}  // namespace kelvarium::lab
