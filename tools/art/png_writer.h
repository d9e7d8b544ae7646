/*
 * Builds a picture's whole PNG data in memory before opening the file. write_png lays out the
 * rows, wraps them in a zlib stream and hands the pieces to png_chunk, which frames each with its
 * length, type and checksum. Two checksums are involved: CRC-32 over each chunk, and Adler-32 over
 * the rows as they were before wrapping.
 */
#pragma once
// A PNG writer for the art tools, needing no library: the pixels go out in uncompressed deflate
// blocks, larger than they could be but exact and the same on every machine.
#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace art {

// The table is built on the first call. Inverting crc on entry and exit lets an earlier result be
// passed back in to continue over more data.
inline uint32_t crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

inline void put_be32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

inline void png_chunk(std::ofstream& out, const char* type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> c;
    put_be32(c, static_cast<uint32_t>(data.size()));
    c.insert(c.end(), type, type + 4);
    c.insert(c.end(), data.begin(), data.end());
    // The checksum covers type and data but not the length, so the first four bytes are skipped.
    put_be32(c, crc32(c.data() + 4, c.size() - 4));
    out.write(reinterpret_cast<const char*>(c.data()), static_cast<std::streamsize>(c.size()));
}

// Writes `px` (row-major 0xRRGGBBAA, w * h of them) as an RGB picture, or as RGBA when `alpha` is
// set. False when the file cannot be written.
inline bool write_png(const std::string& path, int w, int h, const std::vector<uint32_t>& px, bool alpha) {
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * channels + 1));
    for (int y = 0; y < h; ++y) {
        // Each row starts with its filter type; 0 means the bytes are stored unchanged.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
            // Red is at shift 24 and alpha at 0, so three channels stop before alpha.
            for (int c = 0; c < channels; ++c) raw.push_back(static_cast<uint8_t>(p >> (24 - 8 * c)));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block holds at most 65535 bytes: 70000 go out as 65535 and 4465. The pos == 0 test
    // gives empty input its one final block.
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n >= raw.size();
        z.push_back(last ? 1 : 0);
        // The length and its complement are low byte first, unlike PNG's own numbers.
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
        pos += n;
        if (last) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put_be32(z, (b << 16) | a);

    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    out.write("\x89PNG\r\n\x1a\n", 8);
    std::vector<uint8_t> header;
    put_be32(header, static_cast<uint32_t>(w));
    put_be32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, static_cast<uint8_t>(alpha ? 6 : 2), 0, 0, 0});
    png_chunk(out, "IHDR", header);
    png_chunk(out, "IDAT", z);
    png_chunk(out, "IEND", {});
    // Closing flushes the buffer, so a late write failure still shows in the result.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace art
