// The application's services to the screens beyond the window: the language
// switch and the record of finished tours.
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/json.h"
#include "shell/config.h"
#include "shell/language.h"
#include "shell/onboarding_state.h"
#include "shell/report.h"
#include "ui/ui_base.h"

namespace kelvarium {

void App::set_language(const std::string& language_code) {
    const Json& files = (*config_)["language_files"];
    if (!files.is_object() || !files.contains(language_code))
        throw std::invalid_argument("Unknown language code: '" + language_code + "'");
    if ((*config_)["language"] == language_code)
        return;
    // The choice is stored only for a language that can be shown: a stored
    // language whose file is missing or broken would stop every later start.
    try {
        Language::check_usable(language_code);
    } catch (const DataFileError& e) {
        report_problem(std::string("The language cannot be switched. ") + e.what(), window_);
        return;
    }
    config_->set("language", language_code);
    request_redraw();
    Language::instance().reload();
    for (ResponsiveScreen* s : screens())
        s->on_language_change();
    // The unchanged size still lays every screen out again: screens without a
    // language hook pick up the new texts there.
    for (ResponsiveScreen* s : screens())
        s->on_window_resize(window_size);
}

void App::toggle_language() {
    std::vector<std::string> codes;
    for (const auto& item : (*config_)["language_files"].items())
        codes.push_back(item.key());
    if (codes.size() < 2)
        return;
    const Json& current = (*config_)["language"];
    std::size_t next = 0;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (current == codes[i])
            next = (i + 1) % codes.size();
    }
    set_language(codes[next]);
}

void App::mark_onboarding_done(std::string_view key) {
    if (key != "menu_done" && key != "demo_done")
        return;
    if (!onboarding_state_->mark_done(key))
        return;
    (key == "menu_done" ? onboarding_menu_done : onboarding_demo_done) = true;
}

}  // namespace kelvarium
