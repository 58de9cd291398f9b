#include "ui/slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/numbers.h"
#include "platform/painter.h"
#include "ui/two_lines.h"
#include "ui/ui_base.h"

namespace kelvarium {

namespace {

constexpr int CARD_RADIUS = 14;
constexpr int CARD_SHADOW_RADIUS = 16;
constexpr Color KNOB_SHADOW{0, 0, 0, 55};
constexpr int KNOB_SHADOW_DROP = 3;

int knob_radius_for(int track_height) {
    return std::max(10, 2 * track_height);
}

int value_gap_for(int padding) {
    return std::max(4, floor_div(padding, 2));
}

// The track's centre line: half a track above the bottom padding, and high enough for the
// whole knob to stay on the card.
int track_centre_for(const IntRect& card, int vertical_padding, int track_height) {
    return card.bottom() -
           std::max(vertical_padding + floor_div(track_height, 2), knob_radius_for(track_height));
}

// The padding above the label and below the track: the card's own, or less (down to 4) when
// the card is too low for the label, the value line and the knob to lie one under the other.
int vertical_padding_for(const IntRect& card, int padding, int track_height, const Font& label,
                         const Font& value) {
    const int rows = label.text_size("0").height + value_gap_for(padding) +
                     value.text_size("0").height + knob_radius_for(track_height);
    for (int pad = padding; pad >= 4; --pad) {
        if (card.top() + pad + rows <= track_centre_for(card, pad, track_height))
            return pad;
    }
    return padding;
}

// The track runs inside the card's padding. A knob larger than the padding moves the track in by
// its radius, so that the knob stays on the card at both ends and never reaches into a
// neighbour.
IntRect track_for(const IntRect& card, int padding, int vertical_padding, int track_height) {
    const int inset = std::max(padding, knob_radius_for(track_height));
    const int left = card.left() + inset;
    const int right = card.right() - inset;
    const int width = std::max(1, right - left);
    const int centre_y = track_centre_for(card, vertical_padding, track_height);
    return {left, centre_y - floor_div(track_height, 2), width, track_height};
}

// Keeps a value inside [low, high]; with high below low the lower bound wins.
double clamp_to(double value, double low, double high) {
    return std::max(low, std::min(high, value));
}

}  // namespace

std::string format_slider_value(double value, int decimals, const std::string& suffix,
                                char decimal_mark) {
    char buffer[64];
    if (decimals <= 0) {
        // Plain digits, and never "-0".
        const double whole = round_half_even(value);
        std::snprintf(buffer, sizeof buffer, "%.0f", whole == 0.0 ? 0.0 : whole);
    } else {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    }
    std::string text = with_decimal_mark(buffer, decimal_mark);
    if (!suffix.empty())
        text += " " + suffix;
    return text;
}

SliderImpl_::SliderImpl_(const ParamSlider& owner_, double min_, double max_, IntRect track_,
                         int track_height, double value)
    : owner(owner_),
      min(min_),
      max(max_),
      track(track_),
      knob_radius(knob_radius_for(track_height)) {
    // One pixel more than the knob's diameter, so that the circle, centred
    // on a pixel like the knob itself, is not cut at the layer's edge.
    const int side = 2 * knob_radius + 1;
    knob_shadow_ = Image(side, side);
    Painter layer(knob_shadow_, Painter::Mode::Source);
    layer.fill_circle({double(knob_radius), double(knob_radius)}, knob_radius, KNOB_SHADOW);
    set_value(value);
}

void SliderImpl_::place_knob(int x) {
    knob_ = {x, track.top() + floor_div(track.h, 2)};
    button_rect = {knob_.x - knob_radius, knob_.y - knob_radius, 2 * knob_radius, 2 * knob_radius};
}

void SliderImpl_::move_slider(Point position) {
    const int x = std::clamp(position.x, track.left(), track.left() + track.w);
    place_knob(x);
    const double fraction = double(x - track.left()) / std::max(1, track.w);
    value_ = min + fraction * (max - min);
    snaps_ = true;
}

void SliderImpl_::set_program_value(double value) {
    set_value(value);
    snaps_ = false;
}

void SliderImpl_::set_value(double value) {
    if (!(max > min)) {
        value_ = min;
        place_knob(track.left());
        return;
    }
    value_ = clamp_to(value, min, max);
    const double fraction = (value_ - min) / (max - min);
    place_knob(round_to_int(track.left() + fraction * track.w));
}

void SliderImpl_::draw(Painter& painter) const {
    const int top = track.top();
    painter.fill_rect({track.left(), top, track.w, track.h}, owner.track_color);
    painter.fill_rect({track.left(), top, knob_.x - track.left(), track.h}, owner.fill_color);
    painter.blit(knob_shadow_, {knob_.x - knob_radius, knob_.y + KNOB_SHADOW_DROP - knob_radius});
    const Color knob = hovered || grabbed ? owner.knob_hover_color : owner.knob_color;
    painter.fill_circle({double(knob_.x), double(knob_.y)}, knob_radius, knob);
}

ParamSlider::ParamSlider(ScreenHost& host_, std::string name_, IntRect card_rect_, double min_val_,
                         double max_val_, double step_, std::string name_par_, int decimals_,
                         double initial_fraction, const SliderOptions& options)
    : host(host_),
      screen(host_.drawing_surface()),
      name(std::move(name_)),
      name_par(std::move(name_par_)),
      min_val(min_val_),
      max_val(max_val_),
      step(step_),
      decimals(decimals_),
      value_suffix(options.value_suffix),
      card_rect(card_rect_),
      padding(options.padding),
      card_color(options.card_color),
      card_border(options.card_border),
      shadow_color(options.shadow_color),
      label_font(get_font(options.label_size, true)),
      value_font(get_font(options.value_size, true)),
      track_height(options.track_height),
      vertical_padding(vertical_padding_for(card_rect_, options.padding, options.track_height,
                                            label_font, value_font)),
      track_rect(track_for(card_rect_, options.padding, vertical_padding, options.track_height)),
      track_color(options.track_color),
      fill_color(options.fill_color),
      knob_color(options.knob_color),
      knob_hover_color(options.knob_hover_color),
      slider(*this, min_val_, max_val_, track_rect, options.track_height,
             min_val_ + clamp_to(initial_fraction, 0.0, 1.0) * (max_val_ - min_val_)),
      min_label_size_(options.min_label_size),
      decimal_mark_(options.decimal_mark),
      radius_(options.radius),
      shadow_offset_(options.shadow_offset) {
    set_label(name);
}

void ParamSlider::set_label(const std::string& text) {
    name = text;
    const int room = card_rect.w - 2 * padding;
    label_px_ = label_font.pixel_size();
    if (min_label_size_ <= 0 || label_font.text_width(name) <= room) {
        label_image_ = label_font.render(name, LABEL_COLOR);
        return;
    }
    // The largest size down to the floor at which the label fits on one line.
    for (int size = label_font.pixel_size() - 1; size >= min_label_size_; --size) {
        const Font smaller = get_font(size, true);
        if (smaller.text_width(name) <= room) {
            label_px_ = size;
            label_image_ = smaller.render(name, LABEL_COLOR);
            return;
        }
    }
    // Two lines at the floor size, broken at the space that leaves the wider line narrowest.
    label_px_ = std::max(1, std::min(min_label_size_, label_font.pixel_size()));
    const Font smallest = get_font(label_px_, true);
    const auto lines = split_in_two_lines(smallest, name);
    if (!lines) {
        label_image_ = smallest.render(name, LABEL_COLOR);
        return;
    }
    const Image first = smallest.render(lines->first, LABEL_COLOR);
    const Image second = smallest.render(lines->second, LABEL_COLOR);
    const int line = smallest.line_height();
    label_image_ = Image(std::max(first.width(), second.width()), line + second.height());
    Painter painter(label_image_);
    painter.blit(first, {0, 0});
    painter.blit(second, {0, line});
}

double ParamSlider::getValue() {
    const double raw = slider.get_value();
    double snapped = raw;
    if (step > 0.0 && slider.snaps())
        snapped = min_val + round_half_even((raw - min_val) / step) * step;
    snapped = clamp_to(snapped, min_val, max_val);
    if (std::abs(snapped - raw) > 1e-09)
        slider.set_value(snapped);
    return decimals <= 0 ? round_half_even(snapped) : round_to_decimals(snapped, decimals);
}

void ParamSlider::draw_check(ParamMap& params) {
    screen = host.drawing_surface();
    Painter painter(screen);
    painter.fill_rounded_rect(card_rect.moved(shadow_offset_.x, shadow_offset_.y), shadow_color,
                              radius_ + CARD_SHADOW_RADIUS - CARD_RADIUS);
    painter.fill_rounded_rect(card_rect, card_color, radius_);
    painter.draw_rounded_rect(card_rect, card_border, radius_, 2);

    const double value = getValue();
    params[name_par] = value;

    const Point label_at{card_rect.x + padding, card_rect.y + vertical_padding};
    painter.blit(label_image_, label_at);

    // The value line is rendered again only when its text changes.
    const std::string text = format_slider_value(value, decimals, value_suffix, decimal_mark_);
    if (text != value_text_) {
        value_text_ = text;
        value_image_ = value_font.render(value_text_, VALUE_COLOR);
    }
    value_at_ = {card_rect.x + padding, label_at.y +
                                            std::max(label_image_.height(), reserved_label_height) +
                                            value_gap_for(padding)};
    painter.blit(value_image_, value_at_);

    slider.draw(painter);
}

int ParamSlider::report_layout(LayoutReport& report, const std::string& name, int parent) const {
    const int self = report.control(name, card_rect, parent);
    report.text("label",
                {card_rect.x + padding, card_rect.y + vertical_padding, label_image_.width(),
                 label_image_.height()},
                self, label_px_);
    report.text("value", {value_at_.x, value_at_.y, value_image_.width(), value_image_.height()},
                self, value_font.pixel_size());
    report.line("track", track_rect, self);
    // The knob may reach past the card's padding at the track's ends; it must only stay clear
    // of everything else.
    report.add(LayoutReport::Kind::Control, "knob", slider.button_rect, self, false);
    return self;
}

}  // namespace kelvarium
