/*
 * Tests of the configuration store: on its first start it copies the packaged config.json byte for
 * byte into `<XDG_CONFIG_HOME>/Kelvarium`, and later starts read that copy. `set` and `ensure`
 * rewrite the copy in its original layout. `update` merges in whatever is on disk, and a location
 * that cannot be written falls back to the packaged file in read-only mode. Each test gets its own
 * config home and resource folder, and the shared state is reset so that
 * `ConfigLoader::instance()` builds a new store from them.
 */
#include "shell/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/files.h"
#include "shell/paths.h"
#include "support/app_fixture.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Members in a deliberate order, Cyrillic text, a real written as 500.0 and
// integers: everything a rewrite of the file must keep as it is.
const char* const DEFAULT_CONFIG = R"({
  "FPS": 60,
  "language": "rus",
  "language_files": {
    "rus": "lang/rus.json",
    "eng": "lang/eng.json"
  },
  "title": "Теплопроводность газа",
  "wall_temperatures": {
    "left": 500.0,
    "bounds": [
      100,
      2000.5
    ]
  },
  "R_mass": 2e-05
})";

class ConfigStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The config home, resource root and default file are all in place before the reset, so
        // the first `instance()` call in a test sees only this test's folders.
        setenv("XDG_CONFIG_HOME", config_home.path().c_str(), 1);
        override_resource_root(resources.path());
        write_file_atomic(resources.path() / "config.json", DEFAULT_CONFIG);
        testing::reset_shared_state();
    }
    void TearDown() override {
        testing::reset_shared_state();
        // Clearing the resource override keeps this test's temporary folder from leaking into
        // whatever runs next.
        override_resource_root(std::nullopt);
    }
    fs::path user_file() const { return config_home.path() / "Kelvarium" / "config.json"; }
    std::string user_text() const { return read_text_file(user_file()); }

    // Both folders are created when the fixture is constructed, which happens before SetUp reads
    // their paths.
    TempDir config_home{"cfg"};
    TempDir resources{"res"};
};

TEST_F(ConfigStoreTest, FirstStartCopiesTheDefaultFileUnchanged) {
    ConfigLoader& config = ConfigLoader::instance();
    EXPECT_EQ(config.path(), user_file());
    EXPECT_EQ(user_text(), DEFAULT_CONFIG);
    EXPECT_EQ(config["FPS"], 60);
    EXPECT_EQ(config["title"], "Теплопроводность газа");
}

TEST_F(ConfigStoreTest, SecondStartReadsTheUserFileEvenIfTheDefaultChanged) {
    ConfigLoader::instance();
    // Resetting between the two calls stands for a second start: the user copy made by the first
    // call remains, so the changed default must be ignored.
    testing::reset_shared_state();
    write_file_atomic(resources.path() / "config.json", R"({"FPS": 30, "language": "eng"})");
    ConfigLoader& config = ConfigLoader::instance();
    EXPECT_EQ(config["FPS"], 60);
    EXPECT_EQ(config["language"], "rus");
}

TEST_F(ConfigStoreTest, SetRewritesTheFileInTheSameFormWithOnlyTheValueChanged) {
    ConfigLoader& config = ConfigLoader::instance();
    config.set("language", "eng");
    std::string expected = DEFAULT_CONFIG;
    // 17 is the length of `"language": "rus"`: 10 for the quoted key, 2 for `: ` and 5 for the
    // quoted value.
    expected.replace(expected.find("\"language\": \"rus\""), 17, "\"language\": \"eng\"");
    EXPECT_EQ(user_text(), expected);
    // Only config.json may remain in the folder, so a rewrite must leave no temporary file behind.
    EXPECT_EQ(testing::files_in(user_file().parent_path()),
              std::vector<std::string>{"config.json"});
}

TEST_F(ConfigStoreTest, SetOfAMissingKeyIsRefusedAndTheFileIsUntouched) {
    ConfigLoader& config = ConfigLoader::instance();
    const auto before = fs::last_write_time(user_file());
    // The keys are a missing top-level key, a missing member of an existing object, and a path
    // through FPS, which holds the number 60 and has no members.
    for (const ConfigKey& key :
         {ConfigKey("volume"), ConfigKey{"wall_temperatures", "right"}, ConfigKey{"FPS", "x"}}) {
        try {
            config.set(key, 1);
            ADD_FAILURE() << "set of a missing key succeeded";
        } catch (const ConfigKeyError& e) {
            EXPECT_STREQ(e.what(), "key not in config keys");
        }
    }
    EXPECT_EQ(user_text(), DEFAULT_CONFIG);
    // An unchanged write time shows that the file was not even rewritten with identical text.
    EXPECT_EQ(fs::last_write_time(user_file()), before);
    EXPECT_FALSE(config.loader().contains("volume"));
}

