// The networked player: alone on one world for what it does by itself, and on two whole games in
// this process, a host and a client on loopback, for what its copy on the other peer does.
#include <cmath>

#include "engine/game_service.h"
#include "game_fixture.h"
#include "net/engine/mp.h"
#include "net/engine/vorn.h"
#include "net/engine/vorn_state.h"

namespace {

using engine::Entity;
using engine::Key;
using game::Fields;
using game::fields;
namespace k = game::k;

// A flat room of 40 cells with the networked players named in `players` standing on it.
std::string networked_room(const std::string& players = "...P", const std::string& extra = "") {
    std::string text =
        "room test\nsize 2560 768\nkey G ground sprite=wall_w1\nkey P vorn_player at=bottom\n" + extra +
        "map 0 0\n";
    for (int r = 0; r < 8; ++r) text += std::string(40, '.') + "\n";
    text += players + std::string(40 - players.size(), '.') + "\n";
    text += std::string(40, 'G') + "\n" + std::string(40, 'G') + "\nendmap\n";
    return text;
}

class NetworkedPlayer : public testing_game::GameFixture {
protected:
    Entity* np(int i = 0) {
        Entity* found = nullptr;
        int n = 0;
        world().for_each(k::vorn_player, [&](Entity& e) {
            if (n++ == i) found = &e;
        });
        return found;
    }
    Fields& nf(int i = 0) { return fields(*np(i)); }
};

TEST_F(NetworkedPlayer, TheFirstIsTheFirstCharacterAndTheSecondTheSecond) {
    boot(networked_room("...P.....P"));
    ASSERT_TRUE(np(1));
    EXPECT_EQ(nf(0).spriteidle, world().sprite("nerlo_idle"));
    EXPECT_EQ(nf(1).spriteidle, world().sprite("rummo_idle"));
    EXPECT_EQ(nf(1).spritedead, world().sprite("rummo_dead"));
    EXPECT_EQ(g().player, 2);
    EXPECT_EQ(nf(0).jumpsp, -25) << "the character's values, not the fallback ones";
}

TEST_F(NetworkedPlayer, OwnInputIsCapturedEachFrameAndThePadFillsWhatTheKeysLeft) {
    boot(networked_room());
    frames(3);
    frame({Key::right, Key::z, Key::down});
    EXPECT_TRUE(nf().key_right);
    EXPECT_TRUE(nf().key_speed);
    EXPECT_TRUE(nf().key_charge);
    EXPECT_TRUE(nf().key_down);
    EXPECT_FALSE(nf().key_left);
    EXPECT_GT(nf().motionspd, 0) << "the step runs on the captured fields";
    frame();
    for (bool Fields::*f : {&Fields::key_right, &Fields::key_speed, &Fields::key_charge, &Fields::key_down,
                            &Fields::key_jump, &Fields::keypress_right})
        EXPECT_FALSE(nf().*f) << "releasing every key clears the fields at the next begin step";
    EXPECT_TRUE(nf().key_shootcharged) << "Z released in this frame";

    // The pad's left, with the keyboard's right held: both directions are held.
    engine::RawInput pad;
    pad.keys.set(static_cast<size_t>(Key::right));
    pad.pads[1].connected = true;
    pad.pads[1].held.set(static_cast<size_t>(engine::PadButton::dpad_left));
    world().set_raw_input(pad);
    world().step_frame();
    EXPECT_TRUE(nf().key_right);
    EXPECT_TRUE(nf().key_left) << "the keyboard left it at 0";
}

TEST_F(NetworkedPlayer, FallingOutLeavesOneBodyAndParksItStillFarAboveTheRoom) {
    // No ground under cell 3: the player falls out of the room.
    std::string room = networked_room();
    room.replace(room.rfind(std::string(40, 'G')) - 41, 4, "GG..");
    room.replace(room.rfind(std::string(40, 'G')), 4, "GG..");
    boot(room);
    double lives = g().lives;
    for (int i = 0; i < 120 && !nf().dead; ++i) frame();
    ASSERT_TRUE(nf().dead);
    EXPECT_EQ(world().count_all(k::player_death), 1);
    EXPECT_EQ(np()->y, -100000);
    EXPECT_EQ(world().first(k::player_death)->sprite, world().sprite("nerlo_dead"));
    frames(30, {Key::right, Key::space});
    ASSERT_TRUE(np()) << "a dead networked player is never removed";
    EXPECT_EQ(np()->y, -100000);
    EXPECT_EQ(np()->hspeed, 0);
    EXPECT_EQ(np()->vspeed, 0);
    EXPECT_EQ(nf().vsp, 0);
    EXPECT_EQ(nf().hsp, 0);
    EXPECT_EQ(world().count_all(k::player_death), 1) << "no second body in later frames";
    frames(130);
    EXPECT_EQ(g().lives, lives - 1) << "the body restarts the room with a life less";
    ASSERT_TRUE(np());
    EXPECT_FALSE(nf().dead) << "the room's new networked player";
}

TEST_F(NetworkedPlayer, RidesAMovingPlatformAsThePlayerDoes) {
    boot(networked_room("",
                        "place turnaround 384 384\nplace turnaround 832 384\nplace movingh 512 384\n"
                        "place vorn_player 608 384\n"));
    Entity* plat = world().first(k::movingh);
    ASSERT_TRUE(plat && np());
    frames(2);
    for (int i = 0; i < 20; ++i) {
        double before = plat->x, player_before = np()->x;
        frame();
        if (plat->x - before == 2) {
            EXPECT_EQ(np()->x - player_before, 2) << "frame " << i;
        }
    }
    EXPECT_EQ(nf().grounded, 1);
}

TEST_F(NetworkedPlayer, ItsBodyInTheRoomBringsItBack) {
    boot(networked_room("...P", "place vorn_player_death 500 1400\n"));
    double lives = g().lives;
    frame();
    EXPECT_EQ(world().count_all(k::vorn_player_death), 0) << "a networked player exists: it is done";
    EXPECT_EQ(np()->x, 100) << "no single player to go to";
    EXPECT_NEAR(np()->y, 0, 2) << "moved to the top of the room";
    EXPECT_EQ(g().lives, lives - 1);
    EXPECT_EQ(saved("hp"), 0);
}

// Two whole games in this process: a host and a client on loopback, each in the same room.
class TwoPeers : public ::testing::Test {
protected:
    struct Peer : testing_game::GameFixture {
        void TestBody() override {}
        using GameFixture::boot;
        using GameFixture::data_dir;
        using GameFixture::frame;
        using GameFixture::SetUp;
        using GameFixture::TearDown;
        using GameFixture::world;
        // Goes to the networked room, added behind the room the game started in.
        void enter(const std::string& room) {
            std::vector<std::string> errors;
            int index = session->add_room_text(room, errors);
            ASSERT_GE(index, 0);
            world().goto_room(index);
        }
        Entity* own() { return nth(0); }
        Entity* copy() { return nth(1); }
        Entity* nth(int i) {
            Entity* found = nullptr;
            int n = 0;
            world().for_each(k::vorn_player, [&](Entity& e) {
                if (n++ == i) found = &e;
            });
            return found;
        }
    };
    void SetUp() override {
        host.SetUp();
        client.SetUp();
        client.data_dir += "-client";
        std::filesystem::create_directories(client.data_dir);
        // As from the lobby: the sessions start in another room, the host goes on at once and the
        // client once it is connected.
        const std::string lobby = "room lobby\nsize 1200 720\n";
        host.boot(lobby);
        client.boot(lobby);
        ASSERT_EQ(net::vorn_serverStart(host.world(), 0, 2), 1);
        const net::VornState* s = net::vorn_object_state(host.world());
        const int port = s->network->local_port(s->socketOrServer);
        ASSERT_EQ(net::vorn_clientStart(client.world(), "127.0.0.1", port), 1);
        host.enter(networked_room());
        for (int i = 0; i < 300 && !net::vorn_clientIsConnected(client.world()); ++i) both(1);
        ASSERT_EQ(net::vorn_clientIsConnected(client.world()), 1);
        client.enter(networked_room());
    }
    void TearDown() override {
        client.TearDown();
        host.TearDown();
    }
    // Both step one frame, the host first.
    void both(int n, std::initializer_list<Key> host_keys = {}, std::initializer_list<Key> client_keys = {}) {
        for (int i = 0; i < n; ++i) {
            host.frame(host_keys);
            client.frame(client_keys);
        }
    }
    bool until_copies(int frames) {
        for (int i = 0; i < frames && !(host.copy() && client.copy()); ++i) both(1);
        return host.copy() && client.copy();
    }
    Peer host, client;
};

TEST_F(TwoPeers, EachSeesTheOthersCopyAsTheSecondCharacterFollowingOnTheOwnersInput) {
    ASSERT_TRUE(until_copies(300));
    both(10);
    Entity& copy = *client.copy();
    EXPECT_EQ(fields(copy).spriteidle, client.world().sprite("rummo_idle")) << "the copy came second";
    EXPECT_EQ(net::vorn_isLocal(client.world(), copy), 0);
    EXPECT_FALSE(fields(copy).name.empty()) << "the owner's name came with its groups";
    EXPECT_EQ(fields(copy).name, fields(*host.own()).name);
    // Whatever name a peer sends, the copy keeps no more of it than a profile name holds.
    net::mp_map_syncIn(client.world(), copy, "name", std::string(1000, 'x'));
    both(1);
    EXPECT_EQ(fields(copy).name, std::string(engine::max_profile_name, 'x'));

    // The host runs right; keys held on the client never reach the copy of the host's player.
    double worst = 0;
    for (int i = 0; i < 90; ++i) {
        both(1, {Key::right}, {Key::left, Key::space});
        EXPECT_FALSE(fields(copy).key_left) << "frame " << i;
        if (i > 10) worst = std::max(worst, std::fabs(copy.x - host.own()->x));
    }
    EXPECT_TRUE(fields(copy).key_right) << "the owner's input travels to its copy";
    EXPECT_GT(copy.x, 600) << "the copy ran along";
    EXPECT_LE(worst, 20) << "running on the owner's input, the copy keeps within the tolerance";
    both(60);
    EXPECT_LE(std::fabs(copy.x - host.own()->x), 20) << "at rest, within the tolerance";
    EXPECT_LE(std::fabs(copy.y - host.own()->y), 20);
    EXPECT_EQ(client.world().view().follow, client.own()->id) << "the client's view stays on its own player";

    // An enemy that only this peer has never hurts the partner's copy; the owner's hits come with its
    // power.
    client.world().create(k::snail, copy.x + 10, copy.y);
    both(5);
    EXPECT_FALSE(fields(copy).damaged);
    EXPECT_FALSE(fields(copy).dead);
    fields(*host.own()).hp = 1;
    both(5);
    EXPECT_EQ(fields(copy).hp, 1) << "the owner's power state travels";
}

}  // namespace
