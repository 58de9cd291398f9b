// Start-up as a user meets it, at 1920 × 1080 with the shipped resources (both theory documents
// in place), headless: from building the application to its first presented frame of the menu,
// and from that frame to the first frame of the theory screen opened straight after it. Wall
// time is what counts here, since work handed to a worker thread still has to be waited for.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "app/app.h"
#include "scratch_config_home.h"
#include "screens/menu_screen.h"
#include "screens/theory_screen.h"
#include "shell/config.h"
#include "shell/language.h"

namespace kelvarium {
namespace {

constexpr Size WINDOW{1920, 1080};

// Every start reads the configuration and the language files again, as a fresh process does.
std::unique_ptr<App> start_app() {
    ConfigLoader::reset_instance();
    Language::reset_instance();
    auto app = std::make_unique<App>(AppOptions{.window_size = WINDOW});
    // The first-run tour is a different first frame; measure the everyday start.
    app->onboarding_menu_done = true;
    return app;
}

void BM_StartToFirstMenuFrame1920x1080(benchmark::State& state) {
    ScratchConfigHome home("startup-bench");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    start_app().reset();  // the user's configuration folder exists after the first start
    for (auto _ : state) {
        auto app = start_app();
        if (!app->run_frame() || app->active_screen != app->menu_screen.get()) {
            state.SkipWithError("the menu did not draw its first frame");
            break;
        }
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstMenuFrame1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenTheoryFirstFrame1920x1080(benchmark::State& state) {
    ScratchConfigHome home("startup-bench");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    start_app().reset();
    for (auto _ : state) {
        state.PauseTiming();
        auto app = start_app();
        app->run_frame();
        state.ResumeTiming();
        app->active_screen = app->theory_screen.get();
        app->run_frame();
        state.PauseTiming();
        const bool shown = !app->theory_screen->scaled_pages.empty();
        app.reset();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the theory screen shows no page");
            break;
        }
    }
}
BENCHMARK(BM_OpenTheoryFirstFrame1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kelvarium
