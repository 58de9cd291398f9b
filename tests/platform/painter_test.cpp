/*
 * Draws on a 100 x 80 RGB surface cleared to white in SetUp, and checks single pixels just inside
 * and just outside each shape's edge. Shapes covered are rectangles, rounded rectangles, circles,
 * lines and polylines. Further tests cover compositing a translucent Image layer with blit, blit
 * limited by a source rectangle and a clip, smooth image scaling, the load error message, and
 * present_scaled letterboxing a frame into a window. Each Painter is built on the spot over the
 * surface or image it draws on.
 */
#include "platform/painter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace kelvarium {
namespace {

const Color WHITE{255, 255, 255};
const Color RED{200, 30, 40};

class PainterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // 32 bits per pixel with no alpha channel; the unique_ptr's Free deleter releases the
        // surface after each test.
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 100, 80, 32, SDL_PIXELFORMAT_RGB888));
        Painter(surface.get()).fill(WHITE);
    }
    Color at(int x, int y) const { return surface_pixel(surface.get(), x, y); }

    struct Free {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, Free> surface;
};

TEST_F(PainterTest, FilledRectangleCoversExactlyItsPixels) {
    // A rectangle {x, y, w, h} covers x 10..39 and y 20..34, so (39, 34) is its last pixel, while
    // column 40 and row 35 stay white.
    Painter(surface.get()).fill_rect({10, 20, 30, 15}, RED);
    EXPECT_EQ(at(10, 20), RED);
    EXPECT_EQ(at(39, 34), RED);
    EXPECT_EQ(at(9, 20), WHITE);
    EXPECT_EQ(at(40, 20), WHITE);
    EXPECT_EQ(at(10, 35), WHITE);
    EXPECT_EQ(at(10, 19), WHITE);
}

TEST_F(PainterTest, RoundedOutlineLiesInsideTheRectangle) {
    // The 2-pixel outline lies inward: the top edge takes rows 10 and 11, and the right edge takes
    // column 69 (10 + 60 - 1).
    Painter(surface.get()).draw_rounded_rect({10, 10, 60, 40}, RED, 8, 2);
    EXPECT_EQ(at(40, 10), RED);
    EXPECT_EQ(at(40, 11), RED);
    EXPECT_EQ(at(40, 12), WHITE);
    EXPECT_EQ(at(40, 9), WHITE);
    EXPECT_EQ(at(69, 30), RED);
    EXPECT_EQ(at(70, 30), WHITE);
    EXPECT_EQ(at(10, 10), WHITE) << "the corner is rounded";
    EXPECT_EQ(at(40, 30), WHITE) << "an outline leaves the inside alone";
}

TEST_F(PainterTest, FilledRoundedRectangleHasItsColourInsideAndRoundCorners) {
    // With radius 12, (10, 30) on the straight left edge is filled, while the corner pixels (10,
    // 10) and (69, 49) are cut away.
    Painter(surface.get()).fill_rounded_rect({10, 10, 60, 40}, RED, 12);
    EXPECT_EQ(at(40, 30), RED);
    EXPECT_EQ(at(10, 30), RED);
    EXPECT_EQ(at(10, 10), WHITE);
    EXPECT_EQ(at(69, 49), WHITE);
}

TEST_F(PainterTest, CircleIsFilledInsideItsRadiusAndRingOnlyAtItsEdge) {
    Painter painter(surface.get());
    // Radius 10 around (30, 40): x 38 is 8 away and filled, and x 42 is 12 away and left white.
    painter.fill_circle({30, 40}, 10, RED);
    EXPECT_EQ(at(30, 40), RED);
    EXPECT_EQ(at(38, 40), RED);
    EXPECT_EQ(at(42, 40), WHITE);
    // Ring of width 2 around (70, 40): x 79 lies 9 away, on the ring; the centre and x 82 (12
    // away) stay white.
    painter.draw_circle({70, 40}, 10, RED, 2);
    EXPECT_EQ(at(70, 40), WHITE);
    EXPECT_EQ(at(79, 40), RED);
    EXPECT_EQ(at(82, 40), WHITE);
}

TEST_F(PainterTest, OnePixelLineLiesOnItsRow) {
    Painter(surface.get()).draw_line({10, 30}, {50, 30}, RED, 1);
    EXPECT_EQ(at(10, 30), RED);
    EXPECT_EQ(at(50, 30), RED);
    EXPECT_EQ(at(30, 29), WHITE);
    EXPECT_EQ(at(30, 31), WHITE);
    EXPECT_EQ(at(51, 30), WHITE);
}

