// The lab's output folder as others may have left it and as a machine may fail under it: links
// placed in it, a '%' in its name, a disk that fills up, and Ctrl-C pressed twice. The lab
// writes only inside its folder, never leaves part of a file under a file's name, and its
// manifest always says how the command ended.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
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
using testing::wait_status;

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::vector<std::string> SHORT_RUN{"run", "--particles", "20", "--time",
                                         "0.5", "--warmup",    "0",  "-q"};

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Whether the bytes are a whole file of the kind its name says, as far as its end shows.
bool complete(const fs::path& file) {
    const std::string bytes = read(file);
    const std::string extension = file.extension().string();
    if (extension == ".svg")
        return bytes.find("</svg>") != std::string::npos;
    if (extension == ".png")
        return bytes.size() > 12 && bytes.substr(bytes.size() - 8, 4) == "IEND";
    if (extension == ".json")
        return Json::accept(bytes);
    return !bytes.empty() && bytes.back() == '\n';
}

class LabOutput : public ::testing::Test {
  protected:
    int run(const std::vector<std::string>& args) {
        return wait_status(
            testing::start_program(KELVARIUM_LAB_BINARY, args, dir_ / "stdout", dir_ / "stderr"));
    }
    std::string err() const { return read(dir_ / "stderr"); }
    Json manifest(const fs::path& folder) const {
        return read_json_object_file(folder / "manifest.json");
    }
    // Every file in the folder whole, and nothing half-written left beside them.
    void expect_only_whole_files(const fs::path& folder) const {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
            EXPECT_EQ(name.find(".drawing"), std::string::npos) << name;
            if (entry.is_regular_file()) {
                EXPECT_TRUE(complete(entry.path())) << name << " is not whole";
            }
        }
    }
    TempDir dir_{"lab-output"};
};

// ---- Links ----------------------------------------------------------------------------------

struct LinkedOutput {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> linked;  // names in the output folder made links to a file outside
    std::string dangling;             // one made a link to a name outside that does not exist
};

void PrintTo(const LinkedOutput& c, std::ostream* os) {
    *os << c.name;
}

class LabOutputLinks : public LabOutput, public ::testing::WithParamInterface<LinkedOutput> {};

// Someone (or a stale link of the user's own) has put links in the output folder, to a file
// outside it and to a name outside it that does not exist yet: the command replaces the links
// by its own files and touches nothing outside. An unreadable manifest.json (here: a link to
// a text) is replaced the same way.
TEST_P(LabOutputLinks, AreReplacedAndNeverWrittenThrough) {
    const fs::path out = dir_ / "out";
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directories(out);
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere / "precious.txt") << "precious\n";
    for (const std::string& name : GetParam().linked)
        fs::create_symlink("../elsewhere/precious.txt", out / name);
    fs::create_symlink("../elsewhere/new.txt", out / GetParam().dangling);

    ASSERT_EQ(run(with(GetParam().args, {"-o", out.string()})), 0) << err();
    EXPECT_EQ(read(elsewhere / "precious.txt"), "precious\n");
    EXPECT_FALSE(fs::exists(elsewhere / "new.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
    const Json record = manifest(out);
    EXPECT_EQ(record["status"], "complete");
    for (const Json& file : record["files"]) {
        const fs::path written = out / file.get<std::string>();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written))) << written;
        EXPECT_TRUE(complete(written)) << written;
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / "manifest.json")));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LabOutputLinks,
    ::testing::Values(
        LinkedOutput{"Run",
                     SHORT_RUN,
                     {"summary.csv", "profiles.csv", "manifest.json", ".kelvarium-lab-probe",
                      ".profiles.svg.drawing", ".flux.png.drawing"},
                     "flux.svg"},
        LinkedOutput{"Shard",
                     {"sweep", "--vary", "T_left", "--values", "500,900", "--particles", "20",
                      "--time", "0.5", "--warmup", "0", "--blocks", "2", "-q", "--shard", "0/2"},
                     {"sweep_shard.json", "manifest.json", ".kelvarium-lab-probe"},
                     "sweep.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

// PLplot reads a '%' in a file name as a pattern of its own; the lab's figures land in the
// folder named, whatever its name holds.
TEST_F(LabOutput, APercentInTheFolderNameChangesNoFileWritten) {
    const fs::path out = dir_ / "100%n%d%s";
    ASSERT_EQ(run(with(SHORT_RUN, {"-o", out.string()})), 0) << err();
    EXPECT_EQ(manifest(out)["files"].size(), 7u);
    for (const char* figure : {"profiles.svg", "profiles.png", "flux.svg", "flux.png"})
        EXPECT_TRUE(complete(out / figure)) << figure;
    expect_only_whole_files(out);
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "stdout" || name == "stderr" || entry.path() == out) << name;
    }
}

