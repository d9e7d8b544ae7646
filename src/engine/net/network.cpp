/*
 * Keeps a table from integer ids to non-blocking IPv4 sockets and turns what the kernel reports
 * about them into a list of NetEvent values. The create functions and accept_streams put entries
 * into sockets_ through add; the other calls look an entry up by id and check its kind or
 * descriptor before touching the kernel. Outgoing stream bytes go straight to the kernel while it
 * takes them, and the rest waits in the socket's out queue until poll sees the stream writable and
 * calls flush. Incoming traffic is picked up inside poll, which hands each ready socket to
 * read_udp, read_stream or accept_streams. A descriptor of -1 marks a stream client without a
 * connection, which poll passes over until connect gives it one.
 */
#include "engine/net/network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

namespace engine {
namespace {

// The largest UDP payload over IPv4; nothing bigger can arrive, so no datagram is ever cut short.
constexpr std::size_t max_datagram = 65507;
// The most one recv takes from a stream. Chunks follow no message boundaries: 5000 waiting bytes
// come out as at least two data events, and two short messages may share one, so the receiver has
// to do its own framing.
constexpr std::size_t stream_chunk = 4096;

std::optional<in_addr> parse_ipv4(std::string_view s) {
    std::uint32_t addr = 0;
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
        const std::size_t start = i;
        unsigned v = 0;
        // Stopping after three digits keeps v at 999 or less. In "1234.0.0.1" the 4 is left over
        // and then fails the test for a dot.
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 3)
            v = v * 10 + unsigned(s[i++] - '0');
        // A lone "0" passes because it is one digit long; "01" has a leading zero and two digits,
        // so it is refused.
        if (v > 255 || (s[start] == '0' && i - start > 1)) return std::nullopt;
        addr = (addr << 8) | v;
        ++parts;
        if (parts < 4) {
            if (i >= s.size() || s[i] != '.') return std::nullopt;
            ++i;
        }
    }
    if (i != s.size()) return std::nullopt;
    in_addr a{};
    // The socket calls expect network byte order, while addr was built in host order.
    a.s_addr = htonl(addr);
    return a;
}

// Port 0 means "pick a free one" when binding but is no destination, so the callers that bind
// allow it and those that connect or send do not. The range is checked before the cast to 16 bits,
// which would otherwise turn 65536 into 0.
std::optional<sockaddr_in> make_address(std::string_view ip, int port, bool allow_port_zero) {
    const auto a = parse_ipv4(ip);
    if (!a || port < (allow_port_zero ? 0 : 1) || port > 65535) return std::nullopt;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = *a;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    return sa;
}

std::string address_text(const sockaddr_in& sa) {
    std::array<char, INET_ADDRSTRLEN> text{};
    if (!::inet_ntop(AF_INET, &sa.sin_addr, text.data(), text.size())) return {};
    return text.data();
}

const sockaddr* as_sockaddr(const sockaddr_in& sa) { return reinterpret_cast<const sockaddr*>(&sa); }
sockaddr* as_sockaddr(sockaddr_in& sa) { return reinterpret_cast<sockaddr*>(&sa); }

