// Cost of one time step of the gas, the work the view repeats up to six times per frame, with
// either integrator (the exact one with its mix of events per step), the exact gas's collisions
// per second of CPU, and the fixed step's pair detection alone, by grid and by testing every pair.
#include <benchmark/benchmark.h>

#include "platform/random.h"
#include "simulation/simulation.h"

namespace {

using kelvarium::Random;
using kelvarium::Simulation;

// The demo's proportions: a box about 3.2 wide, particles of radius 0.01 and mass 2e-05, a hot
// left wall and a cold right one; the gas runs a while first so that it is in its working state,
// denser near the cold wall.
Simulation working_gas(int count,
                       kelvarium::Integrator integrator = kelvarium::Integrator::fixed_step) {
    Random::shared().seed(1);
    kelvarium::HeatFluxConfig flux;
    flux.average_window = 0.05;
    Simulation gas({.R = 0.01, .particles_cnt = count, .T = 500.0, .m = 2e-05}, {2000.0, 100.0},
                   flux, integrator);
    gas.set_box_width(3.2);
    for (int step = 0; step < 2000; ++step)
        gas.next();
    return gas;
}

void BM_Next(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Simulation gas = working_gas(count);
    for (auto _ : state) {
        benchmark::DoNotOptimize(gas.next().work);
    }
    state.SetComplexityN(count);
}

// What the event-driven steps met, per step: collisions, wall hits and cell exits.
void count_event_mix(benchmark::State& state, const kelvarium::EventCounts& before,
                     const kelvarium::EventCounts& after) {
    const auto per_step = [&](long long a, long long b) {
        return benchmark::Counter(static_cast<double>(b - a), benchmark::Counter::kAvgIterations);
    };
    state.counters["collisions"] = per_step(before.collisions, after.collisions);
    state.counters["wall_hits"] = per_step(before.wall_hits, after.wall_hits);
    state.counters["cell_exits"] = per_step(before.cell_exits, after.cell_exits);
}

// The same step with every contact met at its exact time.
void BM_NextEventDriven(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Simulation gas = working_gas(count, kelvarium::Integrator::event_driven);
    const kelvarium::EventCounts before = gas.event_counts();
    for (auto _ : state) {
        benchmark::DoNotOptimize(gas.next().work);
    }
    count_event_mix(state, before, gas.event_counts());
    state.SetComplexityN(count);
}

// Collisions per second of CPU time of the exact gas at the lab's default density (200 disks of
// radius 0.013 per unit of area, both walls at 500 K, the base step): N disks in a box N/200 wide.
void BM_EventDrivenCollisionsPerSecond(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Random::shared().seed(1);
    Simulation gas({.R = 0.013, .particles_cnt = count, .T = 500.0, .m = 2e-05}, {500.0, 500.0}, {},
                   kelvarium::Integrator::event_driven);
    gas.set_box_width(count / 200.0);
    for (int step = 0; step < 500; ++step)
        gas.next();
    const kelvarium::EventCounts before = gas.event_counts();
    for (auto _ : state) {
        benchmark::DoNotOptimize(gas.next().work);
    }
    const kelvarium::EventCounts after = gas.event_counts();
    state.counters["collisions_per_second"] = benchmark::Counter(
        static_cast<double>(after.collisions - before.collisions), benchmark::Counter::kIsRate);
    count_event_mix(state, before, after);
}

void BM_DetectWithGrid(benchmark::State& state) {
    const Simulation gas = working_gas(static_cast<int>(state.range(0)));
    kelvarium::CollisionGrid grid;
    kelvarium::PairList pairs;
    for (auto _ : state) {
        grid.find_colliding_pairs(gas.r(), gas.R(), pairs);
        benchmark::DoNotOptimize(pairs.first.data());
    }
}

// The grid's yardstick: the same pairs by testing every one of them.
void BM_DetectAllPairs(benchmark::State& state) {
    const Simulation gas = working_gas(static_cast<int>(state.range(0)));
    const kelvarium::ParticleRows& r = gas.r();
    const int n = static_cast<int>(r.size());
    const double limit2 = kelvarium::contact_distance2(gas.R());
    kelvarium::PairList pairs;
    for (auto _ : state) {
        pairs.clear();
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n; ++j) {
                if (kelvarium::pair_distance2(r, i, j) < limit2) {
                    pairs.first.push_back(i);
                    pairs.second.push_back(j);
                }
            }
        }
        benchmark::DoNotOptimize(pairs.first.data());
    }
}

BENCHMARK(BM_Next)
    ->Arg(100)
    ->Arg(300)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_NextEventDriven)
    ->Arg(100)
    ->Arg(300)
    ->Arg(500)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(BM_EventDrivenCollisionsPerSecond)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetectWithGrid)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetectAllPairs)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
