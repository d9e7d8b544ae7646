#pragma once
#include <cstdint>

namespace engine {

// The game's shared generator: small, fast and reproducible from its seed (replays and tests fix it).
class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t seed() const { return seed_; }
    uint64_t next();
    double real(double n);             // uniform in [0, n)
    double range(double a, double b);  // uniform in [a, b)
    int integer(int n);                // uniform whole number in [0, n]
    int integer_range(int a, int b);   // uniform whole number in [a, b]

private:
    uint64_t seed_ = 1;
    uint64_t state_ = 0;
};

// Seed from the operating system, for what must not be guessed (packet hashes).
uint64_t os_random_seed();

}  // namespace engine
