// The instruments of the demo screen: the heat graph's view since reset, its saved data, pause
// and step, the box's size on screen, the profile's scales and the toggles that show their state.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "screens/demo_screen_fixture.h"
#include "support/temp_dir.h"

namespace kelvarium::testing {
namespace {

// Splits on newlines, then on commas, with no quote handling, so a cell that holds a comma splits
// in two. getline drops a trailing empty cell and a final newline: "a,b\n1,2\n" gives
// {{"a","b"},{"1","2"}}.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream parts(line);
        for (std::string cell; std::getline(parts, cell, ',');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

class InstrumentsTest : public DemoScreenTest {
  protected:
    // A fatal ASSERT inside a void helper returns only from the helper, so later steps in the
    // calling test still run after a failed frame.
    void run_frames(int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(frame());
    }
    // Clicks the centre of a rect that must be present, then runs one frame so the click is
    // handled.
    void click(const std::optional<IntRect>& rect) {
        ASSERT_TRUE(rect);
        push_click(rect->x + rect->w / 2, rect->y + rect->h / 2);
        ASSERT_TRUE(frame());
    }
};

// 30 frames build up graph history before the view is switched. After two more frames, the
// since-reset axis starts at 0.0 and spans at least one time unit. A second click switches back.
TEST_F(InstrumentsTest, TheSinceResetToggleSwitchesTheGraphToTheWholeRun) {
    DemoScreen& s = open();
    run_frames(30);
    EXPECT_FALSE(s._since_reset_view);
    click(s._since_reset_toggle_rect);
    EXPECT_TRUE(s._since_reset_view);
    run_frames(2);
    // The view since reset starts its time axis at zero and spans at least one time unit.
    EXPECT_DOUBLE_EQ(view().graph_time_axis.values.front(), 0.0);
    EXPECT_GE(view().flux_graph_time_span, 1.0);
    click(s._since_reset_toggle_rect);
    EXPECT_FALSE(s._since_reset_view);
}

TEST_F(InstrumentsTest, SavedFilesHoldWhatTheGraphAndTheProfileShow) {
    DemoScreen& s = open();
    TempDir out;
    // The "reports" subfolder does not exist yet, so saving must create it before three files can
    // land there.
    s.save_folder = out.path() / "reports";
    // One cycle turns the profile on in its T mode, so the profile file has a drawn line to hold.
    s.cycle_profile();
    view().set_time_scale(1.0);
    // Enough frames at the highest speed for the profile's first time unit.
    if (s.slider_speed)
        s.slider_speed->set_value(6.0);
    // At speed 6.0, 330 frames are expected to finish the profile's first unit. collecting being
    // false confirms it, so drawn_temperature is filled.
    run_frames(330);
    ASSERT_FALSE(view().profile_overlay().collecting);
    // Saved between two frames, as a press does before the next frame is drawn.
    ASSERT_TRUE(s._save_data_rect);
    s.save_data();
    // The files are in a fixed order, which the checks below rely on: heat CSV, profile CSV, then
    // the PNG.
    ASSERT_EQ(s.saved_files.size(), 3u);
    EXPECT_FALSE(s.save_message_failed_);
    EXPECT_NE(s.save_message_.find(path_to_utf8(out.path() / "reports")), std::string::npos);

    // The heat series: one row per bucket of the graph's history, in display units.
    const auto heat = csv_rows(read_text_file(s.saved_files[0]));
    const auto& buckets = view().heat_history.buckets();
    // One header row plus one row per history bucket.
    ASSERT_EQ(heat.size(), buckets.size() + 1);
    EXPECT_EQ(heat[0], (std::vector<std::string>{"time", "heat", "flux", "heat_min", "heat_max"}));
    const double scale = view().flux_display_scale;
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        EXPECT_NEAR(std::stod(heat[i + 1][0]), buckets[i].last_time, 1e-9);
        // The tolerance grows with the size of the value: 1e-8 × (1 + |v|), so a scaled heat of
        // 500 may differ by about 5e-6.
        EXPECT_NEAR(std::stod(heat[i + 1][1]), buckets[i].heat * scale,
                    1e-8 * (1 + std::abs(buckets[i].heat * scale)));
    }
    // The profile: the values its line was drawn through.
    const auto profile = csv_rows(read_text_file(s.saved_files[1]));
    const auto& drawn = view().profile_overlay().drawn_temperature;
    ASSERT_EQ(profile.size(), drawn.size() + 1);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // Non-finite drawn values are skipped; the other values must match within a relative 1e-6.
        if (std::isfinite(drawn[i])) {
            EXPECT_NEAR(std::stod(profile[i + 1][1]), drawn[i], 1e-6 * drawn[i]);
        }
    }
    // And the picture is a PNG of the window.
    const std::string png = read_regular_file(s.saved_files[2], MAX_BINARY_FILE_BYTES);
    // A PNG file begins with byte 0x89 followed by "PNG", so bytes 1 to 3 identify the format.
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

#ifndef _WIN32
TEST_F(InstrumentsTest, AFolderThatCannotBeWrittenGivesAMessageAndWritesNothing) {
    // Mode 0500 takes away the owner's write permission, but root ignores it, so the test would
    // not fail as expected and is skipped instead. Mode 0700 is restored at the end so TempDir can
    // delete the folder.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";
    DemoScreen& s = open();
    TempDir out;
    const std::filesystem::path locked = out.path() / "locked";
    std::filesystem::create_directories(locked);
    ::chmod(locked.c_str(), 0500);
    s.save_folder = locked / "reports";
    run_frames(5);
    click(s._save_data_rect);
    EXPECT_TRUE(s.save_message_failed_);
    EXPECT_NE(s.save_message_.find(path_to_utf8(locked / "reports")), std::string::npos);
    EXPECT_TRUE(s.saved_files.empty());
    ::chmod(locked.c_str(), 0700);
}
#endif

// A plain file where the folder should be fails for root too.
TEST_F(InstrumentsTest, AFileInThePlaceOfTheFolderGivesAMessage) {
    // A regular file named "reports" stops "reports/inner" from being created. The save must fail
    // with a message that starts with "Not saved: " (rfind at 0 checks the prefix) and must leave
    // that file's content unchanged.
    DemoScreen& s = open({1366, 768});
    TempDir out;
    write_file_atomic(out.path() / "reports", "not a folder");
    s.save_folder = out.path() / "reports" / "inner";
    run_frames(5);
    click(s._save_data_rect);
    EXPECT_TRUE(s.save_message_failed_);
    EXPECT_TRUE(s.saved_files.empty());
    EXPECT_EQ(read_text_file(out.path() / "reports"), "not a folder");
    EXPECT_EQ(s.save_message_.rfind("Not saved: ", 0), 0u) << s.save_message_;
}

// While paused, elapsed time and cumulative heat stay exactly equal over 10 frames. The right
// arrow advances exactly one frame of _speed_steps steps, and time then stays still until space
// resumes it.
TEST_F(InstrumentsTest, SpacePausesTimeAndTheMeterAndTheRightArrowStepsOneFrame) {
    DemoScreen& s = open();
    run_frames(3);
    push_key(SDLK_SPACE);
    ASSERT_TRUE(frame());
    EXPECT_TRUE(s.paused);
    const double time = view().simulation.get_elapsed_time();
    const double heat = view().simulation.get_cumulative_midplane_heat();
    run_frames(10);
    EXPECT_EQ(view().simulation.get_elapsed_time(), time);
    EXPECT_EQ(view().simulation.get_cumulative_midplane_heat(), heat);
    push_key(SDLK_RIGHT);
    ASSERT_TRUE(frame());
    EXPECT_GT(view().simulation.get_elapsed_time(), time);
    EXPECT_EQ(view().last_frame_steps(), view()._speed_steps);
    const double stepped = view().simulation.get_elapsed_time();
    run_frames(3);
    EXPECT_EQ(view().simulation.get_elapsed_time(), stepped);
    push_key(SDLK_SPACE);
    run_frames(2);
    EXPECT_FALSE(s.paused);
    EXPECT_GT(view().simulation.get_elapsed_time(), stepped);
}

// A slider change made during the pause does not reach the simulation: T_left keeps its start
// value of 500.0 until the first frame after play.
TEST_F(InstrumentsTest, WhilePausedTheWallSliderWaitsForPlay) {
    DemoScreen& s = open();
    run_frames(2);
    s.toggle_pause();
    ASSERT_TRUE(s.slider_T_left);
    s.slider_T_left->set_value(1500.0);
    run_frames(3);
    EXPECT_DOUBLE_EQ(view().simulation.T_left(), 500.0);
    s.toggle_pause();
    run_frames(1);
    EXPECT_DOUBLE_EQ(view().simulation.T_left(), 1500.0);
}

// toggle_pause relabels the button at once, with no frame needed.
TEST_F(InstrumentsTest, PauseShowsItsStateOnItsButton) {
    DemoScreen& s = open();
    ASSERT_TRUE(s.pause_button);
    ASSERT_TRUE(s.step_button);
    EXPECT_EQ(s.pause_button->label_text, "Pause");
    s.toggle_pause();
    EXPECT_EQ(s.pause_button->label_text, "Play");
}

// The expected text is built with "%.2f" and, for Russian, with '.' changed to ','. The width is
// followed by " × 1" and prefixed with "Box " or "Ящик ".
TEST_F(InstrumentsTest, TheBoxSizeIsShownWithTheLanguagesDecimalMark) {
    DemoScreen& s = open({1366, 768});
    for (const char* language : {"eng", "rus"}) {
        app->set_language(language);
        run_frames(1);
        char width[16];
        std::snprintf(width, sizeof width, "%.2f", view().simulation.get_box_width());
        std::string text = width;
        if (std::string(language) == "rus")
            std::replace(text.begin(), text.end(), '.', ',');
        EXPECT_EQ(s._box_size_text(),
                  (std::string(language) == "rus" ? "Ящик " : "Box ") + text + " × 1");
    }
}

// Three modes in a cycle: off, T, then T and n, and back to off. The button's colour differs while
// a mode is on and is back to the off colour after the full cycle.
TEST_F(InstrumentsTest, TheProfileButtonNamesTheModeShownAndLooksPressed) {
    DemoScreen& s = open();
    ASSERT_TRUE(s.profile_button);
    EXPECT_EQ(s.profile_button->label_text, "Profile");
    const Color off = s.profile_button->button_color;
    s.cycle_profile();
    EXPECT_EQ(s.profile_button->label_text, "Profile: T");
    EXPECT_FALSE(s.profile_button->button_color == off);
    s.cycle_profile();
    EXPECT_EQ(s.profile_button->label_text, "Profile: T and n");
    s.cycle_profile();
    EXPECT_EQ(s.profile_button->label_text, "Profile");
    EXPECT_TRUE(s.profile_button->button_color == off);
}

// With the count at 500, adding tagged particles is refused. The deadline moves from 0 (no
// message) to a tick value in the future, which is how long the reason stays on screen.
TEST_F(InstrumentsTest, AddingAtTheLimitSaysWhy) {
    DemoScreen& s = open();
    ASSERT_TRUE(s.slider_particle_count);
    s.slider_particle_count->set_value(500);
    run_frames(2);
    EXPECT_EQ(s.limit_message_until_, 0u);
    s.add_marked_particles();
    EXPECT_GT(s.limit_message_until_, SDL_GetTicks64());
}

// At the smallest window the density scale grows past twice the mean when the cold side is
// denser, so that the curve stays on it.
TEST_F(InstrumentsTest, TheDensityScaleHoldsTheDataAtTheSmallestWindow) {
    // A strong temperature gradient at the smallest window, with both profile curves on. Every
    // finite drawn density must stay at or below the density scale's top, and every finite
    // temperature within its scale.
    DemoScreen& s = open({1024, 640});
    s.slider_T_left->set_value(2000.0);
    s.slider_T_right->set_value(100.0);
    s.slider_speed->set_value(6.0);
    s.cycle_profile();
    s.cycle_profile();
    run_frames(400);
    const ProfileOverlay& o = view().profile_overlay();
    ASSERT_FALSE(o.collecting);
    ASSERT_EQ(o.drawn_density.size(), std::size_t(PROFILE_BINS));
    for (double n : o.drawn_density) {
        if (std::isfinite(n)) {
            EXPECT_LE(n, o.density_scale.ticks.high);
        }
    }
    for (double T : o.drawn_temperature) {
        if (std::isfinite(T)) {
            EXPECT_GE(T, o.temperature.ticks.low);
            EXPECT_LE(T, o.temperature.ticks.high);
        }
    }
}

// The tour control starts the tour again even though it is marked done, with the same steps as a
// fresh build. Escape ends it and the done flag stays set.
TEST_F(InstrumentsTest, TheTourControlShowsTheDemoTourAgain) {
    DemoScreen& s = open({1366, 768});
    run_frames(2);
    ASSERT_FALSE(s.onboarding.active());
    click(s._tour_rect);
    ASSERT_TRUE(s.onboarding.active());
    EXPECT_EQ(s.onboarding.steps().size(), s._build_onboarding_steps().size());
    push_key(SDLK_ESCAPE);
    run_frames(1);
    EXPECT_FALSE(s.onboarding.active());
    EXPECT_TRUE(app->onboarding_demo_done);
}

}  // namespace
}  // namespace kelvarium::testing
