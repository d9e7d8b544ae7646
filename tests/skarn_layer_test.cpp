// The traversal layer's log and message boxes, its readers of master messages and keys, its answers
// before a start and for clients that do not exist, and the engine-facing adapter on a world.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/kind.h"
#include "engine/net/network.h"
#include "engine/sprite.h"
#include "engine/world.h"
#include "net/engine/traversal_link.h"
#include "net/traversal/skarn.h"
#include "net/traversal/skarn_traversal.h"
#include "small_world.h"

namespace {

using namespace std::string_literals;

struct RecordingDialogs final : engine::Dialogs {
    std::vector<std::string> boxes;
    std::string prompt(std::string_view, std::string_view fallback) override { return std::string(fallback); }
    int prompt_async(std::string_view, std::string_view) override { return -1; }
    void message(std::string_view text) override { boxes.emplace_back(text); }
    void open_url(std::string_view) override {}
    bool next_answer(engine::DialogAnswer&) override { return false; }
};

// Builds the event by hand so a test can pass it straight to the layer, with no bytes crossing a
// real socket. Callers choose socket, ip and port freely, which lets them imitate senders that do
// not exist. The event's type is not set here and keeps its default.
engine::NetEvent datagram(int socket, const std::string& ip, int port, const std::string& bytes) {
    engine::NetEvent e;
    e.socket = socket;
    e.ip = ip;
    e.port = port;
    e.buffer = engine::ByteBuffer::from_bytes(bytes);
    return e;
}

// Declaration order matters: `env` is built from `net` and `dialogs`, and the log sink given to
// `layer` appends to `lines`, so all of these must come before `layer`.
class SkarnLayerTest : public ::testing::Test {
protected:
    SkarnLayerTest() : layer([this](std::string_view l) { lines.emplace_back(l); }) {}
    // Clears `lines` afterwards so that the layer's own "Started." line does not count in a test's
    // expectations. It leaves `dialogs.boxes` alone; a test that needs those empty must clear them
    // itself.
    void configure(int debug = 1, int silent = 0) {
        layer.skarn_config(env, "127.0.0.1", 6510, 100, 5, debug, silent);
        lines.clear();
    }

