/*
 * Checks the application object end to end through the shared fixture: the window's start size and
 * first appearance, resizing with a 1024x640 minimum, window and quit events reaching the loop,
 * and a screen switch made by a click. It also checks that the first start copies the shipped
 * configuration into the user folder. Broken configurations and language files must stop the start
 * with a DataFileError whose message names both the file and the problem.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "screens/demo_screen.h"
#include "screens/menu_screen.h"
#include "support/app_fixture.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::AppTest;

// The minimum is applied only on resizes; the size given at start is kept as is.
TEST_F(AppTest, StartsAtTheGivenSizeEvenBelowTheMinimum) {
    App& a = make_app({800, 600});
    EXPECT_EQ(a.window_size, (Size{800, 600}));
    EXPECT_EQ(a.screen->w, 800);
    EXPECT_EQ(a.screen->h, 600);
    EXPECT_EQ(a.active_screen, a.menu_screen.get());
}

// The window never shows empty: it appears with the first frame, not while the screens are
// being built.
TEST_F(AppTest, TheWindowAppearsWithTheFirstFrame) {
    App& a = make_app({1024, 640});
    EXPECT_FALSE(a.window_visible());
    ASSERT_TRUE(a.run_frame());
    EXPECT_TRUE(a.window_visible());
}

// Each side is clamped separately: 800x600 becomes 1024x640, and every screen is pointed at the
// new surface.
TEST_F(AppTest, ResizeIsClampedToTheMinimumWindow) {
    App& a = make_app({1600, 900});
    a.handle_resize({800, 600});
    EXPECT_EQ(a.window_size, (Size{1024, 640}));
    EXPECT_EQ(a.screen->w, 1024);
    EXPECT_EQ(a.screen->h, 640);
    for (ResponsiveScreen* s : a.screens())
        EXPECT_EQ(s->screen, a.screen);
}

// 1000x640 clamps to the same 1024x640 as before, so the surface pointer must stay the one made by
// the first resize.
TEST_F(AppTest, ASecondResizeToTheSameEffectiveSizeRecreatesNothing) {
    App& a = make_app({1600, 900});
    a.handle_resize({800, 600});
    SDL_Surface* surface = a.screen;
    a.handle_resize({1000, 640});
    EXPECT_EQ(a.screen, surface);
    EXPECT_EQ(a.window_size, (Size{1024, 640}));
}

// data1 and data2 carry width and height; only the 500 height is below the minimum, so 1280x500
// becomes 1280x640.
TEST_F(AppTest, WindowResizeEventReachesTheApplication) {
    App& a = make_app({1600, 900});
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_RESIZED;
    event.window.data1 = 1280;
    event.window.data2 = 500;
    SDL_PushEvent(&event);
    ASSERT_TRUE(frame());
    EXPECT_EQ(a.window_size, (Size{1280, 640}));
}

// Quitting must not rewrite the configuration, which the byte-for-byte comparison shows.
TEST_F(AppTest, QuitRequestEndsTheLoopWithStatusZeroAndWritesNothing) {
    App& a = make_app();
    const std::string before = read_text_file(user_config_file());
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    EXPECT_EQ(a.run(), 0);
    EXPECT_EQ(read_text_file(user_config_file()), before);
}

// The screen change must be visible after a single frame: the click is handled and the demo screen
// becomes active in that frame.
TEST_F(AppTest, AScreenSwitchedDuringEventsDrawsTheSameFrame) {
    App& a = make_app({1024, 640});
    a.onboarding_menu_done = true;
    // The menu's first button opens the demo screen.
    const IntRect demo_button = a.menu_screen->buttons.front().rect;
    push_click(demo_button.x + 10, demo_button.y + 10);
    ASSERT_TRUE(frame());
    EXPECT_EQ(a.active_screen, a.demo_screen.get());
}

// The user's copy must be byte-identical to the shipped resources/config.json.
TEST_F(AppTest, FirstStartCopiesTheConfigurationIntoTheUserFolder) {
    make_app();
    EXPECT_TRUE(fs::exists(user_config_file()));
    EXPECT_EQ(read_text_file(user_config_file()),
              read_text_file(executable_directory() / "resources" / "config.json"));
}

// `edit` changes the resource configuration before the start; `expected` must appear in the error
// text.
struct BrokenConfigCase {
    const char* name;
    std::function<void(Json&)> edit;
    const char* expected;  // part of the message
};

class BrokenConfigTest : public AppTest, public ::testing::WithParamInterface<BrokenConfigCase> {};

// The message must hold both the expected text and the path the error reports through file().
TEST_P(BrokenConfigTest, StopsWithAMessageNamingTheFileAndTheProblem) {
    use_resource_copy(GetParam().edit);
    try {
        make_app();
        ADD_FAILURE() << "the application started";
    } catch (const DataFileError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
        EXPECT_NE(message.find(e.file().string()), std::string::npos) << message;
    }
}

// The FPS cases probe both sides of the accepted range: zero, 0.01, 1e-9 and negative values are
// refused, and so is 1000.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenConfigTest,
    ::testing::Values(
        BrokenConfigCase{"NoFps", [](Json& c) { c.erase("FPS"); }, "\"FPS\""},
        BrokenConfigCase{"FpsNotNumber", [](Json& c) { c["FPS"] = "fast"; }, "\"FPS\""},
        BrokenConfigCase{"FpsZero", [](Json& c) { c["FPS"] = 0; }, "\"FPS\" must be"},
        BrokenConfigCase{"FpsOneFrameInAMinute", [](Json& c) { c["FPS"] = 0.01; },
                         "\"FPS\" must be"},
        BrokenConfigCase{"FpsOneFrameInYears", [](Json& c) { c["FPS"] = 1e-9; }, "\"FPS\" must be"},
        BrokenConfigCase{"FpsNegative", [](Json& c) { c["FPS"] = -60; }, "\"FPS\" must be"},
        BrokenConfigCase{"FpsAboveAThousand", [](Json& c) { c["FPS"] = 1000.5; },
                         "\"FPS\" must be"},
        BrokenConfigCase{"NoLanguage", [](Json& c) { c.erase("language"); }, "\"language\""},
        BrokenConfigCase{"NoLanguageFiles", [](Json& c) { c.erase("language_files"); },
                         "\"language_files\""},
        BrokenConfigCase{"CodeWithoutFile", [](Json& c) { c["language"] = "deu"; },
                         "\"deu\" has no file"},
        BrokenConfigCase{"FileMissing",
                         [](Json& c) { c["language_files"]["eng"] = "lang/missing.json"; },
                         "cannot be read"},
        BrokenConfigCase{"NotAnObject",
                         [](Json& c) {
                             // Replaces the whole configuration with an array, so no member lookup
                             // can succeed.
                             c = Json::array({1, 2});
                         },
                         "not a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

// The broken text is written into the resource copy, yet the error names the user's configuration
// file, the copy the first start makes of it.
TEST_F(AppTest, MalformedConfigurationIsNamed) {
    const fs::path root = use_resource_copy();
    write_file_atomic(root / "config.json", "{\"FPS\": 60, \"language\": ");
    try {
        make_app();
        ADD_FAILURE() << "the application started";
    } catch (const DataFileError& e) {
        EXPECT_EQ(e.file(), user_config_file());
        EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos);
    }
}

// A bad language file is reported under its own path in the resource copy, not under the
// configuration that names it.
TEST_F(AppTest, MalformedLanguageFileIsNamed) {
    const fs::path root = use_resource_copy();
    write_file_atomic(root / "lang" / "eng.json", "[\"not\", \"an object\"]");
    try {
        make_app();
        ADD_FAILURE() << "the application started";
    } catch (const DataFileError& e) {
        EXPECT_EQ(e.file(), root / "lang" / "eng.json");
    }
}

}  // namespace
}  // namespace kelvarium

namespace kelvarium {
namespace {

using testing::AppTest;

// Three frames must not shrink or otherwise change a size given at start.
TEST_F(AppTest, AGivenSizeIsKeptThroughTheFirstFrames) {
    App& a = make_app({1600, 900});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(frame());
    EXPECT_EQ(a.window_size, (Size{1600, 900}));
    EXPECT_EQ(a.screen->w, 1600);
}

}  // namespace
}  // namespace kelvarium
