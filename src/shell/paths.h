// Where the program's read-only resources and the user's writable
// configuration live. Every resource and every file of the user's
// configuration folder is reached through these functions.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kelvarium {

inline constexpr const char* APP_NAME = "Kelvarium";

enum class Platform { Windows, MacOS, Other };

Platform current_platform();

// True for an installed copy (data under <prefix>/share/kelvarium beside the
// executable's bin folder), false when running from the build tree.
bool is_frozen();
std::filesystem::path resource_root();
// resource_root() joined with `relative`; nothing is tested on disk.
std::filesystem::path resource_path(std::string_view relative);
// Like resource_path, but a resource that the packaging wrapped in a folder
// of its own name yields the file inside that folder.
std::filesystem::path resource_file(std::string_view relative);
// <configuration directory>/Kelvarium/config.json; nothing is created.
std::filesystem::path user_config_path();
std::filesystem::path user_config_path_for(Platform platform);

// The folder where the program saves what the user asks it to keep (data for a lab report):
// the user's documents folder (the desktop's configured one on Linux, Documents in the profile
// on Windows) and in it a folder of the program's own. Nothing is created.
std::filesystem::path user_documents_dir();
std::filesystem::path user_documents_dir_for(Platform platform);

// Points resource_root() at another folder (tests, tools); nullopt restores
// the normal rule.
void override_resource_root(std::optional<std::filesystem::path> root);

}  // namespace kelvarium
