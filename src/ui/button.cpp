/*
 * Builds a push button's look once and then only paints it. The constructor resolves the font,
 * pre-paints an optional shadow layer and renders the label, so draw_button just fills, outlines
 * and blits. _prep_msg renders the label again and centres it on rect, shrinking the font toward
 * min_font_size_ when the text is wider than the room between the insets. min_width gives owners
 * the width a label needs at its smallest allowed size. report_layout records the button and its
 * label with the pixel size actually used.
 */
#include "ui/button.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/painter.h"

namespace kelvarium {

namespace {

// Every button and every min_width call resolves its font here; if find_font_face yields no face,
// the button cannot be built and a runtime_error is thrown.
Font button_font(const std::vector<std::string>& families, int size, bool bold) {
    const auto face = find_font_face(families, bold);
    if (!face)
        throw std::runtime_error("no font is installed on this system");
    return Font(*face, size, bold);
}

// A label keeps clear of the rounded ends by this much on either side.
int label_inset(int height) {
    // A height of 40 gives 40 / 5 = 8; a height of 20 gives 4, raised to the floor of 6.
    return std::max(6, height / 5);
}

void no_action() {
    std::cout << "no action for button" << std::endl;
}

}  // namespace

Button::Button(ScreenHost& host, const std::string& text, Point position, Size size,
               std::function<void()> command_, const ButtonOptions& options)
    : screen(host.drawing_surface()),
      width(size.width),
      height(size.height),
      rect{position.x, position.y, size.width, size.height},
      command(command_ ? std::move(command_) : std::function<void()>(no_action)),
      font(button_font(options.font, options.fontSize, options.bold)),
      button_color(options.button_color),
      text_color(options.text_color),
      border_radius(options.border_radius),
      border_color(options.border_color),
      shadow_offset(options.shadow_offset),
      shadow_color(options.shadow_color.with_default_alpha(SHADOW_ALPHA)),
      families_(options.font),
      min_font_size_(options.min_font_size) {
    // The shadow is painted once into its own image, so each draw_button only blits it.
    if (shadow_offset != 0) {
        shadow_layer_ = Image(width, height);
        Painter layer(shadow_layer_, Painter::Mode::Source);
        layer.fill_rounded_rect({0, 0, width, height}, shadow_color, border_radius);
    }
    // Runs last because it reads width, height, rect, font, the colours, families_ and
    // min_font_size_, all set by the initialiser list.
    _prep_msg(text);
}

int Button::min_width(const std::string& text, int height, const ButtonOptions& options) {
    // With fontSize 36 and a floor of 24 the label is measured at 24; with no floor (0) it is
    // measured at 36.
    const int size = options.min_font_size > 0 ? std::min(options.min_font_size, options.fontSize)
                                               : options.fontSize;
    return button_font(options.font, size, options.bold).text_width(text) + 2 * label_inset(height);
}

void Button::_prep_msg(const std::string& text) {
    label_text = text;
    // A 200 by 40 button has an inset of 8, so the label gets 184 pixels.
    const int room = width - 2 * label_inset(height);
    if (min_font_size_ > 0 && font.text_width(text) > room) {
        // The largest size from the button's own down to the floor at which the label fits.
        int size = font.pixel_size() - 1;
        // With a 36-pixel font and a floor of 24, sizes 35 down to 25 are tried. The loop stops at
        // the first that fits, or ends at 24 without testing it.
        for (; size > min_font_size_; --size) {
            if (button_font(families_, size, font.bold()).text_width(text) <= room)
                break;
        }
        // Raises the size to the floor when the font was already at or below it. A label that does
        // not fit even at the floor is drawn anyway, wider than the room.
        size = std::max(size, min_font_size_);
        msg_image =
            button_font(families_, size, font.bold()).render(text, text_color, button_color);
        label_px = size;
    } else {
        // Taken when there is no floor or the label already fits at the button's own size.
        msg_image = font.render(text, text_color, button_color);
        label_px = font.pixel_size();
    }
    // Integer halving puts an odd extra pixel to the right and below the centre.
    msg_image_rect = {rect.center_x() - msg_image.width() / 2,
                      rect.center_y() - msg_image.height() / 2, msg_image.width(),
                      msg_image.height()};
}

void Button::draw_button() {
    Painter painter(screen);
    // The shadow goes first so the body covers it, leaving only the part shifted by shadow_offset
    // on both axes visible.
    if (shadow_offset != 0)
        painter.blit(shadow_layer_, {rect.x + shadow_offset, rect.y + shadow_offset});
    painter.fill_rounded_rect(rect, button_color, border_radius);
    if (border_color)
        painter.draw_rounded_rect(rect, *border_color, border_radius, 2);
    painter.blit(msg_image, {msg_image_rect.x, msg_image_rect.y});
}

int Button::report_layout(LayoutReport& report, const std::string& name, int parent) const {
    const int self = report.control(name, rect, parent);
    // Uses the rectangle and pixel size from the last _prep_msg, so the report matches the label
    // as drawn, including a shrunken size.
    report.text("label", msg_image_rect, self, label_px);
    return self;
}

}  // namespace kelvarium
