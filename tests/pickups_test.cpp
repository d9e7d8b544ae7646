// Pickups, hazards, springs and moving platforms, in real frames on a flat test room.
#include <cmath>

#include "engine/mixer.h"
#include "game/control.h"
#include "game_fixture.h"

namespace {

using engine::Entity;
namespace k = game::k;

class PickupsTest : public testing_game::GameFixture {
protected:
    // Boots the flat room with these extra lines after its map, and lets the player settle.
    void boot_flat(const std::string& places = "") {
        boot(testing_game::flat_room() + places);
        frame();
    }
    // An item where a block would release it: its top left one cell above the player's feet.
    Entity& drop_on_player(engine::KindId kind) {
        return world().create(kind, player()->x - 32, player()->y - 64);
    }
    int count(engine::KindId kind) { return world().count_all(kind); }
};

TEST_F(PickupsTest, CoinCountsTheSameTouchedByThePlayerOrItsFireball) {
    for (bool by_fireball : {false, true}) {
        SCOPED_TRACE(by_fireball ? "fireball" : "player");
        save(game::save_key::money, 5);
        boot_flat();
        double score = g().score, coins = g().coins;
        if (by_fireball) {
            // Far from the player, so only the fireball can be what collects it.
            Entity& fb = world().create(k::fireball, 900, 500);
            fb.mask = world().sprite("coinhd");
            fb.hspeed = 8;  // thrown to the right, as the player throws it: its box faces the coin
            world().create(k::coinhd, 900, 500);
        } else {
            drop_on_player(k::coinhd);
        }
        frame();
        EXPECT_EQ(count(k::coinhd), 0);
        EXPECT_EQ(g().coins, coins + 1);
        EXPECT_EQ(g().score, score + 100);
        EXPECT_EQ(saved(game::save_key::money), 6) << "money is stored in the frame of the touch";
    }
}

TEST_F(PickupsTest, EachItemChangesThePlayerAndTheGame) {
    struct Case {
        engine::KindId kind;
        const char* name;
        double score, lives;
        bool bursts;  // leaves a candy_explosion behind
    };
    for (Case c : {Case{k::powerup_hd, "powerup_hd", 1000, 0, true},
                   Case{k::powerup_shoot, "powerup_shoot", 2000, 0, false},
                   Case{k::life_up, "life_up", 1000, 1, true}, Case{k::star, "star", 1000, 0, false}}) {
        SCOPED_TRACE(c.name);
        boot_flat();
        double score = g().score, lives = g().lives;
        drop_on_player(c.kind);
        frame();
        EXPECT_EQ(count(c.kind), 0);
        EXPECT_EQ(g().score, score + c.score);
        EXPECT_EQ(g().lives, lives + c.lives);
        EXPECT_EQ(count(k::candy_explosion), c.bursts ? 1 : 0);
        game::Fields& f = pf();
        switch (c.kind) {
            case k::powerup_hd:
                EXPECT_EQ(f.hp, 1);
                EXPECT_EQ(f.damaged, 1);
                EXPECT_EQ(player()->timer[0], 30);
                break;
            case k::powerup_shoot:
                EXPECT_EQ(f.shoot, 1);
                EXPECT_EQ(f.damaged, 0);
                break;
            case k::star:
                EXPECT_EQ(f.invincible, 1);
                EXPECT_EQ(f.damaged, 1);
                EXPECT_EQ(player()->timer[0], 900);
                EXPECT_EQ(f.hp, 0) << "the star does not make the player big";
                break;
            default: EXPECT_EQ(f.hp, 0); EXPECT_EQ(f.damaged, 0);
        }
    }
}

TEST_F(PickupsTest, TheBurstStandsStillAndRemovesItselfAfterItsAnimation) {
    boot_flat();
    drop_on_player(k::powerup_hd);
    frame();
    Entity* burst = world().first(k::candy_explosion);
    ASSERT_TRUE(burst);
    double x = burst->x, y = burst->y;
    EXPECT_EQ(burst->hspeed, 0);
    frames(11);
    EXPECT_EQ(count(k::candy_explosion), 1);
    EXPECT_EQ(burst->x, x);
    EXPECT_EQ(burst->y, y);
    frames(2);
    EXPECT_EQ(count(k::candy_explosion), 0) << "five frames at 0.4 wrap in the thirteenth frame";
}

TEST_F(PickupsTest, StarLastsNineHundredFramesAndRaisesTheMusic) {
    boot_flat();
    engine::Mixer mixer;
    mixer.add(game::kLevelMusic, std::vector<int16_t>(100, 0));
    world().set_audio(&mixer);
    drop_on_player(k::star);
    frame();
    EXPECT_DOUBLE_EQ(mixer.pitch(game::kLevelMusic), 1.1);
    frames(899);
    EXPECT_EQ(pf().invincible, 1);
    frame();
    EXPECT_EQ(pf().invincible, 0);
    EXPECT_EQ(pf().damaged, 0);
    EXPECT_DOUBLE_EQ(mixer.pitch(game::kLevelMusic), 1);
    world().set_audio(nullptr);
}

TEST_F(PickupsTest, GrowingDuringTheStarCutsItToThirtyFramesAndKeepsABigPlayerBig) {
    boot_flat();
    pf().hp = 1;
    drop_on_player(k::star);
    frame();
    frames(100);
    drop_on_player(k::powerup_hd);
    frame();
    EXPECT_EQ(pf().hp, 1);
    EXPECT_EQ(player()->timer[0], 30);
    frames(29);
    EXPECT_EQ(pf().invincible, 1);
    frame();
    EXPECT_EQ(pf().invincible, 0);
    EXPECT_EQ(pf().damaged, 0);
}

TEST_F(PickupsTest, TakingOneOfTwoGrowthItemsLeavesTheOther) {
    boot_flat();
    engine::EntityId far = world().create(k::powerup_hd, 1400, 448).id;
    drop_on_player(k::powerup_hd);
    frame();
    EXPECT_EQ(count(k::powerup_hd), 1);
    EXPECT_TRUE(world().exists(far));
}

TEST_F(PickupsTest, SlidingItemsRunThroughWallsAndTheStarFallsThroughTheFloor) {
    // A wall two cells high stands in the way at x = 640.
    boot_flat("place ground 640 448\nplace ground 640 512\n");
    pf().stopcontrol = 1;
    for (engine::KindId kind : {k::powerup_hd, k::life_up}) {
        Entity& item = world().create(kind, 400, 512);
        frames(120);
        EXPECT_NEAR(item.x, 400 + 3.5 * 120, 1e-9) << "no side collision";
        EXPECT_EQ(item.vspeed, 0) << "resting on the ground";
        EXPECT_LE(item.y, 512 + 5);
        world().destroy(item);
    }
    Entity& star = world().create(k::star, 400, 400);
    engine::EntityId id = star.id;
    frames(60);
    EXPECT_NEAR(star.x, 400 + 3.5 * 60, 1e-9);
    EXPECT_NEAR(star.y, 400 - 4 * 60 + 0.25 * 60 * 61 / 2, 1e-9) << "an arc: up at 4, gravity 0.25";
    EXPECT_GT(star.y, 576) << "through the floor";
    frames(30);
    EXPECT_FALSE(world().exists(id)) << "out of the room and lost";
}

TEST_F(PickupsTest, InstantDeathKillsEvenAnInvinciblePlayer) {
    boot_flat();
    pf().hp = 1;
    pf().invincible = 1;
    world().create(k::instadeath, player()->x - 32, player()->y - 64);
    frame();
    EXPECT_EQ(pf().death, 1);
    frame();
    EXPECT_EQ(player(), nullptr);
    EXPECT_EQ(count(k::player_death), 1);
}

TEST_F(PickupsTest, SpringLaunchesThePlayerAndRestsAgainAfterItsRecoil) {
    boot_flat();
    double jumpsp = pf().jumpsp;
    Entity& spring = world().create(k::spring, player()->x - 32, player()->y - 64);
    EXPECT_EQ(spring.image_speed, 0);
    frame();
    EXPECT_DOUBLE_EQ(pf().vsp, jumpsp * 1.5 + pf().grav)
        << "launched at jumpsp x 1.5, then one frame of gravity";
    EXPECT_EQ(pf().thrown, 1);
    EXPECT_EQ(spring.image_speed, 0.5);
    frames(7);
    EXPECT_EQ(spring.image_speed, 0) << "four frames at 0.5 wrap in the eighth";
    EXPECT_EQ(spring.image_index, 0);
}

// A platform three cells wide between markers at x = 384 and x = 832 (its range is 448 to 640),
// above the ground with the player standing on it.
const char* const kPlatformRoom =
    "place turnaround 384 384\n"
    "place turnaround 832 384\n"
    "place movingh 512 384\n";

TEST_F(PickupsTest, HorizontalPlatformShuttlesBetweenMarkersAndCarriesThePlayer) {
    boot_flat(kPlatformRoom);
    Entity* plat = world().first(k::movingh);
    ASSERT_TRUE(plat);
    player()->x = plat->x + 96;
    player()->y = plat->y;
    world().moved(*player());
    pf().vsp = 0;
    frame();
    // From 512 the platform moves right 2 a frame; its right edge (x + 192) meets the marker at 832
    // when x would reach 640 + 2, so it turns at x = 640 and comes back.
    std::vector<double> xs;
    double last_dx = 2;
    for (int i = 0; i < 80; ++i) {
        double before = plat->x, player_before = player()->x;
        frame();
        double dx = plat->x - before;
        xs.push_back(plat->x);
        ASSERT_EQ(std::fabs(dx), 2) << "frame " << i;
        // The player reads the platform's speed before the platform turns, so only in a frame of
        // turning does it slide by the old speed.
        if (dx == last_dx) {
            EXPECT_EQ(player()->x - player_before, dx) << "the player rides along, frame " << i;
        }
        last_dx = dx;
    }
    double most = *std::max_element(xs.begin(), xs.end());
    EXPECT_EQ(most, 640) << "reverses before a move that would touch the marker";
    EXPECT_LT(xs.back(), 640);
    EXPECT_EQ(pf().grounded, 1);
}

TEST_F(PickupsTest, VerticalPlatformTurnsAtTheGroundAndCarriesThePlayerDown) {
    boot_flat("place turnaround 512 64\nplace movingv 512 384\n");
    Entity* plat = world().first(k::movingv);
    ASSERT_TRUE(plat);
    player()->x = plat->x + 96;
    player()->y = plat->y;
    world().moved(*player());
    frames(5);
    double gap = plat->y - player()->y;
    EXPECT_LE(std::fabs(gap), 2);
    // The platform's bottom (y + 48) reaches the ground at 576 when y is 528: it turns there.
    double lowest = plat->y;
    for (int i = 0; i < 100; ++i) {
        frame();
        lowest = std::max(lowest, plat->y);
        ASSERT_NE(player(), nullptr);
    }
    EXPECT_EQ(lowest, 528);
    EXPECT_EQ(pf().grav, 0) << "standing on a vertical platform switches the player's gravity off";
}

TEST_F(PickupsTest, SwitchClearsTheNearestLaserOfEachKindPerFrameWithinReach) {
    boot_flat();
    double sx = player()->x - 32, sy = player()->y - 64;
    Entity& sw = world().create(k::deactivate_laser, sx, sy);
    EXPECT_EQ(sw.image_index, 0);
    engine::EntityId near = world().create(k::laser, sx + 700, 448).id;
    engine::EntityId nearer = world().create(k::laser, sx + 400, 448).id;
    engine::EntityId crash = world().create(k::laser_crash, sx + 500, 448).id;
    frame();
    EXPECT_EQ(sw.image_index, 1);
    EXPECT_FALSE(world().exists(nearer));
    EXPECT_TRUE(world().exists(near));
    EXPECT_FALSE(world().exists(crash));
    frame();
    EXPECT_FALSE(world().exists(near)) << "one more each frame while the switch is touched";
    EXPECT_EQ(sw.image_index, 1);

    // The reach is judged by the oldest laser: one beyond 1800 pixels keeps the nearer ones too.
    engine::EntityId beyond = world().create(k::laser, sx + 1850, 448).id;
    engine::EntityId close = world().create(k::laser, sx + 200, 448).id;
    frame();
    EXPECT_TRUE(world().exists(beyond));
    EXPECT_TRUE(world().exists(close));
}

}  // namespace
