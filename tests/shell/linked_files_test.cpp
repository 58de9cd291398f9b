// Users who keep their settings in a folder of their own link them into the
// program's configuration folder; the program's writes reach the linked files.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/json.h"
#include "shell/language.h"
#include "support/app_fixture.h"

namespace kelvarium::testing {
namespace {

namespace fs = std::filesystem;

// The real files live in dotfiles, and symbolic links to them sit in the program's configuration
// folder. The configuration is a copy of the shipped one, and the state file starts with both
// flags false.
class LinkedFilesTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        fs::create_directories(dotfiles.path());
        fs::create_directories(user_config_file().parent_path());
        write_file_atomic(dotfiles / "config.json",
                          read_text_file(executable_directory() / "resources" / "config.json"));
        write_file_atomic(dotfiles / "onboarding_state.json",
                          R"({"menu_done": false, "demo_done": false})");
        fs::create_symlink(dotfiles / "config.json", user_config_file());
        fs::create_symlink(dotfiles / "onboarding_state.json", state_link());
    }
    // The state link lies in the same folder as the configuration link.
    fs::path state_link() const {
        return user_config_file().parent_path() / "onboarding_state.json";
    }
    // A write that replaced the link with a regular file, or left a temporary file whose name
    // contains ".tmp" in either folder, fails here.
    static void expect_still_linked(const fs::path& link, const fs::path& target) {
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(fs::read_symlink(link), target);
        for (const fs::path& folder : {link.parent_path(), target.parent_path()}) {
            for (const std::string& name : files_in(folder))
                EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << name;
        }
    }

    TempDir dotfiles{"dotfiles"};
};

TEST_F(LinkedFilesTest, ALanguageSwitchIsWrittenIntoTheLinkedConfiguration) {
    App& a = make_app();
    // Picks whichever language is not current, so the switch must change the linked file.
    const std::string other = Language::instance().lang() == "rus" ? "eng" : "rus";
    a.set_language(other);
    expect_still_linked(user_config_file(), dotfiles / "config.json");
    EXPECT_EQ(read_json_file(dotfiles / "config.json")["language"], other);
}

// The linked state file must receive the change while the link itself stays in place.
TEST_F(LinkedFilesTest, AFinishedTourIsWrittenIntoTheLinkedStateFile) {
    App& a = make_app();
    a.mark_onboarding_done("menu_done");
    expect_still_linked(state_link(), dotfiles / "onboarding_state.json");
    EXPECT_EQ(read_json_file(dotfiles / "onboarding_state.json")["menu_done"], true);
}

}  // namespace
}  // namespace kelvarium::testing
