// A quit request, from the window or the menu's exit button, ends event
// handling at once: nothing queued behind it is acted upon.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/files.h"
#include "screens/authors_screen.h"
#include "screens/demo_screen.h"
#include "screens/menu_screen.h"
#include "screens/theory_screen.h"
#include "screens/tutorial_screen.h"
#include "shell/language.h"
#include "support/app_fixture.h"

namespace kelvarium {
namespace {

using testing::AppTest;

class QuitTest : public AppTest {
  protected:
    // Events left unhandled behind a quit request are flushed, so they cannot reach the next test.
    void TearDown() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        AppTest::TearDown();
    }
    void push_quit() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }
    // Integer halving picks the centre: a rect at x 10, w 101 is clicked at x 60.
    void click_middle(const IntRect& rect) { push_click(rect.x + rect.w / 2, rect.y + rect.h / 2); }
};

// The language button's click sits behind the quit request; had it been handled, the language and
// the stored configuration would differ.
TEST_F(QuitTest, EventsQueuedBehindAQuitRequestAreNotHandled) {
    App& a = make_app();
    a.onboarding_menu_done = true;
    const std::string before = read_text_file(user_config_file());
    const std::string language = Language::instance().lang();
    push_quit();
    click_middle(a.menu_screen->lang_button->rect);
    EXPECT_EQ(a.run(), 0);
    EXPECT_EQ(read_text_file(user_config_file()), before);
    EXPECT_EQ(Language::instance().lang(), language);
}

// Here the exit button's own click is the quit request, and the language click behind it must
// equally be ignored.
TEST_F(QuitTest, TheExitButtonEndsEventHandlingAtOnce) {
    App& a = make_app();
    a.onboarding_menu_done = true;
    const std::string before = read_text_file(user_config_file());
    click_middle(a.menu_screen->buttons.back().rect);
    click_middle(a.menu_screen->lang_button->rect);
    EXPECT_EQ(a.run(), 0);
    EXPECT_EQ(read_text_file(user_config_file()), before);
}

// Each screen, with a click on its way back to the menu queued behind a quit
// request: the screen stays as it was.
struct QuitCase {
    const char* name;
    std::function<ResponsiveScreen*(App&)> screen;
    std::function<IntRect(App&)> button;
};

class QuitAtOnceTest : public QuitTest, public ::testing::WithParamInterface<QuitCase> {};

// run_frame returns false once the quit request is taken; the queued back-to-menu click must not
// have switched screens.
TEST_P(QuitAtOnceTest, AQueuedClickAfterTheQuitRequestIsIgnored) {
    App& a = make_app();
    // Both onboarding flags are set in one chained assignment before any screen is shown.
    a.onboarding_menu_done = a.onboarding_demo_done = true;
    a.active_screen = GetParam().screen(a);
    push_quit();
    click_middle(GetParam().button(a));
    EXPECT_FALSE(a.run_frame());
    EXPECT_EQ(a.active_screen, GetParam().screen(a));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, QuitAtOnceTest,
    ::testing::Values(
        QuitCase{"Demo", [](App& a) -> ResponsiveScreen* { return a.demo_screen.get(); },
                 [](App& a) { return a.demo_screen->menu_button->rect; }},
        QuitCase{"Authors", [](App& a) -> ResponsiveScreen* { return a.authors_screen.get(); },
                 [](App& a) { return a.authors_screen->menu_button->rect; }},
        QuitCase{"Theory", [](App& a) -> ResponsiveScreen* { return a.theory_screen.get(); },
                 [](App& a) { return a.theory_screen->menu_button->rect; }},
        QuitCase{"Tutorial", [](App& a) -> ResponsiveScreen* { return a.tutorial_screen.get(); },
                 [](App& a) { return a.tutorial_screen->back_button->rect; }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvarium
