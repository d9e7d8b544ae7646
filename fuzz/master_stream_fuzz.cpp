// The master server's stream paths, mixed with datagrams and time: the input is a program of
// operations on up to eight streams (open from one of four sources, bytes, close), datagrams from
// those sources and the clock moving on. Stream bytes are split where the input says, so messages
// arrive in pieces as a TCP stream may deliver them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "master_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Harness h;
    auto& m = h.server;
    std::size_t i = 0;
    // The next length byte and that many bytes (fewer at the end of the input).
    auto take = [&]() -> std::span<const std::uint8_t> {
        if (i >= size) return {};
        const std::size_t length = std::min<std::size_t>(data[i], size - i - 1);
        const std::span<const std::uint8_t> bytes(data + i + 1, length);
        i += 1 + length;
        return bytes;
    };
    while (i < size) {
        const std::uint8_t op = data[i++];
        const int stream = 1000 + ((op >> 2) & 7);
        switch (op & 3) {
            case 0: m.on_stream_opened(stream, fuzz::source_ip(op >> 5), 50000 + ((op >> 2) & 7)); break;
            case 1: m.on_stream_bytes(stream, take()); break;
            case 2: m.on_stream_closed(stream); break;
            case 3: {
                const std::uint8_t arg = i < size ? data[i++] : 0;
                switch ((op >> 2) & 3) {
                    case 0:
                        m.on_datagram(fuzz::source_ip(arg), 40000 + (arg >> 2),
                                      fuzz::bytes_of({"reg\n\0", 5}));
                        break;
                    case 1:
                        m.on_datagram(fuzz::source_ip(arg), 40000 + (arg >> 2),
                                      fuzz::bytes_of({"connect\n\0", 9}));
                        break;
                    case 2: m.on_datagram(fuzz::source_ip(arg), fuzz::source_port(arg >> 2), take()); break;
                    case 3:
                        h.advance_ms(arg * 250);
                        m.expire();
                        break;
                }
                break;
            }
        }
        h.check();
    }
    return 0;
}
