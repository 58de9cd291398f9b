// Kelvarium: builds the application and runs its frame loop. A failure that
// stops the program (a broken configuration or language file, no window
// system) is reported in a message box where a display exists and on
// standard error, and the program ends with status 1. In a browser the
// browser runs the frames, after main has returned.
#include <exception>

#include "app/app.h"
#include "app/browser_loop.h"
#include "shell/report.h"

int main(int, char**) {
    try {
#ifdef __EMSCRIPTEN__
        kelvarium::run_in_browser();
        return 0;
#else
        kelvarium::App app;
        return app.run();
#endif
    } catch (const std::exception& e) {
        kelvarium::report_problem(e.what());
        return 1;
    }
}
