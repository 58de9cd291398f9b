// "Save data": what the heat panel and the profile show, written for a lab report. Three files,
// named by the date and time, go to the user's documents folder: the heat since the last reset
// as the graph holds it, the profile across the box as last drawn, and a picture of the screen.
// Each is written whole or not at all; a folder that cannot be written is named with the reason.
// In a browser the folder is in the page's memory, and the three files are handed to the
// browser as downloads.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include "platform/browser.h"
#endif
#include "platform/files.h"
#include "platform/image.h"
#include "screens/demo_screen.h"
#include "screens/demo_screen_text.h"
#include "shell/language.h"
#include "shell/paths.h"

namespace kelvarium {

namespace fs = std::filesystem;

namespace {

constexpr Uint64 SAVE_MESSAGE_MS = 12000;

std::string number(double value) {
    if (!std::isfinite(value))
        return "";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

std::string local_stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#if defined(_WIN32)
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d_%H-%M-%S", &parts);
    return buffer;
}

}  // namespace

std::string heat_series_csv(const Demo& demo) {
    const double scale = std::isfinite(demo.flux_display_scale) && demo.flux_display_scale > 0.0
                             ? demo.flux_display_scale
                             : 1.0;
    std::string csv = "time,heat,flux,heat_min,heat_max\n";
    for (const HeatBucket& b : demo.heat_history.buckets()) {
        csv += number(b.last_time) + ',' + number(b.heat * scale) + ',' + number(b.flux * scale) +
               ',' + number(b.heat_min * scale) + ',' + number(b.heat_max * scale) + '\n';
    }
    return csv;
}

std::string profile_csv(const Demo& demo) {
    std::string csv = "x,T,n\n";
    const ProfileOverlay& overlay = demo.profile_overlay();
    if (!overlay.shown || overlay.collecting || overlay.drawn_temperature.empty())
        return csv;
    const MovingProfile& profile = demo.profile();
    const int bins = profile.bins();
    const double width = demo.simulation.get_box_width();
    for (int i = 0; i < bins; ++i) {
        const double T = overlay.drawn_temperature[std::size_t(i)];
        const double n = overlay.drawn_density.size() == std::size_t(bins)
                             ? overlay.drawn_density[std::size_t(i)]
                             : profile.density(i);
        csv += number((i + 0.5) * width / bins) + ',' + number(T) + ',' + number(n) + '\n';
    }
    return csv;
}

void DemoScreen::save_data() {
    if (!demo)
        return;
    const fs::path folder = save_folder.empty() ? user_documents_dir() : save_folder;
    saved_files.clear();
    try {
        // The picture is of the frame on the screen now, before the message covers any of it.
        const std::string picture = Image::from_sdl(screen).png_bytes();
        std::error_code error;
        fs::create_directories(folder, error);
        if (error)
            throw fs::filesystem_error("cannot create the folder", folder, error);
        std::string stem = "kelvarium-" + local_stamp();
        for (int k = 2; fs::exists(folder / (stem + "-heat.csv")); ++k)
            stem = "kelvarium-" + local_stamp() + "-" + std::to_string(k);
        const fs::path heat = folder / (stem + "-heat.csv");
        const fs::path profile = folder / (stem + "-profile.csv");
        const fs::path shot = folder / (stem + "-screen.png");
        write_file_atomic(heat, heat_series_csv(*demo), 0644);
        saved_files.push_back(heat);
        write_file_atomic(profile, profile_csv(*demo), 0644);
        saved_files.push_back(profile);
        write_file_atomic(shot, picture, 0644);
        saved_files.push_back(shot);
        std::string where = path_to_utf8(folder);
#ifdef __EMSCRIPTEN__
        bool downloaded = true;
        for (const fs::path& file : saved_files)
            downloaded = browser::offer_download(file) && downloaded;
        if (downloaded)
            where = lang.text_or("web_downloads", lang.lang() == "rus" ? "загрузки браузера"
                                                                       : "the browser's downloads");
#endif
        save_message_ = replace_all(texts.saved_to, "{path}", where);
        save_message_failed_ = false;
    } catch (const fs::filesystem_error& e) {
        const std::string reason =
            path_to_utf8(e.path1().empty() ? folder : e.path1()) + " (" + e.code().message() + ")";
        save_message_ = replace_all(texts.save_failed, "{reason}", reason);
        save_message_failed_ = true;
    } catch (const std::exception& e) {
        save_message_ = replace_all(texts.save_failed, "{reason}", e.what());
        save_message_failed_ = true;
    }
    save_message_until_ = SDL_GetTicks64() + SAVE_MESSAGE_MS;
}

}  // namespace kelvarium
