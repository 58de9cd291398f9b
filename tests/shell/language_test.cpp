/*
 * Tests the Language singleton against two small language files written into a copy of the
 * resources. It checks the lazy load of the configured language on first request, reload after the
 * configuration changes, and that a reload merges into the earlier table. It also checks key
 * order, missing-key errors and fallbacks, and that a failed reload keeps the previous table. Most
 * tests call Language::instance() first, so the Russian table is loaded before any switch.
 */
#include "shell/language.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/json.h"
#include "shell/config.h"
#include "support/app_fixture.h"

namespace kelvarium::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Two small language files in a copy of the resources, Russian current.
class LanguageTest : public AppTest {
  protected:
    // The configuration names Russian before any test touches Language, so the first instance()
    // call loads rus.json.
    void SetUp() override {
        AppTest::SetUp();
        root = use_resource_copy([](Json& config) { config["language"] = "rus"; });
        write_language("rus", {{"greeting", "Привет"}, {"only_rus", "только здесь"}});
        write_language("eng", {{"greeting", "Hello"}, {"farewell", "Goodbye"}});
    }
    void write_language(const std::string& code, const Json& texts) {
        write_file_atomic(root / "lang" / (code + ".json"), dump_pretty(texts));
    }
    // The configuration must change before reload(), because reload reads the language code from
    // the configuration; the last test relies on this.
    void switch_to(const std::string& code) {
        ConfigLoader::instance().set("language", code);
        Language::instance().reload();
    }

    std::filesystem::path root;
};

TEST_F(LanguageTest, LoadsTheConfiguredLanguageOnFirstRequest) {
    const Language& language = Language::instance();
    EXPECT_EQ(language.lang(), "rus");
    EXPECT_EQ(language.lang_path(), root / "lang" / "rus.json");
    EXPECT_EQ(language["greeting"], "Привет");
    EXPECT_EQ(&language, &Language::instance());
}

TEST_F(LanguageTest, ReloadSwitchesToTheNewLanguageAndItsTexts) {
    // Loads the Russian table first, so the English reload is merged on top of it.
    Language::instance();
    switch_to("eng");
    const Language& language = Language::instance();
    EXPECT_EQ(language.lang(), "eng");
    EXPECT_EQ(language.lang_path(), root / "lang" / "eng.json");
    EXPECT_EQ(language.text("greeting"), "Hello");
    EXPECT_EQ(language.text("farewell"), "Goodbye");
}

TEST_F(LanguageTest, MergeKeepsAKeyThatOnlyTheEarlierFileHas) {
    Language::instance();
    switch_to("eng");
    EXPECT_EQ(Language::instance().text("only_rus"), "только здесь");

    // A fresh start in English never saw the Russian file.
    Language::reset_instance();
    EXPECT_FALSE(Language::instance().contains("only_rus"));
    EXPECT_THROW(Language::instance()["only_rus"], LanguageKeyError);
}

TEST_F(LanguageTest, EnumeratesKeysInFileOrderWithMergedKeysAfter) {
    Language::instance();
    switch_to("eng");
    // greeting and only_rus come from the Russian load and farewell is appended by the English
    // one, so each key keeps the place where it first appeared.
    EXPECT_THAT(Language::instance().keys(), ElementsAre("greeting", "only_rus", "farewell"));
}

TEST_F(LanguageTest, MissingKeyFailsWithFileAndKeyUnlessAFallbackIsGiven) {
    const Language& language = Language::instance();
    try {
        language["no_such_key"];
        FAIL() << "a missing key must not yield a value";
    } catch (const LanguageKeyError& e) {
        EXPECT_EQ(e.key(), "no_such_key");
        EXPECT_THAT(e.what(), HasSubstr("rus.json"));
        EXPECT_THAT(e.what(), HasSubstr("\"no_such_key\""));
    }
    EXPECT_EQ(language.get("no_such_key", "fallback"), "fallback");
    EXPECT_EQ(language.text_or("no_such_key", "fallback"), "fallback");
    EXPECT_EQ(language.text_or("greeting", "fallback"), "Привет");
}

// The configuration already says eng when the reload throws, yet the language code and the texts
// stay Russian.
TEST_F(LanguageTest, ABrokenFileOnReloadLeavesTheTableAsItWas) {
    Language::instance();
    write_file_atomic(root / "lang" / "eng.json", "{ not json");
    ConfigLoader::instance().set("language", "eng");
    EXPECT_THROW(Language::instance().reload(), DataFileError);
    EXPECT_EQ(Language::instance().lang(), "rus");
    EXPECT_EQ(Language::instance().text("greeting"), "Привет");
}

// The error names the configuration file, not a language file, because no language file exists for
// "deu".
TEST_F(LanguageTest, ALanguageWithoutAFileIsReportedWithTheConfigurationFile) {
    Language::instance();
    ConfigLoader::instance().set("language", "deu");
    try {
        Language::instance().reload();
        FAIL() << "a language without a file must be refused";
    } catch (const DataFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"deu\""));
        EXPECT_EQ(e.file(), ConfigLoader::instance().path());
    }
}

}  // namespace
}  // namespace kelvarium::testing