// ---- A full disk ----------------------------------------------------------------------------

// The program run with no file allowed to grow past `max_file_bytes`: to the program, the
// disk is full once a file reaches that size (writes fail with EFBIG; the signal that would
// otherwise end it is ignored, as a shell's `ulimit -f` user sets up).
pid_t start_with_file_size_limit(const std::vector<std::string>& args, const fs::path& logs,
                                 rlim_t max_file_bytes) {
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{max_file_bytes, max_file_bytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(126);
        const int out = open((logs / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((logs / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(KELVARIUM_LAB_BINARY)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KELVARIUM_LAB_BINARY, argv.data());
        _exit(127);
    }
    return pid;
}

struct FullDisk {
    const char* name;
    std::vector<std::string> args;
    rlim_t max_file_bytes;
    const char* refused;  // the file that cannot be written whole
};

void PrintTo(const FullDisk& c, std::ostream* os) {
    *os << c.name;
}

class LabOnAFullDisk : public LabOutput, public ::testing::WithParamInterface<FullDisk> {};

// The command fails (exit 1) and says so: the manifest ends "failed" with the reason, naming
// the file, and lists only files that were written whole; no file under its final name is
// part of one.
TEST_P(LabOnAFullDisk, FailsWithARecordAndNoPartFile) {
    const fs::path out = dir_ / "out";
    const pid_t pid = start_with_file_size_limit(with(GetParam().args, {"-o", out.string()}),
                                                 dir_.path(), GetParam().max_file_bytes);
    ASSERT_EQ(wait_status(pid), 1) << err();
    EXPECT_NE(err().find(GetParam().refused), std::string::npos) << err();
    const Json record = manifest(out);
    EXPECT_EQ(record["status"], "failed");
    ASSERT_TRUE(record.contains("error"));
    EXPECT_NE(record["error"].get<std::string>().find(GetParam().refused), std::string::npos)
        << record["error"];
    EXPECT_FALSE(fs::exists(out / GetParam().refused));
    for (const Json& file : record["files"])
        EXPECT_TRUE(complete(out / file.get<std::string>())) << file;
    expect_only_whole_files(out);
}

INSTANTIATE_TEST_SUITE_P(Files, LabOnAFullDisk,
                         ::testing::Values(FullDisk{"Table",
                                                    {"run", "--particles", "20", "--time", "0.1",
                                                     "--sample-interval", "0.001", "--blocks", "2",
                                                     "--warmup", "0", "-q"},
                                                    4 << 10,
                                                    "timeseries.csv"},
                                           FullDisk{"Figure", SHORT_RUN, 16 << 10, "profiles.svg"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Ctrl-C ---------------------------------------------------------------------------------

// A second Ctrl-C ends the program at once, before the run has wound down: the manifest still
// says the command was interrupted, not that it is running.
TEST_F(LabOutput, TwoCtrlCsInARowLeaveTheRecordInterrupted) {
    const fs::path out = dir_ / "out";
    // A large gas: each step takes a while.
    const pid_t pid =
        testing::start_program(KELVARIUM_LAB_BINARY,
                               {"run", "--particles", "5000", "--box-width", "10", "--time",
                                "10000", "--warmup", "0", "-q", "-o", out.string()},
                               dir_ / "stdout", dir_ / "stderr");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (!fs::exists(out / "manifest.json") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(pid, SIGINT);
    EXPECT_EQ(wait_status(pid), 130) << err();
    EXPECT_EQ(manifest(out)["status"], "interrupted");
    expect_only_whole_files(out);
}

}  // namespace
}  // namespace kelvarium::lab
