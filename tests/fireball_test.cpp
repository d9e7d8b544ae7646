// The fireball and the pet on real frames: the fireball's flight, bounces, hits and removal; the
// pet's following, jumping along, attacks and its return from a pit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/world.h"
#include "game_fixture.h"

namespace {

using engine::Key;
using game::fields;
namespace k = game::k;

constexpr double kTop = 576;  // the top of the ground row in the test rooms

// Rows drawn from the top over ground rows 9 and 10; the player stands at cell 3 of row 8 unless
// `row8` says otherwise. `keys` adds key lines.
std::string room(const std::string& row8 = "...P", const std::string& keys = "",
                 const std::vector<std::string>& upper = {}) {
    std::string text = "room fireball\nsize 2560 768\nkey G ground sprite=wall_w1\nkey P player at=bottom\n" +
                       keys + "map 0 0\n";
    for (int r = 0; r < 8; ++r) {
        std::string row = r < static_cast<int>(upper.size()) ? upper[static_cast<size_t>(r)] : "";
        text += row + std::string(40 - row.size(), '.') + "\n";
    }
    text += row8 + std::string(40 - row8.size(), '.') + "\n";
    return text + std::string(40, 'G') + "\n" + std::string(40, 'G') + "\nendmap\n";
}

class FireballTest : public testing_game::GameFixture {
protected:
    void boot_shooter(const std::string& text) {
        save(game::save_key::shoot, 1);
        boot(text);
        ASSERT_NE(player(), nullptr);
    }
    engine::Entity* ball() { return world().first(k::fireball); }
    // Throws one; the fireball's timer 0 has turned it by the end of the next frame.
    void throw_ball() { frame({Key::z}); }
};

TEST_F(FireballTest, FliesWithoutGravityBouncesUpOffTheFloorAndIsGoneAfter100Frames) {
    boot_shooter(room());
    double px = player()->x, py = player()->y;
    throw_ball();
    ASSERT_NE(ball(), nullptr);
    // Made at (x + 8, y - 62) in the player's step, it has flown one frame by the end of it.
    EXPECT_DOUBLE_EQ(ball()->x, px + 8 + 8);
    EXPECT_DOUBLE_EQ(ball()->y, py - 62 + 6);
    EXPECT_DOUBLE_EQ(ball()->hspeed, 8);
    EXPECT_DOUBLE_EQ(ball()->vspeed, 6);
    EXPECT_DOUBLE_EQ(ball()->gravity, 0);

    // Falling at 6 a frame it meets the floor, more than 32 pixels below its middle: the fall turns
    // into a rise at the same speed and the sideways flight goes on.
    double last_y = ball()->y;
    int frames_flown = 1;
    while (ball()->vspeed > 0 && frames_flown < 30) {
        last_y = ball()->y;
        frame();
        ++frames_flown;
    }
    ASSERT_LT(frames_flown, 30);
    EXPECT_DOUBLE_EQ(ball()->vspeed, -6);
    EXPECT_DOUBLE_EQ(ball()->hspeed, 8);
    EXPECT_GT(ball()->y, last_y);
    EXPECT_EQ(ball()->xscale, 1);

    // It keeps rising with nothing above until its time is up, and leaves a hit effect behind.
    while (ball() && frames_flown < 100) {
        EXPECT_DOUBLE_EQ(ball()->vspeed, -6);
        frame();
        ++frames_flown;
    }
    ASSERT_NE(ball(), nullptr) << "gone too early, after " << frames_flown;
    double bx = ball()->x, by = ball()->y;
    frame();
    EXPECT_EQ(ball(), nullptr);
    engine::Entity* hit = world().first(k::hit);
    ASSERT_NE(hit, nullptr);
    EXPECT_DOUBLE_EQ(hit->x, bx);  // its timer runs before the frame's motion
    EXPECT_DOUBLE_EQ(hit->y, by);
}

TEST_F(FireballTest, AWallBesideItTurnsItsFlightOncePerFiveFrames) {
    // A wall from row 2 down at cell 8 (x 512); the fireball arrives level with the tile of row 5.
    std::vector<std::string> upper(8, "");
    for (int r = 2; r < 8; ++r) upper[static_cast<size_t>(r)] = "........G";
    boot_shooter(room("...P....G", "", upper));
    engine::Entity& fb = world().create(k::fireball, 400, 270);
    fb.hspeed = 8;
    engine::EntityId id = fb.id;
    int turned_at = -1;
    for (int n = 1; n <= 20 && turned_at < 0; ++n) {
        frame();
        ASSERT_TRUE(world().exists(id));
        if (fb.hspeed < 0) turned_at = n;
    }
    EXPECT_EQ(turned_at, 13);
    EXPECT_DOUBLE_EQ(fb.hspeed, -8);
    EXPECT_DOUBLE_EQ(fb.vspeed, 6);  // only one of the two speeds flips
    EXPECT_EQ(fields(fb).bounce, 1);
    EXPECT_EQ(fb.xscale, 1);  // it faced the way it was thrown and does not turn round
    frames(4);
    EXPECT_EQ(fields(fb).bounce, 1);
    frame();
    EXPECT_EQ(fields(fb).bounce, 0);
}

// The wall is a column of stacked tiles: whichever tiles the fireball touches at a seam, it turns its
// flight at the wall in the frame it meets it, at every height.
TEST_F(FireballTest, AWallTurnsItsFlightAtEveryHeightWhateverTheSeams) {
    std::vector<std::string> upper(8, "");
    for (int r = 2; r < 8; ++r) upper[static_cast<size_t>(r)] = "........G";
    boot_shooter(room("...P....G", "", upper));
    constexpr double kWallLeft = 512;
    for (double y0 = 200; y0 < 264; ++y0) {
        engine::Entity& fb = world().create(k::fireball, 400, y0);
        fb.hspeed = 8;
        engine::EntityId id = fb.id;
        for (int n = 0; n < 30 && fb.hspeed > 0 && fb.vspeed > 0; ++n) frame();
        ASSERT_TRUE(world().exists(id)) << y0;
        EXPECT_DOUBLE_EQ(fb.hspeed, -8) << "from height " << y0;
        EXPECT_DOUBLE_EQ(fb.vspeed, 6) << "from height " << y0;
        EXPECT_LE(world().box(fb).right - kWallLeft, 8) << "from height " << y0;
        world().destroy(fb);
        frame();
    }
}

// One wall piece, its middle at 232: a piece within 32 pixels of the fireball's height turns its
// flight, one further above or below turns its rise or fall.
TEST_F(FireballTest, ThePieceItTouchesTurnsItsFlightWithin32PixelsAndItsRiseOrFallBeyond) {
    boot_shooter(room());
    engine::Entity& piece = world().create(k::ground, 1000, 200);
    world().moved(piece);
    ASSERT_DOUBLE_EQ((world().box(piece).top + world().box(piece).bottom) / 2, 232);
    struct Case {
        double dy;
        bool flight_turns;
    };
    for (Case c : {Case{-33, false}, Case{-32, true}, Case{0, true}, Case{32, true}, Case{33, false}}) {
        engine::Entity& fb = world().create(k::fireball, 985, 232 + c.dy);
        fb.hspeed = 8;
        fb.vspeed = 3;
        fb.y -= 3;  // it reaches the height in the frame's motion
        world().moved(fb);
        frame();
        EXPECT_EQ(fb.hspeed, c.flight_turns ? -8 : 8) << c.dy;
        EXPECT_EQ(fb.vspeed, c.flight_turns ? 3 : -3) << c.dy;
        world().destroy(fb);
        frame();
    }
}

TEST_F(FireballTest, OnlyOneAtATimeAndTheNextOnceTheFirstIsGone) {
    boot_shooter(room());
    throw_ball();
    engine::EntityId first = ball()->id;
    frame();
    throw_ball();
    EXPECT_EQ(world().count(k::fireball), 1);
    EXPECT_EQ(ball()->id, first);
    // The first burns an enemy in its way and is gone by the end of that frame; the next throw in
    // the frame after works.
    world().create(k::snail, ball()->x + 60, kTop);
    while (ball() && ball()->id == first) frame();
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(world().count(k::fireball), 0);
    throw_ball();
    EXPECT_EQ(world().count(k::fireball), 1);
}

TEST_F(FireballTest, WithoutThePowerThePlayerThrowsNothing) {
    boot(room());
    throw_ball();
    EXPECT_EQ(world().count(k::fireball), 0);
}

struct HitCase {
    const char* kind;
    double hp;
    int fireballs_to_kill;
};

class FireballHit : public FireballTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(FireballHit, EveryHitScores300AndTakesFiveHitPoints) {
    const HitCase& c = GetParam();
    boot_shooter(room("...P", "key E " + std::string(c.kind) + " at=bottom\n", {}));
    auto kind = world().kinds().find(c.kind);
    // The enemy stands to the left of a fireball flying at it from the right.
    engine::Entity& e = world().create(kind, 900, kTop);
    ASSERT_EQ(fields(e).hp, c.hp);
    for (int shot = 1; shot <= c.fireballs_to_kill; ++shot) {
        engine::Entity* enemy = world().first(kind);
        ASSERT_NE(enemy, nullptr) << "dead before shot " << shot;
        double before = g().score;
        engine::Entity& fb = world().create(k::fireball, enemy->x + 40, enemy->y - 24);
        fb.hspeed = -8;
        engine::EntityId id = fb.id;
        frame();
        EXPECT_FALSE(world().exists(id));
        EXPECT_DOUBLE_EQ(g().score, before + 300);
        EXPECT_NE(world().first(k::hit), nullptr);
        frame();  // the enemy's step after the hit: still standing unless its points are gone
        if (shot < c.fireballs_to_kill) {
            ASSERT_NE(world().first(kind), nullptr);
            EXPECT_EQ(fields(*world().first(kind)).hp, c.hp - 5 * shot);
            EXPECT_EQ(fields(*world().first(kind)).gotodir, 1);  // turned toward the fireball
        }
    }
    EXPECT_EQ(world().first(kind), nullptr);
    EXPECT_NE(world().first(k::npc_death), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Enemies, FireballHit,
                         ::testing::Values(HitCase{"snail", 3, 1}, HitCase{"boar", 5, 1},
                                           HitCase{"alienrosa", 10, 2}),
                         [](const auto& p) { return std::string(p.param.kind); });

// The burning laser hurts the player as an enemy does, but it is no enemy to burn: fireballs on it
// score nothing, however many.
TEST_F(FireballTest, ALaserTakesNoFireballScore) {
    boot_shooter(room());
    engine::Entity& laser = world().create(k::laser_crash, 900, kTop - 64);
    engine::EntityId id = laser.id;
    for (int shot = 0; shot < 3; ++shot) {
        engine::Entity& fb = world().create(k::fireball, 960, kTop - 40);
        fb.hspeed = -8;
        engine::EntityId ball_id = fb.id;
        bool met = false;
        for (int n = 0; n < 12 && world().exists(ball_id); ++n) {
            frame();
            met = met || (world().exists(ball_id) && world().meets(fb, 0, 0, k::laser_crash));
        }
        EXPECT_TRUE(met) << "the fireball flew through the laser";
        if (world().exists(ball_id)) world().destroy(fb);
        frame();
    }
    EXPECT_EQ(g().score, 0);
    EXPECT_TRUE(world().exists(id));
}

// --- the pet -------------------------------------------------------------------------------------

class PetTest : public testing_game::GameFixture {
protected:
    engine::Entity& add_pet(double x, double y = kTop) { return world().create(k::pet, x, y); }
};

TEST_F(PetTest, IsCreatedStandingWithItsSpritesAndSmallScale) {
    boot(room());
    engine::Entity& p = add_pet(600);
    const game::Fields& f = fields(p);
    EXPECT_EQ(f.grounded, 1);
    EXPECT_EQ(p.sprite, world().sprite("pet_idle"));
    EXPECT_EQ(f.spriteattack, world().sprite("pet_attack"));
    EXPECT_DOUBLE_EQ(p.xscale, 0.6);
    EXPECT_DOUBLE_EQ(p.yscale, 0.6);
    EXPECT_EQ(f.jumps_used, 2);
    EXPECT_EQ(fields(add_pet(600, 300)).grounded, 0);
    EXPECT_EQ(world().sprites().get(world().sprite("pet_attack")).frame_count() >= 7, true);
}

// A pet beside the burning laser does not attack it: it is no enemy, and could hold the pet for ever.
TEST_F(PetTest, ALaserDoesNotHoldThePet) {
    boot(room());
    world().create(k::laser_crash, 600, kTop - 64);
    engine::Entity& p = add_pet(632);
    int attacking = 0;
    for (int n = 0; n < 60; ++n) {
        frame();
        attacking += fields(p).a == 1 ? 1 : 0;
    }
    EXPECT_EQ(attacking, 0);
}

struct FollowCase {
    double offset;     // pet x minus player x
    double start_dir;  // its `gotodir` before the frame
    double gotodir;    // after one frame
    int direction;     // sign of its motion a few frames on: 0 still, 2 not checked
};

class PetFollow : public PetTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(PetFollow, SetsOffBeyond120BehindOr20AheadAndStopsBesideThePlayer) {
    const FollowCase& c = GetParam();
    boot(room("..........P"));
    double px = player()->x;
    engine::Entity& p = add_pet(px + c.offset);
    fields(p).gotodir = c.start_dir;
    frame();
    EXPECT_EQ(fields(p).gotodir, c.gotodir);
    if (c.direction == 2) return;
    frames(3);
    double x0 = p.x;
    frame();
    double moved = p.x - x0;
    EXPECT_EQ((moved > 0) - (moved < 0), c.direction) << moved;
}

INSTANTIATE_TEST_SUITE_P(Offsets, PetFollow,
                         ::testing::Values(FollowCase{-130, -1, 1, 1},  // far behind: catches up
                                           FollowCase{-121, -1, 1, 2},
                                           FollowCase{-119, -1, -1, 2},  // between: keeps its way
                                           FollowCase{-100, -1, -1, -1}, FollowCase{-119, 1, 1, 2},
                                           FollowCase{21, 1, -1, 2},  // ahead: comes back
                                           FollowCase{19, 1, 1, 2}, FollowCase{60, 1, -1, -1},
                                           FollowCase{0, -1, -1, 0}));  // beside: stays

TEST_F(PetTest, CatchesUpAndComesToRestNearThePlayer) {
    boot(room("..........P"));
    engine::Entity& p = add_pet(player()->x - 400);
    frames(200);
    EXPECT_LT(world().box_distance(p, *player()), 10 + 4 + 0.7);
    double x = p.x;
    frames(10);
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_EQ(fields(p).hsp, 0);
}

TEST_F(PetTest, JumpsAlongAndSpendsBothAirJumpsOnConsecutiveFrames) {
    boot(room("..........P"));
    engine::Entity& p = add_pet(player()->x - 60);
    frames(2);
    ASSERT_EQ(fields(p).grounded, 1);
    std::vector<double> used, vsp;
    for (int n = 0; n < 4; ++n) {
        frame({Key::space});
        used.push_back(fields(p).jumps_used);
        vsp.push_back(fields(p).vsp);
    }
    EXPECT_EQ(used, (std::vector<double>{2, 1, 0, 0}));
    EXPECT_NEAR(vsp[0], -10 + 0.3, 1e-9);
    EXPECT_NEAR(vsp[1], -10 / 1.2 + 0.3, 1e-9);
    EXPECT_NEAR(vsp[2], -10 / 1.2 + 0.3, 1e-9);
    EXPECT_NEAR(vsp[3], -10 / 1.2 + 0.6, 1e-9);
}

TEST_F(PetTest, KillsAnEnemyItTouchesAndStandsStillUntilItsAttackReachesFrame6) {
    boot(room("..........P", "key E snail at=bottom\n"));
    engine::Entity& snail = world().create(k::snail, 1200, kTop);
    engine::Entity& p = add_pet(1200);
    // Walking, it shows its run; the attack carries on from where that animation stood.
    p.sprite = world().sprite("pet_jump");
    p.image_index = 1.5;
    frame();
    EXPECT_EQ(fields(snail).death, 1);
    EXPECT_EQ(fields(p).a, 1);
    EXPECT_EQ(p.sprite, world().sprite("pet_attack"));
    EXPECT_DOUBLE_EQ(p.image_speed, 0.25);
    EXPECT_DOUBLE_EQ(p.image_index, 1.75);
    frame();
    EXPECT_EQ(world().count(k::snail), 0);
    EXPECT_EQ(world().count(k::npc_death), 1);

    // Lifted into the air it hangs there while the attack plays.
    p.y = 300;
    world().moved(p);
    double x = p.x;
    int frames_attacking = 0;
    while (fields(p).a == 1 && frames_attacking < 40) {
        EXPECT_DOUBLE_EQ(p.x, x);
        EXPECT_DOUBLE_EQ(p.y, 300);
        frame();
        ++frames_attacking;
    }
    EXPECT_EQ(fields(p).a, 0);
    EXPECT_LT(frames_attacking, 30);
    EXPECT_EQ(p.sprite, world().sprite("pet_idle"));
    frame();
    EXPECT_NE(p.y, 300);  // following again
}

TEST_F(PetTest, APetStuckBehindAWallTooHighToHopRejoinsThePlayerAfter300FramesOfFalling) {
    std::vector<std::string> upper(8, "..........G");
    boot(room("..........G.........P", "", upper));
    engine::Entity& p = add_pet(6 * 64 + 32);
    int falling_at_wall = 0, n = 0;
    for (; n < 3000 && p.x < 11 * 64; ++n) {
        frame();
        const game::Fields& f = fields(p);
        if (f.grounded == 0 && f.vsp > 0 && world().meets(p, 8, 0, k::solid)) ++falling_at_wall;
    }
    ASSERT_LT(n, 3000);
    EXPECT_NEAR(p.x, player()->x, 4);  // moved there in its step, then walked on in the same one
    EXPECT_EQ(fields(p).contpatience, 0);
    EXPECT_GE(falling_at_wall, 299);
}

TEST_F(PetTest, APetInAPitIsBackAtThePlayerAtOnce) {
    // Below the ground rows it falls out of the room, and is never seen below it.
    boot(room("..........P"));
    engine::Entity& p = add_pet(1600, 760);
    int n = 0;
    for (; n < 30 && p.x != player()->x; ++n) {
        frame();
        EXPECT_LE(p.y, world().room_height());
    }
    EXPECT_LT(n, 30);
    EXPECT_DOUBLE_EQ(p.y, player()->y);
    EXPECT_EQ(fields(p).death, 0);
}

}  // namespace
