/*
 * Gives each thread one generator, built when that thread first calls shared() and seeded from
 * four std::random_device draws mixed through seed_seq; each draw builds a standard distribution
 * over that shared engine.
 */
#include "platform/random.h"

namespace kelvarium {

Random& Random::shared() {
    thread_local Random instance;
    return instance;
}

Random::Random() {
    seed_from_entropy();
}

void Random::seed_from_entropy() {
    std::random_device device;
    std::seed_seq seq{device(), device(), device(), device()};
    engine_.seed(seq);
}

double Random::uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(engine_);
}

double Random::normal(double mean, double stddev) {
    return std::normal_distribution<double>(mean, stddev)(engine_);
}

int Random::integer(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(engine_);
}

}  // namespace kelvarium
