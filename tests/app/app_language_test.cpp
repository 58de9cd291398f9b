// The application's language switch, observed through screens that record
// the language hook and every re-layout.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/json.h"
#include "screens/authors_screen.h"
#include "screens/demo_screen.h"
#include "screens/menu_screen.h"
#include "screens/theory_screen.h"
#include "screens/tutorial_screen.h"
#include "shell/config.h"
#include "shell/language.h"
#include "support/app_fixture.h"

namespace kelvarium::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Log = std::vector<std::string>;

// A screen of the given kind that writes what happens to it into a log; the
// language hook also records which language the table holds by then.
template <class Screen, bool HasLanguageHook>
class Spy : public Screen {
  public:
    // The name begins every log entry, so "menu" yields entries such as "menu language rus" and
    // "menu layout 1024x640".
    Spy(App& app, Log& log, std::string name) : Screen(app), log_(log), name_(std::move(name)) {}

    // The flag is raised only for the length of the base hook, so any re-layout the screen does
    // inside its own hook stays out of the log. The language entry is written after the base hook
    // returns and reads the shared table, so it shows which language the table holds by the time
    // the screen has been told. With HasLanguageHook false, as for the theory screen, no language
    // entry is written at all.
    void on_language_change() override {
        // A screen may lay itself out again inside its own hook; only the
        // application's broadcasts are logged as layouts.
        in_language_hook_ = true;
        Screen::on_language_change();
        in_language_hook_ = false;
        if (HasLanguageHook)
            log_.push_back(name_ + " language " + Language::instance().lang());
    }

  protected:
    // The base layout runs first and the entry is written afterwards, so a base layout that throws
    // leaves no entry.
    void _relayout(Size size) override {
        Screen::_relayout(size);
        if (!in_language_hook_)
            log_.push_back(name_ + " layout " + std::to_string(size.width) + "x" +
                           std::to_string(size.height));
    }

  private:
    Log& log_;
    std::string name_;
    // True only while on_language_change is running; _relayout reads it to tell the screen's own
    // layouts from the application's broadcasts.
    bool in_language_hook_ = false;
};

// Each test calls start() before it touches app, log or the stored language; the shared log
// gathers the entries of all five spies in the order they happen.
class AppLanguageTest : public AppTest {
  protected:
    // Builds the application with `codes` configured (their files copied
    // from the shipped English and Russian ones) and spies in place of the
    // five screens.
    void start(const std::vector<std::string>& codes, const std::string& current) {
        // The configuration copy maps every code to "lang/<code>.json" and names `current` as the
        // language, e.g. {"rus","eng"} with "eng" gives {"rus": "lang/rus.json", "eng":
        // "lang/eng.json"} and "language": "eng".
        const auto root = use_resource_copy([&](Json& config) {
            Json files = Json::object();
            for (const std::string& code : codes)
                files[code] = "lang/" + code + ".json";
            config["language_files"] = files;
            config["language"] = current;
        });
        // A code with no shipped file, such as "deu", gets a copy of the English file, so every
        // configured code has a readable file before the application starts.
        for (const std::string& code : codes) {
            const auto file = root / "lang" / (code + ".json");
            if (!std::filesystem::exists(file))
                std::filesystem::copy_file(root / "lang" / "eng.json", file);
        }
        // Replacing the screens destroys the ones make_app built, so the active screen is pointed
        // at the new menu spy.
        App& a = make_app({1024, 640});
        a.menu_screen = std::make_unique<Spy<MenuScreen, true>>(a, log, "menu");
        a.authors_screen = std::make_unique<Spy<AuthorsScreen, true>>(a, log, "authors");
        a.theory_screen = std::make_unique<Spy<TheoryScreen, false>>(a, log, "theory");
        a.demo_screen = std::make_unique<Spy<DemoScreen, true>>(a, log, "demo");
        a.tutorial_screen = std::make_unique<Spy<TutorialScreen, true>>(a, log, "tutorial");
        a.active_screen = a.menu_screen.get();
    }
    // Reads the language back from the user's configuration file, so a test can see what a switch
    // wrote to disk.
    std::string stored_language() const {
        return read_json_file(user_config_file())["language"].get<std::string>();
    }

    Log log;
};

// Four hooks are logged because the theory spy logs no language entry; all five layouts follow at
// the unchanged window size.
TEST_F(AppLanguageTest, ASwitchNotifiesScreensInOrderThenLaysAllOutOnceAtTheSameSize) {
    start({"rus", "eng"}, "eng");
    app->set_language("rus");
    EXPECT_THAT(log, ElementsAre("menu language rus", "authors language rus", "demo language rus",
                                 "tutorial language rus", "menu layout 1024x640",
                                 "authors layout 1024x640", "theory layout 1024x640",
                                 "demo layout 1024x640", "tutorial layout 1024x640"));
    EXPECT_EQ(Language::instance().lang(), "rus");
    EXPECT_EQ(stored_language(), "rus");
    EXPECT_EQ(app->window_size, (Size{1024, 640}));
}

