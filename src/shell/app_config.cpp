#include "shell/app_config.h"

#include <cmath>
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

// The hottest wall the demo can show: its colour scale, its labels and its gas are made for
// temperatures up to this.
constexpr double MAX_WALL_TEMPERATURE = 1e5;

bool showable(double kelvin) {
    return std::isfinite(kelvin) && kelvin > 0.0 && kelvin <= MAX_WALL_TEMPERATURE;
}

// One wall of "wall_temperatures", where the demo reads it: a start temperature, or an object
// with "bounds" and "initial" (else "value"). What is not a number there falls back to the
// demo's defaults; a number the demo cannot show stops the start-up.
void validate_wall(ConfigLoader& config, const Json& section, const char* side, const char* key,
                   const char* alias) {
    const Json* entry = section.contains(key)     ? &section[key]
                        : section.contains(alias) ? &section[alias]
                                                  : nullptr;
    if (!entry)
        return;
    const std::string where = std::string("\"wall_temperatures\": the ") + side + " wall's ";
    const std::string range = " must be above 0 and at most 100000 K";
    const Json* start = entry->is_number() ? entry : nullptr;
    if (entry->is_object()) {
        const auto bounds = entry->find("bounds");
        if (bounds != entry->end() && bounds->is_array() && bounds->size() == 2 &&
            (*bounds)[0].is_number() && (*bounds)[1].is_number()) {
            const double low = (*bounds)[0].get<double>();
            const double high = (*bounds)[1].get<double>();
            if (!showable(low) || !showable(high))
                fail(config, where + "bounds" + range);
            if (!(low < high))
                fail(config, where + "upper bound must be above its lower bound");
        }
        auto initial = entry->find("initial");
        if (initial == entry->end())
            initial = entry->find("value");
        if (initial != entry->end() && initial->is_number())
            start = &*initial;
    }
    if (start && !showable(start->get<double>()))
        fail(config, where + "start temperature" + range);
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
    const auto walls = config.loader().find("wall_temperatures");
    if (walls != config.loader().end() && walls->is_object()) {
        validate_wall(config, *walls, "left", "left", "T_left");
        validate_wall(config, *walls, "right", "right", "T_right");
    }
    const std::filesystem::path file = resource_file(entry->get<std::string>());
    try {
        read_json_object_file(file);
    } catch (const std::filesystem::filesystem_error&) {
        throw DataFileError(file, "the language file of \"" + code + "\" cannot be read");
    }
}

}  // namespace kelvarium
