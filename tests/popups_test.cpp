// The pop-up enemies, the throwers and the projectiles on real frames: the plant's forms against a
// fireball and a touch, its cycle, the mole's throw, spot and removal, the throwers' windows,
// releases and deaths, the shots' lifetimes and contact rule, the bounce lockout, and the dynamite.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "arena.h"
#include "engine/world.h"
#include "game_fixture.h"

namespace {

using game::fields;
using testing_game::arena;
using testing_game::place;
namespace k = game::k;

// Entities created at this y stand on the arena's ground, so subtracting from it places a shot
// above the floor.
constexpr double kTop = testing_game::kArenaTop;

// Shared helpers for the suites below. Kinds can be looked up by name, so the parameter tables can
// hold plain strings that also serve as test names.
class PopupTest : public testing_game::GameFixture {
protected:
    engine::KindId kind(const std::string& name) { return world().kinds().find(name); }
    // Finds an entity by its present kind. One that has turned into another form no longer counts,
    // so null can mean either removed or changed.
    engine::Entity* first(const std::string& name) { return world().first(kind(name)); }
    // Whether the entity is still there (a removed one's memory is gone after its frame).
    bool alive(engine::EntityId id) { return world().exists(id); }
    // The position is written straight into the entity, so the world has to be told through moved
    // afterwards. The speeds stay as they were, and the entity flies on from the new place.
    void put(engine::Entity& e, double x, double y) {
        e.x = x;
        e.y = y;
        world().moved(e);
    }
    // The frames stepped until `done` holds, at most `limit`.
    template <class F>
    int frames_until(F done, int limit = 1000) {
        // The condition is tested before the first step, so a state that already holds gives 0. A
        // condition that stays false gives the limit, which makes an exact count fail instead of
        // looping for ever.
        int n = 0;
        while (!done() && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
};

// --- the plant -----------------------------------------------------------------------------------

struct PlantShotCase {
    const char* form;
    // The points gained by the hit, not the total. They are independent of dying: plant_appear
    // pays 300 and lives on.
    double score;
    bool dies;
};

class PlantShot : public PopupTest, public ::testing::WithParamInterface<PlantShotCase> {};

// The player stands 900 pixels away so that only the fireball can touch the plant. The fireball is
// created on top of the plant, and two frames are enough for the hit and its result.
TEST_P(PlantShot, AFireballIsAlwaysTakenAndKillsOnlyAnIdleOrBitingPlant) {
    const PlantShotCase& c = GetParam();
    boot(arena(place("player", 300) + place(c.form, 1200)));
    engine::Entity* plant = first(c.form);
    ASSERT_NE(plant, nullptr);
    frame();
    double score = g().score;
    world().create(k::fireball, plant->x, plant->y - 16);
    frames(2);
    EXPECT_EQ(world().count_all(k::fireball), 0);
    EXPECT_EQ(g().score, score + c.score);
    // A surviving plant must also still be in the same form, because the lookup goes by kind.
    // Three frames are too few for it to change by its own cycle.
    EXPECT_EQ(first(c.form) == nullptr, c.dies);
    ASSERT_EQ(world().count(k::npc_death), c.dies ? 1 : 0);
    if (c.dies) {
        EXPECT_EQ(world().first(k::npc_death)->sprite, world().sprite("spr_plant_dead"));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, PlantShot,
                         ::testing::Values(PlantShotCase{"plant_idle", 300, true},
                                           PlantShotCase{"plant_attack", 300, true},
                                           PlantShotCase{"plant_hide", 0, false},
                                           PlantShotCase{"plant_appear", 300, false}),
                         [](const auto& p) { return std::string(p.param.form); });

// The first plant shares the player's x and the second stands 400 pixels away as a control. The
// touch turns the first into plant_attack within one frame; the two frames after that either cost
// the player one hp or, when invincible, kill the plant for 200 points.
TEST_F(PopupTest, ATouchMakesThePlantBiteAndAnInvinciblePlayerKillsThatPlantOnly) {
    for (bool invincible : {false, true}) {
        SCOPED_TRACE(invincible ? "invincible" : "plain");
        boot(arena(place("player", 1200) + place("plant_idle", 1200) + place("plant_idle", 1600)));
        pf().hp = 3;
        pf().invincible = invincible;
        engine::Entity* bitten = nullptr;
        // Keeps the first plant visited, which has to be the one placed on the player. The pointer
        // stays usable after the bite because the entity changes its kind in place.
        world().for_each(k::plant_idle, [&](engine::Entity& e) {
            if (!bitten) bitten = &e;
        });
        double score = g().score;
        frame();
        ASSERT_EQ(bitten->kind, k::plant_attack);
        frames(2);
        EXPECT_EQ(world().count(k::plant_idle), 1);
        EXPECT_EQ(world().count(k::plant_attack), invincible ? 0 : 1);
        EXPECT_EQ(world().count(k::npc_death), invincible ? 1 : 0);
        EXPECT_EQ(g().score, score + (invincible ? 200 : 0));
        EXPECT_EQ(pf().hp, invincible ? 3 : 2);
    }
}

// One entity goes through the whole cycle by changing its kind, so a single pointer follows it.
// Each count starts where the previous one ended, which makes the order of these lines part of the
// test.
TEST_F(PopupTest, ThePlantIdles180FramesHidesRestsHidden120FramesAndComesUpAgain) {
    boot(arena(place("player", 300) + place("plant_idle", 1200)));
    engine::Entity* plant = first("plant_idle");
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(frames_until([&] { return plant->kind == k::plant_hide; }), 180);
    // Eight pictures at 0.2 a frame take 8 / 0.2 = 40 frames. The first is spent in the frame that
    // changed the kind, so 39 are left to count. The plant then freezes on its last picture, index
    // 7, and the 120 hidden frames run from there.
    EXPECT_EQ(frames_until([&] { return plant->image_speed == 0; }), 39);  // eight frames at 0.2
    EXPECT_EQ(plant->image_index, 7);
    EXPECT_EQ(frames_until([&] { return plant->kind == k::plant_appear; }), 120);
    EXPECT_EQ(frames_until([&] { return plant->kind == k::plant_idle; }), 39);
    EXPECT_EQ(frames_until([&] { return plant->kind == k::plant_hide; }), 180);
}

// --- the mole ------------------------------------------------------------------------------------

TEST_F(PopupTest, TheMoleThrowsOneRockAtFrameFiveOfItsAttackFacingThePlayer) {
    boot(arena(place("player", 300) + place("mole_idle", 1200)));
    engine::Entity* mole = first("mole_idle");
    ASSERT_NE(mole, nullptr);
    // Six frames at 0.2; the form made in a frame's animation starts counting in the next.
    EXPECT_EQ(frames_until([&] { return mole->kind == k::mole_attack; }), 30);
    // Picture 5 is reached after 5 / 0.2 = 25 frames, and the rock is seen one frame later, in the
    // 26th.
    EXPECT_EQ(frames_until([&] { return world().count_all(k::rock) > 0; }), 26);
    engine::Entity* rock = world().first(k::rock);
    // The starting point is compared, not x and y, since the rock may already have moved. The
    // player is to the left, hence the offset of minus 10 and the mirrored scale of -1.
    EXPECT_EQ(rock->xstart, mole->x - 10);
    EXPECT_EQ(rock->ystart, mole->y - 95);
    EXPECT_EQ(rock->xscale, -1);
    EXPECT_EQ(mole->xscale, -1);
    // The attack lasts 40 frames in all. 26 have passed when the rock appears, so 14 remain before
    // the mole digs.
    EXPECT_EQ(frames_until([&] { return mole->kind == k::mole_dig; }), 40 - 26);
    EXPECT_EQ(world().count_all(k::rock), 1);
}

// The spot is chosen during create, so no frame is stepped. Reseeding before each of the two
// creations makes them draw the same number; the result is a whole x within 400 pixels either side
// of the requested 1200.
TEST_F(PopupTest, TheMolesSpotComesFromTheSeededGenerator) {
    boot(arena(place("player", 300)));
    std::set<double> spots;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        world().random().reseed(seed);
        double x = world().create(k::mole_appear, 1200, kTop).x;
        world().random().reseed(seed);
        EXPECT_EQ(world().create(k::mole_appear, 1200, kTop).x, x) << "the same seed, the same spot";
        EXPECT_GE(x, 800);
        EXPECT_LE(x, 1600);
        EXPECT_EQ(x, std::round(x));
        spots.insert(x);
    }
    // Guards against a generator that ignores its seed: ten seeds have to give at least six
    // different spots.
    EXPECT_GT(spots.size(), 5u);
}

TEST_F(PopupTest, AMoleComingUpWithNoGround160PixelsToItsLeftIsGoneForGood) {
    for (bool ground : {true, false}) {
        SCOPED_TRACE(ground ? "ground" : "no ground");
        // Without: the ground starts at x = 1728, more than 160 pixels right of every spot it can take.
        std::vector<std::string> rows(9, "");
        // Cells are 64 pixels wide, so 27 empty cells put the first ground at 27 * 64 = 1728. The
        // rightmost spot, 1600, looks for ground at 1440, still over the gap. The player at 1900
        // has ground in both cases.
        std::string floor = ground ? std::string(40, 'G') : std::string(27, '.') + std::string(13, 'G');
        rows.insert(rows.end(), 3, floor);
        boot(arena(place("player", 1900) + place("mole_dig", 1200), rows));
        frames_until([&] { return world().count_all(k::mole_dig) == 0; });
        frames(3);
        EXPECT_EQ(world().count_all(k::mole_appear), ground ? 1 : 0);
        // The mole is removed without a death body, so a count of zero here tells removal apart
        // from being killed.
        EXPECT_EQ(world().count_all(k::npc_death), 0);
    }
}

// --- the throwers --------------------------------------------------------------------------------

struct ThrowCase {
    const char* kind;
    const char* projectile;
    // The first throw begins between earliest and latest frames after creation. The interval runs
    // from the start of one throw to the start of the next, not from its end.
    int earliest, latest, interval;
    int release, end;  // frames into the throw
    // How far the projectile starts from the thrower's own position: ahead is towards the player,
    // up is above.
    double ahead, up;
};

class Thrower : public PopupTest, public ::testing::WithParamInterface<ThrowCase> {};

// The thrower keeps its kind while throwing, so its sprite tells the phases apart. The player gets
// 100 hp to outlast the hits of all six seeds.
TEST_P(Thrower, FirstThrowsWithinItsWindowThenEveryIntervalReleasingOnItsFrame) {
    const ThrowCase& c = GetParam();
    boot(arena(place("player", 300)));
    pf().hp = 100;
    std::set<int> firsts;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        world().random().reseed(seed);
        engine::Entity& t = world().create(kind(c.kind), 1200, kTop);
        engine::SpriteId throwing = fields(t).spr_throw, idle = fields(t).spr_idle;
        int first = frames_until([&] { return t.sprite == throwing; });
        // A window that opens at 0 still needs one stepped frame before the throwing sprite can be
        // seen, so the lowest possible count is 1.
        EXPECT_GE(first, std::max(c.earliest, 1));
        EXPECT_LE(first, c.latest);
        firsts.insert(first);
        for (int turn = 0; turn < 2; ++turn) {
            // An earlier shot may still be in the air, since dynamite can last 300 frames and the
            // miner throws every 200. The release is therefore seen as a rise over this count.
            int before = world().count_all(kind(c.projectile));
            EXPECT_EQ(frames_until([&] { return world().count_all(kind(c.projectile)) > before; }),
                      c.release);
            engine::Entity* shot = nullptr;
            world().for_each(kind(c.projectile), [&](engine::Entity& s) { shot = &s; });
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(shot->xstart, t.x - c.ahead);  // facing the player on its left
            EXPECT_EQ(shot->ystart, t.y - c.up);
            EXPECT_EQ(shot->xscale, -1);
            EXPECT_EQ(frames_until([&] { return t.sprite == idle; }), c.end - c.release);
            // The three counts of a turn add up to the interval. For the snowman they are 40 to
            // the release, 5 to the idle sprite and 105 to the next throw, 150 together.
            EXPECT_EQ(frames_until([&] { return t.sprite == throwing; }), c.interval - c.end);
        }
        world().destroy(t);
        // The longest leftover is dynamite with its explosion, 300 + 32 = 332 frames, so 400 leave
        // the arena empty for the next seed.
        frames(400);  // what it threw is gone
    }
    EXPECT_GT(firsts.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Thrower,
                         ::testing::Values(ThrowCase{"snowman", "snowball", 0, 300, 150, 40, 45, 90, 120},
                                           ThrowCase{"miner", "dinamite", 100, 300, 200, 15, 25, 36, 67}),
                         [](const auto& p) { return std::string(p.param.kind); });

struct DyingCase {
    const char* kind;
    const char* dying;
};

class ThrowerDeath : public PopupTest, public ::testing::WithParamInterface<DyingCase> {};

// Two throwers of one kind stand 800 pixels apart and only the first is shot. The second must keep
// its kind, its 5 hp and its throwing, which shows that dying belongs to the entity and not to the
// kind.
TEST_P(ThrowerDeath, OneShotThrowerPlaysItsDyingFormOnceAndTheOtherThrowsOn) {
    const DyingCase& c = GetParam();
    boot(arena(place("player", 300) + place(c.kind, 1000) + place(c.kind, 1800)));
    pf().hp = 100;
    std::vector<engine::Entity*> throwers;
    world().for_each(kind(c.kind), [&](engine::Entity& e) { throwers.push_back(&e); });
    ASSERT_EQ(throwers.size(), 2u);
    engine::Entity* other = throwers[1];
    world().create(k::fireball, throwers[0]->x, throwers[0]->y - 60);
    frames(2);
    ASSERT_EQ(throwers[0]->kind, kind(c.dying));
    EXPECT_EQ(world().count_all(k::npc_death), 0);
    // Eight frames at 0.2, the first in the frame it began.
    EXPECT_EQ(frames_until([&] { return world().count_all(kind(c.dying)) == 0; }), 40 - 1);
    EXPECT_EQ(other->kind, kind(c.kind));
    EXPECT_EQ(fields(*other).hp, 5);
    engine::SpriteId throwing = fields(*other).spr_throw;
    // Both kinds begin their first throw within 300 frames, so reaching the limit of 400 means the
    // survivor has stopped throwing.
    EXPECT_LT(frames_until([&] { return other->sprite == throwing; }, 400), 400);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ThrowerDeath,
                         ::testing::Values(DyingCase{"snowman", "snowman_death"},
                                           DyingCase{"miner", "miner_death"}),
                         [](const auto& p) { return std::string(p.param.kind); });

// --- the projectiles -----------------------------------------------------------------------------

struct ShotCase {
    const char* kind;
    int lifetime;
    // Frames the shot remains once it no longer touches the player.
    int after_touch;
};

class Shot : public PopupTest, public ::testing::WithParamInterface<ShotCase> {};

// A touch replaces the lifetime in both directions. A rock held for 120 frames outlives its usual
// 90, while an alien_fireball let go after 120 is gone at 130, well before its usual 200.
TEST_P(Shot, LivesItsLifetimeOrLingersAFewFramesAfterTheLastTouch) {
    const ShotCase& c = GetParam();
    boot(arena(place("player", 300)));
    pf().hp = 100;
    // Flying past the player, high over the ground.
    engine::Entity& far = world().create(kind(c.kind), 600, 200);
    far.hspeed = 4;
    far.vspeed = 0;
    engine::EntityId far_id = far.id;
    EXPECT_EQ(frames_until([&] { return !alive(far_id); }), c.lifetime);

    // Held on the player for a while, then taken away.
    engine::Entity& near = world().create(kind(c.kind), 300, kTop - 40);
    near.hspeed = near.vspeed = 0;
    engine::EntityId near_id = near.id;
    for (int i = 0; i < 120; ++i) {
        // The shot is put back on the player before every frame, so the contact is renewed each
        // time and the countdown cannot run out during the loop.
        put(near, player()->x, player()->y - 40);
        frame();
        ASSERT_TRUE(alive(near_id));
    }
    put(near, 1500, 200);
    EXPECT_EQ(frames_until([&] { return !alive(near_id); }), c.after_touch);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Shot,
                         ::testing::Values(ShotCase{"alien_fireball", 200, 10}, ShotCase{"snowball", 90, 5},
                                           ShotCase{"rock", 90, 5}),
                         [](const auto& p) { return std::string(p.param.kind); });

TEST_F(PopupTest, AlienbeigeFiresAnAlienFireballThatBouncesAndThenCannotFor5Frames) {
    boot(arena(place("player", 300) + place("alienbeige", 1200)));
    // The limit is one more than the allowed 300, so a shot that is not fired gives 301 and fails.
    EXPECT_LE(frames_until([&] { return world().count_all(k::alien_fireball) > 0; }, 301), 300);

    // A wall of ground in cell 20 (x 1280 to 1344) from the top down.
    std::vector<std::string> rows(9, std::string(20, '.') + "G");
    rows.insert(rows.end(), 3, std::string(40, 'G'));
    boot(arena(place("player", 300), rows));
    // Five pixels left of the wall at 8 pixels a frame, the shot enters it in the first frame,
    // reaching 1283, and turns back.
    engine::Entity& shot = world().create(k::alien_fireball, 1275, 300);
    shot.hspeed = 8;
    shot.vspeed = 0;
    frame();
    EXPECT_EQ(shot.hspeed, -8);
    for (int i = 0; i < 4; ++i) {
        // The shot keeps moving 8 pixels left, so it is returned to the wall before each frame.
        // Four frames pass without a turn; the fifth after the bounce turns it again.
        put(shot, 1290, 300);  // deep in the wall
        frame();
        EXPECT_EQ(shot.hspeed, -8) << "locked, frame " << i;
    }
    put(shot, 1290, 300);
    frame();
    EXPECT_EQ(shot.hspeed, 8);

    // Onto the floor from above: the rise and fall turn.
    engine::Entity& drop = world().create(k::alien_fireball, 600, kTop - 16);
    drop.hspeed = 0;
    drop.vspeed = 8;
    frame();
    EXPECT_EQ(drop.vspeed, -8);
}

// Both sticks are created from the same seed and compared before any frame moves them, so gravity
// and collisions play no part in the speed check.
TEST_F(PopupTest, DynamiteTakesASeededSpeedAndExplodesAtAWallOrAtTheEndOfItsLife) {
    boot(arena(place("player", 300)));
    pf().hp = 100;
    std::set<double> speeds;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        world().random().reseed(seed);
        engine::Entity& a = world().create(k::dinamite, 1200, 300);
        world().random().reseed(seed);
        engine::Entity& b = world().create(k::dinamite, 1200, 300);
        // The speed is worked out from its two components, which leaves a tiny rounding error.
        // Rounding to a millionth removes it, so that the whole numbers from 10 to 14 can be
        // compared exactly.
        double speed = std::round(a.speed() * 1e6) / 1e6;
        EXPECT_EQ(speed, std::round(b.speed() * 1e6) / 1e6);
        EXPECT_EQ(speed, std::round(speed));
        EXPECT_GE(speed, 10);
        EXPECT_LE(speed, 14);
        speeds.insert(speed);
        // Aimed at the point 500 pixels above the player: up and to the left.
        EXPECT_LT(a.hspeed, 0);
        EXPECT_LT(a.vspeed, 0);
        world().destroy(a);
        world().destroy(b);
    }
    EXPECT_GE(speeds.size(), 3u);

    // Thrown at the ground it goes off where it lands, and the explosion stays put.
    engine::Entity& down = world().create(k::dinamite, 1200, kTop - 20);
    down.hspeed = 0;
    down.vspeed = 10;
    engine::EntityId down_id = down.id;
    // Falling 10 pixels a frame from 20 above the ground, it lands within two frames. The dynamite
    // itself becomes the explosion, so the same pointer and id remain valid.
    frames(2);
    ASSERT_EQ(down.kind, k::explosion);
    double x = down.x, y = down.y;
    frames(5);
    EXPECT_EQ(down.x, x);
    EXPECT_EQ(down.y, y);
    EXPECT_EQ(frames_until([&] { return !alive(down_id); }), 32 - 7);  // eight frames at 0.25, 7 of them seen

    // In the air it goes off at the end of its 300 frames.
    engine::Entity& up = world().create(k::dinamite, 1200, 200);
    // Without speed or gravity it hovers clear of the ground, so only the end of its life can set
    // it off.
    up.hspeed = up.vspeed = up.gravity = 0;
    EXPECT_EQ(frames_until([&] { return up.kind == k::explosion; }), 300);
}

TEST_F(PopupTest, TheExplosionHurtsThePlayerWhileItShowsAndCannotBeStomped) {
    boot(arena(place("player", 300)));
    pf().hp = 3;
    // The explosion is kept out of the npc family, which is what the test's claim about stomping
    // rests on.
    EXPECT_FALSE(world().kinds().is_a(k::explosion, k::npc));
    engine::EntityId boom = world().create(k::explosion, player()->x, player()->y - 20).id;
    frame();
    EXPECT_EQ(pf().hp, 2);
    EXPECT_TRUE(pf().damaged);
    EXPECT_TRUE(alive(boom));
    // With the frame above this makes 41, more than the 32 that the explosion's animation takes.
    frames(40);
    EXPECT_FALSE(alive(boom));
}

}  // namespace
