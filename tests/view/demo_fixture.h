// A headless application with one simulation view in it, and helpers to give the view's gas
// exactly the particles a test needs and to read the window's pixels.
#pragma once

#include <memory>
#include <vector>

#include "platform/image.h"
#include "platform/painter.h"
#include "platform/random.h"
#include "simulation/gas_support.h"
#include "support/app_fixture.h"
#include "view/demo.h"

namespace kelvarium::testing {

inline constexpr Color VIEW_BG{245, 240, 230};
inline constexpr Color VIEW_BORDER{10, 20, 30};
inline constexpr Color VIEW_SCREEN{200, 210, 220};
// The mass every particle of the shipped configuration has.
inline constexpr double PARTICLE_MASS = 2e-05;

class DemoTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        Random::shared().seed(20240611);
    }
    void TearDown() override {
        demo.reset();
        AppTest::TearDown();
    }

    static Json default_params() {
        return {{"T_left", 500.0},   {"T_right", 500.0},   {"r", 100},  {"speed", 1.0},
                {"size_scale", 1.3}, {"tagged_count", 10}, {"T", 500.0}};
    }

    // A 1000 × 600 viewport at (100, 100) of a 1600 × 900 window unless the test says otherwise.
    Demo& make_demo(Json params = default_params(), Json bounds = Json(),
                    Point position = {100, 100}, Size size = {1000, 600},
                    Size window = {1600, 900}) {
        if (!app)
            make_app(window);
        demo = std::make_unique<Demo>(*app, position, size, VIEW_BG, VIEW_BORDER, VIEW_SCREEN,
                                      params, bounds);
        record = {{"params", demo->params}};
        return *demo;
    }

    // Replaces every particle of the view's gas.
    void place(const std::vector<Particle>& particles) {
        Simulation& gas = demo->simulation;
        gas.set_params({.particles_cnt = 0});
        add_to(gas, particles);
    }

    void frame_of_view() {
        Painter(app->screen).fill({0, 0, 0});
        demo->draw_check(record);
    }

    Color at(int x, int y) const { return surface_pixel(app->screen, x, y); }

    std::unique_ptr<Demo> demo;
    Json record;
};

// The colour that `top` (with alpha) gives when laid over the opaque `bottom`.
inline Color blended(Color top, Color bottom) {
    const auto mix = [&](int a, int b) { return (a * top.a + b * (255 - top.a) + 127) / 255; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)};
}

// Channels equal within `tolerance` (composited translucent colours round either way).
inline bool near_color(Color a, Color b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

}  // namespace kelvarium::testing
