// The traversal layer on real loopback sockets: a game server and a game client, each with its own
// sockets and layer, and either the real master server in-process, a hand-played master that says
// exactly what a test wants, or no master at all. Tests drive the steps themselves: a frame is one
// round of every socket's events, then the server's and the client's punch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/net/network.h"
#include "net/master/master_server.h"
#include "net/traversal/skarn.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr const char* loopback = "127.0.0.1";
const std::string punch = "\xFD"s;
const std::string connected = "\xFC"s;

std::string text_of(std::span<const std::uint8_t> b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}
std::span<const std::uint8_t> span_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
std::string connection_data(int port, const std::string& address = loopback) {
    return "\xFF"s + address + '\0' + std::to_string(port) + '\0';
}
std::string key(int port) { return "127.0.0.1:" + std::to_string(port); }

// A master played by hand: a UDP socket and a stream listener on one port, recording what arrives.
struct HandMaster {
    engine::Network net;
    int udp = -1, listener = -1, port = 0;
    std::vector<int> streams;
    std::map<int, std::string> stream_bytes;
    std::vector<std::string> datagrams;

    HandMaster() {
        for (int i = 0; i < 20 && listener < 0; ++i) {
            udp = net.create_udp_socket(loopback, 0);
            port = net.local_port(udp);
            listener = net.create_tcp_server(loopback, port);
            if (listener < 0) net.close(udp);
        }
    }
    void pump(std::chrono::milliseconds wait = std::chrono::milliseconds{0}) {
        for (auto& e : net.poll(wait)) {
            if (e.type == engine::NetEventType::connect) streams.push_back(e.socket);
            if (e.type != engine::NetEventType::data) continue;
            if (e.socket == udp) {
                datagrams.push_back(text_of(e.buffer.bytes()));
            } else {
                stream_bytes[e.socket] += text_of(e.buffer.bytes());
            }
        }
    }
    void say(const std::string& bytes) { ASSERT_TRUE(net.send(streams.at(0), span_of(bytes))); }
};

class SkarnLoopbackTest : public ::testing::Test {
protected:
    static constexpr int rate = 5;  // a confirmation window of 3 x 5 steps

    // One copy of the game: its sockets, the engine's buffer and its traversal layer.
    struct Side {
        engine::Network net;
        engine::ByteBuffer buffer;
        skarn::Skarn layer;
        std::vector<std::string> lines;
        skarn::SkarnEnv env{net, rate, nullptr};
        int udp = -1;
        int port = 0;

