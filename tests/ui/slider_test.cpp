/*
 * Tests ParamSlider, a labelled card around a track with a draggable knob. The tests cover its
 * layout from the card rectangle, and how a drag gives a raw value that getValue then snaps to the
 * step. They also check that set_value and the starting fraction are clamped to the bounds, and
 * cover the value text and the pixels draw_check paints. Each test builds its slider into the
 * fixture's optional member on a white 1024 × 640 screen. draw_check also writes the shown value
 * into a ParamMap under the slider's key, and the pixel tests read the screen back and compare
 * colours with expected blends.
 */
#include "ui/slider.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/painter.h"
#include "support/app_fixture.h"
#include "support/color_checks.h"

namespace kelvarium::testing {
namespace {

constexpr Color BACKGROUND{255, 255, 255};

class SliderTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        make_app({1024, 640});
        // Filling the screen white after the app is made gives every pixel check a known
        // background, so pixels the slider leaves alone read as BACKGROUND.
        Painter(app->screen).fill(BACKGROUND);
    }
    // Bounds 100 to 500 in steps of 5, whole numbers, on a card whose track
    // starts at x = 100 and is 200 pixels wide.
    ParamSlider& temperature(double fraction = 0.0, const SliderOptions& options = {}) {
        // The track's left edge of 100 and width of 200 are the card's 82 and 236 less 18 pixels
        // of padding on each side; fraction 0.5 puts the knob at x = 200 and the value at 300.
        return slider.emplace(*app, "Temperature", IntRect{82, 0, 236, 120}, 100.0, 500.0, 5.0, "T",
                              0, fraction, options);
    }
    // Reads from whatever surface app->screen holds at the time of the call, so it still reads the
    // right screen after a resize replaces it.
    Color at(int x, int y) const { return surface_pixel(app->screen, x, y); }

    // Optional so each test can emplace its own slider, and emplace again to rebuild one in place.
    std::optional<ParamSlider> slider;
    // Receives the values draw_check stores under each slider's key.
    ParamMap params;
};

TEST_F(SliderTest, TrackAndKnobFollowTheCardAndPadding) {
    ParamSlider& s =
        slider.emplace(*app, "Size", IntRect{0, 0, 300, 120}, 0.0, 1.0, 0.1, "size", 1, 0.0);
    // With the card at the origin, the track is inset 18 on each side (300 − 36 = 264) at y = 94
    // with height 8. The knob starts centred on the track's left end, at y = 94 + 8 / 2 = 98.
    EXPECT_EQ(s.track_rect, (IntRect{18, 94, 264, 8}));
    EXPECT_EQ(s.slider.knob_center(), (Point{18, 98}));
    EXPECT_EQ(s.slider.knob_radius, 16);
    // The knob's button rectangle is the square of side 2 × 16 around (18, 98).
    EXPECT_EQ(s.slider.button_rect, (IntRect{2, 82, 32, 32}));
    EXPECT_FALSE(s.slider.hovered);
    EXPECT_FALSE(s.slider.grabbed);
}

TEST_F(SliderTest, KnobRadiusIsTwiceATrackButAtLeastTen) {
    // Each call rebuilds the slider with step 0, so only the track height differs between the
    // sliders compared.
    const auto radius_for = [&](int track_height) {
        return slider
            .emplace(*app, "x", IntRect{0, 0, 300, 120}, 0.0, 1.0, 0.0, "x", 1, 0.0,
                     SliderOptions{.track_height = track_height})
            .slider.knob_radius;
    };
    // The radius is max(2 × track height, 10): 6 and 10 both become 10, and 24 is kept.
    EXPECT_EQ(radius_for(3), 10);
    EXPECT_EQ(radius_for(5), 10);
    EXPECT_EQ(radius_for(12), 24);
}

