#pragma once
// How the fuzz targets cut their input into pieces: a length byte, then that many bytes (fewer at the
// end of the input).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzzing {

// The piece that starts at `i`, with `i` moved past it; an empty piece once the input is used up.
inline std::span<const std::uint8_t> take_piece(const std::uint8_t* data, std::size_t size, std::size_t& i) {
    if (i >= size) return {};
    const std::size_t length = std::min<std::size_t>(data[i], size - i - 1);
    const std::span<const std::uint8_t> bytes(data + i + 1, length);
    i += 1 + length;
    return bytes;
}

}  // namespace fuzzing
