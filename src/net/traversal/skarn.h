#pragma once
// The NAT-traversal layer `skarn`: a game server registers with the master server, a client asks the
// master for the server's public endpoint, and both punch UDP datagrams toward each other from their
// game sockets until the server has seen the client and confirmed it.
//
// The layer has no game socket of its own. It sends on the engine's UDP socket of either role, writes
// into the engine's byte buffer from offset 0 as every sender does, and adds one stream socket per role
// for talking to the master server. All of its state is one record, `SkarnState`, held by a `Skarn`
// object that the engine owns; nothing lives in globals of the process.
//
// What travels (strings end in one zero byte, LF is byte 10):
//   to the master:   game server "reg" LF by datagram and over its stream, at every registration;
//                    client "connect" LF by datagram, then "connect" LF address LF over its stream
//   from the master: CONNECTIONDATA (-1, address string, port string) and SERVERNOTCONNECTED (-2)
//   game to game:    PUNCH (-3) both ways, CONNECTED (-4) from the server to a client
//
// Anything may arrive on a game socket, so the layer is stricter than the wire needs:
// - A PUNCH or CONNECTED is a datagram of exactly that one byte. A master message is exactly one whole
//   message, its addresses numeric IPv4 and its ports 1 to 65535; anything else is ignored.
// - The server takes a new punching endpoint only while its session has room for another client, and
//   never the master server's own address and port.
// - The server answers each PUNCH of a newly registered endpoint with one CONNECTED, for 3 seconds of
//   frames, so a forged PUNCH draws no more datagrams toward its forged source than it sent.
// - A client takes the master's answer only from the master, only while it waits for it, and once.
// - Master messages on a stream are split on their own boundaries, whatever pieces the reads give.
//
// The operations run on the frame loop's one thread: the punches in the engine's step, the handlers
// in its network event, one event at a time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dialogs.h"
#include "engine/net/byte_buffer.h"
#include "engine/net/network.h"
#include "engine/net/ordered_map.h"

namespace skarn {

// The message codes, the first byte of every message (a signed 8-bit integer). Negative, so they never
// meet the engine's own codes 100 to 127 in the same event.
enum class skarn_msg : std::int8_t {
    CONNECTIONDATA = -1,
    SERVERNOTCONNECTED = -2,
    PUNCH = -3,
    CONNECTED = -4,
};

// Log types and components of `skarn_handleerror`.
namespace log_type {
inline constexpr int detail = 0;   // printed only when debugging
inline constexpr int warning = 1;  // printed; a message box too when debugging
inline constexpr int error = 2;    // printed and a message box
}  // namespace log_type
namespace component {
inline constexpr int main = 0;
inline constexpr int server = 1;
inline constexpr int client = 2;
}  // namespace component

// What a call may use besides the layer's own state: the engine's sockets, the frame rate of the room
// current at that moment, and the dialogs for the message boxes (null without a front end: the line is
// then only printed).
struct SkarnEnv {
    engine::Network& network;
    int frame_rate = 60;
    engine::Dialogs* dialogs = nullptr;
};

// Where the lines go: one line, without its line break. Empty: the standard output.
using SkarnSink = std::function<void(std::string_view line)>;

// A client the master announced (server side): PUNCHes sent to it so far.
using SkarnRequests = engine::OrderedMap<std::string, int>;

// A client that punched through (server side). Every PUNCH it sends within its window earns it one
// CONNECTED; they go out one per step.
struct SkarnConfirmation {
    int steps = 0;  // steps of the window gone by
    int owed = 0;   // PUNCHes not yet answered
};
using SkarnConfirmations = engine::OrderedMap<std::string, SkarnConfirmation>;

// One client, the values its maps hold under its id.
struct SkarnClient {
    int udp = -1;                          // the engine's UDP socket
    int tcp = -1;                          // the stream to the master server
    engine::ByteBuffer* buffer = nullptr;  // the engine's buffer
    std::string serverip;                  // as passed at creation, then as the master reports it
    int serverport = 0;
    int timeout = 0;        // PUNCHes sent so far
    int directconnect = 0;  // 1 once it may punch: the master answered, or cannot be reached
    int connected = 0;      // 1 once the server confirmed
    std::string stream_in;  // master bytes of a message whose end has not come yet
};

// The layer's globals, at their values before `skarn_config`.
struct SkarnState {
    std::string skarn_master;
    int skarn_master_port = 0;
    int skarn_server_reconnect = 0;     // steps between registrations
    int skarn_connection_timeouts = 0;  // punch limit, in attempts
    int skarn_debug = 0;
    int skarn_silent = 1;

