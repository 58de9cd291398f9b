// The demo screen's input and its tour: presses of any mouse button on buttons, the graph-border
// toggle, knob dragging from the polled pointer, and the first-visit tour.
#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "screens/demo_screen_fixture.h"
#include "screens/menu_screen.h"
#include "shell/onboarding_state.h"

namespace kelvarium::testing {
namespace {

// Parameterised by the SDL button number; the extra value 0 pushes a wheel event at the button
// instead of a click, so a wheel turn over a button is checked the same way as a press.
class PressButtons : public DemoScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(PressButtons, AnyMouseButtonRunsTheButton) {
    // The first frame lays the screen out so that dim_button has its rect; the second frame
    // handles the queued event. Both the screen's dim_active and the view's dim_untracked must
    // then be set, which shows the button's action ran and did not just change its look.
    DemoScreen& s = open();
    ASSERT_TRUE(frame());
    // centre_of halves with integer division: a rect {100, 40, 81, 31} gives the point (140, 55).
    const Point on_dim = centre_of(s.dim_button->rect);
    if (GetParam() == 0)
        push_wheel(on_dim);
    else
        push_click(on_dim.x, on_dim.y, GetParam());
    ASSERT_TRUE(frame());
    EXPECT_TRUE(s.dim_active);
    EXPECT_TRUE(view().dim_untracked);
}

// Gives each case a readable name; 0 reaches the default branch and becomes "Wheel". The names
// must differ, because gtest rejects duplicate names in one suite.
INSTANTIATE_TEST_SUITE_P(Cases, PressButtons,
                         ::testing::Values(SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, 0),
                         [](const auto& info) {
                             switch (info.param) {
                                 case SDL_BUTTON_LEFT:
                                     return std::string("Left");
                                 case SDL_BUTTON_MIDDLE:
                                     return std::string("Middle");
                                 case SDL_BUTTON_RIGHT:
                                     return std::string("Right");
                                 default:
                                     return std::string("Wheel");
                             }
                         });

// The dim button is laid exactly over the toggle, so one point hits both, and only the toggle may
// react. The frame must come first because the toggle rect is filled only when the flux panel is
// drawn.
TEST_F(DemoScreenTest, AToggleClickNeverReachesAButton) {
    DemoScreen& s = open();
    ASSERT_TRUE(frame());
    // A button laid over the toggle: the press belongs to the toggle alone.
    s.dim_button->rect = *s._flux_border_toggle_rect;
    const Point on_toggle = centre_of(*s._flux_border_toggle_rect);
    push_click(on_toggle.x, on_toggle.y);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(s._flux_border_enabled);
    EXPECT_FALSE(s.dim_active);
}

// No frame has run, so the toggle rect is still empty. Calling the handler directly at a point
// inside the right panel's top-right corner must report the press as not handled and leave the
// border off.
TEST_F(DemoScreenTest, TheToggleDoesNothingBeforeTheFluxPanelWasDrawn) {
    DemoScreen& s = open();
    EXPECT_FALSE(s._flux_border_toggle_rect);
    EXPECT_FALSE(
        s._handle_flux_border_toggle({s.right_panel_rect.right() - 40, s.right_panel_rect.y + 30}));
    EXPECT_FALSE(s._flux_border_enabled);
}

// The press starts outside the card, so nothing is grabbed. The grab happens when the held pointer
// moves onto the knob, not only on a fresh press. Dragging to the track's left end gives 100.0,
// and releasing clears both the card's and the screen's grab flags.
TEST_F(DemoScreenTest, PressingAwayFromAKnobThenMovingOntoItGrabsIt) {
    DemoScreen& s = open();
    ParamSlider& card = *s.slider_T_right;
    press_left({card.card_rect.x - 30, card.card_rect.y - 30});
    ASSERT_TRUE(frame());
    EXPECT_FALSE(s.slider_grabbed);
    press_left(card.slider.knob_center());
    ASSERT_TRUE(frame());
    EXPECT_TRUE(card.slider.grabbed);
    press_left({card.track_rect.x, card.slider.knob_center().y});
    ASSERT_TRUE(frame());
    EXPECT_DOUBLE_EQ(view().simulation.T_right(), 100.0);
    release_left({card.track_rect.x, card.slider.knob_center().y});
    ASSERT_TRUE(frame());
    EXPECT_FALSE(card.slider.grabbed);
    EXPECT_FALSE(s.slider_grabbed);
}

// Both knobs share one button_rect, so a single press hits both. Only the earlier slider in
// `sliders` may take it.
TEST_F(DemoScreenTest, OverlappingKnobsAreNeverDraggedTogether) {
    DemoScreen& s = open();
    ParamSlider& first = *s.sliders[0];
    ParamSlider& second = *s.sliders[1];
    second.slider.button_rect = first.slider.button_rect;
    press_left(first.slider.knob_center());
    ASSERT_TRUE(frame());
    EXPECT_TRUE(first.slider.grabbed);
    EXPECT_FALSE(second.slider.grabbed);
}

// Opens with the tour not yet marked done, so the screen queues the tour.
class DemoTourTest : public DemoScreenTest {
  protected:
    DemoScreen& open_with_tour(Size size = {1600, 900}) { return open(size, {}, true); }
    // Reads the onboarding file in the user folder, so the check covers what was written to disk
    // and not only the in-memory flag on the app.
    bool stored_demo_done() const {
        return OnboardingState(user_config_file().parent_path() / "onboarding_state.json")
            .demo_done();
    }
};

// Opening the screen alone does not start the tour; it starts on the first frame. Steps hold rects
// that are resolved when needed, so each is compared with the live layout.
TEST_F(DemoTourTest, StartsOnTheFirstDrawnFrameWithThirteenSteps) {
    DemoScreen& s = open_with_tour();
    EXPECT_FALSE(s.onboarding.active());
    ASSERT_TRUE(frame());
    ASSERT_TRUE(s.onboarding.active());
    const auto& steps = s.onboarding.steps();
    ASSERT_EQ(steps.size(), 13u);
    EXPECT_EQ(steps[0].title, "Demonstration");
    EXPECT_EQ(steps[0].rect.resolve(), s.sim_rect);
    EXPECT_EQ(steps[0].padding, 26);
    ASSERT_TRUE(steps[1].rects);
    EXPECT_EQ(steps[1].rects->size(), 4u);
    // Step 1 highlights four areas; the third is the left wall: a strip wall_thickness_px wide at
    // the box's left edge, as tall as the box.
    const IntRect left_wall{s.sim_rect.x, s.sim_rect.y, view().wall_thickness_px, s.sim_rect.h};
    EXPECT_EQ((*steps[1].rects)[2].resolve(), left_wall);
    ASSERT_TRUE(steps[6].rects);
    EXPECT_EQ((*steps[6].rects)[0].resolve(), s._last_flux_graph_rect);
    // The second rect of step 6 is the midplane line. It must span the box's full height and sit
    // within 3 px of the box's centre.
    const auto midplane = (*steps[6].rects)[1].resolve();
    ASSERT_TRUE(midplane);
    EXPECT_EQ(midplane->y, s.sim_rect.y);
    EXPECT_EQ(midplane->h, s.sim_rect.h);
    EXPECT_NEAR(midplane->center_x(), s.sim_rect.center_x(), 3);
    EXPECT_EQ(steps[7].title, "Add particles");
    EXPECT_EQ(steps[8].title, s.texts.dim_enable + " / " + s.texts.trail_enable);
    EXPECT_EQ(steps[10].title, "Menu");
    EXPECT_EQ(steps[10].rect.resolve(), s.menu_button->rect);
    // The profile and pause, with step, close the tour.
    EXPECT_EQ(steps[11].rect.resolve(), s.profile_button->rect);
    ASSERT_TRUE(steps[12].rects);
    EXPECT_EQ((*steps[12].rects)[0].resolve(), s.pause_button->rect);
    EXPECT_EQ((*steps[12].rects)[1].resolve(), s.step_button->rect);
}

// While the tour is active, a click moves the tour forward one step and does not reach the control
// under it. The dim button stays off at index 1, and the toggle stays off at index 2.
TEST_F(DemoTourTest, ClicksGoToTheTourNotTheButtons) {
    DemoScreen& s = open_with_tour();
    ASSERT_TRUE(frame());
    const Point on_dim = centre_of(s.dim_button->rect);
    push_click(on_dim.x, on_dim.y);
    ASSERT_TRUE(frame());
    EXPECT_FALSE(s.dim_active);
    EXPECT_EQ(s.onboarding.index(), 1u);
    const Point on_toggle = centre_of(*s._flux_border_toggle_rect);
    push_click(on_toggle.x, on_toggle.y);
    ASSERT_TRUE(frame());
    EXPECT_FALSE(s._flux_border_enabled);
    EXPECT_EQ(s.onboarding.index(), 2u);
}

// Two paths in one frame: push_click queues the event that moves the tour forward, and press_left
// makes the polled pointer show the left button held on the knob. So the tour does not stop the
// knob from being grabbed.
TEST_F(DemoTourTest, ALeftPressOnAKnobAdvancesTheTourAndGrabsTheKnob) {
    DemoScreen& s = open_with_tour();
    ASSERT_TRUE(frame());
    const Point knob = s.slider_T_left->slider.knob_center();
    push_click(knob.x, knob.y);
    press_left(knob);
    ASSERT_TRUE(frame());
    EXPECT_EQ(s.onboarding.index(), 1u);
    EXPECT_TRUE(s.slider_T_left->slider.grabbed);
}

// Escape on step 0 ends the tour, sets the app flag and writes the file.
TEST_F(DemoTourTest, EscapeOnTheFirstStepIsRememberedAcrossRuns) {
    DemoScreen& s = open_with_tour();
    ASSERT_TRUE(frame());
    push_key(SDLK_ESCAPE);
    ASSERT_TRUE(frame());
    EXPECT_FALSE(s.onboarding.active());
    EXPECT_TRUE(app->onboarding_demo_done);
    EXPECT_TRUE(stored_demo_done());

    // The next start with the same user folder shows no tour.
    app.reset();
    // A new app is built over the same user folder with shared state cleared. Only the stored
    // onboarding file can then keep the tour from starting.
    reset_shared_state();
    make_app({1600, 900});
    app->active_screen = app->demo_screen.get();
    // A default PointerState reports no button held, so the rebuilt screen sees no press.
    app->demo_screen->poll_pointer = [] { return PointerState{}; };
    ASSERT_TRUE(frame());
    EXPECT_FALSE(app->demo_screen->onboarding.active());
}

// One right arrow per step: the last press goes past step 12, which ends the tour and records it.
// Queuing the tour from the menu afterwards does not start it again in this run.
TEST_F(DemoTourTest, RunsAtMostOncePerRunEvenWhenQueuedAgain) {
    DemoScreen& s = open_with_tour();
    ASSERT_TRUE(frame());
    ASSERT_TRUE(s.onboarding.active());
    for (std::size_t i = 0; i < s.onboarding.steps().size(); ++i) {
        push_key(SDLK_RIGHT);
        ASSERT_TRUE(frame());
    }
    EXPECT_FALSE(s.onboarding.active());
    EXPECT_TRUE(stored_demo_done());
    s.queue_onboarding_from_menu();
    ASSERT_TRUE(frame());
    EXPECT_FALSE(s.onboarding.active());
}

// Queued while the menu is the active screen, the tour waits and starts on the first frame in
// which the demo screen is active.
TEST_F(DemoTourTest, QueuedFromTheMenuItStartsWhenTheScreenIsShown) {
    DemoScreen& s = open_with_tour();
    app->active_screen = app->menu_screen.get();
    ASSERT_TRUE(frame());
    EXPECT_FALSE(s.onboarding.active());
    s.queue_onboarding_from_menu();
    app->active_screen = &s;
    ASSERT_TRUE(frame());
    EXPECT_TRUE(s.onboarding.active());
}

// Both arrow keys are handled in one frame, which gives index 2. set_language rebuilds the steps
// in Russian at once, without a frame, and keeps the current index.
TEST_F(DemoTourTest, ALanguageSwitchKeepsTheStepAndTranslatesIt) {
    DemoScreen& s = open_with_tour();
    ASSERT_TRUE(frame());
    push_key(SDLK_RIGHT);
    push_key(SDLK_RIGHT);
    ASSERT_TRUE(frame());
    ASSERT_EQ(s.onboarding.index(), 2u);
    app->set_language("rus");
    EXPECT_TRUE(s.onboarding.active());
    EXPECT_EQ(s.onboarding.index(), 2u);
    EXPECT_EQ(s.onboarding.steps()[2].title, "Количество частиц");
    EXPECT_EQ(s.onboarding.steps()[7].title, "Добавить частицы");
}

// SDL_QUIT makes frame return false. The tour was left unfinished, so neither the app flag nor the
// file records it.
TEST_F(DemoTourTest, ClosingTheWindowDuringTheTourEndsAtOnceWithoutRecordingIt) {
    open_with_tour();
    ASSERT_TRUE(frame());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(frame());
    EXPECT_FALSE(app->onboarding_demo_done);
    EXPECT_FALSE(stored_demo_done());
}

}  // namespace
}  // namespace kelvarium::testing
