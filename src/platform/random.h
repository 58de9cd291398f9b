// The program's random generator, seeded from system entropy at first use.
// Each thread has its own, so gases stepped on several threads at once draw
// independent, reproducible sequences; the program's window thread only ever
// sees its own. Tests re-seed it so that every assertion rests on a known sequence.
#pragma once

#include <cstdint>
#include <random>

namespace kelvarium {

class Random {
  public:
    // This thread's generator.
    static Random& shared();

    void seed(std::uint64_t value) { engine_.seed(value); }
    void seed_from_entropy();

    // Uniform on [low, high).
    double uniform(double low = 0.0, double high = 1.0);
    double normal(double mean = 0.0, double stddev = 1.0);
    // Uniform integer on [low, high].
    int integer(int low, int high);

    std::mt19937_64& engine() { return engine_; }

  private:
    Random();
    std::mt19937_64 engine_;
};

}  // namespace kelvarium
