#include "net/engine/vorn.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <utility>

#include "engine/words.h"
#include "engine/world.h"
#include "net/engine/room_sync.h"
#include "net/engine/session.h"
#include "net/engine/signed_packets.h"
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

struct StartSettings {
    int debuglevel = 3;
    int use_skarn = 1;
};
StartSettings& start_settings() {
    static StartSettings settings;
    return settings;
}

GameSeam& game_seam() {
    static GameSeam seam;
    return seam;
}

// The owner hash of a synchronised entity; null when the entity carries none.
const std::string* mp_player_of(const engine::Entity& e) {
    if (!game_seam().mp_player) return nullptr;
    return game_seam().mp_player(const_cast<engine::Entity&>(e));
}

void configure_traversal(engine::World& w, VornState& s) {
    const TraversalSwitches sw = traversal_switches(s.debuglevel);
    skarn_config(w, s, s.skarn_master_ip, s.skarn_master_port, s.skarn_rctintv, s.global_timeout, sw.debug,
                 sw.silent);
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

VornState::VornState() : network(std::make_unique<engine::Network>()) {}
VornState::~VornState() = default;

VornState* vorn_state(engine::Entity& e) { return dynamic_cast<VornState*>(e.data.get()); }

// --- The master server's address ---------------------------------------------------------------

bool set_master_server_address(std::string_view address, std::string& error) {
    if (!engine::is_numeric_ipv4(address)) {
        error =
            "The master server's address must be a numeric IPv4 address such as 127.0.0.1 (names are not "
            "looked up); \"" +
            std::string(address) + "\" is not one.";
        return false;
    }
    master_setting() = std::string(address);
    return true;
}

std::string master_server_address() { return master_setting(); }

std::string* vorn_entity_owner(engine::Entity& e) {
    return game_seam().mp_player ? game_seam().mp_player(e) : nullptr;
}
std::string* vorn_entity_instance_hash(engine::Entity& e) {
    return game_seam().mp_id ? game_seam().mp_id(e) : nullptr;
}
std::unique_ptr<engine::EntityData>* vorn_entity_slot(engine::Entity& e) {
    return game_seam().mp_fields ? game_seam().mp_fields(e) : nullptr;
}
MpFields* vorn_registration(engine::Entity& e) {
    std::unique_ptr<engine::EntityData>* slot = vorn_entity_slot(e);
    return slot && *slot ? dynamic_cast<MpFields*>(slot->get()) : nullptr;
}
// The kinds each table lets peers create, kept by table: worlds of different tables (the game's, a
// test's) each create only what their own table lists, whichever table was defined last.
std::map<const engine::KindTable*, std::vector<engine::KindId>>& synchronised_kinds() {
    static std::map<const engine::KindTable*, std::vector<engine::KindId>> kinds;
    return kinds;
}
bool vorn_isSynchronisedKind(const engine::World& w, engine::KindId kind) {
    const auto found = synchronised_kinds().find(&w.kinds());
    if (found == synchronised_kinds().end()) return false;
    const auto& kinds = found->second;
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end() && w.kinds().defined(kind);
}

void set_debuglevel_setting(int debuglevel) { start_settings().debuglevel = debuglevel; }
void set_use_skarn_setting(int use_skarn) { start_settings().use_skarn = use_skarn; }

// --- Sessions ----------------------------------------------------------------------------------

int vorn_serverStart(engine::World& w, int port, int maxclients) {
    VornState* s = vorn_object_state(w);
    return s ? vorn_serverStart(w, *s, port, maxclients) : 0;
}

void vorn_serverStop(engine::World& w) {
    if (VornState* s = vorn_object_state(w)) vorn_serverStop(w, *s);
}

int vorn_clientStart(engine::World& w, const std::string& ip, int port) {
    VornState* s = vorn_object_state(w);
    return s ? vorn_clientStart(w, *s, ip, port) : 0;
}

void vorn_clientStop(engine::World& w) {
    if (VornState* s = vorn_object_state(w)) vorn_clientStop(w, *s);
}

// --- The engine entity -------------------------------------------------------------------------

// The engine entity that `vorn_object` names; found even while it is deactivated (a pause).
engine::Entity* vorn_object(engine::World& w) {
    if (!game_seam().engine_slot) return nullptr;
    const engine::EntityId* id = game_seam().engine_slot(w);
    return id ? w.get(*id) : nullptr;
}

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

    // Every variable at its initial value first: nothing below reads one before setting it, and what
    // depends on the room and the settings is set after.
    static_cast<VornVars&>(s) = VornVars{};
    // The engine's own generator, not the game's: the shared one stays seedable for replays.
    s.hash_random.rekey();
    s.debuglevel = start_settings().debuglevel;
    if (game_seam().engine_slot) {
        if (engine::EntityId* slot = game_seam().engine_slot(w)) *slot = self.id;
    }
    vorn_debugger(w, s, "vorn_init", vlog::info, "SETTING UP MULTIPLAYER ENGINE");
    const int rate = w.room_index() >= 0 ? w.frame_rate() : 60;
    s.use_skarn = start_settings().use_skarn;
    s.skarn_master_ip = master_server_address();
    s.skarn_master_port = 6510;
    s.skarn_rctintv = 180 * rate;
    s.global_timeout = 60 * rate;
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
                // The traversal layer's word is the acceptance: the client reports its room as a
                // directly accepted one does.
                const int was = s.isConnected;
                s.isConnected = skarn_clientIsConnected(w, s, s.skarn_client_id);
                if (was == 0 && s.isConnected == 1) vorn_roomstart(w, s);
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
        credit_unproven_sender(s);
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
    // Each character a code from 48 to 121, each as likely: a drawn byte below 222 (three times 74)
    // gives one by its remainder, a byte above is passed over. A drawn word gives four bytes.
    std::string hash(8, '0');
    std::size_t made = 0;
    while (made < hash.size()) {
        std::uint32_t word = s.hash_random.next_u32();
        for (int i = 0; i < 4 && made < hash.size(); ++i, word >>= 8) {
            const std::uint32_t byte = word & 0xffu;
            if (byte < 222) hash[made++] = static_cast<char>(48 + byte % 74);
        }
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
    const std::string* owner = mp_player_of(self);
    return owner && *owner == s->playerhash ? 1 : 0;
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
        const std::string* owner = mp_player_of(*e);
        if (owner && *owner == player_hash) return e;
    }
    return nullptr;
}

}  // namespace net

namespace net {

void define_vorn_kind(engine::KindTable& t, engine::KindId id, const GameSeam& seam) {
    game_seam() = seam;
    synchronised_kinds()[&t] = seam.synchronised_kinds;
    auto& v = t.define(id, "vorn");
    v.persistent = true;
    v.visible = false;
    v.make_data = []() -> std::unique_ptr<engine::EntityData> { return std::make_unique<VornState>(); };
    v.on.create = vorn_init;
    v.on.step = vorn_step;
    v.on.room_start = [](engine::World& w, engine::Entity& e) {
        if (VornState* s = vorn_state(e)) vorn_roomstart(w, *s);
    };
    v.on.room_end = [](engine::World& w, engine::Entity& e) {
        if (VornState* s = vorn_state(e)) vorn_roomend(w, *s);
    };
}

}  // namespace net
