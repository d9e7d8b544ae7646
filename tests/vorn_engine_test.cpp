// The multiplayer engine's entity: its state after initialisation, its log and the switches it hands
// the traversal layer, its identifiers and small helpers, the game layer's queries, and the step and
// network dispatch as far as they reach the traversal layer.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/clock.h"
#include "engine/net/network.h"
#include "engine/world.h"
#include "game/fields.h"
#include "game/game.h"
#include "game/kinds.h"
#include "net/engine/vorn.h"
#include "net/engine/vorn_state.h"
#include "session/net_kinds.h"
#include "small_world.h"

namespace {

namespace k = game::k;
using net::VornState;

// Records what the engine asks of the traversal layer.
struct FakeTraversal final : net::Traversal {
    // Calls in the order they came. Client calls that take an id append it, as in "clientPunch 2",
    // so a wrong id fails a comparison as a wrong call does; createClient records its name alone.
    std::vector<std::string> calls;
    // Handed back by clientPunch. 0 stands for a traversal client that is gone, on which the
    // engine's step answers with stopClient.
    int punch_result = 1;
    int connected_result = 0;
    // debug and silent start at -1, a value traversal_switches gives for no level tested here, so
    // a switch that was not handed over cannot pass for a 0 or a 1.
    struct Config {
        std::string master;
        int port = 0, reconnect = 0, timeouts = 0, debug = -1, silent = -1;
    } config_args;
    // The defaults are ones a real datagram would not leave: socket -1 and type disconnect, so a
    // test that finds `data` knows the field was filled from the event.
    struct Seen {
        std::string ip;
        int port = 0, socket = -1;
        engine::NetEventType type = engine::NetEventType::disconnect;
        int first_byte = 0;
    };
    std::vector<Seen> events;

    // Copies what the tests need while the event is at hand. Reading takes one signed byte from
    // the buffer, so 0xFD is kept as -3; an empty buffer is kept as 0, the same as a zero byte.
    void seen(engine::NetEvent& ev) {
        auto b = ev.buffer.read_s8();
        events.push_back({ev.ip, ev.port, ev.socket, ev.type, b ? *b : 0});
    }
    void config(net::TraversalContext&, const std::string& master, int port, int reconnect, int timeouts,
                int debug, int silent) override {
        calls.push_back("config");
        config_args = {master, port, reconnect, timeouts, debug, silent};
    }
    int createServer(net::TraversalContext&, int, engine::ByteBuffer&, std::vector<std::string>*,
                     int) override {
        calls.push_back("createServer");
        return 1;
    }
    void serverPunch(net::TraversalContext&) override { calls.push_back("serverPunch"); }
    void serverNetworking(net::TraversalContext&, engine::NetEvent& ev) override {
        calls.push_back("serverNetworking");
        seen(ev);
    }
    void stopServer(net::TraversalContext&) override { calls.push_back("stopServer"); }
    int createClient(net::TraversalContext&, int, const std::string&, engine::ByteBuffer&, int,
                     int) override {
        calls.push_back("createClient");
        return 0;
    }
    int clientPunch(net::TraversalContext&, int id) override {
        calls.push_back("clientPunch " + std::to_string(id));
        return punch_result;
    }
    void clientNetworking(net::TraversalContext&, int id, engine::NetEvent& ev) override {
        calls.push_back("clientNetworking " + std::to_string(id));
        seen(ev);
    }
    int clientIsConnected(net::TraversalContext&, int id) override {
        calls.push_back("clientIsConnected " + std::to_string(id));
        return connected_result;
    }
    void stopClient(net::TraversalContext&, int id) override {
        calls.push_back("stopClient " + std::to_string(id));
    }
};

std::unique_ptr<engine::EntityData> make_fields() { return std::make_unique<game::Fields>(); }

// A world of one 30-frame room with the engine's kind, the player and a kind nested in the player.
class VornTest : public ::testing::Test {
protected:
    // The kind table is filled and finished before the world is built on it, and the game data,
    // room and clock are in place before the world starts.
    void SetUp() override {
        kinds.set_default_data(make_fields);
        kinds.define(k::player, "player");
        // Nested under the player so that FindPlayerInstance can tell a lookup by exact kind from
        // one that also takes descendants.
        kinds.define(k::player_death, "player_death", k::player);
        game::register_net_kinds(kinds, sprites);
        kinds.finish();
        world = std::make_unique<engine::World>(kinds, sprites);
        world->set_data(std::make_unique<game::Game>());
        world->add_room(testkit::small_room("net_room", 1200, 720, 30));
        // A clock moved by hand keeps the time in the log lines fixed, so they can be compared
        // whole.
        world->set_clock(&clock);
        world->start();
    }
    void TearDown() override {
        std::string error;
        net::set_master_server_address("127.0.0.1", error);
    }

