// Helpers for the screen tests: edited language files in a resource copy,
// wheel events, and colour comparisons with a tolerance for anti-aliasing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <SDL.h>

#include "platform/files.h"
#include "platform/geometry.h"
#include "platform/json.h"

namespace kelvarium::testing {

// Lets `edit` change the language file of `code` ("eng", "rus") under the
// resource folder `root`.
inline void edit_language_file(const std::filesystem::path& root, const std::string& code,
                               const std::function<void(Json&)>& edit) {
    const std::filesystem::path file = root / "lang" / (code + ".json");
    Json texts = read_json_file(file);
    edit(texts);
    write_file_atomic(file, dump_pretty(texts));
}

// One notch of the wheel with the pointer at (x, y); `amount` positive is a
// turn away from the user.
inline void push_wheel(int amount, int x = 0, int y = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = amount;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
#else
    (void)x;
    (void)y;
#endif
    SDL_PushEvent(&event);
}

inline void push_mouse_event(Uint32 type, int x, int y, int button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.button = Uint8(button);
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

inline ::testing::AssertionResult colors_near(Color actual, Color expected, int tolerance = 2) {
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not near " << expected;
}

}  // namespace kelvarium::testing
