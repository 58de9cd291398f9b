// The parameter slider: a white card with a shadow that shows a parameter's
// name, its value with a unit, and a track with a round knob. The value moves
// in steps between two bounds and is reported with a fixed number of
// decimals; every frame the card writes it into the owner's parameter map.
// The owning screen drives the knob with the pointer (SliderImpl_); the card
// never moves after it is built, screens build new ones at every layout.
#pragma once

#include <map>
#include <string>

#include <SDL.h>

#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "shell/screen_host.h"
#include "ui/layout_report.h"

namespace kelvarium {

class Painter;
class ParamSlider;

using ParamMap = std::map<std::string, double>;

struct SliderOptions {
    std::string value_suffix = "";
    int padding = 18;
    Color card_color{255, 255, 255};
    Color card_border{214, 220, 235};
    Color shadow_color{15, 22, 58, 45};
    int label_size = 18;
    int value_size = 20;
    int track_height = 8;
    Color track_color{215, 219, 232};
    Color fill_color{72, 104, 255};
    Color knob_color{72, 104, 255};
    Color knob_hover_color{52, 82, 230};
    // 0: the label is drawn at label_size whatever its width. Otherwise a label wider than the
    // card's inside is set in a smaller size down to this one, and when even that is too wide
    // it is wrapped to two lines; the value line follows the label's last line.
    int min_label_size = 0;
    int radius = 14;
    Point shadow_offset{6, 8};
    // The decimal mark of the value line: '.' in English, ',' in Russian.
    char decimal_mark = '.';
};

// The value line: plain digits with 0 decimals, else fixed-point with
// exactly `decimals` places; a space and the suffix follow when there is one.
std::string format_slider_value(double value, int decimals, const std::string& suffix,
                                char decimal_mark = '.');

// The track and the knob. The owning screen sets `hovered` and `grabbed`;
// the slider reads them only for the knob's colour.
class SliderImpl_ {
  public:
    SliderImpl_(const ParamSlider& owner, double min, double max, IntRect track, int track_height,
                double value);

    // Puts the knob under the pointer's x, limited to the track, and takes
    // the raw value from there.
    void move_slider(Point position);
    double get_value() const { return value_; }
    // Clamps the value to the bounds and puts the knob where it belongs.
    void set_value(double value);
    // Like set_value, for a value the program sets: it is kept as it is
    // rather than snapped to the card's step, until the user drags the knob.
    void set_program_value(double value);
    // Whether the value came from a drag, and so snaps to the step.
    bool snaps() const { return snaps_; }
    void draw(Painter& painter) const;
    Point knob_center() const { return knob_; }

    const ParamSlider& owner;
    bool hovered = false;
    bool grabbed = false;
    double min;
    double max;
    IntRect track;
    int knob_radius;
    // The knob's bounding square; screens hit-test it.
    IntRect button_rect;

  private:
    void place_knob(int x);

    double value_ = 0.0;
    bool snaps_ = true;
    Point knob_;
    Image knob_shadow_;
};

class ParamSlider {
  public:
    // The card at `card_rect`; the knob starts at `initial_fraction` of the
    // range (clamped to [0, 1]). The track and knob refer back to the card,
    // so a card stays where it was built: hold it in a std::optional or a
    // std::unique_ptr.
    ParamSlider(ScreenHost& host, std::string name, IntRect card_rect, double min_val,
                double max_val, double step, std::string name_par, int decimals,
                double initial_fraction, const SliderOptions& options = {});
    ParamSlider(const ParamSlider&) = delete;
    ParamSlider& operator=(const ParamSlider&) = delete;

    // Draws the card and stores getValue() in `params` under name_par.
    void draw_check(ParamMap& params);
    // The value clamped and rounded to `decimals`. A value the user dragged
    // to is snapped to the step grid first, and its knob jumps onto it.
    double getValue();
    // Moves the knob to `value`, clamped to the bounds. The card then shows
    // this value even off the step grid (the gas's particle count after
    // tagged particles were added, say), until the user drags the knob.
    void set_value(double value) { slider.set_program_value(value); }
    void set_label(const std::string& text);
    // Adds the card, its label, value line and knob, as last drawn, to `report`.
    int report_layout(LayoutReport& report, const std::string& name, int parent = -1) const;
    // The value line as last drawn.
    const std::string& value_text() const { return value_text_; }

    ScreenHost& host;
    SDL_Surface* screen;
    std::string name;
    std::string name_par;
    double min_val;
    double max_val;
    double step;
    int decimals;
    std::string value_suffix;
    IntRect card_rect;
    int padding;
    Color card_color;
    Color card_border;
    Color shadow_color;
    Font label_font;
    Font value_font;
    int track_height;
    // The padding above the label and below the track: `padding`, or less in a card too low for
    // the label, the value line and the knob one under the other.
    int vertical_padding;
    IntRect track_rect;
    Color track_color;
    Color fill_color;
    Color knob_color;
    Color knob_hover_color;
    SliderImpl_ slider;
    // Height the label takes as drawn; the owner may reserve more (`reserved_label_height`) so
    // that the value lines of cards side by side share one baseline.
    int label_height() const { return label_image_.height(); }
    int reserved_label_height = 0;

  private:
    static constexpr Color LABEL_COLOR{58, 64, 82};
    static constexpr Color VALUE_COLOR{27, 32, 42};

    Image label_image_;
    std::string value_text_;
    Image value_image_;
    Point value_at_;
    int min_label_size_ = 0;
    int label_px_ = 0;
    char decimal_mark_ = '.';
    int radius_ = 14;
    Point shadow_offset_{6, 8};
};

}  // namespace kelvarium