void set_no_delay(int fd) {
    // Master-server messages are a few bytes each; holding them back for coalescing only adds lag.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// POSIX lets the two codes be equal or different, so both are tested.
bool would_block(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

}  // namespace

// Uses the same parser as make_address, so a text accepted here is not refused for its form by the
// calls that take an address.
bool is_numeric_ipv4(std::string_view address) { return parse_ipv4(address).has_value(); }

Network::Network(std::size_t max_sockets) : max_sockets_(max_sockets) {}

// Closes the descriptors directly; no disconnect events are made for streams still open.
Network::~Network() {
    for (auto& [id, s] : sockets_) close_fd(s);
}

// Gives the socket the next free id, counting upward and going from INT_MAX back to 0, past ids
// still in use. On a full table it returns -1 without closing the descriptor in s, so callers that
// hold one check the limit beforehand.
int Network::add(Socket s) {
    if (sockets_.size() >= max_sockets_) return -1;
    while (sockets_.count(next_id_)) next_id_ = next_id_ == INT_MAX ? 0 : next_id_ + 1;
    // Ids are not handed out again soon, so a stale id kept by a caller does not reach a new socket.
    const int id = next_id_;
    next_id_ = next_id_ == INT_MAX ? 0 : next_id_ + 1;
    sockets_.emplace(id, std::move(s));
    return id;
}

// The pointer leads into the map node. Adding other sockets does not move it, but it dangles once
// this id is erased.
Network::Socket* Network::get(int socket) {
    const auto it = sockets_.find(socket);
    return it == sockets_.end() ? nullptr : &it->second;
}

const Network::Socket* Network::get(int socket) const {
    const auto it = sockets_.find(socket);
    return it == sockets_.end() ? nullptr : &it->second;
}

// Leaves the table entry and its peer address in place. Setting fd to -1 makes a second call
// harmless, and clearing the queue keeps bytes meant for the old stream from going out on a later
// one.
void Network::close_fd(Socket& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    s.out.clear();
}

int Network::create_udp_socket(std::string_view bind_address, int port) {
    // Checked before a descriptor is opened, since add would turn it away without closing it.
    if (sockets_.size() >= max_sockets_) return -1;
    const auto sa = make_address(bind_address, port, true);
    if (!sa) return -1;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, as_sockaddr(*sa), sizeof *sa) != 0) {
        ::close(fd);
        return -1;
    }
    return add(Socket{Kind::udp, fd, {}, {}, 0});
}

// Only reserves an id; the descriptor is made by connect, afresh for each attempt.
int Network::create_tcp_socket() { return add(Socket{Kind::tcp_client, -1, {}, {}, 0}); }

int Network::create_tcp_server(std::string_view bind_address, int port, int backlog) {
    if (sockets_.size() >= max_sockets_) return -1;
    const auto sa = make_address(bind_address, port, true);
    if (!sa) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // A restarted master must get its port back at once, not after the old streams' wait time.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, as_sockaddr(*sa), sizeof *sa) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return add(Socket{Kind::tcp_listener, fd, {}, {}, 0});
}

// Starts a non-blocking connect and waits for its outcome with poll, so this call can hold the
// caller for up to the timeout. The entry receives the descriptor and peer address only after
// success.
bool Network::connect(int socket, std::string_view address, int port, std::chrono::milliseconds timeout) {
    Socket* s = get(socket);
    if (!s || s->kind != Kind::tcp_client) return false;
    // Comes before the address is checked, so even a malformed address ends the existing
    // connection.
    close_fd(*s);
    const auto sa = make_address(address, port, false);
    if (!sa) return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (::connect(fd, as_sockaddr(*sa), sizeof *sa) != 0) {
        if (errno != EINPROGRESS) {
            ::close(fd);
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // Worked out again on each pass, so a wait interrupted by a signal goes on with the
            // time left and not the full timeout. Below zero it is raised to 0, because poll takes
            // a negative timeout as "wait forever".
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{fd, POLLOUT, 0};
            const int r = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
            if (r > 0) break;
            if (r == 0 || errno != EINTR) {
                ::close(fd);
                return false;
            }
        }
        // The descriptor also becomes ready when the attempt fails, so readiness alone proves
        // nothing; SO_ERROR holds the actual result, 0 for a connected stream.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(fd);
            return false;
        }
    }
    set_no_delay(fd);
    s->fd = fd;
    s->peer_ip = address_text(*sa);
    s->peer_port = port;
    return true;
}

// Sends at once or not at all: a datagram the kernel has no room for is not queued, and the caller
// gets false. An empty span is a valid datagram of zero bytes.
bool Network::send_to(int socket, std::string_view address, int port, std::span<const std::uint8_t> bytes) {
    const Socket* s = get(socket);
    if (!s || s->kind != Kind::udp || bytes.size() > max_datagram) return false;
    const auto sa = make_address(address, port, false);
    if (!sa) return false;
    const auto n = ::sendto(s->fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL, as_sockaddr(*sa),
                            sizeof *sa);
    return n == static_cast<ssize_t>(bytes.size());
}

