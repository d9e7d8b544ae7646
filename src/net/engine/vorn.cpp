#include "net/engine/vorn.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/words.h"
#include "engine/world.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "net/engine/session_hooks.h"
#include "net/engine/vorn_state.h"

namespace net {
namespace {

TraversalMaker& traversal_maker() {
    static TraversalMaker maker = nullptr;
    return maker;
}

std::string& master_setting() {
    static std::string address = "127.0.0.1";
    return address;
}

const game::Fields* fields_of(const engine::Entity& e) { return dynamic_cast<const game::Fields*>(e.data.get()); }

void configure_traversal(engine::World& w, VornState& s) {
    const TraversalSwitches sw = traversal_switches(s.debuglevel);
    skarn_config(w, s, s.skarn_master_ip, s.skarn_master_port, s.skarn_rctintv, s.global_timeout, sw.debug, sw.silent);
}

// Runs before the begin step of every frame: whatever arrived on the engine's sockets goes to the
// engine's network handler one event at a time, each handled completely before the next. A frozen
// (deactivated) engine leaves its datagrams waiting in the sockets, as it leaves its step undone.
void deliver_network_events(engine::World& w, engine::EntityId id) {
    engine::Entity* e = w.get(id);
    if (!e || !e->active()) return;
    VornState* s = vorn_state(*e);
    if (!s || !s->network) return;
    std::vector<engine::NetEvent> events = s->network->poll();
    for (engine::NetEvent& ev : events) {
        if (!w.exists(id)) return;  // a handler ended the engine
        s->event = std::move(ev);
        vorn_networking(w, *e);
        s->event.reset();
    }
}

}  // namespace

VornState::VornState() : hash_random(engine::os_random_seed()), network(std::make_unique<engine::Network>()) {}
VornState::~VornState() = default;

VornState* vorn_state(engine::Entity& e) { return dynamic_cast<VornState*>(e.data.get()); }

// --- The master server's address ---------------------------------------------------------------

bool set_master_server_address(std::string_view address, std::string& error) {
    if (!engine::is_numeric_ipv4(address)) {
        error = "The master server's address must be a numeric IPv4 address such as 127.0.0.1 (names are not "
                "looked up); \"" +
                std::string(address) + "\" is not one.";
        return false;
    }
    master_setting() = std::string(address);
    return true;
}

std::string master_server_address() { return master_setting(); }

// --- The engine entity -------------------------------------------------------------------------

// The engine entity that `vorn_object` names; found even while it is deactivated (a pause).
engine::Entity* vorn_object(engine::World& w) { return w.get(game::game(w).vorn); }

VornState* vorn_object_state(engine::World& w) {
    engine::Entity* e = vorn_object(w);
    return e ? vorn_state(*e) : nullptr;
}

engine::Network* vorn_network(engine::World& w) {
    VornState* s = vorn_object_state(w);
    return s ? s->network.get() : nullptr;
}

void set_traversal_maker(TraversalMaker maker) { traversal_maker() = maker; }

bool vorn_attachTraversal(engine::World& w, std::unique_ptr<Traversal> traversal) {
    VornState* s = vorn_object_state(w);
    if (!s) return false;
    s->traversal = std::move(traversal);
    if (s->use_skarn == 1) configure_traversal(w, *s);
    return true;
}

void vorn_init(engine::World& w, engine::Entity& self) {
    if (!vorn_state(self)) self.data = std::make_unique<VornState>();
    VornState& s = *vorn_state(self);

    // 1. The engine's own generator, not the game's: the shared one stays seedable for replays.
    s.hash_random.reseed(engine::os_random_seed());
    // 7. Every variable at its initial value. Nothing in the steps between reads them, so taking the
    // defaults first changes nothing, and the steps below set what depends on the room and settings.
    static_cast<VornVars&>(s) = VornVars{};
    // 2.
    s.debuglevel = 3;
    // 3.
    game::game(w).vorn = self.id;
    // 4.
    vorn_debugger(w, s, "vorn_init", vlog::info, "SETTING UP MULTIPLAYER ENGINE");
    // 5.
    const int rate = w.room_index() >= 0 ? w.frame_rate() : 60;
    s.use_skarn = 1;
    s.skarn_master_ip = master_server_address();
    s.skarn_master_port = 6510;
    s.skarn_rctintv = 180 * rate;
    s.global_timeout = 60 * rate;
    // 6.
    if (s.use_skarn == 1) {
        vorn_debugger(w, s, "vorn_init", vlog::info, "Starting skarn...");
        if (!s.traversal && traversal_maker()) s.traversal = traversal_maker()();
        configure_traversal(w, s);
    }

    if (!s.polling) {
        s.polling = true;
        w.add_before_frame([id = self.id](engine::World& world) { deliver_network_events(world, id); });
    }
}

void vorn_step(engine::World& w, engine::Entity& self) {
    VornState* sp = vorn_state(self);
    if (!sp || sp->started != 1) return;
    VornState& s = *sp;
    if (s.isServer == 1) {
        if (s.use_skarn == 1) skarn_serverPunch(w, s);
        vorn_serverCheckConnections(w, s);
        vorn_syncInstances(w, s);
    } else {
        if (s.use_skarn == 1) {
            if (skarn_clientPunch(w, s, s.skarn_client_id) == 0) {
                vorn_debugger(w, s, "vorn_step", vlog::info,
                              "CLIENT: skarn client is dead - connection propably failed.");
                vorn_clientStop(w, s);
            } else {
                s.isConnected = skarn_clientIsConnected(w, s, s.skarn_client_id);
            }
        } else if (s.isConnected == 0) {
            vorn_clientConnect(w, s);
        }
        // After a stop above the socket is gone, so whatever this step still sends goes nowhere.
        if (vorn_clientCheckConnection(w, s) == 1) vorn_syncInstances(w, s);
    }
    vorn_sendSignedPackets(w, s);
}

void vorn_networking(engine::World& w, engine::Entity& self) {
    VornState* sp = vorn_state(self);
    if (!sp || sp->started != 1 || !sp->event) return;
    VornState& s = *sp;
    // Every handler looks at the first byte and acts only on its own codes; the first of each role reads
    // the fresh event, the ones after it rewind for themselves, and the dispatcher relies on the rewind
    // made just before it.
    if (s.isServer == 1) {
        if (s.use_skarn == 1) {
            skarn_serverNetworking(w, s);
            vorn_serverSyncPlayersSKARN(w, s);
        } else {
            vorn_serverConnectNetworking(w, s);
        }
        vorn_serverCheckConnectionsNetworking(w, s);
        if (s.event) s.event->buffer.rewind();
        vorn_serverNetworking(w, s);
    } else {
        if (s.use_skarn == 1) {
            skarn_clientNetworking(w, s, s.skarn_client_id);
        } else {
            vorn_clientConnectNetworking(w, s);
        }
        vorn_clientCheckConnectionNetworking(w, s);
        if (s.event) s.event->buffer.rewind();
        vorn_clientNetworking(w, s);
    }
    vorn_recieveSignedPackets(w, s);
}

void vorn_shutdown(VornState& s) {
    s.started = 0;
    s.socketOrServer = -1;
    s.clientStopped = 1;
    s.localInstances.clear();
    s.globalInstances.clear();
}

// --- Log and identifiers -----------------------------------------------------------------------

void vorn_debugger(engine::World& w, std::string_view tag, int level, std::string_view message) {
    if (VornState* s = vorn_object_state(w)) vorn_debugger(w, *s, tag, level, message);
}

std::string vorn_hash(VornState& s) {
    std::string hash(8, '0');
    for (char& c : hash) {
        // The whole part of a real drawn from [48, 122); the clamp only guards the rounding at the top.
        const int code = static_cast<int>(s.hash_random.range(48, 122));
        c = static_cast<char>(std::min(code, 121));
    }
    return hash;
}

std::string vorn_hash(engine::World& w) {
    VornState* s = vorn_object_state(w);
    return s ? vorn_hash(*s) : std::string();
}

// --- Small helpers -----------------------------------------------------------------------------

std::string vorn_string_explode(std::string_view text, char separator, int index) {
    return std::string(engine::text_piece(text, separator, index));
}

std::string vorn_playerMapIP(std::string_view key) { return vorn_string_explode(key, ':', 0); }

int vorn_playerMapPort(std::string_view key) {
    const std::string piece = vorn_string_explode(key, ':', 1);
    int port = 0;
    const char* end = piece.data() + piece.size();
    const auto [ptr, ec] = std::from_chars(piece.data(), end, port);
    if (ec != std::errc() || ptr != end) return 0;
    return port;
}

// --- Queries of the game layer -----------------------------------------------------------------

int vorn_isLocal(engine::World& w, const engine::Entity& self) {
    const VornState* s = vorn_object_state(w);
    if (!s || s->tmp_creatingNetworkInstance == 1) return 0;
    if (!s->globalInstances.find_key(self.id)) return 0;
    const game::Fields* f = fields_of(self);
    return f && f->vorn_mp_player == s->playerhash ? 1 : 0;
}

int vorn_clientIsConnected(engine::World& w) {
    const VornState* s = vorn_object_state(w);
    return s ? s->isConnected : 0;
}

int vorn_clientConnectionFailed(engine::World& w) {
    const VornState* s = vorn_object_state(w);
    return s ? s->clientStopped : 0;
}

int vorn_isStarted(engine::World& w) {
    const VornState* s = vorn_object_state(w);
    return s ? s->started : 0;
}

int vorn_isServer(engine::World& w) {
    const VornState* s = vorn_object_state(w);
    if (!s) return 0;
    return s->tmp_creatingNetworkInstance == 1 ? 1 : s->isServer;
}

const std::vector<std::string>* vorn_getPlayers(engine::World& w) {
    const VornState* s = vorn_object_state(w);
    return s && s->playerlist ? &*s->playerlist : nullptr;
}

engine::Entity* vorn_findPlayerInstance(engine::World& w, engine::KindId kind, std::string_view player_hash) {
    const VornState* s = vorn_object_state(w);
    if (!s) return nullptr;
    for (const auto& [hash, id] : s->globalInstances) {
        engine::Entity* e = w.get(id);
        if (!e || e->kind != kind) continue;
        const game::Fields* f = fields_of(*e);
        if (f && f->vorn_mp_player == player_hash) return e;
    }
    return nullptr;
}

}  // namespace net

namespace game {

void register_net_kinds(engine::KindTable& t, const engine::SpriteBank&) {
    auto& v = t.define(k::vorn, "vorn");
    v.persistent = true;
    v.visible = false;
    v.make_data = []() -> std::unique_ptr<engine::EntityData> { return std::make_unique<net::VornState>(); };
    v.on.create = net::vorn_init;
    v.on.step = net::vorn_step;
    v.on.room_start = [](engine::World& w, engine::Entity& e) {
        if (net::VornState* s = net::vorn_state(e)) net::vorn_roomstart(w, *s);
    };
    v.on.room_end = [](engine::World& w, engine::Entity& e) {
        if (net::VornState* s = net::vorn_state(e)) net::vorn_roomend(w, *s);
    };
}

}  // namespace game