        Side() : layer([this](std::string_view l) { lines.emplace_back(l); }) {
            udp = net.create_udp_socket(loopback, 0);
            port = net.local_port(udp);
        }
        bool said(const std::string& text) const {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.find(text) != std::string::npos; });
        }
        int count(const std::string& text) const {
            return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.find(text) != std::string::npos;
            }));
        }
    };

    void configure(Side& side, int master_port, int reconnect, int timeouts) {
        side.layer.skarn_config(side.env, loopback, master_port, reconnect, timeouts, 1, 0);
    }
    void start_server(int master_port, int reconnect = 1000, int timeouts = 50, int max_players = 2) {
        configure(server, master_port, reconnect, timeouts);
        ASSERT_EQ(
            server.layer.skarn_createServer(server.env, server.udp, &server.buffer, &players, max_players),
            1);
    }
    void start_client(int master_port, int server_port, int timeouts = 50, int directconnect = 0) {
        configure(client, master_port, 1000, timeouts);
        client_id = client.layer.skarn_createClient(client.env, client.udp, loopback, &client.buffer,
                                                    directconnect, server_port);
        ASSERT_TRUE(client.layer.state().skarn_clients.contains(client_id));
    }
    void start_master() {
        master.emplace(clock, master_log);
        master::Config config;
        config.bind_address = loopback;
        config.port = 0;
        ASSERT_TRUE(master->start(config));
    }
    // A plain socket standing for some other endpoint; what reaches it is kept in `got`.
    int raw_socket() {
        const int s = raw.create_udp_socket(loopback, 0);
        EXPECT_GE(s, 0);
        return s;
    }
    int raw_port(int s) const { return raw.local_port(s); }
    void raw_send(int s, int port, const std::string& bytes) {
        ASSERT_TRUE(raw.send_to(s, loopback, port, span_of(bytes)));
    }

    // Every socket's events, once.
    void pump(std::chrono::milliseconds wait = 0ms) {
        if (master) master->poll_once(wait);
        if (hand) hand->pump();
        if (server.layer.state().skarn_server_counter != -1)
            for (auto& e : server.net.poll(wait)) server.layer.skarn_serverNetworking(server.env, e);
        if (client.layer.state().skarn_clients.contains(client_id))
            for (auto& e : client.net.poll(wait))
                client.layer.skarn_clientNetworking(client.env, client_id, e);
        for (auto& e : raw.poll())
            if (e.type == engine::NetEventType::data) got[e.socket].push_back(text_of(e.buffer.bytes()));
    }
    // Long enough on loopback for whatever is under way to arrive.
    void settle() {
        for (int i = 0; i < 20; ++i) pump(1ms);
    }
    int client_punch() { return client.layer.skarn_clientPunch(client.env, client_id); }
    bool client_connected() { return client.layer.skarn_clientIsConnected(client.env, client_id) == 1; }
    // Frames until both sides are connected; false if that takes more than `limit` frames.
    bool run_until_connected(int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            pump(1ms);
            if (client_connected() && players == std::vector<std::string>{key(client.port)}) return true;
            server.layer.skarn_serverPunch(server.env);
            if (client_punch() == 0) return false;
        }
        return false;
    }
    int datagrams_at(int s, const std::string& bytes) const {
        const auto it = got.find(s);
        return it == got.end() ? 0
                               : static_cast<int>(std::count(it->second.begin(), it->second.end(), bytes));
    }

    engine::ManualClock clock;
    std::ostringstream master_log;
    std::optional<master::MasterServer> master;
    std::optional<HandMaster> hand;
    Side server, client;
    std::vector<std::string> players;  // the engine's list of connected client keys
    int client_id = -1;
    engine::Network raw;
    std::map<int, std::vector<std::string>> got;
};

TEST_F(SkarnLoopbackTest, ServerAndClientConnectThroughTheMasterServer) {
    start_master();
    start_server(master->port());
    server.layer.skarn_serverPunch(server.env);
    for (int i = 0; i < 200 && master->server_count() == 0; ++i) pump(1ms);
    ASSERT_EQ(master->server_count(), 1u);

    // The port given at creation leads nowhere: only the endpoint the master reports reaches the server.
    const int nowhere = raw_socket();
    start_client(master->port(), raw_port(nowhere));
    ASSERT_TRUE(run_until_connected());

    EXPECT_TRUE(client.said("CLIENT 0 - Server found!"));
    EXPECT_EQ(client.layer.state().skarn_clients.find(client_id)->serverport, server.port);
    EXPECT_TRUE(server.said("SERVER - Client 127.0.0.1" + std::to_string(client.port) + "wants to connect."));
    EXPECT_TRUE(server.said("SERVER - CONNECTED TO CLIENT " + key(client.port)));
    EXPECT_TRUE(client.said("CLIENT 0 - CONNECTED TO SERVER!"));
    EXPECT_EQ(datagrams_at(nowhere, punch), 0);
    // The server stops punching the announced client in the step after it connected.
    server.layer.skarn_serverPunch(server.env);
    EXPECT_TRUE(server.said("SERVER - Connection established."));
    EXPECT_TRUE(server.layer.state().skarn_server_incoming_requests->empty());
}

TEST_F(SkarnLoopbackTest, WithoutAMasterTheClientPunchesTheAddressItWasGiven) {
    // A port with a UDP socket on it and no stream listener: every stream connection is refused.
    const int no_master = raw_socket();
    start_server(raw_port(no_master));
    start_client(raw_port(no_master), server.port);
    EXPECT_TRUE(
        client.said("CLIENT 0 - Requesting connection Data - Master Server Connection failed. Fallback to "
                    "direct connect."));
    EXPECT_EQ(client.layer.state().skarn_clients.find(client_id)->directconnect, 1);

    ASSERT_TRUE(run_until_connected());
    EXPECT_TRUE(server.said("SERVER - Reconnecting to master Server - TCP Connection failed."));
    // The registration datagram went out all the same.
    settle();
    EXPECT_EQ(datagrams_at(no_master, "reg\n\0"s), 1);
    EXPECT_EQ(datagrams_at(no_master, "connect\n\0"s), 1);
}

