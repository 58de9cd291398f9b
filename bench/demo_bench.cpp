// One frame of the simulation view at the heaviest settings the controls allow: 500 particles at
// speed 6.0 (six gas steps) in a 1840 × 560 viewport of a 1920 × 1080 window, drawn headless.
// The frame budget of the demo screen rests on this figure.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/app.h"
#include "platform/json.h"
#include "platform/random.h"
#include "scratch_config_home.h"
#include "view/demo.h"

namespace kelvarium {
namespace {

void frame_loop(benchmark::State& state, bool with_tagged_trail,
                ProfileMode profile = ProfileMode::off) {
    ScratchConfigHome home("bench");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Random::shared().seed(7);
    App app(AppOptions{.window_size = Size{1920, 1080}});
    const Json params = {{"T_left", 2000.0},  {"T_right", 100.0},   {"r", 500},  {"speed", 6.0},
                         {"size_scale", 1.3}, {"tagged_count", 10}, {"T", 500.0}};
    Demo demo(app, {40, 260}, {1840, 560}, {255, 255, 255}, {40, 50, 70}, {230, 235, 245}, params,
              Json::array({100.0, 2000.0}));
    Json record = {{"params", demo.params}};
    if (with_tagged_trail) {
        // The total stays at 500: ten of the particles become tagged ones.
        demo.set_params({{"r", 490}}, "r");
        record["params"]["r"] = 490;
        demo.add_tagged_particles(10);
        record["params"]["r"] = 500;
        demo.set_trail_enabled(true);
    }
    demo.set_profile_mode(profile);
    // Let the first steps push the random start apart and the walls set their temperatures
    // (and fill the profile's first time unit).
    for (int i = 0; i < 400; ++i)
        demo.draw_check(record);
    for (auto _ : state)
        demo.draw_check(record);
}

void BM_DemoFrame500Speed6(benchmark::State& state) {
    frame_loop(state, false);
}
BENCHMARK(BM_DemoFrame500Speed6)->Unit(benchmark::kMillisecond);

void BM_DemoFrame500Speed6TaggedTrail(benchmark::State& state) {
    frame_loop(state, true);
}
BENCHMARK(BM_DemoFrame500Speed6TaggedTrail)->Unit(benchmark::kMillisecond);

// The view's share of the live profile: its lines, scales and marks (the screen adds the numbers).
void BM_DemoFrame500Speed6Profile(benchmark::State& state) {
    frame_loop(state, false, ProfileMode::temperature_and_density);
}
BENCHMARK(BM_DemoFrame500Speed6Profile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvarium
