#include "shell/frame_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

namespace kelvarium {

ClockSource ClockSource::system() {
    return {[] { return SDL_GetPerformanceCounter(); }, SDL_GetPerformanceFrequency(),
            [](double seconds) {
                std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            }};
}

FrameClock::FrameClock(ClockSource source)
    : source_(std::move(source)), last_tick_(source_.counter()), deadline_(last_tick_) {}

double FrameClock::tick(double fps) {
    Uint64 now = source_.counter();
    if (std::isfinite(fps) && fps > 0.0) {
        const Uint64 period = std::max<Uint64>(1, Uint64(double(source_.frequency) / fps));
        deadline_ += period;
        // Behind by more than a frame (a slow frame, a pause of the window):
        // start afresh instead of running the missed frames back to back.
        if (now > deadline_ + period)
            deadline_ = now;
        while (now < deadline_) {
            source_.sleep(double(deadline_ - now) / double(source_.frequency));
            now = source_.counter();
        }
    } else {
        deadline_ = now;
    }
    const double elapsed = double(now - last_tick_) / double(source_.frequency);
    last_tick_ = now;
    return elapsed;
}

}  // namespace kelvarium
