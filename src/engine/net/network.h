#pragma once
// Sockets for the game and the master server: UDP sockets, TCP stream clients and TCP listeners over
// IPv4, all non-blocking, referred to by small integer ids (-1 for none). Nothing arrives behind the
// caller's back: poll() looks at every socket once and hands back what came in as a list of events,
// which the frame loop drains between frames, one event at a time, before the begin step.
//
// Addresses are numeric IPv4 text ("127.0.0.1") both ways. Names are not looked up: a lookup would
// block the frame for as long as a name server cares to take.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/byte_buffer.h"

namespace engine {

// A dotted quad of four decimal numbers 0 to 255 without leading zeros, and nothing else.
bool is_numeric_ipv4(std::string_view address);

enum class NetEventType {
    data,        // bytes arrived: a datagram, or what one read of a stream gave
    connect,     // a listener accepted a stream; `socket` is the new stream, `listener` the listener
    disconnect,  // the far end closed a stream, or it failed; the stream is closed on our side too
};

struct NetEvent {
    NetEventType type = NetEventType::data;
    int socket = -1;    // the receiving socket (for connect, the new stream)
    int listener = -1;  // connect only: the listening socket that accepted it
    std::string ip;     // the sender: the datagram's source, or the stream's far end
    int port = 0;
    ByteBuffer buffer;  // the bytes, positioned at their start; empty but for data events
};

class Network {
public:
    // Every socket counts against the limit, listeners and accepted streams included; a listener at
    // the limit accepts and at once closes.
    explicit Network(std::size_t max_sockets = 64);
    virtual ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // A UDP socket bound to the address and port (port 0: any free port). -1 on failure.
    int create_udp_socket(std::string_view bind_address = "0.0.0.0", int port = 0);
    // A TCP stream client, not yet connected. -1 when the socket limit is reached.
    int create_tcp_socket();
    // A TCP listener; accepted streams arrive as connect events. -1 on failure.
    int create_tcp_server(std::string_view bind_address, int port, int backlog = 64);

    // Connects a stream client, waiting at most the timeout. A stream that was connected is first
    // closed, so calling this again reconnects. False (and the stream unconnected) on failure.
    bool connect(int socket, std::string_view address, int port, std::chrono::milliseconds timeout);

    // One datagram from a UDP socket. False when it could not go out now.
    // Sending and polling are virtual so that a test can put faults (loss, duplicates, delay) between
    // the game and the wire.
    virtual bool send_to(int socket, std::string_view address, int port, std::span<const std::uint8_t> bytes);
    bool send_to(int socket, std::string_view address, int port, const ByteBuffer& buffer) {
        return send_to(socket, address, port, buffer.written());
    }
    // Bytes over a connected stream, in order. What the kernel does not take at once waits in a
    // bounded queue that poll() keeps emptying; false, and nothing queued, when the stream is not
    // connected or the queue would overflow.
    bool send(int socket, std::span<const std::uint8_t> bytes);
    bool send(int socket, const ByteBuffer& buffer) { return send(socket, buffer.written()); }

    // Closes the socket and frees its id; an unknown id is ignored.
    void close(int socket);

    bool is_open(int socket) const { return sockets_.count(socket) != 0; }
    bool is_connected(int socket) const;
    // The port the socket is bound to, -1 when it has none.
    int local_port(int socket) const;
    std::size_t socket_count() const { return sockets_.size(); }
    // Asks for a kernel receive buffer of that many bytes for a busy socket; gives the size it got
    // (the system may cap it), -1 for a socket that has none.
    int set_receive_buffer(int socket, int bytes);
    // The bytes the socket's receive queue holds; -1 for an unknown socket.
    int receive_buffer(int socket) const;
    // Sockets already open stay open when the limit is lowered below their number.
    void set_max_sockets(std::size_t max_sockets) { max_sockets_ = max_sockets; }

    // Reads whatever has arrived on every socket, waiting up to `wait` for the first arrival (0: not
    // at all). Each socket is read a bounded number of times per call, so one busy peer cannot hold
    // up the frame; what is left is read on the next call.
    virtual std::vector<NetEvent> poll(std::chrono::milliseconds wait = std::chrono::milliseconds{0});

    static constexpr std::size_t max_reads_per_poll = 64;  // per stream or listening socket
    // Datagrams read per UDP socket per poll. A frame of eight players with twenty moving entities
    // each brings the server a few thousand (updates, their resends and the acknowledgements of its
    // relays), and what one poll leaves waits for the next, so a bound near that would let the backlog
    // grow frame after frame; the bound is for a flood, which must not stall a frame for long.
    static constexpr std::size_t default_max_datagrams_per_poll = 8192;
    void set_max_datagrams_per_poll(std::size_t n) { max_datagrams_per_poll_ = n > 0 ? n : 1; }
    std::size_t max_datagrams_per_poll() const { return max_datagrams_per_poll_; }
    static constexpr std::size_t max_send_queue = 64 * 1024;

private:
    enum class Kind { udp, tcp_client, tcp_accepted, tcp_listener };
    struct Socket {
        Kind kind = Kind::udp;
        int fd = -1;                    // -1 for a stream client that is not connected
        std::vector<std::uint8_t> out;  // stream bytes waiting for the kernel
        std::string peer_ip;            // streams: the far end
        int peer_port = 0;
    };

    int add(Socket s);
    Socket* get(int socket);
    const Socket* get(int socket) const;
    void close_fd(Socket& s);
    bool flush(Socket& s);  // false when the stream failed
    void read_udp(int id, Socket& s, std::vector<NetEvent>& events);
    bool read_stream(int id, Socket& s, std::vector<NetEvent>& events);  // false when it closed
    void accept_streams(int id, Socket& s, std::vector<NetEvent>& events);

    std::size_t max_sockets_;
    int next_id_ = 0;
    std::size_t max_datagrams_per_poll_ = default_max_datagrams_per_poll;
    std::map<int, Socket> sockets_;  // ordered, so every poll visits the sockets in the same order
};

}  // namespace engine
