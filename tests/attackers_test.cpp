// The attacking walkers, the shell walker and the fliers on real frames: when an attack comes, what
// turning back forgets, a stomp against an attacker in either frame order, the golem's hit points,
// the shell that bounces the player, and how fliers rise, freeze and drop spikes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arena.h"
#include "engine/world.h"
#include "game_fixture.h"

namespace {

using game::fields;
namespace k = game::k;

using testing_game::arena;
using testing_game::place;
constexpr double kTop = testing_game::kArenaTop;

class AttackerTest : public testing_game::GameFixture {
protected:
    engine::KindId kind(const std::string& name) { return world().kinds().find(name); }
    engine::Entity* first(const std::string& name) { return world().first(kind(name)); }
    // A fireball of the player's, made where it touches the entity this frame.
    void shoot(const engine::Entity& at) { world().create(k::fireball, at.x, at.y - 40); }
    // The player moved onto (or off) something, between frames.
    void put_player(double x, double y = kTop) {
        player()->x = x;
        player()->y = y;
        world().moved(*player());
    }
};

// --- attacks -------------------------------------------------------------------------------------

struct DelayedCase {
    const char* kind;
    const char* form;
};

class DelayedAttack : public AttackerTest, public ::testing::WithParamInterface<DelayedCase> {};

TEST_P(DelayedAttack, ComesTenFramesAfterTheContactEndsNeverDuringIt) {
    const DelayedCase& c = GetParam();
    boot(arena(place(c.kind, 1200) + place("player", 1200)));
    pf().hp = 5;
    engine::Entity* e = first(c.kind);
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < 40; ++i) {
        put_player(e->x);
        frame();
        ASSERT_EQ(e->kind, kind(c.kind)) << "attacked during the contact, frame " << i;
    }
    put_player(300);
    frames(9);
    EXPECT_EQ(e->kind, kind(c.kind));
    frame();
    EXPECT_EQ(e->kind, kind(c.form));
    // It stands still through its attack and is a walker again at its end.
    double x = e->x;
    for (int i = 0; i < 60 && e->kind == kind(c.form); ++i) frame();
    EXPECT_EQ(e->kind, kind(c.kind));
    EXPECT_NEAR(e->x, x, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DelayedAttack,
                         ::testing::Values(DelayedCase{"golem", "golem_attack"},
                                           DelayedCase{"beetle", "beetle_attack"}),
                         [](const auto& p) { return std::string(p.param.kind); });

struct ContactCase {
    const char* kind;
    const char* form;
    double hp;
    int shots;  // fireballs taken before the touch
};

class ContactAttack : public AttackerTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(ContactAttack, ComesInTheFrameOfTheTouchAndTurningBackForgetsTheDamage) {
    const ContactCase& c = GetParam();
    boot(arena(place(c.kind, 1200) + place("player", 300)));
    pf().hp = 5;
    engine::Entity* e = first(c.kind);
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < c.shots; ++i) {
        shoot(*e);
        frame();
    }
    ASSERT_EQ(fields(*e).hp, c.hp - 5 * c.shots);
    put_player(e->x);
    frame();
    EXPECT_EQ(e->kind, kind(c.form));
    put_player(300);
    for (int i = 0; i < 60 && e->kind == kind(c.form); ++i) frame();
    ASSERT_EQ(e->kind, kind(c.kind));
    EXPECT_EQ(fields(*e).hp, c.hp);
    EXPECT_EQ(fields(*e).gotodir, -1);
    EXPECT_EQ(fields(*e).motionspd, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ContactAttack,
                         ::testing::Values(ContactCase{"kong", "kong_attack", 15, 2},
                                           ContactCase{"yeti", "yeti_attack", 15, 2},
                                           ContactCase{"scorpion", "scorpion_attack", 10, 1},
                                           ContactCase{"t_rex", "t_rex_attack", 3, 0}),
                         [](const auto& p) { return std::string(p.param.kind); });

// The stomp is made in the player's step, the attack in the contacts after every step: it kills only
// a walker whose own step comes after the player's, and the attack form it otherwise becomes ignores
// `death`, which turning back clears.
TEST_F(AttackerTest, AStompKillsAnOnContactAttackerOnlyWhenItsStepComesAfterThePlayers) {
    for (bool player_first : {true, false}) {
        SCOPED_TRACE(player_first ? "player first" : "kong first");
        std::string kong = place("kong", 1200), hero = place("player", 300);
        boot(arena(player_first ? hero + kong : kong + hero));
        engine::Entity* e = first("kong");
        ASSERT_NE(e, nullptr);
        frame();
        put_player(e->x, e->y - 60);
        pf().vsp = 5;
        frame();
        EXPECT_LT(pf().vsp, 0) << "the player bounced";
        if (player_first) {
            EXPECT_EQ(first("kong"), nullptr);
            EXPECT_EQ(world().count(k::npc_death), 1);
        } else {
            ASSERT_EQ(e->kind, kind("kong_attack"));
            EXPECT_TRUE(fields(*e).death);
            put_player(300);
            for (int i = 0; i < 60 && e->kind == kind("kong_attack"); ++i) frame();
            EXPECT_EQ(first("kong"), e);
            EXPECT_FALSE(fields(*e).death);
            EXPECT_EQ(world().count(k::npc_death), 0);
        }
    }
}

TEST_F(AttackerTest, AGolemNeedsFourFireballsWithinOneWalkingPhase) {
    boot(arena(place("golem", 1200) + place("player", 300)));
    pf().hp = 5;
    engine::Entity* e = first("golem");
    for (int i = 0; i < 3; ++i) {
        shoot(*e);
        frame();
    }
    ASSERT_EQ(first("golem"), e);
    EXPECT_EQ(fields(*e).hp, 5);

    // An attack between the third and the fourth starts the count again.
    put_player(e->x);
    frame();
    put_player(300);
    for (int i = 0; i < 80 && e->kind != kind("golem_attack"); ++i) frame();
    for (int i = 0; i < 60 && e->kind == kind("golem_attack"); ++i) frame();
    ASSERT_EQ(e->kind, kind("golem"));
    shoot(*e);
    frame();
    EXPECT_EQ(first("golem"), e);
    for (int i = 0; i < 3; ++i) {
        shoot(*e);
        frame();
    }
    frame();
    EXPECT_EQ(first("golem"), nullptr);
    ASSERT_EQ(world().count(k::npc_death), 1);
    EXPECT_EQ(world().first(k::npc_death)->sprite, world().sprite("golem_dead"));
}

// --- the shell walker ----------------------------------------------------------------------------

enum class Touch { stomp, invincible, fireball, pet };

struct ShellCase {
    Touch touch;
    bool dies;
};

class Shell : public AttackerTest, public ::testing::WithParamInterface<ShellCase> {};

TEST_P(Shell, BouncesThePlayerAndDiesOnlyToAnInvincibleTouchOrAFireball) {
    const ShellCase& c = GetParam();
    boot(arena(place("player", 300) + place("turtle", 1200)));
    pf().hp = 5;
    engine::Entity* e = first("turtle");
    ASSERT_NE(e, nullptr);
    frame();
    double score = g().score;
    switch (c.touch) {
        case Touch::stomp:
            put_player(e->x, e->y - 30);
            pf().vsp = 5;
            break;
        case Touch::invincible:
            pf().invincible = true;
            put_player(e->x);
            break;
        case Touch::fireball: shoot(*e); break;
        case Touch::pet: world().create(k::pet, e->x, e->y); break;
    }
    frame();
    if (c.touch == Touch::stomp) {
        // The stomp scores and bounces; the shell, still touched, hurts.
        EXPECT_LT(pf().vsp, 0);
        EXPECT_EQ(g().score, score + 200);
        EXPECT_EQ(pf().hp, 4);
    }
    frames(2);
    EXPECT_EQ(first("turtle") == nullptr, c.dies);
    EXPECT_EQ(world().count(k::npc_death), c.dies ? 1 : 0);
    if (c.dies) {
        EXPECT_EQ(world().first(k::npc_death)->sprite, world().sprite("turtle_dead"));
    }
}

std::string touch_name(const ::testing::TestParamInfo<ShellCase>& p) {
    static constexpr const char* kTouches[] = {"Stomp", "Invincible", "Fireball", "Pet"};
    return kTouches[static_cast<int>(p.param.touch)];
}

INSTANTIATE_TEST_SUITE_P(Touches, Shell,
                         ::testing::Values(ShellCase{Touch::stomp, false}, ShellCase{Touch::invincible, true},
                                           ShellCase{Touch::fireball, true}, ShellCase{Touch::pet, false}),
                         touch_name);

// --- the fliers ----------------------------------------------------------------------------------

class FlierHill : public AttackerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FlierHill, RisesWhenAHillComesWithinReachAheadAndKeepsRisingPastIt) {
    // A hill two cells high in cells 10 to 13, its top at y = 448; the flier comes from the right,
    // flying 18 pixels above the hill's top and far above the ground before it.
    std::vector<std::string> rows(7, "");
    rows.push_back("..........GGGG");
    rows.push_back("..........GGGG");
    rows.insert(rows.end(), 3, std::string(40, 'G'));
    boot(arena(place("player", 600) + place(GetParam(), 1400, 430), rows));
    engine::Entity* e = first(GetParam());
    ASSERT_NE(e, nullptr);
    double y = e->y;
    bool rose_early = false;
    for (int i = 0; i < 300 && e->x > 900 + 24; ++i) {
        frame();
        if (e->y < y) rose_early = true;
    }
    EXPECT_FALSE(rose_early) << "it rose before the hill came within reach";
    for (int i = 0; i < 300 && e->x > 560; ++i) frame();
    EXPECT_EQ(fields(*e).vsp, -5);
    EXPECT_LT(e->y, 430 - 100);
    // Past the hill it rises on.
    for (int i = 0; i < 40 && e->x > 600; ++i) frame();
    double past = e->y;
    frames(5);
    EXPECT_EQ(e->y, past - 25);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FlierHill, ::testing::Values("vulture", "pterosautio"));

