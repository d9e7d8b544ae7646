#pragma once
// A generator for what must not be foreseen (packet and player hashes): ChaCha20 keyed from the
// operating system's generator. Seeing any number of its outputs tells nothing of the next ones, which
// the game's small reproducible generator (engine/random.h) cannot promise.
#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

class SecureRandom {
public:
    // Keyed from the operating system.
    SecureRandom();
    // A fixed key, block counter (words 12 and 13) and stream (14 and 15): for checking the cipher.
    SecureRandom(const std::array<std::uint32_t, 8>& key,
                 const std::array<std::uint32_t, 4>& counter_and_stream);
    // Takes a fresh key from the operating system and starts a new stream.
    void rekey();
    std::uint32_t next_u32();
    // Uniform in [0, n), without the bias of a plain remainder; 0 when n is 0.
    std::uint32_t below(std::uint32_t n);

private:
    void refill();

    std::array<std::uint32_t, 16> state_{};
    std::array<std::uint32_t, 16> block_{};
    std::size_t used_ = 16;
};

// Fills the bytes from the operating system's generator; false when it cannot be had.
bool os_random_bytes(void* out, std::size_t n);

}  // namespace engine
