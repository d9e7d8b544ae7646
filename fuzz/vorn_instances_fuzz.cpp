// The receiving side of instance synchronisation, driven by a program read from the input: updates,
// removal notices and room changes with bytes from the input (plain or in an envelope, from the
// players the engine knows, under their own hashes or others'), entities made, unsynced and destroyed
// on this peer, steps, frames and room changes. A server and a client take turns by the first byte.
// After every operation the engine's tables are checked against the rules and bounds they keep.
//
// Nothing leaves the machine: every peer is a loopback address on a port nobody listens on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/kind.h"
#include "engine/world.h"
#include "input_pieces.h"
#include "net/engine/mp.h"
#include "net/engine/room_sync.h"
#include "net/engine/session.h"
#include "net/engine/signed_packets.h"
#include "net/engine/vorn.h"
#include "net/engine/vorn_state.h"

namespace {

// These ids serve twice: as indices in the kind table and as the object numbers written into
// updates, so changing one changes what existing inputs mean.
constexpr engine::KindId kVorn = 0, kMover = 1, kChat = 2, kPlain = 3;

struct Globals final : engine::WorldData {
    engine::EntityId vorn = engine::kNoEntity;
};
// Holds what the seam hands the engine by pointer: the owner and instance hashes, and a slot for
// the registration, which starts out null.
struct Synced final : engine::EntityData {
    std::string owner, id;
    std::unique_ptr<engine::EntityData> registration;
};
// Gives null both for an entity without data and for data of another type, and the seam's
// accessors pass that null on.
Synced* synced(engine::Entity& e) { return dynamic_cast<Synced*>(e.data.get()); }

// Runs for movers and plain entities alike, local or copied. The group names have to match the
// list the update operation picks from, or those updates find no declared group.
void mover_create(engine::World& w, engine::Entity& self) {
    net::mp_sync(w, self);
    net::mp_addPosition(w, self, "Pos", 1);
    net::mp_setType(w, self, "Pos", net::sync_changes);
    net::mp_tolerance(w, self, "Pos", 20);
    net::mp_addBuiltinBasic(w, self, "basic", 3);
    net::mp_setType(w, self, "basic", net::sync_signed);
    net::mp_addBuiltinPhysics(w, self, "physics", 2);
    net::mp_add(w, self, "controls", "jump,left,right", 10, 1);
    net::mp_add(w, self, "name", "name", 11, 4);
    net::mp_setType(w, self, "name", net::sync_changes);
    // A copy owned by another peer gets no starting values here, so reads on it start from
    // whatever the network delivered.
    if (net::vorn_isLocal(w, self) == 1) {
        for (const char* v : {"jump", "left", "right"}) net::mp_map_syncIn(w, self, v, std::int64_t{0});
        net::mp_map_syncIn(w, self, "name", std::string("me"));
    }
}
void chat_create(engine::World& w, engine::Entity& self) {
    net::mp_sync(w, self);
    net::mp_stayAlive(w, self);
    net::mp_add(w, self, "message", "message", 11, 5);
    net::mp_setType(w, self, "message", net::sync_changes);
    if (net::vorn_isLocal(w, self) == 1) net::mp_map_syncIn(w, self, "message", std::string("hi"));
}
// Nothing is done with a result; the call exercises reading on local movers and on copies whose
// create event stored no "jump".
void mover_end_step(engine::World& w, engine::Entity& self) {
    net::mp_map_syncOut(w, self, "jump", std::int64_t{0});
}

// Built on the first call and shared by all later inputs in the process, so nothing belonging to
// one run may be kept in it. The lambdas capture nothing and reach their state through the world
// or entity they are given.
engine::KindTable& kinds() {
    static engine::KindTable table = [] {
        engine::KindTable t;
        t.set_default_data(
            []() -> std::unique_ptr<engine::EntityData> { return std::make_unique<Synced>(); });
        net::GameSeam seam;
        seam.engine_slot = [](engine::World& w) { return &w.data<Globals>().vorn; };
        seam.mp_player = [](engine::Entity& e) -> std::string* {
            return synced(e) ? &synced(e)->owner : nullptr;
        };
        seam.mp_id = [](engine::Entity& e) -> std::string* { return synced(e) ? &synced(e)->id : nullptr; };
        seam.mp_fields = [](engine::Entity& e) -> std::unique_ptr<engine::EntityData>* {
            return synced(e) ? &synced(e)->registration : nullptr;
        };
        seam.synchronised_kinds = {kMover, kChat};
        net::define_vorn_kind(t, kVorn, seam);
        auto& mover = t.define(kMover, "mover");
        mover.on.create = mover_create;
        mover.on.end_step = mover_end_step;
        auto& chat = t.define(kChat, "chat");
        chat.on.create = chat_create;
        chat.persistent = true;
        t.define(kPlain, "plain").on.create = mover_create;  // declares groups, but is not listed
        t.finish();
        return t;
    }();
    return table;
}

// Three ports, 40000 to 40002; index 3 wraps round to 40000.
int port_of(unsigned i) { return 40000 + static_cast<int>(i % 3); }

void check(engine::World& w, const net::VornState& s) {
    // These are raised only while an operation is under way, so a nonzero value here means some
    // path returned without restoring it.
    if (s.tmp_creatingNetworkInstance != 0 || s.tmp_instanceForceCreated != 0 || s.syncForce != 0)
        std::abort();
    // Copies are only ever of listed kinds, and no player holds more than the bound.
    std::map<std::string, std::size_t> per_owner;
    for (const auto& [hash, id] : s.globalInstances) {
        engine::Entity* e = w.get(id);
        // A hash whose entity no longer exists is tolerated and counts towards no owner.
        if (!e) continue;
        if (e->kind != kMover && e->kind != kChat && e->kind != kPlain) std::abort();
        const Synced* d = dynamic_cast<const Synced*>(e->data.get());
        if (!d) std::abort();
        // A plain entity is accepted only under this peer's own hash; one owned by somebody else
        // would mean an update had created an unlisted kind.
        if (d->owner != s.playerhash && e->kind == kPlain) std::abort();
        ++per_owner[d->owner];
        if (const auto* f = dynamic_cast<const net::MpFields*>(d->registration.get());
            f && f->vorn_mp_vars.size() > net::max_variables_per_entity)
            std::abort();
    }
    // This peer's own entities are exempt, since the create operation adds them without regard to
    // the bound.
    for (const auto& [owner, n] : per_owner)
        if (owner != s.playerhash && n > net::max_instances_per_player) std::abort();
    if (s.serverBackup) {
        for (const auto& [hash, b] : *s.serverBackup) {
            if (b.backupVars.size() > net::max_variables_per_entity) std::abort();
            if (b.player == s.playerhash) std::abort();  // the server never backs up its own
            if (!s.globalInstances.contains(hash)) std::abort();
        }
    }
    if (s.grouplist) {
        for (const auto& g : *s.grouplist)
            if (!g) std::abort();
    }
}

}  // namespace

