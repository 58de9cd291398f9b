// kelvarium-lab on Windows takes its arguments as UTF-8 from the wide command line: an output
// folder named in Cyrillic is created under that name and gets the tables. Built only for
// Windows (on Linux the arguments arrive as UTF-8 already; the lab's own tests run it there).
#ifdef _WIN32

#include <gtest/gtest.h>
#include <process.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;

// "Иван" and "опыт" in UTF-8.
const std::string IVAN = "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd";
const std::string TRIAL = "\xd0\xbe\xd0\xbf\xd1\x8b\xd1\x82";

TEST(WindowsLab, AnOutputFolderNamedInCyrillicGetsTheTables) {
    testing::TempDir root("lab");
    const fs::path folder = root.path() / path_from_utf8(IVAN + "-" + TRIAL);
    const fs::path lab = executable_directory() / "kelvarium-lab.exe";
    // No argument holds a space, so the spawned command line needs no quoting.
    std::vector<std::wstring> arguments{lab.wstring(), L"run",      L"--time",
                                        L"0.2",        L"--warmup", L"0",
                                        L"-q",         L"-o",       folder.wstring()};
    std::vector<const wchar_t*> argv;
    for (const std::wstring& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const intptr_t status = _wspawnv(_P_WAIT, lab.c_str(), argv.data());

    // The Windows lab draws no figures and says so with status 1; its tables are written.
    EXPECT_EQ(status, 1);
    ASSERT_TRUE(fs::is_directory(folder)) << path_to_utf8(folder);
    for (const char* table : {"summary.csv", "timeseries.csv", "profiles.csv"})
        EXPECT_TRUE(fs::is_regular_file(folder / table)) << table;
    // The command it records names the folder as it was given.
    std::ifstream manifest(folder / "manifest.json", std::ios::binary);
    std::stringstream text;
    text << manifest.rdbuf();
    EXPECT_NE(text.str().find(IVAN + "-" + TRIAL), std::string::npos) << text.str();
}

}  // namespace
}  // namespace kelvarium

#endif  // _WIN32
