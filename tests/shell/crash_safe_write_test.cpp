// The files the program writes survive the program being killed at any moment:
// a child rewrites the user's configuration and the tour state as fast as it
// can and is killed with SIGKILL at a random moment, again and again; every
// file it leaves behind is whole, valid JSON with either the old or the new
// content.
#include <gtest/gtest.h>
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

// The child: rewrites both files in a loop until it is killed.
[[noreturn]] void rewrite_forever(const fs::path& home) {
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
    }
}

TEST(CrashSafeWrites, FilesKilledInTheMiddleOfARewriteAreWholeAndOldOrNew) {
    TempDir home("home");
    const fs::path config = home / "Kelvarium/config.json";
    const fs::path state = home / "Kelvarium/onboarding_state.json";
    const Json shipped = read_json_object_file(resource_file("config.json"));
    std::mt19937 random(17);
    // Each write waits for the disk twice (the file, then its folder), a few
    // milliseconds each: the kills must reach the child's later writes too.
    std::uniform_int_distribution<int> delay_us(500, 60000);

    int config_seen = 0, state_seen = 0;
    for (int round = 0; round < 150; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            rewrite_forever(home.path());
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself in round " << round;

        if (fs::exists(config)) {
            ++config_seen;
            Json left;
            ASSERT_NO_THROW(left = read_json_object_file(config)) << "round " << round;
            ASSERT_TRUE(left["language"] == "rus" || left["language"] == "eng");
            Json expected = shipped;
            expected["language"] = left["language"];
            ASSERT_EQ(left, expected) << "round " << round;
        }
        if (fs::exists(state)) {
            ++state_seen;
            Json left;
            ASSERT_NO_THROW(left = read_json_object_file(state)) << "round " << round;
            ASSERT_EQ(left.size(), 2u) << left;
            ASSERT_TRUE(left["menu_done"].is_boolean() && left["demo_done"].is_boolean()) << left;
            ASSERT_FALSE(left["demo_done"] == true && left["menu_done"] == false) << left;
        }
    }
    // The kills met the child while it was writing, not only before its first write.
    EXPECT_GT(config_seen, 100);
    EXPECT_GT(state_seen, 100);
    // What the killed writers left half-written goes with the next write.
    write_file_atomic(config, read_text_file(config));
    write_file_atomic(state, read_text_file(state));
    EXPECT_EQ(testing::files_in(config.parent_path()),
              (std::vector<std::string>{"config.json", "onboarding_state.json"}));
}

}  // namespace
}  // namespace kelvarium
