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
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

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

TEST(UserConfigPath, MacOsIgnoresVariables) {
    ScopedEnv home("HOME", "/Users/student");
    ScopedEnv xdg("XDG_CONFIG_HOME", "/elsewhere");
    EXPECT_EQ(user_config_path_for(Platform::MacOS),
              fs::path("/Users/student/Library/Application Support/Kelvarium/config.json"));
}

class ResourceFileTest : public ::testing::Test {
  protected:
    void SetUp() override { override_resource_root(root.path()); }
    void TearDown() override { override_resource_root(std::nullopt); }
    void touch(const fs::path& relative) {
        fs::create_directories((root.path() / relative).parent_path());
        std::ofstream(root.path() / relative) << "x";
    }
    TempDir root{"res"};
};

TEST_F(ResourceFileTest, PlainFileIsReturnedUnchanged) {
    touch("config.json");
    EXPECT_EQ(resource_file("config.json"), root.path() / "config.json");
}

TEST_F(ResourceFileTest, FolderWrappingAFileOfItsNameYieldsTheInnerFile) {
    touch("config.json/config.json");
    EXPECT_EQ(resource_file("config.json"), root.path() / "config.json" / "config.json");
    touch("_internal/images/logo.jpg/logo.jpg");
    EXPECT_EQ(resource_file("_internal/images/logo.jpg"),
              root.path() / "_internal/images/logo.jpg/logo.jpg");
}

TEST_F(ResourceFileTest, FolderWithoutSuchFileIsReturnedAsTheFolder) {
    fs::create_directories(root.path() / "config.json");
    EXPECT_EQ(resource_file("config.json"), root.path() / "config.json");
}

TEST_F(ResourceFileTest, MissingFileIsReturnedWithoutFailing) {
    EXPECT_EQ(resource_file("lang/none.json"), root.path() / "lang/none.json");
}

TEST(ResourceRoot, IsTheSameFromAnyWorkingDirectory) {
    const fs::path before = resource_file("config.json");
    const fs::path cwd = fs::current_path();
    TempDir elsewhere("cwd");
    fs::current_path(elsewhere.path());
    const fs::path after = resource_file("config.json");
    fs::current_path(cwd);
    EXPECT_EQ(before, after);
    EXPECT_TRUE(before.is_absolute());
    EXPECT_TRUE(fs::exists(after));
}

}  // namespace
}  // namespace kelvarium
