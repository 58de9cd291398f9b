/*
 * Shows a gradient background with its title centred a third of the way down. Both images are
 * rebuilt at each relayout from the window's scale. Escape or any mouse press makes the menu
 * screen active.
 */
#include "screens/simple_screen.h"

#include "platform/painter.h"
#include "screens/menu_screen.h"
#include "shell/app.h"

namespace kelvarium {

SimpleScreen::SimpleScreen(App& app_, std::string title)
    : ResponsiveScreen(app_), title_(std::move(title)) {
    // The qualified call runs this class's own layout, since a subclass's override cannot be
    // reached from the base constructor.
    SimpleScreen::_relayout(app.window_size);
}

void SimpleScreen::_relayout(Size size) {
    background_ = build_vertical_gradient(size, {230, 236, 255}, {246, 248, 254});
    const double scale = calc_scale(size);
    title_image_ = get_font(int(40 * scale), true).render(title_, {30, 40, 70});
}

void SimpleScreen::_check_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Window events the base class handles go no further.
        if (handle_window_event(event))
            continue;
        if (event.type == SDL_KEYDOWN)
            on_key(event.key.keysym.sym);
        if (event.type == SDL_MOUSEBUTTONDOWN)
            on_click();
    }
}

void SimpleScreen::on_key(SDL_Keycode key) {
    if (key == SDLK_ESCAPE)
        app.active_screen = app.menu_screen.get();
}

void SimpleScreen::on_click() {
    app.active_screen = app.menu_screen.get();
}

void SimpleScreen::_update_screen() {
    Painter painter(screen);
    painter.blit(background_, {0, 0});
    painter.blit(title_image_, {(screen->w - title_image_.width()) / 2, screen->h / 3});
}

}  // namespace kelvarium
