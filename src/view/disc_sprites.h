// Filled anti-aliased discs prepared once per colour at one radius and then copied into place.
// Particles are drawn at whole-pixel centres, so a prepared disc blitted at an integer offset is
// pixel for pixel the disc the painter would draw there, at a fraction of the cost.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/geometry.h"
#include "platform/image.h"

namespace kelvarium {

class Painter;

class DiscSprites {
  public:
    // Draws a disc of `radius` pixels centred on pixel `center`.
    void draw(Painter& painter, Point center, int radius, Color color);
    std::size_t size() const { return images_.size(); }

  private:
    const Image& image_for(int radius, Color color);

    // Particles take at most a few hundred distinct colours; the bound only guards against a
    // caller that cycles through many more.
    static constexpr std::size_t MAX_IMAGES = 2048;

    int radius_ = -1;
    std::unordered_map<std::uint32_t, Image> images_;
};

}  // namespace kelvarium
