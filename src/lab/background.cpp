#include "lab/background.h"

#include <chrono>
#include <csignal>
#include <exception>
#include <thread>
#include <vector>

namespace kelvarium::lab {

namespace {

std::atomic<bool> interrupt_flag{false};

extern "C" void on_interrupt(int) {
    interrupt_flag.store(true);
    // A second Ctrl-C ends the program at once.
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace

const std::atomic<bool>& interrupted() {
    return interrupt_flag;
}

void watch_interrupts() {
    std::signal(SIGINT, on_interrupt);
}

bool run_in_background(const ExperimentSettings& settings, ExperimentResult& result,
                       Progress& progress) {
    bool done = false;
    std::atomic<bool> finished{false};
    std::vector<double> simulated{0.0};
    std::atomic<double> now{0.0};
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            done =
                run_experiment(settings, result, &interrupt_flag, [&](double t) { now.store(t); });
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
    });
    while (!finished.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        simulated[0] = now.load();
        progress.update(simulated);
    }
    worker.join();
    progress.finish();
    if (failure)
        std::rethrow_exception(failure);
    return done;
}

}  // namespace kelvarium::lab
