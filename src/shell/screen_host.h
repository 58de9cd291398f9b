// What a screen, its widgets and the simulation view may ask of the window
// that shows them: the surface to draw on, a new window size, the end of the
// program and one more frame. The application at the top of the program
// implements it; the floors below it are handed this and never see the
// application itself.
#pragma once

#include <SDL.h>

#include "platform/geometry.h"

namespace kelvarium {

class ScreenHost {
  public:
    // The window's drawing surface. It is replaced when the window is
    // re-created, so a holder takes it anew at every layout or draw.
    virtual SDL_Surface* drawing_surface() const = 0;
    // A new window size reported by the window system.
    virtual void handle_resize(Size size) = 0;
    // Ends the program after the current event handling (window close, exit button).
    virtual void request_quit() = 0;
    virtual bool quit_requested() const = 0;
    // The next frame is drawn even if nothing else announced a change.
    virtual void request_redraw() = 0;

  protected:
    ~ScreenHost() = default;
};

}  // namespace kelvarium
