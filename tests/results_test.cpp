// The world results screens, in their own rooms.
#include "game_fixture.h"

namespace {

using ResultsTest = testing_game::GameFixture;

// One row: the best score put in the save for a world, and the image frame its cleared screen must
// then show.
struct RatingCase {
    int world;
    double best;
    int frame;
};
class Rating : public testing_game::GameFixture, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(Rating, TheClearedScreenRatesTheWorldsBestScore) {
    // The score goes into the save before the boot, because the screen is already up when boot
    // returns.
    save(game::save_key::world_highscore(GetParam().world), GetParam().best);
    boot("", "world" + std::to_string(GetParam().world) + "score");
    // Relies on the score screens' kinds being consecutive in world order: world 3 is world1score
    // + 2. Reordering the kinds would make this look up the wrong screen.
    engine::Entity* screen =
        world().first(static_cast<engine::KindId>(game::k::world1score + GetParam().world - 1));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->image_index, GetParam().frame);
}
// The rows sit on both sides of the limits. In world 1, 99999 gives frame 0 and 100000 gives 1,
// while in world 3 500000 still gives 1 and only 500001 gives 2.
INSTANTIATE_TEST_SUITE_P(Thresholds, Rating,
                         ::testing::Values(RatingCase{1, 99999, 0}, RatingCase{1, 100000, 1},
                                           RatingCase{1, 200000, 2}, RatingCase{2, 299999, 1},
                                           RatingCase{3, 500000, 1}, RatingCase{3, 500001, 2},
                                           RatingCase{5, 249999, 0}),
                         [](const auto& c) {
                             // Test names may hold only letters, digits and underscores, so the
                             // score is cut to a whole number, as in world1_best_99999.
                             return "world" + std::to_string(c.param.world) + "_best_" +
                                    std::to_string(int(c.param.best));
                         });

TEST_F(ResultsTest, AFailedRunSavesANewBestButShowsTheOldOneAndClearsTheResumePoint) {
    save(game::save_key::world_highscore(2), 5000);
    // Level 8 is a valid resume number of world 2, so the 0 expected below shows that it was
    // cleared.
    save(game::save_key::current_level, 8);
    boot("", "hd_level6");
    g().score = 7000;
    // The room change needs a frame to run before the failed screen can be found.
    world().goto_room(world().find_room("world2failed"));
    frame();
    engine::Entity* screen = world().first(game::k::world2failed);
    ASSERT_TRUE(screen);
    // The screen keeps the old 5000 while the save already holds 7000, so the best has to be read
    // before the new one is written.
    EXPECT_EQ(game::fields(*screen).best, 5000);
    EXPECT_EQ(saved(game::save_key::world_highscore(2)), 7000);
    EXPECT_EQ(saved(game::save_key::current_level), 0);
    EXPECT_EQ(game::fields(*world().get(g().control)).ingame, 0) << "the level's display is hidden";
}

// Where a touch on the screen's buttons leads: the room, the lives and the score afterwards.
struct Press {
    // The room the test boots into; when it equals room, the touch is expected to do nothing.
    const char* screen;
    double dx;  // the touch's place, relative to the screen
    const char* room;
    double score;
};
class Buttons : public testing_game::GameFixture, public ::testing::WithParamInterface<Press> {};

TEST_P(Buttons, LeadToTheTitleTheWorldAgainOrTheNextWorld) {
    boot("", GetParam().screen);
    g().score = 4321;
    g().lives = 5;
    engine::Entity* screen = nullptr;
    // Ten kinds from world1score on have to cover both the cleared and the failed screens, since
    // the rows use both.
    for (int n = 0; n < 10 && !screen; ++n)
        screen = world().first(static_cast<engine::KindId>(game::k::world1score + n));
    ASSERT_TRUE(screen);
    tap(screen->x + GetParam().dx, screen->y + 390);
    EXPECT_EQ(world().room().name, GetParam().room);
    EXPECT_EQ(g().score, GetParam().score);
    // Leaving the screen sets the lives to 2; a touch that leads nowhere keeps the 5 set above.
    EXPECT_EQ(g().lives, std::string(GetParam().room) == GetParam().screen ? 5 : 2);
}
// At 260 world 3 leads on to hd_level16 with the score kept, while world 1 leads to hd_level6 with
// it reset. World 5 has no next world and a failed screen offers none, so both stay put. A touch
// at 149 falls between the buttons.
INSTANTIATE_TEST_SUITE_P(Screens, Buttons,
                         ::testing::Values(Press{"world1score", 120, "menu", 0},
                                           Press{"world1score", 200, "hd_level", 0},
                                           Press{"world1score", 260, "hd_level6", 0},
                                           Press{"world3score", 260, "hd_level16", 4321},
                                           Press{"world5score", 260, "world5score", 4321},
                                           Press{"world2failed", 260, "world2failed", 4321},
                                           Press{"world4failed", 200, "hd_level16", 0},
                                           Press{"world1score", 149, "world1score", 4321}),
                         [](const auto& c) {
                             return std::string(c.param.screen) + "_at_" + std::to_string(int(c.param.dx));
                         });

}  // namespace
