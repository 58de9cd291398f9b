/*
 * Tests the path helpers. user_config_path_for is checked per platform against environment
 * variables, and resource_file against a temporary resource root. The resource root must not
 * depend on the working directory. user_documents_dir_for is checked against the desktop's
 * user-dirs file. ScopedEnv sets each variable for one test and restores it afterwards, so cases
 * do not see each other's environment.
 */
#include "shell/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Sets an environment variable for the life of the object.
class ScopedEnv {
  public:
    // The old value is saved before the change; a null value unsets the variable instead of
    // setting it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // A variable that existed gets its old value back, and one that did not exist is removed
    // again.
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* name_;
    std::optional<std::string> old_;
};

// An empty XDG_CONFIG_HOME counts as unset, so the path falls back to HOME/.config.
TEST(UserConfigPath, EmptyXdgConfigHomeFallsBackToDotConfig) {
    ScopedEnv home("HOME", "/home/student");
    ScopedEnv xdg("XDG_CONFIG_HOME", "");
    EXPECT_EQ(user_config_path_for(Platform::Other),
              fs::path("/home/student/.config/Kelvarium/config.json"));
}

TEST(UserConfigPath, XdgConfigHomeIsUsedWhenSet) {
    ScopedEnv xdg("XDG_CONFIG_HOME", "/srv/cfg");
    EXPECT_EQ(user_config_path_for(Platform::Other), fs::path("/srv/cfg/Kelvarium/config.json"));
}

// Without APPDATA, the Windows path is built as AppData/Roaming under HOME.
TEST(UserConfigPath, WindowsWithoutAppDataUsesRoamingUnderHome) {
    ScopedEnv home("HOME", "/home/student");
    ScopedEnv appdata("APPDATA", nullptr);
    EXPECT_EQ(user_config_path_for(Platform::Windows),
              fs::path("/home/student/AppData/Roaming/Kelvarium/config.json"));
}

TEST(UserConfigPath, WindowsUsesAppData) {
    ScopedEnv appdata("APPDATA", "/c/Users/s/AppData/Roaming");
    EXPECT_EQ(user_config_path_for(Platform::Windows),
              fs::path("/c/Users/s/AppData/Roaming/Kelvarium/config.json"));
}

// On macOS the path comes from HOME alone, and XDG_CONFIG_HOME is ignored.
TEST(UserConfigPath, MacOsIgnoresVariables) {
    ScopedEnv home("HOME", "/Users/student");
    ScopedEnv xdg("XDG_CONFIG_HOME", "/elsewhere");
    EXPECT_EQ(user_config_path_for(Platform::MacOS),
              fs::path("/Users/student/Library/Application Support/Kelvarium/config.json"));
}

class ResourceFileTest : public ::testing::Test {
  protected:
    // The root is overridden for each test and cleared afterwards, so other tests resolve against
    // the real resources.
    void SetUp() override { override_resource_root(root.path()); }
    void TearDown() override { override_resource_root(std::nullopt); }
    void touch(const fs::path& relative) {
        fs::create_directories((root.path() / relative).parent_path());
        // Creates the file with one byte of content at the given path under the temporary root.
        std::ofstream(root.path() / relative) << "x";
    }
    TempDir root{"res"};
};

TEST_F(ResourceFileTest, PlainFileIsReturnedUnchanged) {
    touch("config.json");
    EXPECT_EQ(resource_file("config.json"), root.path() / "config.json");
}

// A folder named like the file that holds a file of the same name resolves to the inner file, at
// any depth of the path.
TEST_F(ResourceFileTest, FolderWrappingAFileOfItsNameYieldsTheInnerFile) {
    touch("config.json/config.json");
    EXPECT_EQ(resource_file("config.json"), root.path() / "config.json" / "config.json");
    touch("_internal/images/logo.jpg/logo.jpg");
    EXPECT_EQ(resource_file("_internal/images/logo.jpg"),
              root.path() / "_internal/images/logo.jpg/logo.jpg");
}

// A folder without a same-named file inside is returned as it is.
TEST_F(ResourceFileTest, FolderWithoutSuchFileIsReturnedAsTheFolder) {
    fs::create_directories(root.path() / "config.json");
    EXPECT_EQ(resource_file("config.json"), root.path() / "config.json");
}

// A path that does not exist is still joined to the root and returned, without an error.
TEST_F(ResourceFileTest, MissingFileIsReturnedWithoutFailing) {
    EXPECT_EQ(resource_file("lang/none.json"), root.path() / "lang/none.json");
}

TEST(ResourceRoot, IsTheSameFromAnyWorkingDirectory) {
    const fs::path before = resource_file("config.json");
    const fs::path cwd = fs::current_path();
    TempDir elsewhere("cwd");
    fs::current_path(elsewhere.path());
    const fs::path after = resource_file("config.json");
    // The working directory is restored before the checks, so a failed expectation leaves it
    // unchanged.
    fs::current_path(cwd);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(before.is_absolute());
    EXPECT_TRUE(fs::exists(after));
}

// Saved data goes to the documents folder the desktop names in its user-dirs file, else to
// Documents in the home folder; the program keeps a folder of its own there.
TEST(UserDocumentsDir, TheDesktopsDocumentsFolderOrDocumentsInTheHome) {
    TempDir config;
    ScopedEnv home("HOME", "/home/student");
    ScopedEnv xdg("XDG_CONFIG_HOME", config.path().c_str());
    // Case by case: no file gives HOME/Documents; "$HOME/Dokumente" is expanded; an absolute path
    // is used as given; a relative path and an unquoted value both fall back to HOME/Documents.
    // The program's folder is appended in every case.
    struct Case {
        const char* file;  // nullptr: no user-dirs file
        const char* expected;
    };
    for (const Case& c :
         {Case{nullptr, "/home/student/Documents/Kelvarium"},
          Case{"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
               "/home/student/Dokumente/Kelvarium"},
          Case{"# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n",
               "/srv/docs/Kelvarium"},
          Case{"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", "/home/student/Documents/Kelvarium"},
          Case{"XDG_DOCUMENTS_DIR=$HOME/unquoted\n", "/home/student/Documents/Kelvarium"}}) {
        // The previous case's file is removed first; removing a missing file is not an error for
        // std::filesystem::remove.
        fs::remove(config.path() / "user-dirs.dirs");
        if (c.file)
            write_file_atomic(config.path() / "user-dirs.dirs", c.file);
        EXPECT_EQ(user_documents_dir_for(Platform::Other), fs::path(c.expected))
            << (c.file ? c.file : "(none)");
    }
}

// On Windows the documents folder is taken from USERPROFILE.
TEST(UserDocumentsDir, WindowsUsesDocumentsInTheProfile) {
    ScopedEnv profile("USERPROFILE", "/c/Users/Ivan");
    EXPECT_EQ(user_documents_dir_for(Platform::Windows),
              fs::path("/c/Users/Ivan/Documents/Kelvarium"));
}

}  // namespace
}  // namespace kelvarium
