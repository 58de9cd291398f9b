#include "screens/menu_screen.h"

#include "screens/authors_screen.h"
#include "screens/demo_screen.h"
#include "screens/theory_screen.h"
#include "screens/tutorial_screen.h"
#include "shell/app.h"

namespace kelvarium {

void MenuScreen::on_key(SDL_Keycode key) {
    switch (key) {
        case SDLK_1:
            app.active_screen = app.demo_screen.get();
            break;
        case SDLK_2:
            app.active_screen = app.theory_screen.get();
            break;
        case SDLK_3:
            app.active_screen = app.tutorial_screen.get();
            break;
        case SDLK_4:
            app.active_screen = app.authors_screen.get();
            break;
        case SDLK_ESCAPE:
            app.request_quit();
            break;
        default:
            break;
    }
}

}  // namespace kelvarium
