#include "shell/report.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace kelvarium {

namespace {

// The dummy and offscreen drivers draw into memory only; a message box there
// would have no one to read it.
bool has_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver)
        return true;
    const std::string_view name(driver);
    return name != "dummy" && name != "offscreen";
}

}  // namespace

void report_problem(const std::string& message, SDL_Window* parent) {
    std::cerr << "Kelvarium: " << message << std::endl;
    if (has_display())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kelvarium", message.c_str(), parent);
}

}  // namespace kelvarium
