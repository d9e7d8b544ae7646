/*
 * Turns a key into a stream of random words, sixteen at a time. refill ciphers state_ into block_
 * and steps the block counter, next_u32 deals the words out by used_, and below redraws until a
 * value can be reduced evenly. rekey must run before the first draw, which both constructors see
 * to.
 */
#include "engine/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

// n must lie in 1 to 31, since 0 would shift right by the full 32 bits, which is undefined.
constexpr std::uint32_t rotl(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void quarter(std::array<std::uint32_t, 16>& x, int a, int b, int c, int d) {
    x[a] += x[b];
    x[d] = rotl(x[d] ^ x[a], 16);
    x[c] += x[d];
    x[b] = rotl(x[b] ^ x[c], 12);
    x[a] += x[b];
    x[d] = rotl(x[d] ^ x[a], 8);
    x[c] += x[d];
    x[b] = rotl(x[b] ^ x[c], 7);
}

}  // namespace

bool os_random_bytes(void* out, std::size_t n) {
    auto* p = static_cast<unsigned char*>(out);
    while (n > 0) {
        // getrandom may give fewer bytes than asked, so the loop moves p on. An interrupted call
        // is retried, and another failure reads just the remainder from the device.
        const ssize_t got = getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            std::ifstream in("/dev/urandom", std::ios::binary);
            return static_cast<bool>(in.read(reinterpret_cast<char*>(p), static_cast<std::streamsize>(n)));
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

SecureRandom::SecureRandom() { rekey(); }

SecureRandom::SecureRandom(const std::array<std::uint32_t, 8>& key,
                           const std::array<std::uint32_t, 4>& counter_and_stream) {
    // rekey lays down the constants and marks the block spent; the given words must come after it,
    // or they would be overwritten.
    rekey();
    for (int i = 0; i < 8; ++i) state_[4 + i] = key[i];
    for (int i = 0; i < 4; ++i) state_[12 + i] = counter_and_stream[i];
}

void SecureRandom::rekey() {
    // "expand 32-byte k", a 256-bit key, a 64-bit block counter and a 64-bit stream number.
    state_[0] = 0x61707865;
    state_[1] = 0x3320646e;
    state_[2] = 0x79622d32;
    state_[3] = 0x6b206574;
    std::array<std::uint32_t, 10> key{};
    if (!os_random_bytes(key.data(), sizeof key)) {
        // No generator to be had at all: the clock is a poor key, but hashes must still be made.
        const auto t =
            static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
        key[0] = static_cast<std::uint32_t>(t);
        key[1] = static_cast<std::uint32_t>(t >> 32);
    }
    for (int i = 0; i < 8; ++i) state_[4 + i] = key[i];
    state_[12] = 0;
    state_[13] = 0;
    state_[14] = key[8];
    state_[15] = key[9];
    std::memset(key.data(), 0, sizeof key);
    used_ = block_.size();
}

void SecureRandom::refill() {
    block_ = state_;
    for (int round = 0; round < 10; ++round) {
        quarter(block_, 0, 4, 8, 12);
        quarter(block_, 1, 5, 9, 13);
        quarter(block_, 2, 6, 10, 14);
        quarter(block_, 3, 7, 11, 15);
        quarter(block_, 0, 5, 10, 15);
        quarter(block_, 1, 6, 11, 12);
        quarter(block_, 2, 7, 8, 13);
        quarter(block_, 3, 4, 9, 14);
    }
    // Without adding the input back, the rounds could be run in reverse from the output to the
    // key.
    for (std::size_t i = 0; i < block_.size(); ++i) block_[i] += state_[i];
    if (++state_[12] == 0) ++state_[13];
    used_ = 0;
}

std::uint32_t SecureRandom::next_u32() {
    if (used_ >= block_.size()) refill();
    return block_[used_++];
}

std::uint32_t SecureRandom::below(std::uint32_t n) {
    if (n == 0) return 0;
    // Draws that fall in the last incomplete run of n are thrown back.
    const std::uint32_t limit = static_cast<std::uint32_t>(-n) % n;
    for (;;) {
        const std::uint32_t v = next_u32();
        // limit is 2^32 mod n: for n = 10 it is 6, so 0 to 5 are redrawn and the 4294967290 values
        // left give each remainder equally often.
        if (v >= limit) return v % n;
    }
}

}  // namespace engine
