// The demo screen's shared look: the colours of its texts and toggles and the drawing of its
// panels, used by the files that draw the screen's parts.
#pragma once

#include "platform/geometry.h"

namespace kelvarium {

class Painter;

inline constexpr Color TITLE_COLOR{38, 44, 60};
inline constexpr Color UNIT_COLOR{64, 70, 94};
inline constexpr Color HEAT_LINE_COLOR{70, 76, 94};
inline constexpr Color PLACEHOLDER_COLOR{120, 128, 146};
inline constexpr Color AXIS_LABEL_COLOR{42, 48, 66};
inline constexpr Color GRAPH_BOX_FILL{254, 255, 255};
inline constexpr Color TOGGLE_SHADOW{0, 0, 0, 50};

struct ToggleLook {
    Color fill, outline, ring, centre, text;
};
inline constexpr ToggleLook TOGGLE_ON{
    {72, 104, 255}, {46, 76, 210}, {255, 80, 80}, {235, 240, 255}, {255, 255, 255}};
inline constexpr ToggleLook TOGGLE_OFF{
    {244, 245, 249}, {130, 138, 156}, {170, 176, 192}, {245, 247, 252}, {70, 76, 94}};

inline int trunc_int(double value) {
    return static_cast<int>(value);
}

// An opaque rounded rectangle, drawn at the cost of its corners only.
void fill_rounded_opaque(Painter& painter, const IntRect& rect, Color color, int radius);
// A panel's shadow, body and outline.
void draw_panel_background(Painter& painter, const IntRect& panel);
// The corner radius of a panel in a window of this size, and its outline's width.
int panel_corner_radius(Size window);
constexpr int PANEL_OUTLINE_PX = 2;

}  // namespace kelvarium
