/*
 * Both queries ask SDL about display index 0 and turn failures and empty sizes into nullopt;
 * first_monitor_size gives the display bounds, and desktop_size gives the current desktop mode.
 */
#include "platform/monitor.h"

#include <SDL.h>

namespace kelvarium {

std::optional<Size> first_monitor_size() {
    if (SDL_GetNumVideoDisplays() < 1)
        return std::nullopt;
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        return std::nullopt;
    if (bounds.w <= 0 || bounds.h <= 0)
        return std::nullopt;
    return Size{bounds.w, bounds.h};
}

std::optional<Size> desktop_size() {
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return std::nullopt;
    if (mode.w == 0 || mode.h == 0)
        return std::nullopt;
    return Size{mode.w, mode.h};
}

}  // namespace kelvarium
