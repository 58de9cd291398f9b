// Small pieces the menu, theory, tutorial and authors screens share: reading
// a pointer press from an event, the wheel's direction, trimming texts, and
// the white card with its soft shadow that every one of them draws.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <SDL.h>

#include "platform/geometry.h"
#include "platform/image.h"
#include "ui/button.h"

namespace kelvarium {

class Painter;

// Where a press happened: a press of any mouse button, or a notch of the
// wheel, which acts as a press where the pointer is (the wheel's notches are
// the mouse's fourth and fifth buttons). nullopt for every other event.
std::optional<Point> press_position(const SDL_Event& event);

// The wheel's vertical amount of a wheel event, positive when turned away
// from the user whatever the system's scrolling direction; 0 otherwise.
int wheel_delta(const SDL_Event& event);

// `text` without leading and trailing white space.
std::string trim(std::string_view text);

// A card's look: the shadow's colour, corner radius and shift, the body's
// fill and radius and its 2-pixel outline.
struct CardStyle {
    Color shadow_color;
    int shadow_radius = 0;
    Point shadow_offset;
    Color fill{255, 255, 255};
    int radius = 0;
    Color outline;
};

// The white content card of the tutorial and the menu's button card.
inline const CardStyle CONTENT_CARD_STYLE{.shadow_color = {15, 22, 58, 60},
                                          .shadow_radius = 28,
                                          .shadow_offset = {12, 16},
                                          .fill = {255, 255, 255},
                                          .radius = 26,
                                          .outline = {215, 220, 235}};

// The blue "back to the menu" button of the tutorial and authors pages at a
// button height.
ButtonOptions menu_button_options(int height);

// A vertical scroll bar: a thin track along `track` and a thumb whose length and place show
// which part of `content_height` pixels the view of `view_height` pixels shows at `offset`.
struct ScrollBar {
    IntRect track;
    IntRect thumb;
};
ScrollBar scroll_bar(const IntRect& track, int view_height, int content_height, int offset);
// The same across: a track along the bottom of a view and a thumb that shows which part of
// `content_width` pixels the view of `view_width` pixels shows at `offset`.
ScrollBar horizontal_scroll_bar(const IntRect& track, int view_width, int content_width,
                                int offset);
// The offset a thumb dragged to `thumb_start` pixels from its track's start stands for, when
// the thumb travels `travel` pixels while the content moves `limit` pixels.
int scroll_offset_for_thumb(int thumb_start, int travel, int limit);
void draw_scroll_bar(Painter& painter, const ScrollBar& bar);

// A card's shadow is a translucent layer of the card's size, built once at
// layout and blended shifted below the card every frame.
void draw_card(Painter& painter, const IntRect& rect, const CardStyle& style);
// The corner radius and outline width `draw_card` gives a card of this style in a window of
// this size.
int card_corner_radius(const CardStyle& style, Size window);
int card_outline_width(Size window);

}  // namespace kelvarium
