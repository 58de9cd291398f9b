// The flux graph's settings over arbitrary configuration files: whatever the
// section holds, the graph and the demo screen's flux panel are drawn from it in
// bounded time.
#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/app.h"
#include "fuzz/fuzz_support.h"
#include "platform/json.h"
#include "platform/painter.h"
#include "screens/demo_screen.h"
#include "view/demo.h"

using namespace kelvarium;

namespace {

App& application() {
    fuzz::scratch();
    static App app(AppOptions{.window_size = Size{1024, 640}});
    return app;
}

}  // namespace

// The application is built once, before the first input, so that its start-up does not count
// against the time an input may take.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    App& app = application();
    DemoScreen& screen = *app.demo_screen;
    Demo& demo = *screen.demo;
    const Json config = Json::parse(data, data + size, nullptr, false);
    demo._configure_flux_graph(config);

    if (!(demo.flux_display_scale > 0.0) || !std::isfinite(demo.flux_display_scale))
        fuzz::fail("the display scale is not usable");
    if (!(demo.flux_axis_max > demo.flux_axis_min) || !std::isfinite(demo.flux_axis_span))
        fuzz::fail("the axis limits are not usable");
    if (demo.flux_grid_lines < 2 || demo.flux_follow_window_samples < 8)
        fuzz::fail("a count is below its minimum");
    if (!(demo.flux_time_window > 0.0) || !std::isfinite(demo.flux_time_window))
        fuzz::fail("the time window is not usable");

    // A rising, wobbling history, enough for the graph to follow it.
    demo.midplane_flux_samples.clear();
    for (int i = 0; i < 60; ++i) {
        const double t = 0.05 * i;
        demo.midplane_flux_samples.push_back({t, std::sin(t), 0.5 * std::sin(t), 0.02 * i});
    }
    demo.draw_midplane_flux_graph(app.screen, {20, 20, 300, 160});
    Painter painter(app.screen);
    screen._draw_flux_panel(painter);
    return 0;
}
