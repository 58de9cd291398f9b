/*
 * Tests OnboardingGuide, a step-by-step tour drawn over a 1600 x 900 window. The guide dims the
 * screen, cuts out and outlines padded highlights around each step's targets, and places a callout
 * card beside the first one. GuideTest starts a tour with start and feeds synthetic SDL events
 * from the small helpers to handle_event. Each test then checks the returned consumed flag, the
 * index and the active state, while endings records whether each ending was a skip. Drawing tests
 * paint white, call draw and read pixels: dimmed points are compared with DIMMED, and cut-out
 * points must stay exactly WHITE.
 */
#include "ui/onboarding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/painter.h"
#include "support/app_fixture.h"
#include "support/color_checks.h"
#include "ui/ui_base.h"

namespace kelvarium::testing {
namespace {

using ::testing::ElementsAre;

constexpr Color WHITE{255, 255, 255};
// The default dimming colour (10, 14, 32) at alpha 200 over white.
constexpr Color DIMMED{63, 66, 80};
// The outline colour of a highlight for the default accent, as the accent-soft test confirms.
constexpr Color ACCENT_SOFT{105, 195, 255};

// Only the type and keycode are set, so repeat stays 0 and the event stands for a fresh press;
// passing SDL_KEYUP gives a release instead.
SDL_Event key(SDL_Keycode sym, Uint32 type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

// The key-down events that the system sends while a key is held.
SDL_Event held(SDL_Keycode sym) {
    // repeat = 1 marks an auto-repeat, which the guide swallows without acting on it.
    SDL_Event e = key(sym);
    e.key.repeat = 1;
    return e;
}

// By default this is a left-button press; the coordinates are window pixels.
SDL_Event click(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 type = SDL_MOUSEBUTTONDOWN) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// A positive y is a scroll up, which the event table expects to step back.
SDL_Event wheel(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    return e;
}

SDL_Event of_type(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// The 1200 x 800 size is filled in, but the guide is expected to pass these events on whatever the
// size.
SDL_Event window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = 1200;
    e.window.data2 = 800;
    return e;
}

// These steps have titles only and no target, so they get no highlight and any click lands off
// target.
std::vector<OnboardingStep> numbered_steps(int count) {
    std::vector<OnboardingStep> steps;
    for (int i = 1; i <= count; ++i)
        steps.push_back({.title = "Step " + std::to_string(i)});
    return steps;
}

class GuideTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        make_app({1600, 900});
        // The guide is held in an optional because it is built from the app, which only exists
        // after make_app.
        guide.emplace(*app);
        Painter(app->screen).fill(WHITE);
    }
    void start(std::vector<OnboardingStep> steps) {
        // Each ending appends its skipped flag, so endings shows both how often and how the tour
        // ended.
        guide->start(std::move(steps), [this](bool skipped) { endings.push_back(skipped); });
    }
    Color at(int x, int y) const { return surface_pixel(app->screen, x, y); }

