// The client session: the connection to one server (through the traversal layer, or by the engine's
// own request), the pings both ways and the stop when the server falls silent, and the messages the
// server sends, plain or out of an envelope.
#include <algorithm>

#include "engine/world.h"
#include "net/engine/room_sync.h"
#include "net/engine/session.h"
#include "net/engine/signed_packets.h"
#include "net/engine/traversal_link.h"
#include "net/engine/vorn.h"

namespace net {
namespace {

// The message is the packet id alone, one signed byte at the front of the session's shared buffer.
// Without the rewind the id would land behind whatever was written there before.
void send_to_server(VornState& s, vorn_packet p) {
    s.buffer.rewind();
    s.buffer.write_s8(static_cast<std::int8_t>(p));
    s.network->send_to(s.socketOrServer, s.server_ip, s.server_port, s.buffer);
}

// Plain messages are taken from the server's address; its port is not compared.
engine::ByteBuffer* from_server(VornState& s) {
    // A null from datagram() and a message from another address look the same to the callers: both
    // mean that there is nothing to handle.
    engine::ByteBuffer* b = datagram(s);
    return b && s.event->ip == s.server_ip ? b : nullptr;
}

}  // namespace

// Returns 1 once the socket is open and the session state is set up, which does not mean that the
// server has answered: isConnected stays 0 until vorn_clientConnectNetworking takes the accept
// packet. A failure on the way runs vorn_clientStop and returns 0.
int vorn_clientStart(engine::World& w, VornState& s, const std::string& ip, int port) {
    constexpr const char* tag = "vorn_clientStart";
    vorn_debugger(w, s, tag, vlog::debug, "STARTING CLIENT");
    // Port 0 lets the system choose a free local port. The server is reached at its own port, kept
    // in server_port.
    s.socketOrServer = s.network->create_udp_socket("0.0.0.0", 0);
    if (s.socketOrServer < 0) {
        const int value = s.socketOrServer;
        vorn_debugger(w, s, tag, vlog::debug,
                      "Could not start Client! Return of create_udp_socket: " + std::to_string(value));
        vorn_clientStop(w, s);
        return 0;
    }
    s.network->set_receive_buffer(s.socketOrServer, socket_receive_buffer);
    // Set before the skarn branch, which reads both from the state. from_server later compares the
    // address of incoming datagrams with server_ip.
    s.server_ip = ip;
    s.server_port = port;
    if (s.use_skarn == 1) {
        vorn_debugger(w, s, tag, vlog::debug, "LOADING SKARN");
        s.skarn_client_id =
            skarn_createClient(w, s, s.socketOrServer, s.server_ip, s.buffer, 0, s.server_port);
        // Zero is the good result here, the opposite of this function's own return value.
        if (s.skarn_client_id != 0) {
            vorn_debugger(w, s, tag, vlog::error,
                          "Could not start skarn client instance! Check skarn log, increase log level if "
                          "neccesary.");
            vorn_clientStop(w, s);
            return 0;
        }
    }
    // Each emplace puts a fresh container in place of what an earlier session left, so no old
    // player or variable group is carried into this one.
    s.signedPackets.emplace();
    s.ackStreams.clear();
    s.signedPacketsCategories.emplace();
    s.playerlist.emplace();
    s.grouplist.emplace();
    s.isServer = 0;
    s.isConnected = 0;
    s.started = 1;
    // Both countdowns are in calls of vorn_clientCheckConnection. With a global_timeout of 120
    // they start at 60 and 120: the first ping goes out on the 62nd call, when the first has
    // reached -1, well before the second can run out on the 122nd.
    s.clientTimeoutSend = s.global_timeout / 2;
    s.clientTimeoutRecv = s.global_timeout;
    vorn_debugger(w, s, tag, vlog::info,
                  "CLIENT STARTED, will now connect with server " + player_key(ip, port));
    return 1;
}

void vorn_clientStop(engine::World& w, VornState& s) {
    vorn_debugger(w, s, "vorn_clientStop", vlog::warning, "STOPPING CLIENT");
    // Taken before vorn_shutdown works on the state, so that the close at the end gets this
    // session's socket whatever the shutdown does to the field.
    const int socket = s.socketOrServer;
    vorn_shutdown(s);
    // skarn was created on this socket, so it is stopped while the socket is still open.
    if (s.use_skarn == 1) skarn_stopClient(w, s, s.skarn_client_id);
    // Nothing is sent or received on it after the stop.
    s.network->close(socket);
}

// One request per call, to be called again until the server accepts. It does not look at
// isConnected itself, so the caller must stop calling once connected, or the count runs on and
// closes the session.
void vorn_clientConnect(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_clientConnect";
    vorn_log(w, s, tag, vlog::debug,
             [&] { return "Connecting with server " + player_key(s.server_ip, s.server_port); });
    // Counted before the test below: from 0 and with a global_timeout of 120, the 121st call still
    // sends its request and then gives up.
    ++s.client_timeout;
    send_to_server(s, vorn_packet::CLIENT_REQUESTCONNECT);
    vorn_debugger(w, s, tag, vlog::traffic, "Sending packet vorn_packet.CLIENT_REQUESTCONNECT");
    if (s.client_timeout > s.global_timeout) {
        vorn_debugger(w, s, tag, vlog::error, "Could not connect to server!");
        vorn_clientStop(w, s);
    }
}

void vorn_clientConnectNetworking(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_clientConnectNetworking";
    // Requests are repeated, so more than one accept may come back. This test lets only the first
    // through, and vorn_roomstart runs once per connection.
    if (s.isConnected != 0) return;
    engine::ByteBuffer* b = from_server(s);
    if (!b || first_byte(*b) != static_cast<int>(vorn_packet::SERVER_CONREQACCEPT)) return;
    s.isConnected = 1;
    vorn_debugger(w, s, tag, vlog::traffic, "Got packet vorn_packet.SERVER_CONREQACCEPT");
    vorn_debugger(w, s, tag, vlog::info, "CONNECTED TO SERVER!");
    vorn_roomstart(w, s);
}

// Returns 1 while the connection stands, 0 when there is none or when this call has just closed
// it. One call is one tick of both countdowns.
int vorn_clientCheckConnection(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_clientCheckConnection";
    if (s.isConnected == 0) return 0;
    const int G = s.global_timeout;
    if (s.clientTimeoutSend < 0) {
        vorn_debugger(w, s, tag, vlog::debug, "CLIENT: pinging...");
        s.buffer.rewind();
        s.buffer.write_s8(static_cast<std::int8_t>(vorn_packet::PING));
        vorn_debugger(w, s, tag, vlog::traffic, "Sending packet vorn_packet.PING");
        s.network->send_to(s.socketOrServer, s.server_ip, s.server_port, s.buffer);
    }
    // Pings go out in bursts, so that one lost datagram does little harm. With G at 120 every call
    // from -1 down to -31 sends one, 31 in a row; the last sets the counter to 30, and 30 quiet
    // calls follow.
    if (s.clientTimeoutSend < -G / 4) s.clientTimeoutSend = G / 4;
    if (s.clientTimeoutRecv < 0) {
        vorn_debugger(w, s, tag, vlog::error, "CLIENT: PING FAILED! Closing client!");
        vorn_clientStop(w, s);
        // Leaves before the countdowns are touched, since the session has been shut down.
        return 0;
    }
    --s.clientTimeoutSend;
    --s.clientTimeoutRecv;
    return 1;
}

void vorn_clientCheckConnectionNetworking(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_clientCheckConnectionNetworking";
    if (s.isConnected != 1) return;
    engine::ByteBuffer* b = from_server(s);
    if (!b || first_byte(*b) != static_cast<int>(vorn_packet::PING)) return;
    // Only a PING refills the countdown here; other messages from the server do not count as a
    // sign of life.
    s.clientTimeoutRecv = s.global_timeout;
    vorn_debugger(w, s, tag, vlog::traffic, "Got packet vorn_packet.PING");
    vorn_debugger(w, s, tag, vlog::debug, "Ping recieved.");
}

void vorn_clientNetworking(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_clientNetworking";
    if (s.isConnected != 1) return;
    engine::ByteBuffer* b = from_server(s);
    if (!b) return;
    // Reading the id moves past it, so the readers in the cases below begin at the message's
    // contents. A message too short for its hash is dropped before it changes any state.
    const auto id = b->read_s8();
    if (!id) return;
    switch (*id) {
        case static_cast<int>(vorn_packet::SERVER_GREETINGS): {
            const auto hash = read_player_hash(*b);
            if (!hash) return;
            s.playerhash = *hash;
            if (s.playerlist) s.playerlist->push_back(*hash);
            // Entities that called mp_sync before the greeting took the playerhash of that moment
            // as their owner. They are moved to the new one here; otherwise mp_unsync would take
            // them for another player's and destroy them instead of announcing their release.
            for (const auto& [instance, eid] : s.localInstances) {
                engine::Entity* e = w.get(eid);
                if (!e) continue;
                if (std::string* owner = vorn_entity_owner(*e)) *owner = *hash;
                vorn_log(w, s, tag, vlog::debug, [&] {
                    const std::string* own_id = vorn_entity_instance_hash(*e);
                    return "Updated instance " + w.kinds().get(e->kind).name + "." +
                           std::to_string(e->serial) + " local playerhash! Internal hash of instance: " +
                           (own_id ? *own_id : std::string());
                });
            }
            vorn_log(w, s, tag, vlog::traffic, [&] {
                return "Got packet vorn_packet.SERVER_GREETINGS with contents {" +
                       describe_player_hash(*hash) + "}";
            });
            vorn_debugger(w, s, tag, vlog::info, "Got greetings from server");
            break;
        }
        case static_cast<int>(vorn_packet::PLAYERCONNECTED): {
            const auto hash = read_player_hash(*b);
            if (!hash) return;
            if (s.playerlist) s.playerlist->push_back(*hash);
            vorn_log(w, s, tag, vlog::traffic, [&] {
                return "Got packet vorn_packet.PLAYERCONNECTED with contents {" +
                       describe_player_hash(*hash) + "}";
            });
            vorn_debugger(w, s, tag, vlog::info, "Player " + *hash + " connected.");
            break;
        }
        case static_cast<int>(vorn_packet::PLAYERDISCONNECTED): {
            const auto hash = read_player_hash(*b);
            if (!hash) return;
            // A hash that is not in the list changes nothing, and the departure is still logged.
            if (s.playerlist) {
                auto& list = *s.playerlist;
                const auto it = std::find(list.begin(), list.end(), *hash);
                if (it != list.end()) list.erase(it);
            }
            vorn_log(w, s, tag, vlog::traffic, [&] {
                return "Got packet vorn_packet.PLAYERDISCONNECTED with contents {" +
                       describe_player_hash(*hash) + "}";
            });
            vorn_debugger(w, s, tag, vlog::info, "Player " + *hash + " disconnected.");
            break;
        }
        case static_cast<int>(vorn_packet::INSTANCE_VARGROUP): {
            vorn_debugger(w, s, tag, vlog::debug, "Got a update packet");
            std::string description;
            vorn_recieveVarGroup(w, s, description);
            break;
        }
        case static_cast<int>(vorn_packet::SERVER_INSTANCEREMOVED):
            vorn_clientHandleInstanceRemoved(w, s);
            break;
        // PING and SERVER_CONREQACCEPT end here too, as the functions above handle them, along
        // with ids this client does not know.
        default: break;
    }
}

}  // namespace net
