/*
 * Wraps an SDL window surface or an Image in a cairo context and draws filled and outlined shapes,
 * lines, curves and image copies onto it. Most drawing methods set the source colour, build a path
 * and fill or stroke it. Settings that only one call needs, such as line width, fill rule or clip,
 * are bracketed by cairo_save and cairo_restore. push_clip and pop_clip must come in pairs, which
 * ClipSaver enforces. The destructor flushes the target so its pixels hold everything drawn.
 * present_scaled is a separate helper that copies a whole frame onto the window with letterboxing.
 */
#include "platform/painter.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kelvarium {

namespace {

// Accepts only 4-byte pixels with red, green and blue in the XRGB layout, because cairo's image
// formats read the memory that way; an alpha mask picks ARGB32, no alpha mask picks RGB24.
cairo_surface_t* wrap_sdl_surface(SDL_Surface* surface) {
    if (!surface || surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0x00ff0000 ||
        surface->format->Gmask != 0x0000ff00 || surface->format->Bmask != 0x000000ff) {
        throw std::invalid_argument("Painter needs a 32-bit XRGB or ARGB surface");
    }
    const cairo_format_t format = surface->format->Amask ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    // cairo draws straight into the SDL pixel buffer and keeps the surface's pitch, so the SDL
    // surface must outlive the cairo surface and stay in place.
    return cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels), format,
                                               surface->w, surface->h, surface->pitch);
}

}  // namespace

Painter::Painter(SDL_Surface* target, Mode mode) {
    // Throws std::invalid_argument for a null or wrongly laid out surface before any cairo object
    // exists.
    cairo_surface_t* surface = wrap_sdl_surface(target);
    cr_ = cairo_create(surface);
    // cairo_create holds its own reference to the surface, so dropping this one leaves the surface
    // alive until cr_ is destroyed.
    cairo_surface_destroy(surface);
    size_ = {target->w, target->h};
    set_mode(mode);
}

Painter::Painter(Image& target, Mode mode) {
    // An Image without a surface is replaced by Image(0, 0) before its surface is handed to
    // cairo_create.
    if (!target.surface())
        target = Image(0, 0);
    cr_ = cairo_create(target.surface());
    size_ = target.size();
    set_mode(mode);
}

Painter::~Painter() {
    // Flushing finishes cairo's pending drawing, so readers of the raw pixels (SDL, Image) see
    // every shape.
    cairo_surface_flush(cairo_get_target(cr_));
    cairo_destroy(cr_);
}

void Painter::blit_parts(const Image& image, Point at, std::span<const IntRect> parts) {
    if (image.empty() || parts.empty())
        return;
    // Each part is cut to the image's bounds; for example, part {-5, 0, 10, 10} of a 20×20 image
    // keeps {0, 0, 5, 10}.
    const IntRect whole{0, 0, image.width(), image.height()};
    cairo_save(cr_);
    // Blending is forced to Over for this call even when the painter is in Source mode;
    // cairo_restore gives the mode back.
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_new_path(cr_);
    bool any = false;
    for (const IntRect& part : parts) {
        const IntRect inside = part.intersected(whole);
        if (inside.empty())
            continue;
        cairo_rectangle(cr_, at.x + inside.x, at.y + inside.y, inside.w, inside.h);
        any = true;
    }
    // When every part falls outside the image nothing is clipped or painted, because an empty clip
    // path would be useless work.
    if (any) {
        // Rectangles of one orientation: where they overlap the winding count only grows.
        cairo_clip(cr_);
        cairo_set_source_surface(cr_, image.surface(), at.x, at.y);
        cairo_paint(cr_);
    }
    cairo_restore(cr_);
}

void Painter::set_mode(Mode mode) {
    cairo_set_operator(cr_, mode == Mode::Source ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
}

void Painter::set_color(Color c) {
    // Channels map from 0..255 to cairo's 0..1, so 128 becomes about 0.502 and alpha 255 is fully
    // opaque.
    cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

void Painter::fill(Color color) {
    set_color(color);
    cairo_paint(cr_);
}

void Painter::fill_rect(const IntRect& rect, Color color) {
    if (rect.empty())
        return;
    set_color(color);
    cairo_rectangle(cr_, rect.x, rect.y, rect.w, rect.h);
    cairo_fill(cr_);
}

void Painter::rounded_rect_path(double x, double y, double w, double h, double radius) {
    // The radius is limited to half the shorter side; for example, w = 100, h = 40, r = 30 gives r
    // = 20, so the two end arcs meet.
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2.0);
    if (radius <= 0.0) {
        cairo_rectangle(cr_, x, y, w, h);
        return;
    }
    // A new sub-path keeps the first arc from being joined by a straight line to whatever point
    // the path ended on.
    cairo_new_sub_path(cr_);
    // The four quarter arcs go clockwise in y-down coordinates, starting with the top-right
    // corner, and close_path adds the left edge.
    cairo_arc(cr_, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr_, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr_, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr_, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr_);
}

void Painter::fill_rounded_rect(const IntRect& rect, Color color, double radius) {
    if (rect.empty())
        return;
    set_color(color);
    rounded_rect_path(rect.x, rect.y, rect.w, rect.h, radius);
    cairo_fill(cr_);
}

void Painter::draw_rounded_rect(const IntRect& rect, Color color, double radius, double width) {
    if (rect.empty() || width <= 0.0)
        return;
    // The band is capped at half the shorter side; for example, a 10×6 rectangle with width 5 gets
    // width 3, which fills it completely.
    width = std::min({width, rect.w / 2.0, rect.h / 2.0});
    set_color(color);
    // The band between the outer contour and the contour inset by the width,
    // filled even-odd, so that the outline stays inside the rectangle.
    cairo_save(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    rounded_rect_path(rect.x, rect.y, rect.w, rect.h, radius);
    rounded_rect_path(rect.x + width, rect.y + width, rect.w - 2 * width, rect.h - 2 * width,
                      std::max(0.0, radius - width));
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Painter::fill_circle(PointF center, double radius, Color color) {
    if (radius <= 0.0)
        return;
    set_color(color);
    cairo_new_sub_path(cr_);
    // Adding 0.5 turns the pixel-centre convention into cairo's, where pixel (x, y) spans x..x+1.
    cairo_arc(cr_, center.x + 0.5, center.y + 0.5, radius, 0, 2 * M_PI);
    cairo_fill(cr_);
}

void Painter::draw_circle(PointF center, double radius, Color color, double width) {
    if (radius <= 0.0 || width <= 0.0)
        return;
    // Capping the width at the radius keeps the inner circle's radius at zero or above; radius 10
    // and width 3 make a ring from 7 to 10.
    width = std::min(width, radius);
    set_color(color);
    cairo_save(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, center.x + 0.5, center.y + 0.5, radius, 0, 2 * M_PI);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, center.x + 0.5, center.y + 0.5, radius - width, 0, 2 * M_PI);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Painter::draw_line(PointF from, PointF to, Color color, double width) {
    const PointF points[] = {from, to};
    draw_polyline(points, color, width);
}

void Painter::draw_polyline(std::span<const PointF> points, Color color, double width) {
    if (points.size() < 2 || width <= 0.0)
        return;
    set_color(color);
    // Colour is set before cairo_save, so it stays in effect after the restore while line width,
    // cap and join do not.
    cairo_save(cr_);
    cairo_set_line_width(cr_, width);
    // Square caps make a line cover whole pixels from its first to its last.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    // A line of odd width is centred on its pixel row, of even width between rows.
    const double offset = std::fmod(std::round(width), 2.0) == 1.0 ? 0.5 : 0.0;
    cairo_move_to(cr_, points[0].x + offset, points[0].y + offset);
    for (std::size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(cr_, points[i].x + offset, points[i].y + offset);
    }
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Painter::fill_polygon(std::span<const PointF> points, Color color) {
    if (points.size() < 3)
        return;
    set_color(color);
    // Starting a new path discards any path left over from an earlier call.
    cairo_new_path(cr_);
    cairo_move_to(cr_, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr_, points[i].x, points[i].y);
    cairo_close_path(cr_);
    cairo_fill(cr_);
}

void Painter::draw_curve(std::span<const PointF> points, Color color, double width,
                         std::vector<PointF>& band) {
    const std::size_t n = points.size();
    if (n < 2 || width <= 0.0)
        return;
    // The band's two edges: each point moved half the width along the normal of the curve
    // there (the mean of its two neighbouring pieces' directions).
    const double half = 0.5 * width;
    // band[0..n-1] is the left edge in forward order and band[n..2n-1] is the right edge in
    // reverse, so the polygon goes out along one side and back along the other.
    band.resize(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // End points use the one-sided difference toward their single neighbour; interior points
        // use the chord from the previous point to the next one.
        const PointF a = points[i == 0 ? 0 : i - 1];
        const PointF b = points[i + 1 == n ? n - 1 : i + 1];
        double dx = b.x - a.x, dy = b.y - a.y;
        const double length = std::hypot(dx, dy);
        if (length > 0.0) {
            dx /= length;
            dy /= length;
        } else {
            dx = 1.0;
            dy = 0.0;
        }
        // The normal is the direction turned a quarter: for points (0,0), (10,0) and width 4, band
        // is (0,2), (10,2), (10,-2), (0,-2).
        band[i] = {points[i].x - dy * half, points[i].y + dx * half};
        band[2 * n - 1 - i] = {points[i].x + dy * half, points[i].y - dx * half};
    }
    fill_polygon(band, color);
    // Discs of half the width at both ends give the round caps that the polygon alone lacks.
    fill_circle(points.front(), half, color);
    fill_circle(points.back(), half, color);
}

void Painter::blit(const Image& image, Point at, std::optional<IntRect> source) {
    if (image.empty())
        return;
    const IntRect whole{0, 0, image.width(), image.height()};
    // The requested source part is cut to the image; for example, source {5,5,10,10} drawn at
    // (100,100) places the image's origin at (95,95) and clips to 100..110.
    const IntRect part = source ? source->intersected(whole) : whole;
    if (part.empty())
        return;
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_rectangle(cr_, at.x, at.y, part.w, part.h);
    cairo_clip(cr_);
    cairo_set_source_surface(cr_, image.surface(), at.x - part.x, at.y - part.y);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void Painter::push_clip(const IntRect& rect) {
    cairo_save(cr_);
    // A negative width or height becomes 0, so the clip is empty and nothing is drawn until
    // pop_clip.
    cairo_rectangle(cr_, rect.x, rect.y, std::max(rect.w, 0), std::max(rect.h, 0));
    // Because cairo_save stores the whole state, any colour or mode set between push_clip and
    // pop_clip is also undone at pop_clip.
    cairo_clip(cr_);
}

void Painter::pop_clip() {
    cairo_restore(cr_);
}

}  // namespace kelvarium

namespace kelvarium {

void present_scaled(SDL_Surface* source, SDL_Surface* target) {
    // An empty source is ignored, which also keeps the ratios below from dividing by zero.
    if (!source || !target || source->w <= 0 || source->h <= 0)
        return;
    const bool target_drawable = target->format->BytesPerPixel == 4 &&
                                 target->format->Rmask == 0x00ff0000 &&
                                 target->format->Bmask == 0x000000ff;
    if (!target_drawable) {
        // For other target layouts, SDL's own scaled blit stretches the source over the whole
        // target.
        SDL_BlitScaled(source, nullptr, target, nullptr);
        return;
    }
    // wrap_sdl_surface throws std::invalid_argument if the source is not one of the accepted
    // 32-bit layouts.
    cairo_surface_t* src = wrap_sdl_surface(source);
    cairo_surface_t* dst = wrap_sdl_surface(target);
    cairo_t* cr = cairo_create(dst);
    // Black is painted over the whole target first; the letterbox bars are whatever the scaled
    // image does not cover.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    // The smaller ratio keeps the proportions; for example, 800×600 onto 1920×1080 gives 1.8, an
    // image 1440×1080, shifted right by 240.
    const double scale = std::min(double(target->w) / source->w, double(target->h) / source->h);
    cairo_translate(cr, (target->w - source->w * scale) / 2, (target->h - source->h * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // The rectangle is in source coordinates after the scale, so the fill touches only the image's
    // area and leaves the bars black.
    cairo_rectangle(cr, 0, 0, source->w, source->h);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
}

}  // namespace kelvarium
