// The push button of every screen: a rounded body with an optional drop
// shadow and 2-pixel outline, and a one-line label centred on it. The button
// only draws itself and holds its action; the owning screen decides when it
// was pressed (a press of any mouse button inside `rect`). Its look is fixed
// at construction: screens build new buttons when they lay themselves out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "shell/screen_host.h"
#include "ui/layout_report.h"

namespace kelvarium {

// A colour given as (r, g, b) or (r, g, b, a). Three components leave the
// alpha to whoever uses the colour.
struct ColorSpec {
    ColorSpec(int r, int g, int b) : color{r, g, b}, has_alpha(false) {}
    ColorSpec(int r, int g, int b, int a) : color{r, g, b, a}, has_alpha(true) {}
    ColorSpec(Color c) : color(c), has_alpha(true) {}
    Color with_default_alpha(int alpha) const {
        return has_alpha ? color : color.with_alpha(alpha);
    }

    Color color;
    bool has_alpha;
};

struct ButtonOptions {
    // Families tried in order; none installed falls back to the default font.
    std::vector<std::string> font{"corbel"};
    int fontSize = 36;
    bool bold = true;
    Color button_color{240, 240, 240};
    Color text_color{0, 0, 0};
    int border_radius = 10;
    std::optional<Color> border_color = std::nullopt;
    int shadow_offset = 0;
    // A three-component shadow colour is drawn with alpha 80.
    ColorSpec shadow_color{0, 0, 0, 80};
    // 0: the label is drawn at fontSize whatever its width. Otherwise a label too wide for the
    // button is set in a smaller size down to this one; it is never wrapped, so an owner that
    // sets a floor makes the button at least `min_width` wide.
    int min_font_size = 0;
};

class Button {
  public:
    static constexpr int SHADOW_ALPHA = 80;

    // Without an action the button prints "no action for button".
    Button(ScreenHost& host, const std::string& text, Point position, Size size,
           std::function<void()> command = {}, const ButtonOptions& options = {});

    // The narrowest button of this height whose label `text` fits at the options' smallest size.
    static int min_width(const std::string& text, int height, const ButtonOptions& options);

    // Renders `text` as the new label and centres it on `rect`.
    void _prep_msg(const std::string& text);
    void draw_button();
    // Adds the button and its label, as drawn, to `report`; returns the button's index there.
    int report_layout(LayoutReport& report, const std::string& name, int parent = -1) const;

    SDL_Surface* screen;
    int width;
    int height;
    IntRect rect;
    std::function<void()> command;
    Font font;
    Color button_color;
    Color text_color;
    int border_radius;
    std::optional<Color> border_color;
    int shadow_offset;
    Color shadow_color;
    // The label as last rendered.
    std::string label_text;
    Image msg_image;
    IntRect msg_image_rect;
    // Free for the owner, e.g. the language key of the label.
    std::string label_key;
    // The pixel size the label is set in.
    int label_px = 0;

  private:
    Image shadow_layer_;
    std::vector<std::string> families_;
    int min_font_size_ = 0;
};

}  // namespace kelvarium