// The marker member is added straight to the file, so its survival proves the file was not written
// again.
TEST_F(AppLanguageTest, SelectingTheCurrentLanguageWritesNothingAndNotifiesNobody) {
    start({"rus", "eng"}, "eng");
    // A member only the file has: any rewrite of the file would drop it.
    Json file = read_json_file(user_config_file());
    file["written_by_test"] = true;
    write_file_atomic(user_config_file(), dump_pretty(file));

    app->set_language("eng");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(read_json_file(user_config_file()).contains("written_by_test"));
}

// The refused call must leave the log, the file and the shared table exactly as start() left them.
TEST_F(AppLanguageTest, AnUnknownCodeIsRefusedBeforeAnythingChanges) {
    start({"rus", "eng"}, "eng");
    try {
        app->set_language("fra");
        FAIL() << "an unknown code must be refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown language code: 'fra'");
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stored_language(), "eng");
    EXPECT_EQ(Language::instance().lang(), "eng");
}

TEST_F(AppLanguageTest, StartUpCreatesTheLanguageTableBeforeTheScreens) {
    start({"rus", "eng"}, "rus");
    EXPECT_TRUE(Language::exists());
    EXPECT_EQ(Language::instance().lang(), "rus");
}

// A language file that cannot be used, and a word of the problem that the
// user is told.
struct UnusableFileCase {
    const char* name;
    // Changes the language file on disk after the application has started, so the failure shows up
    // only when the file is next read.
    std::function<void(const std::filesystem::path& file)> spoil;
    const char* problem;
};

class AppUnusableLanguageTest : public AppLanguageTest,
                                public ::testing::WithParamInterface<UnusableFileCase> {};

// With only "rus" and "eng" configured, the toggle from "eng" tries the spoiled Russian file; the
// switch must fail without throwing, report the file's path and the problem on stderr, keep
// English, leave the file byte for byte, and let frames go on.
TEST_P(AppUnusableLanguageTest, ToggleKeepsTheLanguageWritesNothingAndTheNextStartWorks) {
    start({"rus", "eng"}, "eng");
    const auto file = resources->path() / "lang" / "rus.json";
    GetParam().spoil(file);
    const std::string before = read_text_file(user_config_file());

    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(app->toggle_language());
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(told, HasSubstr(file.string()));
    EXPECT_THAT(told, HasSubstr(GetParam().problem));
    EXPECT_EQ(Language::instance().lang(), "eng");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(read_text_file(user_config_file()), before);
    EXPECT_TRUE(app->run_frame());

    // The first application is destroyed before the shared state is reset, and the restart with
    // the still-spoiled file must come up in English, the language the configuration still names.
    app.reset();
    reset_shared_state();
    make_app({1024, 640});
    EXPECT_EQ(Language::instance().lang(), "eng");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppUnusableLanguageTest,
    ::testing::Values(
        UnusableFileCase{"Missing", [](const auto& file) { std::filesystem::remove(file); },
                         "cannot be read"},
        UnusableFileCase{"Malformed",
                         [](const auto& file) { write_file_atomic(file, "{\"btn_menu\": "); },
                         "not valid JSON"},
        UnusableFileCase{"NotAnObject",
                         [](const auto& file) { write_file_atomic(file, "[\"btn_menu\"]"); },
                         "not a JSON object"},
        UnusableFileCase{"WithoutARequiredText",
                         [](const auto& file) {
                             // Drops one text the application requires while the file stays a
                             // valid JSON object.
                             Json texts = read_json_file(file);
                             texts.erase("btn_menu");
                             write_file_atomic(file, dump_pretty(texts));
                         },
                         "\"btn_menu\""}),
    [](const auto& info) { return std::string(info.param.name); });

struct ToggleCase {
    std::vector<std::string> codes;
    std::string current;
    std::string after_toggle;
    // Prints the case as, e.g., "eng rus deu from rus", so a failing case names itself.
    friend void PrintTo(const ToggleCase& c, std::ostream* os) {
        for (const std::string& code : c.codes)
            *os << code << ' ';
        *os << "from " << c.current;
    }
};

class AppToggleTest : public AppLanguageTest, public ::testing::WithParamInterface<ToggleCase> {};

// The toggle follows the configured order and wraps: {"eng","rus","deu"} from "deu" goes to "eng",
// and a single configured language toggles to itself.
TEST_P(AppToggleTest, GoesToTheNextConfiguredLanguageWrappingAround) {
    const ToggleCase& c = GetParam();
    start(c.codes, c.current);
    app->toggle_language();
    EXPECT_EQ(stored_language(), c.after_toggle);
    EXPECT_EQ(Language::instance().lang(), c.after_toggle);
    // A toggle that lands on the current language behaves like selecting it again, so no screen
    // may be notified.
    if (c.after_toggle == c.current) {
        EXPECT_TRUE(log.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AppToggleTest,
                         ::testing::Values(ToggleCase{{"rus", "eng"}, "eng", "rus"},
                                           ToggleCase{{"rus", "eng"}, "rus", "eng"},
                                           ToggleCase{{"eng"}, "eng", "eng"},
                                           ToggleCase{{"eng", "rus", "deu"}, "rus", "deu"},
                                           ToggleCase{{"eng", "rus", "deu"}, "deu", "eng"}));

}  // namespace
}  // namespace kelvarium::testing
