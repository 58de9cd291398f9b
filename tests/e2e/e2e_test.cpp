// The program as a person uses it: a real window in a private X server, driven
// by the pointer and the keyboard, judged by the pixels on the screen. Where to
// click comes from the program's own layout: the same screens are built
// headless in this process at the window's size and asked for their rectangles,
// and the headless frames are what the screen is expected to show. Every step
// leaves a screenshot in build/e2e/.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "e2e/x_session.h"
#include "platform/image.h"
#include "platform/json.h"
#include "screens/authors_screen.h"
#include "screens/demo_screen.h"
#include "screens/menu_screen.h"
#include "screens/screen_test_support.h"
#include "screens/theory_screen.h"
#include "screens/tutorial_screen.h"
#include "shell/language.h"
#include "support/app_fixture.h"
#include "ui/slider.h"

#include <X11/keysym.h>

namespace kelvarium::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr Size SCREEN{1280, 800};
// Generous: the sanitizer build runs the same walk several times slower, and a busy machine
// slows the start most of all.
constexpr auto START_TIMEOUT = 240s;
constexpr auto STEP_TIMEOUT = 60s;

const fs::path SHOTS = fs::path(KELVARIUM_BINARY).parent_path() / "e2e";

Point centre(const IntRect& r) {
    return {r.center_x(), r.center_y()};
}

// The share of the pixels of `region` that the screen and the headless frame agree on.
double agreement(const Screenshot& shot, SDL_Surface* frame, const IntRect& region) {
    long same = 0, total = 0;
    for (int y = region.y; y < region.bottom(); ++y) {
        for (int x = region.x; x < region.right(); ++x) {
            const Color a = shot.at(x, y);
            const Color b = surface_pixel(frame, x, y);
            same +=
                std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
            ++total;
        }
    }
    return total ? double(same) / double(total) : 0.0;
}

// The same for two screenshots.
double agreement(const Screenshot& a, const Screenshot& b, const IntRect& region) {
    long same = 0, total = 0;
    for (int y = region.y; y < region.bottom(); ++y) {
        for (int x = region.x; x < region.right(); ++x) {
            const Color p = a.at(x, y), q = b.at(x, y);
            same +=
                std::abs(p.r - q.r) <= 8 && std::abs(p.g - q.g) <= 8 && std::abs(p.b - q.b) <= 8;
            ++total;
        }
    }
    return total ? double(same) / double(total) : 0.0;
}

Color mean_color(const Screenshot& shot, const IntRect& region) {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = region.y; y < region.bottom(); ++y) {
        for (int x = region.x; x < region.right(); ++x) {
            const Color c = shot.at(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
            ++n;
        }
    }
    return n ? Color{int(r / n), int(g / n), int(b / n)} : Color{};
}

// Pixels of `region` within 40 per channel of `colour`.
long count_near(const Screenshot& shot, const IntRect& region, Color colour) {
    long n = 0;
    for (int y = region.y; y < region.bottom(); ++y) {
        for (int x = region.x; x < region.right(); ++x) {
            const Color c = shot.at(x, y);
            n += std::abs(c.r - colour.r) <= 40 && std::abs(c.g - colour.g) <= 40 &&
                 std::abs(c.b - colour.b) <= 40;
        }
    }
    return n;
}

