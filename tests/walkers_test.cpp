// The walker template on real frames: edges and pits, walls, the far freeze, the player's stomp and
// side hits, bumped blocks, deaths, and the jumper that rests only on blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/world.h"
#include "game_fixture.h"

namespace {

using game::fields;
namespace k = game::k;

constexpr double kTop = 576;  // the top of the ground row (row 9) in the test rooms

// A room of 12 rows of 40 cells: `rows` are drawn from the top; the player stands on row 9's
// ground at cell 3 unless the rows place it. `extra` adds key lines, and place lines that are
// created after the map, so what they place finds the ground there.
std::string room(const std::vector<std::string>& rows, const std::string& extra = "") {
    std::string keys, places;
    for (size_t at = 0; at < extra.size();) {
        size_t end = extra.find('\n', at);
        std::string line = extra.substr(at, end - at + 1);
        (line.rfind("place", 0) == 0 ? places : keys) += line;
        at = end + 1;
    }
    std::string text =
        "room walkers\nsize 2560 768\nkey G ground sprite=wall_w1\nkey = oneway sprite=oneway_w1\n"
        "key B emptyhd sprite=wall_w1\nkey P player at=bottom\n" +
        keys + "map 0 0\n";
    for (const std::string& r : rows) text += r + std::string(40 - r.size(), '.') + "\n";
    return text + "endmap\n" + places;
}

std::vector<std::string> flat(const std::string& row8 = "...P",
                              const std::string& row9 = std::string(40, 'G')) {
    std::vector<std::string> rows(8, "");
    rows.push_back(row8);
    rows.push_back(row9);
    rows.push_back(std::string(40, 'G'));
    return rows;
}

class WalkerTest : public testing_game::GameFixture {
protected:
    engine::Entity* enemy(engine::KindId kind) { return world().first(kind); }
};

// --- walking, gravity and landing ----------------------------------------------------------------

struct SpeedCase {
    const char* kind;
    double walksp;
};

class WalkerSpeed : public WalkerTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(WalkerSpeed, FallsLandsAndReachesItsTopSpeedInWalkspOverAccelFrames) {
    auto kind_name = std::string(GetParam().kind);
    // Dropped from two cells up, it lands on the ground and walks toward the player.
    std::vector<std::string> rows = flat();
    rows[6] = "..........E";
    boot(room(rows, "key E " + kind_name + " at=bottom\n"));
    engine::KindId kind = world().kinds().find(kind_name);
    engine::Entity* e = enemy(kind);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(fields(*e).grounded, 0);
    frames(40);
    ASSERT_EQ(enemy(kind), e);
    // The landing settles it whole pixels at a time: it rests within a pixel of the ground.
    EXPECT_EQ(fields(*e).grounded, 1);
    EXPECT_EQ(fields(*e).vsp, 0);
    EXPECT_GT(e->y, kTop - 1);
    EXPECT_LE(e->y, kTop);

