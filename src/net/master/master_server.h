#pragma once
// The master server: game servers register with it, clients ask it for a game server's public
// endpoint, and it tells both sides about each other so that their punch datagrams pass the routers.
//
// What travels, all strings ending in one zero byte (LF is byte 10):
//   game server, datagram: "reg" LF        game server, stream: "reg" LF (the stream is kept open)
//   client, datagram:      "connect" LF    client, stream:      "connect" LF address LF
// and back, over the streams: CONNECTIONDATA (byte -1, address string, port string) to the game server
// with the client's endpoint and to the client with the server's, or SERVERNOTCONNECTED (byte -2) to
// a client that named an address where no game server is registered. The endpoints handed on are the
// ones the datagrams came from: those are the holes in the routers.
//
// Anybody can send us anything, so the server is careful where a naive one would not be:
// - A registration counts only when its datagram and its stream come from the same address within
//   `pairing_window`: a datagram alone, whose source is easily forged, registers nothing.
// - Registrations, pending datagrams and open streams are capped, in all and per address; datagrams
//   waiting for their other half also per address prefix (the first three numbers). A full table of
//   waiting datagrams makes room by dropping its oldest, from the same address, else the same prefix,
//   else anywhere, so that forged datagrams only shorten the wait and never lock anybody out.
// - The halves of registrations from one address pair in their order of arrival, so two game servers
//   behind one router that register at once are not crossed.
// - A full table of streams closes its oldest stream that has not registered to take a new one.
// - The UDP socket asks for a large receive buffer, and the log keeps to a number of lines a second.
// - A stream that says nothing valid for `idle_timeout` is closed; a game server's stream gets the
//   longer `server_idle_timeout`, since it re-registers only every few minutes.
// - A stream message longer than `max_line` is dropped, and so is anything that is not exactly one
//   of the messages above; a client may name only a numeric IPv4 address.
//
// All of it runs on one thread, driven by poll_once(), so tests can step it on loopback.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/net/network.h"

namespace master {

struct Limits {
    std::size_t max_servers = 4096;           // registered game servers
    std::size_t max_servers_per_address = 8;  // several games behind one router
    std::size_t max_datagrams = 4096;         // datagrams waiting for their stream, servers and clients
    std::size_t max_datagrams_per_address = 8;
    std::size_t max_datagrams_per_prefix = 64;  // per first three numbers of the address
    std::size_t max_streams = 2048;
    std::size_t max_streams_per_address = 16;
    std::size_t max_line = 64;  // bytes of one stream message, zero byte included
    std::chrono::milliseconds pairing_window{5000};
    std::chrono::milliseconds idle_timeout{30000};
    std::chrono::milliseconds server_idle_timeout{600000};
    int receive_buffer = 8 * 1024 * 1024;  // bytes asked of the system for the UDP socket
    std::size_t log_lines_per_second = 50;
};

// Lets through at most `per_second` lines in each second of the clock, and then one line saying how
// many were held back.
class LogLimiter {
public:
    LogLimiter(std::ostream& out, std::size_t per_second) : out_(out), per_second_(per_second) {}
    void set_rate(std::size_t per_second) { per_second_ = per_second; }
    void line(std::int64_t now_ms, const std::string& text);

private:
    std::ostream& out_;
    std::size_t per_second_;
    std::int64_t second_ = -1;
    std::size_t written_ = 0;
    std::size_t held_ = 0;
};

struct Config {
    std::string bind_address = "0.0.0.0";
    int port = 6510;  // UDP and TCP alike; 0 picks a free port, the same for both
    Limits limits;
};

class MasterServer {
public:
    // The clock decides every timeout, so tests move time by hand. Log lines go to `log`.
    MasterServer(const engine::Clock& clock, std::ostream& log);
    MasterServer(const MasterServer&) = delete;
    MasterServer& operator=(const MasterServer&) = delete;

    // Opens the UDP socket and the TCP listener; false, with a log line, when either cannot be had.
    bool start(const Config& config);
    // The port both listen on, once started.
    int port() const { return port_; }

    // One round: waits up to `timeout` for traffic, handles every event that came, then drops what
    // has timed out.
    void poll_once(std::chrono::milliseconds timeout);

