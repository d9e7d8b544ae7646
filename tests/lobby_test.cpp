// The lobby's buttons, the waiting screen and the watchdog in the real game; the chat, the player list
// and the shared clock between two engines over loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "engine/net/network.h"
#include "game/texts.h"
#include "game_fixture.h"
#include "net/engine/mp.h"
#include "net/engine/sync_values.h"
#include "net/engine/vorn.h"
#include "net/engine/vorn_state.h"
#include "net/game/lobby.h"
#include "net/game/net_game.h"
#include "net_peers.h"

namespace {

using engine::Entity;
using game::fields;
namespace k = game::k;
using game::Text;

// Someone at the dialogs: each prompt takes the next reply (status 0 cancels), or is confirmed with
// its default once the replies run out. Every prompt and message is kept.
class Person final : public engine::Dialogs {
public:
    struct Reply {
        int status = 1;
        std::string text;
    };
    // A cancelled prompt gives the caller the fallback, so here it cannot be told from an accepted
    // default; prompt_async does report the difference through its status.
    std::string prompt(std::string_view message, std::string_view fallback) override {
        const Reply r = next(message, fallback);
        return r.status ? r.text : std::string(fallback);
    }
    // The reply is chosen at once but only queued: the caller gets an id and collects the answer
    // later through next_answer. The queued id and the returned one are the same number, so the
    // first call queues 1, returns 1 and leaves 2 for the next.
    int prompt_async(std::string_view message, std::string_view fallback) override {
        const Reply r = next(message, fallback);
        ready.push_back({next_id, r.status, r.status ? r.text : ""});
        return next_id++;
    }
    void message(std::string_view text) override { messages.emplace_back(text); }
    void open_url(std::string_view) override {}
    // Answers come out in the order of their prompts. With none waiting, `out` is left untouched.
    bool next_answer(engine::DialogAnswer& out) override {
        if (ready.empty()) return false;
        out = ready.front();
        ready.pop_front();
        return true;
    }
    std::deque<Reply> replies;
    std::vector<std::string> prompts, messages;

private:
    // Both kinds of prompt draw from the same queue of replies. The message is recorded before a
    // reply is chosen, so a cancelled prompt is in `prompts` as well.
    Reply next(std::string_view message, std::string_view fallback) {
        prompts.emplace_back(message);
        if (replies.empty()) return {1, std::string(fallback)};
        Reply r = replies.front();
        replies.pop_front();
        return r;
    }
    std::deque<engine::DialogAnswer> ready;
    int next_id = 1;
};

// A port nobody listens on, kept free for the test.
int free_port() {
    // Port 0 asks the system to pick an unused port, and local_port reads back the number it
    // chose.
    engine::Network n;
    return n.local_port(n.create_udp_socket("127.0.0.1", 0));
}

class Lobby : public testing_game::GameFixture {
protected:
    void SetUp() override {
        // The setting has to be off before a button is clicked, and the scripted person goes into
        // the world that boot has brought to the menu.
        GameFixture::SetUp();
        net::set_use_skarn_setting(0);  // straight to the server, no master server
        boot("", "menu");
        world().set_dialogs(&person);
    }
    void TearDown() override {
        // The setting belongs to no particular world, so it is put back to 1 for the tests that
        // run after this one.
        net::set_use_skarn_setting(1);
        GameFixture::TearDown();
    }
    // A click on the lobby button (down in one frame, up in the next, where it acts).
    void click(engine::KindId button) {
        // A failed assertion here leaves only this helper, not the test that called it. The offset
        // of 40 moves the click from the button's origin to its inside.
        Entity* b = world().first(button);
        ASSERT_NE(b, nullptr);
        tap(b->x + 40, b->y + 40);
    }
    std::string room() { return world().room().name; }
    std::string said(Text t) { return game::text(world(), t); }
    // Looked up afresh on each call, because a restart of the game replaces the engine object; a
    // reference kept across a restart would be to the old one.
    net::VornState& vorn() { return *net::vorn_object_state(world()); }
    Person person;
};

TEST_F(Lobby, JoinDefaultsStartAClientTowardLoopback6510ThatWaitsUntilItsAttemptFails) {
    // The kinds' names run against what the buttons do: k::server joins as a client, and k::client
    // starts a server. No reply is queued, so both prompts are confirmed with their defaults.
    click(k::server);
    EXPECT_EQ(person.prompts,
              (std::vector<std::string>{said(Text::lobby_join_address), said(Text::lobby_join_port)}));
    EXPECT_EQ(vorn().started, 1);
    EXPECT_EQ(vorn().isServer, 0);
    EXPECT_EQ(vorn().server_ip, "127.0.0.1");
    EXPECT_EQ(vorn().server_port, 6510);
    EXPECT_TRUE(g().client);
    EXPECT_EQ(room(), "vorn_rom_connecting");

    frames(30);  // nobody answers: the client waits
    EXPECT_EQ(room(), "vorn_rom_connecting");
    EXPECT_TRUE(person.messages.empty());

    net::vorn_clientStop(world());  // what the engine does when its attempt fails
    // Taken before the frames that restart the game, so that a changed id proves a new engine
    // object was made.
    const engine::EntityId engine_before = g().vorn;
    frames(3);
    // The waiting screen's message alone: the watchdog leaves the restart under way to it.
    EXPECT_EQ(person.messages, std::vector<std::string>{said(Text::lobby_no_players)});
    EXPECT_EQ(room(), "menu");
    EXPECT_NE(g().vorn, engine_before) << "the game restarted";
}

TEST_F(Lobby, HostPassesTheWaitingScreenAtOnceAndTheWatchdogRestartsOnceWhenItsServerStops) {
    // Hosting asks for a port alone, so a single reply is enough.
    person.replies.push_back({1, std::to_string(free_port())});
    click(k::client);
    EXPECT_EQ(person.prompts, std::vector<std::string>{said(Text::lobby_host_port)});
    EXPECT_EQ(vorn().isServer, 1);
    EXPECT_FALSE(g().client);
    EXPECT_EQ(room(), "vorn_rom_connecting");
    frame();
    EXPECT_EQ(room(), "multiplayer_level");
    EXPECT_EQ(g().lives, 2);

    frames(10);
    EXPECT_TRUE(person.messages.empty());
    // The host has already left the waiting screen, so the message can only be the watchdog's.
    // Comparing the whole list after five frames also shows that it speaks once and not in every
    // frame.
    net::vorn_serverStop(world());
    frames(5);
    EXPECT_EQ(person.messages, std::vector<std::string>{said(Text::lobby_session_died)});
    EXPECT_EQ(room(), "menu");
}

TEST_F(Lobby, AnswersThatAreNoAddressOrPortAreRefusedAndNothingStarts) {
    // `answers` are given in the order of the prompts, and `shown` is the refused one, which the
    // message quotes.
    struct Case {
        engine::KindId button;
        std::vector<std::string> answers;
        Text why;
        std::string shown;
    };
    // A port must be a whole number from 1 to 65535, so 0, 65536 and 70000 fall just or well
    // outside. An address must be four numbers: three are too few, and a host name is not looked
    // up. Joining asks for the address first, so a bad port there needs a good address before it.
    const Case cases[] = {
        {k::client, {"abc"}, Text::lobby_bad_port, "abc"},
        {k::client, {"70000"}, Text::lobby_bad_port, "70000"},
        {k::client, {"0"}, Text::lobby_bad_port, "0"},
        {k::client, {""}, Text::lobby_bad_port, ""},
        {k::server, {"1.2.3"}, Text::lobby_bad_address, "1.2.3"},
        {k::server, {"localhost"}, Text::lobby_bad_address, "localhost"},
        {k::server, {"127.0.0.1", "65536"}, Text::lobby_bad_port, "65536"},
        {k::server, {"127.0.0.1", "-1"}, Text::lobby_bad_port, "-1"},
    };
    const engine::EntityId engine_before = g().vorn;
    for (const Case& c : cases) {
        // All cases run in the same game without a reboot, so the messages of the case before must
        // go for the count of one to hold.
        person.messages.clear();
        for (const std::string& a : c.answers) person.replies.push_back({1, a});
        click(c.button);
        frames(2);
        ASSERT_EQ(person.messages.size(), 1u) << c.shown;
        EXPECT_EQ(person.messages[0], game::fill(said(c.why), {{"answer", c.shown}}));
        EXPECT_EQ(vorn().started, 0) << c.shown;
        EXPECT_EQ(room(), "menu") << c.shown;
    }
    EXPECT_EQ(g().vorn, engine_before) << "a refused answer restarts nothing";
    // Spaces round a good answer are no fault.
    person.replies.push_back({1, " " + std::to_string(free_port()) + " "});
    click(k::client);
    EXPECT_EQ(vorn().isServer, 1);
}

TEST_F(Lobby, AServerThatCannotStartShowsTheMessageAndRestartsTheGame) {
    // `holder` lives until the end of the test and so keeps the port taken. It is bound on every
    // local address, which makes the server's own attempt on that port fail.
    engine::Network holder;
    const int taken = holder.local_port(holder.create_udp_socket("0.0.0.0", 0));
    person.replies.push_back({1, std::to_string(taken)});
    const engine::EntityId engine_before = g().vorn;
    click(k::client);
    frame();
    EXPECT_EQ(person.messages, std::vector<std::string>{said(Text::lobby_server_failed)});
    EXPECT_NE(g().vorn, engine_before) << "the game restarted";
    EXPECT_EQ(room(), "menu");
}

// --- Two engines ------------------------------------------------------------------------------

// A stand-in for the networked player: its name is all the chat and the player list read of it.
void named_create(engine::World& w, Entity& e) {
    // The entry "name" registered here is the one the two step handlers below write and read.
    net::mp_sync(w, e);
    net::mp_add(w, e, "playerName", "name", 11, 1);
    net::mp_setType(w, e, "playerName", net::sync_changes);
}
void named_begin_step(engine::World& w, Entity& e) {
    // Only the owner's copy writes the name. A remote copy doing so would put its own old value
    // over the one received.
    if (net::vorn_isLocal(w, e) == 1) net::mp_map_syncIn(w, e, "name", fields(e).name);
}
void named_end_step(engine::World& w, Entity& e) {
    // Runs on every copy, so the remote side takes its name from the map, which the owner filled
    // in its begin step.
    fields(e).name = net::value_text(net::mp_map_syncOut(w, e, "name", fields(e).name));
}

const engine::KindTable& lobby_kinds() {
    static engine::KindTable table = [] {
        engine::KindTable t;
        // Every entity gets a game::Fields as its data, which fields(e) relies on throughout these
        // tests.
        t.set_default_data(
            []() -> std::unique_ptr<engine::EntityData> { return std::make_unique<game::Fields>(); });
        net::GameSeam seam = game::net_seam();
        seam.synchronised_kinds = {k::vorn_chat, k::vorn_time, k::vorn_player};
        net::define_vorn_kind(t, k::vorn, seam);
        game::register_lobby_kinds(t, engine::SpriteBank{});
        auto& p = t.define(k::vorn_player, "vorn_player");
        p.on.create = named_create;
        p.on.begin_step = named_begin_step;
        p.on.end_step = named_end_step;
        t.finish();
        return t;
    }();
    return table;
}

// Texts pile up from frame to frame, so a test clears them before the step it wants to look at.
// `shows` needs the whole string to match, not a part of it.
class TextCanvas final : public engine::NullCanvas {
public:
    void text(const engine::TextDraw&, std::string_view s) override { texts.emplace_back(s); }
    bool shows(std::string_view s) const { return std::find(texts.begin(), texts.end(), s) != texts.end(); }
    std::vector<std::string> texts;
};

// The world is given the addresses of this object's own dialogs and canvas, so a Side must stay
// where it was built and not be copied or moved.
struct Side {
    explicit Side(int frame_rate) : peer(frame_rate, 0, 0, lobby_kinds()) {
        peer.world->set_dialogs(&person);
        peer.world->set_canvas(&canvas);
    }
    engine::World& w() { return *peer.world; }
    net_peers::Peer peer;
    Person person;
    TextCanvas canvas;
};

class TwoPlayers : public ::testing::Test {
protected:
    explicit TwoPlayers(int frame_rate = 60) : host(frame_rate), guest(frame_rate) {}
    void connect() {
        ASSERT_EQ(host.peer.start_server(), 1);
        ASSERT_EQ(guest.peer.start_client(host.peer), 1);
        // Waits for both ends: the guest must know it is connected, and the host must list two
        // players, itself and the guest. It gives up after 600 steps.
        ASSERT_TRUE(net_peers::step_until({&host.peer, &guest.peer}, 600, [&] {
            return guest.peer.s->isConnected == 1 && host.peer.players().size() == 2;
        }));
    }
    void step(int frames = 1) { net_peers::step_all({&host.peer, &guest.peer}, frames); }
    Side host, guest;
};

class Chat : public TwoPlayers {
protected:
    void SetUp() override {
        connect();
        for (auto [side, name] : {std::pair{&host, "Ada"}, {&guest, "Bob"}}) {
            side->w().create(k::vorn_chat, 1100, 110);
            fields(side->w().create(k::vorn_player, 0, 0)).name = name;
        }
        // Time for each side's chat and name to reach the other before a test speaks.
        step(30);
    }
    // The player presses Enter, which opens the chat's prompt, and answers it.
    void say(Side& side, int status, const std::string& line) {
        // The reply is queued before the key goes down, because the prompt takes it while the
        // frame runs. Enter is held for one step and then released, so the next call counts as a
        // new press; the 40 steps let the line travel to the other side.
        side.person.replies.push_back({status, line});
        engine::RawInput enter;
        enter.keys.set(static_cast<std::size_t>(engine::Key::enter));
        side.w().set_raw_input(enter);
        step();
        side.w().set_raw_input({});
        step(40);
    }
    static game::Fields& local_chat(Side& side) {
        // A world holds its own chat and a copy of the other player's, so the player's hash picks
        // the right one. Its output gathers the lines of both speakers.
        Entity* chat = net::vorn_findPlayerInstance(side.w(), k::vorn_chat, side.peer.s->playerhash);
        return fields(*chat);
    }
};

TEST_F(Chat, ALineSentShowsOnBothSidesOnceAndNothingIsSentForAnEmptyOrCancelledAnswer) {
    say(guest, 1, "hello");
    const std::vector<std::string> one{"Bob: hello"};
    EXPECT_EQ(local_chat(host).output, one);
    EXPECT_EQ(local_chat(guest).output, one);
    EXPECT_EQ(guest.person.prompts, std::vector<std::string>{game::text(guest.w(), Text::chat_prompt)});

    say(guest, 1, "hello");  // the same text again
    say(guest, 1, "");
    // The dialog hands over an empty text with status 0, so the typed words never reach the game.
    say(guest, 0, "typed, then cancelled");
    EXPECT_EQ(local_chat(host).output, one);
    EXPECT_EQ(local_chat(guest).output, one);

    say(host, 1, "hi Bob");
    say(guest, 1, "hello");  // still Bob's last line, whatever others said since
    say(guest, 1, "bye");
    const std::vector<std::string> three{"Bob: hello", "Ada: hi Bob", "Bob: bye"};
    EXPECT_EQ(local_chat(host).output, three);
    EXPECT_EQ(local_chat(guest).output, three);
}

TEST_F(Chat, ThePlayerListNamesBothPlayersAndOneWhoseNetworkedPlayerIsNotHereAsOtherRoom) {
    host.w().create(k::vorn_playerlist, 0, 0);
    // Leaves only what the next step draws.
    host.canvas.texts.clear();
    step();
    EXPECT_TRUE(host.canvas.shows(game::text(host.w(), Text::players_title) + " 2"));
    EXPECT_TRUE(host.canvas.shows("Ada"));
    EXPECT_TRUE(host.canvas.shows("Bob"));

    Entity* bob = guest.w().first(k::vorn_player);
    // The guest stays connected, so the title still counts 2, but the host no longer has an entity
    // to read Bob's name from. Unsyncing needs the entity, so it comes before the destroy.
    net::mp_unsync(guest.w(), *bob);
    guest.w().destroy(*bob);
    step(30);
    host.canvas.texts.clear();
    step();
    EXPECT_TRUE(host.canvas.shows(game::text(host.w(), Text::players_title) + " 2"));
    EXPECT_TRUE(host.canvas.shows("Ada"));
    EXPECT_TRUE(host.canvas.shows(game::text(host.w(), Text::players_other_room)));
    EXPECT_FALSE(host.canvas.shows("Bob"));
}

TEST(ChatLine, IsOneLineCutToTheLongestTextThePeersTake) {
    const std::size_t most = net::max_string_length;
    const std::string accent = "\xC3\xA9";  // two bytes, one character
    struct Case {
        std::string typed, sent;
    };
    // Control characters vanish without leaving a space, which joins "two" and "lines". The limit
    // counts bytes: after most - 1 letters the accent would end one byte over, so it is dropped
    // whole rather than split, while after most - 2 it fits exactly.
    const Case cases[] = {
        {"hello", "hello"},
        {"two\nlines\r\tand a bell\a", "twolinesand a bell"},
        {std::string(most + 50, 'x'), std::string(most, 'x')},
        {std::string(most - 1, 'x') + accent, std::string(most - 1, 'x')},
        {std::string(most - 2, 'x') + accent, std::string(most - 2, 'x') + accent},
    };
    for (const Case& c : cases) EXPECT_EQ(game::chat_line(c.typed), c.sent) << c.typed.size();
}

// --- The shared clock ---------------------------------------------------------------------------

// At 5 frames a second the clock is sent every 101 frames.
class Clock : public TwoPlayers {
protected:
    Clock() : TwoPlayers(5) {}
    static double time(Side& side) {
        Entity* clock = side.w().first(k::vorn_time);
        // -1 stands for no clock in this world, which the test uses to wait for the copy to
        // arrive.
        return clock ? fields(*clock).time : -1;
    }
    // Puts the server's count at a value, in its field and in its map.
    static void set(engine::World& w, Entity& clock, double time) {
        fields(clock).time = time;
        net::mp_map_syncIn(w, clock, "time", time);
    }
};

TEST_F(Clock, OnlyTheServersClockRunsAndTheClientsCopyFollowsIt) {
    connect();
    host.w().create(k::vorn_time, 0, 0);
    guest.w().create(k::vorn_time, 0, 0);
    EXPECT_EQ(time(host), 1000);
    EXPECT_EQ(guest.w().count_of_kind(k::vorn_time), 0) << "the client's own clock removes itself";
    // 300 steps leave room for at least two sends, 101 frames apart.
    ASSERT_TRUE(net_peers::step_until({&host.peer, &guest.peer}, 300, [&] { return time(guest) >= 0; }));
    EXPECT_EQ(guest.w().count_of_kind(k::vorn_time), 1);
    // The 250 steps in all span at least two sends, and the copy must stay within 2 of the server
    // throughout, between sends as well.
    for (int i = 0; i < 5; ++i) {
        step(50);
        EXPECT_LE(std::fabs(time(host) - time(guest)), 2) << time(host) << " " << time(guest);
    }
    // The server's count jumps: the copy takes it up at the next send rather than counting on alone.
    set(host.w(), *host.w().first(k::vorn_time), 1600);
    // 110 steps are longer than the 101 between sends, so one falls inside whatever the phase,
    // with a few steps left for delivery. The count reaches only about 1710, well short of the
    // wrap at 2000.
    step(110);
    EXPECT_LE(std::fabs(time(host) - time(guest)), 2) << time(host) << " " << time(guest);
}

TEST_F(Clock, TheServersClockWrapsFrom2000To0) {
    connect();
    Entity& clock = host.w().create(k::vorn_time, 0, 0);
    set(host.w(), clock, 1999);
    step();
    // 2000 is itself a value the clock shows for one step; 0 comes on the step after.
    EXPECT_EQ(fields(clock).time, 2000);
    step();
    EXPECT_EQ(fields(clock).time, 0);
    step();
    EXPECT_EQ(fields(clock).time, 1);
}

}  // namespace
