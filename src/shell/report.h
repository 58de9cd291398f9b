// Telling the user about a problem with a file: one line on standard error,
// and a message box where a display exists. Used for what stops the start-up
// and for what the program refuses while it keeps running.
#pragma once

#include <SDL.h>

#include <string>

namespace kelvarium {

// Writes "Kelvarium: <message>" to standard error and shows the message in a
// box over `parent` (or on its own) unless the video driver has no display.
// Returns once the user has closed the box.
void report_problem(const std::string& message, SDL_Window* parent = nullptr);

}  // namespace kelvarium
