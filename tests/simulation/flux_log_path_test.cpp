// Flux log paths that name no regular file: the log is switched off with one
// line on standard error, and the meter never waits on it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "simulation/gas_support.h"
#include "simulation/simulation.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::gas_of;
using ::testing::HasSubstr;
using testing::TempDir;

// Only the CSV log path differs from a default flux configuration, so each test varies nothing but
// where the meter is asked to write.
HeatFluxConfig log_to(const std::string& path) {
    HeatFluxConfig flux;
    flux.csv_path = path;
    return flux;
}

// Each search resumes one character past the last match, so every occurrence is counted; with "\n"
// this counts the lines written to standard error, e.g. "a\nb\n" gives 2.
int lines_in(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

TEST(FluxLogPath, ADeviceIsNotLoggedToAndSaidOnce) {
    ::testing::internal::CaptureStderr();
    // Five steps but a single line expected: the path is judged once and the log stays off for the
    // later steps.
    Simulation gas = gas_of(0.01, {{0.2, 0.5}}, {}, log_to("/dev/null"));
    for (int i = 0; i < 5; ++i)
        gas.next();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines_in(told, "\n"), 1) << told;
    EXPECT_THAT(told, HasSubstr("/dev/null"));
    EXPECT_THAT(told, HasSubstr("not a regular file"));
}

TEST(FluxLogPath, APipeWithAReaderGetsNothing) {
    TempDir dir("flux-pipe");
    const fs::path pipe = dir / "flux.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // With O_NONBLOCK the read end opens at once even though no writer exists yet, and the pipe
    // then has a reader for the steps to find.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::testing::internal::CaptureStderr();
    Simulation gas = gas_of(0.01, {{0.2, 0.5}}, {}, log_to(pipe.string()));
    gas.next();
    gas.next();
    const std::string told = ::testing::internal::GetCapturedStderr();
    char buffer[64];
    // A result of zero or below means no byte reached the pipe.
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
    ::close(reader);
    EXPECT_EQ(lines_in(told, "\n"), 1) << told;
    EXPECT_THAT(told, HasSubstr(pipe.string()));
}

// A pipe that nobody reads would hold a blocking writer for ever; the steps
// run in a child process so that such a fault shows as a failure, not a hang.
TEST(FluxLogPath, APipeWithoutAReaderNeverHoldsTheSteps) {
    TempDir dir("flux-pipe");
    const fs::path pipe = dir / "flux.csv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const pid_t child = fork();
    if (child == 0) {
        ::close(2);
        Simulation gas = gas_of(0.01, {{0.2, 0.5}}, {}, log_to(pipe.string()));
        for (int i = 0; i < 3; ++i)
            gas.next();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    pid_t done = 0;
    // 600 polls 50 ms apart give the child about 30 seconds before it is treated as held by the
    // pipe.
    for (int i = 0; i < 600 && done == 0; ++i) {
        done = waitpid(child, &status, WNOHANG);
        if (done == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the steps waited on the pipe";
    }
    // A crash or nonzero exit in the child fails here, not only a hang.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(FluxLogPath, APathWithANulCharacterIsNotCutShort) {
    TempDir dir("flux-nul");
    // Code that stops at the NUL would see only the name "flux"; an empty directory afterwards
    // shows no file was created under that shortened name.
    const std::string path = (dir / "flux").string() + std::string(1, '\0') + ".csv";
    ::testing::internal::CaptureStderr();
    Simulation gas = gas_of(0.01, {{0.2, 0.5}}, {}, log_to(path));
    gas.next();
    gas.next();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_EQ(lines_in(told, "\n"), 1) << told;
    EXPECT_THAT(told, HasSubstr("NUL"));
}

TEST(FluxLogPath, ARegularFileStillGetsItsRows) {
    TempDir dir("flux-regular");
    ::testing::internal::CaptureStderr();
    Simulation gas = gas_of(0.01, {{0.2, 0.5}}, {}, log_to((dir / "flux.csv").string()));
    gas.next();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // One step writes the header and exactly one row, so the file size must equal those two lines
    // byte for byte.
    EXPECT_EQ(fs::file_size(dir / "flux.csv"),
              std::string("time,heat_flux,cumulative_heat\n0.000600000,0,0\n").size());
}

}  // namespace
}  // namespace kelvarium
