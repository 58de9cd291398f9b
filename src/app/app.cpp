#include "app/app.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/json.h"
#include "platform/monitor.h"
#include "platform/painter.h"
#include "screens/authors_screen.h"
#include "screens/demo_screen.h"
#include "screens/menu_screen.h"
#include "screens/theory_screen.h"
#include "screens/tutorial_screen.h"
#include "shell/app_config.h"
#include "shell/config.h"
#include "shell/language.h"
#include "shell/onboarding_state.h"

namespace kelvarium {

App::SdlSession::SdlSession() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        throw std::runtime_error(std::string("cannot start the window system: ") + SDL_GetError());
    }
    if (TTF_Init() != 0) {
        SDL_Quit();
        throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
    }
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
}

App::SdlSession::~SdlSession() {
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
}

// The screens draw onto a canvas of window_size; each frame it is copied
// onto the window's own surface. When the window has another size than the
// canvas (a full-screen desktop larger than a clamped size, say) the frame
// is scaled smoothly to fit, keeping its proportions: the scaled
// presentation. A plain copy needs no graphics driver, so the program
// behaves the same on every machine.
struct App::Presenter {
    SDL_Surface* canvas = nullptr;

    ~Presenter() { release(); }
    void release() {
        if (canvas)
            SDL_FreeSurface(canvas);
        canvas = nullptr;
    }
};

App::App(const AppOptions& options)
    : presenter_(std::make_unique<Presenter>()), paced_by_caller_(options.paced_by_caller) {
    monitor = options.window_size ? *options.window_size : detect_monitor();
    window_size = monitor;
    // A size given by the caller is a window of exactly that size; otherwise
    // the window covers the whole monitor.
    open_window(!options.window_size);
    clock = FrameClock();
    config_ = &ConfigLoader::instance();
    validate_app_config(*config_);
    onboarding_state_ = std::make_unique<OnboardingState>();
    // The screens read their texts while they are built.
    Language::instance();
    menu_screen = std::make_unique<MenuScreen>(*this);
    authors_screen = std::make_unique<AuthorsScreen>(*this);
    theory_screen = std::make_unique<TheoryScreen>(*this);
    demo_screen = std::make_unique<DemoScreen>(*this);
    tutorial_screen = std::make_unique<TutorialScreen>(*this);
    onboarding_menu_done = onboarding_state_->menu_done();
    onboarding_demo_done = onboarding_state_->demo_done();
    // Each screen laid itself out for the window as it was built.
    active_screen = menu_screen.get();
}

App::~App() {
    // Screens hold fonts and images; they go before the window system does.
    menu_screen.reset();
    authors_screen.reset();
    theory_screen.reset();
    demo_screen.reset();
    tutorial_screen.reset();
    presenter_.reset();
    if (window_)
        SDL_DestroyWindow(window_);
}

std::array<ResponsiveScreen*, 5> App::screens() const {
    return {menu_screen.get(), authors_screen.get(), theory_screen.get(), demo_screen.get(),
            tutorial_screen.get()};
}

Size App::detect_monitor() {
    if (const auto size = first_monitor_size())
        return *size;
    if (const auto size = desktop_size())
        return *size;
    return MIN_WINDOW;
}

void App::open_window(bool full_screen) {
    // The frame is drawn in memory and copied to the window; routing that
    // copy through OpenGL only costs time, and on machines without a
    // graphics driver it runs in a software rasteriser at full price.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    display_flags = full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    // The window stays hidden until the first frame is ready to go into it, so that it never
    // shows empty while the screens are being built.
    window_ =
        SDL_CreateWindow("Kelvarium", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         window_size.width, window_size.height, display_flags | SDL_WINDOW_HIDDEN);
    if (!window_) {
        throw std::runtime_error(std::string("cannot open the window: ") + SDL_GetError());
    }
    create_canvas();
}

void App::create_canvas() {
    presenter_->release();
    presenter_->canvas = SDL_CreateRGBSurfaceWithFormat(0, window_size.width, window_size.height,
                                                        32, SDL_PIXELFORMAT_RGB888);
    if (!presenter_->canvas) {
        throw std::runtime_error(std::string("cannot create the drawing surface: ") +
                                 SDL_GetError());
    }
    screen = presenter_->canvas;
}

bool App::window_visible() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0;
}

void App::present() {
    if (!window_shown_) {
        SDL_ShowWindow(window_);
        window_shown_ = true;
    }
    SDL_Surface* canvas = presenter_->canvas;
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target)
        return;
    if (target->w == canvas->w && target->h == canvas->h) {
        SDL_BlitSurface(canvas, nullptr, target, nullptr);
    } else {
        present_scaled(canvas, target);
    }
    SDL_UpdateWindowSurface(window_);
}

void App::handle_resize(Size size) {
    const Size clamped{std::max(size.width, MIN_WINDOW.width),
                       std::max(size.height, MIN_WINDOW.height)};
    if (clamped == window_size)
        return;
    window_size = clamped;
    SDL_SetWindowSize(window_, window_size.width, window_size.height);
    create_canvas();
    redraw_ = true;
    for (ResponsiveScreen* s : screens())
        s->on_window_resize(window_size);
}

double App::configured_fps() const {
    return json_to_number((*config_)["FPS"]).value_or(0.0);
}

bool App::run_frame() {
    if (quit_requested_)
        return false;
    active_screen->_check_events();
    if (quit_requested_)
        return false;
    if (redraw_ || active_screen != drawn_screen_ || active_screen->moving()) {
        redraw_ = false;
        drawn_screen_ = active_screen;
        active_screen->_update_screen();
        present();
    }
    clock.tick(paced_by_caller_ ? 0.0 : configured_fps());
    return true;
}

int App::run() {
    while (run_frame()) {
    }
    return 0;
}

}  // namespace kelvarium