    // From rest on the ground, top speed comes after walksp / accel frames, not one before.
    fields(*e).motionspd = 0;
    int steps = static_cast<int>(std::ceil(GetParam().walksp / 0.15 - 1e-9));
    frames(steps - 1);
    EXPECT_GT(fields(*e).motionspd, -GetParam().walksp + 0.01);
    frame();
    EXPECT_NEAR(fields(*e).motionspd, -GetParam().walksp, 1e-6);
    EXPECT_EQ(fields(*e).dir, -1);
    EXPECT_LT(e->xscale, 0);
    EXPECT_EQ(e->sprite, static_cast<engine::SpriteId>(fields(*e).spriterun));
}

INSTANTIATE_TEST_SUITE_P(Kinds, WalkerSpeed,
                         ::testing::Values(SpeedCase{"snail", 2}, SpeedCase{"golem2", 4},
                                           SpeedCase{"shroom2", 2.5}, SpeedCase{"rat", 5},
                                           SpeedCase{"boar", 4.5}),
                         [](const auto& p) { return std::string(p.param.kind); });

// --- edges and pits ------------------------------------------------------------------------------

// A step is ground that far below the ledge; bottomless is no ground at all.
enum class Drop { bottomless, step24, step33, step34, step64 };
enum class Outcome { turns, goes_over, slides_in };

struct EdgeCase {
    const char* kind;
    Drop drop;
    Outcome outcome;
};

std::string edge_case_name(const ::testing::TestParamInfo<EdgeCase>& p) {
    static constexpr const char* kDrops[] = {"Bottomless", "Step24", "Step33", "Step34", "Step64"};
    return std::string(p.param.kind) + kDrops[static_cast<int>(p.param.drop)];
}

class WalkerEdge : public WalkerTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(WalkerEdge, TurnsAtAPitDeeperThanItsProbeAndOtherwiseGoesOn) {
    const EdgeCase& c = GetParam();
    // The ledge is the left side of cell 8 (x = 512); the walker starts at cell 10 walking left.
    std::string row9 = "GGGG....GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG";
    std::string row10 = c.drop == Drop::step64 ? std::string(40, 'G') : row9;
    std::string extra = "key E " + std::string(c.kind) + " at=bottom\n";
    constexpr int kStepDepth[] = {0, 24, 33, 34, 0};
    if (int depth = kStepDepth[static_cast<int>(c.drop)]; depth > 0)
        for (int x = 256; x < 512; x += 64)
            extra +=
                "place ground " + std::to_string(x) + " " + std::to_string(576 + depth) + " sprite=wall_w1\n";
    std::vector<std::string> rows(8, "");
    rows.push_back("...P......E");
    rows.push_back(row9);
    rows.push_back(row10);
    rows.push_back(row10);
    boot(room(rows, extra));
    engine::KindId kind = world().kinds().find(c.kind);
    engine::Entity* e = enemy(kind);
    ASSERT_NE(e, nullptr);

    bool over = false, turned = false;
    for (int i = 0; i < 200 && enemy(kind) == e; ++i) {
        frame();
        if (enemy(kind) != e) break;
        if (e->x < 512 - 24) over = true;  // its whole body is past the ledge
        if (fields(*e).gotodir == 1) turned = true;
        if (over && c.outcome != Outcome::slides_in) break;  // beyond the ledge it walks on to the player
    }
    switch (c.outcome) {
        case Outcome::turns:
            ASSERT_EQ(enemy(kind), e);
            EXPECT_TRUE(turned);
            EXPECT_FALSE(over);
            EXPECT_EQ(e->y, kTop);
            EXPECT_GT(e->x, 512);
            break;
        case Outcome::goes_over:
            EXPECT_TRUE(over);
            EXPECT_FALSE(turned);
            break;
        case Outcome::slides_in:
            // It turned, but the braking carried it over the edge and out of the room.
            EXPECT_EQ(enemy(kind), nullptr);
            EXPECT_EQ(world().count(k::npc_death), 1);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WalkerEdge,
                         ::testing::Values(EdgeCase{"snail", Drop::bottomless, Outcome::turns},
                                           EdgeCase{"snail", Drop::step64, Outcome::turns},
                                           EdgeCase{"snail", Drop::step24, Outcome::goes_over},
                                           EdgeCase{"snail", Drop::step33,
                                                    Outcome::goes_over},  // the last probe of depth 32
                                           EdgeCase{"snail", Drop::step34, Outcome::turns},
                                           EdgeCase{"shroom", Drop::step64, Outcome::goes_over},
                                           EdgeCase{"prehistoricman", Drop::step64, Outcome::goes_over},
                                           EdgeCase{"mummy", Drop::step64, Outcome::goes_over},
                                           EdgeCase{"rat", Drop::bottomless, Outcome::slides_in}),
                         edge_case_name);

// --- walls ---------------------------------------------------------------------------------------

struct WallCase {
    const char* kind;
    int height;  // cells
    Outcome outcome;
};

class WalkerWall : public WalkerTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(WalkerWall, HopsALowWallTurnsAtAHighOneAndNonHoppersPushForEver) {
    const WallCase& c = GetParam();
    // A raised step in cells 4 to 7, its face at x = 512; the walker starts at cell 11.
    std::vector<std::string> rows(12 - 3, "");
    for (int h = 0; h < c.height; ++h) rows[8 - h] = "....GGGG";
    rows[8] = "...PGGGG...E";
    rows.push_back(std::string(40, 'G'));
    rows.push_back(std::string(40, 'G'));
    boot(room(rows, "key E " + std::string(c.kind) + " at=bottom\n"));
    engine::KindId kind = world().kinds().find(c.kind);
    engine::Entity* e = enemy(kind);
    ASSERT_NE(e, nullptr);