// Byte 0 gives the frame rate (bits 0 and 1) and the role (bit 2), byte 1 the debug level from -1
// to 4, and the rest is operations. With byte 0 equal to 6, the run is a server at frame rate 3.
// An operation's low three bits select the case and the upper five are its argument, 0 to 31.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    engine::SpriteBank sprites;
    engine::World world(kinds(), sprites);
    world.set_data(std::make_unique<Globals>());
    // Two rooms, so that the room operation has somewhere to go; a room message may also carry 2,
    // which is no room here.
    for (int r = 0; r < 2; ++r) {
        engine::RoomDef room;
        room.frame_rate = 1 + (data[0] & 3);
        world.add_room(room);
    }
    world.start();
    engine::Entity& e = world.create(kVorn, 0, 0);
    net::VornState& s = *net::vorn_state(e);
    s.sink = [](std::string_view) {};
    s.debuglevel = static_cast<int>(data[1] % 6) - 1;
    s.use_skarn = 0;
    s.traversal.reset();
    const bool server = (data[0] & 4) != 0;
    std::vector<std::string> players;
    if (server) {
        net::vorn_serverStart(world, 0, 3);
        for (unsigned i = 0; i < 3; ++i) {
            net::vorn_serverEventPlayerConnected(world, s, "127.0.0.1", port_of(i));
            // The server makes the hash, so it is read back by address and port; the connect call
            // above must already have added the entry.
            players.push_back(*s.playermap->find(net::player_key("127.0.0.1", port_of(i))));
        }
        // The server's own hash goes in last, so updates can also claim to come from the server
        // itself.
        players.push_back(s.playerhash);
    } else {
        net::vorn_clientStart(world, "127.0.0.1", port_of(0));
        // No server answers, so the connected state and a known hash are set by hand. The list
        // then holds this client's own hash, two foreign ones and an empty one.
        s.isConnected = 1;
        s.playerhash = "clientme";
        players = {"clientme", "other001", "other002", ""};
    }
    check(world, s);

    std::size_t i = 2;
    const auto take = [&] { return fuzzing::take_piece(data, size, i); };
    // Past the end of the input this yields 0, so a truncated operation still runs to completion.
    const auto byte = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
    // Six hashes in all (7 gives "inst0001"), few enough that updates and removals often meet the
    // same instance.
    const auto instance = [&](unsigned n) { return std::string("inst000") + static_cast<char>('0' + n % 6); };
    std::uint64_t packets = 0;
    // Each envelope gets a fresh hash, "pk1", "pk2" and so on, so it is not taken for a repeat of
    // an earlier packet. The event is set just for the networking call and cleared afterwards, so
    // later steps do not find it. On a client, only port 40000 is the server's address.
    const auto deliver = [&](unsigned from, bool envelope, const engine::ByteBuffer& inner) {
        engine::ByteBuffer b;
        if (envelope) {
            b.write_s8(126);
            b.write_string("pk" + std::to_string(++packets));
        }
        b.write_bytes(inner.written());
        engine::NetEvent ev;
        ev.socket = s.socketOrServer;
        ev.ip = "127.0.0.1";
        ev.port = port_of(from);
        ev.buffer = engine::ByteBuffer::from_bytes(b.written());
        s.event = std::move(ev);
        net::vorn_networking(world, e);
        s.event.reset();
    };
    while (i < size) {
        const std::uint8_t op = byte();
        const unsigned arg = op >> 3;
        switch (op & 7) {
            case 0:
            case 1: {
                // An update: a header from small sets, the value section from the input.
                engine::ByteBuffer b;
                // The fields must keep this order, and the input bytes are drawn in step with it.
                // For operation byte 41 the case is 1 and the argument 5: an enveloped update for
                // "inst0005", claiming players[1], sent from port 40001. Sender and claimed owner
                // come from different bits, so a peer can write under another's hash.
                b.write_s8(105);
                b.write_string(instance(arg));
                b.write_string(players[(arg >> 2) % players.size()]);
                static const char* groups[] = {"Pos",  "basic",   "physics", "controls",
                                               "name", "message", "nope",    ""};
                // The last two names are declared by no kind.
                b.write_string(groups[byte() % 8]);
                static const std::uint16_t objects[] = {kMover, kChat, kPlain, kVorn, 9999};
                b.write_u16(objects[byte() % 5]);
                b.write_bool(byte() & 1);
                b.write_f32(static_cast<float>(byte()) - 20);
                // The type is picked independently of the value bytes that follow, so the two may
                // disagree or the value may be cut short.
                static const std::uint16_t types[] = {102, 100, 101, 10, 11, 3, 13, 8, 0, 200};
                b.write_u16(types[byte() % 10]);
                b.write_bytes(take());
                deliver(arg & 3, (op & 7) == 1, b);
                break;
            }
            case 2: {
                // A removal notice or a room change, or any bytes at all.
                engine::ByteBuffer b;
                // Kinds 2 and 3 both send raw input, 2 inside an envelope and 3 without one.
                const unsigned kind = arg % 4;
                if (kind == 0) {
                    b.write_s8(server ? 106 : 107);
                    b.write_string(instance(byte()));
                } else if (kind == 1) {
                    b.write_s8(108);
                    b.write_u16(byte() % 3);
                } else {
                    b.write_bytes(take());
                }
                deliver(byte() % 3, kind != 3, b);
                break;
            }
            case 3: {
                engine::Entity& made = world.create(arg & 1 ? kChat : kMover, byte(), byte());
                made.x += 1;
                break;
            }
            case 4: {
                // Unsync or destroy one of the entities the engine knows.
                if (s.globalInstances.empty()) break;
                auto it = s.globalInstances.begin();
                std::advance(it, static_cast<std::ptrdiff_t>(arg % s.globalInstances.size()));
                if (engine::Entity* target = world.get(it->second)) {
                    if (byte() & 1) {
                        net::mp_unsync(world, *target);
                    } else {
                        world.destroy(*target);
                    }
                }
                break;
            }
            case 5: net::vorn_step(world, e); break;
            case 6: world.step_frame(); break;
            case 7:
                // The frame belongs to the same operation, so the tables are checked after both
                // and not in between.
                world.goto_room(arg & 1);
                world.step_frame();
                break;
        }
        // The state belongs to the engine's entity, so the run ends here once that entity is gone,
        // before the check would read it.
        if (!world.exists(e.id)) return 0;
        check(world, s);
    }
    return 0;
}