    std::optional<OnboardingGuide> guide;
    std::vector<bool> endings;
};

TEST_F(GuideTest, EnterOnTheLastStepCompletesTheTour) {
    // Two Enters move the index 0 -> 1 -> 2. The third, on the last step, is consumed, ends the
    // tour as not skipped and empties the step list.
    start(numbered_steps(3));
    guide->handle_event(key(SDLK_RETURN));
    guide->handle_event(key(SDLK_RETURN));
    EXPECT_EQ(guide->index(), 2u);
    EXPECT_TRUE(endings.empty());
    EXPECT_TRUE(guide->handle_event(key(SDLK_RETURN)));
    EXPECT_FALSE(guide->active());
    EXPECT_THAT(endings, ElementsAre(false));
    EXPECT_TRUE(guide->steps().empty());
}

TEST_F(GuideTest, EscapeOnAnyStepSkipsTheTour) {
    start(numbered_steps(3));
    // Escape on step 2 calls the action with true and resets the index to 0.
    guide->next();
    EXPECT_TRUE(guide->handle_event(key(SDLK_ESCAPE)));
    EXPECT_FALSE(guide->active());
    EXPECT_EQ(guide->index(), 0u);
    EXPECT_THAT(endings, ElementsAre(true));
}

struct EventCase {
    const char* what;
    SDL_Event event;
    // index_before is reached with next() before the event is sent; consumed is what handle_event
    // must return.
    std::size_t index_before;
    std::size_t index_after;
    bool consumed;
    friend void PrintTo(const EventCase& c, std::ostream* os) { *os << c.what; }
};

class GuideEventTest : public GuideTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(GuideEventTest, ActsOnTheEventAndConsumesItWhileActive) {
    const EventCase& c = GetParam();
    start(numbered_steps(3));
    while (guide->index() < c.index_before)
        guide->next();
    // Every row also requires the tour to stay active with the action not called, so no event in
    // the table ends the tour.
    EXPECT_EQ(guide->handle_event(c.event), c.consumed);
    EXPECT_TRUE(guide->active());
    EXPECT_EQ(guide->index(), c.index_after);
    EXPECT_TRUE(endings.empty());
}

// Enter, Space and Right advance, while keypad Enter is consumed without moving. Left, Backspace,
// right click and wheel up go back, stopping at step 0, and left click advances. Other buttons,
// releases, held keys and motion are swallowed unchanged. Only quit and window-size events pass
// through.
INSTANTIATE_TEST_SUITE_P(
    Table, GuideEventTest,
    ::testing::Values(
        EventCase{"enter", key(SDLK_RETURN), 0, 1, true},
        EventCase{"space", key(SDLK_SPACE), 0, 1, true},
        EventCase{"right arrow", key(SDLK_RIGHT), 1, 2, true},
        EventCase{"keypad enter", key(SDLK_KP_ENTER), 0, 0, true},
        EventCase{"left arrow", key(SDLK_LEFT), 2, 1, true},
        EventCase{"backspace on the first step", key(SDLK_BACKSPACE), 0, 0, true},
        EventCase{"backspace", key(SDLK_BACKSPACE), 1, 0, true},
        EventCase{"right click on the first step", click(5, 5, SDL_BUTTON_RIGHT), 0, 0, true},
        EventCase{"right click", click(5, 5, SDL_BUTTON_RIGHT), 2, 1, true},
        EventCase{"left click", click(5, 5), 0, 1, true},
        EventCase{"middle click", click(5, 5, SDL_BUTTON_MIDDLE), 1, 1, true},
        EventCase{"side button", click(5, 5, SDL_BUTTON_X1), 1, 1, true},
        EventCase{"wheel up", wheel(1), 1, 0, true}, EventCase{"wheel down", wheel(-1), 1, 1, true},
        EventCase{"other key", key(SDLK_a), 1, 1, true},
        EventCase{"key release", key(SDLK_RETURN, SDL_KEYUP), 1, 1, true},
        EventCase{"held enter", held(SDLK_RETURN), 1, 1, true},
        EventCase{"held space", held(SDLK_SPACE), 1, 1, true},
        EventCase{"held right arrow", held(SDLK_RIGHT), 1, 1, true},
        EventCase{"held left arrow", held(SDLK_LEFT), 2, 2, true},
        EventCase{"held escape", held(SDLK_ESCAPE), 1, 1, true},
        EventCase{"button release", click(5, 5, SDL_BUTTON_LEFT, SDL_MOUSEBUTTONUP), 1, 1, true},
        EventCase{"pointer motion", of_type(SDL_MOUSEMOTION), 1, 1, true},
        EventCase{"quit request", of_type(SDL_QUIT), 1, 1, false},
        EventCase{"window resize", window_event(SDL_WINDOWEVENT_RESIZED), 1, 1, false},
        EventCase{"window size change", window_event(SDL_WINDOWEVENT_SIZE_CHANGED), 1, 1, false}));

TEST_F(GuideTest, HoldingEnterTakesOneStepAndDoesNotFinishTheTour) {
    start(numbered_steps(3));
    // Fifteen repeats, roughly half a second at about 30 a second, follow the one fresh press.
    // Only that press moves the tour, so a key still held from the step before can never finish
    // it.
    guide->handle_event(key(SDLK_RETURN));
    // Half a second of a held key at the usual repeat rate.
    for (int i = 0; i < 15; ++i)
        guide->handle_event(held(SDLK_RETURN));
    EXPECT_TRUE(guide->active());
    EXPECT_EQ(guide->index(), 1u);
    EXPECT_TRUE(endings.empty());
}

TEST_F(GuideTest, EveryEventPassesWhileInactive) {
    for (const SDL_Event& event :
         {key(SDLK_RETURN), key(SDLK_ESCAPE), key(SDLK_a), click(5, 5),
          click(5, 5, SDL_BUTTON_RIGHT), wheel(1), of_type(SDL_MOUSEMOTION)}) {
        // Before start, handle_event returns false for everything, leaving each event to the rest
        // of the app.
        EXPECT_FALSE(guide->handle_event(event));
    }
    EXPECT_FALSE(guide->active());
    EXPECT_TRUE(endings.empty());
}

TEST_F(GuideTest, LeftClickInsideAClickThroughHighlightReachesTheScreen) {
    // The default 18-pixel reach makes the highlight x 82..317 and y 82..167. Clicks at (90, 90)
    // and (317, 167) fall inside it, so they are passed on and the step stays. A click at (318,
    // 120), one pixel past the right edge, is an ordinary click: it is consumed and advances.
    start({{.rect = IntRect{100, 100, 200, 50}, .allow_click_through = true}, {.title = "second"}});
    // The highlight reaches 18 pixels beyond the target.
    EXPECT_FALSE(guide->handle_event(click(90, 90)));
    EXPECT_FALSE(guide->handle_event(click(317, 167)));
    EXPECT_EQ(guide->index(), 0u);
    EXPECT_TRUE(guide->handle_event(click(318, 120)));
    EXPECT_EQ(guide->index(), 1u);
}

TEST_F(GuideTest, WithoutClickThroughAClickOnTheHighlightAdvances) {
    // Without allow_click_through the highlight lets no input through, so a click on the target is
    // consumed and advances.
    start({{.rect = IntRect{100, 100, 200, 50}}, {.title = "second"}});
    EXPECT_TRUE(guide->handle_event(click(150, 120)));
    EXPECT_EQ(guide->index(), 1u);
}

TEST_F(GuideTest, StartingWithNoStepsStaysInactiveAndNeverCallsTheAction) {
    start({});
    EXPECT_FALSE(guide->active());
    // Starting with an empty list leaves the guide inactive, and stop() on an inactive guide does
    // not call the action.
    guide->stop();
    EXPECT_TRUE(endings.empty());
}

TEST_F(GuideTest, TheCompletionActionMayStartTheNextTour) {
    // The action runs inside next() on the only step and starts a two-step tour. Afterwards the
    // new tour must be active at step 0, so nothing next() does after the action may undo it.
    guide->start(numbered_steps(1), [this](bool) { start(numbered_steps(2)); });
    guide->next();
    EXPECT_TRUE(guide->active());
    EXPECT_EQ(guide->steps().size(), 2u);
    EXPECT_EQ(guide->index(), 0u);
}

struct UpdateCase {
    const char* what;
    int new_count;
    // With keep_index the current index is kept but clamped to the new last step; without it the
    // tour restarts.
    bool keep_index;
    std::size_t index_after;
    friend void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.what; }
};

