/*
 * Keeps the page's one App in a function-local static and hands the browser a frame function that
 * runs the App once per animation frame. Each frame compares the canvas with the last size seen
 * and passes any change on, raised to at least the minimum window. When a frame returns false or
 * throws, end_program stops the loop, destroys the App and shows the ended page. Its texts come
 * from the language files, with English or Russian fallbacks chosen by the current language code.
 */
#include "app/browser_loop.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "app/app.h"
#include "platform/browser.h"
#include "shell/language.h"
#include "shell/report.h"

namespace kelvarium {

namespace {

// The page's one application, and the canvas size it was last given.
struct Page {
    std::unique_ptr<App> app;
    Size canvas;
};

// A function-local static, so the App outlives run_in_browser, which returns at once while the
// frames keep using it.
Page& page() {
    static Page instance;
    return instance;
}

// Each dimension is raised to at least App::MIN_WINDOW on its own; a canvas smaller in only one
// dimension keeps the other as given.
Size fitted(Size canvas) {
    return {std::max(canvas.width, App::MIN_WINDOW.width),
            std::max(canvas.height, App::MIN_WINDOW.height)};
}

bool is_russian() {
    return Language::instance().lang() == "rus";
}

// The key's text from the language file, or the built-in fallback for the current language when
// the file has none.
std::string text(const char* key, const char* english, const char* russian) {
    return Language::instance().text_or(key, is_russian() ? russian : english);
}

void end_program() {
    // The loop is cancelled first, so no later frame reaches the App that is reset below.
    emscripten_cancel_main_loop();
    const std::string message = text("web_ended", "Kelvarium has ended; you may close this tab.",
                                     "Kelvarium завершён; вкладку можно закрыть.");
    const std::string button = text("web_start_again", "Start again", "Запустить снова");
    // Fonts, images and the window go before the page changes.
    page().app.reset();
    browser::show_ended_page(message, button);
}

void frame() {
    Page& p = page();
    try {
        const Size canvas = browser::canvas_size();
        // p.canvas keeps the raw canvas size, not the fitted one, so handle_resize runs only when
        // the browser's canvas really changed.
        if (canvas != p.canvas) {
            p.canvas = canvas;
            p.app->handle_resize(fitted(canvas));
        }
        if (!p.app->run_frame())
            end_program();
    } catch (const std::exception& e) {
        report_problem(e.what());
        end_program();
    }
}

}  // namespace

void run_in_browser() {
    Page& p = page();
    // Recorded before the App is built at this size, so the first frame calls no resize unless the
    // canvas has changed since.
    p.canvas = browser::canvas_size();
    p.app =
        std::make_unique<App>(AppOptions{.window_size = fitted(p.canvas), .paced_by_caller = true});
    if (browser::storage_refused()) {
        browser::show_notice(text("web_storage_refused",
                                  "This browser keeps no data for this page (a private window?): "
                                  "the language and the tours will be forgotten when the tab "
                                  "closes.",
                                  "Браузер не хранит данные этой страницы (приватное окно?): язык "
                                  "и пройденные туры забудутся, когда вкладка закроется."));
    }
    // Zero frames per second: the browser's animation frames set the pace. The call returns
    // at once; main's stack is not kept.
    emscripten_set_main_loop(frame, 0, false);
}

}  // namespace kelvarium

#endif
