#pragma once
// What the master-server fuzz targets share: a server that is never started (its receive paths are
// fed directly, and whatever it sends goes to ids that no socket has), a clock that moves only when
// the input says so, small tables so that the caps are reached, and the checks that must hold after
// every step.
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>

#include "engine/clock.h"
#include "net/master/master_server.h"

namespace fuzz {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

inline master::Limits small_limits() {
    master::Limits l;
    l.max_servers = 4;
    l.max_servers_per_address = 2;
    l.max_datagrams = 6;
    l.max_datagrams_per_address = 3;
    l.max_streams = 6;
    l.max_streams_per_address = 3;
    l.max_line = 32;
    return l;
}

// The master under test, with its limits set as start() would set them but without any socket.
struct Harness {
    engine::ManualClock clock;
    NullBuffer null;
    std::ostream log{&null};
    master::MasterServer server{clock, log};
    master::Limits limits = small_limits();

    Harness() {
        master::Config config;
        config.bind_address = "0.0.0.0";
        config.port = -1;  // binds nothing: the limits are taken, the sockets fail
        config.limits = limits;
        server.start(config);
    }

    void advance_ms(std::int64_t ms) { clock.advance_us(ms * 1000); }

    void check() const {
        if (server.stream_count() > limits.max_streams || server.server_count() > limits.max_servers ||
            server.server_count() > server.stream_count() || server.waiting_count() > limits.max_datagrams)
            std::abort();
    }
};

inline std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// A few sources: two loopback addresses, one private address and one that is no address at all.
inline const std::string& source_ip(unsigned i) {
    static const std::string ips[4] = {"127.0.0.1", "127.0.0.2", "10.0.0.1", "not-an-ip"};
    return ips[i % 4];
}

inline int source_port(unsigned i) {
    static const int ports[8] = {0, 1, 2, 65535, 65536, 40000, 40001, -1};
    return ports[i % 8];
}

}  // namespace fuzz