class GuideUpdateTest : public GuideTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(GuideUpdateTest, ReplacingTheStepsKeepsTheIndexWithinTheNewList) {
    start(numbered_steps(7));
    for (int i = 0; i < 4; ++i)
        guide->next();
    // From index 4, a 3-step list clamps it to 2, a 7-step list keeps 4, and keep_index false
    // gives 0; the second argument is std::nullopt throughout.
    ASSERT_EQ(guide->index(), 4u);  // step 5 of 7
    guide->update_steps(numbered_steps(GetParam().new_count), std::nullopt, GetParam().keep_index);
    EXPECT_TRUE(guide->active());
    EXPECT_EQ(guide->index(), GetParam().index_after);
    EXPECT_EQ(guide->steps().size(), std::size_t(GetParam().new_count));
}

INSTANTIATE_TEST_SUITE_P(Cases, GuideUpdateTest,
                         ::testing::Values(UpdateCase{"three steps", 3, true, 2},
                                           UpdateCase{"seven steps", 7, true, 4},
                                           UpdateCase{"from the start", 7, false, 0}));

TEST_F(GuideTest, ReplacingWithNoStepsSkipsTheTour) {
    start(numbered_steps(3));
    // An empty replacement list ends the tour as skipped.
    guide->update_steps({});
    EXPECT_FALSE(guide->active());
    EXPECT_THAT(endings, ElementsAre(true));
}

