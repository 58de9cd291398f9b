// Every file the program reads must be a regular file of a bounded size: a
// pipe, a device or a folder put in the place of a configuration, language,
// image or document file is refused at once instead of blocking the window
// or filling memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/json.h"
#include "platform/pdf_document.h"
#include "support/temp_dir.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// What a read made of a file that is not a regular one.
enum class Outcome { Refused, Read, OtherError };

using Reader = std::function<void(const fs::path&)>;

Outcome outcome_of(const Reader& read, const fs::path& file) {
    try {
        read(file);
        return Outcome::Read;
    } catch (const DataFileError&) {
        return Outcome::Refused;
    } catch (const ImageError&) {
        return Outcome::Refused;
    } catch (const PdfError&) {
        return Outcome::Refused;
    } catch (const std::exception&) {
        return Outcome::OtherError;
    }
}

// Runs the read on a thread of its own; a read still blocked after a few
// seconds is released by opening the pipe's other end, and counts as a hang.
Outcome read_promptly(const Reader& read, const fs::path& file) {
    auto result = std::async(std::launch::async, [&] { return outcome_of(read, file); });
    if (result.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return result.get();
    ADD_FAILURE() << "the read of " << file << " blocked";
    while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    return result.get();
}

struct ReaderCase {
    const char* name;
    Reader read;
};

const ReaderCase READERS[] = {
    {"Text", [](const fs::path& f) { read_text_file(f); }},
    {"Json", [](const fs::path& f) { read_json_file(f); }},
    {"Image", [](const fs::path& f) { Image::load(f); }},
    {"Pdf", [](const fs::path& f) { PdfDocument{f}; }},
};

class NotARegularFileTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(NotARegularFileTest, APipeWithoutWriterIsRefusedAtOnce) {
    TempDir dir("pipe");
    const fs::path fifo = dir / "eng.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(read_promptly(GetParam().read, fifo), Outcome::Refused);
}

TEST_P(NotARegularFileTest, AnEndlessDeviceIsRefused) {
    EXPECT_EQ(read_promptly(GetParam().read, "/dev/zero"), Outcome::Refused);
}

TEST_P(NotARegularFileTest, AFolderIsRefused) {
    TempDir dir("folder");
    fs::create_directories(dir / "config.json");
    EXPECT_EQ(read_promptly(GetParam().read, dir / "config.json"), Outcome::Refused);
}

INSTANTIATE_TEST_SUITE_P(Readers, NotARegularFileTest, ::testing::ValuesIn(READERS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadLimits, ATextFileBeyondItsCapIsRefusedAndOneAtTheCapIsRead) {
    TempDir dir("large");
    const fs::path file = dir / "config.json";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fclose(out);
    }
    // Sparse: no disk space is used for the zeros.
    fs::resize_file(file, 16u << 20);
    EXPECT_EQ(read_text_file(file).size(), 16u << 20);
    fs::resize_file(file, (16u << 20) + 1);
    EXPECT_THROW(read_text_file(file), DataFileError);
    EXPECT_THROW(read_json_file(file), DataFileError);
}

}  // namespace
}  // namespace kelvarium
