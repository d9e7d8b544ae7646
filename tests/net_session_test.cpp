// Server and client sessions between engines on real loopback sockets, stepped alternately: connecting
// with and without the traversal layer, the greeting and the player lists, the ping schedule, a silent
// client removed and a silent server left, a full server, the bytes on the wire, and signed packets
// delivered exactly once over a link that loses, duplicates and reorders.
#include "net_peers.h"

namespace {

using net_peers::Peer;
using net_peers::step_all;
using net_peers::step_until;

constexpr int kRate = 5;  // G = 300 steps: timeouts run out quickly

class NetSession : public ::testing::TestWithParam<int> {};

// Two clients join (the second is announced to the first); a third finds the server full, is never
// answered and gives up on its own after G attempts.
TEST_P(NetSession, TwoClientsJoinAndAThirdFindsTheServerFull) {
    const int use_skarn = GetParam();
    Peer server(kRate, use_skarn), a(kRate, use_skarn), b(kRate, use_skarn), c(kRate, use_skarn);
    ASSERT_EQ(server.start_server(2), 1);
    EXPECT_TRUE(server.logged("] vorn_serverStart - INFO - SERVER STARTED"));
    ASSERT_EQ(a.start_client(server), 1);
    EXPECT_TRUE(
        a.logged("vorn_clientStart - INFO - CLIENT STARTED, will now connect with server " + server.key()));
    ASSERT_TRUE(step_until({&a, &server}, 60, [&] { return !a.s->playerhash.empty(); }));
    EXPECT_EQ(a.s->isConnected, 1);
    EXPECT_TRUE(a.logged("Got greetings from server"));
    ASSERT_TRUE(server.s->playermap->find(a.key()));
    EXPECT_EQ(*server.s->playermap->find(a.key()), a.s->playerhash);
    EXPECT_EQ(server.players(), (std::vector<std::string>{server.s->playerhash, a.s->playerhash}));
    EXPECT_EQ(a.players(), std::vector<std::string>{a.s->playerhash});
    // Accepted either way, the client reports its room at once.
    ASSERT_TRUE(step_until({&a, &server}, 20, [&] { return server.s->playerrooms->contains(a.key()); }));
    EXPECT_EQ(*server.s->playerrooms->find(a.key()), a.world->room_index());

    ASSERT_EQ(b.start_client(server), 1);
    ASSERT_TRUE(step_until({&a, &b, &server}, 60,
                           [&] { return !b.s->playerhash.empty() && a.players().size() == 2; }));
    EXPECT_EQ(a.players(), (std::vector<std::string>{a.s->playerhash, b.s->playerhash}));
    EXPECT_TRUE(a.logged("Player " + b.s->playerhash + " connected."));
    EXPECT_EQ(b.players(), std::vector<std::string>{b.s->playerhash})
        << "the players before it come with their groups";

    ASSERT_EQ(c.start_client(server), 1);
    step_all({&a, &b, &c, &server}, 310);
    EXPECT_EQ(c.s->isConnected, 0);
    EXPECT_EQ(net::vorn_clientConnectionFailed(*c.world), 1);
    EXPECT_TRUE(c.logged("Could not connect to server!"));
    EXPECT_EQ(server.s->playermap->size(), 3u);
    EXPECT_FALSE(server.s->playermap->contains(c.key()));
    EXPECT_EQ(server.network->count_sent(c.port(), {102}), 0);
    EXPECT_EQ(server.network->count_sent(c.port(), {0xFC}), 0)
        << "no CONNECTED toward a client it cannot take";
    if (use_skarn == 0) {
        // However many requests came, each client was accepted once.
        EXPECT_EQ(server.network->count_sent(a.port(), {102}), 1);
        EXPECT_TRUE(server.logged("vorn_serverConnectNetworking - INFO - CONNECTED TO CLIENT " + a.key()));
        EXPECT_TRUE(a.logged("vorn_clientConnectNetworking - INFO - CONNECTED TO SERVER!"));
    } else {
        EXPECT_TRUE(server.logged(
            "vorn_serverSyncPlayersSKARN - INFO - SERVER: Registered a connection made by skarn."));
        EXPECT_TRUE(
            c.logged("vorn_step - INFO - CLIENT: skarn client is dead - connection propably failed."));
    }
    EXPECT_EQ(a.s->isConnected, 1) << "the pings kept the clients connected";
    EXPECT_EQ(b.s->isConnected, 1);
}

INSTANTIATE_TEST_SUITE_P(Traversal, NetSession, ::testing::Values(0, 1),
                         [](const auto& p) { return p.param ? "On" : "Off"; });

// With R = 60 a client's pings go out after 1801 silent steps, in bursts of 901 steps with pauses of
// 900, counted from the step that first sees the client.
TEST(NetPing, ScheduleCountedInSteps) {
    Peer server(60), listener(60);
    ASSERT_EQ(server.start_server(2), 1);
    const int sink = listener.s->network->create_udp_socket("127.0.0.1", 0);
    const int port = listener.s->network->local_port(sink);
    const std::string key = "127.0.0.1:" + std::to_string(port);
    net::vorn_serverEventPlayerConnected(*server.world, *server.s, "127.0.0.1", port);
    server.receive("127.0.0.1", port, Peer::acknowledgement(server.s->signedPackets->begin()->hash));
    server.s->debuglevel = 3;  // 3600 steps of debug lines are of no use here

    std::vector<bool> pinged;
    for (int step = 0; step < 1801 + 901 + 900 + 2; ++step) {
        const auto before = server.network->count_sent(port, {100});
        net::vorn_serverCheckConnections(*server.world, *server.s);
        pinged.push_back(server.network->count_sent(port, {100}) > before);
        server.s->serverTimeoutRecv->insert_or_assign(key, server.s->global_timeout);  // as if it pinged
    }
    const auto run = [&](std::size_t from) {
        std::size_t n = 0;
        while (from + n < pinged.size() && pinged[from + n] == pinged[from]) ++n;
        return n;
    };
    EXPECT_FALSE(pinged[0]);
    EXPECT_EQ(run(0), 1801u);
    EXPECT_EQ(run(1801), 901u);
    EXPECT_EQ(run(1801 + 901), 900u);
    EXPECT_TRUE(pinged[1801 + 901 + 900]);

    // The client's own counters follow the same schedule from its start.
    Peer client(60);
    client.s->started = 1;
    client.s->isConnected = 1;
    client.s->server_ip = "127.0.0.1";
    client.s->server_port = port;
    client.s->socketOrServer = client.s->network->create_udp_socket("127.0.0.1", 0);
    client.s->clientTimeoutSend = client.s->global_timeout / 2;
    client.s->clientTimeoutRecv = client.s->global_timeout;
    client.s->debuglevel = 3;
    int first = -1;
    for (int step = 0; step < 1900 && first < 0; ++step) {
        const auto before = client.network->count_sent(port, {100});
        EXPECT_EQ(net::vorn_clientCheckConnection(*client.world, *client.s), 1);
        if (client.network->count_sent(port, {100}) > before) first = step;
    }
    EXPECT_EQ(first, 1801);
}

// An endpoint that registered but never acknowledged anything may be a forged source: it is sent one
// second of frames' worth of datagrams, then one for each it sends, until it acknowledges one.
TEST(NetUnproven, AnEndpointThatNeverAcknowledgesIsSentLittle) {
    Peer server(kRate), sink(kRate);
    ASSERT_EQ(server.start_server(2), 1);
    const int port = sink.s->network->local_port(sink.s->network->create_udp_socket("127.0.0.1", 0));
    const std::string key = "127.0.0.1:" + std::to_string(port);
    net::vorn_serverEventPlayerConnected(*server.world, *server.s, "127.0.0.1", port);
    const auto sent = [&] {
        return std::count_if(server.network->sent.begin(), server.network->sent.end(),
                             [&](const net_peers::Sent& d) { return d.port == port; });
    };
    step_all({&server}, 50);
    EXPECT_EQ(sent(), kRate) << "the greeting's first sends, then nothing";
    const std::vector<std::uint8_t> ping{100};
    for (int i = 0; i < 3; ++i) server.receive("127.0.0.1", port, std::span(ping));
    step_all({&server}, 10);
    EXPECT_EQ(sent(), kRate + 3);
    EXPECT_EQ(server.s->signedPackets->size(), 1u) << "its lifetime runs on all the same";

    server.receive("127.0.0.1", port, Peer::acknowledgement(server.s->signedPackets->begin()->hash));
    EXPECT_TRUE(server.s->signedPackets->empty());
    net::vorn_createSignedPacket(*server.world, *server.s,
                                 net::player_message(net::vorn_packet::PLAYERCONNECTED, "someone1"),
                                 net::Target::player(key), "news");
    step_all({&server}, 10);
    EXPECT_EQ(sent(), kRate + 3 + 11) << "once it has acknowledged, nothing holds it back";
}

// A client that falls silent is removed with its departure announced to the others; it is the first
// silent one in the map's order that goes, and only it.
TEST(NetTimeout, SilentClientIsRemovedAndTheOthersAreTold) {
    Peer server(kRate), a(kRate), b(kRate);
    ASSERT_EQ(server.start_server(2), 1);
    ASSERT_EQ(b.start_client(server), 1);
    ASSERT_TRUE(step_until({&b, &server}, 60, [&] { return !b.s->playerhash.empty(); }));
    ASSERT_EQ(a.start_client(server), 1);
    ASSERT_TRUE(step_until({&a, &b, &server}, 60, [&] { return b.players().size() == 2; }));
    const std::string gone = a.s->playerhash;
    // b keeps stepping (and pinging); a is silent from here on.
    ASSERT_TRUE(step_until({&b, &server}, 400, [&] { return !server.s->playermap->contains(a.key()); }));
    EXPECT_TRUE(server.logged("vorn_serverCheckConnections - WARNING - SERVER: PING FAILED! Disconnecting " +
                              a.key() + "!"));
    EXPECT_EQ(server.players(), (std::vector<std::string>{server.s->playerhash, b.s->playerhash}));
    EXPECT_FALSE(server.s->serverTimeoutRecv->contains(a.key()));
    ASSERT_TRUE(step_until({&b, &server}, 30, [&] { return b.players().size() == 1; }));
    EXPECT_TRUE(b.logged("Player " + gone + " disconnected."));
    EXPECT_TRUE(server.s->playermap->contains(b.key()));

    // The removed client still pings; those come from an endpoint the server no longer knows.
    a.s->clientTimeoutSend = -1;
    a.step();
    server.step();
    EXPECT_FALSE(server.s->playermap->contains(a.key()));
}

TEST(NetTimeout, ClientStopsWhenTheServerFallsSilent) {
    Peer server(kRate), client(kRate);
    ASSERT_EQ(server.start_server(2), 1);
    ASSERT_EQ(client.start_client(server), 1);
    ASSERT_TRUE(step_until({&client, &server}, 60, [&] { return !client.s->playerhash.empty(); }));
    ASSERT_TRUE(step_until({&client}, 400, [&] { return client.s->started == 0; }));
    EXPECT_TRUE(client.logged("vorn_clientCheckConnection - ERROR - CLIENT: PING FAILED! Closing client!"));
    EXPECT_TRUE(client.logged("vorn_clientStop - WARNING - STOPPING CLIENT"));
    EXPECT_EQ(net::vorn_clientConnectionFailed(*client.world), 1);
    EXPECT_EQ(client.s->socketOrServer, -1);
}

// The bytes exactly as they travel: the 20-byte greeting, the 1-byte PING and an acknowledgement.
TEST(NetWire, GreetingPingAndAcknowledgementBytes) {
    Peer server(kRate), client(kRate);
    ASSERT_EQ(server.start_server(2), 1);
    ASSERT_EQ(client.start_client(server), 1);
    ASSERT_TRUE(step_until({&client, &server}, 60, [&] { return !client.s->playerhash.empty(); }));

    const auto hash_bytes = [](const std::string& h) {
        std::vector<std::uint8_t> v(h.begin(), h.end());
        v.push_back(0);
        return v;
    };
    const net_peers::Sent* greeting = nullptr;
    for (const auto& d : server.network->sent)
        if (d.port == client.port() && d.bytes.size() > 10 && d.bytes[10] == 103) greeting = &d;
    ASSERT_TRUE(greeting);
    const std::string packet_hash(greeting->bytes.begin() + 1, greeting->bytes.begin() + 9);
    std::vector<std::uint8_t> expected{126};
    for (auto x : hash_bytes(packet_hash)) expected.push_back(x);
    expected.push_back(103);
    for (auto x : hash_bytes(client.s->playerhash)) expected.push_back(x);
    EXPECT_EQ(expected.size(), 20u);
    EXPECT_EQ(greeting->bytes, expected);

    // The client's acknowledgement names that hash under a hash of its own.
    const net_peers::Sent* ack = nullptr;
    for (const auto& d : client.network->sent)
        if (d.bytes.size() == 20 && d.bytes[0] == 126 && d.bytes[10] == 127 &&
            std::string(d.bytes.begin() + 11, d.bytes.begin() + 19) == packet_hash)
            ack = &d;
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->port, server.port());
    EXPECT_EQ(ack->bytes[9], 0);
    EXPECT_EQ(ack->bytes[19], 0);
    EXPECT_NE(std::string(ack->bytes.begin() + 1, ack->bytes.begin() + 9), packet_hash);

