/*
 * Runs both ends of UDP hole punching with a master server's help, sharing one SkarnState.
 * skarn_config comes first because it replaces that state; a role is then created, stepped by its
 * punch method and fed events by its networking method. On the server, stream bytes pass through
 * read_master_message into announced requests, the punch step sends to those, and an incoming
 * PUNCH adds its endpoint to the player list and the confirmations. On the client, the master's
 * answer sets directconnect, which lets the punch step start, and a CONNECTED byte ends it.
 */
#include "net/traversal/skarn.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "engine/words.h"

namespace skarn {
namespace {

constexpr std::string_view prefix = "-- SKARN : ";

// The same key form serves the announced requests, the confirmations and the player list, so they
// can be matched by string comparison. The port is formatted from its number, so the port text
// "00080" and a datagram from port 80 give the same key.
std::string key_of(std::string_view ip, int port) { return std::string(ip) + ":" + std::to_string(port); }

// Compares whole keys, so two clients behind one address stay apart by their ports.
bool listed(const std::vector<std::string>& list, const std::string& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

// Gives the signed value: a first byte of 0xFE is logged as -2, the form in which skarn_msg lists
// the codes.
std::string code_text(std::int8_t code) { return std::to_string(static_cast<int>(code)); }

// A sink replaces the standard output altogether. The length is passed to fwrite explicitly
// because a string_view need not end in a zero byte.
void print_line(const SkarnSink& sink, std::string_view line) {
    if (sink) {
        sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

// --- Text helpers ----------------------------------------------------------------------------------

std::string skarn_string_explode(std::string_view text, char separator, int index) {
    return std::string(engine::text_piece(text, separator, index));
}

std::string skarn_playerListIP(std::string_view key) { return skarn_string_explode(key, ':', 0); }

// from_chars stops at the first character it cannot use, so ptr is compared with the end: "65x"
// parses as 65 but gives 0 here. An empty piece or a number too large for int sets ec and gives 0
// too. The port range is not checked here; the keys this layer builds come from ports already
// checked.
int skarn_playerListPort(std::string_view key) {
    const std::string piece = skarn_string_explode(key, ':', 1);
    int port = 0;
    const char* end = piece.data() + piece.size();
    const auto [ptr, ec] = std::from_chars(piece.data(), end, port);
    if (ec != std::errc() || ptr != end) return 0;
    return port;
}

int parse_port(std::string_view text) {
    // Five digits keep the sum at 99999 or less, so it cannot overflow before the range check.
    // "70000" gets through the loop and is turned down at the end; "00080" gives 80.
    if (text.empty() || text.size() > 5) return 0;
    int port = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return 0;
        port = port * 10 + (ch - '0');
    }
    return port >= 1 && port <= 65535 ? port : 0;
}

// Parses just the first message in the bytes and reports its length, so a caller with a stream
// buffer can erase that much and call again. The status starts as incomplete, so a return that
// sets none means more bytes are needed.
MasterMessage read_master_message(std::span<const std::uint8_t> bytes) {
    MasterMessage m;
    if (bytes.empty()) return m;
    m.code = static_cast<std::int8_t>(bytes[0]);
    // This code is a whole message by itself: no strings follow, so the length is 1 whatever comes
    // after it.
    if (m.code == static_cast<std::int8_t>(skarn_msg::SERVERNOTCONNECTED)) {
        m.status = MasterMessage::Status::complete;
        m.length = 1;
        return m;
    }
    if (m.code != static_cast<std::int8_t>(skarn_msg::CONNECTIONDATA)) {
        m.status = MasterMessage::Status::unknown;
        return m;
    }
    // Finds the first zero byte at or after the given index; the size of the input stands for
    // "none found". The index may equal the size, when the address's zero byte is the last one
    // received, and the search then covers an empty range.
    const auto zero = [&](std::size_t from) {
        const auto it =
            std::find(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), std::uint8_t{0});
        return static_cast<std::size_t>(it - bytes.begin());
    };
    // With a 9-character address and a 4-digit port, the address fills bytes 1 to 9, a is 10, the
    // port fills bytes 11 to 14, p is 15 and the length 16. If only 12 bytes have come, a is still
    // 10, but the second search returns 12, the size, and the message stays incomplete.
    const std::size_t a = zero(1);
    if (a == bytes.size()) return m;
    const std::size_t p = zero(a + 1);
    if (p == bytes.size()) return m;
    const auto text = [&](std::size_t from, std::size_t to) {
        return std::string(reinterpret_cast<const char*>(bytes.data()) + from, to - from);
    };
    m.address = text(1, a);
    m.port = text(a + 1, p);
    m.length = p + 1;
    m.status = MasterMessage::Status::complete;
    return m;
}

// --- Configuration and log -------------------------------------------------------------------------

void Skarn::skarn_config(SkarnEnv& env, const std::string& master, int master_port, int reconnect,
                         int connection_timeouts, int debug, int silent) {
    // Configured again over a running layer (the engine does so when a layer is attached): the streams
    // are the layer's own, so they go rather than linger unreachable.
    env.network.close(state_.skarn_server_tcp);
    for (const auto& [id, c] : state_.skarn_clients) env.network.close(c.tcp);

    // The socket ids are lost here, so the closing has to come before. The fresh state has no
    // clients and a server that is not started, so both must be created again after configuring.
    // It is also silent, which is why the settings are filled in before the "Started." line. The
    // sink and the connect timeout lie outside the state and survive.
    state_ = SkarnState{};
    state_.skarn_master = master;
    state_.skarn_master_port = master_port;
    state_.skarn_server_reconnect = reconnect;
    state_.skarn_connection_timeouts = connection_timeouts;
    state_.skarn_debug = debug;
    state_.skarn_silent = silent;
    skarn_handleerror(env, log_type::detail, component::main, 0, "Started.");
}

// Silent mode returns before anything else, so it suppresses the message boxes of errors too. As a
// new state is silent, nothing is logged before skarn_config. Callers need not test the debug
// flag: a detail line is passed in regardless and dropped here.
void Skarn::skarn_handleerror(SkarnEnv& env, int type, int comp, int client_id, std::string_view message) {
    if (state_.skarn_silent == 1) return;
    std::string line(prefix);
    switch (comp) {
        case component::server: line += "SERVER - "; break;
        case component::client: line += "CLIENT " + std::to_string(client_id) + " - "; break;
        default: line += "MAIN - "; break;
    }
    line += message;
    const bool debug = state_.skarn_debug == 1;
    bool box = false;
    switch (type) {
        case log_type::warning:
            print_line(sink_, line);
            box = debug;
            break;
        case log_type::error:
            print_line(sink_, line);
            box = true;
            break;
        default:
            if (debug) print_line(sink_, line);
            break;
    }
    // Without a front end the printed line is all there is.
    if (box && env.dialogs) env.dialogs->message(line);
}

// The buffer is the engine's and holds whatever its last user left, so a message is written
// shortly before it is sent, and the rewind puts the code at offset 0.
void Skarn::write_code(engine::ByteBuffer& b, skarn_msg code) {
    b.rewind();
    b.write_s8(static_cast<std::int8_t>(code));
}

void Skarn::write_text(engine::ByteBuffer& b, std::string_view text) {
    b.rewind();
    b.write_string(text);  // a text with a zero byte in it writes nothing, and nothing goes out
}

// --- Server ----------------------------------------------------------------------------------------

int Skarn::skarn_createServer(SkarnEnv& env, int udp, engine::ByteBuffer* buffer,
                              std::vector<std::string>* players, int max_players) {
    SkarnState& s = state_;
    skarn_handleerror(env, log_type::detail, component::server, 0, "Starting...");
    s.skarn_server_udp = udp;
    s.skarn_server_tcp = env.network.create_tcp_socket();
    // A failed start leaves nothing behind: the stop below finds the server not started and does
    // nothing itself, so the stream made here is closed here.
    const auto undo = [&] {
        env.network.close(s.skarn_server_tcp);
        s.skarn_server_tcp = -1;
        // The UDP socket was handed in by the caller, so a failed start only forgets it and does
        // not close it.
        s.skarn_server_udp = -1;
        s.skarn_server_buffer = nullptr;
    };
    if (s.skarn_server_udp < 0 || s.skarn_server_tcp < 0 || !buffer) {
        skarn_handleerror(env, log_type::detail, component::server, 0, "Could not start Server!");
        undo();
        skarn_stopServer(env);
        return 0;
    }
    s.skarn_server_buffer = buffer;
    if (!players) {
        skarn_handleerror(env, log_type::warning, component::server, 0,
                          "The player-list provided for server startup is invalid.");
        skarn_handleerror(env, log_type::error, component::server, 0, "Could not start Server!");
        undo();
        skarn_stopServer(env);
        return 0;
    }
    s.skarn_server_players = players;
    s.skarn_server_max_players = max_players;
    // Zero marks the server as started and makes the first skarn_serverPunch register at once. The
    // buffer, the player list and both maps must be set whenever the counter is not -1, because
    // the step and event methods test just the counter before they dereference them.
    s.skarn_server_counter = 0;
    s.skarn_server_incoming_requests.emplace();
    s.skarn_server_incoming_requests2.emplace();
    s.skarn_server_stream_in.clear();
    skarn_handleerror(env, log_type::detail, component::server, 0, "Started!");
    return 1;
}

// Makes sure there is a stream without disturbing an open one, so a partly received message
// survives a routine registration. True for a kept stream means only that it counts as connected;
// a send on it can still fail, which skarn_serverPunch deals with.
bool Skarn::register_stream(SkarnEnv& env) {
    SkarnState& s = state_;
    if (env.network.is_connected(s.skarn_server_tcp)) return true;
    s.skarn_server_stream_in.clear();  // a new stream starts on a message boundary
    return env.network.connect(s.skarn_server_tcp, s.skarn_master, s.skarn_master_port, connect_timeout_);
}

// One step in three parts: registration, punches toward announced clients, confirmations. The
// registration interval, the punch limit and the confirmation window are all counted in calls of
// this method, not in time, so calling it more or less often than once a frame changes them.
void Skarn::skarn_serverPunch(SkarnEnv& env) {
    SkarnState& s = state_;
    if (s.skarn_server_counter == -1) {
        skarn_handleerror(env, log_type::warning, component::server, 0, "Server was not started.");
        return;
    }
    engine::ByteBuffer& buf = *s.skarn_server_buffer;

    // Registration: the datagram shows the master our public endpoint, the stream is where it tells
    // us of clients. An open stream is kept (the master keeps it too), so a registration costs a
    // blocking connect only when the stream is gone.
    if (s.skarn_server_counter < 1) {
        write_text(buf, "reg\n");
        env.network.send_to(s.skarn_server_udp, s.skarn_master, s.skarn_master_port, buf);
        skarn_handleerror(env, log_type::detail, component::server, 0,
                          "Reconnecting to master Server - Sent UDP Packet");
        write_text(buf, "reg\n");
        // Read before register_stream, which may open the stream itself. The retry below is meant
        // for a stream that was already open; one opened just now is not tried again if its send
        // fails.
        const bool was_open = env.network.is_connected(s.skarn_server_tcp);
        const bool up = register_stream(env);
        if (!up) {
            skarn_handleerror(env, log_type::warning, component::server, 0,
                              "Reconnecting to master Server - TCP Connection failed.");
        } else {
            skarn_handleerror(env, log_type::detail, component::server, 0,
                              "Reconnecting to master Server - Reconnected via TCP");
        }
        // A kept stream can have died without our hearing of it yet: then once more on a new one.
        if (!env.network.send(s.skarn_server_tcp, buf) && up && was_open) {
            s.skarn_server_stream_in.clear();
            if (env.network.connect(s.skarn_server_tcp, s.skarn_master, s.skarn_master_port,
                                    connect_timeout_))
                env.network.send(s.skarn_server_tcp, buf);
        }
        skarn_handleerror(env, log_type::detail, component::server, 0,
                          "Reconnecting to master Server - Sent TCP Packet");
        skarn_handleerror(env, log_type::detail, component::server, 0, "Reconnected to master Server.");
        s.skarn_server_counter = s.skarn_server_reconnect;
    } else {
        // With skarn_server_reconnect at 3, the three calls after a registration count down to 0
        // and the fourth registers again. Counting down happens only from 1 or more, so it cannot
        // reach -1, which would mean a server that is not started.
        --s.skarn_server_counter;
    }

    // Announced clients: our PUNCH opens our router toward them, until theirs reaches us.
    auto& requests = *s.skarn_server_incoming_requests;
    // erase hands back the entry that follows, so the iterator is advanced by hand only where the
    // entry is kept.
    for (auto it = requests.begin(); it != requests.end();) {
        const std::string key = it->first;
        const std::string ip = skarn_playerListIP(key);
        const int port = skarn_playerListPort(key);
        skarn_handleerror(env, log_type::detail, component::server, 0,
                          "Conencting with client " + ip + ":" + std::to_string(port));
        // The comparison is strict and comes before the send: with a limit of 10, punches go out
        // at counts 0 to 10, eleven in all, and the next call drops the entry. A client announced
        // again after that starts from 0.
        if (it->second > s.skarn_connection_timeouts) {
            skarn_handleerror(env, log_type::detail, component::server, 0, "Connection timed out.");
            it = requests.erase(it);
            continue;
        }
        // server_punch_from lists a client when its PUNCH arrives, so a listed key means the path
        // is open and punching can end. Answering that client is then the work of the
        // confirmations below.
        if (listed(*s.skarn_server_players, key)) {
            skarn_handleerror(env, log_type::detail, component::server, 0, "Connection established.");
            it = requests.erase(it);
            continue;
        }
        write_code(buf, skarn_msg::PUNCH);
        env.network.send_to(s.skarn_server_udp, ip, port, buf);
        ++it->second;
        ++it;
    }

    // Confirmations: one CONNECTED per PUNCH received, one a step, for 3 seconds of frames.
    const int window = 3 * env.frame_rate;
    auto& confirmations = *s.skarn_server_incoming_requests2;
    for (auto it = confirmations.begin(); it != confirmations.end();) {
        SkarnConfirmation& c = it->second;
        // At 60 frames a second the window is 180, and an entry lives through steps 0 to 180
        // before the next call removes it, along with anything still owed. The frame rate is read
        // anew at each call, so a change of it also affects windows already running.
        if (c.steps > window) {
            it = confirmations.erase(it);
            continue;
        }
        // Three PUNCHes arriving between two steps make owed 3, which is paid with one CONNECTED
        // in each of the next three steps. A step with nothing owed still counts toward the
        // window.
        if (c.owed > 0) {
            const std::string ip = skarn_playerListIP(it->first);
            skarn_handleerror(env, log_type::detail, component::server, 0,
                              "Making " + ip + " aware we are connected.");
            write_code(buf, skarn_msg::CONNECTED);
            env.network.send_to(s.skarn_server_udp, ip, skarn_playerListPort(it->first), buf);
            --c.owed;
        }
        ++c.steps;
        ++it;
    }
}

// Checks the endpoint before storing it, so the punch loop can split and use a stored key without
// checking it again. An announcement that fails the check is dropped without a log line.
void Skarn::announce(SkarnEnv& env, const std::string& address, const std::string& port_text) {
    SkarnState& s = state_;
    const int port = parse_port(port_text);
    if (!engine::is_numeric_ipv4(address) || port == 0) return;
    const std::string key = key_of(address, port);
    auto& requests = *s.skarn_server_incoming_requests;
    // A full table turns away new clients only; one already in it passes and is left as it stands.
    // Room comes back as entries time out or connect.
    if (!requests.contains(key) && requests.size() >= max_announced) return;
    requests.try_emplace(key, 0);  // announced again: it keeps its count
    skarn_handleerror(env, log_type::detail, component::server, 0,
                      "Client " + address + std::to_string(port) + "wants to connect.");
}

void Skarn::server_master_bytes(SkarnEnv& env, std::span<const std::uint8_t> bytes) {
    std::string& in = state_.skarn_server_stream_in;
    in.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // One read may hold several messages and end inside another: each whole one is taken, the rest
    // waits for the next read.
    while (!in.empty()) {
        const MasterMessage m =
            read_master_message(std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()));
        if (m.status == MasterMessage::Status::incomplete) {
            // The size is tested only when no whole message heads the buffer, so a long read made
            // of many short messages is not thrown away.
            if (in.size() > max_master_message) in.clear();
            return;
        }
        if (m.status == MasterMessage::Status::unknown) {
            skarn_handleerror(env, log_type::detail, component::server, 0,
                              "Unknown message from master server. (" + code_text(m.code) + ")");
            in.clear();  // where it ends cannot be told, so nothing after it can be read either
            return;
        }
        const std::string address = m.address;
        const std::string port = m.port;
        const std::int8_t code = m.code;
        // A complete message is at least one byte long, so each pass shortens the buffer and the
        // loop ends.
        in.erase(0, m.length);
        // SERVERNOTCONNECTED also parses as complete, but it means nothing to a server. It is
        // logged, and since its length is known, reading goes on with the message after it, unlike
        // with an unknown code.
        if (code == static_cast<std::int8_t>(skarn_msg::CONNECTIONDATA)) {
            announce(env, address, port);
        } else {
            skarn_handleerror(env, log_type::detail, component::server, 0,
                              "Unknown message from master server. (" + code_text(code) + ")");
        }
    }
}

// Registers the sender of a valid PUNCH, or credits it with another answer if it is already a
// player. Nothing is sent from here: the reply waits for the next skarn_serverPunch, which also
// drops the announced request once it finds the key in the player list.
void Skarn::server_punch_from(SkarnEnv& env, const std::string& ip, int port) {
    SkarnState& s = state_;
    const std::string key = key_of(ip, port);
    std::vector<std::string>& players = *s.skarn_server_players;
    // Known players come before the room check, so a full session still answers them. After their
    // window has ended there is no confirmation entry left, and further PUNCHes from them have no
    // effect.
    if (listed(players, key)) {
        // Still punching, so our CONNECTED has not reached it yet: it earns one more.
        if (SkarnConfirmation* c = s.skarn_server_incoming_requests2->find(key)) ++c->owed;
        return;
    }
    // With a maximum of 8, a newcomer is taken while the list holds 7 and ignored once it holds 8.
    // It gets no refusal and simply punches until its own limit.
    if (static_cast<int>(players.size()) >= s.skarn_server_max_players) return;  // no room in the session
    players.push_back(key);
    // Starts the window at step 0 with one answer owed, for the PUNCH just received. An entry left
    // from an earlier connection of the same key is replaced, so its window starts over.
    s.skarn_server_incoming_requests2->insert_or_assign(key, SkarnConfirmation{0, 1});
    skarn_handleerror(env, log_type::detail, component::server, 0,
                      "CONNECTED TO CLIENT " + ip + ":" + std::to_string(port));
}

// Sorts events by socket: the stream carries master messages and the game socket carries PUNCHes.
// Events of other sockets are ignored, so the caller need not filter them.
void Skarn::skarn_serverNetworking(SkarnEnv& env, const engine::NetEvent& event) {
    SkarnState& s = state_;
    if (s.skarn_server_counter == -1) {
        skarn_handleerror(env, log_type::warning, component::server, 0, "Server was not started.");
        return;
    }
    if (event.socket != s.skarn_server_udp && event.socket != s.skarn_server_tcp) return;
    if (event.socket == s.skarn_server_tcp) {
        if (event.type == engine::NetEventType::disconnect) s.skarn_server_stream_in.clear();
        // The addresses are compared as text, so the master has to be configured in the same form
        // as the network layer reports it in event.ip.
        if (event.type != engine::NetEventType::data || event.ip != s.skarn_master) return;
        skarn_handleerror(env, log_type::detail, component::server, 0, "Got message from master server");
        server_master_bytes(env, event.buffer.bytes());
        return;
    }
    // A PUNCH from anybody, announced or not: that is what lets a client connect directly.
    const auto bytes = event.buffer.bytes();
    // The size is tested before the first byte is read, so an empty datagram is never indexed.
    // Datagrams of other lengths, such as game traffic on the same socket, fall through here
    // without effect.
    if (event.type != engine::NetEventType::data || bytes.size() != 1 ||
        static_cast<std::int8_t>(bytes[0]) != static_cast<std::int8_t>(skarn_msg::PUNCH))
        return;
    if (!engine::is_numeric_ipv4(event.ip) || event.port < 1 || event.port > 65535) return;
    // The master server is never a player: a PUNCH in its name is somebody else's forgery.
    if (event.ip == s.skarn_master && event.port == s.skarn_master_port) return;
    server_punch_from(env, event.ip, event.port);
}

// Closes both sockets, the UDP one included, whereas stopping a client closes only its stream. The
// keys already in the player list stay there.
void Skarn::skarn_stopServer(SkarnEnv& env) {
    SkarnState& s = state_;
    skarn_handleerror(env, log_type::detail, component::server, 0, "Stopping server...");
    if (s.skarn_server_counter == -1) {
        skarn_handleerror(env, log_type::detail, component::server, 0, "Server was not started.");
        return;
    }
    env.network.close(s.skarn_server_udp);
    env.network.close(s.skarn_server_tcp);
    s.skarn_server_udp = -1;
    s.skarn_server_tcp = -1;
    s.skarn_server_buffer = nullptr;
    // Back at -1, the step and event methods return early instead of reaching the pointers and
    // maps cleared here, and a second stop only logs.
    s.skarn_server_counter = -1;
    s.skarn_server_incoming_requests.reset();
    s.skarn_server_incoming_requests2.reset();
    s.skarn_server_players = nullptr;  // the engine's list: left to the engine
    s.skarn_server_stream_in.clear();
    skarn_handleerror(env, log_type::detail, component::server, 0, "Server stopped");
}

// --- Client ----------------------------------------------------------------------------------------

int Skarn::skarn_createClient(SkarnEnv& env, int udp, const std::string& serverip, engine::ByteBuffer* buffer,
                              int directconnect, int port) {
    SkarnState& s = state_;
    // The count is just a first guess, since stopped clients leave gaps. With ids 0, 1 and 2 and
    // client 1 stopped, the count is 2, which is taken, so the new client gets 3.
    int id = static_cast<int>(s.skarn_clients.size());
    while (s.skarn_clients.contains(id)) ++id;
    skarn_handleerror(env, log_type::detail, component::client, id, "Starting...");

    SkarnClient fresh;
    fresh.udp = udp;
    fresh.tcp = env.network.create_tcp_socket();
    fresh.buffer = buffer;
    // Stored before it is checked, so that a failed start can go through skarn_stopClient, which
    // finds the record by id, closes the stream and erases it. From here on the map's own record
    // is used, as fresh has been moved from.
    s.skarn_clients.insert_or_assign(id, std::move(fresh));
    SkarnClient& c = *s.skarn_clients.find(id);
    if (c.udp < 0 || c.tcp < 0 || !c.buffer) {
        skarn_handleerror(env, log_type::error, component::client, id, "Could not start Client!");
        skarn_stopClient(env, id);
        return 0;
    }
    c.serverip = serverip;
    c.serverport = port;
    c.timeout = 0;
    // Reduced to 0 or 1 because skarn_clientPunch compares it with exactly 1.
    c.directconnect = directconnect != 0 ? 1 : 0;
    c.connected = 0;

    if (c.directconnect == 0) {
        skarn_handleerror(env, log_type::detail, component::client, id, "Setting up hole punch.");
        // The datagram shows the master our public endpoint; the stream asks for the server's.
        write_text(*c.buffer, "connect\n");
        skarn_handleerror(env, log_type::detail, component::client, id,
                          "Requesting connection Data - Sent UDP Packet");
        env.network.send_to(c.udp, s.skarn_master, s.skarn_master_port, *c.buffer);
        // Names the server being asked for. The text stays in the buffer during the connect and is
        // sent only if that succeeds.
        write_text(*c.buffer, "connect\n" + serverip + "\n");
        if (!env.network.connect(c.tcp, s.skarn_master, s.skarn_master_port, connect_timeout_)) {
            skarn_handleerror(
                env, log_type::warning, component::client, id,
                "Requesting connection Data - Master Server Connection failed. Fallback to direct "
                "connect.");
            // Punching now goes to the address and port the caller passed in. Setting this also
            // closes the door to a later answer from the master, which counts only while
            // directconnect is 0.
            c.directconnect = 1;
        } else {
            skarn_handleerror(env, log_type::detail, component::client, id,
                              "Requesting connection Data - Connected via TCP");
            env.network.send(c.tcp, *c.buffer);
            skarn_handleerror(env, log_type::detail, component::client, id,
                              "Requesting connection Data - Sent TCP Packet");
        }
    } else {
        skarn_handleerror(env, log_type::detail, component::client, id,
                          "We are not holepunching on request.");
    }
    skarn_handleerror(env, log_type::detail, component::client, id, "Started");
    return id;
}

// Sends one PUNCH per call between the moment directconnect is set and the server's confirmation.
// Before and after that it does nothing but report that the client exists.
int Skarn::skarn_clientPunch(SkarnEnv& env, int id) {
    SkarnClient* c = state_.skarn_clients.find(id);
    if (!c) {
        skarn_handleerror(env, log_type::detail, component::client, id, "Client not found");
        return 0;
    }
    // Waiting for the master's answer costs no attempt: there is no time limit on it.
    if (c->connected == 0 && c->directconnect == 1) {
        skarn_handleerror(env, log_type::detail, component::client, id,
                          "Connecting with server " + c->serverip + ":" + std::to_string(c->serverport));
        const int count = c->timeout + 1;
        write_code(*c->buffer, skarn_msg::PUNCH);
        env.network.send_to(c->udp, c->serverip, c->serverport, *c->buffer);
        // The PUNCH has gone out before this test: with a limit of 10, calls 1 to 10 send and
        // store their count, and call 11 sends one more and gives up.
        if (count > state_.skarn_connection_timeouts) {
            skarn_handleerror(env, log_type::error, component::client, id, "Could not connect to server!");
            // Stopping erases the record that c points to, so c must not be used after this line.
            skarn_stopClient(env, id);
            return 0;
        }
        c->timeout = count;
    }
    return 1;
}

// The result tells the stream reader whether to stop: true ends the wait and discards the rest of
// the stream, false leaves the client waiting and the reader goes on with the next message.
bool Skarn::client_master_message(SkarnEnv& env, int id, SkarnClient& c, std::int8_t code,
                                  const std::string& address, const std::string& port_text) {
    if (code == static_cast<std::int8_t>(skarn_msg::CONNECTIONDATA)) {
        const int port = parse_port(port_text);
        if (!engine::is_numeric_ipv4(address) || port == 0) return false;  // malformed: still waiting
        skarn_handleerror(env, log_type::detail, component::client, id, "Server found!");
        // Replaces the endpoint given at creation. Both the punches and the check on where a
        // CONNECTED comes from use the new one.
        c.serverip = address;
        c.serverport = port;
        c.directconnect = 1;
        return true;
    }
    if (code == static_cast<std::int8_t>(skarn_msg::SERVERNOTCONNECTED)) {
        skarn_handleerror(env, log_type::detail, component::client, id,
                          "Remote server not connected to master server, try a direct connect.");
        // The endpoint given at creation is kept, and the punches go there.
        c.directconnect = 1;
        return true;
    }
    skarn_handleerror(env, log_type::detail, component::client, id,
                      "Unknown message from master server. (" + code_text(code) + ")");
    return false;
}

void Skarn::skarn_clientNetworking(SkarnEnv& env, int id, const engine::NetEvent& event) {
    SkarnState& s = state_;
    SkarnClient* cp = s.skarn_clients.find(id);
    if (!cp) {
        skarn_handleerror(env, log_type::detail, component::client, id, "Client not found");
        return;
    }
    SkarnClient& c = *cp;
    if (event.socket != c.udp && event.socket != c.tcp) return;
    // The rest of a half-received message cannot come any more, and its bytes must not be joined
    // to later ones.
    if (event.socket == c.tcp && event.type == engine::NetEventType::disconnect) c.stream_in.clear();
    if (event.type != engine::NetEventType::data) return;
    const auto bytes = event.buffer.bytes();

    // The stream goes to the master only; on the game socket the master is its address and port,
    // since a game server may well share the master's address.
    const bool from_master =
        event.ip == s.skarn_master &&
        (event.socket == c.tcp || (event.socket == c.udp && event.port == s.skarn_master_port));
    if (from_master) {
        skarn_handleerror(env, log_type::detail, component::client, id, "Got message from master server");
        // One answer, while it is awaited: later ones cannot move the punches elsewhere.
        if (c.directconnect != 0) return;
        // A datagram stands alone: it is parsed in place and never stored. One that is cut short,
        // or has bytes after its message, is ignored.
        if (event.socket == c.udp) {
            const MasterMessage m = read_master_message(bytes);
            if (m.status == MasterMessage::Status::unknown) {
                skarn_handleerror(env, log_type::detail, component::client, id,
                                  "Unknown message from master server. (" + code_text(m.code) + ")");
            } else if (m.status == MasterMessage::Status::complete && m.length == bytes.size()) {
                client_master_message(env, id, c, m.code, m.address, m.port);
            }
            return;
        }
        c.stream_in.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        while (!c.stream_in.empty()) {
            const MasterMessage m = read_master_message(
                std::span(reinterpret_cast<const std::uint8_t*>(c.stream_in.data()), c.stream_in.size()));
            if (m.status == MasterMessage::Status::incomplete) {
                if (c.stream_in.size() > max_master_message) c.stream_in.clear();
                return;
            }
            if (m.status == MasterMessage::Status::unknown) {
                skarn_handleerror(env, log_type::detail, component::client, id,
                                  "Unknown message from master server. (" + code_text(m.code) + ")");
                c.stream_in.clear();
                return;
            }
            // The parsed message holds its own copies of the strings, so the bytes can go before
            // it is handled.
            c.stream_in.erase(0, m.length);
            if (client_master_message(env, id, c, m.code, m.address, m.port)) {
                c.stream_in.clear();  // answered: whatever follows is not read
                return;
            }
        }
        return;
    }

    // Once connected is set, game datagrams are no longer looked at here. A PUNCH from the server
    // gets this far but changes nothing, as it has done its work by opening the server's router.
    if (event.socket == c.udp && c.connected == 0 && event.ip == c.serverip) {
        skarn_handleerror(env, log_type::detail, component::client, id, "Got message from server");
        if (bytes.size() == 1 &&
            static_cast<std::int8_t>(bytes[0]) == static_cast<std::int8_t>(skarn_msg::CONNECTED)) {
            skarn_handleerror(env, log_type::detail, component::client, id, "CONNECTED TO SERVER!");
            c.connected = 1;
        }
    }
}

int Skarn::skarn_clientIsConnected(SkarnEnv& env, int id) {
    const SkarnClient* c = state_.skarn_clients.find(id);
    if (!c) {
        skarn_handleerror(env, log_type::detail, component::client, id, "Client not found");
        return 0;
    }
    // Zero stands for a client still waiting as well as for a missing one; only the log line tells
    // them apart.
    return c->connected;
}

void Skarn::skarn_stopClient(SkarnEnv& env, int id) {
    skarn_handleerror(env, log_type::detail, component::client, id, "Stopping client...");
    const SkarnClient* c = state_.skarn_clients.find(id);
    if (!c) {
        skarn_handleerror(env, log_type::detail, component::client, id, "Client not found");
        return;
    }
    // The stream is the layer's own; the UDP socket is the engine's and stays.
    env.network.close(c->tcp);
    // Comes after the close because c points into the map. References to this client held by a
    // caller are invalid from here on.
    state_.skarn_clients.erase(id);
    skarn_handleerror(env, log_type::detail, component::client, id, "Client stopped...");
}

}  // namespace skarn
