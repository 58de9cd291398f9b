// The lab's thread control: the flag that Ctrl-C raises, and one experiment run on a thread of
// its own while the calling thread keeps the progress report going. A sweep's points have their
// own pool (run_points in sweep.h); both watch the same flag.
#pragma once

#include <atomic>

#include "lab/experiment.h"
#include "lab/progress.h"

namespace kelvarium::lab {

// Raised by the first Ctrl-C once watch_interrupts has run; a second Ctrl-C ends the program at
// once.
const std::atomic<bool>& interrupted();
void watch_interrupts();

// Runs the experiment on a thread of its own, updating `progress` a few times a second, and
// returns once that thread has ended: false when Ctrl-C stopped it. What the experiment throws
// is thrown again here.
bool run_in_background(const ExperimentSettings& settings, ExperimentResult& result,
                       Progress& progress);

}  // namespace kelvarium::lab
