/*
 * Gives each application test a fresh configuration folder, the dummy SDL video driver and no
 * leftover shared config or language instance. Tests may swap in an edited copy of the resources,
 * then build the App, queue synthetic key and mouse events and step it one frame at a time.
 */
#include "support/app_fixture.h"

#include "shell/language.h"

namespace kelvarium::testing {

namespace fs = std::filesystem;

void reset_shared_state() {
    ConfigLoader::reset_instance();
    Language::reset_instance();
}

void AppTest::SetUp() {
    config_home = std::make_unique<TempDir>("config");
    setenv("XDG_CONFIG_HOME", config_home->path().c_str(), 1);
#ifdef _WIN32
    setenv("APPDATA", config_home->path().c_str(), 1);  // the configuration folder on Windows
#endif
    // Clears any resource root an earlier test set through use_resource_copy, so the shipped
    // resources apply again.
    override_resource_root(std::nullopt);
    reset_shared_state();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
}

void AppTest::TearDown() {
    app.reset();
    reset_shared_state();
    override_resource_root(std::nullopt);
}

App& AppTest::make_app(Size size) {
    app = std::make_unique<App>(AppOptions{.window_size = size});
    return *app;
}

fs::path AppTest::use_resource_copy(const std::function<void(Json&)>& edit) {
    // Assigning a new TempDir here drops the folder from any earlier call in the same test.
    resources = std::make_unique<TempDir>("resources");
    const fs::path shipped = executable_directory() / "resources";
    fs::copy(shipped, resources->path(), fs::copy_options::recursive);
    if (edit) {
        const fs::path file = resources->path() / "config.json";
        Json config = read_json_file(file);
        edit(config);
        write_file_atomic(file, dump_pretty(config));
    }
    // The root is switched only after the copy and edit are finished.
    override_resource_root(resources->path());
    return resources->path();
}

bool AppTest::frame() {
    // Tests also change screens' fields directly, which no input announces.
    app->request_redraw();
    return app->run_frame();
}

void AppTest::push_key(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    // Events are only queued here; they take effect on the next frame().
    SDL_PushEvent(&event);
}

void AppTest::push_click(int x, int y, int button) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = Uint8(button);
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

}  // namespace kelvarium::testing
