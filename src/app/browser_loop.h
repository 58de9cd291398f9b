// The program in a browser: the application runs one frame per animation frame of the page
// (the browser's loop, not ours, so that nothing blocks the page), on a canvas that follows the
// browser window in device pixels. When the program ends, the page says so in the current
// language and offers to start again.
#pragma once

#ifdef __EMSCRIPTEN__

namespace kelvarium {

// Builds the application and hands its frames to the browser; returns at once, and the
// frames run after it. Throws what building the application throws.
void run_in_browser();

}  // namespace kelvarium

#endif
