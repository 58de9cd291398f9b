// Every screen and every tour step, at every common window size and in both languages: each
// screen reports what its frame drew where, with the extents and font sizes of the rendered texts
// in the installed fonts, and the check fails on a text past its card, badge, button or panel, on
// two things covering each other (a control over content included), on anything cut by the
// window's edge or by an area without a scroll bar, on a drawn line through a text, and on text
// set smaller than the window's size calls for, naming the items. Because the texts come from the
// shipped language files, a label made longer there fails it too.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/image.h"
#include "platform/random.h"
#include "screens/authors_screen.h"
#include "screens/demo_screen.h"
#include "screens/menu_screen.h"
#include "screens/theory_screen.h"
#include "screens/tutorial_screen.h"
#include "shell/paths.h"
#include "support/app_fixture.h"
#include "support/layout_check.h"
#include "support/temp_dir.h"

namespace kelvarium::testing {
namespace {

namespace fs = std::filesystem;

const Size WINDOW_SIZES[] = {{1024, 640},  {1280, 720},  {1366, 768}, {1600, 900},
                             {1920, 1080}, {2560, 1440}, {3840, 2160}};

// The smallest body text a window of this size may show: 14 px on a small projector, 16 px on a
// school laptop's 1366 x 768, 28 px on a 4K screen, and in between what the neighbours call for.
// Captions (units, axis numbers, hints) may be a sixth smaller.
TextFloors floors_for(Size size) {
    int body = 14;
    if (size.width >= 3840)
        body = 28;
    else if (size.width >= 2560)
        body = 22;
    else if (size.width >= 1366)
        body = 16;
    return {body, body * 5 / 6};
}
const char* const LANGUAGES[] = {"eng", "rus"};

const std::vector<AllowedOverlap> ALLOWED = {};

struct LayoutCase {
    Size size;
    std::string language;
};

std::string case_name(const ::testing::TestParamInfo<LayoutCase>& info) {
    return std::to_string(info.param.size.width) + "x" + std::to_string(info.param.size.height) +
           "_" + info.param.language;
}

std::vector<LayoutCase> all_cases() {
    std::vector<LayoutCase> cases;
    for (const Size& size : WINDOW_SIZES) {
        for (const char* language : LANGUAGES)
            cases.push_back({size, language});
    }
    return cases;
}

std::string joined(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults)
        text += "\n  " + fault;
    return text;
}

// One application for the whole table: every case switches its language and window size, which
// lays every screen out again as a user's switch or resize would.
class LayoutCheckTest : public ::testing::TestWithParam<LayoutCase> {
  protected:
    static void SetUpTestSuite() {
        config_home_ = std::make_unique<TempDir>("layout-check");
        setenv("XDG_CONFIG_HOME", config_home_->path().c_str(), 1);
#ifdef _WIN32
        setenv("APPDATA", config_home_->path().c_str(), 1);  // the configuration folder on Windows
#endif
        override_resource_root(std::nullopt);
        reset_shared_state();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        Random::shared().seed(11);
        app_ = std::make_unique<App>(AppOptions{.window_size = WINDOW_SIZES[0]});
        // Tours are checked step by step below, not when they would start by themselves.
        app_->onboarding_menu_done = true;
        app_->onboarding_demo_done = true;
    }
    static void TearDownTestSuite() {
        app_.reset();
        reset_shared_state();
        config_home_.reset();
    }
    void SetUp() override {
        app_->set_language(GetParam().language);
        app_->handle_resize(GetParam().size);
        ASSERT_EQ(app_->window_size, GetParam().size);
    }

    // Draws `frames` frames of `screen` and checks the last one.
    void check(const std::string& what, ResponsiveScreen& screen, int frames = 1) {
        app_->active_screen = &screen;
        for (int i = 1; i < frames; ++i)
            ASSERT_TRUE(app_->run_frame());
        LayoutReport report;
        screen.layout_report = &report;
        // A resting screen is not drawn again unless asked; the check needs its frame.
        app_->request_redraw();
        ASSERT_TRUE(app_->run_frame());
        screen.layout_report = nullptr;
        ASSERT_FALSE(report.items().empty()) << what << " reported nothing";
        const auto faults =
            layout_faults(report, GetParam().size, ALLOWED, floors_for(GetParam().size));
        EXPECT_TRUE(faults.empty()) << what << ":" << joined(faults);
    }

