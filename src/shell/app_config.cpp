#include "shell/app_config.h"

#include <filesystem>
#include <string>

#include "platform/json.h"
#include "shell/config.h"
#include "shell/paths.h"

namespace kelvarium {

namespace {

constexpr double MIN_FPS = 1.0;
constexpr double MAX_FPS = 1000.0;

const Json& required(ConfigLoader& config, const std::string& key) {
    const auto it = config.loader().find(key);
    if (it == config.loader().end()) {
        throw DataFileError(config.path(), "the required key \"" + key + "\" is missing");
    }
    return *it;
}

void fail(ConfigLoader& config, const std::string& problem) {
    throw DataFileError(config.path(), problem);
}

}  // namespace

void validate_app_config(ConfigLoader& config) {
    // A rate below one frame a second would leave a close request unseen for
    // that long; above a thousand the clock cannot keep it.
    const Json& fps = required(config, "FPS");
    if (!fps.is_number() || !(fps.get<double>() >= MIN_FPS && fps.get<double>() <= MAX_FPS)) {
        fail(config, "\"FPS\" must be a number from 1 to 1000 (frames per second)");
    }
    const Json& language = required(config, "language");
    if (!language.is_string())
        fail(config, "\"language\" must be a text such as \"eng\"");
    const Json& files = required(config, "language_files");
    if (!files.is_object()) {
        fail(config, "\"language_files\" must be an object from language code to file");
    }
    const std::string code = language.get<std::string>();
    const auto entry = files.find(code);
    if (entry == files.end() || !entry->is_string()) {
        fail(config, "the language \"" + code + "\" has no file in \"language_files\"");
    }
    const std::filesystem::path file = resource_file(entry->get<std::string>());
    try {
        read_json_object_file(file);
    } catch (const std::filesystem::filesystem_error&) {
        throw DataFileError(file, "the language file of \"" + code + "\" cannot be read");
    }
}

}  // namespace kelvarium
