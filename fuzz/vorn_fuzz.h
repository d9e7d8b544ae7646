// The multiplayer engine's network handling, driven by a program read from the input: datagrams with
// bytes from the input (plain, or wrapped in an envelope whose hash and inner message come from the
// input), from the peers the engine knows and from strangers, acknowledgements of packets it has
// pending, events without bytes, steps and resend passes. After every operation the engine's tables
// are checked against the rules they keep.
//
// Nothing leaves the machine: every peer is a loopback address on a port nobody listens on, and the
// traversal layer's master server has port 0, so its connections fail at once.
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
#include "net/engine/session.h"
#include "net/engine/signed_packets.h"
#include "net/engine/vorn.h"
#include "net/engine/vorn_state.h"
#include "net/traversal/skarn_traversal.h"

namespace vorn_fuzz {

enum class Mode { networking, server_receive, client_receive };

struct Globals final : engine::WorldData {
    engine::EntityId vorn = engine::kNoEntity;
};
struct Synced final : engine::EntityData {
    std::string owner, id;
};

engine::KindTable& kinds() {
    static engine::KindTable table = [] {
        engine::KindTable t;
        t.set_default_data(
            []() -> std::unique_ptr<engine::EntityData> { return std::make_unique<Synced>(); });
        net::GameSeam seam;
        seam.engine_slot = [](engine::World& w) { return &w.data<Globals>().vorn; };
        seam.mp_player = [](engine::Entity& e) -> std::string* {
            auto* d = dynamic_cast<Synced*>(e.data.get());
            return d ? &d->owner : nullptr;
        };
        seam.mp_id = [](engine::Entity& e) -> std::string* {
            auto* d = dynamic_cast<Synced*>(e.data.get());
            return d ? &d->id : nullptr;
        };
        net::define_vorn_kind(t, 0, seam);
        t.define(1, "synced");
        t.finish();
        return t;
    }();
    return table;
}

const std::string& source_ip(unsigned i) {
    static const std::string ips[4] = {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"};
    return ips[i % 4];
}
int source_port(unsigned i) {
    static const int ports[4] = {40000, 40001, 40002, 9};
    return ports[i % 4];
}

void check(const net::VornState& s) {
    if (s.signedPackets) {
        if (!s.signedPacketsCategories) std::abort();
        // Every pending record is the one of its full category, and no target holds more than its share.
        if (s.signedPacketsCategories->size() != s.signedPackets->size()) std::abort();
        for (const auto& p : *s.signedPackets) {
            const std::string* hash = s.signedPacketsCategories->find(p.cat);
            if (!hash || *hash != p.hash) std::abort();
            if (s.signedPackets->count_for(p.target) > net::max_signed_packets_per_target) std::abort();
            // The envelope (an id, a hash and its end) and an inner id, or nothing for a message that
            // could not be encoded.
            if (!p.bytes.empty() && p.bytes.size() < 3) std::abort();
            if (!p.bytes.empty() && p.bytes[0] != 126) std::abort();
        }
    }
    if (s.signedPacketsInCache.size() > net::signed_packet_cache_size) std::abort();
    if (s.signedPacketsInCache.size() != s.signedPacketsInCacheIndex.size()) std::abort();
    if (s.isServer == 1 && s.started == 1 && s.playermap) {
        if (static_cast<int>(s.playermap->size()) - 1 > s.maxclients) std::abort();
        if (!s.playermap->contains("0:0")) std::abort();
        if (s.playerlist && s.playerlist->size() != s.playermap->size()) std::abort();
    }
}

int run(Mode mode, const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    engine::SpriteBank sprites;
    engine::World world(kinds(), sprites);
    world.set_data(std::make_unique<Globals>());
    engine::RoomDef room;
    room.frame_rate = 1 + (data[0] & 3);  // G = 60 to 240 steps: lifetimes and timeouts run out
    world.add_room(room);
    world.start();
    engine::Entity& e = world.create(0, 0, 0);
    net::VornState& s = *net::vorn_state(e);
    s.sink = [](std::string_view) {};
    s.debuglevel = static_cast<int>(data[1] % 6) - 1;

    const bool server = mode == Mode::server_receive || (mode == Mode::networking && (data[0] & 4));
    const bool traversal = mode == Mode::networking && (data[0] & 8);
    const int maxclients = 1 + ((data[0] >> 4) & 3);
    s.use_skarn = traversal ? 1 : 0;
    s.traversal.reset();
    if (traversal) {
        s.skarn_master_ip = "127.0.0.1";
        s.skarn_master_port = 0;
        net::vorn_attachTraversal(world, skarn::make_skarn_traversal([](std::string_view) {}));
    }
    const auto start = [&] {
        if (server) {
            net::vorn_serverStart(world, 0, maxclients);
        } else {
            net::vorn_clientStart(world, "127.0.0.1", 40000);
        }
        if (!server && mode == Mode::client_receive) s.isConnected = 1;
    };
    start();
    if (mode == Mode::server_receive) {
        // Players the server knows, so that their datagrams reach its receive pass.
        for (int i = 0; i < maxclients && i < 3; ++i)
            net::vorn_serverEventPlayerConnected(world, s, source_ip(0),
                                                 source_port(static_cast<unsigned>(i)));
    }
    check(s);

    std::size_t i = 2;
    const auto take = [&] { return fuzzing::take_piece(data, size, i); };
    const auto deliver = [&](engine::NetEventType type, unsigned from, std::span<const std::uint8_t> bytes) {
        s.event.emplace();
        s.event->type = type;
        s.event->socket = (from & 16) ? s.socketOrServer + 100 : s.socketOrServer;
        s.event->ip = source_ip(from);
        s.event->port = source_port(from >> 2);
        if (type == engine::NetEventType::data) s.event->buffer = engine::ByteBuffer::from_bytes(bytes);
        net::vorn_networking(world, e);
        s.event.reset();
    };
    int restarts = 0;
    while (i < size) {
        const std::uint8_t op = data[i++];
        const unsigned arg = op >> 3;
        switch (op & 7) {
            case 0: deliver(engine::NetEventType::data, arg & 15, take()); break;
            case 1: deliver(engine::NetEventType::data, arg, take()); break;
            case 2: {
                // An envelope: a hash of up to nine bytes and an inner message, both from the input.
                const auto hash = take();
                const auto inner = take();
                engine::ByteBuffer b;
                b.write_s8(126);
                b.write_bytes(hash);
                b.write_u8(0);
                b.write_bytes(inner);
                deliver(engine::NetEventType::data, arg & 15, b.written());
                break;
            }
            case 3: {
                // An acknowledgement of a pending packet, from its own receiver or another peer.
                if (!s.signedPackets || s.signedPackets->empty()) break;
                const auto it = s.signedPackets->at(arg % s.signedPackets->size());
                engine::ByteBuffer b;
                net::fill_buffer(
                    b, net::wrap_signed("aaaaaaaa", net::player_message(
                                                        net::vorn_packet::SIGNEDPACKET_ACCEPTED, it->hash)));
                deliver(engine::NetEventType::data, arg & 15, b.written());
                break;
            }
            case 4:
                deliver(arg & 1 ? engine::NetEventType::disconnect : engine::NetEventType::connect, arg, {});
                break;
            case 5: net::vorn_step(world, e); break;
            case 6: net::vorn_sendSignedPackets(world, s); break;
            case 7:
                if (s.started == 0 && restarts < 2) {
                    ++restarts;
                    start();
                } else if (mode != Mode::networking && s.signedPackets) {
                    net::vorn_createSignedPacket(world, s,
                                                 net::player_message(net::vorn_packet::PLAYERCONNECTED, "h"),
                                                 server ? net::Target::all() : net::Target::server(),
                                                 std::string(1, static_cast<char>('a' + arg % 4)), "",
                                                 static_cast<double>(arg % 5) - 1);
                }
                break;
        }
        check(s);
    }
    return 0;
}

}  // namespace vorn_fuzz
