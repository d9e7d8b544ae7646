// The title, the character select and the world menus.
#include "game_fixture.h"

namespace {

using FrontTest = testing_game::GameFixture;

engine::Entity* world_button(engine::World& w) {
    engine::Entity* b = w.first(game::k::confirm);
    return b ? b : w.first(game::k::lock);
}

// Where each world button leads, with "current level" 13 stored: world 3 resumes, the others start.
TEST_F(FrontTest, WorldButtonsResumeTheirWorldOrStartItAfresh) {
    struct Case {
        int world;
        const char* room;
        bool fresh;
    };
    for (Case c : {Case{1, "hd_level", true}, Case{2, "hd_level6", true}, Case{3, "hd_level13", false},
                   Case{5, "hd_level21", true}}) {
        for (int n = 1; n <= 4; ++n) save(game::save_key::world_complete(n), 1);
        save(game::save_key::current_level, 13);
        save(game::save_key::lives, 7);
        boot("", "menuworld" + std::to_string(c.world));
        g().lives = 4;
        engine::Entity* b = world_button(world());
        ASSERT_TRUE(b && b->kind == game::k::confirm) << c.world;
        EXPECT_EQ(b->image_index, c.world - 1);
        tap(b->x + 100, b->y + 100);
        EXPECT_EQ(world().room().name, c.room) << c.world;
        EXPECT_EQ(g().lives, c.fresh ? 2 : 4) << c.world;
        EXPECT_EQ(saved(game::save_key::lives), c.fresh ? 2 : 7) << c.world;
        EXPECT_EQ(saved(game::save_key::current_level), 13)
            << "starting another world keeps the resume point";
    }
}

TEST_F(FrontTest, ALockedWorldSellsItsUnlockForTenThousandCoins) {
    save(game::save_key::money, 9999);
    boot("", "menuworld3");
    engine::Entity* b = world_button(world());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->kind, game::k::lock) << "world 2 is not complete";
    EXPECT_EQ(b->image_index, 2) << "the lock keeps the world's frame";
    // A press opens the dialog; a second one, while it is open, opens none. Closing the dialog takes
    // its money badge with it.
    tap(b->x + 100, b->y + 100);
    tap(b->x + 100, b->y + 100);
    EXPECT_EQ(world().count(game::k::unlockworld), 1);
    EXPECT_EQ(world().count(game::k::coinshop), 1);
    engine::Entity* d = world().first(game::k::unlockworld);
    tap(d->x + 150, d->y + 190);  // close
    EXPECT_EQ(world().count(game::k::unlockworld), 0);
    EXPECT_EQ(world().count(game::k::coinshop), 0);
    tap(b->x + 100, b->y + 100);
    ASSERT_EQ(world().count(game::k::unlockworld), 1);
    d = world().first(game::k::unlockworld);
    tap(d->x + 280, d->y + 190);  // buy, with 9999
    EXPECT_EQ(d->image_index, 1) << "not enough";
    EXPECT_EQ(saved(game::save_key::money), 9999);

    save(game::save_key::money, 10000);
    tap(d->x + 150, d->y + 190);  // back
    tap(d->x + 280, d->y + 190);  // buy
    EXPECT_EQ(saved(game::save_key::money), 0);
    EXPECT_EQ(saved(game::save_key::world_complete(2)), 1);
    frame();
    b = world_button(world());
    EXPECT_EQ(b->kind, game::k::confirm) << "the lock opens in the next frame";
    EXPECT_EQ(b->image_index, 2);
}

// The dialog's buttons lie over the lock: a tap on Buy reaches the dialog alone, so one purchase is
// charged once, and with too little money no second dialog piles up.
TEST_F(FrontTest, ATapOnTheDialogOverTheLockReachesTheDialogAlone) {
    for (double money : {500.0, 20000.0}) {
        save(game::save_key::money, money);
        boot("", "menuworld2");
        engine::Entity* b = world_button(world());
        ASSERT_TRUE(b && b->kind == game::k::lock);
        tap(b->x + 100, b->y + 100);
        ASSERT_EQ(world().count(game::k::unlockworld), 1) << money;
        engine::Entity* d = world().first(game::k::unlockworld);
        const double buy_x = d->x + 275, buy_y = d->y + 167;
        ASSERT_TRUE(world().box(*b).contains(buy_x, buy_y)) << "Buy lies over the lock";
        tap(buy_x, buy_y);
        if (money >= 10000) {
            EXPECT_EQ(saved(game::save_key::money), money - 10000);
            EXPECT_EQ(saved(game::save_key::world_complete(1)), 1);
            EXPECT_EQ(world().count(game::k::unlockworld), 0);
        } else {
            EXPECT_EQ(saved(game::save_key::money), money);
            EXPECT_EQ(world().count(game::k::unlockworld), 1) << "no second dialog";
            EXPECT_EQ(d->image_index, 1);
        }
    }
}

// Next steps through the world menus and from the last one leads round to the first, never into a
// level without its world's start.
TEST_F(FrontTest, NextOnTheLastWorldMenuLeadsToTheFirst) {
    for (int n = 1; n <= 4; ++n) save(game::save_key::world_complete(n), 1);
    for (auto [from, to] : {std::pair{"menuworld4", "menuworld5"}, std::pair{"menuworld5", "menuworld1"}}) {
        boot("", from);
        engine::Entity* next = world().first(game::k::next);
        ASSERT_TRUE(next);
        tap(next->x + 20, next->y + 20);
        frames(20);
        EXPECT_EQ(world().room().name, to) << from;
    }
}

// The logo holds still; one too small, or too large while growing, takes a single step back.
TEST_F(FrontTest, TheTitleHoldsStill) {
    struct Case {
        double scale, growing, after;
    };
    for (Case c : {Case{1, 0, 1}, Case{0.9, 0, 0.91}, Case{1.1, 1, 1.09}, Case{1.1, 0, 1.1}}) {
        boot("", "menu");
        engine::Entity* t = world().first(game::k::title);
        ASSERT_TRUE(t);
        t->xscale = t->yscale = c.scale;
        game::fields(*t).growing = c.growing;
        frames(120);
        EXPECT_NEAR(t->xscale, c.after, 1e-9) << c.scale << " " << c.growing;
        EXPECT_NEAR(t->yscale, c.after, 1e-9) << c.scale << " " << c.growing;
    }
}

TEST_F(FrontTest, SinglePlayerOpensTheFurthestOpenWorld) {
    save(game::save_key::world_complete(3), 1);  // world 4 bought outright, world 2 never finished
    boot("", "menu");
    engine::Entity* play = world().first(game::k::single_player);
    ASSERT_TRUE(play);
    tap(play->x + 20, play->y + 20);
    EXPECT_EQ(world().room().name, "menuworld4");
}

TEST_F(FrontTest, TheChosenCharacterIsSavedAndPlays) {
    boot("", "rm_characterselect");
    engine::Entity* nerlo = world().first(game::k::select_nerlo);
    engine::Entity* rummo = world().first(game::k::select_rummo);
    ASSERT_TRUE(nerlo && rummo);
    EXPECT_GT(nerlo->image_speed, 0) << "the saved choice, nerlo by default, animates";
    EXPECT_EQ(rummo->image_speed, 0);
    tap(rummo->x, rummo->y - 80);
    EXPECT_EQ(saved(game::save_key::global_player), 2);
    EXPECT_EQ(nerlo->image_speed, 0);
    EXPECT_GT(rummo->image_speed, 0);
    boot("", "hd_level");
    EXPECT_EQ(world().sprites().get(player()->sprite).name, "rummo_idle");
}

}  // namespace