TEST_F(GuideTest, DrawsNothingWhileInactive) {
    guide->draw();
    expect_near(at(800, 450), WHITE, 0);
}

TEST_F(GuideTest, TwoHighlightsAreBothCutOutAndOutlinedAndTheCalloutFollowsTheFirst) {
    // Padding 10 grows each target by 10 on every side: {200, 200, 100, 60} becomes {190, 190,
    // 120, 80} and {700, 500, 120, 80} becomes {690, 490, 140, 100}. The nullopt entry gives no
    // highlight. Columns 190 and 191 carry the two-pixel outline, 192 is cut out and 189 is
    // dimmed. The card sits 18 right of the first highlight's edge at 310, centred on its middle,
    // y 230.
    start({{.title = "Both",
            .rects = std::vector<StepTarget>{IntRect{200, 200, 100, 60}, std::nullopt,
                                             IntRect{700, 500, 120, 80}},
            .padding = 10}});
    guide->draw();
    EXPECT_THAT(guide->highlights(),
                ElementsAre(IntRect{190, 190, 120, 80}, IntRect{690, 490, 140, 100}));
    expect_near(at(250, 230), WHITE, 0);
    expect_near(at(760, 540), WHITE, 0);
    expect_near(at(190, 230), ACCENT_SOFT, 0);
    expect_near(at(191, 230), ACCENT_SOFT, 0);
    expect_near(at(192, 230), WHITE, 0);
    expect_near(at(189, 230), DIMMED);
    expect_near(at(690, 540), ACCENT_SOFT, 0);
    expect_near(at(500, 100), DIMMED);
    const IntRect& card = guide->callout_rect();
    EXPECT_EQ(card.x, 310 + 18);
    EXPECT_EQ(card.y, 230 - card.h / 2);
}

TEST_F(GuideTest, AnEmptyListOfRectsHighlightsNothingAndCentresTheCallout) {
    // An empty rects list overrides rect, so there is no highlight and even (30, 30), inside rect,
    // is dimmed. The card is placed as for a one-pixel target at the window's centre (800, 450): x
    // = 801 + 18 = 819, centred on y 450.
    start({{.body = "Nothing to point at",
            .rect = IntRect{10, 10, 50, 50},
            .rects = std::vector<StepTarget>{}}});
    guide->draw();
    EXPECT_TRUE(guide->highlights().empty());
    expect_near(at(30, 30), DIMMED);
    expect_near(at(800, 450), DIMMED);
    // Right of a one-pixel target in the middle of the window.
    const IntRect& card = guide->callout_rect();
    EXPECT_EQ(card.x, 801 + 18);
    EXPECT_EQ(card.y, 450 - card.h / 2);
}

TEST_F(GuideTest, TargetFunctionsAreAskedEveryFrame) {
    std::optional<IntRect> place = IntRect{100, 100, 40, 40};
    // With padding 0 the 40 x 40 target is cut out exactly. After place moves, the old spot is
    // dimmed and the new one cut out. Once place is nullopt, highlights() returns none without a
    // draw, so it asks the function itself.
    start({{.rect = [&] { return place; }, .padding = 0}});
    guide->draw();
    expect_near(at(120, 120), WHITE, 0);
    place = IntRect{400, 300, 40, 40};
    Painter(app->screen).fill(WHITE);
    guide->draw();
    expect_near(at(120, 120), DIMMED);
    expect_near(at(420, 320), WHITE, 0);
    place = std::nullopt;
    EXPECT_TRUE(guide->highlights().empty());
}

TEST_F(GuideTest, CalloutCardIsDrawnInItsColourOverTheDimming) {
    start({{.title = "Card", .body = "Some words", .rect = IntRect{100, 100, 40, 40}}});
    guide->draw();
    const IntRect& card = guide->callout_rect();
    // (20, 26, 46), opaque over the dimmed window, near the bottom right.
    EXPECT_EQ(at(card.right() - 10, card.bottom() - 6), (Color{20, 26, 46}));
    expect_near(at(card.right() + 2, card.bottom() - 6), DIMMED);
}