TEST_F(SkarnLoopbackTest, ClientGivesUpAfterMoreThanTheLimitOfPunches) {
    const int dead = raw_socket();
    start_client(raw_port(dead), raw_port(dead), /*timeouts=*/4, /*directconnect=*/1);
    EXPECT_TRUE(client.said("We are not holepunching on request."));
    for (int step = 1; step <= 4; ++step) EXPECT_EQ(client_punch(), 1) << step;
    EXPECT_EQ(client_punch(), 0);
    EXPECT_TRUE(client.said("CLIENT 0 - Could not connect to server!"));
    EXPECT_FALSE(client.layer.state().skarn_clients.contains(client_id));
    EXPECT_EQ(client_punch(), 0);
    EXPECT_EQ(client.layer.skarn_clientIsConnected(client.env, client_id), 0);
    EXPECT_TRUE(client.said("CLIENT 0 - Client not found"));
    settle();
    EXPECT_EQ(datagrams_at(dead, punch), 5);
    EXPECT_EQ(got[dead].size(), 5u);
}

TEST_F(SkarnLoopbackTest, RegistrationGoesOutInTheFirstStepThenEveryIntervalPlusOne) {
    for (const int reconnect : {0, 1, 3}) {
        SCOPED_TRACE(reconnect);
        hand.emplace();
        ASSERT_GE(hand->listener, 0);
        configure(server, hand->port, reconnect, 50);
        ASSERT_EQ(server.layer.skarn_createServer(server.env, server.udp, &server.buffer, &players, 2), 1);
        std::vector<int> at;
        for (int step = 1; step <= 12; ++step) {
            const auto before = hand->datagrams.size();
            server.layer.skarn_serverPunch(server.env);
            for (int i = 0; i < 3; ++i) hand->pump(1ms);
            if (hand->datagrams.size() > before) at.push_back(step);
        }
        std::vector<int> expected;
        for (int step = 1; step <= 12; step += reconnect + 1) expected.push_back(step);
        EXPECT_EQ(at, expected);
        for (int i = 0; i < 50 && hand->stream_bytes[hand->streams.at(0)].size() < 5 * expected.size(); ++i)
            hand->pump(1ms);
        // Byte for byte, both halves of every registration, and the one stream kept open for all of them.
        EXPECT_EQ(hand->datagrams, std::vector<std::string>(expected.size(), "reg\n\0"s));
        EXPECT_EQ(hand->streams.size(), 1u);
        std::string stream;
        for (std::size_t i = 0; i < expected.size(); ++i) stream += "reg\n\0"s;
        EXPECT_EQ(hand->stream_bytes[hand->streams.at(0)], stream);
        server.layer.skarn_stopServer(server.env);
        server.udp = server.net.create_udp_socket(loopback, 0);  // the stop closed the game socket
        server.port = server.net.local_port(server.udp);
    }
}

TEST_F(SkarnLoopbackTest, AForgedPunchDrawsNoMoreConfirmationsThanItSent) {
    const int no_master = raw_socket();
    start_server(raw_port(no_master));
    const int victim = raw_socket();
    const int window_steps = 3 * rate + 1;
    // Three PUNCHes: two at once, one later in the window; then more steps than the window has.
    raw_send(victim, server.port, punch);
    raw_send(victim, server.port, punch);
    for (int step = 0; step < window_steps + 5; ++step) {
        pump(1ms);
        if (step == 4) raw_send(victim, server.port, punch);
        server.layer.skarn_serverPunch(server.env);
    }
    settle();
    EXPECT_EQ(players, std::vector<std::string>{key(raw_port(victim))});
    EXPECT_EQ(datagrams_at(victim, connected), 3);
    EXPECT_TRUE(server.layer.state().skarn_server_incoming_requests2->empty());

    // Past the window the endpoint is in the list for good and its PUNCHes draw nothing.
    raw_send(victim, server.port, punch);
    for (int step = 0; step < 5; ++step) {
        pump(1ms);
        server.layer.skarn_serverPunch(server.env);
    }
    settle();
    EXPECT_EQ(datagrams_at(victim, connected), 3);
    EXPECT_EQ(players.size(), 1u);
}

