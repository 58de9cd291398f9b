// The page around the program when it runs in a browser (built with emscripten): the storage
// that keeps the user's configuration folder across visits, downloads in place of a documents
// folder, the canvas's size in device pixels, and what the page shows beside or after the
// program. The page's own script (packaging/web/page.js) does the browser's half of each. Only
// the browser build has these; the desktop programs never include this header.
#pragma once

#ifdef __EMSCRIPTEN__

#include <filesystem>
#include <string>

#include "platform/geometry.h"

namespace kelvarium::browser {

// Copies the configuration folder into the browser's storage (IndexedDB). Called after every
// file the program writes; copies run one at a time, and a write during a copy is taken by
// the copy that follows it.
void keep_user_files();
// True when the browser refused its storage (a private window, say): the program runs on,
// and what it writes lasts until the tab is closed.
bool storage_refused();
// Hands `file` to the browser as a download under its own name. False without a page (the
// tests under Node.js): the file stays where it was written.
bool offer_download(const std::filesystem::path& file);
// The canvas's size in device pixels: its size on the page times the device-pixel ratio, so
// that every pixel the program draws is one of the screen's.
Size canvas_size();
// A line of text shown above the program until the user closes it.
void show_notice(const std::string& text);
// Replaces the program by a page with `message` and a button `button` that starts it again.
void show_ended_page(const std::string& message, const std::string& button);

}  // namespace kelvarium::browser

#endif
