// The master server's datagram path. The input is a run of datagrams, each a header byte (source
// address, source port, time passing before it) and a length byte, then the datagram. A registered
// game server, a client waiting for its datagram and a stream waiting for its registration datagram
// are in place first, so that datagrams reach the pairing paths as well as the refusals.
#include <cstddef>
#include <cstdint>
#include <string>

#include "master_fuzz.h"

using namespace std::string_literals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Harness h;
    auto& m = h.server;
    const std::string reg = "reg\n\0"s;
    m.on_stream_opened(100, "127.0.0.1", 50000);
    m.on_datagram("127.0.0.1", 40000, fuzz::bytes_of(reg));
    m.on_stream_bytes(100, fuzz::bytes_of(reg));
    m.on_stream_opened(101, "127.0.0.2", 50001);
    m.on_stream_bytes(101, fuzz::bytes_of("connect\n127.0.0.1\n\0"s));
    m.on_stream_opened(102, "127.0.0.1", 50002);
    m.on_stream_bytes(102, fuzz::bytes_of(reg));
    h.check();

    std::size_t i = 0;
    while (i + 2 <= size) {
        const std::uint8_t header = data[i];
        const std::size_t length = std::min<std::size_t>(data[i + 1], size - i - 2);
        i += 2;
        h.advance_ms((header >> 5) * 900);
        m.on_datagram(fuzz::source_ip(header & 3), fuzz::source_port((header >> 2) & 7),
                      std::span(data + i, length));
        i += length;
        h.check();
        m.expire();
        h.check();
    }
    return 0;
}