    engine::Network net;
    RecordingDialogs dialogs;
    skarn::SkarnEnv env{net, 60, &dialogs};
    std::vector<std::string> lines;
    skarn::Skarn layer;
};

TEST_F(SkarnLayerTest, LogLinesFollowTheDebugAndSilentSwitches) {
    // The rows spell out the rule. Silent suppresses everything. Otherwise type 0 is printed only
    // while debugging, type 1 is always printed but gets a box only while debugging, and type 2 is
    // always printed and boxed. Type 7 stands for any unlisted type and behaves like type 0.
    struct Case {
        int debug, silent, type;
        bool printed, box;
    };
    const Case cases[] = {
        {1, 0, 0, true, false},  {0, 0, 0, false, false}, {0, 0, 1, true, false},
        {1, 0, 1, true, true},   {0, 0, 2, true, true},   {1, 1, 2, false, false},
        {0, 1, 1, false, false}, {1, 0, 7, true, false},  {0, 0, 7, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.debug << c.silent << c.type);
        configure(c.debug, c.silent);
        dialogs.boxes.clear();
        layer.skarn_handleerror(env, c.type, skarn::component::server, 0, "hello");
        const std::vector<std::string> line{"-- SKARN : SERVER - hello"};
        EXPECT_EQ(lines, c.printed ? line : std::vector<std::string>{});
        EXPECT_EQ(dialogs.boxes, c.box ? line : std::vector<std::string>{});
    }
    configure();
    // Component 9 is unknown and falls back to MAIN. The id 3 is passed each time but shows up
    // only in the CLIENT line.
    for (const int comp : {0, 1, 2, 9}) layer.skarn_handleerror(env, 0, comp, 3, "x");
    EXPECT_EQ(lines, (std::vector<std::string>{"-- SKARN : MAIN - x", "-- SKARN : SERVER - x",
                                               "-- SKARN : CLIENT 3 - x", "-- SKARN : MAIN - x"}));
    // Without a front end an error is only printed.
    env.dialogs = nullptr;
    lines.clear();
    layer.skarn_handleerror(env, 2, 0, 0, "e");
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(SkarnLayerTest, ConfigurationLogsAndResetsTheServerSide) {
    // Calls skarn_config directly because configure() would wipe the "Started." line checked next.
    layer.skarn_config(env, "10.1.2.3", 6510, 10800, 3600, 1, 0);
    EXPECT_EQ(lines, std::vector<std::string>{"-- SKARN : MAIN - Started."});
    const skarn::SkarnState& s = layer.state();
    EXPECT_EQ(s.skarn_master, "10.1.2.3");
    EXPECT_EQ(s.skarn_server_reconnect, 10800);
    EXPECT_EQ(s.skarn_connection_timeouts, 3600);
    // -1 marks "no server" here and "no socket" in the two fields below; the request table and
    // player list are null until a server starts.
    EXPECT_EQ(s.skarn_server_counter, -1);
    EXPECT_EQ(s.skarn_server_udp, -1);
    EXPECT_EQ(s.skarn_server_tcp, -1);
    EXPECT_FALSE(s.skarn_server_incoming_requests);
    EXPECT_EQ(s.skarn_server_players, nullptr);
    EXPECT_TRUE(s.skarn_clients.empty());
}

TEST_F(SkarnLayerTest, ReadsMasterMessagesPortsAndKeys) {
    using S = skarn::MasterMessage::Status;
    struct Case {
        std::string bytes;
        S status;
        std::size_t length;
        std::string address, port;
    };
    // The literals are split after a hex escape because the escape would otherwise swallow
    // following hex digits, as in "\x65" before "abc". The s suffix keeps the embedded zero bytes.
    // Empty address and port fields still count as a complete message: this reader finds
    // boundaries and does not judge the contents.
    const Case cases[] = {
        {"", S::incomplete, 0, "", ""},
        {"\xFE"s, S::complete, 1, "", ""},
        {"\xFE\xFF"s, S::complete, 1, "", ""},
        {"\xFF"s, S::incomplete, 0, "", ""},
        {"\xFF"
         "1.2.3.4\0"s,
         S::incomplete, 0, "", ""},
        {"\xFF"
         "1.2.3.4\0"
         "80\0"s,
         S::complete, 12, "1.2.3.4", "80"},
        {"\xFF"
         "1.2.3.4\0"
         "80\0\xFE"s,
         S::complete, 12, "1.2.3.4", "80"},
        {"\xFF\0\0"s, S::complete, 3, "", ""},
        {"\xFD"s, S::unknown, 0, "", ""},
        {"\x65"
         "abc"s,
         S::unknown, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto m = skarn::read_master_message(
            std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
        EXPECT_EQ(m.status, c.status);
        // Length, address and port are compared only for complete messages; for the other two
        // statuses the table's values are just fillers.
        if (c.status != S::complete) continue;
        EXPECT_EQ(m.length, c.length);
        EXPECT_EQ(m.address, c.address);
        EXPECT_EQ(m.port, c.port);
    }
    // 0 is the answer for whatever is not a port. Only plain digits from 1 to 65535 pass: a sign
    // or a trailing space fails, while leading zeros are accepted, so "00080" gives 80.
    for (const auto& [text, port] : std::vector<std::pair<std::string, int>>{{"6510", 6510},
                                                                             {"1", 1},
                                                                             {"65535", 65535},
                                                                             {"00080", 80},
                                                                             {"0", 0},
                                                                             {"65536", 0},
                                                                             {"", 0},
                                                                             {"-1", 0},
                                                                             {"+80", 0},
                                                                             {"80 ", 0},
                                                                             {"123456", 0}})
        EXPECT_EQ(skarn::parse_port(text), port) << text;

    // An index past the last piece yields the last piece, so asking for piece 7 of "a,b,c" gives
    // "c", and text without the separator comes back whole.
    EXPECT_EQ(skarn::skarn_string_explode("1.2.3.4:500", ':', 0), "1.2.3.4");
    EXPECT_EQ(skarn::skarn_string_explode("1.2.3.4:500", ':', 1), "500");
    EXPECT_EQ(skarn::skarn_string_explode("a,b,c", ',', 7), "c");
    EXPECT_EQ(skarn::skarn_string_explode("abc", ':', 1), "abc");
    EXPECT_EQ(skarn::skarn_playerListIP("10.0.0.7:4000"), "10.0.0.7");
    EXPECT_EQ(skarn::skarn_playerListPort("10.0.0.7:4000"), 4000);
    EXPECT_EQ(skarn::skarn_playerListPort("10.0.0.7:x"), 0);
}

TEST_F(SkarnLayerTest, ServerCallsBeforeAStartAndFailedStartsLeaveNothingBehind) {
    configure();
    // With no server running, each of these calls must log and return without touching the null
    // player list or request table. Stopping announces itself first, which is why three calls
    // leave four lines.
    layer.skarn_serverPunch(env);
    layer.skarn_serverNetworking(env, datagram(0, "127.0.0.1", 4000, "\xFD"s));
    layer.skarn_stopServer(env);
    EXPECT_EQ(lines, (std::vector<std::string>{"-- SKARN : SERVER - Server was not started.",
                                               "-- SKARN : SERVER - Server was not started.",
                                               "-- SKARN : SERVER - Stopping server...",
                                               "-- SKARN : SERVER - Server was not started."}));
    // Warnings, shown in a box while debugging.
    EXPECT_EQ(dialogs.boxes.size(), 2u);

    engine::ByteBuffer buffer;
    std::vector<std::string> players;
    lines.clear();
    // A socket of -1 makes the start fail, and the failed start runs the stop path itself, hence
    // the last two lines. The socket count of 0 below shows that no stream was left open.
    EXPECT_EQ(layer.skarn_createServer(env, -1, &buffer, &players, 2), 0);
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "-- SKARN : SERVER - Starting...", "-- SKARN : SERVER - Could not start Server!",
                  "-- SKARN : SERVER - Stopping server...", "-- SKARN : SERVER - Server was not started."}));
    EXPECT_EQ(net.socket_count(), 0u);

    // Port 0 lets the system pick a free port, so parallel test runs do not collide.
    const int udp = net.create_udp_socket("127.0.0.1", 0);
    lines.clear();
    EXPECT_EQ(layer.skarn_createServer(env, udp, &buffer, nullptr, 2), 0);
    EXPECT_EQ(lines[1], "-- SKARN : SERVER - The player-list provided for server startup is invalid.");
    EXPECT_EQ(lines[2], "-- SKARN : SERVER - Could not start Server!");
    // The one socket left is the caller's: a start refused for its missing player list does not
    // close the game socket, so the same `udp` can be used for the next attempt.
    EXPECT_EQ(net.socket_count(), 1u);
    EXPECT_EQ(layer.state().skarn_server_counter, -1);

    // A started server's stop closes its game socket and its stream.
    EXPECT_EQ(layer.skarn_createServer(env, udp, &buffer, &players, 2), 1);
    // The game socket plus the stream towards the master.
    EXPECT_EQ(net.socket_count(), 2u);
    lines.clear();
    layer.skarn_stopServer(env);
    EXPECT_EQ(lines, (std::vector<std::string>{"-- SKARN : SERVER - Stopping server...",
                                               "-- SKARN : SERVER - Server stopped"}));
    EXPECT_EQ(net.socket_count(), 0u);
    EXPECT_EQ(layer.state().skarn_server_players, nullptr);
}

TEST_F(SkarnLayerTest, ClientIdsAndClientsThatDoNotExist) {
    configure();
    engine::ByteBuffer buffer;
    // The failed creation reports id 0 in its box but stores nothing and uses up no id, so the
    // first successful creation below still returns 0.
    EXPECT_EQ(layer.skarn_createClient(env, -1, "127.0.0.1", &buffer, 1, 4000), 0);
    EXPECT_TRUE(layer.state().skarn_clients.empty());
    EXPECT_EQ(net.socket_count(), 0u);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"-- SKARN : CLIENT 0 - Could not start Client!"});

    const int udp = net.create_udp_socket("127.0.0.1", 0);
    // Both clients share one game socket, so stopping one must not close it under the other.
    EXPECT_EQ(layer.skarn_createClient(env, udp, "127.0.0.1", &buffer, 1, 4000), 0);
    EXPECT_EQ(layer.skarn_createClient(env, udp, "127.0.0.1", &buffer, 1, 4000), 1);
    layer.skarn_stopClient(env, 0);
    // One client left, and id 1 taken: the next id is 2.
    EXPECT_EQ(layer.skarn_createClient(env, udp, "127.0.0.1", &buffer, 1, 4000), 2);
    layer.skarn_stopClient(env, 1);
    layer.skarn_stopClient(env, 2);
    EXPECT_EQ(net.socket_count(), 1u);  // the streams went, the game socket stays

    lines.clear();
    // Punching or querying an unknown id returns 0, the same value a client gets when it is not
    // connected. The four calls leave five lines because stopping logs its intent before the
    // lookup.
    EXPECT_EQ(layer.skarn_clientPunch(env, 2), 0);
    EXPECT_EQ(layer.skarn_clientIsConnected(env, 2), 0);
    layer.skarn_clientNetworking(env, 2, datagram(udp, "127.0.0.1", 4000, "\xFC"s));
    layer.skarn_stopClient(env, 2);
    const std::string not_found = "-- SKARN : CLIENT 2 - Client not found";
    EXPECT_EQ(lines, (std::vector<std::string>{not_found, not_found, not_found,
                                               "-- SKARN : CLIENT 2 - Stopping client...", not_found}));
}

