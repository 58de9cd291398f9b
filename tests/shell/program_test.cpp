// The program as a user starts it: a separate process, headless.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Starts the program with its own configuration folder and waits for it to end by itself. When
// `started` is given, the program is asked to end with SIGTERM once that file exists (by then
// the window system, which turns SIGTERM into a quit request, is up). One still running two
// minutes after it began is killed: a hang, not a slow machine.
ProgramRun run_program(const fs::path& config_home, const std::optional<fs::path>& started) {
    using namespace std::chrono_literals;
    TempDir io("io");
    const fs::path out = io / "out", err = io / "err";
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        execl(KELVARIUM_BINARY, KELVARIUM_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    bool asked = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        if (started && !asked && fs::exists(*started)) {
            kill(pid, SIGTERM);
            asked = true;
        }
        std::this_thread::sleep_for(20ms);
    }
    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = read_text_file(out);
    run.err = read_text_file(err);
    return run;
}

TEST(Program, EndsWithStatusZeroOnSigtermAndPrintsNothing) {
    TempDir home("home");
    const ProgramRun run = run_program(home.path(), home / "Kelvarium/config.json");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::exists(home / "Kelvarium/config.json"));
}

TEST(Program, MalformedUserConfigurationStopsWithStatusOneAndNamesTheFile) {
    TempDir home("home");
    fs::create_directories(home / "Kelvarium");
    write_file_atomic(home / "Kelvarium/config.json", "{\"FPS\": 60,,}");
    const ProgramRun run = run_program(home.path(), std::nullopt);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find((home / "Kelvarium/config.json").string()), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("not valid JSON"), std::string::npos) << run.err;
    EXPECT_EQ(read_text_file(home / "Kelvarium/config.json"), "{\"FPS\": 60,,}");
}

TEST(Program, MissingRequiredKeyStopsWithStatusOneAndNamesTheKey) {
    TempDir home("home");
    fs::create_directories(home / "Kelvarium");
    write_file_atomic(home / "Kelvarium/config.json",
                      R"({"language": "eng", "language_files": {"eng": "lang/eng.json"}})");
    const ProgramRun run = run_program(home.path(), std::nullopt);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\"FPS\""), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kelvarium
