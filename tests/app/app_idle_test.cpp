// A screen at rest is not drawn again: frames with no input, no new size or
// language and no switch of screens leave the canvas as it was, and the
// first input draws at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/painter.h"
#include "screens/authors_screen.h"
#include "screens/demo_screen.h"
#include "screens/menu_screen.h"
#include "screens/screen_test_support.h"
#include "screens/theory_screen.h"
#include "screens/tutorial_screen.h"
#include "support/app_fixture.h"

namespace kelvarium::testing {
namespace {

constexpr Color MARK{1, 254, 3};

class IdleFrameTest : public AppTest {
  protected:
    // A pixel that no screen draws: it stays until the frame is drawn again.
    void mark() { Painter(app->screen).fill_rect({0, 0, 1, 1}, MARK); }
    bool marked() { return colors_near(surface_pixel(app->screen, 0, 0), MARK, 0); }
};

struct ScreenCase {
    std::string name;
    std::function<ResponsiveScreen*(App&)> screen;
};

class RestingScreenTest : public IdleFrameTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(RestingScreenTest, IsDrawnOnlyAfterInput) {
    make_app({1024, 640});
    app->onboarding_menu_done = true;
    app->onboarding_demo_done = true;
    app->active_screen = GetParam().screen(*app);
    // The window appears with the first frame; the window system's news of that (shown,
    // exposed) is input, and the frame after it is drawn.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->run_frame());
    mark();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->run_frame());
    EXPECT_TRUE(marked()) << "a frame without input was drawn";
    push_mouse_event(SDL_MOUSEMOTION, 500, 5);
    ASSERT_TRUE(app->run_frame());
    EXPECT_FALSE(marked()) << "the frame after input was not drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, RestingScreenTest,
    ::testing::Values(ScreenCase{"Menu", [](App& a) { return a.menu_screen.get(); }},
                      ScreenCase{"Tutorial", [](App& a) { return a.tutorial_screen.get(); }},
                      ScreenCase{"Authors", [](App& a) { return a.authors_screen.get(); }},
                      ScreenCase{"Theory", [](App& a) { return a.theory_screen.get(); }}),
    [](const auto& info) { return info.param.name; });

// Input that reaches the screen after the loop last looked at the queue
// (it arrives between the two) still draws the next frame.
TEST_F(IdleFrameTest, InputTakenByTheScreenItselfDrawsTheNextFrame) {
    make_app({1024, 640});
    app->onboarding_menu_done = true;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->run_frame());
    mark();
    push_mouse_event(SDL_MOUSEMOTION, 500, 5);
    app->active_screen->_check_events();
    ASSERT_TRUE(app->run_frame());
    EXPECT_FALSE(marked()) << "the frame after input stayed stale";
}

TEST_F(IdleFrameTest, DemoScreenIsDrawnEveryFrame) {
    make_app({1024, 640});
    app->onboarding_menu_done = true;
    app->onboarding_demo_done = true;
    app->active_screen = app->demo_screen.get();
    ASSERT_TRUE(app->run_frame());
    mark();
    ASSERT_TRUE(app->run_frame());
    EXPECT_FALSE(marked());
}

TEST_F(IdleFrameTest, NewSizeLanguageOrScreenIsDrawnWithoutInput) {
    make_app({1024, 640});
    app->onboarding_menu_done = true;
    const std::function<void()> changes[] = {
        [&] {
            app->handle_resize({1100, 700});
        },
        [&] { app->toggle_language(); },
        [&] { app->active_screen = app->authors_screen.get(); },
    };
    for (const auto& change : changes) {
        ASSERT_TRUE(app->run_frame());
        ASSERT_TRUE(app->run_frame());  // takes the window's own events, if any
        mark();
        change();
        ASSERT_TRUE(app->run_frame());
        EXPECT_FALSE(marked());
    }
}

TEST_F(IdleFrameTest, ClickOnARestingMenuActsInTheSameFrame) {
    make_app({1024, 640});
    app->onboarding_menu_done = true;
    ASSERT_TRUE(app->run_frame());
    ASSERT_TRUE(app->run_frame());
    mark();
    const IntRect authors = app->menu_screen->buttons[3].rect;
    push_mouse_event(SDL_MOUSEBUTTONDOWN, authors.center_x(), authors.center_y());
    ASSERT_TRUE(app->run_frame());
    EXPECT_EQ(app->active_screen, app->authors_screen.get());
    EXPECT_FALSE(marked());
}

}  // namespace
}  // namespace kelvarium::testing
