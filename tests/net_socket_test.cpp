// UDP and TCP sockets on real loopback sockets. Only 127.0.0.1 is ever bound or sent to, every port
// is picked by the kernel, and every wait is a bounded loop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/network.h"

namespace {

using namespace std::chrono_literals;
using engine::NetEvent;
using engine::NetEventType;
using engine::Network;

// Exercises engine::Network by keeping both ends of a conversation in one Network object on one
// thread. A test sends or connects, then lets wait_for poll until a lambda recognises the event it
// needs. Both ends report through the same poll, so events are told apart by type and socket id.
// Sockets are created on port 0, and local_port gives the number the other end has to aim at. No
// test shares a Network with another, so ids and socket counts start afresh.
constexpr const char* loopback = "127.0.0.1";

// Copies by length rather than up to a terminator, so zero bytes in a payload survive the
// comparison.
std::string text_of(const NetEvent& e) {
    const auto b = e.buffer.bytes();
    return std::string(b.begin(), b.end());
}

// Borrows the characters without copying, so they must outlive the use of the span. A plain
// literal ends at its first zero byte; payloads containing one are passed as a string_view with an
// explicit length.
std::span<const std::uint8_t> span_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Polls until an event passes the test, for two seconds at most.
std::optional<NetEvent> wait_for(Network& net, const std::function<bool(const NetEvent&)>& want) {
    for (int i = 0; i < 200; ++i) {
        // Events that fail the test are dropped, and a match returns at once without looking at
        // the rest of its batch. A caller that needs several events has to collect them inside the
        // predicate.
        for (auto& e : net.poll(10ms))
            if (want(e)) return std::move(e);
    }
    return std::nullopt;
}

TEST(NetSocket, DatagramsArriveWithTheSendersAddressAndPort) {
    Network net;
    const int a = net.create_udp_socket(loopback, 0);
    const int b = net.create_udp_socket(loopback, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    const int port_a = net.local_port(a);
    const int port_b = net.local_port(b);
    ASSERT_GT(port_a, 0);

    // Three bytes: 0x64, zero and 'x'. Without the length the view would stop at the zero and send
    // one byte.
    ASSERT_TRUE(net.send_to(a, loopback, port_b, span_of(std::string_view("\x64\0x", 3))));
    const auto got = wait_for(net, [](const NetEvent& e) { return e.type == NetEventType::data; });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->socket, b);
    EXPECT_EQ(got->ip, loopback);
    EXPECT_EQ(got->port, port_a);
    EXPECT_EQ(text_of(*got), std::string("\x64\0x", 3));
    // The buffer arrives positioned at its start, ready to be read from the first byte.
    EXPECT_EQ(got->buffer.tell(), 0u);

    // The answer goes back to where the datagram came from, from a buffer's written bytes.
    engine::ByteBuffer reply;
    reply.write_s8(-3);
    ASSERT_TRUE(net.send_to(b, got->ip, got->port, reply));
    const auto back = wait_for(net, [](const NetEvent& e) { return e.type == NetEventType::data; });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->socket, a);
    EXPECT_EQ(back->port, port_b);
    EXPECT_EQ(back->buffer.bytes().size(), 1u);
    // -3 as a signed byte is 256 - 3 = 253, which is 0xFD.
    EXPECT_EQ(back->buffer.bytes()[0], 0xFD);
}

TEST(NetSocket, ConnectingToAClosedPortFailsFastAndLeavesTheSocketUsable) {
    Network net;
    // A port that was free a moment ago and has nobody listening now.
    const int probe = net.create_tcp_server(loopback, 0);
    ASSERT_GE(probe, 0);
    const int closed_port = net.local_port(probe);
    net.close(probe);

    const int s = net.create_tcp_socket();
    ASSERT_GE(s, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(net.connect(s, loopback, closed_port, 3000ms));
    // The bound is far below the 3000 ms timeout, so a connect that merely waited its time out
    // would not pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_FALSE(net.is_connected(s));
    EXPECT_FALSE(net.send(s, span_of("reg\n")));
    // The failure is told by the return value alone; no event follows it.
    EXPECT_TRUE(net.poll().empty());

    // The same id connects once somebody listens.
    const int listener = net.create_tcp_server(loopback, 0);
    ASSERT_GE(listener, 0);
    EXPECT_TRUE(net.connect(s, loopback, net.local_port(listener), 3000ms));
    EXPECT_TRUE(net.is_connected(s));
}

TEST(NetSocket, StreamsCarryBytesBothWaysAndReportTheirClose) {
    Network net;
    const int listener = net.create_tcp_server(loopback, 0);
    const int client = net.create_tcp_socket();
    ASSERT_TRUE(net.connect(client, loopback, net.local_port(listener), 3000ms));

    const auto accepted = wait_for(net, [](const NetEvent& e) { return e.type == NetEventType::connect; });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->listener, listener);
    EXPECT_EQ(accepted->ip, loopback);
    // The far port of the accepted stream is the client's own local port, which ties the two ends
    // together.
    EXPECT_EQ(accepted->port, net.local_port(client));
    const int server_side = accepted->socket;
    EXPECT_TRUE(net.is_connected(server_side));

    ASSERT_TRUE(net.send(client, span_of(std::string_view("reg\n\0", 5))));
    std::string got;
    // TCP keeps no message boundaries, so the five bytes may come in several events; the predicate
    // gathers them until all are there.
    const auto data = wait_for(net, [&](const NetEvent& e) {
        if (e.type == NetEventType::data && e.socket == server_side) got += text_of(e);
        return got.size() >= 5;
    });
    ASSERT_TRUE(data);
    EXPECT_EQ(got, std::string("reg\n\0", 5));

    // A bigger answer than one read takes still arrives whole and in order; one bigger than the
    // send queue is refused outright rather than cut.
    EXPECT_FALSE(net.send(server_side, span_of(std::string(Network::max_send_queue + 1, 'x'))));
    std::string big(60000, 'x');
    // The repeating alphabet makes lost or swapped pieces visible, unless they shift the text by a
    // multiple of 26.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    ASSERT_TRUE(net.send(server_side, span_of(big)));
    std::string back;
    ASSERT_TRUE(wait_for(net, [&](const NetEvent& e) {
        if (e.type == NetEventType::data && e.socket == client) {
            // An accepted stream keeps its listener's port, so that is the port the client sees
            // its data come from.
            EXPECT_EQ(e.port, net.local_port(listener));
            back += text_of(e);
        }
        return back.size() >= big.size();
    }));
    // This also shows that the refused send queued nothing: its 'x' bytes would have come first,
    // where big starts with 'a'.
    EXPECT_EQ(back, big);

    // The client goes away: the accepted stream reports it and is gone for good.
    net.close(client);
    const auto gone = wait_for(net, [](const NetEvent& e) { return e.type == NetEventType::disconnect; });
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->socket, server_side);
    EXPECT_FALSE(net.is_open(server_side));
    EXPECT_FALSE(net.send(server_side, span_of("x")));
}

