// The top of the program: the full-screen window and its drawing surface, the
// frame clock, the configuration store and the five screens, driven by one
// single-threaded frame loop. It builds the screens, hands each of them and
// their widgets the window as a ScreenHost, and broadcasts a new size or
// language to all of them. The screens hold it to switch between one another;
// nothing below the screens includes it.
#pragma once

#include <SDL.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "shell/frame_clock.h"
#include "shell/screen_host.h"

namespace kelvarium {

class ConfigLoader;
class OnboardingState;
class ResponsiveScreen;
class MenuScreen;
class AuthorsScreen;
class TheoryScreen;
class DemoScreen;
class TutorialScreen;

struct AppOptions {
    // A window of this size instead of a full-screen one at the first
    // monitor's size (tests, tools).
    std::optional<Size> window_size;
    // The caller calls run_frame at its own pace (a browser's animation frames), so the
    // frame clock measures but never waits.
    bool paced_by_caller = false;
};

class App final : public ScreenHost {
  public:
    static constexpr Size MIN_WINDOW{1024, 640};

    explicit App(const AppOptions& options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The frame loop; returns the exit status once the program is asked to end.
    int run();
    // One pass of the loop. False when the program is to end. A screen at
    // rest whose frame would not change (no input, no new size, language or
    // screen) is neither drawn nor presented; the clock still paces the loop.
    bool run_frame();
    // Whether the window is on the screen: it appears with the first presented frame.
    bool window_visible() const;
    // The next frame is drawn even if nothing announced a change.
    void request_redraw() override { redraw_ = true; }
    void handle_resize(Size size) override;
    // Ends the loop after the current event handling (window close, exit button).
    void request_quit() override { quit_requested_ = true; }
    bool quit_requested() const override { return quit_requested_; }
    SDL_Surface* drawing_surface() const override { return screen; }

    std::array<ResponsiveScreen*, 5> screens() const;

    // Switches the interface to the language of `language_code`, a key of
    // "language_files": stores it, reloads the language table, lets the
    // screens rebuild their texts and lays them all out again. Throws
    // std::invalid_argument for a code that is not configured; the current
    // code changes nothing. A language whose file is missing, malformed or
    // short of a required text is reported to the user and changes nothing.
    void set_language(const std::string& language_code);
    // Switches to the next language of "language_files", wrapping around.
    void toggle_language();
    // Records a finished or skipped tour ("menu_done" or "demo_done").
    void mark_onboarding_done(std::string_view key);

    Size monitor;
    Size window_size;
    Uint32 display_flags = 0;
    SDL_Surface* screen = nullptr;
    FrameClock clock;

    std::unique_ptr<MenuScreen> menu_screen;
    std::unique_ptr<AuthorsScreen> authors_screen;
    std::unique_ptr<TheoryScreen> theory_screen;
    std::unique_ptr<DemoScreen> demo_screen;
    std::unique_ptr<TutorialScreen> tutorial_screen;
    ResponsiveScreen* active_screen = nullptr;
    bool onboarding_menu_done = false;
    bool onboarding_demo_done = false;

  private:
    struct SdlSession {
        SdlSession();
        ~SdlSession();
    };
    struct Presenter;

    static Size detect_monitor();
    void open_window(bool full_screen);
    void create_canvas();
    void present();
    double configured_fps() const;

    SdlSession sdl_;
    SDL_Window* window_ = nullptr;
    // Shown with the first presented frame.
    bool window_shown_ = false;
    std::unique_ptr<Presenter> presenter_;
    ConfigLoader* config_ = nullptr;
    std::unique_ptr<OnboardingState> onboarding_state_;
    bool quit_requested_ = false;
    bool paced_by_caller_ = false;
    bool redraw_ = true;
    const ResponsiveScreen* drawn_screen_ = nullptr;
};

}  // namespace kelvarium
