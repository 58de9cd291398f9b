// Cost of one time step of the gas, the work the view repeats up to six times per frame, with
// either integrator, and of the fixed step's pair detection alone, by grid and by testing every
// pair.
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

// The same step with every contact met at its exact time.
void BM_NextEventDriven(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Simulation gas = working_gas(count, kelvarium::Integrator::event_driven);
    for (auto _ : state) {
        benchmark::DoNotOptimize(gas.next().work);
    }
    state.SetComplexityN(count);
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
BENCHMARK(BM_DetectWithGrid)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetectAllPairs)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