TEST(NetSocket, AStreamClientWhoseFarEndClosesKeepsItsIdToReconnect) {
    Network net;
    const int listener = net.create_tcp_server(loopback, 0);
    const int client = net.create_tcp_socket();
    ASSERT_TRUE(net.connect(client, loopback, net.local_port(listener), 3000ms));
    const auto accepted = wait_for(net, [](const NetEvent& e) { return e.type == NetEventType::connect; });
    ASSERT_TRUE(accepted);
    net.close(accepted->socket);
    const auto gone = wait_for(net, [](const NetEvent& e) { return e.type == NetEventType::disconnect; });
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->socket, client);
    // Unlike an accepted stream, a client socket outlives its connection: it stays open but
    // unconnected, and connect may be called on it again.
    EXPECT_TRUE(net.is_open(client));
    EXPECT_FALSE(net.is_connected(client));
    EXPECT_TRUE(net.connect(client, loopback, net.local_port(listener), 3000ms));
}

TEST(NetSocket, BadArgumentsFailWithoutEffect) {
    Network net;
    EXPECT_EQ(net.create_udp_socket("localhost", 0), -1);
    // Ports end at 65535. Cut to 16 bits, 70000 would become 4464, a valid port, so the range has
    // to be checked before any narrowing.
    EXPECT_EQ(net.create_udp_socket(loopback, 70000), -1);
    EXPECT_EQ(net.create_tcp_server("127.0.0.01", 0), -1);
    const int u = net.create_udp_socket(loopback, 0);
    ASSERT_GE(u, 0);
    const int t = net.create_tcp_socket();
    const auto one = span_of("x");
    EXPECT_FALSE(net.send_to(u, "127.0.0", 5000, one));
    // Port 0 asks the kernel for a free port when binding, but it is no destination.
    EXPECT_FALSE(net.send_to(u, loopback, 0, one));
    EXPECT_FALSE(net.send_to(t, loopback, 5000, one));  // a stream is no datagram socket
    EXPECT_FALSE(net.send_to(-1, loopback, 5000, one));
    EXPECT_FALSE(net.send(u, one));  // nor a datagram socket a stream
    EXPECT_FALSE(net.connect(u, loopback, 5000, 100ms));
    EXPECT_FALSE(net.connect(t, "no.such.name", 5000, 100ms));
    EXPECT_EQ(net.local_port(t), -1);
    net.close(12345);
    // Only u and t count: the failed creations took no place, and closing an unknown id changed
    // nothing.
    EXPECT_EQ(net.socket_count(), 2u);
}

TEST(NetSocket, NumericIpv4IsFourPlainDecimalNumbers) {
    for (const char* ok : {"127.0.0.1", "0.0.0.0", "255.255.255.255", "10.20.30.40"})
        EXPECT_TRUE(engine::is_numeric_ipv4(ok)) << ok;
    for (const char* bad :
         {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "01.2.3.4", "1.2.3.4 ", " 1.2.3.4", "1..2.3", "1.2.3.",
          "a.b.c.d", "1.2.3.4\n", "0x7f.0.0.1", "1234.1.1.1", "-1.2.3.4", "localhost"})
        EXPECT_FALSE(engine::is_numeric_ipv4(bad)) << bad;
}

TEST(NetSocket, TheSocketLimitHoldsForAcceptedStreamsToo) {
    // The listener and the client use up both places, so each further creation returns -1.
    Network net(2);
    const int listener = net.create_tcp_server(loopback, 0);
    const int client = net.create_tcp_socket();
    ASSERT_GE(client, 0);
    EXPECT_EQ(net.create_tcp_socket(), -1);
    EXPECT_EQ(net.create_udp_socket(loopback, 0), -1);

    // The listener cannot take the stream in, so it closes it, and the client hears of it.
    ASSERT_TRUE(net.connect(client, loopback, net.local_port(listener), 3000ms));
    // Accepts any event but data, so a connect event for the surplus stream would be caught here
    // and fail the type check below.
    const auto e = wait_for(net, [](const NetEvent& x) { return x.type != NetEventType::data; });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, NetEventType::disconnect);
    EXPECT_EQ(e->socket, client);
    EXPECT_EQ(net.socket_count(), 2u);
}

}  // namespace
