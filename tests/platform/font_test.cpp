/*
 * Checks which font family the program picks, given which families' files are in its font folder.
 * system_files looks up the installed regular and bold files of three families. Each case copies a
 * subset of those files into a temporary folder and points override_font_folder at it, then
 * compares preferred_font_face's regular and bold picks by file name. TearDown clears the override
 * so later tests see the system fonts again. A final width check on Cyrillic text shows the font
 * obtained afterwards measures text.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/ui_base.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;

// The system's regular and bold files of a family (the build installs them).
struct FamilyFiles {
    fs::path regular;
    fs::path bold;
};

// Returns empty paths when either weight is missing, which the check in the test then reports as
// not installed.
FamilyFiles system_files(const std::string& family) {
    const std::vector<std::string> name{family};
    const auto regular = find_font_face(name, false);
    const auto bold = find_font_face(name, true);
    if (!regular || !bold)
        return {};
    return {regular->file, bold->file};
}

struct FamilyCase {
    std::string label;
    std::vector<std::string> installed;
    std::string expected;  // the family whose files the program uses
};

class PreferredFamilyTest : public ::testing::TestWithParam<FamilyCase> {
  protected:
    // TearDown runs even after an ASSERT ends the test early, so the override never outlives the
    // test.
    void TearDown() override { override_font_folder(std::nullopt); }
};

TEST_P(PreferredFamilyTest, TakesTheFirstListedFamilyOrItsMetricTwin) {
    std::map<std::string, FamilyFiles> files;
    for (const std::string& family :
         {std::string("Roboto"), std::string("Liberation Sans"), std::string("DejaVu Sans")}) {
        files[family] = system_files(family);
        // The stem must contain the family's first word, e.g. "Liberation" for "Liberation Sans";
        // this catches a fallback face handed back for a family that is missing.
        ASSERT_NE(files[family].regular.stem().string().find(family.substr(0, family.find(' '))),
                  std::string::npos)
            << family << " is not installed: " << files[family].regular;
    }
    testing::TempDir folder("fonts");
    for (const std::string& family : GetParam().installed) {
        for (const fs::path& file : {files[family].regular, files[family].bold})
            fs::copy_file(file, folder / file.filename(), fs::copy_options::skip_existing);
    }
    override_font_folder(folder.path());

    const FamilyFiles& expected = files[GetParam().expected];
    const auto regular = preferred_font_face(false);
    const auto bold = preferred_font_face(true);
    ASSERT_TRUE(regular && bold);
    // Only file names are compared, because the picked faces lie in the temporary folder while the
    // expected paths are the system ones.
    EXPECT_EQ(regular->file.filename(), expected.regular.filename());
    EXPECT_EQ(bold->file.filename(), expected.bold.filename());
    EXPECT_TRUE(bold->is_bold);
    EXPECT_GT(get_font(20).text_width("Тепло"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Installed, PreferredFamilyTest,
    ::testing::Values(
        FamilyCase{"Roboto", {"Roboto", "Liberation Sans", "DejaVu Sans"}, "Roboto"},
        // Liberation Sans is Arial's metric-compatible twin, accepted as Arial.
        FamilyCase{"ArialAsLiberationSans", {"Liberation Sans", "DejaVu Sans"}, "Liberation Sans"},
        // No listed family: the generic sans-serif face.
        FamilyCase{"GenericSansSerif", {"DejaVu Sans"}, "DejaVu Sans"}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace kelvarium
