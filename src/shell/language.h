// The language table: the texts of the current interface language, read from
// the language file that the configuration names for it. One shared table
// lives for the whole run; a language switch reloads it in place, so every
// holder sees the new texts at once. Loading merges into what is already
// there, so a key that the new file lacks keeps its earlier text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/json.h"
#include "shell/singleton.h"

namespace kelvarium {

// A lookup of a key that the current language file does not have. Screens
// with a fallback text catch it; for a required key it ends the start-up
// with a message that names the file and the key.
class LanguageKeyError : public DataFileError {
  public:
    LanguageKeyError(const std::filesystem::path& file, const std::string& key);
    const std::string& key() const { return key_; }

  private:
    std::string key_;
};

class Language : public Singleton<Language> {
  public:
    // The stored value of `key`; throws LanguageKeyError when it is missing.
    const Json& operator[](const std::string& key) const;
    // The value as text: strings as they are, other values in their JSON
    // form. Throws LanguageKeyError when the key is missing.
    std::string text(const std::string& key) const;
    // The value of `key`, or `fallback` when it is missing.
    Json get(const std::string& key, const Json& fallback) const;
    // Like text(), with `fallback` for a missing key.
    std::string text_or(const std::string& key, const std::string& fallback) const;
    bool contains(const std::string& key) const;
    // Every key in file order; keys added by a later merge come after.
    std::vector<std::string> keys() const;
    const Json& loader() const { return loader_; }

    // The current language code ("rus", "eng", ...) and its file.
    const std::string& lang() const { return lang_; }
    const std::filesystem::path& lang_path() const { return lang_path_; }

    // Reads lang_path() and merges its members into the table.
    void update();
    // Takes the language code and its file anew from the configuration, then
    // update(). Throws DataFileError when the code has no file or the file
    // cannot be read or is not a JSON object; the table is unchanged then.
    void reload();

    // Whether the language `code` could be switched to: its file, as the
    // configuration names it, reads as a JSON object and holds every text
    // the screens cannot do without. Throws DataFileError naming the file
    // (or the configuration) and the problem; changes nothing.
    static void check_usable(const std::string& code);

  private:
    friend class Singleton<Language>;
    Language();
    void merge(const Json& file);

    std::string lang_;
    std::filesystem::path lang_path_;
    Json loader_ = Json::object();
};

}  // namespace kelvarium
