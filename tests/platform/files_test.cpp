// Replacing a file in one step: through symbolic links, keeping who may
// read it, and with two programs writing the same file at once.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// One way of reaching the target through a link; `name` becomes the test's name suffix through the
// generator lambda at the end of INSTANTIATE_TEST_SUITE_P.
struct LinkCase {
    const char* name;
    // Makes `link` lead to `target` in some way.
    std::function<void(const fs::path& link, const fs::path& target)> make;
};

class WriteThroughLinkTest : public ::testing::TestWithParam<LinkCase> {};

// The link and the target sit in different folders. A temporary file made beside the link instead
// of beside the target shows up as a leftover in "app", and a replace of the link itself turns
// is_symlink false.
TEST_P(WriteThroughLinkTest, ReplacesTheTargetAndKeepsTheLink) {
    TempDir dir("links");
    fs::create_directories(dir / "dotfiles");
    fs::create_directories(dir / "app");
    const fs::path target = dir / "dotfiles" / "config.json";
    const fs::path link = dir / "app" / "config.json";
    // The target already holds "old", so the write through the link has to replace an existing
    // file.
    write_file_atomic(target, "old");
    GetParam().make(link, target);

    write_file_atomic(link, "new");

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_text_file(target), "new");
    EXPECT_EQ(read_text_file(link), "new");
    // Both folders are scanned, and any name containing ".tmp" fails the test with that name
    // printed.
    for (const char* folder : {"dotfiles", "app"}) {
        for (const std::string& name : testing::files_in(dir / folder))
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left behind: " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, WriteThroughLinkTest,
    ::testing::Values(LinkCase{"Absolute",
                               [](const fs::path& link, const fs::path& target) {
                                   fs::create_symlink(target, link);
                               }},
                      LinkCase{"Relative",
                               [](const fs::path& link, const fs::path&) {
                                   // A relative link is resolved from the link's own folder "app",
                                   // so "../dotfiles/config.json" reaches the target; the target
                                   // argument is unused here.
                                   fs::create_symlink("../dotfiles/config.json", link);
                               }},
                      LinkCase{"ThroughAnotherLink",
                               [](const fs::path& link, const fs::path& target) {
                                   // Two hops: link leads to "middle.json" by a relative name, and
                                   // middle.json leads to the target by an absolute one; the write
                                   // must follow both.
                                   const fs::path middle = link.parent_path() / "middle.json";
                                   fs::create_symlink(target, middle);
                                   fs::create_symlink("middle.json", link);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// "dotfiles" is never created here, so the link dangles; the test expects the write to make the
// file at the link's destination, folder included.
TEST(WriteFileAtomic, ALinkToAFileNotYetMadeCreatesItThere) {
    TempDir dir("links");
    const fs::path link = dir / "config.json";
    fs::create_symlink(dir / "dotfiles" / "config.json", link);
    write_file_atomic(link, "first");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_text_file(dir / "dotfiles" / "config.json"), "first");
}

// a and b lead to each other. The expected filesystem_error, and the link still reading "b", show
// the write gives up without replacing a.
TEST(WriteFileAtomic, ALoopOfLinksIsRefusedAndLeftAsItWas) {
    TempDir dir("links");
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    EXPECT_THROW(write_file_atomic(dir / "a", "text"), fs::filesystem_error);
    EXPECT_TRUE(fs::is_symlink(dir / "a"));
    EXPECT_EQ(fs::read_symlink(dir / "a"), "b");
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits; a failing stat is reported with the path.
mode_t mode_of(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

// Sets the process's file-creation mask for the life of the object.
class Umask {
  public:
    // umask returns the previous mask, which is kept in old_ and put back by the destructor; the
    // mask is process-wide, not per thread.
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

  private:
    mode_t old_;
};

class KeepModeTest : public ::testing::TestWithParam<mode_t> {};

TEST_P(KeepModeTest, TheNewContentKeepsTheModeOfTheFileItReplaces) {
    // A fixed mask makes the expectation meaningful: under 022 a new file would come out as 0644,
    // so 0600 or 0400 surviving shows the mode came from the replaced file.
    const Umask mask(022);
    TempDir dir("mode");
    const fs::path target = dir / "config.json";
    const fs::path link = dir / "link.json";
    write_file_atomic(target, "old");
    fs::permissions(target, fs::perms(GetParam()));
    fs::create_symlink(target, link);

    write_file_atomic(target, "direct");
    EXPECT_EQ(mode_of(target), GetParam());
    // The mode is checked on the target, not on the link, after the write through the link.
    write_file_atomic(link, "through the link");
    EXPECT_EQ(mode_of(target), GetParam());
    EXPECT_EQ(read_text_file(target), "through the link");
}

// std::to_string prints the mode in decimal, so 0640 names its test "416" and 0600 names its test
// "384".
INSTANTIATE_TEST_SUITE_P(Modes, KeepModeTest, ::testing::Values(0600, 0640, 0644, 0400),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(WriteFileAtomic, ANewFileFollowsTheCreationMask) {
    const Umask mask(027);
    TempDir dir("mode");
    write_file_atomic(dir / "new.json", "text");
    // This matches a file requested as 0666 under mask 027: 0666 & ~027 = 0640.
    EXPECT_EQ(mode_of(dir / "new.json"), mode_t(0640));
}

// Two programs replace the same file over and over, each with a content of
// its own; a third reads it meanwhile. Every read and the last content must
// be one writer's whole text, and no writer may fail.
TEST(WriteFileAtomic, TwoWritingProcessesNeverMixTheirContents) {
    TempDir dir("race");
    const fs::path file = dir / "config.json";
    // Texts of 256 KiB and 192 KiB, made of different letters, so a mixed or cut-off read can
    // equal neither.
    const std::string texts[] = {std::string(256 << 10, 'a'), std::string(192 << 10, 'b')};
    // Written before forking, so the reader's first read already finds a whole text.
    write_file_atomic(file, texts[0]);
    constexpr int ROUNDS = 150;
    std::vector<pid_t> writers;
    for (const std::string& text : texts) {
        // Each child writes ROUNDS times and reports through its exit status. _exit skips exit
        // handlers and the test framework's teardown in the child.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            for (int i = 0; i < ROUNDS; ++i) {
                try {
                    write_file_atomic(file, text);
                } catch (...) {
                    ++failures;
                }
            }
            ::_exit(failures > 0 ? 1 : 0);
        }
        writers.push_back(pid);
    }
    const auto whole = [&](const std::string& content) {
        return content == texts[0] || content == texts[1];
    };
    int torn_reads = 0;
    std::vector<int> statuses(writers.size(), -1);
    // Reads at least once and keeps reading while any writer is still running.
    for (bool running = true; running;) {
        if (!whole(read_text_file(file)))
            ++torn_reads;
        running = false;
        for (std::size_t i = 0; i < writers.size(); ++i) {
            // WNOHANG makes waitpid return 0 for a child still running. The slot is then set back
            // to -1 so it is polled again; a reaped child keeps its real status.
            if (statuses[i] == -1 && ::waitpid(writers[i], &statuses[i], WNOHANG) == 0) {
                statuses[i] = -1;
                running = true;
            }
        }
    }
    for (const int status : statuses)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    EXPECT_EQ(torn_reads, 0);
    EXPECT_TRUE(whole(read_text_file(file)));
    // Only config.json remains, so neither writer left a temporary file behind.
    EXPECT_EQ(testing::files_in(dir.path()), std::vector<std::string>{"config.json"});
}

}  // namespace
}  // namespace kelvarium