    // Shows every step of `guide` with `steps` over `screen` and checks each.
    void check_tour(const std::string& what, ResponsiveScreen& screen, OnboardingGuide& guide,
                    std::vector<OnboardingStep> steps, const std::string& hint) {
        app_->active_screen = &screen;
        const std::size_t count = steps.size();
        guide.start(std::move(steps), {}, hint);
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_TRUE(guide.active());
            const std::string step = what + " step " + std::to_string(i + 1);
            check(step, screen);
            check_tour_step(step, guide);
            guide.next();
        }
        EXPECT_FALSE(guide.active());
    }

    // The callout is opaque and covers none of the step's frames; each frame holds one target
    // and cuts across no control that the step does not name.
    void check_tour_step(const std::string& step, const OnboardingGuide& guide) {
        const IntRect callout = guide.callout_rect();
        const int inside = std::max(7, static_cast<int>(9 * guide.scale()));
        const Color card =
            surface_pixel(app_->screen, callout.center_x(), callout.bottom() - inside);
        EXPECT_EQ(card, (Color{20, 26, 46})) << step << ": the callout shows what lies behind it";
        const std::vector<IntRect> frames = guide.highlights();
        for (const IntRect& frame : frames)
            EXPECT_TRUE(callout.intersected(frame).empty())
                << step << ": the callout covers a frame";
        const OnboardingStep& current = guide.steps()[guide.index()];
        std::vector<IntRect> named;
        const auto add = [&](const StepTarget& target) {
            if (const auto rect = target.resolve())
                named.push_back(*rect);
        };
        if (current.rects) {
            for (const StepTarget& target : *current.rects)
                add(target);
        } else {
            add(current.rect);
        }
        if (!guide.controls)
            return;
        for (const IntRect& control : guide.controls()) {
            if (std::find(named.begin(), named.end(), control) != named.end())
                continue;
            for (const IntRect& frame : frames) {
                const IntRect common = frame.intersected(control);
                const bool holds_target =
                    std::any_of(named.begin(), named.end(),
                                [&](const IntRect& t) { return control.intersected(t) == t; });
                EXPECT_TRUE(common.empty() || common == control || common == frame || holds_target)
                    << step << ": a frame cuts across a control it does not name";
            }
        }
    }

    static std::unique_ptr<TempDir> config_home_;
    static std::unique_ptr<App> app_;
};

std::unique_ptr<TempDir> LayoutCheckTest::config_home_;
std::unique_ptr<App> LayoutCheckTest::app_;

TEST_P(LayoutCheckTest, EveryScreenAndTourStepFits) {
    MenuScreen& menu = *app_->menu_screen;
    check("menu", menu);
    check_tour("menu tour", menu, menu.onboarding, menu._build_onboarding_steps(),
               menu._onboarding_hint());

    DemoScreen& demo = *app_->demo_screen;
    // Tagged particles bring the hit counters; frames of samples bring the graph and its axis
    // labels.
    if (!demo.demo->has_tagged_particles())
        demo.add_marked_particles();
    check("demo", demo, 20);
    // The values of the cards in one row stand on one baseline, whatever their labels' lines.
    {
        LayoutReport cards;
        for (const auto& card : demo.sliders)
            card->report_layout(cards, card->name_par);
        std::map<int, std::set<int>> value_bottoms;
        for (const LayoutItem& item : cards.items()) {
            if (item.parent >= 0 && item.name.size() >= 5 &&
                item.name.compare(item.name.size() - 5, 5, "value") == 0)
                value_bottoms[cards.items()[std::size_t(item.parent)].rect.y].insert(
                    item.rect.bottom());
        }
        for (const auto& [row, bottoms] : value_bottoms)
            EXPECT_EQ(bottoms.size(), 1u) << "the values of the card row at y = " << row;
    }
    // The dim and trail buttons with their other labels.
    demo.toggle_dim_particles();
    demo.toggle_trail();
    check("demo with dimming and trail on", demo);
    demo.toggle_dim_particles();
    demo.toggle_trail();
    // The profile's two scales with their numbers, and its note while the window fills (the
    // numbers and the note are what needs room; the line itself is no text).
    demo.cycle_profile();
    check("demo with the temperature profile", demo);
    demo.cycle_profile();
    check("demo with the temperature and density profiles", demo);
    demo.cycle_profile();
    // The instruments: the graph since reset with the values of its min/max lines, the paused
    // gas, a note on where the data went and the note on the particle limit, with the profile.
    demo._since_reset_view = true;
    demo._flux_border_enabled = true;
    demo.toggle_pause();
    demo.cycle_profile();
    demo.cycle_profile();
    demo.save_message_ = demo.texts.saved_to;
    demo.save_message_until_ = SDL_GetTicks64() + 600000;
    demo.limit_message_until_ = SDL_GetTicks64() + 600000;
    check("demo paused with the graph since reset and its notes", demo, 3);
    demo.cycle_profile();
    demo.toggle_pause();
    demo._since_reset_view = false;
    demo._flux_border_enabled = false;
    demo.save_message_until_ = 0;
    demo.limit_message_until_ = 0;
    check_tour("demo tour", demo, demo.onboarding, demo._build_onboarding_steps(),
               demo._nav_hint_text());

    TheoryScreen& theory = *app_->theory_screen;
    check("theory", theory);
    theory.toggle_contents();
    ASSERT_TRUE(theory.contents_open);
    check("theory with its contents open", theory);
    theory.close_contents();
    // The widest number the document has, typed.
    theory.start_page_entry();
    ASSERT_TRUE(theory.page_entry_active);
    theory.page_entry_text = std::to_string(theory.page_sizes.size());
    theory._update_page_label();
    check("theory with a page number being typed", theory);
    theory.cancel_page_entry();
    // Zoomed to the most, on the last page: the page pans with a bar below it and scrolls with
    // one beside it, and the label names the last page.
    const double zoom = theory.page_zoom;
    const int page = theory.page_index;
    theory.set_zoom(TheoryScreen::MAX_PAGE_ZOOM);
    theory.go_to_page(int(theory.page_sizes.size()) - 1);
    check("theory zoomed to the most on its last page", theory);
    // The reading mode, alone and with its contents open.
    theory.toggle_reading_mode();
    ASSERT_TRUE(theory.reading_mode);
    check("theory in the reading mode", theory);
    theory.toggle_contents();
    ASSERT_TRUE(theory.contents_open);
    check("theory in the reading mode with its contents open", theory);
    theory.close_contents();
    theory.toggle_reading_mode();
    theory.set_zoom(zoom);
    theory.go_to_page(page);
    check("tutorial", *app_->tutorial_screen);
    check("authors", *app_->authors_screen);
}

