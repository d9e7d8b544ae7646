// Blocks and bricks, from real frames on small test rooms: the player standing on the flat ground at
// cell 3 (x 192 to 256, feet at y 576) jumps into a block above it, or a block is hit the way an
// enemy's head hits it, by setting its `breakbrick`.
#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "game_fixture.h"

namespace {

using engine::Entity;
using engine::Key;
using testing_game::flat_room;
namespace k = game::k;

using testing_game::RecordingAudio;

// Rows 0 to 8 of a 40-cell map, the player at cell 3 of row 8 unless a line says otherwise; the
// fixture adds two rows of ground below.
std::string rows(std::initializer_list<std::pair<int, std::string>> lines) {
    std::vector<std::string> r(9, std::string(40, '.'));
    r[8].replace(0, 4, "...P");
    for (auto& [row, text] : lines) r[static_cast<size_t>(row)].replace(0, text.size(), text);
    std::string out;
    for (auto& line : r) out += line + "\n";
    return out;
}

const std::string kBlockKeys =
    "key E emptyhd\nkey X brickhd\nkey H hard_brick\nkey C coinblockhd\nkey F falling_brick\n"
    "key 1 brick_poweruphd\nkey 2 coinblockhd_powerup\nkey 3 brick_1up\nkey 4 brickhd_star\n";

class BlocksTest : public testing_game::GameFixture {
protected:
    // Boots the room and lets the player settle on the ground.
    void start(std::initializer_list<std::pair<int, std::string>> lines) {
        boot(flat_room(kBlockKeys, rows(lines)));
        world().set_audio(&audio);
        frames(2);
    }
    // The block placed at (x, y).
    Entity* block_at(engine::KindId kind, double x, double y) {
        Entity* found = nullptr;
        world().for_each(kind, [&](Entity& e) {
            if (!found && e.xstart == x && e.ystart == y) found = &e;
        });
        return found;
    }
    // Jumps (the button held) until the head has hit something or the player is back down.
    void jump_into_block() {
        frame({Key::space});
        for (int i = 0; i < 40 && pf().vsp != 0; ++i) frame({Key::space});
    }
    std::vector<Entity*> all(engine::KindId kind) {
        std::vector<Entity*> out;
        world().for_each(kind, [&](Entity& e) { out.push_back(&e); });
        return out;
    }