bool Network::send(int socket, std::span<const std::uint8_t> bytes) {
    Socket* s = get(socket);
    if (!s || (s->kind != Kind::tcp_client && s->kind != Kind::tcp_accepted) || s->fd < 0) return false;
    // Counts the whole message before the kernel is tried, so one above 65536 bytes is refused
    // even on an idle stream. With 65000 bytes waiting, 536 more fit and 537 do not.
    if (s->out.size() + bytes.size() > max_send_queue) return false;
    std::size_t sent = 0;
    // With older bytes still waiting, nothing may go directly to the kernel, or it would overtake
    // them; the whole message then joins the end of the queue.
    if (s->out.empty()) {
        while (sent < bytes.size()) {
            const auto n =
                ::send(s->fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && would_block(errno)) break;
            // A broken stream: its hangup comes out of the next poll as a disconnect event.
            return false;
        }
    }
    // Queues only the part not yet sent: if the kernel took 3000 of 5000 bytes, the last 2000 wait
    // here. After a complete send the range is empty.
    s->out.insert(s->out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(sent), bytes.end());
    return true;
}

// Sends from the front of the queue until it is empty or the kernel is full, then removes what
// went out in a single erase. A full kernel buffer counts as success, and the remainder waits for
// the next writable poll.
bool Network::flush(Socket& s) {
    std::size_t sent = 0;
    while (sent < s.out.size()) {
        const auto n = ::send(s.fd, s.out.data() + sent, s.out.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && would_block(errno)) break;
        return false;
    }
    s.out.erase(s.out.begin(), s.out.begin() + static_cast<std::ptrdiff_t>(sent));
    return true;
}

void Network::close(int socket) {
    const auto it = sockets_.find(socket);
    if (it == sockets_.end()) return;
    close_fd(it->second);
    sockets_.erase(it);
}

bool Network::is_connected(int socket) const {
    const Socket* s = get(socket);
    return s && (s->kind == Kind::tcp_client || s->kind == Kind::tcp_accepted) && s->fd >= 0;
}

// Asks the kernel, so a socket created with port 0 reports the port it was really given.
int Network::local_port(int socket) const {
    const Socket* s = get(socket);
    if (!s || s->fd < 0) return -1;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(s->fd, as_sockaddr(sa), &len) != 0) return -1;
    return ntohs(sa.sin_port);
}

// The result is read back from the kernel and need not equal the request: Linux doubles the number
// to cover its own bookkeeping.
int Network::set_receive_buffer(int socket, int bytes) {
    const Socket* s = get(socket);
    if (!s || s->fd < 0 || bytes <= 0) return -1;
    // Past the system's ceiling only a privileged process may go; otherwise the ceiling is what it gets.
    if (::setsockopt(s->fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(s->fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    return receive_buffer(socket);
}

int Network::receive_buffer(int socket) const {
    const Socket* s = get(socket);
    if (!s || s->fd < 0) return -1;
    int got = 0;
    socklen_t len = sizeof got;
    if (::getsockopt(s->fd, SOL_SOCKET, SO_RCVBUF, &got, &len) != 0) return -1;
    return got;
}

// Reads one datagram per pass until none is waiting or the limit is reached; interrupted and
// failed reads use up passes too, so the loop is bounded in any case. A datagram of zero bytes
// still makes a data event with an empty buffer.
void Network::read_udp(int id, Socket& s, std::vector<NetEvent>& events) {
    std::vector<std::uint8_t> buf(max_datagram + 1);
    for (std::size_t i = 0; i < max_datagrams_per_poll_; ++i) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const auto n = ::recvfrom(s.fd, buf.data(), buf.size(), MSG_DONTWAIT, as_sockaddr(from), &len);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (would_block(errno)) return;
            // An earlier send drew an ICMP error (port unreachable and the like): it is reported once
            // here and concerns no datagram, so reading goes on.
            continue;
        }
        if (from.sin_family != AF_INET) continue;
        NetEvent e;
        e.type = NetEventType::data;
        e.socket = id;
        e.ip = address_text(from);
        e.port = ntohs(from.sin_port);
        e.buffer = ByteBuffer::from_bytes(std::span(buf.data(), static_cast<std::size_t>(n)));
        events.push_back(std::move(e));
    }
}

// Takes at most 64 chunks of 4096 bytes, 262144 bytes per call, and leaves the rest in the kernel.
// Bytes read ahead of a close are already in events when false is returned, so the caller sees
// them before the disconnect.
bool Network::read_stream(int id, Socket& s, std::vector<NetEvent>& events) {
    std::array<std::uint8_t, stream_chunk> buf{};
    for (std::size_t i = 0; i < max_reads_per_poll; ++i) {
        const auto n = ::recv(s.fd, buf.data(), buf.size(), MSG_DONTWAIT);
        if (n > 0) {
            NetEvent e;
            e.type = NetEventType::data;
            e.socket = id;
            e.ip = s.peer_ip;
            e.port = s.peer_port;
            e.buffer = ByteBuffer::from_bytes(std::span(buf.data(), static_cast<std::size_t>(n)));
            events.push_back(std::move(e));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && would_block(errno)) return true;
        return false;  // orderly close or a failed stream
    }
    return true;
}

void Network::accept_streams(int id, Socket& s, std::vector<NetEvent>& events) {
    for (std::size_t i = 0; i < max_reads_per_poll; ++i) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const int fd = ::accept4(s.fd, as_sockaddr(from), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // nothing more waiting, or out of descriptors: try again next poll
        }
        // Over the limit the stream is still accepted and then closed; left alone, it would stay
        // in the backlog and wake every poll. The check also means add below cannot return -1.
        if (sockets_.size() >= max_sockets_ || from.sin_family != AF_INET) {
            ::close(fd);
            continue;
        }
        set_no_delay(fd);
        const std::string ip = address_text(from);
        const int port = ntohs(from.sin_port);
        const int sid = add(Socket{Kind::tcp_accepted, fd, {}, ip, port});
        NetEvent e;
        e.type = NetEventType::connect;
        e.socket = sid;
        e.listener = id;
        e.ip = ip;
        e.port = port;
        events.push_back(std::move(e));
    }
}

