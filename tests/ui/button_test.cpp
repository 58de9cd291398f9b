/*
 * Checks how a Button draws itself on a white 1024 x 640 window and how it reacts. The areas
 * covered are a shadow blended by its alpha below and right of the body, an optional two-pixel
 * border, a label centred on the body and re-centred when replaced, a label shrunk toward a floor
 * size when it does not fit, and the command run on press. Each test builds a button through
 * ButtonTest::make or the constructor, calls draw_button, then reads single screen pixels through
 * at. The hit cases show that the button's rectangle owns its left and top edges only.
 */
#include "ui/button.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/painter.h"
#include "support/app_fixture.h"
#include "support/color_checks.h"

namespace kelvarium::testing {
namespace {

// The window's background, painted in SetUp, so any pixel the button leaves alone reads exactly
// this.
constexpr Color WHITE{255, 255, 255};
// The default body colour, seen wherever neither a border nor the label covers the body.
constexpr Color BODY{240, 240, 240};

// A white window with one 200 x 60 button at (100, 100).
class ButtonTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        make_app({1024, 640});
        // Filling after make_app gives every read outside the button a known colour, which lets
        // the checks use a tolerance of 0.
        Painter(app->screen).fill(WHITE);
    }
    // The rectangle spans x 100..299 and y 100..159, centred on (200, 130); the action counts
    // presses in `presses`.
    Button make(ButtonOptions options = {}, const std::string& text = "Go") {
        return Button(
            *app, text, {100, 100}, {200, 60}, [this] { ++presses; }, options);
    }
    Color at(int x, int y) const { return surface_pixel(app->screen, x, y); }

    int presses = 0;
};

// expected_on_white is what the shadow leaves on white. Black without alpha gives 175 = 255 - 80,
// as if blended at alpha 80; blue gets the same 175 in its other channels. Black at alpha 160
// gives 255 - 160 = 95, and alpha 255 gives pure black.
struct ShadowCase {
    ColorSpec shadow;
    Color expected_on_white;
    friend void PrintTo(const ShadowCase& c, std::ostream* os) {
        *os << c.shadow.color << (c.shadow.has_alpha ? " given" : " without alpha");
    }
};

class ButtonShadowTest : public ButtonTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ButtonShadowTest, ShadowIsBlendedWithItsAlphaBelowAndRightOfTheButton) {
    // An offset of 10 moves the shadow to x 110..309 and y 110..169, so (305, 130) and (200, 165)
    // lie in the shadow only, while (95, 130) and (200, 95) lie outside it.
    Button button = make({.shadow_offset = 10, .shadow_color = GetParam().shadow});
    button.draw_button();
    // Right of the body, inside the shifted shadow.
    expect_near(at(305, 130), GetParam().expected_on_white);
    // Below the body, inside the shifted shadow.
    expect_near(at(200, 165), GetParam().expected_on_white);
    // Above and left of the body the shadow does not reach.
    expect_near(at(95, 130), WHITE, 0);
    expect_near(at(200, 95), WHITE, 0);
}

INSTANTIATE_TEST_SUITE_P(Colors, ButtonShadowTest,
                         ::testing::Values(ShadowCase{{0, 0, 0}, {175, 175, 175}},
                                           ShadowCase{{0, 0, 255}, {175, 175, 255}},
                                           ShadowCase{{0, 0, 0, 160}, {95, 95, 95}},
                                           ShadowCase{{0, 0, 0, 255}, {0, 0, 0}}));

TEST_F(ButtonTest, WithoutOffsetThereIsNoShadow) {
    // With offset 0 any shadow sits exactly under the body, so points right of and below it stay
    // pure white even with an opaque black shadow.
    Button button = make({.shadow_offset = 0, .shadow_color = {0, 0, 0, 255}});
    button.draw_button();
    expect_near(at(305, 130), WHITE, 0);
    expect_near(at(200, 165), WHITE, 0);
}

TEST_F(ButtonTest, WithoutBorderColourTheBodyReachesItsEdge) {
    // Default options give no border, so column 100, column 299 and row 100 are all body colour.
    Button button = make();
    button.draw_button();
    expect_near(at(100, 130), BODY, 0);
    expect_near(at(299, 130), BODY, 0);
    expect_near(at(150, 100), BODY, 0);
}

TEST_F(ButtonTest, BorderIsATwoPixelOutlineInsideTheRectangle) {
    // The outline covers columns 100 and 101 and reaches row 159, with column 102 and row 157
    // already body colour. Column 99 stays white, so the border lies inside the rectangle rather
    // than around it.
    Button button = make({.border_color = Color{0, 0, 200}});
    button.draw_button();
    expect_near(at(99, 130), WHITE, 0);
    expect_near(at(100, 130), {0, 0, 200}, 0);
    expect_near(at(101, 130), {0, 0, 200}, 0);
    expect_near(at(102, 130), BODY, 0);
    expect_near(at(150, 159), {0, 0, 200}, 0);
    expect_near(at(150, 157), BODY, 0);
}

