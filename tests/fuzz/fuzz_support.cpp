/*
 * Gives each fuzz process one scratch folder. scratch() builds a function-local static Scratch on
 * its first call, which makes the folder with mkdtemp under /dev/shm or the temp folder, points
 * XDG_CONFIG_HOME at it, selects SDL's dummy drivers, and removes the folder at exit. put_file()
 * writes bytes, and fail() reports and aborts.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace kelvarium::fuzz {

namespace fs = std::filesystem;

namespace {

struct Scratch {
    Scratch() {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "kelvarium-fuzz-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, hence the mutable string.
        if (!mkdtemp(pattern.data()))
            fail("cannot make a scratch folder under " + base.string());
        path = pattern;
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~Scratch() {
        std::error_code ec;
        // The error code keeps a failed removal from throwing at exit.
        fs::remove_all(path, ec);
    }
    fs::path path;
};

}  // namespace

const fs::path& scratch() {
    static Scratch folder;
    return folder.path;
}

void put_file(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
        fail("cannot write " + file.string());
}

void put_file(const fs::path& file, const std::string& text) {
    put_file(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

}  // namespace kelvarium::fuzz