// Works from a snapshot of descriptors and ids taken before waiting. A stream accepted during this
// call is not in it, so its connect event comes out before any of its data, which is read by a
// later call at the earliest.
std::vector<NetEvent> Network::poll(std::chrono::milliseconds wait) {
    std::vector<NetEvent> events;
    std::vector<pollfd> fds;
    std::vector<int> ids;
    fds.reserve(sockets_.size());
    ids.reserve(sockets_.size());
    for (const auto& [id, s] : sockets_) {
        if (s.fd < 0) continue;
        short want = POLLIN;
        // Writability is asked for only while bytes are queued; an idle stream is nearly always
        // writable and would end every wait at once.
        if (!s.out.empty()) want |= POLLOUT;
        fds.push_back(pollfd{s.fd, want, 0});
        ids.push_back(id);
    }
    // With no open descriptor the call returns immediately, without waiting out the given time.
    if (fds.empty()) return events;
    const int ready =
        ::poll(fds.data(), fds.size(), static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
    // Covers both a timeout and a failed or interrupted wait; the caller gets an empty list and
    // simply polls again.
    if (ready <= 0) return events;

    for (std::size_t i = 0; i < fds.size(); ++i) {
        const short rev = fds[i].revents;
        if (rev == 0) continue;
        const int id = ids[i];
        Socket* s = get(id);
        // Closed while an earlier event of this poll was made, or a descriptor number reused since.
        if (!s || s->fd != fds[i].fd) continue;
        switch (s->kind) {
            case Kind::udp: read_udp(id, *s, events); break;
            case Kind::tcp_listener: accept_streams(id, *s, events); break;
            case Kind::tcp_client:
            case Kind::tcp_accepted: {
                bool alive = true;
                if ((rev & POLLOUT) && !s->out.empty()) alive = flush(*s);
                if (alive && (rev & (POLLIN | POLLHUP | POLLERR))) alive = read_stream(id, *s, events);
                if (alive) break;
                // accept_streams may have added sockets, so the map is asked again.
                s = get(id);
                // Filled in before the socket is closed, because close erases the entry that s
                // points to, peer address included.
                NetEvent e;
                e.type = NetEventType::disconnect;
                e.socket = id;
                e.ip = s->peer_ip;
                e.port = s->peer_port;
                events.push_back(std::move(e));
                // A stream client keeps its id so that it can connect again; an accepted one is gone.
                if (s->kind == Kind::tcp_accepted) {
                    close(id);
                } else {
                    close_fd(*s);
                }
                break;
            }
        }
    }
    return events;
}

}  // namespace engine