TEST_F(PainterTest, ThickPolylineCoversItsWidth) {
    const PointF points[] = {{10, 10}, {50, 10}, {50, 60}};
    // Width 3 centred on y 10 covers rows 9 to 11, and row 13 is outside. (20, 40) stays white
    // because the polyline is not closed.
    Painter(surface.get()).draw_polyline(points, RED, 3);
    EXPECT_EQ(at(30, 9), RED);
    EXPECT_EQ(at(30, 11), RED);
    EXPECT_EQ(at(30, 13), WHITE);
    EXPECT_EQ(at(50, 40), RED);
    EXPECT_EQ(at(20, 40), WHITE);
}

TEST_F(PainterTest, TranslucentLayerKeepsItsAlphaUntilComposited) {
    Image layer(40, 40);
    {
        // Source mode writes colours as given instead of blending, so the inner square keeps alpha
        // 128 rather than mixing with the black beneath. The block ends lp before the layer is
        // read.
        Painter lp(layer, Painter::Mode::Source);
        lp.fill_rect({0, 0, 40, 40}, Color{0, 0, 0, 80});
        lp.fill_rect({10, 10, 10, 10}, Color{0, 0, 255, 128});
    }
    EXPECT_EQ(layer.pixel(0, 0).a, 80);
    EXPECT_EQ(layer.pixel(15, 15), (Color{0, 0, 255, 128})) << "written as it is, not blended";
    Painter(surface.get()).blit(layer, {0, 0});
    // 255 * (1 - 80/255) = 175 on every channel of white under black at 80.
    EXPECT_EQ(at(0, 0), (Color{175, 175, 175}));
    // Blue at 128 over white: 255 * (1 - 128/255) = 127 on red and green, and blue stays 255.
    EXPECT_EQ(at(15, 15), (Color{127, 127, 255}));
}

TEST_F(PainterTest, BlitHonoursTheSourceRectangleAndClip) {
    Image image(20, 20);
    Painter(image).fill(RED);
    Painter painter(surface.get());
    {
        // The clip limits drawing to x < 15 while it lives, and the source rectangle takes only
        // the top 5 rows. Red therefore covers x 5..14 and y 5..9.
        Painter::ClipSaver clip(painter, {0, 0, 15, 80});
        painter.blit(image, {5, 5}, IntRect{0, 0, 20, 5});
    }
    EXPECT_EQ(at(5, 5), RED);
    EXPECT_EQ(at(14, 9), RED);
    EXPECT_EQ(at(15, 5), WHITE) << "outside the clip";
    EXPECT_EQ(at(5, 10), WHITE) << "outside the source rectangle";
}

TEST(ImageScaling, IsSmoothNotNearestNeighbour) {
    Image image(2, 1);
    {
        Painter p(image);
        p.fill_rect({0, 0, 1, 1}, {0, 0, 0});
        p.fill_rect({1, 0, 1, 1}, {255, 255, 255});
    }
    // Scaling 2 x 1 up to 8 x 4: the middle falls between black and white, so a value strictly
    // between 20 and 235 shows blending, while the far corners keep pure colours.
    const Image big = image.scaled({8, 4});
    EXPECT_EQ(big.size(), (Size{8, 4}));
    const int middle = big.pixel(4, 2).r;
    EXPECT_GT(middle, 20);
    EXPECT_LT(middle, 235);
    EXPECT_EQ(big.pixel(0, 0).r, 0);
    EXPECT_EQ(big.pixel(7, 3).r, 255);
}

TEST(ImageLoading, MissingFileIsNamed) {
    try {
        // The error text must contain the path that failed to load.
        Image::load("/nonexistent/logo.jpg");
        ADD_FAILURE() << "no error";
    } catch (const ImageError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/logo.jpg"), std::string::npos);
    }
}

}  // namespace
}  // namespace kelvarium

namespace kelvarium {
namespace {

TEST(PresentScaled, FitsTheFrameCentredWithBlackBars) {
    // A 40 x 20 frame fits 80 x 80 at scale 2, as 80 x 40. Centred, red covers rows 20..59, with
    // black rows such as 10 and 70 above and below.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, 80, 80, 32, SDL_PIXELFORMAT_RGB888);
    Painter(frame).fill({200, 30, 40});
    Painter(window).fill({255, 255, 255});
    present_scaled(frame, window);
    EXPECT_EQ(surface_pixel(window, 40, 40), (Color{200, 30, 40}));
    EXPECT_EQ(surface_pixel(window, 40, 25), (Color{200, 30, 40}));
    EXPECT_EQ(surface_pixel(window, 40, 10), (Color{0, 0, 0}));
    EXPECT_EQ(surface_pixel(window, 40, 70), (Color{0, 0, 0}));
    SDL_FreeSurface(frame);
    SDL_FreeSurface(window);
}

}  // namespace
}  // namespace kelvarium
