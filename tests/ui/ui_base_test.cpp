/*
 * Tests the helpers that scale the interface to the window, the text sizes derived from a scale,
 * the vertical gradient builder, and font loading and rendering. calc_scale is checked against a
 * table of window sizes with optional bounds; the rest against fixed sizes and pixels.
 */
#include "ui/ui_base.h"

#include <gtest/gtest.h>

#include "platform/painter.h"

namespace kelvarium {
namespace {

struct ScaleCase {
    std::optional<Size> size;
    ScaleBounds bounds;
    double expected;
};

// Names each generated case by its window size and bounds in the test output.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    if (c.size) {
        *os << c.size->width << "x" << c.size->height;
    } else {
        *os << "no size";
    }
    *os << " in [" << c.bounds.min_scale << ", " << c.bounds.max_scale << "]";
}

class CalcScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CalcScaleTest, FollowsTheSmallerRatioWithinItsBounds) {
    EXPECT_DOUBLE_EQ(calc_scale(GetParam().size, GetParam().bounds), GetParam().expected);
}

// With the default bounds the scale is the smaller of width / 1600 and height / 900. For example,
// 1024 × 640 gives min(0.64, 0.71) = 0.64, and 1600 × 400 gives 0.44, which is raised to 0.5. No
// size gives 1.0, and a zero size gives the lower bound.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalcScaleTest,
    ::testing::Values(ScaleCase{Size{1600, 900}, {}, 1.0}, ScaleCase{Size{1024, 640}, {}, 0.64},
                      ScaleCase{Size{3200, 1800}, {}, 2.0}, ScaleCase{Size{3840, 2160}, {}, 2.4},
                      ScaleCase{Size{1600, 400}, {}, 0.5}, ScaleCase{std::nullopt, {}, 1.0},
                      ScaleCase{Size{0, 0}, {}, 0.5},
                      ScaleCase{Size{1024, 640}, {.min_scale = 0.7, .max_scale = 1.25}, 0.7},
                      ScaleCase{Size{1920, 1080}, {.min_scale = 0.6, .max_scale = 1.2}, 1.2},
                      ScaleCase{Size{1600, 900}, {.base = {0, 900}}, 1.0}));

// Body text keeps its floors on the small screens schools have and grows without bound on large
// ones; captions stay a little smaller than body text at every size.
TEST(TextSize, BodyTextFloorsAndGrowth) {
    struct Case {
        Size window;
        int min_body;
    };
    // Each window's scale must give body text of at least the listed size and a caption strictly
    // smaller.
    for (const Case& c : {Case{{1024, 640}, 14}, Case{{1280, 720}, 15}, Case{{1366, 768}, 16},
                          Case{{1600, 900}, 18}, Case{{3840, 2160}, 28}}) {
        const double s = calc_scale(c.window);
        EXPECT_GE(body_px(s), c.min_body) << c.window.width << "x" << c.window.height;
        EXPECT_LT(caption_px(s), body_px(s));
    }
    // Sizes scale from 18 pixels, so 18 × 2.4 = 43.2 gives 43. scaled_px gives 4 for 2 × 2.4 = 4.8
    // and raises 2 × 0.1 = 0.2 to 1.
    EXPECT_EQ(body_px(1.0), 18);
    EXPECT_EQ(body_px(2.4), 43);
    EXPECT_EQ(scaled_px(2, 2.4), 4);
    EXPECT_EQ(scaled_px(2, 0.1), 1);
}

TEST(VerticalGradient, ThreeRowsRoundTheMiddleRowDown) {
    // The middle row of three lies halfway between the end colours, with the blue channel's 254.5
    // rounded down to 254.
    const Image g = build_vertical_gradient({4, 3}, {230, 236, 255}, {246, 248, 254});
    EXPECT_EQ(g.pixel(0, 0), (Color{230, 236, 255}));
    EXPECT_EQ(g.pixel(3, 1), (Color{238, 242, 254}));
    EXPECT_EQ(g.pixel(2, 2), (Color{246, 248, 254}));
}

TEST(VerticalGradient, HeightOneIsTheTopColourAndWidthZeroIsOnePixelWide) {
    const Image flat = build_vertical_gradient({5, 1}, {10, 20, 30}, {200, 200, 200});
    EXPECT_EQ(flat.size(), (Size{5, 1}));
    EXPECT_EQ(flat.pixel(4, 0), (Color{10, 20, 30}));
    // A zero width is raised to one pixel, and the last row takes the bottom colour exactly.
    const Image thin = build_vertical_gradient({0, 4}, {10, 20, 30}, {40, 50, 60});
    EXPECT_EQ(thin.size(), (Size{1, 4}));
    EXPECT_EQ(thin.pixel(0, 3), (Color{40, 50, 60}));
}

TEST(GetFont, RendersLatinAndCyrillicText) {
    const Font font = get_font(24);
    const Font bold = get_font(24, true);
    EXPECT_GT(font.line_height(), 20);
    const int latin = font.text_width("Heat flux");
    // Cyrillic text must get a real width of its own, not the width of missing glyphs.
    const int cyrillic = font.text_width("Тепловой поток");
    EXPECT_GT(latin, 50);
    EXPECT_GT(cyrillic, 80);
    EXPECT_GT(bold.text_width("Heat flux"), latin);
    // Without a background the ink is in the alpha channel; more than 40 strongly opaque pixels
    // show that real glyphs were drawn.
    const Image text = font.render("Тепло", {0, 0, 0});
    EXPECT_EQ(text.width(), font.text_width("Тепло"));
    int inked = 0;
    for (int y = 0; y < text.height(); ++y) {
        for (int x = 0; x < text.width(); ++x)
            inked += text.pixel(x, y).a > 128;
    }
    EXPECT_GT(inked, 40) << "the glyphs must not be missing-glyph boxes or blank";
}

TEST(GetFont, RenderingOnABackgroundIsOpaque) {
    // With a background colour, the corner pixel outside the glyph is that colour, fully opaque.
    const Image text = get_font(20).render("A", {0, 0, 0}, Color{255, 255, 0});
    EXPECT_EQ(text.pixel(0, 0), (Color{255, 255, 0}));
}

}  // namespace
}  // namespace kelvarium