struct FreezeCase {
    const char* kind;
    bool flies;
};

class FlierFreeze : public AttackerTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FlierFreeze, At1500PixelsTheBeeFliesOnAndTheVultureIsFrozen) {
    boot(arena(place("player", 200) + place(GetParam().kind, 1200, kTop - 10)));
    engine::Entity* e = first(GetParam().kind);
    ASSERT_NE(e, nullptr);
    e->x = world().box(*player()).right + 1500 + (e->x - world().box(*e).left);
    world().moved(*e);
    ASSERT_NEAR(world().box_distance(*e, *player()), 1500, 1);
    double x = e->x;
    frames(30);
    EXPECT_EQ(e->x < x - 10, GetParam().flies);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FlierFreeze,
                         ::testing::Values(FreezeCase{"bee", true}, FreezeCase{"vulture", false}),
                         [](const auto& p) { return std::string(p.param.kind); });

TEST_F(AttackerTest, TheBeeFliesFor120FramesThenHoversWhileItDropsOneSpike) {
    boot(arena(place("player", 200) + place("bee", 1200, 300)));
    engine::Entity* e = first("bee");
    ASSERT_NE(e, nullptr);
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        frames(119);
        EXPECT_EQ(e->kind, k::bee);
        // The spike of the cycle before has fallen out of the room by now.
        EXPECT_EQ(world().count_all(k::spike), 0);
        frame();
        ASSERT_EQ(e->kind, k::bee_attack);
        ASSERT_EQ(world().count_all(k::spike), 1);
        engine::Entity* spike = world().first(k::spike);
        EXPECT_EQ(spike->xstart, e->x - 40);
        EXPECT_EQ(spike->ystart, e->y - 20);
        // It hovers through the attack, then sets off to the left from rest.
        double x = e->x;
        int hover = 0;
        while (e->kind == k::bee_attack && hover < 100) {
            frame();
            ++hover;
        }
        EXPECT_EQ(hover, 26);  // eight frames at 0.3, the first in the frame it began
        EXPECT_EQ(e->x, x);
        EXPECT_EQ(fields(*e).gotodir, -1);
    }
}

}  // namespace
