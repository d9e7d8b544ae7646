// The player and the game controller, from real frames of the simulation on small test rooms.
#include <cmath>

#include "game_fixture.h"

namespace {

using engine::Key;
using testing_game::flat_room;
using testing_game::GameFixture;

using PlayerTest = GameFixture;

// Rows 0 to 8 of a 40-cell map; the fixture adds two rows of ground below.
std::string rows(std::initializer_list<std::pair<int, std::string>> lines) {
    std::vector<std::string> r(9, std::string(40, '.'));
    for (auto& [row, text] : lines) r[static_cast<size_t>(row)].replace(0, text.size(), text);
    std::string out;
    for (auto& line : r) out += line + "\n";
    return out;
}

TEST_F(PlayerTest, GroundJumpRisesAbout211PixelsOver17FramesAndTheCutDividesOnce) {
    boot(flat_room());
    frames(3);
    ASSERT_EQ(pf().grounded, 1);
    double y0 = player()->y;
    EXPECT_EQ(pf().jumpsp, -25);
    frames(17, {Key::space});
    EXPECT_NEAR(y0 - player()->y, 210.8, 1e-9) << "25 + 23.6 + ... over the 17 rising frames";
    EXPECT_LT(pf().vsp, 0);
    frame({Key::space});
    EXPECT_GT(pf().vsp, 0) << "the apex is passed in the 18th frame";

    // A second jump, released after five frames: the rise is divided by 1.7 once.
    frames(60);
    ASSERT_EQ(pf().grounded, 1);
    frames(5, {Key::space});
    double before = pf().vsp;
    ASSERT_LT(before, -1);
    frame();
    EXPECT_NEAR(pf().vsp, before / 1.7 + 1.4, 1e-9);
    double after = pf().vsp;
    frame();
    EXPECT_NEAR(pf().vsp, after + 1.4, 1e-9) << "the cut is made once";
}

TEST_F(PlayerTest, AirJumpAfterWalkingOffALedgeButNotAfterABounceUntilFalling) {
    // A ledge: ground under the first ten cells only.
    std::string room =
        "room test\nsize 2560 1400\nkey G ground sprite=wall_w1\nkey K block sprite=wall_w1\n"
        "key P player at=bottom\nmap 0 0\n" +
        std::string(40, '.') + "\n";
    room += "...P" + std::string(36, '.') + "\n";
    room += std::string(10, 'G') + std::string(20, '.') + std::string(10, 'K') + "\nendmap\n";
    boot(room);
    frames(2);
    for (int i = 0; i < 200 && pf().grounded == 1; ++i) frame({Key::right});
    ASSERT_EQ(pf().grounded, 0) << "walked off the ledge";
    ASSERT_EQ(pf().jumps_used, 1);
    frame({Key::right, Key::space});
    EXPECT_NEAR(pf().vsp, -25 / 1.2 + 1.4, 1e-9);
    EXPECT_EQ(pf().jumps_used, 0);

    // Standing on a bumped block throws the player up; no air jump until it falls.
    boot(room);
    engine::Entity* p = player();
    p->x = 35 * 64;  // over the blocks
    p->y = 128;
    world().moved(*p);
    for (int i = 0; i < 100 && pf().grounded == 0; ++i) frame();
    ASSERT_EQ(pf().grounded, 1);
    world().for_each(game::k::block, [](engine::Entity& b) { game::fields(b).breakbrick = 1; });
    frame();
    world().for_each(game::k::block, [](engine::Entity& b) { game::fields(b).breakbrick = 0; });
    ASSERT_EQ(pf().thrown, 1);
    bool tried = false;
    while (pf().vsp < 0) {
        frame({Key::space});
        frame();
        tried = true;
        if (pf().vsp < 0) {
            EXPECT_EQ(pf().jumps_used, 1) << "refused while rising from the bounce";
        }
    }
    EXPECT_TRUE(tried);
    frame({Key::space});
    EXPECT_EQ(pf().jumps_used, 0) << "allowed once falling";
}

TEST_F(PlayerTest, ReleasingBothDirectionsStopsTwentyEightFramesLaterFromSeven) {
    boot(flat_room());
    frames(40, {Key::right});
    ASSERT_DOUBLE_EQ(pf().motionspd, 7);
    int stopped_at = 0;
    for (int n = 1; n <= 40 && !stopped_at; ++n) {
        frame();
        if (pf().hsp == 0) stopped_at = n;
    }
    EXPECT_EQ(stopped_at, 28);
    EXPECT_GT(pf().motionspd, 0) << "the speed itself keeps decaying";

    // Holding both directions accelerates nothing and decays as if nothing were held.
    frames(40, {Key::right});
    frame({Key::right, Key::left});
    EXPECT_DOUBLE_EQ(pf().motionspd, 7 * 0.9);
}

struct TopSpeed {
    double run_upgrade;
    double top;
};
class RunTopSpeed : public GameFixture, public ::testing::WithParamInterface<TopSpeed> {};

TEST_P(RunTopSpeed, RunningRaisesTheTopSpeedByThreeTenths) {
    save(game::save_key::run_upgrade, GetParam().run_upgrade);
    boot(flat_room());
    double top = 0;
    for (int i = 0; i < 60; ++i) {
        frame({Key::right, Key::z});
        top = std::max(top, pf().hsp);
    }
    EXPECT_NEAR(top, GetParam().top, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(Upgrades, RunTopSpeed, ::testing::Values(TopSpeed{0, 9.1}, TopSpeed{4, 11.7}),
                         [](const auto& case_info) {
                             return "run_upgrade_" + std::to_string(int(case_info.param.run_upgrade));
                         });

TEST_F(PlayerTest, OneWayPlatformsCatchFromAboveOnlyAndNeverBlockSideways) {
    // A plank over the player's head, within its jump.
    boot(flat_room("", rows({{6, "..====="}, {8, "...P"}})));
    frames(2);
    double x0 = player()->x;
    // From below: the jump rises through the plank.
    double top = player()->y;
    for (int i = 0; i < 17; ++i) {
        frame({Key::space});
        top = std::min(top, player()->y);
    }
    EXPECT_LT(top, 6 * 64) << "rose above the plank's top";
    // From above: falling back, the plank catches the player on its top.
    for (int i = 0; i < 60 && pf().grounded != 1; ++i) frame();
    EXPECT_EQ(pf().grounded, 1);
    EXPECT_NEAR(player()->y, 6 * 64, 1) << "within the pixel that the landing steps by";
    EXPECT_DOUBLE_EQ(player()->x, x0);

    // From the side: in the air beside a plank at its height, the player moves on into it.
    boot(flat_room("", rows({{3, "..........=="}, {8, "...P"}})));
    engine::Entity* p = player();
    p->x = 10 * 64 - 30;
    p->y = 3 * 64 + 40;
    world().moved(*p);
    pf().motionspd = 7;
    frame({Key::right});
    EXPECT_NEAR(p->x, 10 * 64 - 30 + 7, 1e-9) << "the plank did not stop the move";
}

TEST_F(PlayerTest, RoomEdgesHoldAndFallingOutKills) {
    boot(flat_room("", rows({{8, "P"}})));
    frames(30, {Key::left});
    EXPECT_DOUBLE_EQ(player()->x, 5);
    EXPECT_EQ(pf().hsp, 0);

    // A pit: no ground under most of the room.
    std::string pit =
        "room test\nsize 2560 768\nkey G ground sprite=wall_w1\nkey P player at=bottom\nmap 0 "
        "0\n...P\nGGGGG\nendmap\n";
    boot(pit);
    frames(2);
    for (int i = 0; i < 300 && player(); ++i) frame({Key::right});
    EXPECT_EQ(player(), nullptr);
    EXPECT_EQ(world().count(game::k::player_death), 1);
    EXPECT_EQ(saved(game::save_key::lives), 1) << "the death saves the lives that remain";
}

// What falls out of the room (an enemy's body, the bee's spike, a star not caught) is gone for good,
// although the activity window ends at the room's bottom edge.
TEST_F(PlayerTest, FallenThingsBelowTheRoomAreRemoved) {
    for (engine::KindId kind : {game::k::npc_death, game::k::spike, game::k::star}) {
        boot(flat_room());
        frames(2);
        world().create(kind, player()->x + 300, 700);
        frames(300);
        EXPECT_EQ(world().count_all(kind), 0) << world().kinds().get(kind).name;
        ASSERT_TRUE(player());
    }
}

// A shot or a burst below the room, outside the activity window, still runs out its lifetime, its
// fuse or its animation: the dynamite explodes there and its explosion goes.
TEST_F(PlayerTest, ShotsOutsideTheWindowRunTheirCourse) {
    using namespace game;
    for (engine::KindId kind : {k::alien_fireball, k::snowball, k::rock, k::dinamite, k::explosion, k::hit}) {
        boot(flat_room());
        frames(2);
        world().create(kind, player()->x + 300, world().room_height() + 400);
        frames(400);
        const char* name = world().kinds().get(kind).name.c_str();
        EXPECT_EQ(world().count_all(kind), 0) << name;
        EXPECT_EQ(world().count_all(k::explosion), 0) << name;
        EXPECT_EQ(world().count_all(k::hit), 0) << name;
    }
}

// --- touching an enemy ----------------------------------------------------------------------------

// The player hangs in the air over the flat room and a snail touches it in the next frame: from below
// (its feet 20 lower) or beside it (level with it). One frame decides the stomp, the hurt and the
// invincible kill.
struct Contact {
    const char* what;
    double hp, invincible, damaged, vsp;
    bool below, piranha;
    // After the frame:
    bool enemy_dies;
    double score;
    double bounce;  // the rise given, as a fraction of jumpsp (0: none)
    double hp_after;
    bool player_dies;
    engine::KindId enemy = game::k::snail;
};

TEST_F(PlayerTest, TouchingAnEnemy) {
    for (const Contact& c : {
             Contact{"a falling stomp", 0, 0, 0, 2, true, false, true, 200, 0.5, 0, false},
             Contact{"rising into it, small: dies in that frame", 0, 0, 0, -2, true, false, false, 0, 0, -1,
                     true},
             Contact{"rising while a piranha exists: a stomp", 0, 0, 0, -2, true, true, true, 200, 0.5, 0,
                     false},
             Contact{"beside it, small: dies in that frame", 0, 0, 0, 0, false, false, false, 0, 0, -1, true},
             Contact{"beside it, big: shrinks", 1, 0, 0, 0, false, false, false, 0, 0, 0, false},
             Contact{"beside it, blinking: nothing", 1, 0, 1, 0, false, false, false, 0, 0, 1, false},
             Contact{"beside it, invincible: kills it", 0, 1, 1, 0, false, false, true, 200, 0.25, 0, false},
             Contact{"an invincible stomp", 0, 1, 1, 2, true, false, true, 400, 0.25, 0, false},
             // The burning laser only burns: touched while invincible it neither dies, pays nor bounces.
             Contact{"beside a laser, big: shrinks", 1, 0, 0, 0, false, false, false, 0, 0, 0, false,
                     game::k::laser_crash},
             Contact{"beside a laser, invincible: nothing", 0, 1, 1, 0, false, false, false, 0, 0, 0, false,
                     game::k::laser_crash},
         }) {
        boot(flat_room());
        frames(2);
        engine::Entity& p = *player();
        game::Fields& f = pf();
        f.hp = c.hp;
        f.shoot = 1;
        f.invincible = c.invincible;
        f.damaged = c.damaged;
        p.xscale = p.yscale = c.hp == 0 ? 0.5 : 0.7;
        p.y = 400;
        world().moved(p);
        f.vsp = c.vsp;
        if (c.piranha) world().create(game::k::piranha, 2000, 100);
        double x = p.x + (c.below ? 0 : 16), y = p.y + (c.below ? 20 : 0);
        if (c.enemy == game::k::laser_crash) x -= 32, y -= 32;  // drawn from its top-left corner
        engine::Entity& snail = world().create(c.enemy, x, y);
        engine::EntityId snail_id = snail.id;
        ASSERT_TRUE(world().box(snail).overlaps(world().box(p))) << c.what;
        const double jumpsp = f.jumpsp, grav = f.grav;
        frame();
        EXPECT_EQ(!world().exists(snail_id), c.enemy_dies) << c.what;
        EXPECT_EQ(g().score, c.score) << c.what;
        if (c.player_dies) {
            EXPECT_EQ(world().count(game::k::player), 0) << c.what;
            EXPECT_EQ(world().count(game::k::player_death), 1) << c.what;
            continue;
        }
        ASSERT_TRUE(player()) << c.what;
        EXPECT_EQ(pf().hp, c.hp_after) << c.what;
        if (c.bounce != 0) {
            EXPECT_NEAR(pf().vsp, jumpsp * c.bounce + grav, 1e-9) << c.what;
            EXPECT_EQ(pf().thrown, 1) << c.what;
        } else {
            EXPECT_NEAR(pf().vsp, c.vsp + grav, 1e-9) << c.what;
        }
        if (c.hp_after < c.hp) {
            // The hit takes the fireballs and blinks the player for 60 frames.
            EXPECT_EQ(pf().shoot, 0) << c.what;
            world().destroy(snail);
            int blinking = 0;
            for (int n = 0; n < 100 && pf().damaged == 1; ++n, ++blinking) frame();
            EXPECT_EQ(blinking, 60) << c.what;
        } else {
            EXPECT_EQ(pf().shoot, 1) << c.what;
        }
    }
}

// --- the controls ----------------------------------------------------------------------------------

// While the goal holds the controls the player neither walks, jumps nor throws; the run key still
// raises the top speed.
TEST_F(PlayerTest, StopcontrolHoldsWalkingJumpingAndThrowing) {
    save(game::save_key::shoot, 1);
    boot(flat_room());
    frames(2);
    pf().stopcontrol = 1;
    frame({Key::right, Key::space, Key::z});
    EXPECT_EQ(pf().motionspd, 0);
    EXPECT_EQ(pf().vsp, 0);
    EXPECT_EQ(pf().grounded, 1);
    EXPECT_EQ(world().count(game::k::fireball), 0);
    EXPECT_NEAR(pf().walksp, pf().truesp * 1.3, 1e-9);
    pf().stopcontrol = 0;
    frame();
    frame({Key::right, Key::space});
    EXPECT_GT(pf().motionspd, 0);
    EXPECT_LT(pf().vsp, 0);
}

// The air jump turns the sideways speed to the held direction at once, and landing gives it back.
TEST_F(PlayerTest, TheAirJumpTurnsToTheHeldDirectionAndLandingGivesItBack) {
    boot(flat_room());
    frames(40, {Key::right});
    ASSERT_GT(pf().motionspd, 0);
    frame({Key::right, Key::space});
    frames(3, {Key::right});
    ASSERT_EQ(pf().grounded, 0);
    frame({Key::left, Key::space});
    EXPECT_EQ(pf().jumps_used, 0);
    EXPECT_DOUBLE_EQ(pf().motionspd, -pf().walksp);
    for (int n = 0; n < 200 && pf().grounded == 0; ++n) frame();
    ASSERT_EQ(pf().grounded, 1);
    EXPECT_EQ(pf().jumps_used, pf().jumps);
}

// What lies from 600 pixels left of the view over 3000 pixels runs; what lies beyond stands still.
TEST_F(PlayerTest, TheActivityWindowReachesFrom600LeftOfTheViewOver3000Pixels) {
    std::string text =
        "room wide\nsize 8000 768\nkey G ground sprite=wall_w1\nkey P player at=bottom\nmap 0 0\n";
    for (int r = 0; r < 8; ++r) text += std::string(125, '.') + "\n";
    text += std::string(60, '.') + "P" + std::string(64, '.') + "\n" + std::string(125, 'G') + "\nendmap\n";
    boot(text);
    frames(2);
    const double left = world().view().left - 600, right = left + 3000;
    ASSERT_GT(left, 0);
    struct Coin {
        double edge;  // where its box's right edge (or left edge) lies
        bool right_edge;
        bool active;
    };
    std::vector<std::pair<engine::EntityId, Coin>> coins;
    for (Coin c : {Coin{left - 1, true, false}, Coin{left + 1, true, true}, Coin{right - 1, false, true},
                   Coin{right + 1, false, false}}) {
        engine::Entity& coin = world().create(game::k::coinhd, 0, 300);
        engine::Rect b = world().box(coin);
        coin.x = c.right_edge ? c.edge - (b.right - coin.x) : c.edge - (b.left - coin.x);
        world().moved(coin);
        coins.emplace_back(coin.id, c);
    }
    frame();
    for (auto& [id, c] : coins) {
        EXPECT_EQ(world().get(id)->active(), c.active)
            << (c.right_edge ? "left bound " : "right bound ") << c.edge;
    }
}

// The chimney takes a player that comes down onto it, or stands, not one that rises past it.
TEST_F(PlayerTest, TheChimneyTakesAPlayerFallingOntoItNotOneRising) {
    for (double vsp : {0.0, 3.0, -1.0}) {
        boot(flat_room());
        frames(2);
        engine::Entity& p = *player();
        p.y = 400;
        world().moved(p);
        pf().vsp = vsp;
        engine::Entity& chimney = world().create(game::k::chimney, p.x, p.y + 110);
        chimney.sprite = world().sprite("chimney");
        world().moved(chimney);
        ASSERT_TRUE(world().box(chimney).overlaps(world().box(p)));
        frame();
        EXPECT_EQ(world().room().name, vsp >= 0 ? "hd_level6" : "test") << vsp;
    }
}

TEST_F(PlayerTest, HundredCoinsMakeALifeAtTheControllersNextStep) {
    boot(flat_room());
    frame();
    double lives = g().lives;
    g().coins = 103;
    frame();
    EXPECT_EQ(g().lives, lives + 1);
    EXPECT_EQ(g().coins, 0) << "coins beyond the hundredth are lost";
}

TEST_F(PlayerTest, BothWipesTakeTwentySevenFrames) {
    boot(flat_room());
    int frames_with_fadein = 0;
    for (int i = 0; i < 40; ++i) {
        frame();
        if (world().count(game::k::fadein) > 0) ++frames_with_fadein;
    }
    EXPECT_EQ(frames_with_fadein, 26) << "created in the first frame's step, gone after its 27th drawing";
    engine::Entity& out = world().create(game::k::fadeout, 0, 0);
    frames(27);
    EXPECT_DOUBLE_EQ(game::fields(out).rectend, 27 * 45);
    EXPECT_TRUE(out.alive()) << "the closing wipe stays until the room changes";
}

// Records the texts drawn.
struct TextCanvas : engine::NullCanvas {
    struct Text {
        double x, y;
        engine::Colour colour;
        std::string s;
    };
    std::vector<Text> drawn;
    void begin_frame(double, double, double, double) override { drawn.clear(); }
    void text(const engine::TextDraw& d, std::string_view s) override {
        drawn.push_back({d.x, d.y, d.colour, std::string(s)});
    }
};

TEST_F(PlayerTest, TheHudShowsLivesScoreAndCoinsWithShadowsWhileInGame) {
    save(game::save_key::lives, -1);
    TextCanvas texts;
    boot(
        "room test\nsize 4000 768\ncode level\nkey G ground sprite=wall_w1\nkey P player at=bottom\nmap 0 "
        "0\n" +
        std::string(9, '\n') + "...P\n" + std::string(60, 'G') + "\nendmap\n");
    world().set_canvas(&texts);
    g().score = 12500;
    g().coins = 7;
    frames(120, {Key::right});
    double vl = world().view().left, vt = world().view().top;
    ASSERT_GT(vl, 0) << "the view has followed the player to " << (player() ? player()->x : -1);
    std::vector<TextCanvas::Text> want = {
        {vl + 10, vt + 4, 0x404040, "lives:-1"},     {vl + 9, vt + 3, 0xFFFFFF, "lives:-1"},
        {vl + 500, vt + 4, 0x404040, "Score:12500"}, {vl + 499, vt + 3, 0xFFFFFF, "Score:12500"},
        {vl + 1000, vt + 4, 0x404040, "Coins:7"},    {vl + 999, vt + 3, 0xFFFFFF, "Coins:7"},
    };
    ASSERT_EQ(texts.drawn.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(texts.drawn[i].x, want[i].x) << i;
        EXPECT_DOUBLE_EQ(texts.drawn[i].y, want[i].y) << i;
        EXPECT_EQ(texts.drawn[i].colour, want[i].colour) << i;
        EXPECT_EQ(texts.drawn[i].s, want[i].s) << i;
    }
    world().set_canvas(&canvas);
}

TEST_F(PlayerTest, ADeathWipesAndRestartsTheRoomWithALifeLessAndAFreshSmallPlayer) {
    save(game::save_key::hp, 1);
    std::string pit =
        "room test\nsize 2560 768\nkey G ground sprite=wall_w1\nkey P player at=bottom\nmap 0 "
        "0\n...P\nGGGGG\nendmap\n";
    boot(pit);
    EXPECT_EQ(pf().hp, 1);
    for (int i = 0; i < 300 && player(); ++i) frame({Key::right});
    ASSERT_EQ(player(), nullptr);
    ASSERT_EQ(g().lives, 2) << "the lives fall only at the restart";
    int wipe_at = -1, restart_at = -1;
    for (int f = 1; f <= 200 && restart_at < 0; ++f) {
        frame();
        if (wipe_at < 0 && world().count(game::k::fadeout) > 0) wipe_at = f;
        if (player()) restart_at = f;
    }
    EXPECT_EQ(wipe_at, 60) << "the closing wipe starts 60 frames after the death";
    EXPECT_EQ(restart_at, 150) << "and the room restarts at frame 150";
    EXPECT_EQ(g().lives, 1);
    EXPECT_EQ(pf().hp, 0) << "the new player starts small";
    frame();
    EXPECT_EQ(world().count_all(game::k::fadein), 1) << "the restarted room opens with a wipe";
    EXPECT_EQ(game::fields(*world().get(g().control)).fadein, 0);
}

TEST_F(PlayerTest, OnScreenKeysAndThePadDriveThePlayerLikeTheKeyboard) {
    boot(flat_room());
    frames(3);
    double y0 = player()->y;
    // A finger on the jump button's region (window pixels) and another on the right arrow's.
    engine::RawInput touch;
    touch.pointers.push_back({1, 1100, 500});
    touch.pointers.push_back({2, 400, 480});
    world().set_raw_input(touch);
    world().step_frame();
    EXPECT_LT(player()->y, y0) << "the jump region acts as Space";
    EXPECT_GT(pf().motionspd, 0) << "the right-arrow region acts as the Right key";

    // The lowest connected pad: its direction pad walks, A jumps.
    boot(flat_room());
    frames(3);
    engine::RawInput pad;
    pad.pads[2].connected = true;
    pad.pads[2].held.set(static_cast<size_t>(engine::PadButton::dpad_left));
    pad.pads[3].connected = true;
    pad.pads[3].held.set(static_cast<size_t>(engine::PadButton::dpad_right));
    world().set_raw_input(pad);
    world().step_frame();
    EXPECT_LT(pf().motionspd, 0) << "slot 2 is the lowest connected pad";
    pad.pads[2].held.set(static_cast<size_t>(engine::PadButton::a));
    world().set_raw_input(pad);
    world().step_frame();
    EXPECT_LT(pf().vsp, 0) << "A jumps";
}

}  // namespace
