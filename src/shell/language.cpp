/*
 * Builds the table of interface texts from the configuration. "language" gives a code,
 * "language_files" maps that code to a file under the resource root, and the members of that
 * file's JSON object are merged into loader_. reload() resolves and reads the file before it
 * touches any field. check_usable() runs the same resolution for another code and checks its
 * required texts without loading anything. The lookups either throw LanguageKeyError for a missing
 * key or return a fallback.
 */
#include "shell/language.h"

#include "shell/config.h"
#include "shell/paths.h"

namespace kelvarium {

namespace fs = std::filesystem;

namespace {

// Keeps the code and its resolved file together, so that reload() stores both at once.
struct LanguageSource {
    std::string code;
    fs::path file;
};

// Texts that the screens look up without a fallback, besides the labels of
// the configured parameters.
const char* const REQUIRED_TEXTS[] = {
    "university_name",   "faculty_name",      "comp_demo",
    "subject_name",      "project_title",     "btn_demo",
    "btn_tutorial",      "btn_theory",        "btn_authors",
    "btn_exit",          "lecturer",          "supervisor",
    "btn_menu",          "btn_apply",         "slider_T_left",
    "slider_T_right",    "slider_size_scale", "slider_tagged_count",
    "theory_zoom_slider"};

// The error names the configuration file, because the problem lies there and not in a language
// file.
DataFileError config_problem(const std::string& what) {
    return DataFileError(ConfigLoader::instance().path(), what);
}

// The file the configuration names for the language `code`.
LanguageSource source_of(const std::string& code) {
    ConfigLoader& config = ConfigLoader::instance();
    // Reads loader() directly instead of operator[], so a missing key gives a DataFileError with a
    // readable message rather than ConfigKeyError.
    const auto files = config.loader().find("language_files");
    if (files == config.loader().end() || !files->is_object())
        throw config_problem("\"language_files\" must be an object from language code to file");
    const auto entry = files->find(code);
    if (entry == files->end() || !entry->is_string())
        throw config_problem("the language \"" + code + "\" has no file in \"language_files\"");
    // The configured name is relative to the resource root; resource_file also finds a file that
    // packaging wrapped in a folder of its own name.
    return {code, resource_file(entry->get<std::string>())};
}

// The configured language and the file the configuration names for it.
LanguageSource current_source() {
    const Json& loader = ConfigLoader::instance().loader();
    const auto language = loader.find("language");
    if (language == loader.end() || !language->is_string())
        throw config_problem("\"language\" must be a text such as \"eng\"");
    return source_of(language->get<std::string>());
}

// Only filesystem errors are turned into DataFileError here; any other exception from the read
// passes through as it is.
Json read_language_file(const fs::path& file) {
    try {
        return read_json_object_file(file);
    } catch (const fs::filesystem_error&) {
        throw DataFileError(file, "the language file cannot be read");
    }
}

}  // namespace

LanguageKeyError::LanguageKeyError(const fs::path& file, const std::string& key)
    : DataFileError(file, "the key \"" + key + "\" is missing"), key_(key) {}

Language::Language() {
    reload();
}

void Language::reload() {
    // lang_ and lang_path_ are assigned only after both the lookup and the read have succeeded, so
    // a throw here leaves the table as it was.
    LanguageSource source = current_source();
    const Json file = read_language_file(source.file);
    lang_ = std::move(source.code);
    lang_path_ = std::move(source.file);
    merge(file);
}

void Language::check_usable(const std::string& code) {
    const LanguageSource source = source_of(code);
    const Json file = read_language_file(source.file);
    // The required keys are the fixed list plus every string in the configuration's "param_names".
    // Non-string entries are skipped, and a missing or non-array "param_names" adds nothing.
    std::vector<std::string> keys(std::begin(REQUIRED_TEXTS), std::end(REQUIRED_TEXTS));
    const Json& loader = ConfigLoader::instance().loader();
    if (const auto names = loader.find("param_names"); names != loader.end() && names->is_array()) {
        for (const Json& name : *names) {
            if (name.is_string())
                keys.push_back(name.get<std::string>());
        }
    }
    // Only the presence of each key is checked, not its type, and the first missing key is the one
    // reported.
    for (const std::string& key : keys) {
        if (!file.contains(key))
            throw LanguageKeyError(source.file, key);
    }
}

void Language::update() {
    // Uses the stored lang_path_ without consulting the configuration again; a changed "language"
    // takes effect only through reload().
    merge(read_language_file(lang_path_));
}

void Language::merge(const Json& file) {
    // Top-level members overwrite earlier ones and keys absent from the file keep their old
    // values. For example, {"a":"x","b":"y"} merged with {"a":"z"} gives {"a":"z","b":"y"}.
    for (const auto& [key, value] : file.items())
        loader_[key] = value;
}

const Json& Language::operator[](const std::string& key) const {
    const auto it = loader_.find(key);
    if (it == loader_.end())
        throw LanguageKeyError(lang_path_, key);
    return *it;
}

std::string Language::text(const std::string& key) const {
    const Json& value = (*this)[key];
    // A string is returned without quotes; any other value is returned in JSON form, so the number
    // 5 becomes "5".
    return value.is_string() ? value.get<std::string>() : value.dump();
}

Json Language::get(const std::string& key, const Json& fallback) const {
    const auto it = loader_.find(key);
    return it == loader_.end() ? fallback : *it;
}

std::string Language::text_or(const std::string& key, const std::string& fallback) const {
    return contains(key) ? text(key) : fallback;
}

bool Language::contains(const std::string& key) const {
    return loader_.contains(key);
}

std::vector<std::string> Language::keys() const {
    std::vector<std::string> result;
    result.reserve(loader_.size());
    for (const auto& item : loader_.items())
        result.push_back(item.key());
    return result;
}

}  // namespace kelvarium
