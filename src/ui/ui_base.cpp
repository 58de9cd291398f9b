/*
 * Implements the screen base's event plumbing and the helpers every screen shares. Each event that
 * poll_event returns first requests a redraw, and handle_window_event hands close and resize
 * events to the host rather than to the screen. Fonts, scale factors and gradients are free
 * functions; Background keeps one gradient image that set drops and image() rebuilds on demand.
 */
#include "ui/ui_base.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kelvarium {

ResponsiveScreen::ResponsiveScreen(App& app_, ScreenHost& host_)
    : app(app_), screen(host_.drawing_surface()), host(host_) {}

void ResponsiveScreen::on_window_resize(Size size) {
    // The surface is taken again before _relayout, since a resize may give the window a new one.
    screen = host.drawing_surface();
    _relayout(size);
}

bool ResponsiveScreen::poll_event(SDL_Event& event) {
    // Quit is checked before polling, so nothing is dequeued once it has been requested.
    if (host.quit_requested() || !SDL_PollEvent(&event))
        return false;
    // Whatever the event does, the frame after it is drawn: this is the one
    // place where input reaches a screen.
    host.request_redraw();
    return true;
}

bool ResponsiveScreen::handle_window_event(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        host.request_quit();
        return true;
    }
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_RESIZED ||
                                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        host.handle_resize({event.window.data1, event.window.data2});
        return true;
    }
    return false;
}

std::optional<FontFace> preferred_font_face(bool bold) {
    static const std::array<std::string, 7> families = {
        "SF Pro Display", "Helvetica Neue", "Avenir Next", "Segoe UI",
        "Roboto",         "Arial",          "sans-serif"};
    return find_font_face(families, bold);
}

Font get_font(int size, bool bold) {
    const auto face = preferred_font_face(bold);
    if (!face)
        throw std::runtime_error("no font is installed on this system");
    return Font(*face, size, bold);
}

double calc_scale(std::optional<Size> size, const ScaleBounds& bounds) {
    if (!size || bounds.base.width <= 0 || bounds.base.height <= 0)
        return 1.0;
    // At 1280 x 720 both ratios give 0.8; at 3840 x 1600 the height ratio 1.78 wins over 2.4.
    const double raw = std::min(double(size->width) / bounds.base.width,
                                double(size->height) / bounds.base.height);
    return std::max(bounds.min_scale, std::min(bounds.max_scale, raw));
}

double text_scale(double s) {
    // At s = 0.5 this gives 0.7, so font_px(18, 0.5) rounds 12.6 to 13.
    return s >= 1.0 ? s : 0.4 + 0.6 * s;
}

int scaled_px(double base, double s) {
    return std::max(1, static_cast<int>(base * s));
}

int font_px(double base, double s) {
    return std::max(1, static_cast<int>(std::nearbyint(base * text_scale(s))));
}

int body_px(double s) {
    return font_px(BODY_TEXT_PX, s);
}

int caption_px(double s) {
    return font_px(CAPTION_TEXT_PX, s);
}

Image build_vertical_gradient(Size size, Color top, Color bottom) {
    const int width = std::max(size.width, 1);
    const int height = std::max(size.height, 1);
    Image image(width, height, true);
    // A single row has no span to interpolate over, so it takes the top colour.
    if (size.height <= 1) {
        image.fill_row(0, top);
        return image;
    }
    for (int y = 0; y < height; ++y) {
        // t runs from 0 on the first row to 1 on the last, so both end colours appear exactly.
        const double t = double(y) / (height - 1);
        const auto channel = [t](int a, int b) { return int(std::floor(a + (b - a) * t)); };
        image.fill_row(
            y, {channel(top.r, bottom.r), channel(top.g, bottom.g), channel(top.b, bottom.b)});
    }
    return image;
}

void Background::set(Size size, Color top, Color bottom) {
    if (size == size_ && top == top_ && bottom == bottom_)
        return;
    size_ = size;
    top_ = top;
    bottom_ = bottom;
    // The image is only cleared here; image() rebuilds it on first use.
    image_ = Image();
}

const Image& Background::image() {
    if (image_.empty())
        image_ = build_vertical_gradient(size_, top_, bottom_);
    return image_;
}

}  // namespace kelvarium