struct PlacementCase {
    const char* placement;
    // Expected left and top from the card's width and height, for the
    // target (600, 400, 200, 100) and the gap 18.
    int (*left)(int w);
    // Functions rather than numbers, because the card's size comes from its text and is only known
    // after drawing.
    int (*top)(int h);
    friend void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.placement; }
};

class GuidePlacementTest : public GuideTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(GuidePlacementTest, PutsTheCardOnTheAskedSideOfTheTarget) {
    // With padding 0 the highlight equals the target, centre (700, 450), right edge 800, bottom
    // 500.
    start({{.title = "Here",
            .body = "A short explanation",
            .rect = IntRect{600, 400, 200, 100},
            .placement = GetParam().placement,
            .padding = 0}});
    guide->draw();
    const IntRect& card = guide->callout_rect();
    EXPECT_EQ(card.x, GetParam().left(card.w));
    EXPECT_EQ(card.y, GetParam().top(card.h));
}

// With a gap of 18: right gives x 818, left gives 582 - w, top gives y 382 - h and bottom gives y
// 518. The unrecognised name "diagonal" lands where "right" does.
INSTANTIATE_TEST_SUITE_P(
    Sides, GuidePlacementTest,
    ::testing::Values(
        PlacementCase{"right", [](int) { return 818; }, [](int h) { return 450 - h / 2; }},
        PlacementCase{"left", [](int w) { return 582 - w; }, [](int h) { return 450 - h / 2; }},
        PlacementCase{"top", [](int w) { return 700 - w / 2; }, [](int h) { return 382 - h; }},
        PlacementCase{"bottom", [](int w) { return 700 - w / 2; }, [](int) { return 518; }},
        PlacementCase{"diagonal", [](int) { return 818; }, [](int h) { return 450 - h / 2; }}));

// Where the asked side would put the card over its highlight (a target at the window's top, or
// in its corner), the card goes to the first side where it covers nothing, inside the window.
TEST_F(GuideTest, ACardThatWouldCoverItsTargetMovesToAFreeSide) {
    // "Up here" touches the window's top, so a card above it would leave the window. "Edge" fills
    // the bottom-right corner, where the card's usual side runs off the window. Each card must
    // miss its highlight and stay inside 1600 x 900.
    for (const OnboardingStep& step :
         {OnboardingStep{.title = "Up here", .rect = IntRect{700, 0, 200, 40}, .placement = "top"},
          OnboardingStep{.title = "Edge", .rect = IntRect{1500, 880, 100, 20}, .padding = 0}}) {
        start({step});
        guide->draw();
        const IntRect& card = guide->callout_rect();
        const IntRect target = guide->highlights().front();
        EXPECT_TRUE(card.intersected(target).empty()) << step.title << " " << card;
        EXPECT_GE(card.x, 0);
        EXPECT_GE(card.y, 0);
        EXPECT_LE(card.right(), 1600);
        EXPECT_LE(card.bottom(), 900);
    }
}

// Each callout says where the tour stands, "3/11" style, in its top-right corner.
TEST_F(GuideTest, TheCalloutCountsTheSteps) {
    start(numbered_steps(3));
    // After next() the tour is at step 2 of 3. Only an item named "step counter" is looked for in
    // the layout report, not its text.
    guide->next();
    guide->draw();
    LayoutReport report;
    guide->report_layout(report);
    bool found = false;
    for (const LayoutItem& item : report.items())
        found = found || item.name.find("step counter") != std::string::npos;
    EXPECT_TRUE(found);
}

// Neighbouring targets each get a frame of their own, narrowed so that the two never meet.
TEST_F(GuideTest, NeighbouringTargetsGetOneFrameEachThatNeverMeet) {
    // a ends at x 300 and b starts at 305, a 5-pixel gap, so frames padded by 18 on each side
    // would overlap. Each frame must still cover its whole target, while the two frames share no
    // pixel.
    const IntRect a{100, 100, 200, 80}, b{305, 100, 200, 80};
    start({{.title = "Two", .rects = std::vector<StepTarget>{a, b}}});
    const auto areas = guide->highlights();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_TRUE(areas[0].intersected(areas[1]).empty());
    EXPECT_EQ(areas[0].intersected(a), a);
    EXPECT_EQ(areas[1].intersected(b), b);
}

