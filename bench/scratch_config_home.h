// A temporary configuration folder for a benchmark that builds the
// application, so that it never touches the user's own configuration.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace kelvarium {

class ScratchConfigHome {
  public:
    explicit ScratchConfigHome(const std::string& label) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("kelvarium-" + label + "-XXXXXX"));
        if (mkdtemp(pattern.data()))
            path_ = pattern;
        setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
    }
    ~ScratchConfigHome() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    ScratchConfigHome(const ScratchConfigHome&) = delete;
    ScratchConfigHome& operator=(const ScratchConfigHome&) = delete;

  private:
    std::filesystem::path path_;
};

}  // namespace kelvarium
