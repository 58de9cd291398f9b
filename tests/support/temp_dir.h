// A fresh folder under the system's temporary directory, removed with its
// contents when the object goes away.
#pragma once

#ifdef _WIN32
#include <random>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace kelvarium::testing {

class TempDir {
  public:
    explicit TempDir(const std::string& label = "kelvarium") {
#ifdef _WIN32
        // Windows has no mkdtemp; the folder is made under its wide name.
        std::random_device entropy;
        do {
            path_ = std::filesystem::temp_directory_path() /
                    ("kelvarium-" + label + "-" + std::to_string(entropy()));
        } while (!std::filesystem::create_directory(path_));
#else
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("kelvarium-" + label + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const {
        return path_;
    }
#ifdef _WIN32
    // A path's own text is wide there, and a path does not turn into a std::string.
    std::filesystem::path operator/(const std::filesystem::path& n) const {
        return path_ / n;
    }
#else
    std::filesystem::path operator/(const std::string& name) const {
        return path_ / name;
    }
#endif

  private:
    std::filesystem::path path_;
};

// The names in a folder, sorted: a test sees that no temporary file was left.
inline std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kelvarium::testing