// A frame narrows rather than cut across a control the step does not name.
TEST_F(GuideTest, AFrameNeverCutsAcrossAnUnnamedControl) {
    const IntRect target{100, 100, 200, 80}, neighbour{310, 90, 100, 40};
    // controls reports the window's controls. The step's own target among them does not restrict
    // its frame. The neighbour starts 10 pixels right of the target and overlaps it in height (y
    // 90..129 against 100..179), so the frame narrows on that side.
    guide->controls = [&] { return std::vector<IntRect>{target, neighbour}; };
    start({{.title = "One", .rect = target}});
    const auto areas = guide->highlights();
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].intersected(target), target);
    EXPECT_TRUE(areas[0].intersected(neighbour).empty());
}

struct ScaleCase {
    Size window;
    int title;
    int body;
    int hint;
    friend void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.window; }
};

// Derived from AppTest rather than GuideTest so that each case can make the app at its own window
// size.
class GuideScaleTest : public AppTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(GuideScaleTest, FontsFollowTheWindowScale) {
    make_app(GetParam().window);
    OnboardingGuide guide(*app);
    guide.start(numbered_steps(1));
    guide.draw();
    EXPECT_EQ(guide.title_font.pixel_size(), GetParam().title);
    EXPECT_TRUE(guide.title_font.bold());
    EXPECT_EQ(guide.body_font.pixel_size(), GetParam().body);
    EXPECT_EQ(guide.hint_font.pixel_size(), GetParam().hint);
}

// The title, body and hint pixel sizes expected at four window sizes, from 1024 x 640 up to 3840 x
// 2160.
INSTANTIATE_TEST_SUITE_P(Windows, GuideScaleTest,
                         ::testing::Values(ScaleCase{{1024, 640}, 20, 14, 12},
                                           ScaleCase{{1600, 900}, 26, 18, 15},
                                           ScaleCase{{2400, 1200}, 35, 24, 20},
                                           ScaleCase{{3840, 2160}, 62, 43, 36}));

TEST_F(GuideTest, AccentSoftIsTheAccentLightenedAndCapped) {
    EXPECT_EQ(guide->accent_soft, ACCENT_SOFT);
    const OnboardingGuide other(*app, {.accent_color = {0, 240, 100}});
    // For the accent (0, 240, 100), 0 stays 0, 100 becomes 108 and 240 is capped at 255.
    EXPECT_EQ(other.accent_soft, (Color{0, 255, 108}));
}

struct WrapCase {
    const char* what;
    std::string text;
    // The allowed width as the width of this text; empty for a very wide limit.
    std::string width_of;
    std::vector<std::string> lines;
    friend void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.what; }
};

class WrapTest : public AppTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, SplitsIntoLinesThatFit) {
    make_app({1024, 640});
    const Font font = get_font(18);
    const WrapCase& c = GetParam();
    // A limit of 10000 is wider than any text here, so in those cases only line breaks split it.
    const int width = c.width_of.empty() ? 10000 : font.text_width(c.width_of);
    EXPECT_EQ(wrap_text(c.text, font, width), c.lines);
}

// Empty text gives one empty line. The width of "alpha beta" fits those two words, so "gamma"
// moves down. A word wider than the limit gets a line to itself rather than being cut. Doubled
// line breaks keep an empty line, while runs of spaces collapse and a final line break adds
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, WrapTest,
    ::testing::Values(
        WrapCase{"empty text", "", "", {""}},
        WrapCase{"fits", "one two three", "", {"one two three"}},
        WrapCase{"wraps at a space", "alpha beta gamma", "alpha beta", {"alpha beta", "gamma"}},
        WrapCase{"long word stands alone", "a unbreakable b", "a b", {"a", "unbreakable", "b"}},
        WrapCase{"line break forces a break", "first\nsecond", "", {"first", "second"}},
        WrapCase{
            "two line breaks give an empty line", "first\n\nsecond", "", {"first", "", "second"}},
        WrapCase{"runs of spaces change nothing", "  spaced   out ", "", {"spaced out"}},
        WrapCase{"a final line break adds nothing", "last\n", "", {"last"}}));

}  // namespace
}  // namespace kelvarium::testing
