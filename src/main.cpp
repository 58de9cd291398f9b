// Kelvarium: builds the application and runs its frame loop. A failure that
// stops the program (a broken configuration or language file, no window
// system) is reported in a message box where a display exists and on
// standard error, and the program ends with status 1.
#include <exception>

#include "app/app.h"
#include "shell/report.h"

int main(int, char**) {
    try {
        kelvarium::App app;
        return app.run();
    } catch (const std::exception& e) {
        kelvarium::report_problem(e.what());
        return 1;
    }
}