TEST_F(ConfigStoreTest, SetWithAPathReplacesTheNestedValue) {
    ConfigLoader& config = ConfigLoader::instance();
    config.set({"wall_temperatures", "left"}, 800.0);
    EXPECT_EQ(config["wall_temperatures"]["left"], 800.0);
    EXPECT_NE(user_text().find("\"left\": 800.0"), std::string::npos);
}

TEST_F(ConfigStoreTest, EnsureWithAPathCreatesTheObjectOnceAndThenReturnsTheStoredValue) {
    ConfigLoader& config = ConfigLoader::instance();
    EXPECT_EQ(config.ensure({"flux_graph", "grid_lines"}, 5), 5);
    const std::string written = user_text();
    EXPECT_NE(written.find("\"flux_graph\": {\n    \"grid_lines\": 5\n  }"), std::string::npos);
    // With the file gone, a second `ensure` that finds 5 already stored must return 5, ignore 9
    // and write nothing, so the file stays absent.
    fs::remove(user_file());
    EXPECT_EQ(config.ensure({"flux_graph", "grid_lines"}, 9), 5);
    EXPECT_FALSE(fs::exists(user_file())) << "a present value must not be written again";
}

TEST_F(ConfigStoreTest, EnsureThroughANumberReplacesItByAnObject) {
    ConfigLoader& config = ConfigLoader::instance();
    // FPS holds 60, so reaching "limit" through it replaces the number with an object.
    EXPECT_EQ(config.ensure({"FPS", "limit"}, 30), 30);
    EXPECT_EQ(config["FPS"], Json({{"limit", 30}}));
}

TEST_F(ConfigStoreTest, UpdateCopiesTheDefaultAgainWhenTheUserFileVanished) {
    ConfigLoader& config = ConfigLoader::instance();
    fs::remove(user_file());
    config.update();
    EXPECT_EQ(user_text(), DEFAULT_CONFIG);
}

TEST_F(ConfigStoreTest, UpdateMergesKeepingKeysTheFileLacks) {
    ConfigLoader& config = ConfigLoader::instance();
    write_file_atomic(user_file(), R"({"FPS": 30, "extra": true})");
    config.update();
    EXPECT_EQ(config["FPS"], 30);
    EXPECT_EQ(config["language"], "rus");
    EXPECT_EQ(config["extra"], true);
}

TEST_F(ConfigStoreTest, UnwritableLocationReadsTheDefaultAndNeverWritesIt) {
    if (geteuid() == 0) {
        // root writes through permissions; a path below a plain file cannot
        // be created by anyone.
        write_file_atomic(config_home.path() / "blocked", "");
        setenv("XDG_CONFIG_HOME", (config_home.path() / "blocked").c_str(), 1);
    } else {
        // Read and execute only: the Kelvarium folder cannot be created inside the config home.
        fs::permissions(config_home.path(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    ConfigLoader& config = ConfigLoader::instance();
    EXPECT_TRUE(config.read_only());
    EXPECT_EQ(config.path(), resources.path() / "config.json");
    // In read-only mode `set` changes only the value in memory, and the packaged file keeps its
    // text.
    config.set("language", "eng");
    EXPECT_EQ(config["language"], "eng");
    EXPECT_EQ(read_text_file(resources.path() / "config.json"), DEFAULT_CONFIG);
    fs::permissions(config_home.path(), fs::perms::owner_all);
}

TEST_F(ConfigStoreTest, EveryRequestGetsTheSameStore) {
    EXPECT_EQ(&ConfigLoader::instance(), &ConfigLoader::instance());
}

TEST_F(ConfigStoreTest, MalformedUserFileIsReportedByNameAndKept) {
    fs::create_directories(user_file().parent_path());
    // The text is cut off after a comma, so loading must throw a DataFileError that names the user
    // file and must leave the broken text in place.
    write_file_atomic(user_file(), "{\"FPS\": 60,");
    try {
        ConfigLoader::instance();
        ADD_FAILURE() << "a malformed file was accepted";
    } catch (const DataFileError& e) {
        EXPECT_EQ(e.file(), user_file());
        EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos);
    }
    EXPECT_EQ(user_text(), "{\"FPS\": 60,");
}

}  // namespace
}  // namespace kelvarium
