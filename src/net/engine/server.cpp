// The server session: the listening socket, the players registered under their keys and hashes, the
// pings both ways and the removal of a client that falls silent, and the messages registered clients
// send, plain or out of an envelope.
#include <algorithm>

#include "engine/world.h"
#include "net/engine/room_sync.h"
#include "net/engine/session.h"
#include "net/engine/signed_packets.h"
#include "net/engine/traversal_link.h"
#include "net/engine/vorn.h"

namespace net {
namespace {

// The server's own row in playermap and playerrooms. Walks over the clients skip this key, since
// there is no remote endpoint behind it to ping, send to or disconnect.
constexpr const char* self_key = "0:0";

// Overwrites the engine's shared buffer, so it must not run between filling s.buffer for another
// message and sending it.
void send_byte(engine::World& w, VornState& s, vorn_packet p, const std::string& ip, int port) {
    s.buffer.rewind();
    s.buffer.write_s8(static_cast<std::int8_t>(p));
    s.network->send_to(s.socketOrServer, ip, port, s.buffer);
    (void)w;
}

// The server's own row is taken off: a map with "0:0" and three clients has size 4 and gives 3.
// Without a map the result is 0, not -1.
int clients_of(const VornState& s) { return s.playermap ? static_cast<int>(s.playermap->size()) - 1 : 0; }

}  // namespace

// The division is in integers: a global_timeout of 300 gives 5 datagrams, and a value below 60
// still gives 1 through the max. A key that already has an allowance starts over.
void grant_unproven_allowance(VornState& s, const std::string& key) {
    s.sendAllowance.insert_or_assign(key, std::max(1, s.global_timeout / 60));
}

// Only an endpoint that still has a row gains one. Proven clients have lost theirs and strangers
// are not given one here. Testing for an empty table first avoids building the key when nobody is
// limited.
void credit_unproven_sender(VornState& s) {
    if (s.sendAllowance.empty() || !datagram(s)) return;
    if (int* left = s.sendAllowance.find(player_key(s.event->ip, s.event->port))) ++*left;
}

// Not a plain query: a true answer for a limited key has already spent one datagram. Ask it last,
// once, right before the send. A row holding 2 answers true, true, then false until
// credit_unproven_sender adds to it. A client, or a key without a row, is not limited.
bool may_send_to(VornState& s, const std::string& key) {
    if (s.isServer != 1 || s.sendAllowance.empty()) return true;
    int* left = s.sendAllowance.find(key);
    if (!left) return true;
    if (*left <= 0) return false;
    --*left;
    return true;
}

// Removing the row is what lifts the limit, because may_send_to takes a missing row as unlimited.
// Setting a large number instead would only postpone it.
void mark_proven(VornState& s, const std::string& key) { s.sendAllowance.erase(key); }

// Keys are compared as text in the player map, the allowances and the targets of signed packets,
// so an endpoint must be spelled the same way everywhere. Build keys here rather than by hand.
std::string player_key(std::string_view ip, int port) { return std::string(ip) + ":" + std::to_string(port); }

// A message that cannot be encoded is dropped without a send. The allowance of an unproven client
// is neither asked nor spent here.
void send_plain(engine::World& w, VornState& s, const CommandList& message, const std::string& ip, int port) {
    if (!vorn_fillSignedPacketBuffer(w, s, s.buffer, message)) return;
    s.network->send_to(s.socketOrServer, ip, port, s.buffer);
}

// Returns 1 with a session running, or 0 after vorn_serverStop has undone the partial start. The
// socket comes first because the traversal layer is started on it, and the tables come before the
// flags, so that code testing isServer or isConnected finds them in place.
int vorn_serverStart(engine::World& w, VornState& s, int port, int maxclients) {
    constexpr const char* tag = "vorn_serverStart";
    vorn_debugger(w, s, tag, vlog::debug, "STARTING SERVER");
    s.socketOrServer = s.network->create_udp_socket("0.0.0.0", port);
    if (s.socketOrServer < 0) {
        const int value = s.socketOrServer;
        vorn_debugger(w, s, tag, vlog::error,
                      "Could not start Server! Return of create_udp_socket: " + std::to_string(value));
        vorn_serverStop(w, s);
        return 0;
    }
    s.network->set_receive_buffer(s.socketOrServer, socket_receive_buffer);
    // A negative maximum becomes 0, and with 0 the test clients_of >= maxclients holds from the
    // start, so no client is admitted.
    s.maxclients = std::max(0, maxclients);
    // Rows are keyed by endpoint, so one left from an earlier session would limit a client that
    // comes back from the same address and port.
    s.sendAllowance.clear();
    if (s.use_skarn == 1) {
        vorn_debugger(w, s, tag, vlog::debug, "LOADING SKARN");
        // The list has to exist before the next call, which is given its address.
        s.skarn_playerlist.emplace();
        if (skarn_createServer(w, s, s.socketOrServer, s.buffer, &*s.skarn_playerlist, s.maxclients) == 0) {
            vorn_debugger(w, s, tag, vlog::error,
                          "Could not start skarn server instance! Check skarn log, increase log level if "
                          "neccesary.");
            vorn_serverStop(w, s);
            return 0;
        }
    }
    s.playermap.emplace();
    s.playerrooms.emplace();
    // The server counts as a player: this one hash goes into the map under its own key and is also
    // the first entry of playerlist, so the two must get the same value.
    s.playerhash = vorn_hash(s);
    s.playermap->insert_or_assign(self_key, s.playerhash);
    s.playerrooms->insert_or_assign(self_key, w.room_index());
    // Both timeout tables start empty. vorn_serverCheckConnections adds a client's rows the first
    // time it meets the key.
    s.serverTimeoutSend.emplace();
    s.serverTimeoutRecv.emplace();
    s.signedPackets.emplace();
    // The streams name acknowledgements by their hash in signedPackets, so they are emptied
    // together with that store.
    s.ackStreams.clear();
    s.signedPacketsCategories.emplace();
    s.serverBackup.emplace();
    s.playerlist.emplace(std::vector<std::string>{s.playerhash});
    s.grouplist.emplace();
    s.started = 1;
    s.isServer = 1;
    s.isConnected = 1;
    vorn_debugger(w, s, tag, vlog::info, "SERVER STARTED");
    return 1;
}

void vorn_serverStop(engine::World& w, VornState& s) {
    vorn_debugger(w, s, "vorn_serverStop", vlog::warning, "STOPPING SERVER");
    // Copied before vorn_shutdown, so that the close at the end does not depend on what the
    // shutdown leaves in the state.
    const int socket = s.socketOrServer;
    vorn_shutdown(s);
    if (s.use_skarn == 1) skarn_stopServer(w, s);
    // Without the traversal layer (or when it never started) the listening socket is closed here.
    s.network->close(socket);
}

// Runs one countdown step for each client, so the timeouts are measured in calls, not in seconds.
// The send counter decides when to ping. The receive counter is refilled by
// vorn_serverCheckConnectionsNetworking when a PING arrives, and its running out disconnects the
// client.
void vorn_serverCheckConnections(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_serverCheckConnections";
    if (!s.playermap || !s.serverTimeoutSend || !s.serverTimeoutRecv) return;
    const int G = s.global_timeout;
    for (const auto& entry : *s.playermap) {
        if (entry.first == self_key) continue;
        // A copy, because vorn_serverKickClient erases the map row that the loop variable refers
        // to and goes on using the key afterwards.
        const std::string key = entry.first;
        // Gives starting values to a new client only. Counters already running keep their place,
        // or they would never reach zero.
        s.serverTimeoutSend->try_emplace(key, G / 2);
        s.serverTimeoutRecv->try_emplace(key, G);
        // Both references point into the tables. The kick below erases those rows, so neither may
        // be used after it.
        int& send = *s.serverTimeoutSend->find(key);
        int& recv = *s.serverTimeoutRecv->find(key);
        const std::string ip = vorn_playerMapIP(key);
        const int port = vorn_playerMapPort(key);
        // may_send_to stands second because it spends: an unproven client's allowance is touched
        // only when a ping is due.
        if (send < 0 && may_send_to(s, key)) {
            vorn_log(w, s, tag, vlog::debug,
                     [&] { return "SERVER: pinging " + player_key(ip, port) + "..."; });
            s.buffer.rewind();
            s.buffer.write_s8(static_cast<std::int8_t>(vorn_packet::PING));
            vorn_debugger(w, s, tag, vlog::traffic, "Sending packet vorn_packet.PING");
            s.network->send_to(s.socketOrServer, ip, port, s.buffer);
        }
        // Pings go out in bursts. With G = 300 the counter starts at 150, and once below zero it
        // pings on each step from -1 to -76. It is then set to 75 and lowered to 74, which gives
        // 75 quiet steps before the next burst. Several pings in a row make up for lost datagrams.
        if (send < -G / 4) send = G / 4;
        // Tested before the decrement: with G = 300 a silent client passes the steps that read 300
        // down to 0 and is removed on the next, the 302nd.
        if (recv < 0) {
            vorn_debugger(w, s, tag, vlog::warning,
                          "SERVER: PING FAILED! Disconnecting " + player_key(ip, port) + "!");
            // The keys after this one wait for the next step: the map changes under the walk.
            vorn_serverKickClient(w, s, key);
            return;
        }
        --send;
        --recv;
    }
}

// Refills the receive counter only. The server's own ping rhythm goes on unchanged, and a PING
// from an unregistered endpoint has no effect.
void vorn_serverCheckConnectionsNetworking(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_serverCheckConnectionsNetworking";
    engine::ByteBuffer* b = datagram(s);
    if (!b || !s.playermap) return;
    const std::string key = player_key(s.event->ip, s.event->port);
    if (!s.playermap->contains(key)) return;
    if (first_byte(*b) != static_cast<int>(vorn_packet::PING)) return;
    if (s.serverTimeoutRecv) s.serverTimeoutRecv->insert_or_assign(key, s.global_timeout);
    vorn_log(w, s, tag, vlog::traffic, [&] { return "Got packet vorn_packet.PING from " + key; });
    vorn_log(w, s, tag, vlog::debug, [&] { return "Ping recieved from" + key + "."; });
}

void vorn_serverConnectNetworking(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_serverConnectNetworking";
    vorn_debugger(w, s, tag, vlog::debug, "SERVER: Checking connection attempts");
    engine::ByteBuffer* b = datagram(s);
    if (!b || !s.playermap) return;
    const std::string ip = s.event->ip;
    const int port = s.event->port;
    const std::string key = player_key(ip, port);
    // A client may repeat its request before the acceptance reaches it. Registering it again would
    // give it a second hash and announce it twice.
    if (s.playermap->contains(key)) return;
    if (first_byte(*b) != static_cast<int>(vorn_packet::CLIENT_REQUESTCONNECT)) return;
    // A full server answers nobody new: the maximum it was started with is all it holds.
    if (clients_of(s) >= s.maxclients) return;
    // Sent before the registration, which sends the signed greeting at once, so the acceptance
    // leaves first. It also goes out before the allowance exists and so takes nothing from it.
    send_byte(w, s, vorn_packet::SERVER_CONREQACCEPT, ip, port);
    vorn_log(w, s, tag, vlog::traffic,
             [&] { return "Got packet vorn_packet.CLIENT_REQUESTCONNECT from " + key; });
    vorn_log(w, s, tag, vlog::traffic,
             [&] { return "Sent packet vorn_packet.SERVER_CONREQACCEPT to " + key; });
    vorn_debugger(w, s, tag, vlog::info, "CONNECTED TO CLIENT " + key);
    vorn_serverEventPlayerConnected(w, s, ip, port);
}

// Brings the player map in line with the traversal layer's list, which is the authority: keys only
// in the list are registered, keys only in the map are disconnected. A list of 3 fits a map of 4,
// the extra row being the server's own.
void vorn_serverSyncPlayersSKARN(engine::World& w, VornState& s) {
    constexpr const char* tag = "vorn_serverSyncPlayersSKARN";
    vorn_debugger(w, s, tag, vlog::debug, "SERVER: Syncing player map and skarn player list");
    if (!s.skarn_playerlist || !s.playermap) return;
    // Nearly always the two agree (the list holds each key once), and this runs for every datagram.
    if (s.skarn_playerlist->size() + 1 == s.playermap->size() &&
        std::all_of(s.skarn_playerlist->begin(), s.skarn_playerlist->end(),
                    [&](const std::string& key) { return s.playermap->contains(key); }))
        return;
    // Copies: registering sends, and the layer's list is the engine's to prune meanwhile.
    const std::vector<std::string> listed = *s.skarn_playerlist;
    for (const std::string& key : listed) {
        if (s.playermap->contains(key)) continue;
        // The keys left over stay in the layer's list, so the next call tries them again once a
        // place is free.
        if (clients_of(s) >= s.maxclients) break;
        vorn_debugger(w, s, tag, vlog::info, "SERVER: Registered a connection made by skarn.");
        vorn_serverEventPlayerConnected(w, s, vorn_playerMapIP(key), vorn_playerMapPort(key));
    }
    // Collected first and removed afterwards, since erasing rows would disturb the walk over the
    // map.
    std::vector<std::string> gone;
    for (const auto& [key, hash] : *s.playermap) {
        if (key == self_key) continue;
        if (std::find(s.skarn_playerlist->begin(), s.skarn_playerlist->end(), key) ==
            s.skarn_playerlist->end())
            gone.push_back(key);
    }
    for (const std::string& key : gone) {
        vorn_debugger(w, s, tag, vlog::info, "SERVER: Registered, that a client disconnected via skarn.");
        // Has to come before the erase: it finds the player's hash through the map and does
        // nothing for a key that is not there.
        vorn_serverEventPlayerDisconnected(w, s, key);
        s.playermap->erase(key);
        if (s.playerrooms) s.playerrooms->erase(key);
        s.sendAllowance.erase(key);
    }
}

void vorn_serverEventPlayerConnected(engine::World& w, VornState& s, const std::string& ip, int port) {
    constexpr const char* tag = "vorn_serverEventPlayerConnected";
    const std::string key = player_key(ip, port);
    const std::string hash = vorn_hash(s);
    vorn_log(w, s, tag, vlog::debug,
             [&] { return "Adding new player " + key + " to the playermap with hash " + hash; });
    s.playermap->insert_or_assign(key, hash);
    s.playerlist->push_back(hash);
    // Must precede the greeting, which is sent as soon as it is created and is the first datagram
    // to draw on the allowance.
    grant_unproven_allowance(s, key);
    vorn_debugger(w, s, tag, vlog::debug, "Create signed packet to tell player he is connected");
    // The greeting tells the client its own hash. The fresh hash passed as category matches no
    // pending packet, so the greeting replaces none.
    vorn_createSignedPacket(w, s, player_message(vorn_packet::SERVER_GREETINGS, hash), Target::player(key),
                            vorn_hash(s));
    vorn_debugger(w, s, tag, vlog::debug, "!Created signed packet to tell player he is connected!");
    vorn_debugger(w, s, tag, vlog::debug, "Tell other clients the good news!");
    vorn_createSignedPacket(w, s, player_message(vorn_packet::PLAYERCONNECTED, hash), Target::all(),
                            vorn_hash(s), key);
    vorn_debugger(w, s, tag, vlog::debug, "!Told other clients the good news!");
}

// The disconnection runs first because it needs the map row. After that the key leaves the other
// tables, so a later registration from the same endpoint starts with new counters.
void vorn_serverKickClient(engine::World& w, VornState& s, const std::string& key) {
    vorn_serverEventPlayerDisconnected(w, s, key);
    if (s.playermap) s.playermap->erase(key);
    if (s.playerrooms) s.playerrooms->erase(key);
    if (s.serverTimeoutSend) s.serverTimeoutSend->erase(key);
    if (s.serverTimeoutRecv) s.serverTimeoutRecv->erase(key);
    s.sendAllowance.erase(key);
    // If the key stayed in the layer's list, the next vorn_serverSyncPlayersSKARN would register
    // the kicked client as a new connection.
    if (s.use_skarn == 1 && s.skarn_playerlist) {
        auto& list = *s.skarn_playerlist;
        list.erase(std::remove(list.begin(), list.end(), key), list.end());
    }
}

// Removes the player's entities, tells the other clients and drops the hash from playerlist. The
// map row is left to the caller, which must erase it afterwards. An unknown key is ignored.
void vorn_serverEventPlayerDisconnected(engine::World& w, VornState& s, const std::string& key) {
    constexpr const char* tag = "vorn_serverEventPlayerDisconnected";
    if (!s.playermap) return;
    const std::string* found = s.playermap->find(key);
    if (!found) return;
    const std::string hash = *found;
    // The player's entities, one at a time in the order the engine learned of them: the owner is the
    // backup's when the server keeps one, else the entity's own field.
    for (;;) {
        // Each round searches from the beginning again, because the clean-up below changes
        // globalInstances and would disturb a walk still in progress.
        bool found_one = false;
        std::string instance;
        engine::EntityId id = engine::kNoEntity;
        for (const auto& [h, e] : s.globalInstances) {
            const ServerBackup* backup = s.serverBackup ? s.serverBackup->find(h) : nullptr;
            engine::Entity* entity = w.get(e);
            std::string owner;
            if (backup) {
                owner = backup->player;
            } else if (entity) {
                const std::string* field = vorn_entity_owner(*entity);
                if (!field) continue;
                owner = *field;
            } else {
                continue;
            }
            if (owner == hash) {
                found_one = true;
                instance = h;
                id = e;
                break;
            }
        }
        if (!found_one) break;
        vorn_serverBroadcastUnsync(w, s, instance);
        if (engine::Entity* e = w.get(id)) {
            vorn_cleanUpInstance(w, s, *e);
            vorn_serverRemoveBackup(w, s, instance);
            // The id is resolved again rather than reusing the reference, in case the entity is
            // already gone after the clean-up.
            if (engine::Entity* still = w.get(id)) w.destroy(*still);
        } else {
            vorn_serverRemoveBackup(w, s, instance);
        }
        // This is what ends the outer loop: a row left in place would be found again in the next
        // round.
        s.globalInstances.erase(instance);
    }
    vorn_log(w, s, tag, vlog::debug,
             [&] { return "Tell other clients the bad news of " + hash + "'s disconnection!"; });
    // The leaving player is still in the map at this point, so its key has to be excluded by name.
    vorn_createSignedPacket(w, s, player_message(vorn_packet::PLAYERDISCONNECTED, hash), Target::all(),
                            vorn_hash(s), key);
    if (s.playerlist) {
        auto& list = *s.playerlist;
        const auto it = std::find(list.begin(), list.end(), hash);
        if (it != list.end()) list.erase(it);
    }
}

// Reads from the current position and does not rewind, so it serves a plain datagram as well as a
// message inside an envelope. The caller must leave the position on the message code, and the
// handlers go on reading the body right behind it.
void vorn_serverNetworking(engine::World& w, VornState& s) {
    engine::ByteBuffer* b = datagram(s);
    if (!b || s.isConnected != 1 || !s.playermap) return;
    if (!s.playermap->contains(player_key(s.event->ip, s.event->port))) return;
    const auto id = b->read_s8();
    if (!id) return;
    switch (*id) {
        case static_cast<int>(vorn_packet::INSTANCE_VARGROUP): {
            vorn_debugger(w, s, "vorn_serverNetworking", vlog::debug, "Got a update packet");
            std::string description;
            vorn_recieveVarGroup(w, s, description);
            break;
        }
        case static_cast<int>(vorn_packet::CLIENT_INSTANCEREMOVED):
            vorn_serverHandleInstanceRemoved(w, s);
            break;
        case static_cast<int>(vorn_packet::CLIENT_ROOMCHANGE): vorn_serverHandleRoomChange(w, s); break;
        default: break;
    }
}

void vorn_serverSendBufferToAllExcept(engine::World& w, VornState& s, const std::string& exclude, int room) {
    if (!s.playermap) return;
    for (const auto& entry : *s.playermap) {
        const std::string& key = entry.first;
        if (key == self_key || key == exclude) continue;
        // The room is checked before the allowance, so that a player elsewhere does not lose a
        // datagram it is not sent.
        if (room >= 0 && vorn_serverPlayerIsInRoom(s, key, room) != 1) continue;
        if (!may_send_to(s, key)) continue;
        s.network->send_to(s.socketOrServer, vorn_playerMapIP(key), vorn_playerMapPort(key), s.buffer);
        vorn_log(w, s, "vorn_serverSendBufferToAllExcept", vlog::traffic, [&] {
            return "Sending unknown content to " + key + " via vorn_serverSendBufferToAllExcept";
        });
    }
}

// A player without a known room is in none, so a broadcast limited to a room leaves it out.
int vorn_serverPlayerIsInRoom(const VornState& s, const std::string& key, int room) {
    if (!s.playerrooms) return 0;
    const int* r = s.playerrooms->find(key);
    return r && *r == room ? 1 : 0;
}

}  // namespace net
