// A headless application showing its demo screen, with a pointer the test controls and a seeded
// generator, and helpers to drive the screen frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/image.h"
#include "platform/random.h"
#include "screens/demo_screen.h"
#include "support/app_fixture.h"

namespace kelvarium::testing {

class DemoScreenTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        Random::shared().seed(7);
    }

    // Builds the application (after `edit` changed the configuration, when given) and makes
    // the demo screen the active one. The tour is marked done unless `with_tour`.
    DemoScreen& open(Size size = {1600, 900}, const std::function<void(Json&)>& edit = {},
                     bool with_tour = false) {
        if (edit || english_edit) {
            const std::filesystem::path root = use_resource_copy(edit);
            if (english_edit) {
                const std::filesystem::path file = root / "lang" / "eng.json";
                Json texts = read_json_file(file);
                english_edit(texts);
                write_file_atomic(file, dump_pretty(texts));
            }
        }
        make_app(size);
        app->onboarding_demo_done = !with_tour;
        app->active_screen = app->demo_screen.get();
        DemoScreen& s = *app->demo_screen;
        s.poll_pointer = [this] { return pointer; };
        return s;
    }
    DemoScreen& screen() { return *app->demo_screen; }
    Demo& view() { return *screen().demo; }
    const Json& params() { return screen().demo_config["params"]; }
    double param(const std::string& key) { return params()[key].get<double>(); }

    // Holds the left button down at `at` (or releases it) for the next polls.
    void press_left(Point at) { pointer = {at, SDL_BUTTON_LMASK}; }
    void release_left(Point at) { pointer = {at, 0}; }
    void push_wheel(Point at, int y = 1) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = y;
        event.wheel.mouseX = at.x;
        event.wheel.mouseY = at.y;
        SDL_PushEvent(&event);
    }
    // Drags a card's knob to its track's right end within one frame.
    void drag_to_max(ParamSlider& card) {
        press_left(card.slider.knob_center());
        ASSERT_TRUE(frame());
        press_left({card.track_rect.right() + 40, card.slider.knob_center().y});
        ASSERT_TRUE(frame());
        release_left({card.track_rect.right() + 40, card.slider.knob_center().y});
    }
    Color at(int x, int y) const { return surface_pixel(app->screen, x, y); }
    // Whether any pixel of `rect` has exactly `color`.
    bool has_color(const IntRect& rect, Color color) const {
        for (int y = rect.top(); y < rect.bottom(); ++y) {
            for (int x = rect.left(); x < rect.right(); ++x) {
                const Color c = at(x, y);
                if (c.r == color.r && c.g == color.g && c.b == color.b)
                    return true;
            }
        }
        return false;
    }

    PointerState pointer;
    // Changes the English language file before the application is built.
    std::function<void(Json&)> english_edit;
};

inline Point centre_of(const IntRect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

}  // namespace kelvarium::testing
