// Opening a long theory document, headless at 1920 × 1080: from the switch to the theory screen
// to its first frame with the first page shown, for documents of 2 000 and 20 000 pages (made
// here, of pages of seven different sizes). The two times compare how the cost of opening grows
// with the length of the document.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "platform/files.h"
#include "platform/json.h"
#include "scratch_config_home.h"
#include "screens/menu_screen.h"
#include "screens/theory_screen.h"
#include "shell/config.h"
#include "shell/language.h"
#include "shell/paths.h"
#include "support/pdf_writer.h"

namespace kelvarium {
namespace {

namespace fs = std::filesystem;

constexpr Size WINDOW{1920, 1080};

// A copy of the shipped resources whose English theory is a document of `pages` pages.
class LongTheory {
  public:
    explicit LongTheory(int pages) : home_("theory-bench") {
        root_ = fs::temp_directory_path() / ("kelvarium-theory-bench-" + std::to_string(pages));
        fs::remove_all(root_);
        fs::copy(executable_directory() / "resources", root_, fs::copy_options::recursive);
        Json config = read_json_object_file(root_ / "config.json");
        config["language"] = "eng";
        write_file_atomic(root_ / "config.json", dump_pretty(config));
        write_file_atomic(root_ / "_internal/theory/theory_en.pdf",
                          testing::many_pages_pdf(pages, [](int i) {
                              return Size{595 - i % 7 * 20, 842};
                          }));
        override_resource_root(root_);
    }
    ~LongTheory() {
        override_resource_root(std::nullopt);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    LongTheory(const LongTheory&) = delete;
    LongTheory& operator=(const LongTheory&) = delete;

  private:
    ScratchConfigHome home_;
    fs::path root_;
};

std::unique_ptr<App> start_app() {
    ConfigLoader::reset_instance();
    Language::reset_instance();
    auto app = std::make_unique<App>(AppOptions{.window_size = WINDOW});
    app->onboarding_menu_done = true;
    return app;
}

void BM_OpenLongTheoryFirstFrame1920x1080(benchmark::State& state) {
    const int pages = int(state.range(0));
    LongTheory theory(pages);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    for (auto _ : state) {
        state.PauseTiming();
        auto app = start_app();
        app->run_frame();
        state.ResumeTiming();
        app->active_screen = app->theory_screen.get();
        app->run_frame();
        state.PauseTiming();
        const TheoryScreen& screen = *app->theory_screen;
        const bool shown = int(screen.page_sizes.size()) == pages && screen.page_image_bytes() > 0;
        app.reset();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the theory screen does not show the long document");
            break;
        }
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OpenLongTheoryFirstFrame1920x1080)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kelvarium
