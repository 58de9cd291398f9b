// What the tutorial and the demo tour say about the demo screen's controls,
// in every shipped language: each control they name in quotes is on the
// screen under that very name, and a card names its unit only once.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "screens/demo_screen_fixture.h"
#include "shell/language.h"

namespace kelvarium::testing {
namespace {

// Phrases in «guillemets» or “curly quotes”, the program's way of naming a
// control in running text.
std::vector<std::string> quoted_names(const std::string& text) {
    static const std::regex quoted("«([^»]+)»|“([^”]+)”");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted);
         it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
    return names;
}

class DemoScreenTextsTest : public DemoScreenTest,
                            public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        DemoScreenTest::SetUp();
        open({1600, 900}, [](Json& config) { config["language"] = GetParam(); });
        ASSERT_TRUE(frame());
    }
    // Every name a control of the demo screen shows, in any of its states, and the profile's
    // note.
    std::set<std::string> control_names() {
        DemoScreen& s = screen();
        std::set<std::string> names;
        for (const auto& card : s.sliders)
            names.insert(card->name);
        for (const std::string* text :
             {&s.texts.add_particles, &s.texts.apply, &s.texts.menu, &s.texts.reset,
              &s.texts.dim_enable, &s.texts.dim_disable, &s.texts.trail_enable,
              &s.texts.trail_disable, &s.texts.graph_border_toggle, &s.texts.profile_show,
              &s.texts.profile_temperature, &s.texts.profile_both, &s.texts.profile_collecting,
              &s.texts.pause, &s.texts.play, &s.texts.step, &s.texts.save_data,
              &s.texts.since_reset_toggle}) {
            names.insert(*text);
        }
        return names;
    }
};

TEST_P(DemoScreenTextsTest, EveryControlTheTutorialNamesIsOnTheScreen) {
    const std::set<std::string> controls = control_names();
    const Json tutorial = Language::instance()["menu_tutorial"];
    int named = 0;
    for (const Json& section : tutorial["sections"]) {
        for (const Json& item : section["items"]) {
            for (const std::string& name : quoted_names(item.get<std::string>())) {
                ++named;
                EXPECT_TRUE(controls.count(name)) << "the tutorial names \"" << name << "\"";
            }
        }
    }
    EXPECT_GT(named, 0);
}

TEST_P(DemoScreenTextsTest, EveryControlTheTourNamesIsOnTheScreen) {
    const std::set<std::string> controls = control_names();
    for (const OnboardingStep& step : screen()._build_onboarding_steps()) {
        for (const std::string& name : quoted_names(step.title + " " + step.body))
            EXPECT_TRUE(controls.count(name)) << "the tour names \"" << name << "\"";
    }
}

TEST_P(DemoScreenTextsTest, ACardSaysItsUnitOnlyInItsValue) {
    static const std::regex trailing_unit(", \\S{1,4}$");
    for (const auto& card : screen().sliders)
        EXPECT_FALSE(std::regex_search(card->name, trailing_unit)) << card->name;
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoScreenTextsTest, ::testing::Values("eng", "rus"));

}  // namespace
}  // namespace kelvarium::testing