    bool over = false, turned = false;
    for (int i = 0; i < 200; ++i) {
        frame();
        ASSERT_EQ(enemy(kind), e);
        if (e->x < 448) over = true;
        if (fields(*e).gotodir == 1) turned = true;
        if (over) break;
    }
    switch (c.outcome) {
        case Outcome::goes_over: EXPECT_TRUE(over); break;
        case Outcome::turns:
            EXPECT_TRUE(turned);
            EXPECT_FALSE(over);
            EXPECT_GT(e->x, 512);
            break;
        case Outcome::slides_in:  // pushing: stopped flush against the wall, still facing it
            EXPECT_FALSE(turned);
            EXPECT_EQ(fields(*e).gotodir, -1);
            EXPECT_GE(world().box(*e).left, 512);
            EXPECT_LT(world().box(*e).left, 513);
            EXPECT_EQ(e->y, kTop);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WalkerWall,
    ::testing::Values(WallCase{"snail", 1, Outcome::goes_over}, WallCase{"snail", 3, Outcome::turns},
                      WallCase{"rat", 1, Outcome::slides_in}, WallCase{"mummy", 1, Outcome::slides_in},
                      WallCase{"kong", 1, Outcome::slides_in}, WallCase{"yeti", 1, Outcome::slides_in},
                      WallCase{"scorpion", 1, Outcome::slides_in}),
    [](const auto& p) { return std::string(p.param.kind) + std::to_string(p.param.height); });

// In the air beside a wall the walker turns only while it falls: not while it rises, nor at the top
// of its hop.
TEST_F(WalkerTest, AWalkerTurnsAtAWallOnlyWhileFalling) {
    std::vector<std::string> rows(12 - 3, "");
    for (int h = 0; h < 3; ++h) rows[8 - h] = "....GGGG";
    rows[8] = "...PGGGG";
    rows.push_back(std::string(40, 'G'));
    rows.push_back(std::string(40, 'G'));
    for (double vsp : {-0.5, 0.0, 0.3}) {
        boot(room(rows));
        engine::Entity& e = world().create(k::snail, 600, 480);
        e.x += 516 - world().box(e).left;  // 4 pixels from the wall's face at x = 512
        world().moved(e);
        ASSERT_EQ(fields(e).grounded, 0);
        ASSERT_TRUE(world().meets(e, -8, 0, k::solid));
        fields(e).vsp = vsp;
        frame();
        EXPECT_EQ(fields(e).gotodir, vsp > 0 ? 1 : -1) << vsp;
    }
}

TEST_F(WalkerTest, OneWayPlatformsBlockAWalkerFromEverySide) {
    // A one-way platform one cell up over the walker: its hop bumps its head on it.
    std::vector<std::string> rows = flat("...P.......E");
    rows[7] = "...........=";
    boot(room(rows, "key E snail at=bottom\n"));
    engine::Entity* e = enemy(k::snail);
    ASSERT_NE(e, nullptr);
    engine::Entity* platform = world().first(k::oneway);
    ASSERT_NE(platform, nullptr);
    frame();
    fields(*e).vsp = -15;
    for (int i = 0; i < 5; ++i) {
        frame();
        if (fields(*e).vsp == 0) break;
    }
    EXPECT_EQ(fields(*e).vsp, 0);
    EXPECT_EQ(world().box(*e).top, world().box(*platform).bottom);  // flush under the platform
}

// --- the far freeze ------------------------------------------------------------------------------

TEST_F(WalkerTest, FarFreezeStopsAWalkerOnlyBeyond1000PixelsAndItGlidesToRest) {
    std::vector<std::string> rows = flat("...P..................E");
    boot(room(rows, "key E snail at=bottom\n"));
    engine::Entity* e = enemy(k::snail);
    ASSERT_NE(e, nullptr);
    frame();  // the player takes its size
    auto place_at = [&](double distance) {
        e->x += distance - world().box_distance(*e, *player());
        world().moved(*e);
        fields(*e).motionspd = 0;
        fields(*e).hsp = 0;
    };
    place_at(1000);
    frame();
    EXPECT_NEAR(fields(*e).motionspd, -0.15, 1e-9);

    place_at(1000.5);
    double x = e->x;
    frame();
    EXPECT_EQ(fields(*e).motionspd, 0);
    EXPECT_EQ(e->x, x);

    // Frozen at full speed it does not stop at once: the speed decays by `accel` a frame.
    fields(*e).motionspd = -2;
    frame();
    EXPECT_NEAR(fields(*e).motionspd, -1.85, 1e-9);
    EXPECT_NEAR(e->x, x - 1.85, 1e-9);

    place_at(1200);
    // Frozen in mid-air it sinks by `grav` a frame, however fast it was going.
    e->y -= 100;
    world().moved(*e);
    fields(*e).vsp = -10;
    double y = e->y;
    frame();
    EXPECT_NEAR(e->y, y + 0.8, 1e-9);
}

// --- the player ----------------------------------------------------------------------------------

class WalkerStomp : public WalkerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(WalkerStomp, AFallingPlayerStompsItForTwoHundredWhateverItsHitPoints) {
    // The player falls from three cells up onto the walker standing just to its right.
    std::vector<std::string> rows = flat("");
    rows[5] = "...P";
    boot(room(rows, "place " + std::string(GetParam()) + " 232 576\n"));
    engine::KindId kind = world().kinds().find(GetParam());
    ASSERT_NE(enemy(kind), nullptr);
    frames(40);
    EXPECT_EQ(world().count_all(kind), 0);
    EXPECT_EQ(g().score, 200);
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(pf().damaged, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WalkerStomp,
                         ::testing::Values("snail", "rat", "alienrosa", "boar", "triceratops"));

TEST_F(WalkerTest, WalkingIntoThePlayerFromTheSideHurtsThePlayer) {
    save(game::save_key::hp, 1);
    boot(room(flat("...P...E"), "key E snail at=bottom\n"));
    frames(120);
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(pf().hp, 0);
    EXPECT_EQ(pf().damaged, 1);
    EXPECT_EQ(g().score, 0);
    EXPECT_NE(enemy(k::snail), nullptr);
}

// --- blocks --------------------------------------------------------------------------------------

TEST_F(WalkerTest, ABumpedBlockThrowsTheWalkerStandingOnIt) {
    std::string row9(40, 'G');
    row9[12] = 'B';
    boot(room(flat("...P........E", row9), "key E snail at=bottom\n"));
    engine::Entity* e = enemy(k::snail);
    ASSERT_NE(e, nullptr);
    frame();
    ASSERT_EQ(fields(*e).grounded, 1);
    engine::Entity* b = world().first(k::emptyhd);
    ASSERT_NE(b, nullptr);
    fields(*b).breakbrick = 1;
    frame();
    EXPECT_NEAR(fields(*e).vsp, -5 + 0.8, 1e-9);
    EXPECT_NEAR(e->y, kTop - 4.2, 1e-9);
    EXPECT_EQ(fields(*e).grounded, 0);
}

TEST_F(WalkerTest, AWalkersHeadHitsTheBlockAboveIt) {
    std::vector<std::string> rows = flat("...P........E");
    rows[7] = "............B";
    boot(room(rows, "key E snail at=bottom\n"));
    engine::Entity* e = enemy(k::snail);
    engine::Entity* b = world().first(k::emptyhd);
    ASSERT_TRUE(e && b);
    frame();
    fields(*e).vsp = -15;
    for (int i = 0; i < 5 && fields(*b).breakbrick == 0; ++i) frame();
    EXPECT_EQ(fields(*b).breakbrick, 1);
    EXPECT_EQ(fields(*e).vsp, 0);
}

// --- deaths --------------------------------------------------------------------------------------

struct DeathCase {
    const char* kind;
    bool own_scale;
};

class WalkerDeath : public WalkerTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(WalkerDeath, ItLeavesABodyThatTakesItsScaleOnlyInTheKindsThatOwnTheirScale) {
    boot(room(flat("...P.......E"), "key E " + std::string(GetParam().kind) + " at=bottom scale=2\n"));
    engine::KindId kind = world().kinds().find(GetParam().kind);
    engine::Entity* e = enemy(kind);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->yscale, GetParam().own_scale ? 1 : 2);
    frame();
    fields(*e).hp = 0;
    frame();
    EXPECT_EQ(world().count_all(kind), 0);
    engine::Entity* body = world().first(k::npc_death);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->xscale, GetParam().own_scale ? -1 : 1);  // it was walking left
    EXPECT_EQ(body->yscale, 1);
    EXPECT_NE(body->sprite, engine::kNoSprite);

