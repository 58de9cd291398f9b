// The lab's thread control: the flag that Ctrl-C raises, and one experiment run on a thread of
// its own while the calling thread keeps the progress report going. A sweep's points have their
// own pool (run_points in sweep.h); both watch the same flag.
#pragma once

#include <atomic>
#include <functional>

#include "lab/experiment.h"
#include "lab/progress.h"

namespace kelvarium::lab {

// Raised by the first Ctrl-C once watch_interrupts has run; a second Ctrl-C ends the program at
// once, after the last words below. Call watch_interrupts before any other thread starts.
const std::atomic<bool>& interrupted();
void watch_interrupts();

// What a second Ctrl-C does before the program ends: the command that keeps the output folder's
// record sets it, so that the record says the command was interrupted even then. An empty
// function clears it; the call returns once a running one has finished.
void set_last_words(std::function<void()> last_words);

// Runs the experiment on a thread of its own, updating `progress` a few times a second, and
// returns once that thread has ended: false when Ctrl-C stopped it. What the experiment throws
// is thrown again here.
bool run_in_background(const ExperimentSettings& settings, ExperimentResult& result,
                       Progress& progress);

}  // namespace kelvarium::lab