    // Creates the engine entity and sends its log to `lines`. The sink is set only after creation,
    // so whatever is logged while the entity is being created does not land there.
    VornState& make_engine() {
        engine::Entity& e = world->create(k::vorn, 0, 0);
        VornState& s = *net::vorn_state(e);
        s.sink = [this](std::string_view line) { lines.emplace_back(line); };
        return s;
    }
    // Hands a fake to the engine and keeps a reference to it, taken before the move because the
    // pointer is empty afterwards. The engine must already exist. Attaching calls config, so the
    // list is cleared and a test sees only the calls it causes itself.
    FakeTraversal& attach(VornState&) {
        auto t = std::make_unique<FakeTraversal>();
        FakeTraversal& ref = *t;
        EXPECT_TRUE(net::vorn_attachTraversal(*world, std::move(t)));
        ref.calls.clear();
        return ref;
    }
    // Makes an entity the engine knows: its fields carry the identifier and the owner, and
    // globalInstances leads from the identifier to the entity. Needs make_engine first, since the
    // state is used unchecked. A repeated hash would redirect the entry to the newer entity;
    // localInstances is left to the test.
    engine::Entity& synced(engine::KindId kind, const std::string& hash, const std::string& owner) {
        engine::Entity& e = world->create(kind, 0, 0);
        game::fields(e).vorn_mp_id = hash;
        game::fields(e).vorn_mp_player = owner;
        net::vorn_object_state(*world)->globalInstances.insert_or_assign(hash, e.id);
        return e;
    }
    // Runs the network handler on a made-up datagram without a socket. The handler finds the event
    // in the state, not among its arguments, so it is put there before the call and taken away
    // after it, leaving none for a later step to see.
    void dispatch(const std::vector<std::uint8_t>& bytes) {
        VornState& s = *net::vorn_object_state(*world);
        s.event.emplace();
        s.event->ip = "10.0.0.7";
        s.event->port = 4000;
        s.event->buffer = engine::ByteBuffer::from_bytes(bytes);
        net::vorn_networking(*world, *net::vorn_object(*world));
        s.event.reset();
    }