TEST_F(SkarnLoopbackTest, AFullSessionTakesNoNewEndpoint) {
    const int no_master = raw_socket();
    start_server(raw_port(no_master), 1000, 50, /*max_players=*/1);
    const int first = raw_socket();
    const int second = raw_socket();
    raw_send(first, server.port, punch);
    raw_send(second, server.port, punch);
    // Not a PUNCH: a longer datagram that starts like one, and the engine's own codes.
    raw_send(second, server.port, punch + punch);
    raw_send(second, server.port, "\x65"s);
    for (int step = 0; step < 4; ++step) {
        pump(1ms);
        server.layer.skarn_serverPunch(server.env);
    }
    settle();
    EXPECT_EQ(players, std::vector<std::string>{key(raw_port(first))});
    EXPECT_EQ(datagrams_at(first, connected), 1);
    EXPECT_EQ(datagrams_at(second, connected), 0);
    // Once the engine drops the first client there is room again.
    players.clear();
    raw_send(second, server.port, punch);
    settle();
    EXPECT_EQ(players, std::vector<std::string>{key(raw_port(second))});
}

TEST_F(SkarnLoopbackTest, ServerSplitsTheMastersStreamOnMessageBoundaries) {
    hand.emplace();
    start_server(hand->port, 1000, /*timeouts=*/3);
    server.layer.skarn_serverPunch(server.env);
    for (int i = 0; i < 100 && hand->streams.empty(); ++i) hand->pump(1ms);
    ASSERT_EQ(hand->streams.size(), 1u);

    const int a = raw_socket(), b = raw_socket(), c = raw_socket();
    const std::string third = connection_data(raw_port(c));
    // Two whole messages and half of a third in one write, a malformed one in between, the rest later.
    hand->say(connection_data(raw_port(a)) + connection_data(raw_port(b), "localhost") +
              connection_data(raw_port(b)) + third.substr(0, 6));
    settle();
    hand->say(third.substr(6) + connection_data(0) + connection_data(raw_port(a)));
    settle();
    const auto& requests = *server.layer.state().skarn_server_incoming_requests;
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests.contains(key(raw_port(a))));
    EXPECT_TRUE(requests.contains(key(raw_port(b))));
    EXPECT_TRUE(requests.contains(key(raw_port(c))));

    // Announced again after two punches: the count stays.
    server.layer.skarn_serverPunch(server.env);
    server.layer.skarn_serverPunch(server.env);
    hand->say(connection_data(raw_port(a)));
    settle();
    EXPECT_EQ(*requests.find(key(raw_port(a))), 2);

    // An unknown code spoils what follows it in the same read, but not the next read.
    hand->say("\x07"s + connection_data(raw_port(a)));
    settle();
    EXPECT_TRUE(server.said("SERVER - Unknown message from master server. (7)"));

    // `b` punches through; the others get their timeouts + 1 PUNCHes and are dropped.
    raw_send(b, server.port, punch);
    for (int step = 0; step < 6; ++step) {
        pump(1ms);
        server.layer.skarn_serverPunch(server.env);
    }
    settle();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(datagrams_at(a, punch), 4);
    EXPECT_EQ(datagrams_at(c, punch), 4);
    EXPECT_LE(datagrams_at(b, punch), 4);
    EXPECT_EQ(datagrams_at(b, connected), 1);
    EXPECT_EQ(server.count("Connection timed out."), 2);
    EXPECT_EQ(server.count("Connection established."), 1);
}

