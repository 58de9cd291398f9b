/*
 * Tests OnboardingState, which keeps the menu_done and demo_done flags in a JSON file. The
 * constructor creates the parent folder but not the file. mark_done writes a fixed two-member form
 * and returns whether anything changed. Loading reads each flag by the truth of its JSON member,
 * and an unwritable location still keeps the flag for the run. The App tests check that App copies
 * the flags into onboarding_menu_done and onboarding_demo_done and changes them only when the
 * state reports a change.
 */
#include "shell/onboarding_state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"

namespace kelvarium::testing {
namespace {

namespace fs = std::filesystem;

// The file sits in a nested folder, so the constructor has to create that folder itself.
class OnboardingStateTest : public ::testing::Test {
  protected:
    fs::path file() const { return dir / "nested" / "onboarding_state.json"; }
    void write(const std::string& text) const { write_file_atomic(file(), text); }
    std::string read() const { return read_text_file(file()); }

    TempDir dir{"onboarding"};
};

TEST_F(OnboardingStateTest, FirstRunCreatesTheFolderAndWritesTheExactFileForm) {
    OnboardingState state(file());
    EXPECT_TRUE(fs::is_directory(file().parent_path()));
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_FALSE(state.menu_done());
    EXPECT_FALSE(state.demo_done());

    EXPECT_TRUE(state.mark_done("menu_done"));
    EXPECT_TRUE(state.menu_done());
    EXPECT_TRUE(state.is_done("menu_done"));
    // The exact form has two-space indentation, menu_done before demo_done and no trailing
    // newline.
    EXPECT_EQ(read(), "{\n  \"menu_done\": true,\n  \"demo_done\": false\n}");
    // Only the state file is in the folder, so no temporary file is left behind.
    EXPECT_EQ(files_in(file().parent_path()), std::vector<std::string>{"onboarding_state.json"});
}

TEST_F(OnboardingStateTest, ANewFileIsReadableByItsOwnerOnly) {
    // With umask 022 a plain create would give 0644; the test expects 0600.
    const mode_t old_mask = ::umask(022);
    OnboardingState state(file());
    state.mark_done("menu_done");
    ::umask(old_mask);
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Overwriting the file between the calls shows that the second mark neither rereads nor rewrites
// it; it returns false from the flag held in memory.
TEST_F(OnboardingStateTest, MarkingTwiceWritesOnce) {
    OnboardingState state(file());
    EXPECT_TRUE(state.mark_done("demo_done"));
    write("left alone");
    EXPECT_FALSE(state.mark_done("demo_done"));
    EXPECT_EQ(read(), "left alone");
}

// Only the two known keys are accepted; an unknown key and the empty key return false and create
// no file.
TEST_F(OnboardingStateTest, OtherKeysAreRefusedAndNothingIsWritten) {
    OnboardingState state(file());
    EXPECT_FALSE(state.mark_done("tutorial_done"));
    EXPECT_FALSE(state.mark_done(""));
    EXPECT_FALSE(state.is_done("tutorial_done"));
    EXPECT_FALSE(fs::exists(file()));
}

// Unknown members and the file's member order are dropped; the rewrite has only the two flags,
// menu_done first.
TEST_F(OnboardingStateTest, ExtraMembersAreDroppedOnTheNextWrite) {
    write(R"({"extra": [1, 2], "demo_done": true, "menu_done": false, "note": "x"})");
    OnboardingState state(file());
    EXPECT_TRUE(state.demo_done());
    EXPECT_TRUE(state.mark_done("menu_done"));
    EXPECT_EQ(read(), "{\n  \"menu_done\": true,\n  \"demo_done\": true\n}");
}

// The parent is a regular file, so neither the folder nor the file can be made, yet mark_done
// returns true and the flag reads as set.
TEST_F(OnboardingStateTest, AnUnwritableLocationIsRememberedForThisRunOnly) {
    // A plain file where the folder should be: nothing can be created there.
    write_file_atomic(dir / "blocked", "");
    OnboardingState state(dir / "blocked" / "onboarding_state.json");
    EXPECT_TRUE(state.mark_done("menu_done"));
    EXPECT_TRUE(state.menu_done());
}

// The variable is set back after the test; when it was unset before, it is set to the empty
// string.
TEST(OnboardingStateDefaultPath, LiesBesideTheUserConfiguration) {
    TempDir home("xdg");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string restore = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    OnboardingState state;
    EXPECT_EQ(state.path(), home.path() / "Kelvarium" / "onboarding_state.json");
    EXPECT_TRUE(fs::is_directory(home.path() / "Kelvarium"));
    setenv("XDG_CONFIG_HOME", restore.c_str(), 1);
}

struct LoadCase {
    const char* content;
    bool menu_done;
    bool demo_done;
    // Names the case in failure output, and shows empty content as "(empty file)".
    friend void PrintTo(const LoadCase& c, std::ostream* os) {
        *os << (*c.content ? c.content : "(empty file)");
    }
};

class OnboardingStateLoadTest : public OnboardingStateTest,
                                public ::testing::WithParamInterface<LoadCase> {};

// Truth rules traced by the cases: 1 and 0.5 are true and 0 is false, "yes" is true and "" is
// false, [0] is true and [] is false, {} is false, and null is false. Keys are case-sensitive, and
// a non-object, broken or empty file leaves both flags false.
TEST_P(OnboardingStateLoadTest, ReadsEachFlagByTheTruthOfItsMember) {
    write(GetParam().content);
    const OnboardingState state(file());
    EXPECT_EQ(state.menu_done(), GetParam().menu_done);
    EXPECT_EQ(state.demo_done(), GetParam().demo_done);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnboardingStateLoadTest,
    ::testing::Values(LoadCase{R"({"menu_done": true, "demo_done": false})", true, false},
                      LoadCase{R"({"menu_done": 1})", true, false},
                      LoadCase{R"({"menu_done": 0, "demo_done": 0.5})", false, true},
                      LoadCase{R"({"menu_done": "yes", "demo_done": ""})", true, false},
                      LoadCase{R"({"menu_done": [0], "demo_done": []})", true, false},
                      LoadCase{R"({"menu_done": {}, "demo_done": {"a": 1}})", false, true},
                      LoadCase{R"({"menu_done": null, "demo_done": true})", false, true},
                      LoadCase{R"({"MENU_DONE": true})", false, false},
                      LoadCase{R"([true, true])", false, false},
                      LoadCase{R"({"menu_done": tru)", false, false}, LoadCase{"", false, false}));

class AppOnboardingTest : public AppTest {};

// The file has only demo_done, so the absent menu_done reads as false.
TEST_F(AppOnboardingTest, StartUpCopiesTheFlagsFromTheFile) {
    write_file_atomic(OnboardingState::default_path(), R"({"demo_done": true})");
    make_app({1024, 640});
    EXPECT_FALSE(app->onboarding_menu_done);
    EXPECT_TRUE(app->onboarding_demo_done);
}

TEST_F(AppOnboardingTest, MarkingATourChangesTheStateAndTheFlagOnce) {
    make_app({1024, 640});
    app->mark_onboarding_done("menu_done");
    EXPECT_TRUE(app->onboarding_menu_done);
    EXPECT_FALSE(app->onboarding_demo_done);
    EXPECT_EQ(read_text_file(OnboardingState::default_path()),
              "{\n  \"menu_done\": true,\n  \"demo_done\": false\n}");

    // The state reports no change the second time, so the flag is left alone.
    app->onboarding_menu_done = false;
    app->mark_onboarding_done("menu_done");
    EXPECT_FALSE(app->onboarding_menu_done);
}

TEST_F(AppOnboardingTest, MarkingAnyOtherKeyChangesNothing) {
    make_app({1024, 640});
    app->mark_onboarding_done("tutorial_done");
    EXPECT_FALSE(app->onboarding_menu_done);
    EXPECT_FALSE(app->onboarding_demo_done);
    // An unknown key also leaves the default state file unwritten.
    EXPECT_FALSE(std::filesystem::exists(OnboardingState::default_path()));
}

}  // namespace
}  // namespace kelvarium::testing