    // The body rises, then falls out of the room.
    double y = body->y;
    frame();
    EXPECT_LT(body->y, y);
    engine::EntityId id = body->id;
    frames(100);
    // Gone once 50 pixels below the room, or held where the player's activity window left it.
    EXPECT_TRUE(!world().exists(id) || world().get(id)->y > 768);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WalkerDeath,
                         ::testing::Values(DeathCase{"snail", true}, DeathCase{"mummy", true},
                                           DeathCase{"penguin", false}, DeathCase{"alienbeige", false}),
                         [](const auto& p) { return std::string(p.param.kind); });

TEST_F(WalkerTest, AWalkerThatFallsBelowTheRoomDies) {
    std::vector<std::string> rows = flat("...P", "GGGGGG......GGGG");
    rows[10] = rows[9];
    rows[5] = ".........E";
    boot(room(rows, "key E golem2 at=bottom\n"));
    for (int i = 0; i < 120 && world().count_all(k::golem2) > 0; ++i) frame();
    EXPECT_EQ(world().count_all(k::golem2), 0);
    engine::Entity* body = world().first(k::npc_death);
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->y, 768);
}

// --- the jumper ----------------------------------------------------------------------------------

TEST_F(WalkerTest, APiranhaHopsUpThroughSolidGroundAndRestsOnlyOnABlock) {
    // It stands on a block at cell 10 beside a wall; a ceiling spans row 5 above it and ground lies
    // beside the block: it rises through the ceiling, falls back through it and lands on the block.
    std::vector<std::string> rows = flat("...P.....G", std::string(10, 'G') + "B" + std::string(29, 'G'));
    rows[5] = "........GGGGG";
    boot(room(rows, "place piranha 668 576\n"));
    engine::Entity* e = enemy(k::piranha);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(fields(*e).grounded, 1);
    double highest = e->y;
    for (int i = 0; i < 70; ++i) {
        frame();
        ASSERT_EQ(enemy(k::piranha), e);
        highest = std::min(highest, e->y);
    }
    EXPECT_LT(highest, 320 - 500);  // far above the ceiling
    for (int i = 0; i < 100 && fields(*e).grounded == 0; ++i) frame();
    EXPECT_GT(e->y, kTop - 1);  // back on the block, not on the ceiling
    EXPECT_LE(e->y, kTop);
    EXPECT_EQ(e->x, 668);  // it never walks
    EXPECT_EQ(fields(*e).grounded, 1);
}

}  // namespace
