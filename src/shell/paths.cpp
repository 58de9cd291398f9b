/*
 * Decides where resources and per-user files live. resource_root() takes, in order, an override,
 * the installed data folder under <prefix>/share/kelvarium, or the resources folder beside the
 * executable. The user's configuration file and documents folder are built from the home directory
 * and platform-specific environment variables, and made absolute. No folder is created.
 */
#include "shell/paths.h"

#include <string>
#include <string_view>

#include "platform/files.h"

namespace kelvarium {

namespace fs = std::filesystem;

namespace {

// A function-local static is initialised on first use, so override_resource_root() and
// resource_root() share it regardless of static initialisation order.
std::optional<fs::path>& root_override() {
    static std::optional<fs::path> value;
    return value;
}

fs::path installed_data_directory() {
    // The executable is expected in <prefix>/bin, so /usr/bin gives /usr/share/kelvarium.
    return executable_directory().parent_path() / "share" / "kelvarium";
}

// The documents folder the desktop's user-dirs file names ("$HOME/Documents" in its usual
// form), or nothing when the file or the entry is missing or names a relative path.
std::optional<fs::path> xdg_documents_dir(const fs::path& home) {
    const fs::path file = env_path_or("XDG_CONFIG_HOME", home / ".config") / "user-dirs.dirs";
    std::string text;
    try {
        text = read_text_file(file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    constexpr std::string_view KEY = "XDG_DOCUMENTS_DIR=";
    std::string_view rest = text;
    // Scans line by line. The first line that begins exactly with the key decides the result; a
    // line with leading spaces does not match.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // For a last line with no newline, find returns npos, so substr(0, npos) takes the rest
        // and rest becomes empty, which ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.starts_with(KEY))
            continue;
        line.remove_prefix(KEY.size());
        // The value must be in double quotes. "$HOME/Docs" loses its quotes and becomes
        // $HOME/Docs.
        if (line.size() < 2 || line.front() != '"' || line.back() != '"')
            return std::nullopt;
        line = line.substr(1, line.size() - 2);
        if (line.starts_with("$HOME"))
            return home / fs::path(std::string(line.substr(5))).relative_path();
        // Values that start with any other variable, or relative paths, are rejected.
        if (!line.starts_with("/"))
            return std::nullopt;
        return fs::path(std::string(line));
    }
    return std::nullopt;
}

}  // namespace

fs::path user_documents_dir_for(Platform platform) {
    const fs::path home = home_directory();
    fs::path documents;
    if (platform == Platform::Windows)
        documents = env_path_or("USERPROFILE", home) / "Documents";
    else if (platform == Platform::Other)
        documents = xdg_documents_dir(home).value_or(home / "Documents");
    else
        documents = home / "Documents";
    // Making the path absolute anchors a relative home or environment value to the current
    // directory as it is now.
    return fs::absolute(documents / APP_NAME);
}

fs::path user_documents_dir() {
    return user_documents_dir_for(current_platform());
}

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
    // A resources folder beside the executable wins over an installed data folder. The error_code
    // makes a filesystem error count as false instead of throwing.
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
    // A folder wrapping a file of its own name, such as resources/config.json/config.json, yields
    // the inner file. A folder without that inner file is returned as it is.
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