TEST_F(SkarnLayerTest, OnlyAConfirmationFromTheServersAddressConnectsTheClient) {
    configure();
    engine::ByteBuffer buffer;
    const int udp = net.create_udp_socket("127.0.0.1", 0);
    const int id = layer.skarn_createClient(env, udp, "127.0.0.1", &buffer, 1, 4000);
    const struct {
        engine::NetEvent event;
        // The rows run in order against the same client, so the one that connects has to come
        // last; once connected, the client would make every later 0 fail. The s suffix makes
        // "\xFC\x00" two bytes long, which is what gets it refused.
        int connected;
    } cases[] = {
        {datagram(udp, "10.0.0.9", 4000, "\xFC"s), 0},       // another address
        {datagram(udp + 1, "127.0.0.1", 4000, "\xFC"s), 0},  // another socket
        {datagram(udp, "127.0.0.1", 4000, "\xFC\x00"s), 0},  // not one byte
        {datagram(udp, "127.0.0.1", 4000, "\xFD"s), 0},      // a PUNCH
        {datagram(udp, "127.0.0.1", 4001, "\xFC"s), 1},      // the port is not compared
    };
    for (const auto& c : cases) {
        layer.skarn_clientNetworking(env, id, c.event);
        EXPECT_EQ(layer.skarn_clientIsConnected(env, id), c.connected) << c.event.ip << " " << c.event.socket;
    }
    // Connected, it punches no more.
    EXPECT_EQ(layer.skarn_clientPunch(env, id), 1);
    // The attempt counter is still 0, so the punch above was not counted towards the client's
    // limit.
    EXPECT_EQ(layer.state().skarn_clients.find(id)->timeout, 0);
}

