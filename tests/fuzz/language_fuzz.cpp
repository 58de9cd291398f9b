// The language table over arbitrary language files: loading either succeeds or
// fails with a message naming the file, and every key it then holds can be
// looked up as text.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/json.h"
#include "shell/config.h"
#include "shell/language.h"
#include "shell/paths.h"

using namespace kelvarium;

namespace {

// A configuration whose only language is the fuzzed file, named by its absolute path.
std::filesystem::path prepare() {
    const std::filesystem::path language = fuzz::scratch() / "language.json";
    const std::filesystem::path config = user_config_path();
    std::filesystem::create_directories(config.parent_path());
    Json settings = read_json_object_file(resource_file("config.json"));
    settings["language"] = "eng";
    settings["language_files"] = Json::object({{"eng", language.string()}});
    fuzz::put_file(config, dump_pretty(settings));
    ConfigLoader::reset_instance();
    ConfigLoader::instance();
    return language;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = prepare();
    fuzz::put_file(file, data, size);
    Language::reset_instance();
    Language* table = nullptr;
    try {
        table = &Language::instance();
    } catch (const DataFileError& e) {
        if (e.file() != file)
            fuzz::fail("the message names another file: " + std::string(e.what()));
        return 0;
    }
    std::size_t total = 0;
    for (const std::string& key : table->keys())
        total += table->text(key).size() + table->text_or(key, "").size();
    try {
        table->text("a key no language file has");
        fuzz::fail("a missing key was found");
    } catch (const LanguageKeyError& e) {
        if (e.file() != file)
            fuzz::fail("the missing key names another file");
    }
    // Merging the same file again changes nothing.
    const Json before = table->loader();
    table->update();
    if (table->loader() != before)
        fuzz::fail("merging the same file again changed the table");
    return total == std::size_t(-1);
}
