/*
 * Creates, converts and reads cairo-backed Images. The from_ functions and fill_row write pixels
 * directly, each between cairo_surface_flush and a mark_dirty call so cairo stays in step with the
 * raw bytes; load reads a file, decodes it through SDL_image and passes the result to from_sdl.
 * Pixels are 32-bit native words with alpha in the top byte, stored premultiplied, and pixel()
 * undoes that when reading back.
 */
#include "platform/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace kelvarium {

void Image::Release::operator()(cairo_surface_t* s) const {
    cairo_surface_destroy(s);
}

// Negative sizes are clamped to zero, so Image(-5, 10) makes a 0 x 10 image that empty() reports
// as empty.
Image::Image(int width, int height, bool opaque)
    : surface_(cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                          std::max(width, 0), std::max(height, 0)),
               Release{}) {
    // Cairo answers a size it cannot hold (beyond 32767 pixels a side, or
    // no memory) with a surface without pixels, which nothing may write to.
    if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS) {
        throw ImageError("cannot make an image of " + std::to_string(width) + " x " +
                         std::to_string(height) + " pixels");
    }
}

bool Image::opaque() const {
    return surface_ && cairo_image_surface_get_format(surface_.get()) == CAIRO_FORMAT_RGB24;
}

Image::Image(cairo_surface_t* surface) : surface_(surface, Release{}) {}

int Image::width() const {
    return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0;
}

int Image::height() const {
    return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0;
}

namespace {

// Multiplies a channel by alpha/255 with rounding and no division: t = c*a + 128, then (t +
// t/256)/256. For c = 200, a = 128: t = 25728, t/256 = 100, 25828/256 = 100, matching 200*128/255
// ≈ 100.4.
inline std::uint32_t premultiply(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const auto mul = [a](std::uint8_t c) -> std::uint32_t {
        const unsigned t = c * a + 0x80;
        return ((t >> 8) + t) >> 8;
    };
    return (std::uint32_t(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

}  // namespace

std::string Image::png_bytes() const {
    if (empty())
        throw ImageError("no image data");
    std::string bytes;
    // Appends each chunk cairo encodes to the string passed as closure and always reports success,
    // so the whole PNG collects in memory.
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface_.get(), append, &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        throw ImageError(std::string("cannot encode PNG: ") + cairo_status_to_string(status));
    return bytes;
}

// Converting to ARGB8888 first leaves one layout to unpack: alpha in bits 24 to 31, then red,
// green and blue. Only the converted copy is freed here, and source stays the caller's.
Image Image::from_sdl(SDL_Surface* source) {
    if (!source)
        throw ImageError("no image data");
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb)
        throw ImageError(std::string("cannot convert image: ") + SDL_GetError());
    Image image(argb->w, argb->h);
    cairo_surface_t* target = image.surface();
    cairo_surface_flush(target);
    unsigned char* out = cairo_image_surface_get_data(target);
    const int out_stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < argb->h; ++y) {
        const auto* in_row = reinterpret_cast<const std::uint32_t*>(
            static_cast<unsigned char*>(argb->pixels) + y * argb->pitch);
        auto* out_row = reinterpret_cast<std::uint32_t*>(out + y * out_stride);
        for (int x = 0; x < argb->w; ++x) {
            const std::uint32_t p = in_row[x];
            out_row[x] = premultiply(p >> 16, p >> 8, p, p >> 24);
        }
    }
    cairo_surface_mark_dirty(target);
    SDL_FreeSurface(argb);
    return image;
}

// Reads 4 bytes R, G, B, A per pixel when has_alpha, or else 3 bytes R, G, B into an RGB24 image;
// stride is the byte distance between input rows.
Image Image::from_rgb(const unsigned char* pixels, int width, int height, int stride,
                      bool has_alpha) {
    Image image(width, height, !has_alpha);
    cairo_surface_t* target = image.surface();
    cairo_surface_flush(target);
    unsigned char* out = cairo_image_surface_get_data(target);
    const int out_stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = pixels + y * stride;
        auto* out_row = reinterpret_cast<std::uint32_t*>(out + y * out_stride);
        if (has_alpha) {
            for (int x = 0; x < width; ++x, in += 4)
                out_row[x] = premultiply(in[0], in[1], in[2], in[3]);
        } else {
            // Opaque pixels need no premultiplying: a document page is
            // millions of them.
            for (int x = 0; x < width; ++x, in += 3)
                out_row[x] = 0xff000000u | (std::uint32_t(in[0]) << 16) |
                             (std::uint32_t(in[1]) << 8) | in[2];
        }
    }
    cairo_surface_mark_dirty(target);
    return image;
}

