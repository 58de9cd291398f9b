// Kelvarium: builds the application and runs its frame loop. A failure that
// stops the program (a broken configuration or language file, no window
// system) is reported in a message box where a display exists and on
// standard error, and the program ends with status 1.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "shell/app.h"

namespace {

void report_fatal(const std::string& message) {
    std::cerr << "Kelvarium: " << message << std::endl;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool headless =
        driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
    if (!headless) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Kelvarium", message.c_str(), nullptr);
    }
}

}  // namespace

int main(int, char**) {
    try {
        kelvarium::App app;
        return app.run();
    } catch (const std::exception& e) {
        report_fatal(e.what());
        return 1;
    }
}
