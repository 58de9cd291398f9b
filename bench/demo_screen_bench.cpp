// One whole frame of the demo screen (_update_screen: background, live sliders, six gas steps,
// box, counters, badges, cards, buttons, flux panel with a populated graph) at 1920 × 1080 with
// 500 particles at speed 6.0 and no tour, drawn headless. The resident memory before and after
// the measured frames is reported too: nothing the frame keeps may grow with the frame count.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/app.h"
#include "platform/random.h"
#include "scratch_config_home.h"
#include "screens/demo_screen.h"

namespace kelvarium {
namespace {

double resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// What a measured frame shows besides the default screen.
struct FrameSetup {
    int profile = 0;           // presses of the profile button (1: temperature, 2: and density)
    bool since_reset = false;  // the heat graph's view of the whole run
    // Beyond the size slider's range: the view's own control, which the Apply button calls.
    std::optional<double> radius_scale;
    std::optional<Integrator> integrator;
};

// A full frame of the demo screen at 1920 × 1080 with 500 particles at the highest speed and
// walls at 2000 and 100 K, set up as `setup` says.
void demo_screen_frames(benchmark::State& state, const FrameSetup& setup = {}) {
    ScratchConfigHome home("screen-bench");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Random::shared().seed(11);
    App app(AppOptions{.window_size = Size{1920, 1080}});
    app.onboarding_demo_done = true;
    DemoScreen& screen = *app.demo_screen;
    app.active_screen = &screen;
    screen.slider_particle_count->set_value(500);
    screen.slider_speed->set_value(6.0);
    screen.slider_T_left->set_value(2000);
    screen.slider_T_right->set_value(100);
    for (int i = 0; i < setup.profile; ++i)
        screen.cycle_profile();
    screen._since_reset_view = setup.since_reset;
    if (setup.radius_scale)
        screen.demo->update_radius_scale(*setup.radius_scale);
    if (setup.integrator)
        screen.demo->simulation.set_integrator(*setup.integrator);
    // Fill the flux history (and the profile's window) well past the 600 samples the graph takes.
    for (int i = 0; i < 900; ++i)
        screen._update_screen();
    if (screen.demo->simulation._n_particles() != 500 || screen.demo->_speed_steps != 6 ||
        screen.demo->midplane_flux_samples.size() < 600 ||
        (setup.radius_scale && screen.demo->physical_radius_scale != *setup.radius_scale)) {
        state.SkipWithError("the screen did not reach the measured settings");
        return;
    }
    if (setup.profile > 0 && screen.demo->profile_overlay().collecting) {
        state.SkipWithError("the profile is still collecting");
        return;
    }

    const double before = resident_kib();
    for (auto _ : state)
        screen._update_screen();
    state.counters["rss_start_KiB"] = before;
    state.counters["rss_growth_KiB"] = resident_kib() - before;
}

void BM_DemoScreenFrame1920x1080(benchmark::State& state) {
    demo_screen_frames(state);
}
BENCHMARK(BM_DemoScreenFrame1920x1080)->Unit(benchmark::kMillisecond);

// The same frame with the disks at twice their base size, with either integrator: 0 the fixed
// step, 1 the exact gas.
void BM_DemoScreenFrame1920x1080Size2(benchmark::State& state) {
    demo_screen_frames(
        state, {.radius_scale = 2.0,
                .integrator = state.range(0) ? Integrator::event_driven : Integrator::fixed_step});
}
BENCHMARK(BM_DemoScreenFrame1920x1080Size2)
    ->ArgName("event_driven")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The same frame with the live profile on: the overlay's cost is the difference.
void BM_DemoScreenFrame1920x1080Profile(benchmark::State& state) {
    demo_screen_frames(state, {.profile = static_cast<int>(state.range(0))});
}
BENCHMARK(BM_DemoScreenFrame1920x1080Profile)
    ->ArgName("mode")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// The same frame with the heat graph showing the whole run since reset.
void BM_DemoScreenFrame1920x1080SinceReset(benchmark::State& state) {
    demo_screen_frames(state, {.since_reset = true});
}
BENCHMARK(BM_DemoScreenFrame1920x1080SinceReset)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvarium
