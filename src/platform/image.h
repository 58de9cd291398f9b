// The program's one image type: premultiplied 32-bit ARGB pixels that the
// Painter can draw onto and composite. Text, loaded pictures and rendered
// document pages are all converted into it once.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/geometry.h"

struct SDL_Surface;
typedef struct _cairo_surface cairo_surface_t;

namespace kelvarium {

class ImageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Image {
  public:
    Image() = default;
    // A fully transparent image; an opaque one has no alpha channel at all
    // (black until drawn on), which makes copying it as cheap as a memcpy.
    Image(int width, int height, bool opaque = false);
    // Adopts a cairo image surface (takes over the reference).
    explicit Image(cairo_surface_t* surface);

    // Converts any SDL surface (straight alpha, any pixel format).
    static Image from_sdl(SDL_Surface* surface);
    // Loads a JPEG or PNG file. Throws ImageError naming the file.
    static Image load(const std::filesystem::path& file);
    // From straight-alpha RGBA or RGB bytes, row by row.
    static Image from_rgb(const unsigned char* pixels, int width, int height, int stride,
                          bool has_alpha);

    bool opaque() const;
    bool empty() const { return !surface_ || width() == 0 || height() == 0; }
    int width() const;
    int height() const;
    Size size() const { return {width(), height()}; }

    // A smoothly scaled copy (never nearest-neighbour).
    Image scaled(Size size) const;
    // The colour at a pixel, alpha undone.
    Color pixel(int x, int y) const;
    void clear(Color color = {0, 0, 0, 0});
    // Sets every pixel of row y to an opaque colour.
    void fill_row(int y, Color color);

    cairo_surface_t* surface() const { return surface_.get(); }

    // The image as the bytes of a PNG file. Throws ImageError when it cannot be encoded.
    std::string png_bytes() const;

  private:
    struct Release {
        void operator()(cairo_surface_t* s) const;
    };
    std::shared_ptr<cairo_surface_t> surface_;
};

// Reads one pixel of a 32-bit SDL surface (tests and tools).
Color surface_pixel(SDL_Surface* surface, int x, int y);

}  // namespace kelvarium
