// A screen that shows only its background and a title: the stand-in for a
// screen whose content is not there yet. Escape or a click returns to the menu.
#pragma once

#include <string>

#include "platform/image.h"
#include "ui/ui_base.h"

namespace kelvarium {

class SimpleScreen : public ResponsiveScreen {
  public:
    SimpleScreen(App& app, std::string title);

    void _check_events() override;
    void _update_screen() override;

  protected:
    void _relayout(Size size) override;
    // What a key press does; the default returns to the menu on Escape.
    virtual void on_key(SDL_Keycode key);
    virtual void on_click();

  private:
    std::string title_;
    Image background_;
    Image title_image_;
};

}  // namespace kelvarium
