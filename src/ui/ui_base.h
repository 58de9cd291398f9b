// The base of every screen and the helpers that give all screens one look:
// the shared font families, the scale factor relative to a 1600 x 900 window,
// and the soft vertical background gradient.
#pragma once

#include <limits>
#include <optional>

#include <SDL.h>

#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "shell/screen_host.h"
#include "ui/layout_report.h"

namespace kelvarium {

class App;

// A screen lays itself out for the window size in _relayout, handles input
// in _check_events and draws one whole frame in _update_screen.
class ResponsiveScreen {
  public:
    // `app` is the application, which a screen uses to switch to another
    // one; `host` is the same object seen as the window, all the base needs.
    ResponsiveScreen(App& app, ScreenHost& host);
    virtual ~ResponsiveScreen() = default;
    ResponsiveScreen(const ResponsiveScreen&) = delete;
    ResponsiveScreen& operator=(const ResponsiveScreen&) = delete;

    // Takes the window's new drawing surface from the host and lays
    // the screen out again.
    void on_window_resize(Size size);

    virtual void _check_events() = 0;
    virtual void _update_screen() = 0;
    // Screens that show texts from the language table rebuild them here.
    virtual void on_language_change() {}
    // Whether the frame changes by itself, without input (a running
    // animation). A screen that does not is drawn again only after input, a
    // new size or language, or when it becomes the active screen.
    virtual bool moving() const { return false; }

    App& app;
    SDL_Surface* screen = nullptr;
    // When set, every frame adds what it draws and where to this report (layout checks).
    LayoutReport* layout_report = nullptr;

  protected:
    ScreenHost& host;

    virtual void _relayout(Size size) { (void)size; }
    // The next pending input event, or false when there is none or the
    // program has been asked to end: events queued behind a quit request
    // (a click on the language button, say) are never acted upon.
    bool poll_event(SDL_Event& event);
    // The events every screen answers alike: the window's close request ends
    // the program, a new window size goes to the application. Returns true
    // when the event was one of them.
    bool handle_window_event(const SDL_Event& event);
};

// The face of the first installed family of the program's preferred list,
// else the system's default sans-serif face.
std::optional<FontFace> preferred_font_face(bool bold);
// A font of the given pixel size in the preferred face.
Font get_font(int size, bool bold = false);

// One scaling rule for every screen, its tours and its widgets: lengths follow the window by the
// smaller of its two ratios to 1600 x 900, without an upper bound, so that a 4K screen looks like
// the reference one at 2.4 times the size. Text follows more slowly below the reference size, so
// that it stays readable on a small laptop or projector.
struct ScaleBounds {
    Size base{1600, 900};
    double min_scale = 0.5;
    double max_scale = std::numeric_limits<double>::infinity();
};
// The factor by which spacings, lines and radii follow the window; 1.0 for an
// absent or empty size.
double calc_scale(std::optional<Size> size, const ScaleBounds& bounds = {});

// The factor for text at a layout scale s: s itself from the reference size up, and
// 0.4 + 0.6 x s below it, which keeps an 18-pixel text at 14 pixels or more at 1024 x 640 and
// 16 or more at 1366 x 768.
double text_scale(double s);
// A length of `base` reference pixels at scale s, truncated, never below 1 (a line, a radius).
int scaled_px(double base, double s);
// A font size of `base` reference pixels at scale s, rounded.
int font_px(double base, double s);

// The reference sizes of the two kinds of text: what a user reads (labels, values, buttons,
// paragraphs) and the small marks beside it (units, axis numbers, hints). Nothing is set smaller.
constexpr double BODY_TEXT_PX = 18.0;
constexpr double CAPTION_TEXT_PX = 15.0;
int body_px(double s);
int caption_px(double s);

// An opaque image of `size` shaded row by row from top_color to bottom_color.
Image build_vertical_gradient(Size size, Color top_color, Color bottom_color);

// A screen's background gradient, built when it is first drawn and again only
// when its size or colours change. Every screen lays itself out twice at start
// and again at every new size or language, and most are not shown for a long
// while, if ever; a window-sized gradient is the costliest part of a layout.
class Background {
  public:
    void set(Size size, Color top, Color bottom);
    Size size() const { return size_; }
    const Image& image();

  private:
    Size size_;
    Color top_;
    Color bottom_;
    Image image_;
};

}  // namespace kelvarium