    client.s->clientTimeoutSend = -1;
    net::vorn_clientCheckConnection(*client.world, *client.s);
    ASSERT_FALSE(client.network->sent.empty());
    EXPECT_EQ(client.network->sent.back().bytes, std::vector<std::uint8_t>{100});
}

// Under 30% loss both ways, with duplicates and datagrams held back up to three frames, every signed
// packet is dispatched exactly once each way, and the senders' stores empty once the
// acknowledgements have run their lifetime.
TEST(NetFaults, SignedPacketsArriveExactlyOnceOverALossyLink) {
    Peer server(kRate), client(kRate);
    ASSERT_EQ(server.start_server(2), 1);
    ASSERT_EQ(client.start_client(server), 1);
    ASSERT_TRUE(step_until({&client, &server}, 60, [&] { return !client.s->playerhash.empty(); }));
    step_all({&client, &server}, 40);  // the greeting's acknowledgements run out
    ASSERT_TRUE(server.s->signedPackets->empty());
    ASSERT_TRUE(client.s->signedPackets->empty());
    server.network->faults(0.3, 0.2, 3);
    client.network->faults(0.3, 0.2, 3);

    constexpr int n = 40;
    std::vector<std::string> announced;
    for (int i = 0; i < n; ++i) {
        announced.push_back("player" + std::to_string(10 + i));
        net::vorn_createSignedPacket(*server.world, *server.s,
                                     net::player_message(net::vorn_packet::PLAYERCONNECTED, announced.back()),
                                     net::Target::player(client.key()), net::vorn_hash(*server.s));
        net::CommandList update = net::bare_message(net::vorn_packet::INSTANCE_VARGROUP);
        net::vorn_createSignedPacket(*client.world, *client.s, std::move(update), net::Target::server(),
                                     net::vorn_hash(*client.s));
        step_all({&client, &server}, 1);
    }
    step_all({&client, &server}, 120);
    std::vector<std::string> received(client.players().begin() + 1, client.players().end());
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, announced) << "each once";
    EXPECT_EQ(server.count("vorn_serverNetworking - DEBUG - Got a update packet"), n);
    EXPECT_TRUE(server.s->signedPackets->empty());
    EXPECT_TRUE(client.s->signedPackets->empty());
    EXPECT_EQ(client.s->isConnected, 1);
}

}  // namespace