    // The receive paths, public so that they can be fed directly (the fuzz targets do).
    void on_datagram(const std::string& ip, int port, std::span<const std::uint8_t> bytes);
    void on_stream_opened(int stream, const std::string& ip, int port);
    void on_stream_bytes(int stream, std::span<const std::uint8_t> bytes);
    void on_stream_closed(int stream);
    void expire();

    std::size_t server_count() const { return servers_.size(); }
    std::size_t stream_count() const { return streams_.size(); }
    // Datagrams and answered clients waiting for their other half.
    std::size_t waiting_count() const { return waiting_total_; }

private:
    using Time = std::int64_t;  // milliseconds on the clock
    enum class Role { unknown, server, client };
    struct Stream {
        std::string ip;
        int port = 0;
        Role role = Role::unknown;
        Time opened = 0;
        Time last_valid = 0;             // opening, or the last message that was one of ours
        Time reg_at = 0;                 // server streams: the last "reg"
        std::uint64_t reg_seq = 0;       // its order of arrival
        bool awaiting_datagram = false;  // a "reg" came in and its datagram has not
        bool answered = false;           // client streams: one request each
        std::string line;                // a message whose zero byte has not come yet
        bool skipping = false;           // inside an overlong message: dropped up to its zero byte
    };
    // A game server with both halves of its registration in; keyed by its stream.
    struct Server {
        std::string ip;
        int port = 0;  // the UDP port its datagram came from
        Time registered = 0;
    };
    enum class DatagramKind { reg, connect };
    struct Datagram {
        DatagramKind kind = DatagramKind::reg;
        int port = 0;
        Time at = 0;
        std::uint64_t seq = 0;  // order of arrival among everything waiting
    };
    // A client answered before its datagram came in: its game server hears of it once it does.
    struct Announce {
        int server_stream = -1;
        Time at = 0;
        std::uint64_t seq = 0;
    };
    // What waits for its other half, by source address.
    struct Waiting {
        std::vector<Datagram> datagrams;
        std::vector<Announce> announces;
        std::size_t size() const { return datagrams.size() + announces.size(); }
    };

    Time now() const;
    void handle_message(int stream, Stream& s, std::string_view message);
    void handle_reg(int stream, Stream& s);
    void handle_connect(int stream, Stream& s, std::string_view address);
    void register_server(int stream, const Stream& s, int udp_port);
    void forget_server(int stream, const char* why);
    // Takes the newest datagram of the kind from the address that is still within the window.
    bool take_datagram(DatagramKind kind, const std::string& ip, int& port);
    // Adds a waiting item, dropping the oldest from the address, the prefix or anywhere when full.
    void add_waiting(const std::string& ip, Datagram d);
    void add_waiting(const std::string& ip, Announce a);
    void make_room(const std::string& ip);
    // Drops the waiting item with that number, wherever it is; forget_waiting only updates the indexes
    // for an item its caller removes itself.
    void drop_waiting(const std::string& ip, std::uint64_t seq);
    void forget_waiting(const std::string& ip, std::uint64_t seq);
    std::uint64_t next_seq() { return ++seq_; }
    void announce(int server_stream, const std::string& client_ip, int client_port);
    void send_connection_data(int stream, const std::string& ip, int port);
    void close_stream(int stream, const char* why);
    void say(const std::string& text);

    const engine::Clock& clock_;
    Limits limits_;
    engine::Network net_;
    int udp_ = -1;
    int tcp_ = -1;
    int port_ = -1;
    Time last_expire_ = 0;
    std::map<int, Stream> streams_;
    std::map<std::string, std::vector<int>> streams_at_;
    std::map<int, Server> servers_;
    std::map<std::string, std::vector<int>> servers_at_;  // server streams by address, oldest first
    std::map<std::string, Waiting> waiting_;
    std::size_t waiting_total_ = 0;
    std::uint64_t seq_ = 0;
    std::map<std::uint64_t, std::string> arrival_;                 // every waiting item, oldest first
    std::map<std::string, std::map<std::uint64_t, bool>> prefix_;  // waiting items by address prefix
    LogLimiter said_;
};

}  // namespace master
