#include "platform/browser.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

namespace kelvarium::browser {

// Each call hands over to the page's script, which is loaded before the program starts. The
// tests run under Node.js without the page: there the storage is a plain folder.

void keep_user_files() {
    EM_ASM(if (Module.kelvarium) Module.kelvarium.keepUserFiles());
}

bool storage_refused() {
    return EM_ASM_INT(return Module.kelvarium && Module.kelvarium.storageRefused() ? 1 : 0) != 0;
}

bool offer_download(const std::filesystem::path& file) {
    return EM_ASM_INT(
               {
                   if (!Module.kelvarium)
                       return 0;
                   Module.kelvarium.download(UTF8ToString($0));
                   return 1;
               },
               file.string().c_str()) != 0;
}

Size canvas_size() {
    double width = 0.0;
    double height = 0.0;
    emscripten_get_element_css_size("#canvas", &width, &height);
    const double ratio = emscripten_get_device_pixel_ratio();
    return {int(std::lround(width * ratio)), int(std::lround(height * ratio))};
}

void show_notice(const std::string& text) {
    EM_ASM(if (Module.kelvarium) Module.kelvarium.notice(UTF8ToString($0)), text.c_str());
}

void show_ended_page(const std::string& message, const std::string& button) {
    EM_ASM(if (Module.kelvarium) Module.kelvarium.ended(UTF8ToString($0), UTF8ToString($1)),
           message.c_str(), button.c_str());
}

}  // namespace kelvarium::browser

#endif
