/*
 * Tests for the main menu: its layout at fixed and shrinking window sizes, how header lines are
 * fitted, what it draws, how presses reach the other screens, how the language switch is stored,
 * and the menu tour. Each test builds the program through the fixture's start, which copies the
 * resources with the wanted language, lets a callback edit that copy, creates the app and then
 * decides whether the menu tour counts as done. Input is queued as synthetic events, and a
 * following frame() (or _check_events) processes it. Tour tests start with the tour enabled and
 * draw one frame so that it becomes active.
 */
#include "screens/menu_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "screens/authors_screen.h"
#include "screens/demo_screen.h"
#include "screens/screen_test_support.h"
#include "screens/theory_screen.h"
#include "screens/tutorial_screen.h"
#include "shell/language.h"
#include "shell/onboarding_state.h"
#include "support/app_fixture.h"

namespace kelvarium::testing {
namespace {

namespace fs = std::filesystem;

// Fixture shared by every menu test; start must run before menu(), inside() or the stored-config
// helpers, since they read the app it creates.
class MenuScreenTest : public AppTest {
  protected:
    // Starts the program; the menu tour is taken as done unless `tour`.
    MenuScreen& start(Size size = {1024, 640}, const std::string& language = "eng",
                      bool tour = false, const std::function<void(const fs::path&)>& tweak = {}) {
        // The language goes into the copied configuration, so the app starts in it. The tweak runs
        // before make_app, so files it removes are already gone when the screens load.
        const auto root = use_resource_copy([&](Json& config) { config["language"] = language; });
        if (tweak)
            tweak(root);
        make_app(size);
        // Set after the app exists, so it overrides whatever done state the app read at start-up;
        // the tour itself only begins on the first drawn frame.
        app->onboarding_menu_done = !tour;
        return *app->menu_screen;
    }
    MenuScreen& menu() { return *app->menu_screen; }
    // A point 10 px in from the button's left edge, halfway down. The optional is dereferenced, so
    // the key must name a menu button.
    Point inside(const std::string& key) {
        const IntRect r = *menu()._button_rect(key);
        return {r.x + 10, r.y + r.h / 2};
    }
    Json stored_config() const { return read_json_file(user_config_file()); }
    // The tour's done state is kept in its own file beside the user configuration, so a test can
    // check what a later run would read.
    bool menu_done_on_disk() const {
        return OnboardingState(user_config_file().parent_path() / "onboarding_state.json")
            .menu_done();
    }
};

// ---- Layout ----------------------------------------------------------------------

TEST_F(MenuScreenTest, LayoutAt1024x640) {
    MenuScreen& m = start();
    // At 1024 x 640 the card is 450 wide from x = 287 with padding 27, so buttons start at 287 +
    // 27 = 314, are 450 - 54 = 396 wide, and start at y = 254 + 27 = 281.
    EXPECT_EQ(m.header_rect, (IntRect{51, 26, 922, 200}));
    EXPECT_EQ(m.card_rect, (IntRect{287, 254, 450, 342}));
    EXPECT_EQ(m.button_height, 48);
    // The gaps gave way so that Exit keeps the card's padding below it.
    EXPECT_EQ(m.button_gap, 12);
    EXPECT_EQ(m.inner_padding, 27);
    ASSERT_EQ(m.buttons.size(), 5u);
    // The last button ends at 281 + 4 * 60 + 48 = 569, and 569 + 27 = 596, the card's bottom (254
    // + 342).
    EXPECT_EQ(m.buttons[4].rect.bottom() + m.inner_padding, m.card_rect.bottom());
    for (int i = 0; i < 5; ++i) {
        // Buttons step by button_height + button_gap = 48 + 12 = 60.
        EXPECT_EQ(m.buttons[i].rect, (IntRect{314, 281 + i * 60, 396, 48})) << i;
        EXPECT_EQ(m.buttons[i].font.pixel_size(), 22);
        EXPECT_EQ(m.buttons[i].label_key, MenuScreen::button_specs[i].label_key);
    }
    EXPECT_EQ(m.logo_size, 153);
    EXPECT_EQ(m.left_logo.rect, (IntRect{74, 50, 153, 153}));
    // The right logo would lie at x = 797 under the language button; it moves left of it.
    EXPECT_EQ(m.right_logo.rect, (IntRect{721, 50, 153, 153}));
    EXPECT_EQ(m.left_logo.image.size(), (Size{153, 153}));
    EXPECT_EQ(m.lang_button->rect, (IntRect{897, 38, 64, 64}));
    // A radius of half the 64 px side makes the language button a circle.
    EXPECT_EQ(m.lang_button->border_radius, 32);
    EXPECT_EQ(m.lang_button->font.pixel_size(), 25);
    EXPECT_EQ(m.background.size(), (Size{1024, 650}));
}

struct ShrinkCase {
    Size window;
    int header_height;
    IntRect card;
    int button_height, button_gap, padding;
    // Only the window size is printed, which keeps gtest's failure lines short.
    friend void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.window; }
};

class MenuShrinkTest : public MenuScreenTest, public ::testing::WithParamInterface<ShrinkCase> {};

TEST_P(MenuShrinkTest, LowWideWindowsGiveUpHeaderGapAndSpacing) {
    MenuScreen& m = start();
    m.on_window_resize(GetParam().window);
    EXPECT_EQ(m.header_rect.h, GetParam().header_height);
    EXPECT_EQ(m.card_rect, GetParam().card);
    EXPECT_EQ(m.button_height, GetParam().button_height);
    EXPECT_EQ(m.button_gap, GetParam().button_gap);
    EXPECT_EQ(m.inner_padding, GetParam().padding);
    // Buttons keep their size even when the card is shorter than they need.
    const IntRect& last = m.buttons.back().rect;
    // Case two: 214 + 20 + 4 * 60 = 474, so the last button ends at 522, past the card's bottom at
    // 520; the buttons overflow rather than shrink.
    EXPECT_EQ(last.y, m.card_rect.y + m.inner_padding + 4 * (m.button_height + m.button_gap));
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuShrinkTest,
                         ::testing::Values(
                             // The header gives up 30 pixels; the gaps and the padding give
                             // way until the five buttons fit the card with their padding.
                             ShrinkCase{{2000, 650}, 170, {560, 222, 880, 328}, 48, 12, 20},
                             // The header gives up 30 and the gaps and the padding all they
                             // can; the buttons still need 328 pixels of a card 306 high.
                             ShrinkCase{{2600, 650}, 170, {728, 214, 1144, 306}, 48, 12, 20},
                             // Room enough: nothing shrinks.
                             ShrinkCase{{1600, 1200}, 288, {448, 378, 704, 686}, 78, 39, 70}));

TEST_F(MenuScreenTest, HeaderLinesAreCentredOverTheButtonCardAndFitBetweenTheLogos) {
    MenuScreen& m = start();
    ASSERT_EQ(m.header_surfaces.size(), 5u);
    // The right logo keeps clear of the language button, so it stands at 721 instead of 797;
    // the text is centred on the header (and the button card below it), 512, and reaches at
    // most 685 - 512 = 173 to either side, clear of both logos.
    EXPECT_EQ(m.right_logo.rect.x, 721);
    EXPECT_EQ(m.header_rect.center_x(), m.card_rect.center_x());
    int previous_bottom = m.header_rect.y;
    for (const auto& line : m.header_surfaces) {
        EXPECT_LE(std::abs(line.rect.center_x() - m.card_rect.center_x()), 1);
        // Lines taller than 30 px must stay within 173 px of the centre; lines no taller than that
        // are not held to the width.
        EXPECT_TRUE(line.rect.w <= 2 * (685 - 512) || line.image.height() <= 30) << line.rect;
        // Header lines are stacked top to bottom without overlapping.
        EXPECT_GE(line.rect.y, previous_bottom);
        previous_bottom = line.rect.bottom();
    }
    EXPECT_GE(m.header_surfaces.front().rect.y, m.header_rect.y + 10);
}

TEST_F(MenuScreenTest, FittingShrinksTwoPointsAtATimeAndNeverBelow18) {
    MenuScreen& m = start();
    const std::string text = "A line of text far too wide for a narrow header";
    // Renders the test text at a given size, so results are compared by pixel height rather than
    // by the size the method chose.
    const auto height_at = [&](int size, bool bold) {
        return get_font(size, bold).render(text, m.text_color).height();
    };
    // Fits at once: the base size.
    EXPECT_EQ(m._render_line_to_fit(text, 30, true, 5000, 500, true).height(), height_at(30, true));
    // Never fits: 18 from an even start, 19 from an odd one.
    EXPECT_EQ(m._render_line_to_fit(text, 30, true, 10, 500, true).height(), height_at(18, true));
    // With the last argument true, an odd base keeps its parity: 31, 29, …, 19, since 17 would be
    // under the floor. With false it ends at 18.
    EXPECT_EQ(m._render_line_to_fit(text, 31, true, 10, 500, true).height(), height_at(19, true));
    EXPECT_EQ(m._render_line_to_fit(text, 31, true, 10, 500, false).height(), height_at(18, true));
    // A base below 18 starts at 18.
    EXPECT_EQ(m._render_line_to_fit(text, 12, false, 10, 500, true).height(), height_at(18, false));
    // Lands on the first size whose width fits.
    const int width_at_24 = get_font(24, true).text_width(text);
    // The limit is the exact width of the text at 24 bold, so the search stops at 24 and the
    // rendered width matches it.
    EXPECT_EQ(m._render_line_to_fit(text, 30, true, width_at_24, 500, true).width(), width_at_24);
}

struct LanguageButtonCase {
    std::string language;
    std::string label;
    friend void PrintTo(const LanguageButtonCase& c, std::ostream* os) { *os << c.language; }
};

class MenuLanguageButtonTest : public MenuScreenTest,
                               public ::testing::WithParamInterface<LanguageButtonCase> {};

TEST_P(MenuLanguageButtonTest, NamesTheOtherLanguage) {
    MenuScreen& m = start({1024, 640}, GetParam().language);
    // Labels are compared by rendered width against the expected text's width, not by pixels; the
    // button names the language not in use.
    EXPECT_EQ(m.lang_button->msg_image.width(), m.lang_button->font.text_width(GetParam().label));
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuLanguageButtonTest,
                         ::testing::Values(LanguageButtonCase{"rus", "EN"},
                                           LanguageButtonCase{"eng", "RU"}));

TEST_F(MenuScreenTest, MissingLogosLeaveTheirPlaceEmpty) {
    // Both logo files are deleted from the copy before the app is created, so loading them fails.
    MenuScreen& m = start({1024, 640}, "eng", false, [](const fs::path& root) {
        fs::remove(root / "_internal/images/vorn_logo.jpg");
        fs::remove(root / "_internal/images/ferun_logo.jpg");
    });
    EXPECT_TRUE(m.left_logo.image.empty());
    EXPECT_TRUE(m.right_logo.image.empty());
    EXPECT_TRUE(frame());
    const IntRect& logo = m.left_logo.rect;
    // With no image, the logo's centre shows the white behind it exactly (tolerance 0).
    EXPECT_TRUE(colors_near(surface_pixel(app->screen, logo.center_x(), logo.center_y()),
                            {255, 255, 255}, 0));
}

TEST_F(MenuScreenTest, DrawsHeaderCardButtonsAndLogos) {
    MenuScreen& m = start();
    frame();
    const auto at = [&](int x, int y) { return surface_pixel(app->screen, x, y); };
    EXPECT_TRUE(
        colors_near(at(m.header_rect.x + 40, m.header_rect.bottom() - 8), {255, 255, 255}, 0));
    EXPECT_TRUE(colors_near(at(m.card_rect.x + 8, m.card_rect.bottom() - 20), {255, 255, 255}, 0));
    const IntRect demo = m.buttons[0].rect;
    // The first button is filled with the primary colour, while the theory button below shows the
    // light fill {249, 250, 253}.
    EXPECT_TRUE(colors_near(at(demo.x + 4, demo.center_y()), m.primary_color, 0));
    const IntRect theory = m.buttons[2].rect;
    EXPECT_TRUE(colors_near(at(theory.x + 4, theory.center_y()), {249, 250, 253}, 0));
    const IntRect lang = m.lang_button->rect;
    EXPECT_TRUE(colors_near(at(lang.x + 10, lang.center_y()), m.primary_color, 0));
    const auto& logo = m.left_logo;
    // The logo is drawn unscaled: the screen pixel 70 px into its rect matches the image's own
    // pixel (70, 70) within 1.
    EXPECT_TRUE(colors_near(at(logo.rect.x + 70, logo.rect.y + 70), logo.image.pixel(70, 70), 1));
}

// ---- Input -------------------------------------------------------------------------

struct ButtonCase {
    std::string key;
    int mouse_button;  // 0: a wheel notch
    std::string expected;
};

class MenuButtonTest : public MenuScreenTest, public ::testing::WithParamInterface<ButtonCase> {};

// A left, right or middle click, or a wheel notch down, all open the button's screen.
TEST_P(MenuButtonTest, AnyPressOnAButtonRunsItsAction) {
    start();
    const Point p = inside(GetParam().key);
    if (GetParam().mouse_button == 0)
        push_wheel(-1, p.x, p.y);
    else
        push_click(p.x, p.y, GetParam().mouse_button);
    frame();
    const std::map<std::string, ResponsiveScreen*> screens = {
        {"demo", app->demo_screen.get()},
        {"tutorial", app->tutorial_screen.get()},
        {"theory", app->theory_screen.get()},
        {"authors", app->authors_screen.get()}};
    EXPECT_EQ(app->active_screen, screens.at(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Buttons, MenuButtonTest,
                         ::testing::Values(ButtonCase{"btn_demo", SDL_BUTTON_LEFT, "demo"},
                                           ButtonCase{"btn_tutorial", SDL_BUTTON_RIGHT, "tutorial"},
                                           ButtonCase{"btn_theory", SDL_BUTTON_MIDDLE, "theory"},
                                           ButtonCase{"btn_authors", 0, "authors"}),
                         [](const auto& info) { return info.param.expected; });

TEST_F(MenuScreenTest, PressOutsideEveryButtonDoesNothing) {
    MenuScreen& m = start();
    const Json before = stored_config();
    const IntRect first = m.buttons[0].rect;
    // rect.bottom() is the first row below the button, in the gap, so the press misses it.
    push_click(first.x + 10, first.bottom());  // in the gap below the first button
    push_click(first.x - 1, first.y + 10);
    push_click(m.lang_button->rect.x - 1, m.lang_button->rect.y + 30);
    push_click(5, 5);
    EXPECT_TRUE(frame());
    EXPECT_EQ(app->active_screen, &m);
    // The unchanged stored configuration shows the press by the language button did not switch the
    // language either.
    EXPECT_EQ(stored_config(), before);
}

TEST_F(MenuScreenTest, ExitEndsTheProgramWithStatusZero) {
    start();
    const Point p = inside("btn_exit");
    push_click(p.x, p.y);
    // The queued click on Exit ends run()'s loop, which returns 0.
    EXPECT_EQ(app->run(), 0);
}

TEST_F(MenuScreenTest, EveryScreenReturnsToTheMenu) {
    start();
    for (const char* key : {"btn_tutorial", "btn_theory", "btn_authors"}) {
        const Point p = inside(key);
        push_click(p.x, p.y);
        frame();
        ASSERT_NE(app->active_screen, &menu()) << key;
        IntRect back;
        // Each screen names its way back differently: back_button on the tutorial, menu_button on
        // theory and authors.
        if (app->active_screen == app->tutorial_screen.get())
            back = app->tutorial_screen->back_button->rect;
        else if (app->active_screen == app->theory_screen.get())
            back = app->theory_screen->menu_button->rect;
        else
            back = app->authors_screen->menu_button->rect;
        push_click(back.x + 10, back.y + 10);
        frame();
        EXPECT_EQ(app->active_screen, &menu()) << key;
    }
}

TEST_F(MenuScreenTest, LanguageButtonSwitchesEveryScreenAndStoresOnlyTheLanguage) {
    MenuScreen& m = start();
    Json before = stored_config();
    const IntRect lang = m.lang_button->rect;
    push_click(lang.x + 20, lang.y + 20);
    frame();
    EXPECT_EQ(Language::instance().lang(), "rus");
    Json after = stored_config();
    EXPECT_EQ(after["language"], "rus");
    // Removing the language key from both copies shows that nothing else in the stored
    // configuration changed.
    before.erase("language");
    after.erase("language");
    EXPECT_EQ(after, before);

    const Language& texts = Language::instance();
    // Checks a label by comparing its rendered width with the width the text would have in the
    // button's font.
    const auto shows = [](const Button& button, const std::string& text) {
        return button.msg_image.width() == button.font.text_width(text);
    };
    EXPECT_TRUE(shows(*m.lang_button, "EN"));
    for (const Button& button : m.buttons)
        EXPECT_TRUE(shows(button, texts.text(button.label_key))) << button.label_key;
    EXPECT_TRUE(shows(*app->tutorial_screen->back_button, texts.text("btn_menu")));
    EXPECT_TRUE(shows(*app->authors_screen->menu_button, texts.text("btn_menu")));
    EXPECT_TRUE(shows(*app->theory_screen->menu_button, texts.text("btn_menu")));
    // The theory zoom slider's name is refreshed as well, not only button labels.
    EXPECT_EQ(app->theory_screen->zoom_slider->name, texts.text("theory_zoom_slider"));

    // A second press toggles back to English, and the button then offers RU.
    push_click(lang.x + 20, lang.y + 20);
    frame();
    EXPECT_EQ(Language::instance().lang(), "eng");
    EXPECT_TRUE(shows(*m.lang_button, "RU"));
}

// ---- The tour ------------------------------------------------------------------------

class MenuTourTest : public MenuScreenTest {
  protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        start({1024, 640}, "eng", true);
        // The tour only becomes active once a frame has been drawn.
        frame();
    }
    OnboardingGuide& guide() { return menu().onboarding; }
};

TEST_F(MenuTourTest, StartsOnTheFirstFrameWithSevenSteps) {
    ASSERT_TRUE(guide().active());
    ASSERT_EQ(guide().steps().size(), 7u);
    EXPECT_EQ(guide().index(), 0u);
    EXPECT_EQ(guide().steps()[0].title, "Language switch");
    EXPECT_EQ(guide().steps()[6].title, Language::instance().text("btn_demo"));
    const IntRect lang = menu().lang_button->rect;
    // The highlight is the language button grown by 18 px on every side.
    EXPECT_EQ(guide().highlights(),
              (std::vector<IntRect>{{lang.x - 18, lang.y - 18, lang.w + 36, lang.h + 36}}));
}

TEST_F(MenuTourTest, StepsPointAtTheirButtonsAndFollowALayout) {
    const char* keys[] = {"btn_exit", "btn_authors", "btn_theory", "btn_tutorial", "btn_demo"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(guide().steps()[2 + i].rect.resolve(), menu()._button_rect(keys[i])) << keys[i];
    EXPECT_EQ(guide().steps()[1].rect.resolve(), menu().card_rect);
    app->handle_resize({1600, 900});
    // Targets are resolved each time from the current layout, so after a resize they follow the
    // moved card and buttons.
    EXPECT_EQ(guide().steps()[1].rect.resolve(), menu().card_rect);
    EXPECT_EQ(guide().steps()[6].rect.resolve(), menu()._button_rect("btn_demo"));
}

TEST_F(MenuTourTest, TheTheoryStepKeepsItsSentenceAndAddsTheReadersKeys) {
    // The step's own sentence stays; the language file's addition follows it, in each language.
    const std::string english = guide().steps()[4].body;
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(english.rfind("Theory: the physics behind the heat flow. ", 0), 0u) << english;
    EXPECT_NE(english.find("Contents"), std::string::npos) << english;
    app->set_language("rus");
    const std::string russian = menu()._build_onboarding_steps()[4].body;
    EXPECT_EQ(russian.rfind("Теория: формулы и физика теплового потока. ", 0), 0u) << russian;
    EXPECT_NE(russian.find("«Содержание»"), std::string::npos) << russian;
}

TEST_F(MenuTourTest, ClicksOnButtonsOnlyMoveTheTour) {
    const Point tutorial = inside("btn_tutorial");
    push_click(tutorial.x, tutorial.y);
    push_click(tutorial.x, tutorial.y);
    frame();
    EXPECT_EQ(app->active_screen, &menu());
    // Two left clicks on the tutorial button advance the tour twice and open nothing.
    EXPECT_EQ(guide().index(), 2u);
    push_click(tutorial.x, tutorial.y, SDL_BUTTON_RIGHT);
    frame();
    EXPECT_EQ(app->active_screen, &menu());
    // A right click steps the tour back by one.
    EXPECT_EQ(guide().index(), 1u);
}

TEST_F(MenuTourTest, EscapeRecordsTheTourAndStaysInTheMenu) {
    push_key(SDLK_ESCAPE);
    frame();
    EXPECT_FALSE(guide().active());
    EXPECT_EQ(app->active_screen, &menu());
    EXPECT_TRUE(app->onboarding_menu_done);
    // Leaving the tour with Escape also writes the done state to disk.
    EXPECT_TRUE(menu_done_on_disk());
    // A second visit shows no tour.
    app->active_screen = app->tutorial_screen.get();
    // Switching away and back does not restart a tour already left.
    frame();
    app->active_screen = &menu();
    frame();
    EXPECT_FALSE(guide().active());
}

TEST_F(MenuTourTest, FinishingOpensTheDemoWithItsTourStarting) {
    // Cleared first, so a true value afterwards can only come from finishing the menu tour.
    app->demo_screen->_pending_onboarding = false;
    // One Return per step; the seventh ends the tour, which then opens the demo.
    for (int i = 0; i < 7; ++i)
        push_key(SDLK_RETURN);
    // The events alone: the demo screen has not drawn yet.
    menu()._check_events();
    EXPECT_FALSE(guide().active());
    EXPECT_TRUE(menu_done_on_disk());
    EXPECT_EQ(app->active_screen, app->demo_screen.get());
    EXPECT_TRUE(app->demo_screen->_pending_onboarding);
    EXPECT_TRUE(frame());
}

TEST_F(MenuTourTest, LanguageSwitchOnTheFirstStepKeepsTheTourThere) {
    const IntRect lang = menu().lang_button->rect;
    push_click(lang.x + 20, lang.y + 20);
    frame();
    EXPECT_EQ(Language::instance().lang(), "rus");
    ASSERT_TRUE(guide().active());
    EXPECT_EQ(guide().index(), 0u);
    EXPECT_EQ(guide().steps()[0].title, "Смена языка");
    EXPECT_EQ(guide().steps()[2].title, Language::instance().text("btn_exit"));
    // Outside the highlight a left click advances the tour.
    push_click(5, 5);
    frame();
    EXPECT_EQ(guide().index(), 1u);
    EXPECT_EQ(Language::instance().lang(), "rus");
}

TEST_F(MenuTourTest, TheTourDimsTheMenu) {
    frame();
    const IntRect card = menu().card_rect;
    // The card is white below the overlay; dimmed it is much darker.
    EXPECT_LT(surface_pixel(app->screen, card.x + 8, card.bottom() - 20).r, 120);
}

TEST_F(MenuScreenTest, NoTourInALaterRunOnceItWasDone) {
    start({1024, 640}, "eng", true);
    frame();
    ASSERT_TRUE(menu().onboarding.active());
    push_key(SDLK_ESCAPE);
    frame();
    // The app and shared state are destroyed, and the new app is left to read the done state from
    // disk, not told it.
    app.reset();
    reset_shared_state();
    make_app({1024, 640});
    EXPECT_TRUE(app->onboarding_menu_done);
    frame();
    EXPECT_FALSE(menu().onboarding.active());
}

// A shared classroom computer: the next student asks for the tour with the Tour button, and
// finishing it is recorded as before.
TEST_F(MenuScreenTest, TheTourButtonShowsTheTourAgain) {
    MenuScreen& m = start({1366, 768}, "rus");
    frame();
    ASSERT_FALSE(m.onboarding.active());
    ASSERT_TRUE(m.tour_button);
    // The Tour button is labelled from the Russian texts here.
    EXPECT_EQ(m.tour_button->label_text, "Подсказки");
    push_click(m.tour_button->rect.center_x(), m.tour_button->rect.center_y());
    frame();
    ASSERT_TRUE(m.onboarding.active());
    // Asking again starts the tour over from its first step.
    EXPECT_EQ(m.onboarding.index(), 0u);
    push_key(SDLK_ESCAPE);
    frame();
    EXPECT_FALSE(m.onboarding.active());
    // Leaving the repeated tour is recorded just as the first one is.
    EXPECT_TRUE(menu_done_on_disk());
}

}  // namespace
}  // namespace kelvarium::testing
