// The Windows side of the file code: names in any script, replacement in one step, devices and
// folders refused, the configuration folder under %APPDATA%, and the fonts found without
// fontconfig. Built only for Windows (the Linux build has its own tests of the same functions).
#ifdef _WIN32

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/font.h"
#include "shell/paths.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;

// "Иван" and "Тепло" in UTF-8, as the program's texts hold them.
const std::string IVAN = "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd";
const std::string HEAT = "\xd0\xa2\xd0\xb5\xd0\xbf\xd0\xbb\xd0\xbe";

class ScopedWideEnv {
  public:
    ScopedWideEnv(const wchar_t* name, const std::optional<std::wstring>& value) : name_(name) {
        if (const wchar_t* old = _wgetenv(name))
            old_ = old;
        _wputenv_s(name, value ? value->c_str() : L"");
    }
    ~ScopedWideEnv() { _wputenv_s(name_, old_ ? old_->c_str() : L""); }

  private:
    const wchar_t* name_;
    std::optional<std::wstring> old_;
};

TEST(WindowsPaths, Utf8TextAndPathsRoundTrip) {
    const fs::path path = path_from_utf8("C:/Users/" + IVAN + "/" + HEAT + ".json");
    EXPECT_EQ(path.wstring(),
              L"C:/Users/\u0418\u0432\u0430\u043d/\u0422\u0435\u043f\u043b\u043e.json");
    EXPECT_EQ(path_to_utf8(path), "C:/Users/" + IVAN + "/" + HEAT + ".json");
}

TEST(WindowsFiles, WritesReplacesAndReadsUnderACyrillicFolder) {
    testing::TempDir dir("wide");
    const fs::path file = dir.path() / path_from_utf8(IVAN) / "AppData" / "config.json";
    write_file_atomic(file, "{\"language\": \"rus\"}\n");
    EXPECT_EQ(read_text_file(file), "{\"language\": \"rus\"}\n");
    write_file_atomic(file, HEAT);
    EXPECT_EQ(read_text_file(file), HEAT);
    // Nothing but the file itself is left beside it.
    EXPECT_EQ(testing::files_in(file.parent_path()), std::vector<std::string>{"config.json"});
}

TEST(WindowsFiles, RemovesTheTemporaryFileOfAWriterThatEnded) {
    testing::TempDir dir("abandoned");
    // No process has an odd number as its id on Windows (they are multiples of four).
    const fs::path left = dir / "config.json.tmp-4294967295-0badf00d";
    std::ofstream(left) << "half";
    write_file_atomic(dir / "config.json", "whole");
    EXPECT_EQ(testing::files_in(dir.path()), std::vector<std::string>{"config.json"});
}

TEST(WindowsFiles, RefusesFoldersAndDevicesAndReportsMissingFiles) {
    testing::TempDir dir("refuse");
    EXPECT_THROW(read_text_file(dir.path()), DataFileError);
    EXPECT_THROW(read_text_file("NUL"), DataFileError);
    try {
        read_text_file(dir / "missing.json");
        FAIL() << "a missing file was read";
    } catch (const fs::filesystem_error& e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
}

TEST(WindowsFiles, RefusesAFileOverTheCap) {
    testing::TempDir dir("cap");
    const fs::path file = dir / "big.json";
    write_file_atomic(file, std::string(4097, 'x'));
    EXPECT_THROW(read_regular_file(file, 4096), DataFileError);
    EXPECT_EQ(read_regular_file(file, 4097).size(), 4097u);
}

TEST(WindowsFiles, AppendsToRegularFilesOnly) {
    testing::TempDir dir("append");
    const fs::path log = dir.path() / path_from_utf8(HEAT + ".csv");
    EXPECT_EQ(append_to_regular_file(log, "a\n"), AppendResult::Written);
    EXPECT_EQ(append_to_regular_file(log, "b\n"), AppendResult::Written);
    EXPECT_EQ(read_text_file(log), "a\nb\n");
    EXPECT_EQ(append_to_regular_file(dir.path(), "c\n"), AppendResult::NotARegularFile);
    EXPECT_EQ(append_to_regular_file("NUL", "c\n"), AppendResult::NotARegularFile);
}

TEST(WindowsPaths, ConfigurationFolderFollowsAppDataInAnyScript) {
    const std::wstring appdata = L"C:\\Users\\\u0418\u0432\u0430\u043d\\AppData\\Roaming";
    const ScopedWideEnv set(L"APPDATA", appdata);
    EXPECT_EQ(user_config_path(), fs::path(appdata) / "Kelvarium" / "config.json");
    const ScopedWideEnv unset(L"APPDATA", std::nullopt);
    const ScopedWideEnv profile(L"USERPROFILE", L"C:\\Users\\\u0418\u0432\u0430\u043d");
    EXPECT_EQ(
        user_config_path(),
        fs::path(L"C:\\Users\\\u0418\u0432\u0430\u043d\\AppData\\Roaming\\Kelvarium\\config.json"));
}

TEST(WindowsPaths, ResourcesLieBesideTheExecutable) {
    EXPECT_EQ(executable_directory().filename(),
              fs::path(KELVARIUM_BINARY).parent_path().filename());
    EXPECT_TRUE(fs::is_regular_file(resource_file("config.json")));
}

class WindowsFontsTest : public ::testing::Test {
  protected:
    void TearDown() override { override_font_folder(std::nullopt); }
};

TEST_F(WindowsFontsTest, FindsFamiliesInAFolderWhoseNameIsCyrillic) {
    testing::TempDir dir("fonts");
    const fs::path folder = dir.path() / path_from_utf8(IVAN);
    fs::create_directory(folder);
    for (const char* name : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"})
        fs::copy_file(executable_directory() / "fonts" / name, folder / name);
    override_font_folder(folder);
    // Arial is not there: its metric twin is taken, in the weight asked for.
    const std::vector<std::string> arial{"Arial"};
    const auto regular = find_font_face(arial, false);
    const auto bold = find_font_face(arial, true);
    ASSERT_TRUE(regular && bold);
    EXPECT_EQ(regular->file, folder / "LiberationSans-Regular.ttf");
    EXPECT_FALSE(regular->is_bold);
    EXPECT_EQ(bold->file, folder / "LiberationSans-Bold.ttf");
    EXPECT_TRUE(bold->is_bold);
    EXPECT_GT(Font(*regular, 20, false).text_width(HEAT), 0);
    // A family that is neither there nor a twin of one that is: the generic face.
    const std::vector<std::string> missing{"No Such Family"};
    EXPECT_EQ(find_font_face(missing, false)->file, regular->file);
}

TEST_F(WindowsFontsTest, NoFontsAtAllGiveNothing) {
    testing::TempDir dir("nofonts");
    override_font_folder(dir.path());
    const std::vector<std::string> any{"Roboto", "sans-serif"};
    EXPECT_FALSE(find_font_face(any, false));
}

}  // namespace
}  // namespace kelvarium

#endif  // _WIN32
