// Test entry point: every test process runs headless and with a
// configuration folder of its own, never the user's real one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static kelvarium::testing::TempDir config_home("xdg");
    setenv("XDG_CONFIG_HOME", config_home.path().c_str(), 1);
#ifdef _WIN32
    setenv("APPDATA", config_home.path().c_str(), 1);  // the configuration folder on Windows
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