TEST_F(ButtonTest, LabelIsCentredAndDrawnInItsColourOnTheBodyColour) {
    Button button = make({.text_color = {200, 0, 0}}, "Start");
    button.draw_button();
    // The label's centre should fall within a pixel of the button's centre (200, 130). Counting
    // strongly red pixels in its rectangle shows the text was drawn in text_color; more than 10
    // allows for smoothed edges.
    const IntRect& label = button.msg_image_rect;
    EXPECT_NEAR(label.x + label.w / 2.0, 200.0, 1.0);
    EXPECT_NEAR(label.y + label.h / 2.0, 130.0, 1.0);
    int reddish = 0;
    for (int y = label.y; y < label.bottom(); ++y) {
        for (int x = label.x; x < label.right(); ++x) {
            const Color c = at(x, y);
            reddish += c.r > 150 && c.g < 60;
        }
    }
    EXPECT_GT(reddish, 10);
}

TEST_F(ButtonTest, RelabellingKeepsPlaceAndColoursAndCentresTheNewLabel) {
    Button button = make({.button_color = {10, 20, 30}, .text_color = {250, 250, 250}}, "A");
    const int short_width = button.msg_image_rect.w;
    // _prep_msg replaces only the label image: the rectangle and both colours stay, and the wider
    // label is centred again on (200, 130).
    button._prep_msg("A much longer label than before");
    EXPECT_EQ(button.rect, (IntRect{100, 100, 200, 60}));
    EXPECT_EQ(button.button_color, (Color{10, 20, 30}));
    EXPECT_EQ(button.text_color, (Color{250, 250, 250}));
    EXPECT_GT(button.msg_image_rect.w, short_width);
    EXPECT_NEAR(button.msg_image_rect.x + button.msg_image_rect.w / 2.0, 200.0, 1.0);
    EXPECT_NEAR(button.msg_image_rect.y + button.msg_image_rect.h / 2.0, 130.0, 1.0);
}

TEST_F(ButtonTest, ALabelWiderThanTheButtonExtendsPastIt) {
    // Without a floor, a label wider than 200 keeps its size and spills past both sides, yet
    // label.x stays on screen. The label's top corners read BODY, so the label is rendered on an
    // opaque body-coloured background.
    Button button(*app, "A label wider than its button", {400, 300}, {200, 60}, {});
    button.draw_button();
    const IntRect& label = button.msg_image_rect;
    ASSERT_LT(label.x, 400);
    ASSERT_GE(label.x, 0);
    EXPECT_GT(label.right(), 600);
    // The label's opaque background shows outside the body.
    expect_near(at(label.x + 1, label.y + 1), BODY, 0);
    expect_near(at(label.right() - 2, label.y + 1), BODY, 0);
}

// With a floor, a long label is set smaller on one line until it fits; a button made
// `min_width` wide holds it at the floor, one line inside the body.
TEST_F(ButtonTest, ALabelWithAFloorShrinksOnOneLineAndMinWidthHoldsItAtTheFloor) {
    // label_px is the size actually used. At 600 wide the label keeps 36; at 300 wide it drops to
    // a size between 14 and 36 and stays one line high inside x 100..400.
    const ButtonOptions options{.fontSize = 36, .min_font_size = 14};
    const std::string text = "Decolour background";
    Button roomy(*app, text, {100, 100}, {600, 60}, {}, options);
    EXPECT_EQ(roomy.label_px, 36);
    Button squeezed(*app, text, {100, 100}, {300, 60}, {}, options);
    EXPECT_LT(squeezed.label_px, 36);
    EXPECT_GE(squeezed.label_px, 14);
    EXPECT_LE(squeezed.msg_image_rect.h, squeezed.font.line_height());
    EXPECT_GE(squeezed.msg_image_rect.x, 100);
    EXPECT_LE(squeezed.msg_image_rect.right(), 400);

    // min_width gives the width at which this text fits at the 14-pixel floor for a 60-high
    // button, so a button of exactly that width uses the floor and still holds the label.
    const int narrowest = Button::min_width(text, 60, options);
    Button tight(*app, text, {100, 100}, {narrowest, 60}, {}, options);
    EXPECT_EQ(tight.label_px, 14);
    EXPECT_GE(tight.msg_image_rect.x, 100);
    EXPECT_LE(tight.msg_image_rect.right(), 100 + narrowest);
}

TEST_F(ButtonTest, DefaultActionPrintsThatThereIsNone) {
    // Built without an action, the button gets one that prints a fixed line to standard output.
    Button button(*app, "Idle", {0, 0}, {100, 40});
    ::testing::internal::CaptureStdout();
    button.command();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "no action for button\n");
}

TEST_F(ButtonTest, GivenActionRuns) {
    Button button = make();
    button.command();
    EXPECT_EQ(presses, 1);
}

struct HitCase {
    Point point;
    bool inside;
    friend void PrintTo(const HitCase& c, std::ostream* os) {
        *os << c.point.x << "," << c.point.y;
    }
};

class ButtonHitTest : public ButtonTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(ButtonHitTest, LeftAndTopEdgesBelongToTheButtonRightAndBottomDoNot) {
    const Button button = make();
    // contains treats the rectangle as half-open, x in [100, 300) and y in [100, 160), so 99, 300
    // and 160 all miss.
    EXPECT_EQ(button.rect.contains(GetParam().point), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Edges, ButtonHitTest,
                         ::testing::Values(HitCase{{100, 100}, true}, HitCase{{100, 159}, true},
                                           HitCase{{299, 100}, true}, HitCase{{299, 159}, true},
                                           HitCase{{300, 130}, false}, HitCase{{200, 160}, false},
                                           HitCase{{99, 130}, false}, HitCase{{200, 99}, false}));

}  // namespace
}  // namespace kelvarium::testing
