/*
 * Keeps one prepared disc image per colour at the current radius, building it on first request and
 * then copying it into place at the disc's top-left pixel.
 */
#include "view/disc_sprites.h"

#include "platform/painter.h"

namespace kelvarium {

namespace {

// Alpha is part of the key, so colours differing only in alpha get separate images.
std::uint32_t key_of(Color c) {
    return (std::uint32_t(c.a & 0xff) << 24) | (std::uint32_t(c.r & 0xff) << 16) |
           (std::uint32_t(c.g & 0xff) << 8) | std::uint32_t(c.b & 0xff);
}

// The disc's centre pixel inside its image; one spare pixel on every side holds the soft edge.
int centre_offset(int radius) {
    return radius + 1;
}

}  // namespace

const Image& DiscSprites::image_for(int radius, Color color) {
    // A new radius or a full map drops every image at once.
    if (radius != radius_ || images_.size() >= MAX_IMAGES) {
        images_.clear();
        radius_ = radius;
    }
    const std::uint32_t key = key_of(color);
    auto it = images_.find(key);
    if (it == images_.end()) {
        const int c = centre_offset(radius);
        // Radius 3 gives a centre offset of 4 and a 9 by 9 image.
        Image image(2 * c + 1, 2 * c + 1);
        Painter(image, Painter::Mode::Source).fill_circle({double(c), double(c)}, radius, color);
        it = images_.emplace(key, std::move(image)).first;
    }
    return it->second;
}

void DiscSprites::draw(Painter& painter, Point center, int radius, Color color) {
    if (radius <= 0)
        return;
    const int c = centre_offset(radius);
    painter.blit(image_for(radius, color), {center.x - c, center.y - c});
}

}  // namespace kelvarium
