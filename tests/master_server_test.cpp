// The master server in-process on loopback, with game servers and clients played by plain sockets.
// Only 127.0.0.1 is ever bound or sent to; time moves only when a test moves it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "engine/clock.h"
#include "engine/net/network.h"
#include "net/master/master_server.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr const char* loopback = "127.0.0.1";
const std::string reg = "reg\n\0"s;
const std::string connect_datagram = "connect\n\0"s;
const std::string connect_loopback = "connect\n127.0.0.1\n\0"s;
const std::string not_connected = "\xFE"s;

std::string connection_data(int port) { return "\xFF"s + "127.0.0.1" + '\0' + std::to_string(port) + '\0'; }

std::span<const std::uint8_t> span_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class MasterServerTest : public ::testing::Test {
protected:
    void SetUp() override { start(master::Limits{}); }

    void start(const master::Limits& limits) {
        server_.emplace(clock_, log_);
        master::Config config;
        config.bind_address = loopback;
        config.port = 0;
        config.limits = limits;
        ASSERT_TRUE(server_->start(config));
    }
    master::MasterServer& master() { return *server_; }

    // One game endpoint: its UDP game socket and its stream to the master.
    struct Side {
        int udp = -1;
        int tcp = -1;
        int port = 0;  // of the UDP socket
    };
    Side side() {
        Side s;
        s.udp = peers_.create_udp_socket(loopback, 0);
        s.tcp = peers_.create_tcp_socket();
        s.port = peers_.local_port(s.udp);
        return s;
    }
    void datagram(const Side& s, const std::string& bytes) {
        ASSERT_TRUE(peers_.send_to(s.udp, loopback, master().port(), span_of(bytes)));
    }
    void open(const Side& s) { ASSERT_TRUE(peers_.connect(s.tcp, loopback, master().port(), 2000ms)); }
    void stream(const Side& s, const std::string& bytes) { ASSERT_TRUE(peers_.send(s.tcp, span_of(bytes))); }

    // Runs both ends until the condition holds, for about two seconds at most.
    bool pump_until(const std::function<bool()>& done, int rounds = 600) {
        for (int i = 0; i < rounds; ++i) {
            master().poll_once(2ms);
            for (auto& e : peers_.poll(1ms)) {
                if (e.type == engine::NetEventType::data) {
                    const auto b = e.buffer.bytes();
                    received_[e.socket].append(b.begin(), b.end());
                } else if (e.type == engine::NetEventType::disconnect) {
                    closed_.insert(e.socket);
                }
            }
            if (done()) return true;
        }
        return false;
    }
    // Runs both ends for a while when nothing is expected to happen: long enough on loopback.
    void settle() {
        pump_until([] { return false; }, 40);
    }

    // A game server registered with datagram and stream.
    Side registered_server() {
        Side s = side();
        datagram(s, reg);
        open(s);
        stream(s, reg);
        const auto before = master().server_count();
        EXPECT_TRUE(pump_until([&] { return master().server_count() > before; }));
        return s;
    }

    void advance(std::chrono::milliseconds ms) { clock_.advance_us(ms.count() * 1000); }

    engine::ManualClock clock_;
    std::ostringstream log_;
    std::optional<master::MasterServer> server_;
    engine::Network peers_;
    std::map<int, std::string> received_;
    std::set<int> closed_;
};