class EndToEnd : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        std::error_code ec;
        fs::remove_all(SHOTS, ec);
        fs::create_directories(SHOTS);
        x = std::make_unique<XSession>(SCREEN);
        program_home = std::make_unique<TempDir>("e2e-home");
        program = std::make_unique<ProgramProcess>(KELVARIUM_BINARY, x->display_name(),
                                                   program_home->path(), SHOTS);
        // The headless twin: the same program at the same size, its own configuration.
        make_app(SCREEN);
        frame();
    }
    void TearDown() override {
        program.reset();
        x.reset();
        AppTest::TearDown();
    }

    // Waits until `accept` holds for the screen; saves the last screenshot as `name` either way.
    Screenshot await(const std::string& name, const std::function<bool(const Screenshot&)>& accept,
                     std::chrono::seconds timeout = STEP_TIMEOUT) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        Screenshot shot = x->screenshot();
        while (!accept(shot) && std::chrono::steady_clock::now() < deadline && program->running()) {
            std::this_thread::sleep_for(100ms);
            shot = x->screenshot();
        }
        shot.save_png(SHOTS / (name + ".png"));
        EXPECT_TRUE(accept(shot)) << "step " << name << ": see " << (SHOTS / (name + ".png"));
        return shot;
    }
    // Waits until `region` of the screen looks like the same region of the twin's frame.
    Screenshot await_twin(const std::string& name, const IntRect& region,
                          std::chrono::seconds timeout = STEP_TIMEOUT) {
        return await(
            name,
            [&](const Screenshot& shot) { return agreement(shot, app->screen, region) >= 0.97; },
            timeout);
    }
    // The twin's frame as a screenshot.
    Screenshot twin_shot() const {
        Screenshot shot;
        shot.width = app->screen->w;
        shot.height = app->screen->h;
        shot.pixels.resize(std::size_t(shot.width) * std::size_t(shot.height));
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const Color c = surface_pixel(app->screen, x, y);
                shot.pixels[std::size_t(y) * std::size_t(shot.width) + std::size_t(x)] =
                    std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | std::uint32_t(c.b);
            }
        }
        return shot;
    }
    // Clicks on the real screen and at the same place in the twin, then lets the twin draw.
    void click_both(Point at, int frames = 2) {
        x->click(at);
        push_click(at.x, at.y);
        for (int i = 0; i < frames; ++i)
            frame();
    }

    std::unique_ptr<XSession> x;
    std::unique_ptr<TempDir> program_home;
    std::unique_ptr<ProgramProcess> program;
};

