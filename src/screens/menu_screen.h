// The main menu: the program's first screen, leading to every other one.
#pragma once

#include "screens/simple_screen.h"

namespace kelvarium {

class MenuScreen : public SimpleScreen {
  public:
    explicit MenuScreen(App& app) : SimpleScreen(app, "Kelvarium") {}

  protected:
    // 1 to 4 open the demo, theory, tutorial and authors screens; Escape ends the program.
    void on_key(SDL_Keycode key) override;
    void on_click() override {}
};

}  // namespace kelvarium
