#pragma once
// The multiplayer engine's entity `vorn`: it persists across rooms and holds every piece of the
// engine's state (net/engine/vorn_state.h). Its step drives the session of its role, its network
// handler takes the platform's network events one at a time, and the game asks it the questions below.
//
// Exactly one engine entity is meant to exist while the networked mode is in use. Operations that take
// only the world act on it wherever they are called from, and do nothing (or answer 0, or "none")
// when there is no engine entity.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entity.h"
#include "engine/kind.h"
#include "engine/net/network.h"
#include "engine/net/ordered_map.h"
#include "net/engine/traversal_link.h"

namespace engine {
class World;
struct Entity;
}  // namespace engine

namespace net {

struct VornState;

// --- What the engine needs of the game ---------------------------------------------------------
// The engine sits on the engine layer alone: it knows neither the game's record of global values nor
// its entity fields. The game hands in where they are when it defines the engine's kind.
struct GameSeam {
    // The world's `vorn_object`: where the id of the engine entity is kept.
    engine::EntityId* (*engine_slot)(engine::World& w) = nullptr;
    // A synchronised entity's `vorn_mp_player` (the owner's hash) and `vorn_mp_id` (its instance hash);
    // null for an entity that carries no such fields.
    std::string* (*mp_player)(engine::Entity& e) = nullptr;
    std::string* (*mp_id)(engine::Entity& e) = nullptr;
    // The slot in which a synchronised entity keeps the rest of its registration (the engine's
    // record, opaque to the game); null for an entity that has no such slot, which cannot register.
    std::unique_ptr<engine::EntityData>* (*mp_fields)(engine::Entity& e) = nullptr;
    // The kinds a peer may be told to create: a datagram naming any other type number creates nothing.
    // Each of them declares its groups in its creation handler, which runs on every peer.
    std::vector<engine::KindId> synchronised_kinds;
};
// Defines the kind `vorn` under the game's id: persistent, invisible, with the engine's state as its
// data and the engine's handlers.
void define_vorn_kind(engine::KindTable& table, engine::KindId id, const GameSeam& seam);
// Whether the seam given with the world's kind table lists the kind among those a peer may be told to
// create (and the table defines it).
bool vorn_isSynchronisedKind(const engine::World& w, engine::KindId kind);

// --- The master server's address ---------------------------------------------------------------
// A setting of the whole program, since the command line gives it before any engine entity exists;
// each engine entity takes it at its initialisation. 127.0.0.1 unless set. Only a numeric IPv4
// address is taken (the engine compares senders' addresses with it as text, and names are never
// looked up): anything else is refused with a message in `error` and leaves the setting as it was.
bool set_master_server_address(std::string_view address, std::string& error);
std::string master_server_address();
// The log threshold and the traversal switch every new engine entity starts with: 3 and 1 unless the
// command line says otherwise.
void set_debuglevel_setting(int debuglevel);
void set_use_skarn_setting(int use_skarn);

// --- Sessions ----------------------------------------------------------------------------------
// They act on the engine entity wherever they are called from; 0 (or nothing) without one.
// A server on the port, for at most `maxclients` clients: 1 started, 0 failed.
int vorn_serverStart(engine::World& w, int port, int maxclients);
void vorn_serverStop(engine::World& w);
// A client toward the server's numeric address and port: 1 started, 0 failed.
int vorn_clientStart(engine::World& w, const std::string& ip, int port);
void vorn_clientStop(engine::World& w);

// --- The engine entity -------------------------------------------------------------------------
// `vorn_object`: the engine entity, or null when there is none.
engine::Entity* vorn_object(engine::World& w);
VornState* vorn_object_state(engine::World& w);
// The engine's sockets, on which the traversal layer works too; null without an engine entity.
engine::Network* vorn_network(engine::World& w);
// Gives the engine its traversal layer, to be done before a session starts; with `use_skarn` 1 the
// layer is configured at once, as the initialisation would have. False without an engine entity.
bool vorn_attachTraversal(engine::World& w, std::unique_ptr<Traversal> traversal);
// The traversal layer that `vorn_init` attaches to every new engine while `use_skarn` is 1. The game
// names it once at start-up; the engine itself knows no layer, and runs without one when none is named.
using TraversalMaker = std::unique_ptr<Traversal> (*)();
void set_traversal_maker(TraversalMaker maker);

// Events of the engine entity.
void vorn_init(engine::World& w, engine::Entity& self);
void vorn_step(engine::World& w, engine::Entity& self);
// Handles the network event in the engine's `event`; the world's before-frame hook hands it each
// event that arrived, one at a time.
void vorn_networking(engine::World& w, engine::Entity& self);
// What every stop of either role ends with. No entity is destroyed; the session's containers stay.
void vorn_shutdown(VornState& s);

// --- Log and identifiers -----------------------------------------------------------------------
void vorn_debugger(engine::World& w, std::string_view tag, int level, std::string_view message);
// Eight characters with codes 48 to 121 (digits, :;<=>?@, capitals, [\]^_`, a to y); repeats are not
// checked for. Player, instance and packet hashes are all made this way.
std::string vorn_hash(VornState& s);
std::string vorn_hash(engine::World& w);  // empty without an engine entity

// --- Small helpers -----------------------------------------------------------------------------
// The first key, in the map's insertion order, whose value equals `value`; none when no key does.
template <typename K, typename V, typename H>
std::optional<K> vorn_map_find_key(const engine::OrderedMap<K, V, H>& map, const V& value) {
    if (const K* key = map.find_key(value)) return *key;
    return std::nullopt;
}
// Piece `index` of the text cut at `separator`: piece 0 runs up to the first separator, the last piece
// to the end, and an index past the last piece gives the last piece.
std::string vorn_string_explode(std::string_view text, char separator, int index);
// A player key is address ":" port, as the network event reports the sender.
std::string vorn_playerMapIP(std::string_view key);
int vorn_playerMapPort(std::string_view key);  // 0 when the port part is no whole number

// --- Queries of the game layer -----------------------------------------------------------------
// Whether `self` is a synchronised entity of this peer's own player. Never while the engine is creating
// an entity on behalf of another peer: that entity's creation handler must see it as remote.
int vorn_isLocal(engine::World& w, const engine::Entity& self);
int vorn_clientIsConnected(engine::World& w);
int vorn_clientConnectionFailed(engine::World& w);
int vorn_isStarted(engine::World& w);
// 1 also on a client while the engine creates an entity for another peer, so that a creation handler
// meant for the server alone runs for the copies the server's groups bring.
int vorn_isServer(engine::World& w);
// The hashes of everybody in the session; null before a session has started.
const std::vector<std::string>* vorn_getPlayers(engine::World& w);
// The first entity, in the order the engine learned of them, that still exists, is of exactly this kind
// and belongs to the player; null when there is none.
engine::Entity* vorn_findPlayerInstance(engine::World& w, engine::KindId kind, std::string_view player_hash);

}  // namespace net