INSTANTIATE_TEST_SUITE_P(AllSizes, LayoutCheckTest, ::testing::ValuesIn(all_cases()), case_name);

// The checker itself, on small hand-made reports.
TEST(LayoutFaults, NamesATextPastItsCardAnOverlapAndACutControl) {
    LayoutReport report;
    const int card = report.area("card", {10, 10, 100, 40});
    report.text("label", {20, 20, 120, 12}, card, 16);
    report.control("button A", {10, 60, 50, 20});
    report.control("button B", {40, 70, 50, 20});
    report.control("button C", {180, 10, 40, 20});
    const auto faults = layout_faults(report, {200, 100});
    ASSERT_EQ(faults.size(), 3u) << joined(faults);
    EXPECT_NE(faults[0].find("card / label"), std::string::npos);
    EXPECT_NE(faults[0].find("extends past card"), std::string::npos);
    EXPECT_NE(faults[1].find("button C"), std::string::npos);
    EXPECT_NE(faults[1].find("window's edge"), std::string::npos);
    EXPECT_NE(faults[2].find("button A"), std::string::npos);
    EXPECT_NE(faults[2].find("overlaps button B"), std::string::npos);
}

TEST(LayoutFaults, PartsInsideTheirAreaTouchingNeighboursAndOverlaysPass) {
    LayoutReport report;
    const int card = report.area("card", {0, 0, 100, 40});
    report.text("label", {0, 0, 100, 30}, card, 16);
    report.add(LayoutReport::Kind::Control, "knob", {90, 30, 20, 20}, card, false);
    report.area("next card", {110, 0, 50, 40});  // touches the knob's right edge
    report.set_layer(1);
    report.area("callout", {0, 0, 150, 40});
    EXPECT_TRUE(layout_faults(report, {200, 100}).empty())
        << joined(layout_faults(report, {200, 100}));
}

TEST(LayoutFaults, PartsOfTwoOverlappingCardsAreNotListedAgainAndAllowedPairsPass) {
    LayoutReport report;
    const int a = report.area("slider", {0, 0, 60, 40});
    report.text("label", {5, 5, 50, 10}, a, 16);
    const int b = report.area("page", {30, 0, 60, 40});
    report.text("line", {35, 5, 50, 10}, b, 16);
    EXPECT_EQ(layout_faults(report, {200, 100}).size(), 1u);
    EXPECT_TRUE(layout_faults(report, {200, 100}, {{"slider", "page"}}).empty());
}