TEST_F(SliderTest, DragGivesTheRawValueThenSnapsAndMovesTheKnobToTheEvenPixel) {
    ParamSlider& s = temperature();
    // Pointer x 187 is 87 of the track's 200 pixels, so the value is 100 + 0.435 × 400 = 274,
    // which the drag leaves unsnapped.
    s.slider.move_slider({187, 50});
    EXPECT_DOUBLE_EQ(s.slider.get_value(), 274.0);
    EXPECT_EQ(s.slider.knob_center().x, 187);
    // getValue snaps 274 to the step grid, giving 275, and moves the knob to match: 100 + 175 /
    // 400 × 200 = 187.5, which lands on 188.
    EXPECT_EQ(s.getValue(), 275.0);
    EXPECT_EQ(s.slider.knob_center().x, 188);
    EXPECT_DOUBLE_EQ(s.slider.get_value(), 275.0);
}

TEST_F(SliderTest, EqualBoundsPinTheValueAndTheKnobToTheLeftEnd) {
    // Fraction 0.7 would put the knob mid-track, but a zero-width range leaves no position except
    // the left end.
    ParamSlider& s =
        slider.emplace(*app, "Fixed", IntRect{0, 0, 300, 120}, 5.0, 5.0, 1.0, "f", 0, 0.7);
    EXPECT_EQ(s.getValue(), 5.0);
    EXPECT_EQ(s.slider.knob_center(), (Point{18, 98}));
    s.slider.move_slider({200, 0});
    EXPECT_EQ(s.getValue(), 5.0);
    // A value above the single bound is clamped back to 5, and the knob stays at the track's
    // start.
    s.set_value(9.0);
    EXPECT_EQ(s.getValue(), 5.0);
    EXPECT_EQ(s.slider.knob_center(), (Point{18, 98}));
}

TEST_F(SliderTest, ZeroStepOnlyClampsAndRoundsAndLeavesTheKnobWhereItIs) {
    ParamSlider& s =
        slider.emplace(*app, "Free", IntRect{0, 0, 300, 120}, 0.0, 1.0, 0.0, "free", 2, 0.0);
    // With step 0 there is no grid: (118 − 18) / 264 ≈ 0.3788 is only rounded to the slider's 2
    // decimals when getValue is read.
    s.slider.move_slider({118, 98});
    EXPECT_DOUBLE_EQ(s.getValue(), 0.38);
    // The raw value and the knob keep the pointer's exact position, unlike the snapping case
    // above.
    EXPECT_DOUBLE_EQ(s.slider.get_value(), 100.0 / 264.0);
    EXPECT_EQ(s.slider.knob_center().x, 118);
}

// One row of the drag and set_value tables: the pointer x to drag to (set_value ignores it), the
// value to set or expect, and the expected knob x on the track from 100 to 300.
struct EndCase {
    const char* what;
    int pointer_x;
    double value;
    int knob_x;
    // Names each generated case by its description in the test output.
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.what; }
};

// Runs the slider fixture once for each EndCase below.
class SliderDragEndTest : public SliderTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SliderDragEndTest, DragBeyondAnEndPinsTheKnobThereAndTheValueToThatBound) {
    ParamSlider& s = temperature(0.5);
    // The pointer's y of 400 lies far below the track, which shows that only x decides the value.
    s.slider.move_slider({GetParam().pointer_x, 400});
    EXPECT_EQ(s.getValue(), GetParam().value);
    EXPECT_EQ(s.slider.knob_center(), (Point{GetParam().knob_x, 98}));
}

// Pointers at or past either end of the track give that bound itself and pin the knob to that end,
// x 100 or 300.
INSTANTIATE_TEST_SUITE_P(Ends, SliderDragEndTest,
                         ::testing::Values(EndCase{"far left", -50, 100.0, 100},
                                           EndCase{"left end", 100, 100.0, 100},
                                           EndCase{"right end", 300, 500.0, 300},
                                           EndCase{"far right", 5000, 500.0, 300}));

class SliderSetValueTest : public SliderTest, public ::testing::WithParamInterface<EndCase> {};

// A set value outside 100..500 is clamped; 300 lies halfway and maps to x = 100 + 0.5 × 200 = 200.
TEST_P(SliderSetValueTest, SetValueClampsToTheBounds) {
    ParamSlider& s = temperature(0.5);
    s.set_value(GetParam().value);
    EXPECT_EQ(s.slider.knob_center().x, GetParam().knob_x);
    EXPECT_EQ(s.getValue(), std::clamp(GetParam().value, 100.0, 500.0));
}

