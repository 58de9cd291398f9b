// One drawing object bound to one target: the window's surface or an Image.
// Shapes are anti-aliased at their edges and exactly their colour inside.
// Coordinates of points are pixel coordinates: (x, y) is the centre of pixel
// (x, y). Rectangles are whole pixels; an outline lies inside its rectangle.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/geometry.h"
#include "platform/image.h"

struct SDL_Surface;
typedef struct _cairo cairo_t;

namespace kelvarium {

class Painter {
  public:
    // How colours with alpha reach the target: Over blends them onto what is
    // there; Source writes them as they are (translucent layers).
    enum class Mode { Over, Source };

    // The surface must be 32 bits per pixel, XRGB8888 or ARGB8888.
    explicit Painter(SDL_Surface* target, Mode mode = Mode::Over);
    explicit Painter(Image& target, Mode mode = Mode::Over);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    Size target_size() const { return size_; }
    void set_mode(Mode mode);

    void fill(Color color);
    void fill_rect(const IntRect& rect, Color color);
    void fill_rounded_rect(const IntRect& rect, Color color, double radius);
    void draw_rounded_rect(const IntRect& rect, Color color, double radius, double width);
    void draw_rect(const IntRect& rect, Color color, double width) {
        draw_rounded_rect(rect, color, 0.0, width);
    }
    void fill_circle(PointF center, double radius, Color color);
    void draw_circle(PointF center, double radius, Color color, double width);
    void draw_line(PointF from, PointF to, Color color, double width);
    void draw_polyline(std::span<const PointF> points, Color color, double width);
    // A smooth curve given as many short pieces, `width` wide, with round ends. Drawn as the
    // filled band around it: stroking a path of many short pieces costs cairo tens of times
    // more than filling the outline of the same band.
    // `band` is scratch space that the caller keeps between frames.
    void draw_curve(std::span<const PointF> points, Color color, double width,
                    std::vector<PointF>& band);
    void fill_polygon(std::span<const PointF> points, Color color);
    // Composites an image (with its alpha) with its top-left corner at `at`;
    // `source` picks a part of the image.
    void blit(const Image& image, Point at, std::optional<IntRect> source = std::nullopt);
    // Composites only the given parts of an image (rectangles in its own coordinates) in one
    // pass: the parts of a thin drawing cover a small share of its whole rectangle.
    void blit_parts(const Image& image, Point at, std::span<const IntRect> parts);

    // Restricts drawing to a rectangle until the matching pop_clip.
    void push_clip(const IntRect& rect);
    void pop_clip();

    class ClipSaver {
      public:
        ClipSaver(Painter& painter, const IntRect& rect) : painter_(painter) {
            painter_.push_clip(rect);
        }
        ~ClipSaver() { painter_.pop_clip(); }
        ClipSaver(const ClipSaver&) = delete;
        ClipSaver& operator=(const ClipSaver&) = delete;

      private:
        Painter& painter_;
    };

  private:
    void set_color(Color color);
    void rounded_rect_path(double x, double y, double w, double h, double radius);

    cairo_t* cr_ = nullptr;
    Size size_;
};

}  // namespace kelvarium

namespace kelvarium {

// Copies `source` onto `target` scaled smoothly to fit, centred, keeping its
// proportions; the bars left over are black. Both surfaces 32-bit.
void present_scaled(SDL_Surface* source, SDL_Surface* target);

}  // namespace kelvarium