TEST(LayoutFaults, NamesSmallTextACrossingLineAndAClipWithoutAScrollBar) {
    LayoutReport report;
    const int card = report.area("card", {0, 0, 200, 100});
    report.text("tiny", {10, 10, 50, 12}, card, 12);
    report.caption("unit", {70, 10, 30, 12}, card, 13);
    report.line("grid line", {0, 40, 200, 1}, card);
    report.text("crossed", {10, 35, 50, 12}, card, 16);
    const int view = report.clip_area("view", {0, 60, 200, 30}, card, false);
    report.text("cut", {10, 80, 50, 20}, view, 16);
    const auto faults = layout_faults(report, {300, 200}, {}, {16, 13});
    const std::string all = joined(faults);
    ASSERT_EQ(faults.size(), 3u) << all;
    EXPECT_NE(all.find("tiny"), std::string::npos) << all;
    EXPECT_EQ(all.find("unit"), std::string::npos) << all;
    EXPECT_NE(all.find("crossed (10, 35, 50, 12) is crossed by card / grid line"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("shows no scroll bar"), std::string::npos) << all;
}

TEST(LayoutFaults, AScrollBarAllowsTheClipAndTheHiddenPartOverlapsNothing) {
    LayoutReport report;
    const int view = report.clip_area("view", {0, 0, 200, 50}, -1, true);
    report.text("half shown", {10, 40, 50, 20}, view, 16);
    report.control("button below", {0, 55, 100, 30});
    EXPECT_TRUE(layout_faults(report, {300, 200}, {}, {16, 13}).empty())
        << joined(layout_faults(report, {300, 200}, {}, {16, 13}));
}

// A card drawn with an outline 2 px wide and corners of radius 20 at (0, 0, 200, 80).
TEST(LayoutFaults, NamesATextOnACardsOutlineOrOverItsRoundedCorner) {
    struct Case {
        const char* what;
        IntRect text;
        bool fault;
    };
    const Case cases[] = {
        {"well inside", {20, 20, 100, 20}, false},
        {"past the corner's arc along the top edge", {20, 4, 100, 16}, false},
        {"on the left outline", {1, 30, 60, 16}, true},
        {"on the bottom outline", {40, 64, 60, 16}, true},
        {"over the top-left arc", {4, 4, 60, 16}, true},
        {"over the bottom-right arc", {150, 62, 46, 14}, true},
    };
    for (const Case& c : cases) {
        LayoutReport report;
        const int card = report.area("card", {0, 0, 200, 80});
        report.outline(card, 20, 2);
        report.text("label", c.text, card, 16);
        const auto faults = layout_faults(report, {300, 200});
        EXPECT_EQ(faults.size(), c.fault ? 1u : 0u) << c.what << ": " << joined(faults);
        if (c.fault && !faults.empty()) {
            EXPECT_NE(faults[0].find("touches the outline of card"), std::string::npos)
                << faults[0];
        }
    }
    // An area without an outline lets its texts reach its edges.
    LayoutReport plain;
    const int area = plain.area("box", {0, 0, 200, 80});
    plain.text("label", {0, 0, 60, 16}, area, 16);
    EXPECT_TRUE(layout_faults(plain, {300, 200}).empty());
}

// The demo and menu screens at 1366 x 768 in both languages, as PNG files under the build
// folder, for a person to look at after `make test`.
class ScreenshotTest : public AppTest {};

TEST_F(ScreenshotTest, DemoAndMenuAt1366x768InBothLanguages) {
    const fs::path folder = executable_directory() / "screenshots";
    fs::create_directories(folder);
    Random::shared().seed(5);
    make_app({1366, 768});
    app->onboarding_menu_done = true;
    app->onboarding_demo_done = true;
    DemoScreen& demo = *app->demo_screen;
    for (const char* language : LANGUAGES) {
        app->set_language(language);
        const std::string suffix = "_1366x768_" + std::string(language) + ".png";
        app->active_screen = app->menu_screen.get();
        ASSERT_TRUE(frame());
        const fs::path menu = folder / ("menu" + suffix);
        ASSERT_EQ(IMG_SavePNG(app->screen, menu.c_str()), 0) << IMG_GetError();

        app->active_screen = &demo;
        if (!demo.demo->has_tagged_particles())
            demo.add_marked_particles();
        for (int i = 0; i < 60; ++i)
            ASSERT_TRUE(frame());
        const fs::path shot = folder / ("demo" + suffix);
        ASSERT_EQ(IMG_SavePNG(app->screen, shot.c_str()), 0) << IMG_GetError();
        for (const fs::path& file : {menu, shot}) {
            SDL_Surface* loaded = IMG_Load(file.c_str());
            ASSERT_NE(loaded, nullptr) << file;
            EXPECT_EQ(loaded->w, 1366);
            EXPECT_EQ(loaded->h, 768);
            SDL_FreeSurface(loaded);
        }
    }
}

}  // namespace
}  // namespace kelvarium::testing
