/*
 * Helpers the screens share. They turn mouse presses and wheel notches into a press point and a
 * signed wheel amount, and trim white space. They draw a card as a shifted shadow under a filled,
 * outlined rounded rectangle, and size and draw scroll-bar thumbs. Card lengths grow with
 * `calc_scale` above 1 but never shrink. `scroll_bar` and `horizontal_scroll_bar` turn an offset
 * into a thumb place, and `scroll_offset_for_thumb` turns a dragged thumb's place back into an
 * offset.
 */
#include "screens/screen_support.h"

#include <algorithm>
#include <cmath>

#include "ui/ui_base.h"

#include <algorithm>

#include "platform/painter.h"

namespace kelvarium {

std::optional<Point> press_position(const SDL_Event& event) {
    if (event.type == SDL_MOUSEBUTTONDOWN)
        return Point{event.button.x, event.button.y};
    // Only a wheel event with vertical movement counts as a press; a purely sideways wheel event
    // gives nullopt.
    if (event.type == SDL_MOUSEWHEEL && event.wheel.y != 0) {
#if SDL_VERSION_ATLEAST(2, 26, 0)
        // Newer SDL carries the pointer's place in the wheel event itself; older versions read the
        // current mouse state instead, which may differ from where the pointer was when the event
        // was queued.
        return Point{event.wheel.mouseX, event.wheel.mouseY};
#else
        Point p;
        SDL_GetMouseState(&p.x, &p.y);
        return p;
#endif
    }
    return std::nullopt;
}

int wheel_delta(const SDL_Event& event) {
    if (event.type != SDL_MOUSEWHEEL)
        return 0;
    // Under a flipped direction SDL reports y negated, so it is negated back: y = -1 flipped gives
    // 1.
    return event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
}

std::string trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    // Empty or all-blank text gives an empty string.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    // Because a non-blank character exists, last ≥ first; for "  ab " first is 2 and last 3,
    // giving "ab".
    return std::string(text.substr(first, last - first + 1));
}

// The shadow is the card's shape in a translucent colour, painted straight onto the screen: no
// image of the window's size is made for it, which kept the first frame waiting.
namespace {

// Corners, shadow and outline grow with a window larger than the reference size, so that a card
// looks the same on a 4K screen as on a laptop; they never shrink below their sizes.
int grown(int length, Size window) {
    // With a `calc_scale` of 1.5 a length of 26 becomes 39; a scale of 0.8 is raised to 1 and
    // keeps 26. The product is truncated toward zero.
    return static_cast<int>(length * std::max(1.0, calc_scale(window)));
}

}  // namespace

int card_corner_radius(const CardStyle& style, Size window) {
    return grown(style.radius, window);
}

int card_outline_width(Size window) {
    return std::max(2, grown(2, window));
}

void draw_card(Painter& painter, const IntRect& rect, const CardStyle& style) {
    const Size window = painter.target_size();
    // The shadow is painted first so the card's fill covers all of it but the shifted edge, and
    // its shift and radius grow like the card's own.
    painter.fill_rounded_rect(
        rect.moved(grown(style.shadow_offset.x, window), grown(style.shadow_offset.y, window)),
        style.shadow_color, grown(style.shadow_radius, window));
    const int radius = card_corner_radius(style, window);
    painter.fill_rounded_rect(rect, style.fill, radius);
    painter.draw_rounded_rect(rect, style.outline, radius, card_outline_width(window));
}

ScrollBar scroll_bar(const IntRect& track, int view_height, int content_height, int offset) {
    ScrollBar bar{track, track};
    // Content that fits the view, or empty content, leaves the thumb filling the whole track.
    if (content_height <= view_height || content_height <= 0)
        return bar;
    // The thumb is never shorter than twice the track's width: a 10×200 track with view 300 and
    // content 1200 gives max(20, 50) = 50.
    const int length = std::max(track.w * 2, track.h * view_height / content_height);
    const int travel = track.h - length;
    const int range = content_height - view_height;
    // Continuing the example: travel 150 and range 900, so offset 450 puts the thumb 75 pixels
    // down.
    bar.thumb = {track.x, track.y + (range > 0 ? travel * offset / range : 0), track.w, length};
    return bar;
}

ScrollBar horizontal_scroll_bar(const IntRect& track, int view_width, int content_width,
                                int offset) {
    ScrollBar bar{track, track};
    if (content_width <= view_width || content_width <= 0)
        return bar;
    const int length = std::max(track.h * 2, track.w * view_width / content_width);
    const int travel = track.w - length;
    const int range = content_width - view_width;
    bar.thumb = {track.x + (range > 0 ? travel * offset / range : 0), track.y, length, track.h};
    return bar;
}

int scroll_offset_for_thumb(int thumb_start, int travel, int limit) {
    if (travel <= 0 || limit <= 0)
        return 0;
    // The start is clamped into the track, scaled and rounded: with travel 150 and limit 900, a
    // start of 75 gives 450.
    return int(std::nearbyint(double(std::clamp(thumb_start, 0, travel)) * limit / travel));
}

void draw_scroll_bar(Painter& painter, const ScrollBar& bar) {
    // Half the shorter side rounds the ends completely.
    const int radius = std::min(bar.track.w, bar.track.h) / 2;
    painter.fill_rounded_rect(bar.track, {226, 231, 243}, radius);
    painter.fill_rounded_rect(bar.thumb, {140, 152, 190}, radius);
}

ButtonOptions menu_button_options(int height) {
    // The text is 0.42 of the button's height but at least 22 pixels: a height of 80 gives 33.
    return ButtonOptions{.font = {"SF Pro Display", "Segoe UI", "Arial"},
                         .fontSize = std::max(22, int(height * 0.42)),
                         .bold = true,
                         .button_color = {72, 104, 255},
                         .text_color = {255, 255, 255},
                         .border_radius = 18,
                         .shadow_offset = 8,
                         .shadow_color = {64, 99, 255, 120}};
}

}  // namespace kelvarium
