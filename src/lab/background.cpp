#include "lab/background.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <pthread.h>
#endif

#include "lab/options.h"

namespace kelvarium::lab {

namespace {

std::atomic<bool> interrupt_flag{false};

std::mutex last_words_mutex;
std::function<void()> last_words_now;

[[noreturn]] void stop_at_once() {
    {
        std::lock_guard lock(last_words_mutex);
        if (last_words_now) {
            try {
                last_words_now();
            } catch (...) {
                // The program ends either way.
            }
        }
    }
    std::fflush(stderr);
    std::_Exit(EXIT_INTERRUPTED);
}

#ifdef _WIN32
// The C runtime runs the handler on a thread of its own, so it may do what a thread does.
extern "C" void on_interrupt(int) {
    if (interrupt_flag.exchange(true))
        stop_at_once();
    std::signal(SIGINT, on_interrupt);
}
#endif

}  // namespace

const std::atomic<bool>& interrupted() {
    return interrupt_flag;
}

void set_last_words(std::function<void()> last_words) {
    std::lock_guard lock(last_words_mutex);
    last_words_now = std::move(last_words);
}

void watch_interrupts() {
#ifdef _WIN32
    std::signal(SIGINT, on_interrupt);
#else
    // Ctrl-C is taken by a thread of its own rather than a handler, so that the second one can
    // still write the record before the program ends: every thread started later keeps the
    // signal blocked, and this one waits for it.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                continue;
            if (interrupt_flag.exchange(true))
                stop_at_once();
        }
    }).detach();
#endif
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