    int skarn_server_udp = -1;
    int skarn_server_tcp = -1;
    engine::ByteBuffer* skarn_server_buffer = nullptr;  // -1: none
    int skarn_server_counter = -1;                      // steps to the next registration; -1 not started
    std::optional<SkarnRequests> skarn_server_incoming_requests;
    std::optional<SkarnConfirmations> skarn_server_incoming_requests2;
    std::vector<std::string>* skarn_server_players = nullptr;  // the engine's list; -1: none
    int skarn_server_max_players = 0;                          // clients the session was started for
    std::string skarn_server_stream_in;  // master bytes of a message whose end has not come yet

    // The client maps, one record per id; a client exists while it has an entry.
    engine::OrderedMap<int, SkarnClient> skarn_clients;
};

class Skarn {
public:
    // A blocking connect to the master server holds the frame for at most this long.
    static constexpr std::chrono::milliseconds default_connect_timeout{1500};
    // Announced clients punched at once; the master announces one per client that asks for us.
    static constexpr std::size_t max_announced = 64;
    // A master message is a code and two short strings; a stream that runs on past this without ending
    // one is sending something else.
    static constexpr std::size_t max_master_message = 64;

    Skarn() = default;
    explicit Skarn(SkarnSink sink) : sink_(std::move(sink)) {}

    void skarn_config(SkarnEnv& env, const std::string& master, int master_port, int reconnect,
                      int connection_timeouts, int debug, int silent);
    // One log line of the given type and component: "-- SKARN : " + the component's text + message.
    void skarn_handleerror(SkarnEnv& env, int type, int comp, int client_id, std::string_view message);

    // 1 started, 0 failed. `players` is the engine's list of connected client keys, which the layer
    // appends to; it takes new endpoints only while the list holds fewer than `max_players`.
    int skarn_createServer(SkarnEnv& env, int udp, engine::ByteBuffer* buffer,
                           std::vector<std::string>* players, int max_players);
    void skarn_serverPunch(SkarnEnv& env);
    void skarn_serverNetworking(SkarnEnv& env, const engine::NetEvent& event);
    void skarn_stopServer(SkarnEnv& env);

    // The client's id; 0 also when it could not be made.
    int skarn_createClient(SkarnEnv& env, int udp, const std::string& serverip, engine::ByteBuffer* buffer,
                           int directconnect, int port);
    // 1 while the client exists; 0 when it is gone or has just given up.
    int skarn_clientPunch(SkarnEnv& env, int id);
    void skarn_clientNetworking(SkarnEnv& env, int id, const engine::NetEvent& event);
    int skarn_clientIsConnected(SkarnEnv& env, int id);
    void skarn_stopClient(SkarnEnv& env, int id);

    const SkarnState& state() const { return state_; }
    void set_sink(SkarnSink sink) { sink_ = std::move(sink); }
    void set_connect_timeout(std::chrono::milliseconds t) { connect_timeout_ = t; }

private:
    void server_master_bytes(SkarnEnv& env, std::span<const std::uint8_t> bytes);
    void announce(SkarnEnv& env, const std::string& address, const std::string& port_text);
    void server_punch_from(SkarnEnv& env, const std::string& ip, int port);
    // True when the answer was taken.
    bool client_master_message(SkarnEnv& env, int id, SkarnClient& c, std::int8_t code,
                               const std::string& address, const std::string& port_text);
    bool register_stream(SkarnEnv& env);  // false when the stream could not be had
    // Writes one byte, or one string, into the buffer from offset 0.
    static void write_code(engine::ByteBuffer& b, skarn_msg code);
    static void write_text(engine::ByteBuffer& b, std::string_view text);

    SkarnState state_;
    SkarnSink sink_;
    std::chrono::milliseconds connect_timeout_ = default_connect_timeout;
};

// --- The layer's own copies of the engine's text helpers -----------------------------------------
// Piece `index` of the text cut at `separator`: piece 0 runs up to the first separator, the last piece
// to the end, and an index past the last piece gives the last piece.
std::string skarn_string_explode(std::string_view text, char separator, int index);
// A key is address ":" port.
std::string skarn_playerListIP(std::string_view key);
int skarn_playerListPort(std::string_view key);  // 0 when the port part is no whole number

// --- Reading master messages -----------------------------------------------------------------------
// One master message at the start of some bytes.
struct MasterMessage {
    enum class Status {
        complete,    // `length` bytes make the message
        incomplete,  // its end has not come yet
        unknown,     // a code the layer does not know: where it ends cannot be told
    };
    Status status = Status::incomplete;
    std::int8_t code = 0;
    std::size_t length = 0;
    std::string address;  // CONNECTIONDATA only
    std::string port;
};
MasterMessage read_master_message(std::span<const std::uint8_t> bytes);
// A port text: one to five decimal digits naming 1 to 65535; 0 for anything else.
int parse_port(std::string_view text);

}  // namespace skarn
