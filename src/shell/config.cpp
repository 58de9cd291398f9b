/*
 * Keeps the configuration as one JSON object, read from the user's copy of the file, or from the
 * shipped default when that copy cannot be made; in that case path_ equals default_path_ and
 * write() leaves the file alone. The constructor picks path_ and then update() merges the file's
 * top-level members into loader_. ensure() and set() change loader_ in memory first and then
 * write() rewrites the whole map to path_ atomically.
 */
#include "shell/config.h"

#include <system_error>

#include "platform/files.h"
#include "shell/paths.h"

namespace kelvarium {

namespace fs = std::filesystem;

ConfigLoader::ConfigLoader() : default_path_(resource_file("config.json")) {
    const fs::path user_path = user_config_path();
    // When the user's file cannot be provided, the store falls back to the default file, which
    // read_only() then reports.
    path_ = provide_user_file(user_path) ? user_path : default_path_;
    update();
}

// Makes sure the user's file exists, copying the default on a first start.
// Returns false when the operating system refuses (no permission, read-only
// medium, missing default file).
bool ConfigLoader::provide_user_file(const fs::path& user_path) {
    try {
        fs::create_directories(user_path.parent_path());
        if (!fs::exists(user_path))
            write_file_atomic(user_path, read_text_file(default_path_));
        return true;
    } catch (const fs::filesystem_error&) {
        return false;
    }
}

void ConfigLoader::update() {
    std::error_code ec;
    // A user file deleted during the run is copied again from the default before it is read; the
    // error_code keeps exists() from throwing.
    if (!fs::exists(path_, ec) && path_ != default_path_)
        provide_user_file(path_);
    const Json file = read_json_object_file(path_);
    // Top-level members from the file replace those in memory, and members only in memory stay.
    // For example, {"FPS":60,"x":1} merged with {"FPS":30} gives {"FPS":30,"x":1}. A nested object
    // is replaced whole.
    for (const auto& [key, value] : file.items())
        loader_[key] = value;
}

Json& ConfigLoader::operator[](const std::string& key) {
    const auto it = loader_.find(key);
    if (it == loader_.end())
        throw ConfigKeyError();
    return *it;
}

Json& ConfigLoader::ensure(const ConfigKey& key, Json fallback) {
    const auto& keys = key.keys();
    Json* node = &loader_;
    // Walks every key but the last and turns a missing or non-object step into an empty object.
    // For {"a","b","c"} this makes loader_["a"]["b"] an object, then looks up "c".
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        Json& child = (*node)[keys[i]];
        if (!child.is_object())
            child = Json::object();
        node = &child;
    }
    const auto it = node->find(keys.back());
    if (it != node->end())
        return *it;
    // The file is written only when the fallback is actually stored.
    Json& stored = (*node)[keys.back()];
    stored = std::move(fallback);
    write();
    return stored;
}

void ConfigLoader::set(const ConfigKey& key, Json value) {
    const auto& keys = key.keys();
    Json* node = &loader_;
    // Nothing is created here: each step must exist and its parent must be an object.
    for (const std::string& k : keys) {
        if (!node->is_object())
            throw ConfigKeyError();
        const auto it = node->find(k);
        if (it == node->end())
            throw ConfigKeyError();
        node = &*it;
    }
    *node = std::move(value);
    write();
}

void ConfigLoader::write() {
    if (path_ == default_path_)
        return;
    try {
        write_file_atomic(path_, dump_pretty(loader_));
    } catch (const fs::filesystem_error&) {
        // The value stays in memory for this run; the file keeps its old,
        // complete content.
    }
}

}  // namespace kelvarium
