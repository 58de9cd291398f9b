#include "shell/paths.h"

#include <string>

#include "platform/files.h"

namespace kelvarium {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path>& root_override() {
    static std::optional<fs::path> value;
    return value;
}

fs::path installed_data_directory() {
    return executable_directory().parent_path() / "share" / "kelvarium";
}

}  // namespace

Platform current_platform() {
#if defined(_WIN32)
    return Platform::Windows;
#elif defined(__APPLE__)
    return Platform::MacOS;
#else
    return Platform::Other;
#endif
}

bool is_frozen() {
    std::error_code ec;
    return !fs::is_directory(executable_directory() / "resources", ec) &&
           fs::is_directory(installed_data_directory(), ec);
}

fs::path resource_root() {
    if (root_override())
        return *root_override();
    if (is_frozen())
        return installed_data_directory();
    return executable_directory() / "resources";
}

fs::path resource_path(std::string_view relative) {
    return resource_root() / fs::path(std::string(relative));
}

fs::path resource_file(std::string_view relative) {
    const fs::path path = resource_path(relative);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        const fs::path inner = path / path.filename();
        if (fs::exists(inner, ec))
            return inner;
    }
    return path;
}

fs::path user_config_path_for(Platform platform) {
    const fs::path home = home_directory();
    fs::path base;
    switch (platform) {
        case Platform::Windows:
            base = env_path_or("APPDATA", home / "AppData" / "Roaming");
            break;
        case Platform::MacOS:
            base = home / "Library" / "Application Support";
            break;
        case Platform::Other:
            base = env_path_or("XDG_CONFIG_HOME", home / ".config");
            break;
    }
    return fs::absolute(base / APP_NAME / "config.json");
}

fs::path user_config_path() {
    return user_config_path_for(current_platform());
}

void override_resource_root(std::optional<fs::path> root) {
    if (root)
        root = fs::absolute(*root);
    root_override() = std::move(root);
}

}  // namespace kelvarium
