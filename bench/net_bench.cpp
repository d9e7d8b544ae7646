// The server's receive path: datagrams from 8 registered clients, in turn a PING, an enveloped
// PLAYERCONNECTED (acknowledged, remembered and dispatched) and an acknowledgement of the packet the
// server sent back, each handled as the engine handles every network event. With the traversal layer
// (the game's setting) and without. The clients are loopback sockets that are never read: what the
// server sends them fills their buffers and is then dropped by the system.
#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <string>

#include "engine/world.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "net/engine/session.h"
#include "net/engine/signed_packets.h"
#include "net/engine/vorn.h"
#include "net/engine/vorn_state.h"
#include "net/traversal/skarn_traversal.h"
#include "session/net_kinds.h"

namespace {

void receive_path(benchmark::State& state) {
    const bool traversal = state.range(0) == 1;
    engine::SpriteBank sprites;
    engine::World world(game::net_kinds_alone(), sprites);
    world.set_data(std::make_unique<game::Game>());
    engine::RoomDef room;
    room.frame_rate = 60;
    world.add_room(room);
    world.start();
    engine::Entity& e = world.create(game::k::vorn, 0, 0);
    net::VornState& s = *net::vorn_state(e);
    s.sink = [](std::string_view) {};
    s.use_skarn = traversal ? 1 : 0;
    s.traversal.reset();
    s.skarn_master_port = 0;
    if (traversal) net::vorn_attachTraversal(world, skarn::make_skarn_traversal([](std::string_view) {}));
    if (net::vorn_serverStart(world, 0, 8) != 1) {
        state.SkipWithError("no server");
        return;
    }
    constexpr int clients = 8;
    engine::Network sinks;
    int ports[clients];
    for (int c = 0; c < clients; ++c) {
        const int port = ports[c] = sinks.local_port(sinks.create_udp_socket("127.0.0.1", 0));
        if (traversal) s.skarn_playerlist->push_back("127.0.0.1:" + std::to_string(port));
        net::vorn_serverEventPlayerConnected(world, s, "127.0.0.1", port);
    }
    s.signedPackets->clear();
    s.signedPacketsCategories->clear();

    engine::NetEvent ev;
    ev.socket = s.socketOrServer;
    ev.ip = "127.0.0.1";
    const std::uint8_t ping[] = {100};
    std::string pending[clients];
    std::uint64_t counter = 0;
    engine::ByteBuffer bytes;
    const auto deliver = [&](int client) {
        ev.port = ports[client];
        ev.buffer = engine::ByteBuffer::from_bytes(bytes.written());
        s.event = std::move(ev);
        net::vorn_networking(world, e);
        ev = std::move(*s.event);
        s.event.reset();
    };
    std::int64_t handled = 0;
    for (auto _ : state) {
        const int client = static_cast<int>(counter % clients);
        switch (counter / clients % 3) {
            case 0:
                bytes.rewind();
                bytes.write_bytes(ping);
                break;
            case 1: {
                // A packet hash of its own for each: eight characters from the counter.
                std::string hash(8, '0');
                std::uint64_t n = counter;
                for (char& ch : hash) {
                    ch = static_cast<char>('0' + n % 64);
                    n /= 64;
                }
                net::fill_buffer(
                    bytes, net::wrap_signed(
                               hash, net::player_message(net::vorn_packet::PLAYERCONNECTED, "player01")));
                break;
            }
            default:
                net::fill_buffer(
                    bytes,
                    net::wrap_signed("ackackac", net::player_message(net::vorn_packet::SIGNEDPACKET_ACCEPTED,
                                                                     pending[client])));
                break;
        }
        deliver(client);
        // The server's acknowledgement of an envelope is what the client acknowledges next.
        if (counter / clients % 3 == 1 && !s.signedPackets->empty())
            pending[client] = std::prev(s.signedPackets->end())->hash;
        ++counter;
        ++handled;
    }
    state.SetItemsProcessed(handled);
    state.counters["pending"] = static_cast<double>(s.signedPackets->size());
}
BENCHMARK(receive_path)->Arg(1)->Arg(0)->ArgName("traversal");

}  // namespace
