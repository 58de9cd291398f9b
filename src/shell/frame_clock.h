// The frame clock: holds the frame loop to a rate. Frames are paced against
// deadlines on a high-resolution counter, one period apart, so that the
// coarseness of a sleep shortens the next frame instead of adding up, and the
// mean rate is the one asked for. The clock sleeps; it never spins.
#pragma once

#include <SDL.h>

#include <functional>

namespace kelvarium {

// Where the clock reads the time and how it sleeps. The program uses SDL's
// performance counter and the system's sleep; tests give a simulated time.
struct ClockSource {
    std::function<Uint64()> counter;
    Uint64 frequency = 1;
    // Sleeps for about `seconds`; may wake early or late.
    std::function<void(double seconds)> sleep;

    static ClockSource system();
};

class FrameClock {
  public:
    explicit FrameClock(ClockSource source = ClockSource::system());

    // Waits until the deadline of the next frame at `fps` frames per second
    // and returns the seconds since the previous tick. A frame that ran more
    // than one period late restarts the pacing from now rather than hurrying
    // the following frames. A non-positive or non-finite rate does not wait.
    double tick(double fps);

  private:
    ClockSource source_;
    Uint64 last_tick_;
    Uint64 deadline_;
};

}  // namespace kelvarium