// Through the engine's seam: the room's rate sets the confirmation window, the world's dialogs show
// the boxes, and a server takes two clients unless told otherwise.
TEST(SkarnTraversalTest, TheAdapterTakesTheRoomRateAndTheWorldsDialogs) {
    engine::KindTable kinds;
    engine::SpriteBank sprites;
    kinds.finish();
    engine::World world(kinds, sprites);
    world.add_room(testkit::small_room("lobby", 1200, 720, 2));
    world.start();
    RecordingDialogs dialogs;
    world.set_dialogs(&dialogs);
    engine::Network net;
    net::TraversalContext ctx{world, net};

    std::vector<std::string> lines;
    skarn::SkarnTraversal t([&](std::string_view l) { lines.emplace_back(l); });
    t.config(ctx, "127.0.0.1", 6510, 1000, 50, 0, 0);
    engine::ByteBuffer buffer;
    // Debugging is off in this configuration, yet the box must appear, as it does for a type 2
    // error. It can only reach `dialogs` through the world.
    EXPECT_EQ(t.createClient(ctx, -1, "127.0.0.1", buffer, 1, 4000), 0);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"-- SKARN : CLIENT 0 - Could not start Client!"});

    // Debugging goes on because type 0 lines are not printed without it, and the end of the test
    // counts log lines.
    t.config(ctx, "127.0.0.1", 6510, 1000, 50, 1, 0);
    const int udp = net.create_udp_socket("127.0.0.1", 0);
    std::vector<std::string> players;
    ASSERT_EQ(t.createServer(ctx, udp, buffer, &players, 2), 1);
    // These sockets only supply three distinct real ports; the PUNCHes themselves are handed to
    // the adapter as ready-made events.
    engine::Network raw;
    const int a = raw.create_udp_socket("127.0.0.1", 0);
    const int b = raw.create_udp_socket("127.0.0.1", 0);
    const int c = raw.create_udp_socket("127.0.0.1", 0);
    // Many PUNCHes at once from `a` earn one CONNECTED a step, for 3 x 2 + 1 steps.
    for (int i = 0; i < 50; ++i) {
        engine::NetEvent e = datagram(udp, "127.0.0.1", raw.local_port(a), "\xFD"s);
        t.serverNetworking(ctx, e);
    }
    // Order matters: `a` already holds one of the two places, `b` takes the second, and `c` finds
    // the list full and is not added.
    for (const int s : {b, c}) {
        engine::NetEvent e = datagram(udp, "127.0.0.1", raw.local_port(s), "\xFD"s);
        t.serverNetworking(ctx, e);
    }
    EXPECT_EQ(players, (std::vector<std::string>{"127.0.0.1:" + std::to_string(raw.local_port(a)),
                                                 "127.0.0.1:" + std::to_string(raw.local_port(b))}));
    lines.clear();
    // 20 steps are more than the window has, so the count is ended by the window and not by the
    // loop.
    for (int step = 0; step < 20; ++step) t.serverPunch(ctx);
    const auto aware = std::count(lines.begin(), lines.end(),
                                  "-- SKARN : SERVER - Making 127.0.0.1 aware we are connected.");
    // With rate 2 the window is 3 x 2 + 1 = 7 steps, so only 7 of the 50 PUNCHes from `a` are
    // answered. `b` sent one and gets one, `c` none, which makes 8. At a rate of 60 the window
    // would outlast the loop and `a` alone would reach 20, so this number also proves that the
    // room's rate was used.
    EXPECT_EQ(aware, 7 + 1);  // `a` for its window, `b` once
    t.stopServer(ctx);
}

}  // namespace
