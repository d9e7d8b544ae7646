/*
 * Pairs two halves that arrive separately, a datagram and a stream message from one address, in
 * whichever order they come. poll_once() hands network events to the on_ methods; a half whose
 * partner is already here completes the match at once, otherwise it is remembered, and expire()
 * drops it when the pairing window has passed. Streams and registrations share the stream number
 * as key, with side tables by address, while waiting items are listed in waiting_, arrival_,
 * prefix_ and waiting_total_, which must change together. Closing a stream or dropping an item
 * edits these tables, so callers copy what they need first and look entries up again afterwards.
 */
#include "net/master/master_server.h"

#include <algorithm>
#include <utility>

#include "engine/net/byte_buffer.h"

namespace master {
namespace {

using namespace std::string_view_literals;

// Stream texts carry no zero byte here because on_stream_bytes() cuts it off before comparing; the
// datagram texts in on_datagram() include it.
constexpr std::string_view reg_message = "reg\n"sv;
constexpr std::string_view connect_message = "connect\n"sv;
// Sent as one byte in two's complement, so -1 travels as 255 and -2 as 254.
constexpr std::int8_t connection_data = -1;
constexpr std::int8_t server_not_connected = -2;
// Timeouts are checked this often; a check walks every table, so it is not done for every event.
constexpr std::int64_t expire_interval_ms = 100;

std::string endpoint(const std::string& ip, int port) { return ip + ":" + std::to_string(port); }

// The first three numbers of a dotted quad: addresses of one network, as a router's neighbours are.
std::string prefix_of(const std::string& ip) {
    // "a.b.c.d" gives "a.b.c"; a text without a dot is its own prefix.
    const auto dot = ip.rfind('.');
    return dot == std::string::npos ? ip : ip.substr(0, dot);
}

// Keeps the order of the remaining elements, which the per-address lists need because they are
// held oldest first.
template <typename T>
void erase_value(std::vector<T>& v, const T& value) {
    v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

}  // namespace

// The log starts at the default rate, since the configured limits arrive only with start().
MasterServer::MasterServer(const engine::Clock& clock, std::ostream& log)
    : clock_(clock), said_(log, Limits{}.log_lines_per_second) {}

// Counts lines per whole second: 1999 ms belongs to second 1 and 2000 ms to second 2. The note
// about held lines is written only when a later line arrives in another second, and it does not
// count towards that second's quota.
void LogLimiter::line(std::int64_t now_ms, const std::string& text) {
    const std::int64_t second = now_ms / 1000;
    if (second != second_) {
        if (held_ > 0) out_ << "(" << held_ << " more lines in that second not shown)" << std::endl;
        second_ = second;
        written_ = 0;
        held_ = 0;
    }
    if (written_ < per_second_) {
        out_ << text << std::endl;
        ++written_;
    } else {
        ++held_;
    }
}

MasterServer::Time MasterServer::now() const { return clock_.millis_since_start(); }

void MasterServer::say(const std::string& text) { said_.line(now(), text); }

// May be called with port 0, in which case the number is read back from the UDP socket and reused
// for the listener. The members are set only once both sockets exist, so after a failure they all
// stay at -1.
bool MasterServer::start(const Config& config) {
    limits_ = config.limits;
    said_.set_rate(limits_.log_lines_per_second);
    // The UDP socket, the listener, the streams and one more: a stream that comes to a full table is
    // taken in while the oldest idle one makes room.
    net_.set_max_sockets(limits_.max_streams + 3);
    net_.close(udp_);
    net_.close(tcp_);
    udp_ = tcp_ = port_ = -1;
    // With port 0 the UDP socket picks a free port and the listener must get the same number, which
    // another program may hold: a few tries find one free for both.
    const int tries = config.port == 0 ? 20 : 1;
    for (int i = 0; i < tries; ++i) {
        const int udp = net_.create_udp_socket(config.bind_address, config.port);
        // Another try only helps when the listener's port was taken, so a failing UDP socket ends
        // the loop at once.
        if (udp < 0) break;
        const int port = net_.local_port(udp);
        const int tcp = net_.create_tcp_server(config.bind_address, port);
        if (tcp >= 0) {
            udp_ = udp;
            tcp_ = tcp;
            port_ = port;
            last_expire_ = now();
            // The default buffer overflows at some tens of thousands of datagrams a second.
            const int buffer = net_.set_receive_buffer(udp, limits_.receive_buffer);
            say("listening on " + endpoint(config.bind_address, port) + " (UDP and TCP), receive buffer of " +
                std::to_string(buffer) + " bytes");
            return true;
        }
        // Frees the port whose TCP twin could not be had, before the next try asks for another.
        net_.close(udp);
    }
    say("cannot listen on " + endpoint(config.bind_address, config.port));
    return false;
}

void MasterServer::poll_once(std::chrono::milliseconds timeout) {
    for (auto& e : net_.poll(timeout)) {
        switch (e.type) {
            case engine::NetEventType::data:
                if (e.socket == udp_) {
                    on_datagram(e.ip, e.port, e.buffer.bytes());
                } else {
                    on_stream_bytes(e.socket, e.buffer.bytes());
                }
                break;
            case engine::NetEventType::connect:
                if (e.listener == tcp_) on_stream_opened(e.socket, e.ip, e.port);
                break;
            case engine::NetEventType::disconnect: on_stream_closed(e.socket); break;
        }
    }
    const Time t = now();
    // With the last check at 1000, one at 1099 is skipped and one at 1100 runs. The second
    // condition covers a clock that went backwards, which would otherwise hold off expiry until it
    // caught up.
    if (t - last_expire_ >= expire_interval_ms || t < last_expire_) {
        expire();
        last_expire_ = t;
    }
}

// Must be called exactly once per removed item: the total is lowered without checking that the
// number was known, and being unsigned it would wrap below zero.
void MasterServer::forget_waiting(const std::string& ip, std::uint64_t seq) {
    arrival_.erase(seq);
    if (const auto p = prefix_.find(prefix_of(ip)); p != prefix_.end()) {
        p->second.erase(seq);
        if (p->second.empty()) prefix_.erase(p);
    }
    --waiting_total_;
}

void MasterServer::drop_waiting(const std::string& ip_in, std::uint64_t seq) {
    const std::string ip = ip_in;  // the caller's text may live in a table changed here
    const auto w = waiting_.find(ip);
    if (w == waiting_.end()) return;
    auto& d = w->second.datagrams;
    auto& a = w->second.announces;
    // The size before and after tells whether the number was really found, so that an unknown one
    // leaves the indexes and the total alone.
    const auto before = w->second.size();
    d.erase(std::remove_if(d.begin(), d.end(), [&](const Datagram& x) { return x.seq == seq; }), d.end());
    a.erase(std::remove_if(a.begin(), a.end(), [&](const Announce& x) { return x.seq == seq; }), a.end());
    if (w->second.size() != before) forget_waiting(ip, seq);
    // Addresses with nothing waiting are not kept, so an entry found in waiting_ has at least one
    // item.
    if (w->second.size() == 0) waiting_.erase(w);
}

// Frees a place for one new item. The checks run from narrow to wide, and a drop in one lowers the
// counts of the next: with 8 items at the address and 64 in its prefix, dropping the address's
// oldest leaves 63, and the prefix loses nothing more.
void MasterServer::make_room(const std::string& ip) {
    if (const auto w = waiting_.find(ip);
        w != waiting_.end() && w->second.size() >= limits_.max_datagrams_per_address) {
        // Datagrams and announces sit in separate lists but draw numbers from one counter, so the
        // smallest number over both is the oldest item.
        std::uint64_t oldest = UINT64_MAX;
        for (const Datagram& x : w->second.datagrams) oldest = std::min(oldest, x.seq);
        for (const Announce& x : w->second.announces) oldest = std::min(oldest, x.seq);
        drop_waiting(ip, oldest);
    }
    if (const auto p = prefix_.find(prefix_of(ip));
        p != prefix_.end() && p->second.size() >= limits_.max_datagrams_per_prefix) {
        // The map is ordered by number, so its first key is the oldest item of the prefix.
        const std::uint64_t oldest = p->second.begin()->first;
        // The address passed here lives in arrival_, in the very entry that gets erased, which is
        // why drop_waiting() works on its own copy.
        drop_waiting(arrival_.at(oldest), oldest);
    }
    if (waiting_total_ >= limits_.max_datagrams && !arrival_.empty()) {
        const auto oldest = *arrival_.begin();
        drop_waiting(oldest.second, oldest.first);
    }
}

// Room is made before the item gets its number and enters the tables, so the newcomer itself
// cannot be the one dropped.
void MasterServer::add_waiting(const std::string& ip, Datagram d) {
    make_room(ip);
    d.seq = next_seq();
    waiting_[ip].datagrams.push_back(d);
    arrival_.emplace(d.seq, ip);
    prefix_[prefix_of(ip)].emplace(d.seq, true);
    ++waiting_total_;
}

// Announces count against the same three limits as datagrams, so each kind can push out the other.
void MasterServer::add_waiting(const std::string& ip, Announce a) {
    make_room(ip);
    a.seq = next_seq();
    waiting_[ip].announces.push_back(a);
    arrival_.emplace(a.seq, ip);
    prefix_[prefix_of(ip)].emplace(a.seq, true);
    ++waiting_total_;
}

// Looks for a waiting stream half first and stores the datagram only if there is none. A "reg" is
// matched against streams still awaiting one, a "connect" against announces left by
// handle_connect().
void MasterServer::on_datagram(const std::string& ip, int port, std::span<const std::uint8_t> bytes) {
    if (!engine::is_numeric_ipv4(ip) || port < 1 || port > 65535) return;
    const std::string_view msg(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    DatagramKind kind;
    // The written \0 is part of the view, so exactly five bytes match: three letters, LF and zero.
    // Without the zero byte, or with anything after it, the datagram is ignored.
    if (msg == "reg\n\0"sv) {
        kind = DatagramKind::reg;
    } else if (msg == "connect\n\0"sv) {
        kind = DatagramKind::connect;
    } else {
        return;
    }
    const Time t = now();

    if (kind == DatagramKind::reg) {
        // The stream half came first (a datagram can take the longer road): pair in order of arrival,
        // the first stream still waiting with the first datagram.
        int best = -1;
        if (const auto at = streams_at_.find(ip); at != streams_at_.end()) {
            for (const int id : at->second) {
                const Stream& s = streams_.at(id);
                // The window includes its end: with 5000 ms, a "reg" exactly 5000 ms old still
                // pairs and one of 5001 ms does not.
                if (!s.awaiting_datagram || t - s.reg_at > limits_.pairing_window.count()) continue;
                if (best < 0 || s.reg_seq < streams_.at(best).reg_seq) best = id;
            }
        }
        if (best >= 0) {
            Stream& s = streams_.at(best);
            // Cleared so that the next datagram from this address goes to the next waiting stream.
            s.awaiting_datagram = false;
            register_server(best, s, port);
            return;
        }
    } else if (const auto w = waiting_.find(ip); w != waiting_.end()) {
        // A client from this address was answered already; its game server learns of it now.
        auto& announces = w->second.announces;
        // Announces are appended as they come, so the first one within the window is the oldest.
        const auto a = std::find_if(announces.begin(), announces.end(), [&](const Announce& x) {
            return t - x.at <= limits_.pairing_window.count();
        });
        if (a != announces.end()) {
            // Copied out first, because drop_waiting() erases the element that the iterator points
            // to.
            const int server_stream = a->server_stream;
            drop_waiting(ip, a->seq);
            announce(server_stream, ip, port);
            return;
        }
    }

    // The same endpoint again replaces its earlier datagram rather than taking a second place.
    if (auto w = waiting_.find(ip); w != waiting_.end()) {
        // The numbers are gathered before anything is dropped, since dropping changes the list
        // being walked and may erase the whole entry.
        std::vector<std::uint64_t> same;
        for (const Datagram& x : w->second.datagrams)
            if (x.kind == kind && x.port == port) same.push_back(x.seq);
        for (const auto seq : same) drop_waiting(ip, seq);
    }
    // The last 0 is only a placeholder; add_waiting() assigns the number.
    add_waiting(ip, Datagram{kind, port, t, 0});
}

// Removes the datagram it returns, so it serves one stream only. The port is written only when the
// result is true.
bool MasterServer::take_datagram(DatagramKind kind, const std::string& ip, int& port) {
    const auto w = waiting_.find(ip);
    if (w == waiting_.end()) return false;
    // In order of arrival: the first datagram still within the window goes with the first stream.
    const Time t = now();
    for (const Datagram& x : w->second.datagrams) {
        if (x.kind != kind || t - x.at > limits_.pairing_window.count()) continue;
        port = x.port;
        // This erases the element x refers to, so the port is copied before and the loop is left
        // straight after.
        drop_waiting(ip, x.seq);
        return true;
    }
    return false;
}

void MasterServer::on_stream_opened(int stream, const std::string& ip, int port) {
    if (streams_.count(stream)) return;
    const auto at = streams_at_.find(ip);
    const std::size_t from_here = at == streams_at_.end() ? 0 : at->second.size();
    // Turned away before it enters any table, so a later on_stream_closed() for it finds nothing
    // to do.
    if (from_here >= limits_.max_streams_per_address) {
        net_.close(stream);
        return;
    }
    if (streams_.size() >= limits_.max_streams) {
        // Full: the oldest stream that has not registered a game makes room; registered games stay.
        int oldest = -1;
        // Server streams are skipped whether or not their datagram has come, as the role is set by
        // the first "reg". If every stream has that role, the newcomer is refused.
        for (const auto& [id, other] : streams_)
            if (other.role != Role::server && (oldest < 0 || other.opened < streams_.at(oldest).opened))
                oldest = id;
        if (oldest < 0) {
            net_.close(stream);
            return;
        }
        close_stream(oldest, "room for a new stream");
    }
    Stream s;
    s.ip = ip;
    s.port = port;
    s.opened = now();
    s.last_valid = s.opened;
    streams_.emplace(stream, std::move(s));
    // Looked up afresh rather than through the earlier iterator: closing the oldest stream may
    // have erased this address's list.
    streams_at_[ip].push_back(stream);
}

// Puts messages together from whatever pieces arrive: one call may hold half a message or several,
// and the rest stays in the stream's line until its zero byte comes.
void MasterServer::on_stream_bytes(int stream, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
        // Looked up for every byte: a message may close streams, this one included.
        const auto it = streams_.find(stream);
        if (it == streams_.end()) return;
        Stream& s = it->second;
        if (s.skipping) {
            s.skipping = b != 0;
            continue;
        }
        if (b == 0) {
            // Moved into a local because handling the message could remove the stream; s is not
            // touched again after the call.
            const std::string message = std::move(s.line);
            s.line.clear();
            handle_message(stream, s, message);
            continue;
        }
        // The zero byte counts towards the limit: with 64, a message may have 63 bytes before it,
        // and a 64th non-zero byte discards the lot.
        if (s.line.size() + 1 >= limits_.max_line) {
            s.line.clear();
            s.skipping = true;
            continue;
        }
        s.line.push_back(static_cast<char>(b));
    }
}

// Text that matches neither form gets no reply and leaves last_valid as it was, so it does not
// keep the stream open.
void MasterServer::handle_message(int stream, Stream& s, std::string_view message) {
    if (message == reg_message) {
        handle_reg(stream, s);
        return;
    }
    // The size test demands at least one character of address. For an eight-character address the
    // message has 8 + 8 + 1 = 17 bytes, and the cut below takes 17 - 8 - 1 = 8 of them.
    if (message.size() > connect_message.size() + 1 && message.starts_with(connect_message) &&
        message.back() == '\n') {
        const auto address =
            message.substr(connect_message.size(), message.size() - connect_message.size() - 1);
        if (address.find('\n') == std::string_view::npos) handle_connect(stream, s, address);
    }
}

// The stream half of a registration, repeated on the same stream to renew it. It takes a datagram
// already waiting, or else marks the stream so that on_datagram() finds it. A stream that has
// asked as a client cannot turn into a server.
void MasterServer::handle_reg(int stream, Stream& s) {
    if (s.role == Role::client) return;
    const Time t = now();
    s.role = Role::server;
    s.last_valid = t;
    int port = 0;
    if (take_datagram(DatagramKind::reg, s.ip, port)) {
        s.awaiting_datagram = false;
        register_server(stream, s, port);
        return;
    }
    // A registered server whose datagram went missing stays registered as it was.
    s.awaiting_datagram = true;
    s.reg_at = t;
    // Drawn anew for each unpaired "reg", so a repeated one moves the stream behind others from
    // its address that are still waiting.
    s.reg_seq = next_seq();
}

// Reached from handle_reg() or on_datagram(), whichever half came last. A stream already
// registered only has its port and time updated, without passing the limits again.
void MasterServer::register_server(int stream, const Stream& s, int udp_port) {
    const std::string ip = s.ip;
    const Time t = now();
    if (const auto it = servers_.find(stream); it != servers_.end()) {
        it->second.port = udp_port;
        it->second.registered = t;
        say("renewed game server " + endpoint(ip, udp_port));
        return;
    }
    // The same endpoint registered over another stream is the same game that opened a new one; the
    // old stream is dead to it.
    std::vector<int> stale;
    // Collected first, because close_stream() edits the list walked here. The current stream
    // cannot be among them, as it has no entry in servers_ yet.
    if (const auto at = servers_at_.find(ip); at != servers_at_.end())
        for (const int other : at->second)
            if (servers_.at(other).port == udp_port) stale.push_back(other);
    for (const int other : stale) close_stream(other, "registered again on a new stream");

    // Searched again and counted only now, since the closing above may have erased the list; a
    // game that reconnects thereby frees its own old place before the limits are checked.
    const auto at = servers_at_.find(ip);
    const std::size_t from_here = at == servers_at_.end() ? 0 : at->second.size();
    if (servers_.size() >= limits_.max_servers || from_here >= limits_.max_servers_per_address) {
        say("refused game server " + endpoint(ip, udp_port) + ": too many registrations");
        return;
    }
    servers_.emplace(stream, Server{ip, udp_port, t});
    servers_at_[ip].push_back(stream);
    say("registered game server " + endpoint(ip, udp_port));
}

// Answers the client at once, but the game server hears of it only when the client's UDP port is
// known from its datagram. If that is still to come, an announce is left for on_datagram() to pick
// up.
void MasterServer::handle_connect(int stream, Stream& s, std::string_view address) {
    // One question per client stream: more would only be someone making us search on their behalf.
    if (s.role == Role::server || s.answered) return;
    s.role = Role::client;
    // Set before the search, so a question that finds no server uses up the stream's single
    // request too.
    s.answered = true;
    s.last_valid = now();
    const std::string client_ip = s.ip;

    // Names are never looked up, and nothing that is not a plain address is echoed into the log.
    const bool numeric = engine::is_numeric_ipv4(address);
    int server_stream = -1;
    if (numeric) {
        if (const auto at = servers_at_.find(std::string(address)); at != servers_at_.end()) {
            for (const int id : at->second)
                if (server_stream < 0 || servers_.at(id).registered >= servers_.at(server_stream).registered)
                    server_stream = id;
        }
    }
    if (server_stream < 0) {
        const std::uint8_t reply = static_cast<std::uint8_t>(server_not_connected);
        net_.send(stream, std::span(&reply, 1));
        say(numeric ? "no game server at " + std::string(address) + " for client " + client_ip
                    : "client " + client_ip + " named no numeric IPv4 address");
        return;
    }
    const Server& server = servers_.at(server_stream);
    send_connection_data(stream, server.ip, server.port);
    int client_port = 0;
    if (take_datagram(DatagramKind::connect, client_ip, client_port)) {
        announce(server_stream, client_ip, client_port);
        return;
    }
    add_waiting(client_ip, Announce{server_stream, now(), 0});
    say("client " + client_ip + " asked for game server " + endpoint(server.ip, server.port) +
        "; waiting for its datagram");
}

// Does nothing if the server is no longer registered, so no message or log line goes out for it.
void MasterServer::announce(int server_stream, const std::string& client_ip, int client_port) {
    const auto it = servers_.find(server_stream);
    if (it == servers_.end()) return;
    send_connection_data(server_stream, client_ip, client_port);
    say("matched client " + endpoint(client_ip, client_port) + " with game server " +
        endpoint(it->second.ip, it->second.port));
}

void MasterServer::send_connection_data(int stream, const std::string& ip, int port) {
    engine::ByteBuffer b(32);
    b.write_s8(connection_data);
    b.write_string(ip);
    // The port travels as decimal text, not as a binary number.
    b.write_string(std::to_string(port));
    net_.send(stream, b);
}

// Harmless for a stream without a registration, which lets every closing path call it without
// asking first.
void MasterServer::forget_server(int stream, const char* why) {
    const auto it = servers_.find(stream);
    if (it == servers_.end()) return;
    say("forgot game server " + endpoint(it->second.ip, it->second.port) + " (" + why + ")");
    if (const auto at = servers_at_.find(it->second.ip); at != servers_at_.end()) {
        erase_value(at->second, stream);
        if (at->second.empty()) servers_at_.erase(at);
    }
    servers_.erase(it);
    std::vector<std::pair<std::string, std::uint64_t>> orphans;
    // Waiting items are kept by client address, so finding those that name this server takes a
    // walk over all of them. Left in place, they could match a later registration under the same
    // stream number.
    for (const auto& [ip, w] : waiting_)
        for (const Announce& x : w.announces)
            if (x.server_stream == stream) orphans.emplace_back(ip, x.seq);
    for (const auto& [ip, seq] : orphans) drop_waiting(ip, seq);
}

// Runs both for a disconnect event and from close_stream(); a second call for the same stream
// finds no entry and returns.
void MasterServer::on_stream_closed(int stream) {
    const auto it = streams_.find(stream);
    if (it == streams_.end()) return;
    forget_server(stream, "stream closed");
    if (const auto at = streams_at_.find(it->second.ip); at != streams_at_.end()) {
        erase_value(at->second, stream);
        if (at->second.empty()) streams_at_.erase(at);
    }
    // Erased last, because the address used above is read from this entry.
    streams_.erase(it);
}

// The registration is forgotten first so that the log gives the real reason; by the time
// on_stream_closed() tries the same with its general one, nothing is left to report.
void MasterServer::close_stream(int stream, const char* why) {
    forget_server(stream, why);
    net_.close(stream);
    on_stream_closed(stream);
}

void MasterServer::expire() {
    const Time t = now();
    const auto window = limits_.pairing_window.count();
    // Expired items and idle streams are listed first and removed afterwards, as removal erases
    // entries from the maps being walked.
    std::vector<std::pair<std::string, std::uint64_t>> stale;
    for (const auto& [ip, w] : waiting_) {
        for (const Datagram& x : w.datagrams)
            if (t - x.at > window) stale.emplace_back(ip, x.seq);
        for (const Announce& x : w.announces)
            if (t - x.at > window) stale.emplace_back(ip, x.seq);
    }
    for (const auto& [ip, seq] : stale) drop_waiting(ip, seq);
    std::vector<int> idle;
    for (auto& [id, s] : streams_) {
        // Only the wait for the datagram ends here; the stream stays open and an existing
        // registration stays valid.
        if (s.awaiting_datagram && t - s.reg_at > window) s.awaiting_datagram = false;
        // The role alone decides, so a stream that sent "reg" gets the longer limit even while its
        // datagram is missing.
        const auto limit = s.role == Role::server ? limits_.server_idle_timeout : limits_.idle_timeout;
        if (t - s.last_valid > limit.count()) idle.push_back(id);
    }
    for (const int id : idle) close_stream(id, "idle");
}

}  // namespace master