INSTANTIATE_TEST_SUITE_P(Values, SliderSetValueTest,
                         ::testing::Values(EndCase{"below", 0, -3.0, 100},
                                           EndCase{"above", 0, 1000.0, 300},
                                           EndCase{"inside", 0, 300.0, 200}));

TEST_F(SliderTest, AValueSetByTheProgramIsShownOffTheGridUntilTheUserDrags) {
    ParamSlider& s = temperature();
    // 273 is not on the grid of 5 steps from 100, yet getValue, draw_check and value_text all keep
    // it; snapping happens only after a drag.
    s.set_value(273.0);
    EXPECT_EQ(s.getValue(), 273.0);
    s.draw_check(params);
    EXPECT_EQ(params["T"], 273.0);
    EXPECT_EQ(s.value_text(), "273");
    EXPECT_DOUBLE_EQ(s.slider.get_value(), 273.0);

    // The same drag as in the snapping test brings the value back onto the grid at 275.
    s.slider.move_slider({187, 50});
    EXPECT_EQ(s.getValue(), 275.0);
}

TEST_F(SliderTest, InitialFractionIsClampedIntoTheRange) {
    // Fractions below 0 or above 1 are clamped; 0.25 gives 100 + 0.25 × 400 = 200.
    EXPECT_EQ(temperature(-1.0).getValue(), 100.0);
    EXPECT_EQ(temperature(2.0).getValue(), 500.0);
    EXPECT_EQ(temperature(0.25).getValue(), 200.0);
}

struct FormatCase {
    double value;
    int decimals;
    const char* suffix;
    const char* text;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }
};

class SliderFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SliderFormatTest, ValueLineHasExactlyTheDecimalsAndTheSuffix) {
    const FormatCase& c = GetParam();
    // The text has exactly the given decimals, adds a space and the suffix only when a suffix is
    // given, and writes −0.0 as 0.
    EXPECT_EQ(format_slider_value(c.value, c.decimals, c.suffix), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SliderFormatTest,
    ::testing::Values(FormatCase{1.3, 2, "", "1.30"}, FormatCase{275.0, 0, "", "275"},
                      FormatCase{275.0, 0, "K", "275 K"}, FormatCase{1.4, 2, "×", "1.40 ×"},
                      FormatCase{-0.0, 0, "", "0"}, FormatCase{0.5, 1, "", "0.5"}));

TEST_F(SliderTest, DrawStoresTheSnappedValueAndShowsItWithTheSuffix) {
    // Fraction 0.3125 of 0.8..2.4 gives 0.8 + 0.3125 × 1.6 = 1.3, already on the 0.05 grid, shown
    // with 2 decimals and the suffix.
    ParamSlider& s = slider.emplace(*app, "Zoom", IntRect{100, 100, 300, 120}, 0.8, 2.4, 0.05,
                                    "page_zoom", 2, 0.3125, SliderOptions{.value_suffix = "×"});
    s.draw_check(params);
    EXPECT_DOUBLE_EQ(params.at("page_zoom"), 1.3);
    EXPECT_EQ(s.value_text(), "1.30 ×");
}

// A card on white with colours that tell every part apart.
class SliderPixelTest : public SliderTest {
  protected:
    ParamSlider& coloured() {
        // Fraction 0.5 on a card at (100, 100) puts the knob at (118 + 132, 100 + 98) = (250,
        // 198); the distinct colours let each pixel check tell fill, knob, hover and card apart.
        return slider.emplace(*app, "Wall", IntRect{100, 100, 300, 120}, 0.0, 100.0, 1.0, "w", 0,
                              0.5,
                              SliderOptions{.card_color = {250, 250, 240},
                                            .fill_color = {0, 200, 0},
                                            .knob_color = {200, 0, 0},
                                            .knob_hover_color = {150, 0, 150}});
    }
};

TEST_F(SliderPixelTest, CardHasItsShadowBodyAndOutline) {
    coloured().draw_check(params);
    // Shadow: (15, 22, 58) at alpha 45 over white, right of and below the card.
    expect_near(at(403, 160), {213, 214, 220});
    // Row 225 lies below the card's bottom edge at 220, just as column 403 lies right of its edge
    // at 400.
    expect_near(at(250, 225), {213, 214, 220});
    // No shadow reaches left of the card; x = 100 and 101 are the two-pixel outline, and the body
    // colour starts at 102.
    expect_near(at(99, 160), BACKGROUND, 0);
    expect_near(at(100, 160), {214, 220, 235}, 0);
    expect_near(at(101, 160), {214, 220, 235}, 0);
    expect_near(at(102, 160), {250, 250, 240}, 0);
}

TEST_F(SliderPixelTest, TrackFillKnobAndKnobShadowLieInTheirOrder) {
    ParamSlider& s = coloured();
    s.draw_check(params);
    const Point knob = s.slider.knob_center();
    ASSERT_EQ(knob, (Point{250, 198}));
    expect_near(at(130, 198), {0, 200, 0}, 0);          // fill, left of the knob
    expect_near(at(380, 198), {215, 219, 232}, 0);      // track, right of the knob
    expect_near(at(380, 194), {215, 219, 232}, 0);      // the track's top row
    expect_near(at(380, 193), {250, 250, 240}, 0);      // above the track
    expect_near(at(knob.x, knob.y), {200, 0, 0}, 0);    // knob over the fill
    expect_near(at(knob.x + 15, knob.y), {200, 0, 0});  // knob over the track
    // Below the knob only its shadow: black at alpha 55 over the card.
    expect_near(at(knob.x, knob.y + 18), {196, 196, 188});
}

TEST_F(SliderPixelTest, KnobTakesItsHoverColourWhileHoveredOrGrabbed) {
    ParamSlider& s = coloured();
    // The knob colour is chosen at draw time from the hovered and grabbed flags, so setting them
    // directly is enough; each draw paints over the previous knob.
    s.slider.hovered = true;
    s.draw_check(params);
    expect_near(at(250, 198), {150, 0, 150}, 0);
    s.slider.hovered = false;
    s.slider.grabbed = true;
    s.draw_check(params);
    expect_near(at(250, 198), {150, 0, 150}, 0);
    s.slider.grabbed = false;
    s.draw_check(params);
    expect_near(at(250, 198), {200, 0, 0}, 0);
}

TEST_F(SliderPixelTest, LabelAndValueLineAreDrawnInsideThePadding) {
    ParamSlider& s = coloured();
    s.draw_check(params);
    // Counts as ink any pixel whose red channel is below 120; the white background and the card
    // colour are both well above that.
    const auto dark_pixels = [&](IntRect area) {
        int count = 0;
        for (int y = area.y; y < area.bottom(); ++y)
            for (int x = area.x; x < area.right(); ++x)
                count += at(x, y).r < 120;
        return count;
    };
    // The label starts at the card's padded corner, (118, 118).
    EXPECT_GT(dark_pixels({118, 118, 80, s.label_font.line_height()}), 10);
    // Rows 102..116 lie inside the outline and above the label, so they must hold no ink.
    EXPECT_EQ(dark_pixels({102, 102, 300 - 4, 15}), 0);  // the padding above the label

    const int short_label = dark_pixels({118, 118, 260, 20});
    // The longer label must replace the drawn text, so the same area holds more ink after the next
    // draw.
    s.set_label("A much longer wall label");
    s.draw_check(params);
    EXPECT_EQ(s.name, "A much longer wall label");
    EXPECT_GT(dark_pixels({118, 118, 260, 20}), short_label);
}

TEST_F(SliderPixelTest, DrawsOnTheWindowSurfaceOfTheMomentAfterAResize) {
    ParamSlider& s = coloured();
    // The resize gives the app a new screen surface, and the slider built before it must draw on
    // that new surface.
    app->handle_resize({1200, 700});
    Painter(app->screen).fill(BACKGROUND);
    s.draw_check(params);
    EXPECT_EQ(s.screen, app->screen);
    expect_near(at(102, 160), {250, 250, 240}, 0);
}

}  // namespace
}  // namespace kelvarium::testing
