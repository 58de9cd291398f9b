// The files the program writes survive the program being killed at any moment:
// a child rewrites the user's configuration and the tour state in a loop and
// is killed with SIGKILL at a random moment of a rewrite, again and again;
// every file it leaves behind is whole, valid JSON with either the old or the
// new content. The child tells the test through a pipe each time it has
// finished a whole round of writes, so the kill lands inside a later round on
// a fast machine and on a slow one alike.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/json.h"
#include "shell/config.h"
#include "shell/language.h"
#include "shell/onboarding_state.h"
#include "shell/paths.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The child: rewrites both files in a loop until it is killed, and writes one
// byte to `done` after each whole round.
[[noreturn]] void rewrite_forever(const fs::path& home, int done) {
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ConfigLoader::reset_instance();
    ConfigLoader& config = ConfigLoader::instance();
    const fs::path state = OnboardingState::default_path();
    for (;;) {
        config.set("language", "rus");
        config.set("language", "eng");
        write_file_atomic(state, dump_pretty(Json{{"menu_done", false}, {"demo_done", false}}));
        OnboardingState(state).mark_done("menu_done");
        OnboardingState(state).mark_done("demo_done");
        const char round = 1;
        if (::write(done, &round, 1) != 1)
            _exit(3);
    }
}

// Waits for the child's next "round finished" byte; false if none came within a minute
// (the child died or hangs).
bool await_round(int from) {
    pollfd ready{from, POLLIN, 0};
    char round = 0;
    return ::poll(&ready, 1, 60'000) == 1 && ::read(from, &round, 1) == 1;
}

// Kills and reaps the child if the test stops early, so no writer outlives it.
struct ChildGuard {
    pid_t pid;
    ~ChildGuard() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(CrashSafeWrites, FilesKilledInTheMiddleOfARewriteAreWholeAndOldOrNew) {
    TempDir home("home");
    const fs::path config = home / "Kelvarium/config.json";
    const fs::path state = home / "Kelvarium/onboarding_state.json";
    const Json shipped = read_json_object_file(resource_file("config.json"));
    std::mt19937 random(17);

    for (int round = 0; round < 150; ++round) {
        int pipe_ends[2];
        ASSERT_EQ(::pipe(pipe_ends), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipe_ends[0]);
            rewrite_forever(home.path(), pipe_ends[1]);
        }
        ::close(pipe_ends[1]);
        ChildGuard guard{pid};
        // Two whole rounds measure how long one takes here; the kill falls at a random
        // point of the round after them.
        ASSERT_TRUE(await_round(pipe_ends[0])) << "round " << round;
        const auto begin = std::chrono::steady_clock::now();
        ASSERT_TRUE(await_round(pipe_ends[0])) << "round " << round;
        const auto one_round = std::chrono::steady_clock::now() - begin;
        std::uniform_real_distribution<double> share(0.0, 1.0);
        std::this_thread::sleep_for(
            std::chrono::duration_cast<std::chrono::microseconds>(one_round * share(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        guard.pid = 0;
        ::close(pipe_ends[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself in round " << round;

        // Both files were written whole before, so both are there, whatever the kill met.
        ASSERT_TRUE(fs::exists(config)) << "round " << round;
        ASSERT_TRUE(fs::exists(state)) << "round " << round;
        {
            Json left;
            ASSERT_NO_THROW(left = read_json_object_file(config)) << "round " << round;
            ASSERT_TRUE(left["language"] == "rus" || left["language"] == "eng");
            Json expected = shipped;
            expected["language"] = left["language"];
            ASSERT_EQ(left, expected) << "round " << round;
        }
        {
            Json left;
            ASSERT_NO_THROW(left = read_json_object_file(state)) << "round " << round;
            ASSERT_EQ(left.size(), 2u) << left;
            ASSERT_TRUE(left["menu_done"].is_boolean() && left["demo_done"].is_boolean()) << left;
            ASSERT_FALSE(left["demo_done"] == true && left["menu_done"] == false) << left;
        }
    }
    // What the killed writers left half-written goes with the next write.
    write_file_atomic(config, read_text_file(config));
    write_file_atomic(state, read_text_file(state));
    EXPECT_EQ(testing::files_in(config.parent_path()),
              (std::vector<std::string>{"config.json", "onboarding_state.json"}));
}

}  // namespace
}  // namespace kelvarium
