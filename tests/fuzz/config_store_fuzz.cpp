// The configuration store over arbitrary user files: loading either succeeds or
// fails with a message naming the file, and whatever it loads it writes back in
// a form that reads back as the same map.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/json.h"
#include "shell/config.h"
#include "shell/paths.h"

using namespace kelvarium;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::scratch();
    const std::filesystem::path file = user_config_path();
    std::filesystem::create_directories(file.parent_path());
    fuzz::put_file(file, data, size);
    ConfigLoader::reset_instance();
    ConfigLoader* config = nullptr;
    try {
        config = &ConfigLoader::instance();
    } catch (const DataFileError& e) {
        if (e.file() != file)
            fuzz::fail("the message names another file: " + std::string(e.what()));
        return 0;
    }
    // A path through whatever the file holds, then a value that may or may not exist.
    config->ensure({"flux_graph", "grid_lines"}, 5);
    try {
        config->set("language", "eng");
    } catch (const ConfigKeyError&) {
    }
    if (read_json_object_file(file) != config->loader())
        fuzz::fail("the written file does not read back as the stored map");
    return 0;
}