TEST_F(SkarnLoopbackTest, ClientTakesOneAnswerAndOnlyFromTheMaster) {
    hand.emplace();
    const int nowhere = raw_socket();
    start_client(hand->port, raw_port(nowhere), /*timeouts=*/3);
    for (int i = 0; i < 100 && (hand->datagrams.empty() || hand->streams.empty() ||
                                hand->stream_bytes[hand->streams[0]].empty());
         ++i)
        hand->pump(1ms);
    EXPECT_EQ(hand->datagrams, std::vector<std::string>{"connect\n\0"s});
    EXPECT_EQ(hand->stream_bytes[hand->streams.at(0)], "connect\n127.0.0.1\n\0"s);

    // Anybody else's answer, on the master's address but not its port, is nothing to the client.
    const int forger = raw_socket();
    const int target_a = raw_socket(), target_b = raw_socket();
    raw_send(forger, client.port, connection_data(raw_port(target_b)));
    raw_send(forger, client.port, "\xFE"s);
    // Malformed answers from the master itself: a name, port 0, a port that is no number.
    hand->say(connection_data(raw_port(target_b), "1.2.3") + connection_data(0) + "\xFF"s + loopback + '\0' +
              "x1\0"s);
    settle();
    // Waiting for the master costs no attempts however long it takes.
    for (int step = 0; step < 10; ++step) ASSERT_EQ(client_punch(), 1);
    ASSERT_TRUE(client.layer.state().skarn_clients.contains(client_id));
    const skarn::SkarnClient& c = *client.layer.state().skarn_clients.find(client_id);
    EXPECT_EQ(c.directconnect, 0);
    EXPECT_EQ(c.timeout, 0);

    // The answer, split over two reads with a second answer behind it: the first one counts.
    const std::string answers = connection_data(raw_port(target_a)) + connection_data(raw_port(target_b));
    hand->say(answers.substr(0, 4));
    settle();
    EXPECT_EQ(c.directconnect, 0);
    hand->say(answers.substr(4));
    settle();
    EXPECT_EQ(c.directconnect, 1);
    EXPECT_EQ(c.serverport, raw_port(target_a));
    // Later answers, by stream or by datagram from the master's own port, change nothing.
    hand->say(connection_data(raw_port(target_b)));
    ASSERT_TRUE(
        hand->net.send_to(hand->udp, loopback, client.port, span_of(connection_data(raw_port(target_b)))));
    settle();
    EXPECT_EQ(c.serverport, raw_port(target_a));

    EXPECT_EQ(client_punch(), 1);
    settle();
    EXPECT_EQ(datagrams_at(target_a, punch), 1);
    EXPECT_EQ(datagrams_at(target_b, punch), 0);
    EXPECT_EQ(datagrams_at(nowhere, punch), 0);
    EXPECT_EQ(datagrams_at(forger, punch), 0);
}

TEST_F(SkarnLoopbackTest, ClientTakesTheMastersAnswerByDatagramToo) {
    hand.emplace();
    const int target = raw_socket();
    start_client(hand->port, 4000);
    const auto from_master = [&](const std::string& bytes) {
        ASSERT_TRUE(hand->net.send_to(hand->udp, loopback, client.port, span_of(bytes)));
        settle();
    };
    ASSERT_TRUE(client.layer.state().skarn_clients.contains(client_id));
    const skarn::SkarnClient& c = *client.layer.state().skarn_clients.find(client_id);
    // A datagram is one message, whole: with anything after it, or cut short, it is no answer.
    from_master(connection_data(raw_port(target)) + "\xFE"s);
    from_master(connection_data(raw_port(target)).substr(0, 8));
    EXPECT_EQ(c.directconnect, 0);
    from_master(connection_data(raw_port(target)));
    EXPECT_EQ(c.directconnect, 1);
    EXPECT_EQ(c.serverport, raw_port(target));
}

TEST_F(SkarnLoopbackTest, ServerNotConnectedFallsBackToTheAddressGiven) {
    // The server registers elsewhere, so the master knows no game server at the address asked for.
    start_master();
    const int elsewhere = raw_socket();
    start_server(raw_port(elsewhere));
    start_client(master->port(), server.port);
    ASSERT_TRUE(run_until_connected());
    EXPECT_TRUE(
        client.said("CLIENT 0 - Remote server not connected to master server, try a direct connect."));
}

}  // namespace
