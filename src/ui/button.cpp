#include "ui/button.h"

#include <iostream>
#include <stdexcept>

#include "platform/painter.h"
#include "shell/app.h"

namespace kelvarium {

namespace {

Font button_font(const ButtonOptions& options) {
    const auto face = find_font_face(options.font, options.bold);
    if (!face)
        throw std::runtime_error("no font is installed on this system");
    return Font(*face, options.fontSize, options.bold);
}

void no_action() {
    std::cout << "no action for button" << std::endl;
}

}  // namespace

Button::Button(App& app, const std::string& text, Point position, Size size,
               std::function<void()> command_, const ButtonOptions& options)
    : screen(app.screen),
      width(size.width),
      height(size.height),
      rect{position.x, position.y, size.width, size.height},
      command(command_ ? std::move(command_) : std::function<void()>(no_action)),
      font(button_font(options)),
      button_color(options.button_color),
      text_color(options.text_color),
      border_radius(options.border_radius),
      border_color(options.border_color),
      shadow_offset(options.shadow_offset),
      shadow_color(options.shadow_color.with_default_alpha(SHADOW_ALPHA)) {
    if (shadow_offset != 0) {
        shadow_layer_ = Image(width, height);
        Painter layer(shadow_layer_, Painter::Mode::Source);
        layer.fill_rounded_rect({0, 0, width, height}, shadow_color, border_radius);
    }
    _prep_msg(text);
}

void Button::_prep_msg(const std::string& text) {
    msg_image = font.render(text, text_color, button_color);
    msg_image_rect = {rect.center_x() - msg_image.width() / 2,
                      rect.center_y() - msg_image.height() / 2, msg_image.width(),
                      msg_image.height()};
}

void Button::draw_button() {
    Painter painter(screen);
    if (shadow_offset != 0)
        painter.blit(shadow_layer_, {rect.x + shadow_offset, rect.y + shadow_offset});
    painter.fill_rounded_rect(rect, button_color, border_radius);
    if (border_color)
        painter.draw_rounded_rect(rect, *border_color, border_radius, 2);
    painter.blit(msg_image, {msg_image_rect.x, msg_image_rect.y});
}

}  // namespace kelvarium