// Both kinds of read error are rethrown as ImageError, so callers catch one type; decoding then
// works on the bytes in memory.
Image Image::load(const std::filesystem::path& file) {
    std::string bytes;
    try {
        bytes = read_regular_file(file, MAX_BINARY_FILE_BYTES);
    } catch (const DataFileError& e) {
        throw ImageError(e.what());
    } catch (const std::filesystem::filesystem_error& e) {
        throw ImageError(path_to_utf8(file) + ": cannot load image (" + e.code().message() + ")");
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 hands the RWops to SDL_image, which closes it once decoding ends.
    SDL_Surface* loaded = source ? IMG_Load_RW(source, 1) : nullptr;
    if (!loaded)
        throw ImageError(path_to_utf8(file) + ": cannot load image (" + IMG_GetError() + ")");
    // The decoded surface is freed whether from_sdl returns or throws.
    try {
        Image image = from_sdl(loaded);
        SDL_FreeSurface(loaded);
        return image;
    } catch (...) {
        SDL_FreeSurface(loaded);
        throw;
    }
}

// The context is scaled by target over source size on each axis, so 100 x 50 to 200 x 200 gives
// factors 2 and 4. SOURCE makes the painted pixels replace the transparent start instead of
// blending over it. An empty image or an empty target size returns the transparent result
// unchanged.
Image Image::scaled(Size size) const {
    Image result(size.width, size.height);
    if (empty() || result.empty())
        return result;
    cairo_t* cr = cairo_create(result.surface());
    cairo_scale(cr, double(size.width) / width(), double(size.height) / height());
    cairo_set_source_surface(cr, surface(), 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Edge pixels are repeated so that the border does not fade when scaling.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return result;
}

// Stored channels are divided back by alpha with rounding: red 100 at alpha 128 gives (25500 + 64)
// / 128 = 199. RGB24 surfaces leave the top byte unused, so their alpha is taken as 255.
Color Image::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width() || y >= height())
        return {0, 0, 0, 0};
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
    const int a = opaque() ? 255 : int(p >> 24);
    if (a == 0)
        return {0, 0, 0, 0};
    const auto un = [a](int c) { return std::min(255, (c * 255 + a / 2) / a); };
    return {un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff), a};
}

void Image::clear(Color color) {
    if (!surface_)
        return;
    cairo_t* cr = cairo_create(surface_.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
}

// Alpha is forced to 255 and each channel is masked to 8 bits, so the value reads the same
// premultiplied or not; only this row is marked dirty.
void Image::fill_row(int y, Color color) {
    if (!surface_ || y < 0 || y >= height())
        return;
    cairo_surface_t* target = surface_.get();
    cairo_surface_flush(target);
    auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target) +
                                                 y * cairo_image_surface_get_stride(target));
    const std::uint32_t value = 0xff000000u | (std::uint32_t(color.r & 0xff) << 16) |
                                (std::uint32_t(color.g & 0xff) << 8) |
                                std::uint32_t(color.b & 0xff);
    std::fill_n(row, width(), value);
    cairo_surface_mark_dirty_rectangle(target, 0, y, width(), 1);
}

// SDL decodes the copied BytesPerPixel bytes with the surface's own format; a point outside the
// surface gives transparent black.
Color surface_pixel(SDL_Surface* surface, int x, int y) {
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return {0, 0, 0, 0};
    const auto* row = static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

}  // namespace kelvarium
