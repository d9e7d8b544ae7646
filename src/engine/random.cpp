/*
 * Gives numbers that repeat exactly for a given seed, and a seed from the operating system. The
 * other draws are all derived from next(), which moves the single state on, so one draw more or
 * less changes the results after it.
 */
#include "engine/random.h"

#include <chrono>
#include <fstream>

namespace engine {

void Random::reseed(uint64_t seed) {
    seed_ = seed;
    state_ = seed;
}

// splitmix64: every seed, zero included, gives a full-period sequence.
uint64_t Random::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 53 bits are as many as a double holds exactly, so the fraction stays below 1.
double Random::real(double n) { return static_cast<double>(next() >> 11) * 0x1.0p-53 * n; }

double Random::range(double a, double b) { return a + real(b - a); }

int Random::integer(int n) {
    // Returns without a draw, so the state does not move.
    if (n <= 0) return 0;
    // The sum is made in 64 bits, where the largest int plus one still fits. For n = 5 the
    // remainder by 6 gives 0 to 5.
    return static_cast<int>(next() % (static_cast<uint64_t>(n) + 1));
}

int Random::integer_range(int a, int b) {
    if (b < a) return a;
    return a + integer(b - a);
}

uint64_t os_random_seed() {
    uint64_t seed = 0;
    std::ifstream in("/dev/urandom", std::ios::binary);
    if (in.read(reinterpret_cast<char*>(&seed), sizeof seed)) return seed;
    return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace engine
