// Every file the program reads, damaged in every way a file gets damaged, and
// what the program does about it: stop with one clear message that names the
// file (exit status 1), or carry on with the documented fallback. Never a crash,
// never a hang, and the damaged file is left exactly as it was.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/json.h"
#include "simulation/settings.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::TempDir;

// The files the program reads.
enum class Target {
    UserConfig,       // <config home>/Kelvarium/config.json
    LanguageFile,     // the file "language_files" names for the current language
    OnboardingState,  // <config home>/Kelvarium/onboarding_state.json
    ShippedConfig,    // the packaged config.json, as the gas's settings reader sees it
};

enum class Damage { Text, Directory, Unreadable };

enum class Outcome {
    Stops,     // a message naming the file and `problem` on standard error, exit status 1
    RunsOn,    // starts and runs as usual, prints nothing, exits 0 when asked to
    Defaults,  // the gas's settings reader gives up silently: every setting at its default
};

struct BadInput {
    const char* name;
    Target target;
    Damage damage;
    std::string content;  // the file's bytes (for Unreadable, a valid file)
    Outcome outcome;
    const char* problem = "";
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

std::string nested(int depth) {
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}

// A shipped file with one member replaced, as text.
std::string shipped_with(const char* file, const std::string& key, const std::string& value) {
    std::string text = dump_pretty(
        read_json_object_file(fs::path(KELVARIUM_BINARY).parent_path() / "resources" / file));
    const std::string member = "\"" + key + "\": ";
    const std::size_t at = text.find(member);
    if (at == std::string::npos)
        return text;
    const std::size_t end = text.find_first_of(",\n", at);
    return text.substr(0, at) + member + value + text.substr(end);
}

std::string config_json_with(const std::string& key, const Json& value) {
    Json config =
        read_json_object_file(fs::path(KELVARIUM_BINARY).parent_path() / "resources/config.json");
    config[key] = value;
    return dump_pretty(config);
}
// The shipped configuration with "wall_temperatures" replaced.
std::string walls_with(const std::string& walls) {
    return config_json_with("wall_temperatures", Json::parse(walls));
}
std::string config_with(const std::string& key, const std::string& value) {
    return shipped_with("config.json", key, value);
}
std::string language_with(const std::string& key, const std::string& value) {
    return shipped_with("lang/eng.json", key, value);
}
std::string truncated(const std::string& text) {
    return text.substr(0, text.size() / 2);
}

const std::string VALID_STATE = R"({"menu_done": true, "demo_done": false})";

std::vector<BadInput> cases() {
    const std::string config = config_with("FPS", "60");
    const std::string language = language_with("btn_menu", "\"Menu\"");
    using enum Target;
    using enum Damage;
    using enum Outcome;
    return {
        {"ConfigEmpty", UserConfig, Text, "", Stops, "not valid JSON"},
        {"ConfigTruncated", UserConfig, Text, truncated(config), Stops, "not valid JSON"},
        {"ConfigTopLevelList", UserConfig, Text, "[1, 2]", Stops, "not a JSON object"},
        {"ConfigFpsAsText", UserConfig, Text, config_with("FPS", "\"sixty\""), Stops, "\"FPS\""},
        {"ConfigLanguageFilesAsList", UserConfig, Text,
         config_json_with("language_files", Json::array()), Stops, "\"language_files\""},
        {"ConfigHugeNumber", UserConfig, Text, config_with("FPS", "1e999"), Stops,
         "not valid JSON"},
        {"ConfigNanAsText", UserConfig, Text, config_with("FPS", "\"NaN\""), Stops, "\"FPS\""},
        {"ConfigBareNan", UserConfig, Text, config_with("FPS", "NaN"), Stops, "not valid JSON"},
        {"ConfigDeepNesting", UserConfig, Text, config_with("R_mass", nested(100000)), Stops,
         "nested more than"},
        {"ConfigInvalidUtf8", UserConfig, Text, config_with("language", "\"\xff\xfe\""), Stops,
         "not valid JSON"},
        // Wall temperatures the demo cannot show: its scale, labels and gas stop at 100000 K.
        {"ConfigWallBoundsHuge", UserConfig, Text,
         walls_with(R"({"left": {"initial": 500.0, "bounds": [0, 1e308]}})"), Stops,
         "\"wall_temperatures\": the left wall's bounds"},
        {"ConfigWallBoundsReversed", UserConfig, Text,
         walls_with(R"({"right": {"initial": 500.0, "bounds": [900.0, 100.0]}})"), Stops,
         "the right wall's upper bound"},
        {"ConfigWallStartHuge", UserConfig, Text, walls_with(R"({"T_left": 2e5})"), Stops,
         "the left wall's start temperature"},
        {"ConfigWallStartBelowZero", UserConfig, Text,
         walls_with(R"({"right": {"value": -40, "bounds": [100.0, 500.0]}})"), Stops,
         "the right wall's start temperature"},
        {"ConfigDirectory", UserConfig, Directory, "", Stops, ""},
        {"ConfigUnreadable", UserConfig, Unreadable, config, Stops, "ermission denied"},

        {"LanguageEmpty", LanguageFile, Text, "", Stops, "not valid JSON"},
        {"LanguageTruncated", LanguageFile, Text, truncated(language), Stops, "not valid JSON"},
        {"LanguageTopLevelText", LanguageFile, Text, "\"Menu\"", Stops, "not a JSON object"},
        {"LanguageRequiredKeyMissing", LanguageFile, Text, R"({"btn_demo": "Demo"})", Stops,
         "is missing"},
        {"LanguageHugeNumber", LanguageFile, Text, language_with("btn_menu", "-1e999"), Stops,
         "not valid JSON"},
        {"LanguageDeepNesting", LanguageFile, Text, language_with("btn_menu", nested(100000)),
         Stops, "nested more than"},
        {"LanguageInvalidUtf8", LanguageFile, Text, language_with("btn_menu", "\"\xc3\x28\""),
         Stops, "not valid JSON"},
        {"LanguageDirectory", LanguageFile, Directory, "", Stops, ""},
        {"LanguageUnreadable", LanguageFile, Unreadable, language, Stops, "cannot be read"},

        {"StateEmpty", OnboardingState, Text, "", RunsOn},
        {"StateTruncated", OnboardingState, Text, truncated(VALID_STATE), RunsOn},
        {"StateWrongTypes", OnboardingState, Text,
         R"({"menu_done": {"a": [null]}, "demo_done": "x"})", RunsOn},
        {"StateHugeNumber", OnboardingState, Text, R"({"menu_done": 1e999})", RunsOn},
        {"StateNanAsText", OnboardingState, Text, R"({"menu_done": "NaN"})", RunsOn},
        {"StateDeepNesting", OnboardingState, Text, nested(100000), RunsOn},
        {"StateInvalidUtf8", OnboardingState, Text, "{\"menu_done\xff\": true}", RunsOn},
        {"StateDirectory", OnboardingState, Directory, "", RunsOn},
        {"StateUnreadable", OnboardingState, Unreadable, VALID_STATE, RunsOn},

        {"ShippedEmpty", ShippedConfig, Text, "", Defaults},
        {"ShippedTruncated", ShippedConfig, Text, truncated(config), Defaults},
        {"ShippedTopLevelList", ShippedConfig, Text, "[1]", Defaults},
        {"ShippedHugeNumber", ShippedConfig, Text, config_with("l_0", "1e999"), Defaults},
        {"ShippedDeepNesting", ShippedConfig, Text, config_with("l_0", nested(100000)), Defaults},
        {"ShippedInvalidUtf8", ShippedConfig, Text, config_with("language", "\"\xff\""), Defaults},
        {"ShippedDirectory", ShippedConfig, Directory, "", Defaults},
    };
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The account that unreadable files are unreadable to: the test's own, or
// "nobody" when the tests run as root, who may read anything.
constexpr uid_t NOBODY = 65534;

void hand_over(const fs::path& folder) {
    if (geteuid() != 0)
        return;
    if (chown(folder.c_str(), NOBODY, NOBODY) != 0)
        return;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        (void)lchown(entry.path().c_str(), NOBODY, NOBODY);
}

// The program and its resources, copied where "nobody" can reach them: the build tree may sit in
// a folder that only its owner may enter (a clone under /root), and then the other user's run
// would end before the program starts.
const fs::path& program_for_other_user() {
    static const TempDir reachable("program");
    static const fs::path binary = [] {
        const fs::path built(KELVARIUM_BINARY);
        const fs::path copy = reachable / built.filename().string();
        fs::copy_file(built, copy);
        fs::copy(built.parent_path() / "resources", reachable / "resources",
                 fs::copy_options::recursive);
        for (const auto& entry : fs::recursive_directory_iterator(reachable.path()))
            fs::permissions(entry.path(), entry.is_directory() || entry.path() == copy
                                              ? fs::perms::owner_all | fs::perms::group_read |
                                                    fs::perms::group_exec | fs::perms::others_read |
                                                    fs::perms::others_exec
                                              : fs::perms::owner_read | fs::perms::owner_write |
                                                    fs::perms::group_read | fs::perms::others_read);
        fs::permissions(reachable.path(), fs::perms::owner_all | fs::perms::others_exec);
        return copy;
    }();
    return binary;
}

// The leak checker's options for the other user's run: a suppressions file it names is copied
// beside the program, since the other user may not reach the original either.
std::optional<std::string> leak_options_for_other_user() {
    const char* options = std::getenv("LSAN_OPTIONS");
    if (!options)
        return std::nullopt;
    std::string text = options;
    const std::string key = "suppressions=";
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return text;
    const std::size_t begin = at + key.size();
    const std::size_t end = std::min(text.find(':', begin), text.size());
    const fs::path original = text.substr(begin, end - begin);
    const fs::path copy = program_for_other_user().parent_path() / "lsan.supp";
    if (!fs::exists(copy)) {
        fs::copy_file(original, copy);
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
    }
    return text.replace(begin, end - begin, copy.string());
}

// Runs the program with `home` as its configuration folder until it ends by itself. When
// `started` is given, the program is asked to end with SIGTERM a second after that file appears
// (by then it has read every file it reads at start). One still running two minutes after it
// began, or one after it was asked, is killed.
ProgramRun run_program(const fs::path& home, bool as_other_user,
                       const std::optional<fs::path>& started) {
    TempDir io("io");
    const fs::path out = io / "out", err = io / "err";
    const bool switch_user = as_other_user && geteuid() == 0;
    const std::string program = switch_user ? program_for_other_user().string() : KELVARIUM_BINARY;
    const std::optional<std::string> leak_options =
        switch_user ? leak_options_for_other_user() : std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        if (leak_options)
            setenv("LSAN_OPTIONS", leak_options->c_str(), 1);
        if (switch_user) {
            if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0)
                _exit(126);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const auto begin = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> seen, asked;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (started && !seen && fs::exists(*started))
            seen = now;
        if (!asked && seen && now - *seen > 1s) {
            kill(pid, SIGTERM);
            asked = now;
        }
        if (now - begin > 120s || (asked && now - *asked > 60s)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = read_text_file(out);
    run.err = read_text_file(err);
    return run;
}

// What a file is, to tell afterwards that it was not touched.
std::string fingerprint(const fs::path& file) {
    if (fs::is_directory(file))
        return "directory";
    return read_text_file(file);
}

class BadInputTable : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTable, EndsClearlyOrFallsBackAndLeavesTheFileAlone) {
    const BadInput& c = GetParam();
    TempDir home("home");
    fs::create_directories(home / "Kelvarium");
    fs::path file;
    switch (c.target) {
        case Target::UserConfig:
            file = home / "Kelvarium/config.json";
            break;
        case Target::OnboardingState:
            file = home / "Kelvarium/onboarding_state.json";
            break;
        case Target::ShippedConfig:
            file = home / "config.json";
            break;
        case Target::LanguageFile: {
            file = home / "language/eng.json";
            fs::create_directories(file.parent_path());
            Json config = read_json_object_file(fs::path(KELVARIUM_BINARY).parent_path() /
                                                "resources/config.json");
            config["language"] = "eng";
            config["language_files"]["eng"] = file.string();
            write_file_atomic(home / "Kelvarium/config.json", dump_pretty(config));
            break;
        }
    }
    if (c.damage == Damage::Directory) {
        fs::create_directories(file / "inside");
    } else {
        write_file_atomic(file, c.content);
        if (c.damage == Damage::Unreadable)
            fs::permissions(file, fs::perms::none);
    }
    const bool other_user = c.damage == Damage::Unreadable;
    if (other_user)
        hand_over(home.path());
    fs::permissions(home.path(), fs::perms::owner_all | fs::perms::others_exec);
    const std::string before = c.damage == Damage::Unreadable ? c.content : fingerprint(file);

    switch (c.outcome) {
        case Outcome::Stops: {
            const ProgramRun run = run_program(home.path(), other_user, std::nullopt);
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(file.string()), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            break;
        }
        case Outcome::RunsOn: {
            // The user's configuration is copied at start, before the tour state is read.
            const ProgramRun run =
                run_program(home.path(), other_user, home / "Kelvarium/config.json");
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "");
            break;
        }
        case Outcome::Defaults: {
            const std::optional<Json> read = _read_app_config_file(file, {});
            EXPECT_FALSE(read.has_value());
            const ThermalWallConfig walls = _load_thermal_wall_config(read);
            const HeatFluxConfig flux = _load_heat_flux_config(read);
            EXPECT_EQ(walls.T_left, 500.0);
            EXPECT_EQ(walls.T_right, 500.0);
            EXPECT_EQ(flux.axis, "x");
            EXPECT_EQ(flux.position, 0.5);
            EXPECT_FALSE(flux.csv_path.has_value());
            break;
        }
    }
    if (c.damage == Damage::Unreadable) {
        fs::permissions(file, fs::perms::owner_read);
        EXPECT_EQ(read_text_file(file), before);
    } else {
        EXPECT_EQ(fingerprint(file), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputTable, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvarium
