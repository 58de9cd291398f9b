// Replacing a file in one step, also when it is reached through symbolic links.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct LinkCase {
    const char* name;
    // Makes `link` lead to `target` in some way.
    std::function<void(const fs::path& link, const fs::path& target)> make;
};

class WriteThroughLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(WriteThroughLinkTest, ReplacesTheTargetAndKeepsTheLink) {
    TempDir dir("links");
    fs::create_directories(dir / "dotfiles");
    fs::create_directories(dir / "app");
    const fs::path target = dir / "dotfiles" / "config.json";
    const fs::path link = dir / "app" / "config.json";
    write_file_atomic(target, "old");
    GetParam().make(link, target);

    write_file_atomic(link, "new");

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_text_file(target), "new");
    EXPECT_EQ(read_text_file(link), "new");
    EXPECT_FALSE(fs::exists(temporary_path_for(target)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary_path_for(link))));
}

INSTANTIATE_TEST_SUITE_P(
    Links, WriteThroughLinkTest,
    ::testing::Values(LinkCase{"Absolute",
                               [](const fs::path& link, const fs::path& target) {
                                   fs::create_symlink(target, link);
                               }},
                      LinkCase{"Relative",
                               [](const fs::path& link, const fs::path&) {
                                   fs::create_symlink("../dotfiles/config.json", link);
                               }},
                      LinkCase{"ThroughAnotherLink",
                               [](const fs::path& link, const fs::path& target) {
                                   const fs::path middle = link.parent_path() / "middle.json";
                                   fs::create_symlink(target, middle);
                                   fs::create_symlink("middle.json", link);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteFileAtomic, ALinkToAFileNotYetMadeCreatesItThere) {
    TempDir dir("links");
    const fs::path link = dir / "config.json";
    fs::create_symlink(dir / "dotfiles" / "config.json", link);
    write_file_atomic(link, "first");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_text_file(dir / "dotfiles" / "config.json"), "first");
}

TEST(WriteFileAtomic, ALoopOfLinksIsRefusedAndLeftAsItWas) {
    TempDir dir("links");
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    EXPECT_THROW(write_file_atomic(dir / "a", "text"), fs::filesystem_error);
    EXPECT_TRUE(fs::is_symlink(dir / "a"));
    EXPECT_EQ(fs::read_symlink(dir / "a"), "b");
}

}  // namespace
}  // namespace kelvarium
