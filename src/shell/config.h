// The configuration store: the one shared map of every tunable value, read
// from the user's copy of config.json (made from the shipped default on the
// first start) and written back whenever a value changes.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/json.h"
#include "shell/singleton.h"

namespace kelvarium {

// A top-level key or a path of keys, outermost first.
class ConfigKey {
  public:
    ConfigKey(const char* key) : keys_{key} {}
    ConfigKey(std::string key) : keys_{std::move(key)} {}
    ConfigKey(std::initializer_list<std::string> keys) : keys_(keys) {}
    const std::vector<std::string>& keys() const { return keys_; }

  private:
    std::vector<std::string> keys_;
};

// Refusal of `set` for a key the store does not hold.
class ConfigKeyError : public std::out_of_range {
  public:
    ConfigKeyError() : std::out_of_range("key not in config keys") {}
};

class ConfigLoader : public Singleton<ConfigLoader> {
  public:
    // The value under a top-level key. Throws ConfigKeyError when missing.
    Json& operator[](const std::string& key);
    const Json& loader() const { return loader_; }

    // The value at `key`, storing `fallback` there (and writing the file)
    // when it is absent; objects are made along a path as needed.
    Json& ensure(const ConfigKey& key, Json fallback);
    // Replaces an existing value and writes the file; refuses a missing key
    // or path with ConfigKeyError and then changes nothing.
    void set(const ConfigKey& key, Json value);
    // Reads the file again and merges its top-level members into the map.
    void update();

    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& default_path() const { return default_path_; }
    bool read_only() const { return path_ == default_path_; }

  private:
    friend class Singleton<ConfigLoader>;
    ConfigLoader();

    bool provide_user_file(const std::filesystem::path& user_path);
    void write();

    Json loader_ = Json::object();
    std::filesystem::path default_path_;
    std::filesystem::path path_;
};

}  // namespace kelvarium