TEST_F(EndToEnd, WalksEveryScreenInARealWindowAndExitsCleanly) {
    const IntRect whole{0, 0, SCREEN.width, SCREEN.height};
    MenuScreen& menu = *app->menu_screen;
    ASSERT_TRUE(menu.onboarding.active());

    // First run: the menu tour; Escape skips it.
    await_twin("01-menu-tour", whole, START_TIMEOUT);
    x->move_to(centre(menu.card_rect));
    x->key(XK_Escape);
    push_key(SDLK_ESCAPE);
    frame();
    ASSERT_FALSE(menu.onboarding.active());
    await_twin("02-menu", whole);

    // The demonstration, whose tour is stepped through with the mouse.
    click_both(centre(*menu._button_rect("btn_demo")));
    DemoScreen& demo = *app->demo_screen;
    ASSERT_EQ(app->active_screen, &demo);
    ASSERT_TRUE(demo.onboarding.active());
    const std::size_t steps = demo.onboarding.steps().size();
    for (std::size_t i = 0; i < steps; ++i) {
        const IntRect callout = demo.onboarding.callout_rect();
        await_twin("03-demo-tour-" + std::to_string(i + 1), callout);
        click_both(centre(callout));
    }
    ASSERT_FALSE(demo.onboarding.active());
    // The program records both tours as done once it has seen the last click.
    const fs::path state = program_home->path() / "Kelvarium/onboarding_state.json";
    const Json done = Json::parse(R"({"menu_done": true, "demo_done": true})");
    const auto deadline = std::chrono::steady_clock::now() + STEP_TIMEOUT;
    while (read_json_file(state) != done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(read_json_file(state), done);
    // The tour control above the box shows the tour again, for the next student; Escape ends it.
    ASSERT_TRUE(demo._tour_rect);
    click_both(centre(*demo._tour_rect));
    ASSERT_TRUE(demo.onboarding.active());
    await_twin("03-demo-tour-again", demo.onboarding.callout_rect());
    x->key(XK_Escape);
    push_key(SDLK_ESCAPE);
    frame();
    ASSERT_FALSE(demo.onboarding.active());

    // The left wall's slider dragged to its hottest end turns the wall red.
    const IntRect wall = *demo._wall_rect("left");
    const Screenshot cool = await_twin("04-demo", demo.slider_T_left->card_rect);
    const Color before = mean_color(cool, wall);
    const SliderImpl_& knob = demo.slider_T_left->slider;
    // The knob follows the polled pointer frame by frame: a small step first, held until the
    // card's value has changed (the knob is grabbed), then the rest of the way, the button held
    // until the wall has changed.
    const Point grab = knob.knob_center();
    const Point end{knob.track.right() + 20, grab.y};
    const IntRect card = demo.slider_T_left->card_rect;
    x->press(grab);
    std::this_thread::sleep_for(300ms);
    x->move_to({grab.x + 30, grab.y});
    await("05-left-wall-knob-grabbed",
          [&](const Screenshot& shot) { return agreement(shot, cool, card) < 0.99; });
    for (int step = 1; step <= 6; ++step) {
        x->move_to({grab.x + 30 + (end.x - grab.x - 30) * step / 6, grab.y});
        std::this_thread::sleep_for(150ms);
    }
    await("05-left-wall-hot", [&](const Screenshot& shot) {
        const Color after = mean_color(shot, wall);
        return after.r - after.b > before.r - before.b + 60;
    });
    x->release(end);

    // Add particles: tagged particles appear, and with them the wall-hit counters above the box.
    const IntRect above_box{demo.sim_rect.x, 0, demo.sim_rect.w / 2, demo.sim_rect.y};
    EXPECT_LT(count_near(cool, above_box, {220, 70, 40}), 5);
    x->click(centre(demo.add_button->rect));
    await("06-tagged-particles", [&](const Screenshot& shot) {
        return count_near(shot, above_box, {220, 70, 40}) > 20;
    });

    // The profile button: on, the kelvin scale's dark ticks and numbers appear along the box's
    // right edge; a second press adds the density, a third takes both away.
    const IntRect scale_strip{demo.sim_rect.right() - demo.sim_rect.w / 12, demo.sim_rect.y + 4,
                              demo.sim_rect.w / 12 - 4, demo.sim_rect.h - 8};
    const long bare = count_near(await("06-before-profile", [](const Screenshot&) { return true; }),
                                 scale_strip, PROFILE_TEMPERATURE_COLOR);
    x->click(centre(demo.profile_button->rect));
    await("06-profile-on", [&](const Screenshot& shot) {
        return count_near(shot, scale_strip, PROFILE_TEMPERATURE_COLOR) > bare + 40;
    });
    x->click(centre(demo.profile_button->rect));
    x->click(centre(demo.profile_button->rect));
    await("06-profile-off", [&](const Screenshot& shot) {
        return count_near(shot, scale_strip, PROFILE_TEMPERATURE_COLOR) < bare + 10;
    });

    // Back to the menu, and the language switch: the menu now speaks Russian.
    click_both(centre(demo.menu_button->rect));
    ASSERT_EQ(app->active_screen, &menu);
    const IntRect demo_button = *menu._button_rect("btn_demo");
    const Screenshot english = await_twin("07-menu-english", whole);
    click_both(centre(menu.lang_button->rect));
    ASSERT_EQ(Language::instance().lang(), "rus");
    await_twin("08-menu-russian", demo_button);
    await_twin("08-menu-russian", whole);
    EXPECT_LT(agreement(english, app->screen, demo_button), 0.97)
        << "the Russian label should differ from the English one";

    // Theory: a page of the document is drawn.
    click_both(centre(*menu._button_rect("btn_theory")));
    TheoryScreen& theory = *app->theory_screen;
    ASSERT_EQ(app->active_screen, &theory);
    // The twin draws until its page has settled: text on it, and the same from frame to frame.
    for (long previous = -1, i = 0; i < 500; ++i) {
        frame();
        const long text = count_near(twin_shot(), theory.page_view_rect, {20, 20, 20});
        if (text > 500 && text == previous)
            break;
        previous = text;
        std::this_thread::sleep_for(20ms);
    }
    const Screenshot page = await_twin("09-theory", theory.page_view_rect);
    EXPECT_GT(count_near(page, theory.page_view_rect, {20, 20, 20}), 500) << "no text on the page";
    // Its contents open over the page, and an entry goes to its section.
    ASSERT_TRUE(theory.contents_button);
    click_both(centre(theory.contents_button->rect));
    ASSERT_TRUE(theory.contents_open);
    await_twin("09a-theory-contents", theory.contents_rect);
    const std::size_t entry = std::min<std::size_t>(2, theory.contents_rows.size() - 1);
    click_both(centre(theory._contents_row_rect(theory.contents_rows[entry])));
    EXPECT_EQ(theory.page_index, theory.outline[entry].target.page);
    await_twin("09b-theory-section", theory.page_view_rect);
    // End opens the last page.
    x->key(XK_End);
    push_key(SDLK_END);
    frame();
    EXPECT_EQ(theory.page_index, int(theory.page_sizes.size()) - 1);
    await_twin("09c-theory-last-page", theory.page_view_rect);
    // Zoomed to the most, the page is wider than its view; dragged to the left, it pans.
    for (int i = 0; i < 20; ++i) {
        x->key(XK_equal);
        push_key(SDLK_EQUALS);
    }
    frame();
    ASSERT_NEAR(theory.page_zoom, TheoryScreen::MAX_PAGE_ZOOM, 1e-9);
    ASSERT_GT(theory.page_pan_limit, 0);
    await_twin("09d-theory-zoomed", theory.page_view_rect);
    Point hold = centre(theory.page_view_rect);
    while (theory._link_at(hold) && hold.y < theory.page_view_rect.bottom() - 20)
        hold.y += 15;
    const Point drop{hold.x - 200, hold.y};
    const Point aside{theory.content_rect.x + 6, theory.content_rect.y + 6};
    const int pan_before = theory.page_pan;
    x->press(hold);
    x->move_to(drop);
    x->release(drop);
    x->move_to(aside);
    push_mouse_event(SDL_MOUSEMOTION, hold.x, hold.y);
    push_mouse_event(SDL_MOUSEBUTTONDOWN, hold.x, hold.y);
    push_mouse_event(SDL_MOUSEMOTION, drop.x, drop.y);
    push_mouse_event(SDL_MOUSEBUTTONUP, drop.x, drop.y);
    push_mouse_event(SDL_MOUSEMOTION, aside.x, aside.y);
    frame();
    EXPECT_EQ(theory.page_pan, std::min(pan_before + 200, theory.page_pan_limit));
    await_twin("09e-theory-panned", theory.page_view_rect);
    // F: the reading mode, the page as wide as the window lets it be; Esc: the card again.
    x->key(XK_f);
    push_key(SDLK_f);
    frame();
    ASSERT_TRUE(theory.reading_mode);
    EXPECT_EQ(theory.page_pan_limit, 0);
    await_twin("09f-theory-reading-mode", whole);
    x->key(XK_Escape);
    push_key(SDLK_ESCAPE);
    frame();
    ASSERT_FALSE(theory.reading_mode);
    ASSERT_EQ(app->active_screen, &theory);
    await_twin("09g-theory-card-again", theory.page_view_rect);
    click_both(centre(theory.menu_button->rect));

    // Tutorial and authors, each back to the menu.
    click_both(centre(*menu._button_rect("btn_tutorial")));
    ASSERT_EQ(app->active_screen, app->tutorial_screen.get());
    await_twin("10-tutorial", whole);
    click_both(centre(app->tutorial_screen->back_button->rect));
    click_both(centre(*menu._button_rect("btn_authors")));
    ASSERT_EQ(app->active_screen, app->authors_screen.get());
    await_twin("11-authors", whole);
    click_both(centre(app->authors_screen->menu_button->rect));
    ASSERT_EQ(app->active_screen, &menu);
    await_twin("12-menu", whole);

    // Exit: status 0, nothing printed, the chosen language kept.
    x->click(centre(*menu._button_rect("btn_exit")));
    EXPECT_EQ(program->wait(STEP_TIMEOUT), 0);
    EXPECT_EQ(program->output(), "");
    EXPECT_EQ(program->errors(), "");
    EXPECT_EQ(read_json_file(program_home->path() / "Kelvarium/config.json")["language"], "rus");
}

}  // namespace
}  // namespace kelvarium::testing
