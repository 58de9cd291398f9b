// The start-up check of the configuration over arbitrary user files: it either
// accepts the file or refuses it with a message naming the file; nothing else
// escapes it.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "platform/json.h"
#include "shell/app_config.h"
#include "shell/config.h"
#include "shell/paths.h"

using namespace kelvarium;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::scratch();
    const std::filesystem::path file = user_config_path();
    std::filesystem::create_directories(file.parent_path());
    fuzz::put_file(file, data, size);
    ConfigLoader::reset_instance();
    try {
        validate_app_config(ConfigLoader::instance());
    } catch (const DataFileError& e) {
        if (e.file().empty() || std::string(e.what()).find(e.file().string()) != 0)
            fuzz::fail("the message does not start with the file: " + std::string(e.what()));
    }
    return 0;
}
