// The player's death with no lives left, and the continue offer.
#include "game_fixture.h"

namespace {

using engine::Key;
using DeathTest = testing_game::GameFixture;

// Drops the player out of the room and runs the 150 frames to the restart or the offer.
void die_and_wait(testing_game::GameFixture& t, engine::World& w) {
    engine::Entity* p = w.first(game::k::player);
    // This assertion returns from the helper alone, so a caller whose player is absent still runs
    // on to its own checks.
    ASSERT_TRUE(p);
    p->y = w.room_height() + 10;
    // The position was written directly, so the world has to be told before anything looks the
    // player up by place.
    w.moved(*p);
    // One frame beyond the 150, with a fresh empty input each time so that no key or touch takes
    // part in the wait.
    for (int i = 0; i < 151; ++i) {
        engine::RawInput none;
        w.set_raw_input(none);
        w.step_frame();
    }
    (void)t;
}

TEST_F(DeathTest, WithNoLivesLeftTheOfferComesInsteadOfARestart) {
    // The save is written before boot. Losing a life from 0 leaves -1, which is the value checked
    // below.
    save(game::save_key::lives, 0);
    boot("", "hd_level7");
    frame();
    die_and_wait(*this, world());
    EXPECT_EQ(saved(game::save_key::lives), -1);
    EXPECT_EQ(saved(game::save_key::current_level), 7)
        << "a death after a world's first level is its resume point";
    EXPECT_EQ(world().count_all(game::k::fadeout), 0) << "no wipe: the view stays on the level";
    EXPECT_EQ(world().count(game::k::death_message), 1);
    EXPECT_EQ(world().count(game::k::coinshop), 1);
    EXPECT_EQ(world().count(game::k::oPause_Mobile), 0) << "no pausing behind the offer";
    EXPECT_EQ(world().room().name, "hd_level7");
}

struct Pay {
    double money;
    bool continues;
};
class ContinueOffer : public testing_game::GameFixture, public ::testing::WithParamInterface<Pay> {};

TEST_P(ContinueOffer, PaysOnlyWithAThousandCoins) {
    save(game::save_key::lives, 0);
    save(game::save_key::money, GetParam().money);
    boot("", "hd_level2");
    frame();
    die_and_wait(*this, world());
    engine::Entity* offer = world().first(game::k::death_message);
    ASSERT_TRUE(offer);
    // Taps are given relative to the offer's own position, so they follow it wherever the level
    // puts it.
    tap(offer->x + 280, offer->y + 190);  // the right button: continue
    if (GetParam().continues) {
        EXPECT_TRUE(player()) << "the level began again";
        EXPECT_EQ(g().lives, 0);
        EXPECT_EQ(saved(game::save_key::money), GetParam().money - 1000);
        EXPECT_EQ(world().count(game::k::oPause_Mobile), 1);
    } else {
        // The offer is looked up by id first, because the pointer may be read only while the
        // entity still exists.
        ASSERT_TRUE(world().get(offer->id));
        EXPECT_EQ(offer->image_index, 1) << "the not-enough page";
        EXPECT_EQ(saved(game::save_key::money), GetParam().money) << "nothing spent";
        tap(offer->x + 150, offer->y + 190);  // back
        EXPECT_EQ(offer->image_index, 0);
    }
}
// 1000 and 999 sit on either side of the price: exactly 1000 pays and leaves 0, while 4321 leaves
// 3321.
INSTANTIATE_TEST_SUITE_P(Money, ContinueOffer,
                         ::testing::Values(Pay{1000, true}, Pay{999, false}, Pay{4321, true}),
                         [](const auto& p) { return "money_" + std::to_string(int(p.param.money)); });

TEST_F(DeathTest, GivingUpGoesToTheWorldsFailedScreen) {
    save(game::save_key::lives, 0);
    // The saved level 3 differs from the level booted, 11, so an overwritten resume point would
    // show.
    save(game::save_key::current_level, 3);
    boot("", "hd_level11");
    frame();
    die_and_wait(*this, world());
    EXPECT_EQ(saved(game::save_key::current_level), 3) << "a death in a world's first level changes nothing";
    engine::Entity* offer = world().first(game::k::death_message);
    ASSERT_TRUE(offer);
    tap(offer->x + 150, offer->y + 190);  // the left button: give up
    EXPECT_EQ(world().room().name, "world3failed");
}

}  // namespace
