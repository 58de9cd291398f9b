// Cost of the lab tool's two kinds of work: one long experiment, and a sweep of eight points on
// one thread against two (the speed-up is the ratio of the two medians, taken in the same run).
#include <benchmark/benchmark.h>

#include "lab/experiment.h"
#include "lab/sweep.h"

namespace {

using kelvarium::lab::ExperimentResult;
using kelvarium::lab::ExperimentSettings;

ExperimentSettings demo_gas(int particles, double time) {
    ExperimentSettings s;
    s.T_left = 1500.0;
    s.T_right = 300.0;
    s.particles = particles;
    s.time = time;
    s.warmup = 0.0;
    s.speed = 1.0;
    s.integrator = kelvarium::Integrator::fixed_step;
    return s;
}

// `kelvarium-lab run --particles 500 --time 200 --warmup 0` without the files.
void BM_LabRun500For200(benchmark::State& state) {
    const ExperimentSettings settings = demo_gas(500, 200.0);
    for (auto _ : state) {
        ExperimentResult result;
        benchmark::DoNotOptimize(kelvarium::lab::run_experiment(settings, result));
    }
}

// `kelvarium-lab sweep` of 8 points, 300 particles, 50 time units each, on `-j` threads.
void BM_LabSweep8Points(benchmark::State& state) {
    std::vector<ExperimentSettings> points;
    for (int i = 0; i < 8; ++i) {
        ExperimentSettings s = demo_gas(300, 50.0);
        s.T_left = 500.0 + 200.0 * i;
        s.seed = 1 + i;
        points.push_back(s);
    }
    const int jobs = static_cast<int>(state.range(0));
    const std::atomic<bool> stop{false};
    for (auto _ : state) {
        int finished = 0;
        kelvarium::lab::run_points(
            points, jobs, stop, [&](int, const ExperimentResult&) { ++finished; }, nullptr);
        benchmark::DoNotOptimize(finished);
    }
}

// The same run with the event-driven integrator.
void BM_LabRun500For200EventDriven(benchmark::State& state) {
    ExperimentSettings settings = demo_gas(500, 200.0);
    settings.integrator = kelvarium::Integrator::event_driven;
    for (auto _ : state) {
        ExperimentResult result;
        benchmark::DoNotOptimize(kelvarium::lab::run_experiment(settings, result));
    }
}

// `kelvarium-lab run --particles 10000 --box-width 32 --time 2 --warmup 0` with either
// integrator, without the files: the lab's largest gas.
void BM_LabRun10000For2(benchmark::State& state) {
    ExperimentSettings settings = demo_gas(10000, 2.0);
    settings.box_width = 32.0;
    settings.integrator =
        state.range(0) ? kelvarium::Integrator::event_driven : kelvarium::Integrator::fixed_step;
    for (auto _ : state) {
        ExperimentResult result;
        benchmark::DoNotOptimize(kelvarium::lab::run_experiment(settings, result));
    }
}

BENCHMARK(BM_LabRun500For200)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LabRun500For200EventDriven)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LabRun10000For2)
    ->ArgName("event_driven")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_LabSweep8Points)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