namespace {

// A departing player's entities go, one at a time, whoever holds them: the server's backup names the
// owner where it has one, else the entity's own field; the others stay.
TEST(NetDeparture, APlayersEntitiesGoWithIt) {
    engine::KindTable kinds;
    kinds.set_default_data(
        []() -> std::unique_ptr<engine::EntityData> { return std::make_unique<game::Fields>(); });
    engine::SpriteBank sprites;
    game::register_net_kinds(kinds, sprites);
    kinds.define(game::k::player, "player");
    kinds.finish();
    engine::World world(kinds, sprites);
    world.set_data(std::make_unique<game::Game>());
    engine::RoomDef room;
    room.frame_rate = kRate;
    world.add_room(room);
    world.start();
    net::VornState& s = *net::vorn_state(world.create(game::k::vorn, 0, 0));
    s.sink = [](std::string_view) {};
    s.use_skarn = 0;
    ASSERT_EQ(net::vorn_serverStart(world, 0, 2), 1);
    net::vorn_serverEventPlayerConnected(world, s, "127.0.0.1", 40001);
    const std::string gone = *s.playermap->find("127.0.0.1:40001");

    const auto synced = [&](const std::string& hash, const std::string& owner) {
        engine::Entity& e = world.create(game::k::player, 0, 0);
        game::fields(e).vorn_mp_player = owner;
        s.globalInstances.insert_or_assign(hash, e.id);
        return e.id;
    };
    const auto own = synced("own00001", gone);
    const auto kept = synced("srv00001", s.playerhash);
    const auto backed = synced("bak00001", s.playerhash);  // the field says the server, the backup the player
    s.serverBackup->insert_or_assign("bak00001", net::ServerBackup{});
    s.serverBackup->find("bak00001")->player = gone;
    s.globalInstances.insert_or_assign("dead0001", engine::EntityId{12345, 9});  // no entity, no backup

    net::vorn_serverKickClient(world, s, "127.0.0.1:40001");
    EXPECT_FALSE(world.exists(own));
    EXPECT_FALSE(world.exists(backed));
    EXPECT_TRUE(world.exists(kept));
    EXPECT_FALSE(s.globalInstances.contains("own00001"));
    EXPECT_FALSE(s.globalInstances.contains("bak00001"));
    EXPECT_TRUE(s.globalInstances.contains("srv00001"));
    EXPECT_TRUE(s.globalInstances.contains("dead0001")) << "passed over";
    EXPECT_EQ(*s.playerlist, std::vector<std::string>{s.playerhash});
}

}  // namespace
