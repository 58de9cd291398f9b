// The shipped language files: every text the program reads is there, in the
// form its reader expects, in every configured language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "platform/json.h"
#include "shell/paths.h"

namespace kelvarium {
namespace {

// The flat keys that every shipped language file must hold as non-empty strings;
// HasEveryTextThatTheScreensRead adds each name in the configuration's param_names to this list.
const std::vector<std::string> TEXT_KEYS = {
    "university_name",     "faculty_name",       "comp_demo",          "subject_name",
    "project_title",       "btn_demo",           "btn_tutorial",       "btn_theory",
    "btn_authors",         "btn_exit",           "lecturer",           "supervisor",
    "author_brellin",      "author_sorvena",     "contacts_label",     "btn_menu",
    "btn_apply",           "slider_T_left",      "slider_T_right",     "slider_size_scale",
    "slider_tagged_count", "btn_add_particles",  "btn_reset_counters", "btn_dim_enable",
    "btn_dim_disable",     "btn_trail_enable",   "btn_trail_disable",  "panel_title_parameters",
    "panel_title_charts",  "charts_placeholder", "flux_counts_label",  "flux_axis_units",
    "graph_border_toggle", "counter_left",       "counter_right",      "theory_zoom_slider"};

// Reads config.json again on every call, so each test sees the shipped file as it is on disk.
Json shipped_config() {
    return read_json_object_file(resource_file("config.json"));
}

// Returns the language codes from the keys of language_files; the instantiation at the end of the
// file calls it, so one case is made per configured language.
std::vector<std::string> configured_codes() {
    std::vector<std::string> codes;
    const Json config = shipped_config();
    for (const auto& item : config["language_files"].items())
        codes.push_back(item.key());
    return codes;
}

// texts() reads the file that the shipped configuration assigns to the current parameter's
// language code.
class ShippedLanguageFile : public ::testing::TestWithParam<std::string> {
  protected:
    Json texts() const {
        return read_json_object_file(
            resource_file(shipped_config()["language_files"][GetParam()].get<std::string>()));
    }
};

TEST_P(ShippedLanguageFile, HasEveryTextThatTheScreensRead) {
    const Json file = texts();
    std::vector<std::string> keys = TEXT_KEYS;
    const Json config = shipped_config();
    for (const Json& name : config["param_names"])
        keys.push_back(name.get<std::string>());
    for (const std::string& key : keys) {
        ASSERT_TRUE(file.contains(key)) << key;
        EXPECT_TRUE(file[key].is_string()) << key;
        EXPECT_FALSE(file[key].get<std::string>().empty()) << key;
    }
}

// The braced placeholders must appear literally, so a translation that renames or translates one
// fails here.
TEST_P(ShippedLanguageFile, TemplatesCarryTheirPlaceholders) {
    const Json file = texts();
    EXPECT_NE(file["flux_counts_label"].get<std::string>().find("{cumulative_display}"),
              std::string::npos);
    EXPECT_NE(file["counter_left"].get<std::string>().find("{count}"), std::string::npos);
    EXPECT_NE(file["counter_right"].get<std::string>().find("{count}"), std::string::npos);
}

// Each author must map to an array of strings; an empty array also passes.
TEST_P(ShippedLanguageFile, ContactsAreListsOfTextsPerAuthor) {
    const Json file = texts();
    const Json& contacts = file["author_contacts"];
    ASSERT_TRUE(contacts.is_object());
    for (const char* author : {"author_brellin", "author_sorvena"}) {
        ASSERT_TRUE(contacts.contains(author)) << author;
        ASSERT_TRUE(contacts[author].is_array()) << author;
        for (const Json& line : contacts[author])
            EXPECT_TRUE(line.is_string()) << author;
    }
}

// At least one section is required, and every section needs a heading string and a non-empty list
// of string items.
TEST_P(ShippedLanguageFile, TutorialHasATitleAndSectionsWithItems) {
    const Json file = texts();
    const Json& tutorial = file["menu_tutorial"];
    ASSERT_TRUE(tutorial.is_object());
    EXPECT_TRUE(tutorial["title"].is_string());
    ASSERT_TRUE(tutorial["sections"].is_array());
    ASSERT_FALSE(tutorial["sections"].empty());
    for (const Json& section : tutorial["sections"]) {
        EXPECT_TRUE(section["heading"].is_string());
        ASSERT_TRUE(section["items"].is_array());
        EXPECT_FALSE(section["items"].empty());
        for (const Json& item : section["items"])
            EXPECT_TRUE(item.is_string());
    }
}

// Every text of a language file, however deep.
void collect_texts(const Json& value, std::vector<std::string>& out) {
    // Strings are collected, objects and arrays are descended into, and numbers, booleans and null
    // are skipped; iterating an object yields only its values, so its keys are never collected.
    if (value.is_string())
        out.push_back(value.get<std::string>());
    else if (value.is_object() || value.is_array())
        for (const Json& item : value)
            collect_texts(item, out);
}

// One name for the tagged particles in each language, and kelvin as the Cyrillic «К» in
// Russian: a student meets the same word on the slider, in the tutorial and on the screen.
TEST(ShippedLanguageFiles, OneTermForTaggedParticlesAndRussianKelvin) {
    const Json config = shipped_config();
    // other_names are forbidden substrings, and term must appear in enough texts.
    struct Rule {
        const char* code;
        std::vector<std::string> other_names;
        std::string term;
    };
    const std::vector<Rule> rules = {
        {"rus", {"примеси", "отмеченн", "меченые диск", "меченых диск", "меченый диск"}, "мечен"},
        {"eng", {"impurity", "tagged disk", "marked particle", "labelled particle"}, "tagged"}};
    for (const Rule& rule : rules) {
        std::vector<std::string> texts;
        collect_texts(read_json_object_file(
                          resource_file(config["language_files"][rule.code].get<std::string>())),
                      texts);
        int named = 0;
        for (const std::string& text : texts) {
            // std::tolower lowers only ASCII letters per byte, so the Russian patterns, written in
            // lower case, are matched as written.
            std::string lower = text;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            for (const std::string& other : rule.other_names)
                EXPECT_EQ(lower.find(other), std::string::npos) << rule.code << ": " << text;
            // The boolean adds 0 or 1, so named counts texts that contain the term, not how often
            // it occurs.
            named += lower.find(rule.term) != std::string::npos;
            if (std::string(rule.code) == "rus") {
                // A number or a comma followed by a Latin K is a kelvin in the wrong script.
                static const std::regex latin_kelvin("([0-9]|, ) ?K\\b");
                EXPECT_FALSE(std::regex_search(text, latin_kelvin)) << text;
            }
        }
        // At least three texts must use the agreed term.
        EXPECT_GT(named, 2) << rule.code;
    }
}

// Only top-level keys are compared, sorted, against the first language's set; at least two
// languages must be configured.
TEST(ShippedLanguageFiles, AllLanguagesHaveTheSameKeys) {
    std::vector<std::vector<std::string>> key_sets;
    for (const std::string& code : configured_codes()) {
        const Json file = read_json_object_file(
            resource_file(shipped_config()["language_files"][code].get<std::string>()));
        std::vector<std::string> keys;
        for (const auto& item : file.items())
            keys.push_back(item.key());
        std::sort(keys.begin(), keys.end());
        key_sets.push_back(keys);
    }
    ASSERT_GE(key_sets.size(), 2u);
    for (const auto& keys : key_sets)
        EXPECT_EQ(keys, key_sets.front());
}

// Each language code becomes the test name, so codes must be valid gtest name characters.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguageFile, ::testing::ValuesIn(configured_codes()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kelvarium