    RecordingAudio audio;
};

TEST_F(BlocksTest, BumpLastsTenFramesThrowsWhatStandsOnItAndPlaysOnceEachTime) {
    // The player stands on a used block at cell 3 of row 7.
    start({{6, "...P"}, {7, "...E"}, {8, "...."}});
    Entity* used = block_at(k::emptyhd, 192, 448);
    ASSERT_TRUE(used);
    ASSERT_EQ(pf().grounded, 1);
    double y0 = player()->y;

    for (int bump = 1; bump <= 2; ++bump) {
        game::fields(*used).breakbrick = 1;
        int up = 0;
        for (int f = 0; f < 30; ++f) {
            frame();
            if (game::fields(*used).breakbrick == 1) ++up;
            if (f == 0) {
                EXPECT_EQ(pf().thrown, 1) << "thrown up in the frame of the hit";
                EXPECT_LT(player()->y, y0);
            }
        }
        EXPECT_EQ(up, 10) << "bump " << bump;
        EXPECT_EQ(audio.count("sfx_hit"), bump) << "one sound at the start of every bump";
        EXPECT_EQ(used->image_index, 0) << "back at rest";
        EXPECT_EQ(used->image_speed, 0);
        frames(60);  // the player lands again before the next hit
        EXPECT_EQ(pf().grounded, 1);
    }
}

TEST_F(BlocksTest, CoinBlockPaysTheCoinToThePlayerUnderItAndLeavesASilentBump) {
    save(game::save_key::money, 7);
    start({{5, "...C"}});
    ASSERT_TRUE(block_at(k::coinblockhd, 192, 320));
    jump_into_block();
    EXPECT_EQ(world().count_all(k::coinblockhd), 0);
    Entity* used = block_at(k::emptyhd, 192, 320);
    ASSERT_TRUE(used);
    EXPECT_EQ(world().count(k::coinuphd), 1);
    EXPECT_EQ(g().coins, 1);
    EXPECT_EQ(g().score, 100);
    EXPECT_EQ(saved(game::save_key::money), 8);
    EXPECT_EQ(audio.count("sfx_coin"), 1);

    frames(20);
    EXPECT_EQ(game::fields(*used).breakbrick, 0) << "the bump that follows the opening is over";
    EXPECT_EQ(audio.count("sfx_hit"), 0) << "and was silent";
    EXPECT_EQ(world().count(k::coinuphd), 0) << "the coin went at the end of its animation";

    frames(60);
    jump_into_block();
    frames(2);
    EXPECT_EQ(audio.count("sfx_hit"), 1) << "the next bump is heard";
    EXPECT_EQ(g().coins, 1) << "a used block pays nothing";
    EXPECT_EQ(saved(game::save_key::money), 8);
}

TEST_F(BlocksTest, CoinBlockOpenedAwayFromThePlayerStillAddsMoney) {
    start({{5, "....................C"}});
    Entity* block = block_at(k::coinblockhd, 1280, 320);
    ASSERT_TRUE(block);
    game::fields(*block).breakbrick = 1;  // an enemy's head
    frame();
    EXPECT_EQ(world().count_all(k::coinblockhd), 0);
    EXPECT_EQ(saved(game::save_key::money), 1);
    EXPECT_EQ(g().coins, 0);
    EXPECT_EQ(g().score, 0);
}

TEST_F(BlocksTest, BrickBreaksIntoFourFlyingPiecesThatLeaveTheRoom) {
    start({{5, "...X"}});
    ASSERT_EQ(pf().hp, 0) << "a small player breaks bricks too";
    jump_into_block();
    EXPECT_EQ(world().count_all(k::brickhd), 0);
    EXPECT_EQ(audio.count("sfx_break"), 1);
    std::vector<Entity*> pieces = all(k::brokenblock);
    ASSERT_EQ(pieces.size(), 4u);
    const double hspeed[4] = {-1.5, -0.5, 0.5, 1.5};
    for (int i = 0; i < 4; ++i) {
        Entity& p = *pieces[static_cast<size_t>(i)];
        EXPECT_EQ(p.image_index, i);
        EXPECT_EQ(p.image_speed, 0);
        EXPECT_EQ(p.hspeed, hspeed[i]);
        EXPECT_EQ(p.gravity, 0.6);
        double v0 = p.vspeed - 0.6;  // gravity has acted once since they flew off
        EXPECT_GE(v0, -15);
        EXPECT_LT(v0, -6);
        EXPECT_EQ(p.sprite, world().sprite("spr_brokenbrickhd"));
    }
    frames(120);
    EXPECT_EQ(world().count_all(k::brokenblock), 0);
}

// A small player's hit leaves the hard brick at rest: it does not break later when the player grows,
// and a player standing on it stands still instead of being thrown up again and again.
TEST_F(BlocksTest, HardBrickBreaksOnlyForABigPlayerAndRestsAfterASmallOnesHit) {
    start({{5, "...H"}});
    jump_into_block();
    Entity* hard = block_at(k::hard_brick, 192, 320);
    ASSERT_TRUE(hard) << "a small player's head does not break it";
    EXPECT_EQ(audio.count("sfx_break"), 0);
    frames(30);
    EXPECT_EQ(game::fields(*hard).breakbrick, 0);

    Entity& p = *player();
    p.x = 224;
    p.y = 320;  // on top of the brick
    world().moved(p);
    pf().vsp = 0;
    int thrown = 0;
    for (int i = 0; i < 60; ++i) {
        frame();
        thrown += pf().vsp < 0 ? 1 : 0;
    }
    EXPECT_EQ(thrown, 0);
    EXPECT_EQ(player()->y, 320);

    pf().hp = 1;  // grown: no hit stands, so nothing breaks
    frames(2);
    EXPECT_EQ(world().count_all(k::hard_brick), 1);
    EXPECT_EQ(audio.count("sfx_break"), 0);
}

TEST_F(BlocksTest, HardBrickBreaksUnderABigPlayersHead) {
    start({{5, "...H"}});
    pf().hp = 1;
    frames(2);
    jump_into_block();
    frame();
    EXPECT_EQ(world().count_all(k::hard_brick), 0);
    EXPECT_EQ(world().count_all(k::brokenblock2), 4);
}

TEST_F(BlocksTest, ItemBricksReleaseTheItemChosenByThePlayersSizeAndRestAsUsedBlocks) {
    struct Case {
        engine::KindId brick;
        double x;  // where it stands in row 2 (y 128)
        double hp;
        engine::KindId item;
        double dx, dy;
    };
    const Case cases[] = {
        {k::brick_poweruphd, 640, 0, k::powerup_hd, 0, -64},
        {k::brick_poweruphd, 640, 1, k::powerup_shoot, -3, -69},
        {k::coinblockhd_powerup, 768, 0, k::powerup_hd, 0, -64},
        {k::coinblockhd_powerup, 768, 1, k::powerup_shoot, -3, -69},
        {k::brick_1up, 896, 0, k::life_up, 0, -64},
        {k::brick_1up, 896, 1, k::life_up, -3, -69},
        {k::brickhd_star, 1024, 0, k::star, 0, -64},
        {k::brickhd_star, 1024, 1, k::star, 0, -64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("brick kind " + std::to_string(c.brick) + " with hp " + std::to_string(c.hp));
        start({{2, "..........1.2.3.4"}});
        pf().hp = c.hp;
        Entity* brick = block_at(c.brick, c.x, 128);
        ASSERT_TRUE(brick);
        game::fields(*brick).breakbrick = 1;  // an enemy's head
        frame();
        EXPECT_EQ(brick->kind, k::emptyhd);
        EXPECT_EQ(audio.count("sfx_break"), 1);
        Entity* item = world().first(c.item);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->xstart, c.x + c.dx);
        EXPECT_EQ(item->ystart, 128 + c.dy);
        frames(12);
        EXPECT_EQ(game::fields(*brick).breakbrick, 0);
        EXPECT_EQ(brick->image_index, 0) << "a resting used block: it does not bump";
        EXPECT_EQ(audio.count("sfx_hit"), 0);
        audio.played.clear();
    }
}

TEST_F(BlocksTest, FallingBrickFallsForGoodOnceThePlayerStepsOnIt) {
    start({{6, "...P"}, {7, "...F.........F"}, {8, "...."}});
    Entity* under = block_at(k::falling_brick, 192, 448);
    Entity* other = block_at(k::falling_brick, 832, 448);
    ASSERT_TRUE(under && other);
    EXPECT_EQ(under->gravity, 0.1) << "the player settled onto it";
    EXPECT_EQ(other->gravity, 0) << "only the brick under the player";
    player()->x = 1000;
    world().moved(*player());
    frames(5);
    EXPECT_EQ(under->gravity, 0.1) << "the fall goes on without the player";
    EXPECT_GT(under->y, 448);
}

TEST_F(BlocksTest, HitEffectRemovesItselfAtTheEndOfItsAnimation) {
    start({});
    world().create(k::hit, 600, 300);
    frames(3);
    EXPECT_EQ(world().count_all(k::hit), 1);
    frame();
    EXPECT_EQ(world().count_all(k::hit), 0);
}

}  // namespace
