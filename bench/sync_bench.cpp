// The server's synchronisation of 8 players with 20 moving entities each, all in one room: every frame
// half of the 160 position groups (interval 1) arrive from their owners in envelopes, each is
// acknowledged, applied to the copy and its backup and relayed at once to the 7 other players, and then
// the engine's step runs its synchronisation pass and the resend pass of the signed packets. The
// figure is one frame. Sent bytes are counted per client and reported per second at 60 frames a
// second; with `sockets` 0 nothing reaches the system, so the figure is the engine's own work, and with
// `resends` 0 the step runs the synchronisation pass alone and drops what is pending instead of
// sending it again, which leaves the receiving, relaying and the pass. The clients here never
// acknowledge what the server relays, so each relay goes out three times (when it is made, in that
// frame's resend pass and in the next) and the bytes to each client are more than an answering client
// draws; the load test SyncLoad in tests/net_sync_test.cpp runs real peers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "net/engine/mp.h"
#include "net/engine/room_sync.h"
#include "net/engine/session.h"
#include "net/engine/signed_packets.h"
#include "net/engine/vorn.h"
#include "net/engine/vorn_state.h"
#include "session/net_kinds.h"

namespace {

constexpr engine::KindId kMover = game::k::count;
constexpr int kClients = 8;
constexpr int kPerClient = 20;
constexpr int kRate = 60;

void mover_create(engine::World& w, engine::Entity& self) {
    net::mp_sync(w, self);
    net::mp_addPosition(w, self, "Pos", 1);
    net::mp_setType(w, self, "Pos", net::sync_changes);
    net::mp_tolerance(w, self, "Pos", 20);
}

engine::KindTable& bench_kinds() {
    static engine::KindTable table = [] {
        engine::KindTable t;
        t.set_default_data(
            []() -> std::unique_ptr<engine::EntityData> { return std::make_unique<game::Fields>(); });
        net::GameSeam seam = game::net_seam();
        seam.synchronised_kinds = {kMover};
        net::define_vorn_kind(t, game::k::vorn, seam);
        t.define(kMover, "mover").on.create = mover_create;
        t.finish();
        return t;
    }();
    return table;
}

// Counts what is sent to each port, and sends it only when asked to.
class CountingNetwork final : public engine::Network {
public:
    using engine::Network::send_to;
    bool send_to(int socket, std::string_view address, int port,
                 std::span<const std::uint8_t> bytes) override {
        sent[port] += bytes.size();
        return really ? engine::Network::send_to(socket, address, port, bytes) : true;
    }
    std::map<int, std::uint64_t> sent;
    bool really = true;
};

std::string hash_from(std::uint64_t n) {
    std::string hash(8, '0');
    for (char& ch : hash) {
        ch = static_cast<char>('0' + n % 64);
        n /= 64;
    }
    return hash;
}

// A client's position update in its envelope, written as a client's engine writes it, into `out`.
void position(engine::ByteBuffer& out, const std::string& packet, const std::string& hash,
              const std::string& owner, double x, double y) {
    out.rewind();
    out.write_s8(126);
    out.write_string(packet);
    out.write_s8(105);
    out.write_string(hash);
    out.write_string(owner);
    out.write_string("Pos");
    out.write_u16(kMover);
    out.write_bool(false);
    out.write_f32(20);
    out.write_u16(102);
    out.write_bool(true);
    out.write_f32(static_cast<float>(x));
    out.write_bool(true);
    out.write_f32(static_cast<float>(y));
}

void sync_pass_8x20(benchmark::State& state) {
    const bool sockets = state.range(0) == 1;
    const bool resends = state.range(1) == 1;
    engine::SpriteBank sprites;
    engine::World world(bench_kinds(), sprites);
    world.set_data(std::make_unique<game::Game>());
    engine::RoomDef room;
    room.frame_rate = kRate;
    world.add_room(room);
    world.start();
    engine::Entity& e = world.create(game::k::vorn, 0, 0);
    net::VornState& s = *net::vorn_state(e);
    auto counting = std::make_unique<CountingNetwork>();
    CountingNetwork& network = *counting;
    network.really = sockets;
    s.network = std::move(counting);
    s.sink = [](std::string_view) {};
    s.debuglevel = -1;
    s.use_skarn = 0;
    s.traversal.reset();
    if (net::vorn_serverStart(world, 0, kClients) != 1) {
        state.SkipWithError("no server");
        return;
    }
    // The clients are loopback sockets that are never read.
    engine::Network sinks;
    std::vector<int> ports;
    std::vector<std::string> owners;
    for (int c = 0; c < kClients; ++c) {
        ports.push_back(sinks.local_port(sinks.create_udp_socket("127.0.0.1", 0)));
        net::vorn_serverEventPlayerConnected(world, s, "127.0.0.1", ports.back());
        const std::string key = net::player_key("127.0.0.1", ports.back());
        s.playerrooms->insert_or_assign(key, world.room_index());
        owners.push_back(*s.playermap->find(key));
    }
    std::uint64_t packets = 0;
    const auto hand_in = [&](int client, const engine::ByteBuffer& bytes) {
        engine::NetEvent ev;
        ev.socket = s.socketOrServer;
        ev.ip = "127.0.0.1";
        ev.port = ports[client];
        ev.buffer = engine::ByteBuffer::from_bytes(bytes.written());
        s.event = std::move(ev);
        net::vorn_networking(world, e);
        s.event.reset();
    };
    engine::ByteBuffer update;
    const auto deliver = [&](int client, int entity, double x) {
        position(update, hash_from(++packets), hash_from(1000000 + entity), owners[client], x, 100);
        hand_in(client, update);
        return update.written().size();
    };
    // Each client acknowledges its greeting, as a client that answers does.
    for (int c = 0; c < kClients; ++c) {
        const auto greeting = s.signedPackets->oldest_for(net::player_key("127.0.0.1", ports[c]));
        engine::ByteBuffer bytes;
        net::fill_buffer(bytes, net::wrap_signed(hash_from(++packets),
                                                 net::player_message(net::vorn_packet::SIGNEDPACKET_ACCEPTED,
                                                                     greeting->hash)));
        hand_in(c, bytes);
    }
    long frame = 0;
    std::uint64_t received = 0;
    const auto one_frame = [&] {
        for (int i = 0; i < kClients * kPerClient; ++i) {
            if ((i + frame) % 2 != 0) continue;
            received += deliver(i / kPerClient, i, 3.0 * static_cast<double>(frame) + i);
        }
        if (resends) {
            net::vorn_step(world, e);
        } else {
            // The synchronisation pass alone: the pending packets are dropped instead of resent.
            net::vorn_syncInstances(world, s);
            s.signedPackets->clear();
            s.signedPacketsCategories->clear();
        }
        ++frame;
    };
    // Every entity known and every acknowledgement's lifetime under way before the measurement.
    for (int f = 0; f < s.global_timeout / 10 + 2; ++f) one_frame();
    network.sent.clear();
    received = 0;
    const long start = frame;
    for (auto _ : state) one_frame();
    const double frames = static_cast<double>(frame - start);
    std::uint64_t to_clients = 0;
    for (int port : ports) to_clients += network.sent[port];
    state.counters["to_each_client_B_per_s"] = static_cast<double>(to_clients) / kClients / frames * kRate;
    state.counters["from_each_client_B_per_s"] = static_cast<double>(received) / kClients / frames * kRate;
    state.counters["pending"] = static_cast<double>(s.signedPackets->size());
    state.counters["copies"] = world.count_of_kind(kMover);
}
// NR_SYNC_FRAMES fixes the frames measured, so that a run under callgrind counts exactly those
// (bench/callgrind_frame.sh sync).
const bool registered = [] {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark("sync_pass_8x20", sync_pass_8x20)
                                            ->Args({1, 1})
                                            ->Args({0, 1})
                                            ->Args({1, 0})
                                            ->Args({0, 0})
                                            ->ArgNames({"sockets", "resends"})
                                            ->Unit(benchmark::kMicrosecond);
    if (const char* frames = std::getenv("NR_SYNC_FRAMES")) b->Iterations(std::max(1, std::atoi(frames)));
    return true;
}();

}  // namespace