    // The world is built over the kinds and sprites and holds the clock by pointer. Members are
    // destroyed in reverse order, so these must stay declared above `world` to outlive it.
    engine::KindTable kinds;
    engine::SpriteBank sprites;
    engine::ManualClock clock;
    std::unique_ptr<engine::World> world;
    std::vector<std::string> lines;
};

// The engine entity carries its state, takes the master server's address set before it, and goes
// along from room to room.
TEST_F(VornTest, InitialisationTakesTheMasterAddressAndPersists) {
    std::string error;
    // Must come before make_engine: the state takes the address when the entity is created.
    ASSERT_TRUE(net::set_master_server_address("10.1.2.3", error));
    VornState& s = make_engine();
    EXPECT_EQ(net::vorn_object_state(*world), &s);
    EXPECT_EQ(s.skarn_master_ip, "10.1.2.3");
    EXPECT_TRUE(net::vorn_object(*world)->persistent);
}

TEST_F(VornTest, MasterServerAddressTakesOnlyNumericIPv4) {
    std::string error;
    // In turn: a host name, three parts, a part above 255, a leading zero, nothing, and an address
    // with a port. Each refusal has to quote the text it refused, the empty one as "".
    for (const char* bad : {"localhost", "1.2.3", "256.1.1.1", "01.2.3.4", "", "1.2.3.4:6510"}) {
        EXPECT_FALSE(net::set_master_server_address(bad, error)) << bad;
        EXPECT_NE(error.find("numeric IPv4"), std::string::npos);
        EXPECT_NE(error.find(std::string("\"") + bad + "\""), std::string::npos);
    }
    // Six refusals have left the address at its default, so a bad value changes nothing.
    EXPECT_EQ(net::master_server_address(), "127.0.0.1");
    EXPECT_TRUE(net::set_master_server_address("192.168.0.20", error));
    EXPECT_EQ(net::master_server_address(), "192.168.0.20");
}

// Which levels each `debuglevel` lets through, with the line's exact form.
TEST_F(VornTest, LoggerLinesAndFilter) {
    VornState& s = make_engine();
    // 815,400 microseconds show as 815 whole milliseconds in the line, and the time 21, 4, 9 is
    // written without padding, as 21:4:9.
    clock.advance_us(815'400);
    clock.time = {21, 4, 9};
    net::vorn_debugger(*world, "vorn_serverStart", net::vlog::info, "SERVER STARTED");
    ASSERT_EQ(lines, std::vector<std::string>{});  // the default, 3, keeps INFO out
    s.debuglevel = 2;
    net::vorn_debugger(*world, "vorn_serverStart", net::vlog::info, "SERVER STARTED");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "MULTIPLAYER ENGINE [815|21:4:9] vorn_serverStart - INFO - SERVER STARTED");

    struct Case {
        int debuglevel;
        std::vector<std::string> names;  // the level names written, of levels -1, 0, 1, 2, 3, 4, 7
    };
    // 0, 2, 3 and 4 work as thresholds: a level is written when it is at least `debuglevel`, so
    // the unnamed 7 passes as UNKNOWN. Two values break the pattern: -1 silences everything, and 1
    // lets TRAFFIC through alone. Only -2 shows level -1, NONE.
    const std::vector<Case> cases = {
        {-2, {"NONE", "DEBUG", "TRAFFIC", "INFO", "WARNING", "ERROR", "UNKNOWN"}},
        {-1, {}},
        {0, {"DEBUG", "TRAFFIC", "INFO", "WARNING", "ERROR", "UNKNOWN"}},
        {1, {"TRAFFIC"}},
        {2, {"INFO", "WARNING", "ERROR", "UNKNOWN"}},
        {3, {"WARNING", "ERROR", "UNKNOWN"}},
        {4, {"ERROR", "UNKNOWN"}},
    };
    for (const Case& c : cases) {
        lines.clear();
        s.debuglevel = c.debuglevel;
        for (int level : {-1, 0, 1, 2, 3, 4, 7}) net::vorn_debugger(*world, "t", level, "m");
        std::vector<std::string> expected;
        for (const auto& name : c.names)
            expected.push_back("MULTIPLAYER ENGINE [815|21:4:9] t - " + name + " - m");
        EXPECT_EQ(lines, expected) << "debuglevel " << c.debuglevel;
    }
}

// The traversal layer is handed the engine's settings and two switches made from `debuglevel`.
TEST_F(VornTest, TraversalSwitchesFollowTheDebugLevel) {
    struct Case {
        int debuglevel, debug, silent;
    };
    // debug is on from 0 downwards. silent is on for 1 and for 3 and above, while 2 sets neither.
    // So -1, which mutes the engine's own log, still makes the traversal layer talk.
    const std::vector<Case> cases = {{-2, 1, 0}, {-1, 1, 0}, {0, 1, 0}, {1, 0, 1},
                                     {2, 0, 0},  {3, 0, 1},  {4, 0, 1}, {9, 0, 1}};
    for (const Case& c : cases) {
        // The parentheses round the braces are needed: without them the macro would take the comma
        // inside as the start of another argument.
        EXPECT_EQ(net::traversal_switches(c.debuglevel), (net::TraversalSwitches{c.debug, c.silent}))
            << "debuglevel " << c.debuglevel;
    }

    VornState& s = make_engine();
    s.debuglevel = -1;  // the engine says nothing, the traversal layer everything
    // Attached by hand because attach() clears the recorded calls, and the config call is what is
    // checked here.
    auto t = std::make_unique<FakeTraversal>();
    FakeTraversal& fake = *t;
    ASSERT_TRUE(net::vorn_attachTraversal(*world, std::move(t)));
    EXPECT_EQ(fake.calls, std::vector<std::string>{"config"});
    EXPECT_EQ(fake.config_args.master, "127.0.0.1");
    EXPECT_EQ(fake.config_args.port, 6510);
    // 5400, and 1800 for the timeouts below: both are multiples of the 30 that SetUp gives the
    // room.
    EXPECT_EQ(fake.config_args.reconnect, 180 * 30);
    EXPECT_EQ(fake.config_args.timeouts, 60 * 30);
    EXPECT_EQ(fake.config_args.debug, 1);
    EXPECT_EQ(fake.config_args.silent, 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(VornTest, HashesAreEightCharactersFromTheirOwnGenerator) {
    VornState& s = make_engine();
    std::set<char> seen;
    // 2000 hashes give 16,000 characters, some 216 for each of the 74 codes if they are drawn
    // evenly, so a code missing by chance is out of the question.
    for (int i = 0; i < 2000; ++i) {
        const std::string h = net::vorn_hash(s);
        ASSERT_EQ(h.size(), 8u);
        for (char c : h) {
            ASSERT_GE(c, 48);
            ASSERT_LE(c, 121);
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 74u);  // every code from '0' to 'y' turns up

    // Reseeding the game's generator does not repeat the hashes, and drawing them leaves its sequence
    // as it was: a replay still sees the numbers its seed gives.
    world->random().reseed(7);
    const std::string first = net::vorn_hash(*world);
    const auto shared_first = world->random().next();
    world->random().reseed(7);
    const std::string second = net::vorn_hash(*world);
    // Both hashes were drawn straight after reseeding with 7. Had they come from the game's
    // generator, they would be equal.
    EXPECT_NE(first, second);
    EXPECT_EQ(world->random().next(), shared_first);
}

TEST_F(VornTest, InitLeavesTheSharedGeneratorAlone) {
    world->random().reseed(42);
    // The expected number comes from a separate generator with the same seed, which nothing in the
    // world can advance. A single draw during the engine's creation would shift the world's next
    // number away from it.
    const auto expected = engine::Random(42).next();
    make_engine();
    EXPECT_EQ(world->random().next(), expected);
}

TEST(VornHelpers, StringExplodeAndPlayerKeys) {
    struct Case {
        const char* text;
        char sep;
        int index;
        const char* piece;
    };
    // Pieces count from 0 and empty ones are kept, so "a,,b" has an empty piece 1. An index past
    // the end gives the last piece, and a text without the separator is one piece whatever the
    // index.
    const std::vector<Case> cases = {
        {"127.0.0.1:6510", ':', 0, "127.0.0.1"},
        {"127.0.0.1:6510", ':', 1, "6510"},
        {"127.0.0.1:6510", ':', 4, "6510"},  // past the last piece: the last piece
        {"no-separator", ':', 0, "no-separator"},
        {"no-separator", ':', 3, "no-separator"},
        {"pressed_jump,pressed_left,pressed_right", ',', 1, "pressed_left"},
        {"pressed_jump,pressed_left,pressed_right", ',', 2, "pressed_right"},
        {"a, b", ',', 1, " b"},  // a blank after the comma stays part of the piece
        {"a,,b", ',', 1, ""},
        {",a", ',', 0, ""},
        {"", ',', 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::vorn_string_explode(c.text, c.sep, c.index), c.piece) << c.text << " #" << c.index;
    }
    EXPECT_EQ(net::vorn_playerMapIP("10.0.0.2:51000"), "10.0.0.2");
    EXPECT_EQ(net::vorn_playerMapPort("10.0.0.2:51000"), 51000);
    EXPECT_EQ(net::vorn_playerMapIP("0:0"), "0");
    EXPECT_EQ(net::vorn_playerMapPort("0:0"), 0);
    // Text that is not wholly a number gives 0; reading only its leading digits would have given
    // 10.
    EXPECT_EQ(net::vorn_playerMapPort("10.0.0.2"), 0);  // no port part: the whole text is no number
}

TEST(VornHelpers, FindKeyTakesTheFirstInInsertionOrder) {
    engine::OrderedMap<std::string, std::string> m;
    m.insert_or_assign("b", "x");
    m.insert_or_assign("a", "y");
    m.insert_or_assign("c", "x");
    EXPECT_EQ(net::vorn_map_find_key(m, std::string("x")), "b");
    EXPECT_EQ(net::vorn_map_find_key(m, std::string("y")), "a");
    EXPECT_EQ(net::vorn_map_find_key(m, std::string("z")), std::nullopt);
    // Tells insertion order from key order: the map now runs a, c, b, so "x" is first found under
    // "c", where a map sorted by key would still answer "b".
    m.erase("b");
    m.insert_or_assign("b", "x");  // inserted again: now after "c"
    EXPECT_EQ(net::vorn_map_find_key(m, std::string("x")), "c");
}

TEST_F(VornTest, IsLocalAndIsServer) {
    VornState& s = make_engine();
    s.playerhash = "ME000000";
    engine::Entity& mine = synced(k::player, "I0000001", "ME000000");
    engine::Entity& theirs = synced(k::player, "I0000002", "OTHER000");
    // Has the right owner but no entry in globalInstances, so ownership alone does not make an
    // entity local.
    engine::Entity& unknown = world->create(k::player, 0, 0);
    game::fields(unknown).vorn_mp_player = "ME000000";
    EXPECT_EQ(net::vorn_isLocal(*world, mine), 1);
    EXPECT_EQ(net::vorn_isLocal(*world, theirs), 0);
    EXPECT_EQ(net::vorn_isLocal(*world, unknown), 0);  // the engine does not know it
    EXPECT_EQ(net::vorn_isServer(*world), 0);

    // The flag turns both answers round: the player's own entity stops being local, and the peer
    // counts as server although isServer was not set.
    s.tmp_creatingNetworkInstance = 1;  // creating an entity for another peer
    EXPECT_EQ(net::vorn_isLocal(*world, mine), 0);
    EXPECT_EQ(net::vorn_isServer(*world), 1);
}

TEST_F(VornTest, FindPlayerInstance) {
    make_engine();
    // Registered first and matching in kind and owner, but destroyed before the lookup, so it must
    // be passed over.
    engine::Entity& gone = synced(k::player, "I0000001", "P1000000");
    world->destroy(gone);
    synced(k::player_death, "I0000002", "P1000000");  // a nested kind is not the kind asked for
    synced(k::player, "I0000003", "P2000000");
    engine::Entity& found = synced(k::player, "I0000004", "P1000000");
    // A second live match for the same owner; the one registered earlier is the answer.
    synced(k::player, "I0000005", "P1000000");
    EXPECT_EQ(net::vorn_findPlayerInstance(*world, k::player, "P1000000"), &found);
    EXPECT_EQ(net::vorn_findPlayerInstance(*world, k::player, "P3000000"), nullptr);
    EXPECT_EQ(net::vorn_findPlayerInstance(*world, k::vorn, "P1000000"), nullptr);
}

TEST_F(VornTest, ShutdownKeepsTheSessionButEndsIt) {
    VornState& s = make_engine();
    // Shutdown resets the started flag, the socket and both instance maps, but not the role, the
    // connected flag or the player list. Afterwards clientIsConnected still answers 1, so only
    // isStarted tells that the session is over.
    s.started = 1;
    s.isServer = 1;
    s.isConnected = 1;
    s.socketOrServer = 3;
    s.playerlist = std::vector<std::string>{"ME000000"};
    s.localInstances.insert_or_assign("I0000001", synced(k::player, "I0000001", "ME000000").id);
    net::vorn_shutdown(s);
    EXPECT_EQ(net::vorn_isStarted(*world), 0);
    EXPECT_EQ(net::vorn_clientConnectionFailed(*world), 1);
    EXPECT_EQ(s.socketOrServer, -1);
    EXPECT_TRUE(s.localInstances.empty());
    EXPECT_TRUE(s.globalInstances.empty());
    EXPECT_EQ(world->count_of_kind(k::player), 1);  // entries go, entities stay
    EXPECT_EQ(s.isServer, 1);
    EXPECT_EQ(net::vorn_clientIsConnected(*world), 1);
    // The list comes as a pointer, so this has to stop the test before the next line reads through
    // it.
    ASSERT_NE(net::vorn_getPlayers(*world), nullptr);
    EXPECT_EQ(net::vorn_getPlayers(*world)->size(), 1u);
}

// What one network event and one step ask of the traversal layer, by role and switch.
TEST_F(VornTest, StepAndDispatchReachTheTraversalLayerOnlyWhenSwitchedOn) {
    // `calls` lists what the event asks for first and then what the step asks for, in one
    // sequence; `connected_after` is the state's isConnected once both are done.
    struct Case {
        const char* what;
        int started, isServer, use_skarn, punch_result, connected_result;
        std::vector<std::string> calls;
        int connected_after;
    };
    // In the row with punch_result 0 the step stops the client and does not ask clientIsConnected,
    // so a connected_result of 1 has no effect. With use_skarn 0 that result is not fetched
    // either, and isConnected stays 0.
    const std::vector<Case> cases = {
        {"idle", 0, 1, 1, 1, 0, {}, 0},
        {"server", 1, 1, 1, 1, 0, {"serverNetworking", "serverPunch"}, 0},
        {"server without traversal", 1, 1, 0, 1, 0, {}, 0},
        {"client connecting",
         1,
         0,
         1,
         1,
         0,
         {"clientNetworking 2", "clientPunch 2", "clientIsConnected 2"},
         0},
        {"client connected",
         1,
         0,
         1,
         1,
         1,
         {"clientNetworking 2", "clientPunch 2", "clientIsConnected 2"},
         1},
        {"client whose traversal client is gone",
         1,
         0,
         1,
         0,
         1,
         {"clientNetworking 2", "clientPunch 2", "stopClient 2"},
         0},
        {"client without traversal", 1, 0, 0, 1, 1, {}, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a new world, so no flag or call carries over. Replacing the old one ends
        // the previous engine and its fake, which is why `s` and `fake` live only inside the loop.
        world = std::make_unique<engine::World>(kinds, sprites);
        world->set_data(std::make_unique<game::Game>());
        world->add_room(testkit::small_room("", 1200, 720, 30));
        world->set_clock(&clock);
        world->start();
        lines.clear();
        VornState& s = make_engine();
        FakeTraversal& fake = attach(s);
        // Lets INFO through, the level of the dead client's message; the default of 3 would drop
        // it and `lines` would be empty in every case.
        s.debuglevel = 2;
        s.started = c.started;
        s.isServer = c.isServer;
        s.use_skarn = c.use_skarn;
        // Any id but a default would do; it comes back as the 2 at the end of the expected client
        // calls.
        s.skarn_client_id = 2;
        fake.punch_result = c.punch_result;
        fake.connected_result = c.connected_result;
        // The event first: a step that stops the client would leave it nothing to dispatch.
        dispatch({0xFD});
        net::vorn_step(*world, *net::vorn_object(*world));
        EXPECT_EQ(fake.calls, c.calls) << c.what;
        EXPECT_EQ(s.isConnected, c.connected_after) << c.what;
        const bool dead = c.started == 1 && c.isServer == 0 && c.use_skarn == 1 && c.punch_result == 0;
        if (dead) {
            ASSERT_FALSE(lines.empty()) << c.what;
            // Searching from the closing bracket leaves the time stamp out of the comparison; the
            // rest must match letter for letter.
            EXPECT_NE(lines[0].find(
                          "] vorn_step - INFO - CLIENT: skarn client is dead - connection propably failed."),
                      std::string::npos);
        } else {
            EXPECT_TRUE(lines.empty()) << c.what;
        }
    }
}

// Datagrams that reach the engine's socket come to its network handler before the next begin step,
// with the sender, the socket and the bytes readable.
TEST_F(VornTest, WorldHandsNetworkEventsToTheEngine) {
    VornState& s = make_engine();
    FakeTraversal& fake = attach(s);
    // Port 0 lets the system pick a free one, so runs side by side do not collide; the sender asks
    // local_port for the number. The socket has to belong to the engine's own network.
    const int socket = s.network->create_udp_socket("127.0.0.1", 0);
    ASSERT_GE(socket, 0);
    // The handler passes an event on only for a started session, and the server role is what sends
    // it to serverNetworking.
    s.socketOrServer = socket;
    s.started = 1;
    s.isServer = 1;

    engine::Network peer;
    const int out = peer.create_udp_socket("127.0.0.1", 0);
    ASSERT_GE(out, 0);
    const std::uint8_t punch[] = {0xFD};
    ASSERT_TRUE(peer.send_to(out, "127.0.0.1", s.network->local_port(socket), std::span(punch)));
    // Delivery takes real time, which the hand-moved clock does not supply, hence the sleeps. The
    // loop ends with the first event and gives up after 200 frames, about a second of waiting.
    for (int frame = 0; frame < 200 && fake.events.empty(); ++frame) {
        world->step_frame();
        if (fake.events.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(fake.events.size(), 1u);
    EXPECT_EQ(fake.events[0].ip, "127.0.0.1");
    EXPECT_EQ(fake.events[0].port, peer.local_port(out));
    EXPECT_EQ(fake.events[0].socket, socket);
    EXPECT_EQ(fake.events[0].type, engine::NetEventType::data);
    // 0xFD is 253, which as a signed byte is 253 - 256 = -3.
    EXPECT_EQ(fake.events[0].first_byte, -3);
    EXPECT_FALSE(s.event);  // nothing is left behind between events
}

}  // namespace
