#pragma once
// The session work that the engine entity's step and network dispatch drive, in the order vorn.cpp
// calls it: the server's (server.cpp), the client's (client.cpp); signed packets are in
// signed_packets.h, instance synchronisation and rooms in room_sync.h. Each runs on the engine's state;
// the handlers read the current event in `s.event`.
#include <string>
#include <string_view>

#include "net/engine/vorn_log.h"
#include "net/engine/vorn_state.h"

namespace engine {
class World;
}

namespace net {

// What the engine asks of the system for its socket's receive queue: a frame of eight players with
// twenty moving entities each brings the server a few thousand small datagrams, several times what a
// default queue holds (the rest would be dropped). The system grants at most its own ceiling.
inline constexpr int socket_receive_buffer = 8 * 1024 * 1024;

// --- Server --------------------------------------------------------------------------------------
int vorn_serverStart(engine::World& w, VornState& s, int port, int maxclients);
void vorn_serverStop(engine::World& w, VornState& s);
void vorn_serverCheckConnections(engine::World& w, VornState& s);   // pings and client timeouts
void vorn_serverConnectNetworking(engine::World& w, VornState& s);  // traversal off: connection requests
void vorn_serverSyncPlayersSKARN(engine::World& w, VornState& s);   // traversal on: the layer's player list
void vorn_serverCheckConnectionsNetworking(engine::World& w, VornState& s);  // a PING arrived
void vorn_serverNetworking(engine::World& w, VornState& s);  // reads from the current position
void vorn_serverKickClient(engine::World& w, VornState& s, const std::string& key);
void vorn_serverEventPlayerConnected(engine::World& w, VornState& s, const std::string& ip, int port);
void vorn_serverEventPlayerDisconnected(engine::World& w, VornState& s, const std::string& key);
// Sends the bytes written in the buffer to every client but `exclude`; with a room (0 or more) only to
// the clients in it.
void vorn_serverSendBufferToAllExcept(engine::World& w, VornState& s, const std::string& exclude,
                                      int room = -1);
int vorn_serverPlayerIsInRoom(const VornState& s, const std::string& key, int room);

// --- Client --------------------------------------------------------------------------------------
int vorn_clientStart(engine::World& w, VornState& s, const std::string& ip, int port);
void vorn_clientStop(engine::World& w, VornState& s);
void vorn_clientConnect(engine::World& w, VornState& s);  // traversal off: one connection request
// Pings and the server timeout: 1 when connected and the server is not lost.
int vorn_clientCheckConnection(engine::World& w, VornState& s);
void vorn_clientConnectNetworking(engine::World& w, VornState& s);          // traversal off: the acceptance
void vorn_clientCheckConnectionNetworking(engine::World& w, VornState& s);  // a PING arrived
void vorn_clientNetworking(engine::World& w, VornState& s);                 // reads from the current position

// --- Unproven clients ----------------------------------------------------------------------------
// An endpoint that registers has shown only that something sends in its name, not that it receives
// there: its source may be forged. Until it acknowledges a packet of ours (whose hash it can know only
// by receiving it), the server sends it one datagram for each it receives from it, beyond a grace of
// one second of frames in which the greeting arrives. So a forged registration draws a bounded number
// of datagrams toward its forged source, and a real client, which acknowledges the greeting, is never
// held back.
void grant_unproven_allowance(VornState& s, const std::string& key);  // at registration
void credit_unproven_sender(VornState& s);                            // the current event's sender
bool may_send_to(VornState& s, const std::string& key);               // and spends one when limited
void mark_proven(VornState& s, const std::string& key);

// --- Shared --------------------------------------------------------------------------------------
// The current event's bytes when it is a datagram on the engine's own socket; null otherwise (the
// traversal layer's stream to the master server, a connect or disconnect, no bytes at all).
inline engine::ByteBuffer* datagram(VornState& s) {
    if (!s.event || s.event->type != engine::NetEventType::data || s.event->socket != s.socketOrServer)
        return nullptr;
    if (s.event->buffer.size() == 0) return nullptr;
    return &s.event->buffer;
}
// The first byte as a signed message code, read from the start; the position is left behind it.
inline std::optional<int> first_byte(engine::ByteBuffer& b) {
    b.rewind();
    const auto id = b.read_s8();
    if (!id) return std::nullopt;
    return *id;
}
// The owner hash (`vorn_mp_player`) and the instance hash (`vorn_mp_id`) of a synchronised entity;
// null when it carries none.
std::string* vorn_entity_owner(engine::Entity& e);
std::string* vorn_entity_instance_hash(engine::Entity& e);
// The slot of the rest of its registration, and the registration itself: null when the entity has no
// slot, or is not registered.
std::unique_ptr<engine::EntityData>* vorn_entity_slot(engine::Entity& e);
MpFields* vorn_registration(engine::Entity& e);
// A player key: the address, ":" and the port in decimal.
std::string player_key(std::string_view ip, int port);
// Writes the message into the engine's buffer from its start and sends it to the address and port.
void send_plain(engine::World& w, VornState& s, const CommandList& message, const std::string& ip, int port);

// A log line whose text is made only when the line is written: the receive path runs for every
// datagram, and most of its lines are below the threshold.
template <class MakeText>
void vorn_log(engine::World& w, const VornState& s, std::string_view tag, int level, MakeText&& text) {
    if (log_passes(s.debuglevel, level)) vorn_debugger(w, s, tag, level, text());
}

}  // namespace net