// Both halves of each registration and request, in either order.
class MasterServerOrderTest : public MasterServerTest,
                              public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(MasterServerOrderTest, AClientAndItsServerLearnEachOthersEndpoints) {
    const auto [server_datagram_first, client_datagram_first] = GetParam();
    Side gs = side();
    if (server_datagram_first) datagram(gs, reg);
    open(gs);
    stream(gs, reg);
    if (!server_datagram_first) {
        ASSERT_TRUE(pump_until([&] { return master().stream_count() == 1; }));
        settle();
        EXPECT_EQ(master().server_count(), 0u);  // the stream alone registers nothing
        datagram(gs, reg);
    }
    ASSERT_TRUE(pump_until([&] { return master().server_count() == 1; }));
    EXPECT_NE(log_.str().find("registered game server 127.0.0.1:" + std::to_string(gs.port)),
              std::string::npos);

    Side client = side();
    if (client_datagram_first) {
        datagram(client, connect_datagram);
        ASSERT_TRUE(pump_until([&] { return master().waiting_count() == 1; }));
    }
    open(client);
    stream(client, connect_loopback);
    ASSERT_TRUE(pump_until([&] { return received_[client.tcp].size() >= connection_data(gs.port).size(); }));
    EXPECT_EQ(received_[client.tcp], connection_data(gs.port));
    if (!client_datagram_first) datagram(client, connect_datagram);

    ASSERT_TRUE(pump_until([&] { return received_[gs.tcp].size() >= connection_data(client.port).size(); }));
    EXPECT_EQ(received_[gs.tcp], connection_data(client.port));
    EXPECT_NE(log_.str().find("matched client 127.0.0.1:" + std::to_string(client.port) +
                              " with game server 127.0.0.1:" + std::to_string(gs.port)),
              std::string::npos);
    EXPECT_EQ(master().waiting_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, MasterServerOrderTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

TEST_F(MasterServerTest, AClientAskingForAnUnknownServerHearsItIsNotConnected) {
    for (const std::string& request :
         {connect_loopback, "connect\nsome.host.name\n\0"s, "connect\n1.2.3.04\n\0"s}) {
        SCOPED_TRACE(request);
        Side client = side();
        datagram(client, connect_datagram);
        open(client);
        stream(client, request);
        ASSERT_TRUE(pump_until([&] { return !received_[client.tcp].empty(); }));
        EXPECT_EQ(received_[client.tcp], not_connected);
    }
    // A name is never echoed into the log.
    EXPECT_EQ(log_.str().find("some.host"), std::string::npos);
}

TEST_F(MasterServerTest, HalvesTooFarApartInTimeDoNotPair) {
    Side gs = side();
    datagram(gs, reg);
    ASSERT_TRUE(pump_until([&] { return master().waiting_count() == 1; }));
    advance(6s);
    master().poll_once(0ms);
    EXPECT_EQ(master().waiting_count(), 0u);
    open(gs);
    stream(gs, reg);
    ASSERT_TRUE(pump_until([&] { return master().stream_count() == 1; }));
    settle();
    EXPECT_EQ(master().server_count(), 0u);

    // The stream half waits too, and just as long.
    advance(6s);
    datagram(gs, reg);
    settle();
    EXPECT_EQ(master().server_count(), 0u);
    // A fresh pair within the window does register.
    stream(gs, reg);
    ASSERT_TRUE(pump_until([&] { return master().server_count() == 1; }));
}

TEST_F(MasterServerTest, ClosingTheServersStreamForgetsIt) {
    Side gs = registered_server();
    peers_.close(gs.tcp);
    ASSERT_TRUE(pump_until([&] { return master().server_count() == 0; }));
    EXPECT_NE(log_.str().find("forgot game server 127.0.0.1:" + std::to_string(gs.port)), std::string::npos);

    Side client = side();
    open(client);
    stream(client, connect_loopback);
    ASSERT_TRUE(pump_until([&] { return !received_[client.tcp].empty(); }));
    EXPECT_EQ(received_[client.tcp], not_connected);
}

TEST_F(MasterServerTest, MalformedDatagramsAreIgnored) {
    Side s = side();
    for (const std::string& bad :
         {"reg\n"s, "reg\n\0x"s, "REG\n\0"s, "reg\0"s, "\0"s, "connect\n\0\0"s, "connect\n127.0.0.1\n\0"s,
          "\xFF"s + "127.0.0.1" + '\0' + "5\0"s, std::string(2000, 'r')})
        datagram(s, bad);
    settle();
    EXPECT_EQ(master().waiting_count(), 0u);
    EXPECT_EQ(log_.str().find("game server 127"), std::string::npos);
}

TEST_F(MasterServerTest, MalformedAndOverlongStreamMessagesAreIgnoredAndTheStreamGoesOn) {
    Side gs = side();
    datagram(gs, reg);
    open(gs);
    // Not ours; an overlong message whose tail looks like ours; a message whose zero byte has not
    // come yet; then, byte by byte, a proper one.
    stream(gs, "hello\0"s + std::string(100, 'a') + reg + "reg");
    settle();
    EXPECT_EQ(master().server_count(), 0u);
    stream(gs, "\0"s);
    settle();
    EXPECT_EQ(master().server_count(), 0u);  // "reg" without its LF is not ours
    for (const char c : reg) stream(gs, std::string(1, c));
    ASSERT_TRUE(pump_until([&] { return master().server_count() == 1; }));

    Side client = side();
    open(client);
    for (const std::string& bad : {"connect\n127.0.0.1\0"s, "connect\n\n\0"s, "connect\n127.0.0.1\n\n\0"s,
                                   "connect 127.0.0.1\n\0"s, "connect\n" + std::string(60, '1') + "\n\0"s})
        stream(client, bad);
    settle();
    EXPECT_TRUE(received_[client.tcp].empty());
    stream(client, connect_loopback);
    ASSERT_TRUE(pump_until([&] { return !received_[client.tcp].empty(); }));
    EXPECT_EQ(received_[client.tcp], connection_data(gs.port));

    // One question per client stream, and a client's stream cannot turn into a server's.
    stream(client, connect_loopback + reg);
    settle();
    EXPECT_EQ(received_[client.tcp], connection_data(gs.port));
    EXPECT_EQ(master().server_count(), 1u);
}

TEST_F(MasterServerTest, IdleStreamsAreClosedAndServersGetLonger) {
    Side gs = registered_server();
    Side silent = side();
    open(silent);
    ASSERT_TRUE(pump_until([&] { return master().stream_count() == 2; }));

    advance(31s);
    ASSERT_TRUE(pump_until([&] { return closed_.count(silent.tcp) == 1; }));
    EXPECT_EQ(master().stream_count(), 1u);
    EXPECT_EQ(master().server_count(), 1u);

    // A game server renews on its stream every few minutes, which keeps it.
    advance(500s);
    datagram(gs, reg);
    stream(gs, reg);
    ASSERT_TRUE(pump_until([&] { return log_.str().find("renewed game server") != std::string::npos; }));
    advance(500s);
    settle();
    EXPECT_EQ(master().server_count(), 1u);
    advance(101s);
    ASSERT_TRUE(pump_until([&] { return closed_.count(gs.tcp) == 1; }));
    EXPECT_EQ(master().server_count(), 0u);
}

TEST_F(MasterServerTest, ANewStreamFromTheSameGameServerReplacesTheOldOne) {
    Side gs = registered_server();
    const int old_stream = gs.tcp;
    gs.tcp = peers_.create_tcp_socket();
    datagram(gs, reg);
    open(gs);
    stream(gs, reg);
    ASSERT_TRUE(pump_until([&] { return closed_.count(old_stream) == 1; }));
    EXPECT_EQ(master().server_count(), 1u);

    Side client = side();
    datagram(client, connect_datagram);
    open(client);
    stream(client, connect_loopback);
    ASSERT_TRUE(pump_until([&] { return !received_[gs.tcp].empty(); }));
    EXPECT_EQ(received_[gs.tcp], connection_data(client.port));
}

TEST_F(MasterServerTest, TablesAreCappedPerAddress) {
    master::Limits limits;
    limits.max_streams_per_address = 3;
    limits.max_servers_per_address = 1;
    limits.max_datagrams_per_address = 2;
    start(limits);

    Side first = registered_server();
    Side second = side();
    datagram(second, reg);
    open(second);
    stream(second, reg);
    ASSERT_TRUE(pump_until([&] { return log_.str().find("too many registrations") != std::string::npos; }));
    EXPECT_EQ(master().server_count(), 1u);

    // Five datagrams from five ports of one address: two wait, the rest are dropped.
    for (int i = 0; i < 5; ++i) datagram(side(), connect_datagram);
    settle();
    EXPECT_EQ(master().waiting_count(), 2u);

    // Two streams are open; the third fits, the fourth is closed at once.
    Side third = side();
    open(third);
    Side fourth = side();
    open(fourth);
    ASSERT_TRUE(pump_until([&] { return closed_.count(fourth.tcp) == 1; }));
    EXPECT_EQ(master().stream_count(), 3u);
    EXPECT_EQ(closed_.count(third.tcp), 0u);
    (void)first;
}

// Forged datagrams from many addresses only push the oldest waiting ones out: a game server that
// registers afterwards still does, and one network cannot hold more than its share of the table.
TEST_F(MasterServerTest, AFloodOfForgedDatagramsLocksNobodyOut) {
    master::Limits limits;
    limits.max_datagrams = 16;
    limits.max_datagrams_per_prefix = 4;
    start(limits);
    for (int i = 0; i < 200; ++i)
        master().on_datagram("10." + std::to_string(i % 50) + ".0." + std::to_string(1 + i / 50), 5000 + i,
                             span_of(reg));
    EXPECT_EQ(master().waiting_count(), 16u);
    for (int i = 0; i < 10; ++i) master().on_datagram("10.99.0." + std::to_string(1 + i), 7000, span_of(reg));
    EXPECT_EQ(master().waiting_count(), 16u);
    Side gs = registered_server();
    EXPECT_EQ(master().server_count(), 1u);
    (void)gs;

    // One network fills its own share only: the other networks' datagrams stay.
    start(limits);
    master().on_datagram("10.1.1.1", 5000, span_of(reg));
    for (int i = 0; i < 10; ++i) master().on_datagram("10.2.2." + std::to_string(1 + i), 5000, span_of(reg));
    EXPECT_EQ(master().waiting_count(), 5u);
}

// Two game servers behind one router register at once: each stream goes with its own datagram.
TEST_F(MasterServerTest, TwoServersBehindOneAddressPairInOrderOfArrival) {
    Side first = side(), second = side();
    datagram(first, reg);
    datagram(second, reg);
    ASSERT_TRUE(pump_until([&] { return master().waiting_count() == 2; }));
    open(first);
    stream(first, reg);
    ASSERT_TRUE(pump_until([&] { return master().server_count() == 1; }));
    open(second);
    stream(second, reg);
    ASSERT_TRUE(pump_until([&] { return master().server_count() == 2; }));
    // A client is sent to the newest; that one hears of the client, and the client gets its port.
    Side client = side();
    datagram(client, connect_datagram);
    open(client);
    stream(client, connect_loopback);
    ASSERT_TRUE(pump_until([&] { return !received_[client.tcp].empty() && !received_[second.tcp].empty(); }));
    EXPECT_EQ(received_[client.tcp], connection_data(second.port));
    EXPECT_TRUE(received_[first.tcp].empty());
}

// A full table of streams makes room by closing the oldest that has not registered a game.
TEST_F(MasterServerTest, AFullTableOfStreamsClosesTheOldestIdleOne) {
    master::Limits limits;
    limits.max_streams = 3;
    start(limits);
    Side gs = registered_server();
    Side idle1 = side(), idle2 = side(), fresh = side();
    open(idle1);
    ASSERT_TRUE(pump_until([&] { return master().stream_count() == 2; }));
    advance(10ms);
    open(idle2);
    ASSERT_TRUE(pump_until([&] { return master().stream_count() == 3; }));
    advance(10ms);
    open(fresh);
    ASSERT_TRUE(pump_until([&] { return closed_.count(idle1.tcp) == 1; }));
    settle();
    EXPECT_EQ(master().stream_count(), 3u);
    EXPECT_EQ(master().server_count(), 1u);
    EXPECT_EQ(closed_.count(gs.tcp) + closed_.count(idle2.tcp) + closed_.count(fresh.tcp), 0u);
}

TEST(MasterLog, KeepsToItsLinesASecondAndSaysHowManyItHeldBack) {
    std::ostringstream out;
    master::LogLimiter log(out, 3);
    for (int i = 0; i < 10; ++i) log.line(1500, "line " + std::to_string(i));
    log.line(2100, "next second");
    EXPECT_EQ(out.str(), "line 0\nline 1\nline 2\n(7 more lines in that second not shown)\nnext second\n");
}

}  // namespace
