// Shared set-up for tests that build the application: a fresh configuration
// folder per test, the shipped resources (or an edited copy of them), and no
// shared instance left over from an earlier test in the same process.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "platform/files.h"
#include "platform/json.h"
#include "shell/config.h"
#include "shell/paths.h"
#include "support/temp_dir.h"

namespace kelvarium::testing {

// Drops every shared instance so that the next request builds it anew.
void reset_shared_state();

class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the application for a window of `size`.
    App& make_app(Size size = {1600, 900});
    // Copies the shipped resources into a temporary folder, lets `edit`
    // change its config.json, and makes that folder the resource root.
    std::filesystem::path use_resource_copy(const std::function<void(Json&)>& edit = {});
    std::filesystem::path user_config_file() const { return user_config_path(); }
    // Runs one frame, drawn whether or not anything changed; false when the
    // program ended.
    bool frame();
    void push_key(SDL_Keycode key);
    void push_click(int x, int y, int button = SDL_BUTTON_LEFT);

    std::unique_ptr<TempDir> config_home;
    std::unique_ptr<TempDir> resources;
    std::unique_ptr<App> app;
};

}  // namespace kelvarium::testing
